/*
 * Records the files each status notification carries and whether it came on the main thread. The
 * two vectors grow together, so equal indexes belong together, while the count of notifications
 * can differ from the number of files.
 */
#include "tests/engine/StatusRecorder.h"

#include "engine/ZOREngineNotifications.h"

#include "platform/core/Dispatch.h"
#include "tests/common/TestSupport.h"

StatusRecorder::StatusRecorder()
{
    drain();
    // The callback keeps this pointer, so the recorder must stay where it was built.
    m_observer = platform::ScopedObserver(DQAudioItemStatusChangeNotification, nullptr,
                                          [this](const platform::Notification& note) {
                                              ++notes;
                                              for (const ZORAudioFilePtr& file : statusChangedFiles(note)) {
                                                  objects.push_back(file);
                                                  onMainThread.push_back(platform::Dispatch::isMainThread());
                                              }
                                          });
}

void StatusRecorder::drain()
{
    testsupport::spinFor(30);
}
