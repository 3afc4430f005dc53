#pragma once

#include "engine/ZORAudioFile.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

// The facts about one audio file in the File Info window: summary, tag families, kind, size,
// channels, bit rate, sample rate, duration, dates, path and cover. It only reads the file.
class DQSummaryViewController : public QObject {
    Q_OBJECT
public:
    explicit DQSummaryViewController(QObject* parent = nullptr);
    ~DQSummaryViewController() override;

    // The view, built on first use.
    QWidget* view();

    // Keeps the file and fills every field; null empties them all.
    void flushWithAudioFile(const ZORAudioFilePtr& file);
    static QString getTagTypeAndVersion(const ZORAudioFile& file);
    void flushImageView(const ZORAudioFile& file);
    // Shows the file in the file manager.
    void revealFinderDown();
    const ZORAudioFilePtr& audioFile() const { return m_audioFile; }

    QLabel* imgView();
    QLabel* lblSummary();
    QLabel* lblFilePath();
    QLabel* lblTagVer();
    QLabel* lblKind();
    QLabel* lblSize();
    QLabel* lblChannels();
    QLabel* lblBitrate();
    QLabel* lblSamplerate();
    QLabel* lblDateCreated();
    QLabel* lblDateModifield();
    QLabel* lblDuration();

private:
    void buildView();

    ZORAudioFilePtr m_audioFile;
    QPointer<QWidget> m_view;
    QLabel* m_imgView = nullptr;
    QLabel* m_lblSummary = nullptr;
    QLabel* m_lblFilePath = nullptr;
    QLabel* m_lblTagVer = nullptr;
    QLabel* m_lblKind = nullptr;
    QLabel* m_lblSize = nullptr;
    QLabel* m_lblChannels = nullptr;
    QLabel* m_lblBitrate = nullptr;
    QLabel* m_lblSamplerate = nullptr;
    QLabel* m_lblDateCreated = nullptr;
    QLabel* m_lblDateModifield = nullptr;
    QLabel* m_lblDuration = nullptr;
};
