#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class DQTokenField;

// What the two pattern sheets do alike with their token fields: the palette lists the titles
// and a click on one puts it in at the pattern's caret; an empty pattern shows a hint in the
// field (the owner refuses to act on it); a change of the pattern is logged, then the owner
// refreshes its preview and the pattern is remembered. Main thread only.
class DQTokenPatternBinding : public QObject {
    Q_OBJECT
public:
    struct Config {
        QStringList titles;
        std::function<bool(const QString&)> isTitle;
        // The pattern is remembered under this key joined to the interface language.
        QString settingsBaseKey;
        // Changes count only while the sheet shows a file.
        std::function<bool()> hasFile;
        std::function<void()> refresh;
    };

    DQTokenPatternBinding(DQTokenField* palette, DQTokenField* pattern, Config config, QObject* parent);

    void controlTextDidBeginEditing();
    void controlTextDidChange();

private:
    DQTokenField* m_pattern;
    Config m_config;
};
