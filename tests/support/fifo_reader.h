#pragma once
// The reading end of a FIFO, read on a thread of its own from before a writer opens it until
// the test says the writer is done. Its end is opened without blocking, so nothing ever waits
// for a writer that does not come, and a FIFO that a faulty writer replaced by a file simply
// receives nothing. POSIX only: Windows pipes are not files.
#include <QByteArray>
#include <QFile>
#include <QString>

#ifndef Q_OS_WIN
#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace brisca::test {

class FifoReader
{
public:
    explicit FifoReader(const QString &path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK))
    {
        if (m_fd >= 0)
            m_thread = std::thread([this] { run(); });
    }
    ~FifoReader() { stop(); }
    FifoReader(const FifoReader &) = delete;
    FifoReader &operator=(const FifoReader &) = delete;

    bool ok() const { return m_fd >= 0; }
    // Everything written into the FIFO; call once the writer has closed it.
    QByteArray take()
    {
        stop();
        return m_bytes;
    }

private:
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    void run()
    {
        char buffer[65536];
        for (;;) {
            pollfd p{m_fd, POLLIN, 0};
            ::poll(&p, 1, 20);
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n > 0) {
                m_bytes.append(buffer, qsizetype(n));
                continue;
            }
            if (m_stop) {
                // The writer is done: what it wrote and was not read yet is in the pipe.
                ssize_t rest;
                while ((rest = ::read(m_fd, buffer, sizeof buffer)) > 0)
                    m_bytes.append(buffer, qsizetype(rest));
                return;
            }
            // No writer yet, or one came and went: nothing to read until told to stop.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    int m_fd = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    QByteArray m_bytes;
};

} // namespace brisca::test
#endif
