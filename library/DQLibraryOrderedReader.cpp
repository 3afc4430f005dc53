/*
 * Reads numbered slots on several workers at once, while the caller takes the results in its own
 * order. Workers claim slots in rising order, store each outcome under the mutex and wake take(),
 * which blocks until its slot is settled.
 */
#include "library/DQLibraryOrderedReader.h"

#include <QThread>

#include <algorithm>

namespace {

// Tag reading is mostly waiting on the disk and parsing; a few readers are enough.
constexpr int kMaxWorkers = 4;

} // namespace

DQLibraryOrderedReader::DQLibraryOrderedReader(qsizetype slotCount, Read read, int workers)
    : m_read(std::move(read))
    , m_files(static_cast<size_t>(slotCount))
    , m_states(static_cast<size_t>(slotCount), State::Pending)
{
    const auto count
        = static_cast<qsizetype>(workers > 0 ? workers : std::clamp(QThread::idealThreadCount(), 1, kMaxWorkers));
    // With 2 slots and 4 readers, 2 workers start; with no slots, none.
    for (qsizetype i = 0; i < std::min(count, slotCount); ++i)
        m_workers.push_back(platform::Workers::start([this] { work(); }));
}

DQLibraryOrderedReader::~DQLibraryOrderedReader()
{
    stop();
}

void DQLibraryOrderedReader::work()
{
    const auto slotCount = static_cast<qsizetype>(m_states.size());
    // After a stop the remaining slots are still claimed, unread, since one left Pending would
    // block take() forever.
    for (qsizetype slot = m_next++; slot < slotCount; slot = m_next++) {
        std::optional<ZORAudioFilePtr> file;
        if (!m_stopped.load())
            file = m_read(slot);
        // A null file pointer counts as Done; only nullopt stops the other workers too.
        if (!file)
            m_stopped.store(true);
        {
            std::lock_guard lock(m_mutex);
            m_states[static_cast<size_t>(slot)] = file ? State::Done : State::Stopped;
            if (file)
                m_files[static_cast<size_t>(slot)] = std::move(*file);
        }
        m_ready.notify_all();
    }
}

std::optional<ZORAudioFilePtr> DQLibraryOrderedReader::take(qsizetype slot)
{
    std::unique_lock lock(m_mutex);
    const auto index = static_cast<size_t>(slot);
    m_ready.wait(lock, [&] { return m_states[index] != State::Pending; });
    if (m_states[index] == State::Stopped)
        return std::nullopt;
    // Moves the file out, so take each slot only once.
    return std::move(m_files[index]);
}

void DQLibraryOrderedReader::stop()
{
    m_stopped.store(true);
    // Workers use this object's members, so they must end before it does.
    for (const platform::Workers::Task& worker : m_workers)
        worker.wait();
}
