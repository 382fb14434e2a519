#pragma once
// A timeout for tests of code that must never open a FIFO: opening one for writing (or for
// reading) blocks until the other end comes, so a fault would hang the test forever. After a
// while the watchdog opens the FIFO itself, for reading and writing at once (which never blocks
// on Linux), so a blocked open returns, and it remembers that it had to: the test then fails
// with a reason instead of hanging. POSIX only, as FIFOs are (system_faults.h makes them).
#include <QByteArray>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace brisca::test {

class FifoWatchdog
{
public:
    explicit FifoWatchdog(const QString &fifo, std::chrono::seconds limit = std::chrono::seconds(10))
        : m_path(fifo.toLocal8Bit())
    {
        m_thread = std::thread([this, limit] {
            std::unique_lock lock(m_mutex);
            if (m_wake.wait_for(lock, limit, [this] { return m_done; }))
                return;
#ifndef _WIN32
            m_fd = ::open(m_path.constData(), O_RDWR | O_NONBLOCK);
#endif
            m_fired = true;
        });
    }
    ~FifoWatchdog()
    {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        m_thread.join();
#ifndef _WIN32
        if (m_fd >= 0)
            ::close(m_fd);
#endif
    }
    FifoWatchdog(const FifoWatchdog &) = delete;
    FifoWatchdog &operator=(const FifoWatchdog &) = delete;

    // Whether the code under test was still blocked when the time was up.
    bool fired()
    {
        std::lock_guard lock(m_mutex);
        return m_fired;
    }

private:
    QByteArray m_path;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    bool m_fired = false;
    int m_fd = -1;
    std::thread m_thread;
};

} // namespace brisca::test
