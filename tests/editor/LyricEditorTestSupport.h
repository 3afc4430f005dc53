#pragma once

#include "Editor/Quenlit/DQQuenlitMainCtl.h"
#include "engine/ZORAudioFile.h"

#include <QStringList>

#include <functional>

namespace editortest {

// The main window as the lyric editor sees it: records each request by name and, for a
// written lyric, runs what the window would (refresh the lyrics panel).
class FakeQuenlitMainCtl : public DQQuenlitMainCtl {
public:
    void playCurrentFile() override { record(QStringLiteral("playCurrentFile")); }
    void previousDown() override { record(QStringLiteral("previousDown")); }
    void nextDown() override { record(QStringLiteral("nextDown")); }
    void currentLyricChanged() override
    {
        record(QStringLiteral("currentLyricChanged"));
        if (onLyricChanged)
            onLyricChanged();
    }
    int count(const QString& call) const { return int(calls.count(call)); }

    QStringList calls;
    std::function<void(const QString&)> onCall;
    std::function<void()> onLyricChanged;

private:
    void record(const QString& call)
    {
        calls.append(call);
        if (onCall)
            onCall(call);
    }
};

// Unloads the shared player, so no test sees another's file.
void unloadSharedPlayer();

} // namespace editortest
