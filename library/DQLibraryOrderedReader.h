#pragma once

#include "engine/ZORAudioFile.h"
#include "platform/core/Workers.h"

#include <QtGlobal>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

// Reads files on a few workers, ahead of the one who takes them, and hands them out
// in order. The read function answers none to stop (a cancel): that slot and every later
// one are then not read.
class DQLibraryOrderedReader {
public:
    using Read = std::function<std::optional<ZORAudioFilePtr>(qsizetype slot)>;

    // workers: how many read at once; 0 for as many as the machine has cores, at most a few.
    DQLibraryOrderedReader(qsizetype slotCount, Read read, int workers = 0);
    ~DQLibraryOrderedReader();
    DQLibraryOrderedReader(const DQLibraryOrderedReader&) = delete;
    DQLibraryOrderedReader& operator=(const DQLibraryOrderedReader&) = delete;

    // Waits for the slot's file (null when it could not be read); none once reading stopped.
    std::optional<ZORAudioFilePtr> take(qsizetype slot);
    // Stops reading and waits for the workers.
    void stop();

private:
    enum class State { Pending, Done, Stopped };
    void work();

    Read m_read;
    std::vector<ZORAudioFilePtr> m_files;
    std::vector<State> m_states;
    std::atomic<qsizetype> m_next{0};
    std::atomic<bool> m_stopped{false};
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::vector<platform::Workers::Task> m_workers;
};
