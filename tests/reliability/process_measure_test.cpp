// The measurement the memory bounds rest on: a child run to its end with its exit status and
// its output where it was asked to go, and a peak that is the child's own, not the high-water
// mark of the process that started it.
#include "measure/process_measure.h"
#include "support/temp_files.h"

#include <QFile>

#include <gtest/gtest.h>

#ifndef Q_OS_WIN
#include <sys/mman.h>
#endif

using namespace brisca;
using namespace brisca::test;

namespace {

constexpr qint64 kMiB = 1024 * 1024;

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

TEST(ProcessMeasure, ReportsTheExitAndSendsTheOutputWhereAsked)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "the cases are shell scripts";
#else
    struct Case
    {
        const char *name;
        const char *script;
        measure::ChildErrors errors;
        int exit;
        QByteArray output;
    } cases[] = {
        {"errors with the output", "echo out; echo err >&2; exit 3", measure::ChildErrors::WithOutput, 3,
         "out\nerr\n"},
        {"errors to this process's", "echo out; echo err >&2", measure::ChildErrors::Inherited, 0, "out\n"},
        {"ended by a signal", "echo before; kill -9 $$", measure::ChildErrors::WithOutput, 128 + 9,
         "before\n"},
    };
    TempDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString out = dir.write(QStringLiteral("out.txt"), "left over from before\n");
        const measure::MeasuredRun run = measure::runMeasured(
            QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QString::fromLatin1(c.script)}, out, c.errors);
        ASSERT_TRUE(run.ran) << run.error.toStdString();
        EXPECT_TRUE(run.error.isEmpty());
        EXPECT_EQ(run.exitCode, c.exit);
        EXPECT_EQ(contents(out), c.output);
        EXPECT_GT(run.peakBytes, 0);
    }

    // A program that is not there never ran, and says why.
    const measure::MeasuredRun missing =
        measure::runMeasured(dir.file(QStringLiteral("no-such-program")), {},
                             dir.file(QStringLiteral("out.txt")), measure::ChildErrors::WithOutput);
    EXPECT_FALSE(missing.ran);
    EXPECT_FALSE(missing.error.isEmpty());
    EXPECT_EQ(missing.exitCode, -1);
    EXPECT_EQ(missing.peakBytes, -1);
#endif
}

TEST(ProcessMeasure, AChildsPeakIsItsOwnNotItsParents)
{
#ifndef Q_OS_LINUX
    GTEST_SKIP() << "only Linux hands a parent's high-water mark to the program a child starts";
#else
    // This process's mark is raised well above what a small program holds, then the memory is
    // given back. Mapped directly, so no allocator (nor a sanitizer's quarantine) keeps it.
    const size_t size = size_t(256 * kMiB);
    void *block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(block, MAP_FAILED);
    for (size_t i = 0; i < size; i += 4096)
        static_cast<volatile char *>(block)[i] = 1;
    ASSERT_GE(measure::peakResidentBytes(), qint64(size));
    ASSERT_EQ(munmap(block, size), 0);
    ASSERT_LT(measure::residentBytes(), qint64(size));

    TempDir dir;
    const measure::MeasuredRun run =
        measure::runMeasured(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exit 0")},
                             dir.file(QStringLiteral("out.txt")), measure::ChildErrors::WithOutput);
    ASSERT_TRUE(run.ran) << run.error.toStdString();
    EXPECT_GT(run.peakBytes, 0);
    EXPECT_LT(run.peakBytes, qint64(size) / 2) << "the child was charged with this process's mark";
#endif
}

} // namespace
