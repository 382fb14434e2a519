// Memory measurement on POSIX systems (Linux, the BSDs, macOS).
#include "measure/process_measure.h"

#ifndef Q_OS_WIN

#include <QFile>

#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(Q_OS_DARWIN)
#include <crt_externs.h>
#else
extern char **environ;
#endif

namespace brisca::measure {
namespace {

// ru_maxrss counts kilobytes, except on macOS, where it counts bytes.
qint64 maxRssBytes(const rusage &ru)
{
#if defined(Q_OS_DARWIN)
    return qint64(ru.ru_maxrss);
#else
    return qint64(ru.ru_maxrss) * 1024;
#endif
}

char **environment()
{
#if defined(Q_OS_DARWIN)
    return *_NSGetEnviron();
#else
    return environ;
#endif
}

} // namespace

// Only Linux gets a figure here; elsewhere, or when no VmRSS line is found, the result is -1.
qint64 residentBytes()
{
#if defined(Q_OS_LINUX)
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // A line such as "VmRSS:   2048 kB" loses its six-character label and padding, splits into
    // "2048" and "kB", and gives 2048 * 1024 = 2097152 bytes.
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
#endif
    return -1;
}

// On Linux runMeasured can lower this mark, so read the peak before starting a child.
qint64 peakResidentBytes()
{
    rusage ru{};
    if (getrusage(RUSAGE_SELF, &ru) != 0)
        return -1;
    return maxRssBytes(ru);
}

MeasuredRun runMeasured(const QString &program, const QStringList &arguments, const QString &outputFile,
                        ChildErrors errors)
{
    MeasuredRun run;
    const QByteArray path = QFile::encodeName(program);
    std::vector<QByteArray> words{path};
    for (const QString &a : arguments)
        words.push_back(QFile::encodeName(a));
    std::vector<char *> argv;
    // argv only points into words, so the loop takes references and words must stay unchanged
    // until the spawn.
    for (QByteArray &w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);

#if defined(Q_OS_LINUX)
    {
        // posix_spawn starts the child in this process's memory, and the kernel hands this
        // process's high-water mark to the child when it starts the program.
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        // Best effort: if this cannot be opened, the run goes on, but its peak may include this
        // process's earlier one.
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5"); // brings the mark down to the resident set now
    }
#endif
    const QByteArray out = QFile::encodeName(outputFile);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.constData(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    // File actions run in the order added, so standard output already leads to the file when
    // standard error is made a copy of it.
    if (errors == ChildErrors::WithOutput)
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, path.constData(), &actions, nullptr, argv.data(), environment());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error number instead of setting errno.
    if (spawned != 0) {
        run.error = qt_error_string(spawned);
        return run;
    }
    int status = 0;
    rusage usage{};
    pid_t waited;
    // wait4 gives this child's own usage, where RUSAGE_CHILDREN would mix in earlier children. A
    // signal handled meanwhile only restarts the wait.
    do
        waited = wait4(pid, &status, 0, &usage);
    while (waited < 0 && errno == EINTR);
    if (waited != pid) {
        run.error = qt_error_string(errno);
        return run;
    }
    run.ran = true;
    // A child ended by SIGKILL (9) gives 137, the same as one that exits with 137.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.peakBytes = maxRssBytes(usage);
    return run;
}

} // namespace brisca::measure

#endif // !Q_OS_WIN
