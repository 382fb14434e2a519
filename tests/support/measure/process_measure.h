#pragma once
// What a process's memory holds and peaked at, and a child program run to its end with its
// peak measured: for the benchmarks and the tests that bound a program's memory. The editor
// itself never measures itself, so this lives beside the tests, not in the product.
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace brisca::measure {

// Memory of this process: what it holds now and the most it has held, in bytes (POSIX: the
// resident set; Windows: the working set); -1 where the system cannot say.
qint64 residentBytes();
qint64 peakResidentBytes();

// How a child's standard error is wired by runMeasured.
enum class ChildErrors { Inherited, WithOutput };

// A program that ran to its end, and the most memory it held.
struct MeasuredRun
{
    bool ran = false; // started and waited for; otherwise `error` says why not
    QString error;
    int exitCode = -1; // its exit status, or 128 + the number of the signal that ended it
    // Its peak resident set (Windows: peak committed memory), -1 where the system cannot say.
    // On Linux a child counts this process's high-water mark until it replaces itself with the
    // program, so the mark is first brought down to what this process holds now.
    qint64 peakBytes = -1;
};

// Runs program with arguments and waits for its end. Its standard output goes to outputFile
// (created or emptied; QProcess::nullDevice() to drop it), its standard error there too or to
// this process's. Qt's processes end unmeasured, hence this.
MeasuredRun runMeasured(const QString &program, const QStringList &arguments, const QString &outputFile,
                        ChildErrors errors);

} // namespace brisca::measure
