#pragma once

#include "engine/ZORAudioFile.h"
#include "online/DQLyricRequestModel.h"
#include "online/DQMBMusicTagsRequestModel.h"

#include <atomic>
#include <memory>

class DQMusicAutoTagOperation;

// The steps of one file, in the order they run.
enum DQAutoTagSubTask : qint64 { DQAutoTagSubTaskAlbumCover = 0, DQAutoTagSubTaskLyric = 1, DQAutoTagSubTaskTags = 2 };

// Hears the steps of an operation, on the main thread.
class DQAutoTagOperationOberver {
public:
    virtual ~DQAutoTagOperationOberver() = default;
    virtual void operationSubTaskStarted(DQMusicAutoTagOperation*, DQAutoTagSubTask) {}
    virtual void operationSubTaskFinishedIsFailed(DQMusicAutoTagOperation*, DQAutoTagSubTask, bool) {}
};

extern const QString DQIdentifyAlbumCoverKey;
extern const QString DQIdentifyLyricKey;

// Fills one file's cover, lyric and tags from the online services. main() runs on a worker
// thread and waits for each step; every change of the file object happens on the main thread.
class DQMusicAutoTagOperation : public std::enable_shared_from_this<DQMusicAutoTagOperation> {
public:
    DQMusicAutoTagOperation(const ZORAudioFilePtr& audioFile, DQAutoTagOperationOberver* oberver);

    void main();
    // Main thread: no further progress is heard, the running step's request is cancelled and
    // its wait ends; no further step starts.
    void cancel();
    bool isCancelled() const { return m_cancelled.load(); }

    const ZORAudioFilePtr& audioFile() const { return m_audioFile; }
    static bool identifyAlbumCover();
    static bool identifyLyric();

    // Main thread.
    void saveLyric(const QString& lyric);
    void saveTagsResponse(const DQMBMusicTagsResponcePtr& response, const ZORAudioFilePtr& file);
    // Worker thread: downloads the picture and places it in the file.
    void setAlbumWithImgUrl(const QString& address, const ZORAudioFilePtr& file);

private:
    struct Inputs {
        QString artist;
        QString album;
        QString title;
    };
    Inputs readInputs() const;
    bool runCoverStep(const Inputs& inputs);
    void runLyricStep(const Inputs& inputs);
    void runTagsStep(const Inputs& inputs, bool requestImage);
    // Waits in 0.1 s slices until the step is done or the operation is cancelled.
    void waitForStep();
    void notifyTaskStart(DQAutoTagSubTask step);
    void notifyTaskFinished(DQAutoTagSubTask step, bool failed);
    void tryPostRefreshNotification();

    ZORAudioFilePtr m_audioFile;
    DQAutoTagOperationOberver* m_observer; // main thread only
    DQLyricRequestModelPtr m_lycModel;     // main thread only
    DQMBMusicTagsRequestModelPtr m_tagsModel; // main thread only
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_stepDone{false};
};

using DQMusicAutoTagOperationPtr = std::shared_ptr<DQMusicAutoTagOperation>;
