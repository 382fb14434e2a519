// A process killed at any moment while it undoes and redoes leaves the mission as one whole
// state of its history: never a mix of two states, never a truncated file.
//
// The child (undo_loop) builds a padded mission and its steps from a seed, applies them, then
// undoes all and redoes all until it is killed. This process builds the same case from the
// same seed and applies the steps to its own copy: the file's bytes after each step are the
// whole states, since an undo leaves what was there before its step and a redo what was there
// after it.
#include "../../fuzz/fuzz_mission_gen.h"
#include "support/temp_files.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <bitset>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace brisca::fuzzgen;

// Comment lines before the mission, so each write takes long enough to be caught part-way.
constexpr int kPaddingLines = 8000;
constexpr int kMaxSteps = 3;
constexpr int kKills = 200;
// Cases the kills go round; more are taken when these miss a shape of file.
constexpr int kCases = 8;
// A case needs at least this many different states for its loop to write at all.
constexpr int kMinStates = 3;

// The shapes of file the kills must cover between them.
enum Shape { CrLf, Lf, Cr, Mixed, NoFinalBreak, ByteOrderMark, ShapeCount };
using Shapes = std::bitset<ShapeCount>;

Shapes shapesOf(const MissionShape &s)
{
    Shapes r;
    r[CrLf] = s.lineEnds == LineEnds::CrLf;
    r[Lf] = s.lineEnds == LineEnds::Lf;
    r[Cr] = s.lineEnds == LineEnds::Cr;
    r[Mixed] = s.lineEnds == LineEnds::Mixed;
    r[NoFinalBreak] = !s.finalBreak;
    r[ByteOrderMark] = s.byteOrderMark;
    return r;
}

struct LoopCase
{
    uint32_t seed = 0;
    Shapes shapes;
    std::vector<QByteArray> states; // each whole state once
};

// The case of `seed` as the child builds it, with its states taken from `scratch`.
LoopCase caseFor(uint32_t seed, const QString &scratch)
{
    LoopCase c;
    c.seed = seed;
    FuzzInput in = FuzzInput::fromSeed(seed);
    GeneratedMission mission = GenerateMission(in);
    AddPadding(mission, kPaddingLines);
    c.shapes = shapesOf(mission.shape);
    const std::vector<StoreStep> steps = GenerateSteps(in, mission, kMaxSteps);
    for (const AppliedStep &s : ApplySteps(scratch, mission, steps))
        if (std::find(c.states.begin(), c.states.end(), s.after) == c.states.end())
            c.states.push_back(s.after);
    QFile::remove(scratch);
    return c;
}

// Seeds in order, each taken while fewer than kCases are held or when it brings a shape
// not yet covered, and kept when its loop has enough states.
std::vector<LoopCase> pickCases(const brisca::test::TempDir &dir)
{
    std::vector<LoopCase> cases;
    Shapes covered;
    for (uint32_t seed = 1; seed < 2000 && (int(cases.size()) < kCases || !covered.all()); ++seed) {
        FuzzInput in = FuzzInput::fromSeed(seed);
        const Shapes shapes = shapesOf(GenerateMission(in).shape);
        if (int(cases.size()) >= kCases && (shapes & ~covered).none())
            continue;
        LoopCase c = caseFor(seed, dir.file(QStringLiteral("reference-%1.mis").arg(seed)));
        if (int(c.states.size()) < kMinStates)
            continue;
        covered |= c.shapes;
        cases.push_back(std::move(c));
    }
    return cases;
}

// What a file that is no whole state looks like, for the failure message.
std::string describe(const QByteArray &bytes, const std::vector<QByteArray> &states)
{
    for (const QByteArray &s : states)
        if (s.startsWith(bytes))
            return "a truncated state (" + std::to_string(bytes.size()) + " of " + std::to_string(s.size()) +
                   " bytes)";
    return "no state, a mix or a damaged file (" + std::to_string(bytes.size()) + " bytes)";
}

TEST(UndoKill, KilledUndoAndRedoLeaveAWholeState)
{
    brisca::test::TempDir dir;
    const std::vector<LoopCase> cases = pickCases(dir);
    ASSERT_GE(int(cases.size()), kCases);
    Shapes covered;
    for (const LoopCase &c : cases)
        covered |= c.shapes;
    ASSERT_TRUE(covered.all()) << "the cases cover only the shapes " << covered.to_string();

    const QString path = dir.file(QStringLiteral("undo.mis"));
    QRandomGenerator rng(20270314);
    // For each case, the states its kills left.
    std::vector<QSet<int>> seen(cases.size());
    for (int kill = 0; kill < kKills; ++kill) {
        const int which = kill % int(cases.size());
        const LoopCase &c = cases[size_t(which)];
        QProcess p;
        p.start(QStringLiteral(BRISCA_BIN_DIR "/undo_loop"),
                {path, QString::number(c.seed), QString::number(kPaddingLines), QString::number(kMaxSteps)});
        ASSERT_TRUE(p.waitForStarted());
        ASSERT_TRUE(p.waitForReadyRead(30000))
            << "the loop never got going (seed " << c.seed << "): " << p.readAllStandardError().toStdString();
        QThread::usleep(rng.bounded(1, 30000));
        p.kill();
        ASSERT_TRUE(p.waitForFinished(30000));
        ASSERT_EQ(p.exitStatus(), QProcess::CrashExit)
            << "the loop stopped by itself (seed " << c.seed << ", exit " << p.exitCode()
            << "): " << p.readAllStandardError().toStdString();

        const QByteArray bytes = brisca::test::readBytes(path);
        const auto at = std::find(c.states.begin(), c.states.end(), bytes);
        ASSERT_TRUE(at != c.states.end())
            << "after kill " << kill << " (seed " << c.seed << ") the file is " << describe(bytes, c.states);
        seen[size_t(which)].insert(int(at - c.states.begin()));

        // A kill between a temporary file's creation and its rename may leave it behind; it is
        // not the mission, so it goes before the next run.
        for (const QString &name : QDir(dir.path()).entryList(QDir::Files))
            if (name != QLatin1String("undo.mis"))
                QFile::remove(dir.file(name));
    }
    // Different cases leave different bytes anyway; the kills hit different moments only when
    // one case's runs were caught at different states of its loop.
    int distinct = 0, casesWithMore = 0, states = 0;
    for (size_t i = 0; i < cases.size(); ++i) {
        distinct += int(seen[i].size());
        casesWithMore += seen[i].size() > 1 ? 1 : 0;
        states += int(cases[i].states.size());
    }
    RecordProperty("distinct_states", distinct);
    std::printf("%d kills in %d cases left %d distinct states of %d; %d cases were caught at more than one\n",
                kKills, int(cases.size()), distinct, states, casesWithMore);
    EXPECT_GE(casesWithMore, 1) << "every case's kills found the same state: they hit no different moments";
}

} // namespace
