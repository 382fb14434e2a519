// The diff and merge commands on two missions of about 2,000 sections (1,200 units, 250
// formations, 300 waypoint paths of 8 waypoints, unit types, runways, texts), from the files
// on disk to the printed lines or the written result, beside the time it takes only to read
// and parse both files once. Goal: diff and merge under 50 ms each.
#include "vcs/mission_diff.h"
#include "vcs/mission_merge.h"
#include "store/profile_document.h"
#include "tool/tool_commands.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <benchmark/benchmark.h>

using namespace brisca;

namespace {

QByteArray n(int i)
{
    return QByteArray::number(i);
}

// Value text of waypoint k of a path. The latitude minutes wrap at 60 so that neighbouring paths
// differ: waypoint(59, 3) gives "0,1,N51 2.000,E1 15.000,1300,,,,300,,0". With k at most 7 the
// longitude minutes reach 35, so they need no wrap.
QByteArray waypoint(int path, int k)
{
    return "0,1,N51 " + n((path + k) % 60) + ".000,E1 " + n(k * 5) + ".000," + n(1000 + 100 * k) +
           ",,,,300,,0";
}

// The bytes of the three files a merge takes. missions() fills them by position, so the order of
// the members matters.
struct Missions
{
    QByteArray base, ours, theirs;
};

// The base, and two sides that each change a part of it the way designers do: keys of some
// units, waypoints inserted or deleted (renumbering the rest), texts, and records added.
Missions missions()
{
    // Side 0 is the base, 1 is ours and 2 is theirs. The two sides change different keys, paths
    // and texts, because BM_MergeCommand expects the merge to return 0; an edit of one key by both
    // sides, to different values, would put that at risk.
    auto build = [](int side) {
        QByteArray m = "[mission]\r\ntitle=%title%\r\nsummary=%summary%\r\nallegiance=1\r\nmap=Channel\r\n";
        for (int i = 0; i < 200; ++i)
            m += "[unit_type." + n(i) + "]\r\ntype_id=" + n(1100 + i) + "\r\nname=Type " + n(i) +
                 "\r\nunit_family=1\r\nallegiance=" + n(1 + i % 2) + "\r\ngun_ammo=2400\r\n";
        // Both sides add unit.1200 to unit.1204 with ids 2200 to 2204, but under different names,
        // so the merge meets two different records with the same section number and id.
        const int units = side == 0 ? 1200 : 1205;
        for (int i = 0; i < units; ++i) {
            QByteArray lat = "N51 " + n(i % 60) + ".500";
            QByteArray name = "Unit " + n(i);
            // Ours moves units 0, 12, 24 and so on; theirs renames 6, 18, 30 and so on. That is
            // 100 of the base's units on each side, and none on both.
            if (side == 1 && i % 12 == 0)
                lat = "N52 " + n(i % 60) + ".750";
            if (side == 2 && i % 12 == 6)
                name += " (renamed)";
            // Comes last so that an added unit's name replaces whatever was set above.
            if (i >= 1200)
                name = side == 1 ? "Ours " + n(i) : "Theirs " + n(i);
            m += "[unit." + n(i) + "]\r\nid=" + n(1000 + i) + "\r\ntype_id=" + n(1100 + i % 200) +
                 "\r\nname=" + name + "\r\nposition_lat=" + lat + "\r\nposition_lon=E1 " + n(i % 60) +
                 ".250\r\nposition_alt=1500\r\nposition_pbh=0,0,270\r\nspeed=350\r\nskill=2\r\n"
                 "is_player_aircraft=0\r\nlevel=0\r\npoints=10\r\ndamage=0\r\n";
        }
        for (int i = 0; i < 250; ++i) {
            // The references lead to records made in this same mission: paths 5000 to 5249 of the
            // 300 below, and runways R100 to R109 of the 50 below.
            m += "[formation." + n(i) + "]\r\nname=Flight " + n(i) + "\r\nid=" + n(6000 + i) +
                 "\r\nxtype=V3  -Vic\r\ntype=air\r\nplayers_formation=0\r\nwaypoint_path_id=" + n(5000 + i) +
                 "\r\nsuspended=0\r\ndirective=1\r\ntakeoff_runway_id=R10" + n(i % 10) +
                 "\r\nlanding_runway_id=R10" + n(i % 10) + "\r\ntakeoff_land_flag=3\r\n";
            for (int r = 0; r < 4; ++r) {
                // 250 formations of 4 rows use ids 1000 to 1999, each once in the base, so the
                // last 200 base units belong to no formation. Formation 0, for example, holds 1000
                // to 1003.
                int unit = 1000 + (i * 4 + r) % 1200;
                if (side == 2 && i == 0 && r == 3)
                    unit = 2200; // theirs's new unit.1200 joins a formation: the row follows it
                m += "unit_id_position." + n(r) + "=" + n(unit) + ",0," + n(r * 50) + ",0,0\r\n";
            }
        }
        for (int i = 0; i < 50; ++i)
            m += "[runway." + n(i) + "]\r\nid=R" + n(100 + i) +
                 "\r\nheading=270\r\nunits_across=2\r\n"
                 "base_lat=N51 10.000\r\nbase_lon=E1 0.000\r\nbase_alt=50\r\n";
        for (int p = 0; p < 300; ++p) {
            m += "[waypoint_path." + n(p) + "]\r\nid=" + n(5000 + p) + "\r\n";
            // Value and name of each waypoint; names move with their waypoints.
            std::vector<std::pair<QByteArray, QByteArray>> w;
            for (int k = 0; k < 8; ++k)
                w.emplace_back(waypoint(p, k), "WP" + n(k));
            // In paths 0, 10, 20 and so on "Turn" becomes number 3, the old WP3 becomes number 4,
            // and the path ends at number 8 with nine waypoints.
            if (side == 1 && p % 10 == 0)
                w.insert(w.begin() + 3, {"0,1,N50 0.000,E2 0.000,800,,,,250,,0", "Turn"}); // inserted
            if (side == 2 && p % 10 == 5)
                w.erase(w.begin() + 2); // deleted: the last number is emptied, as the editor does
            // Numbers come from the position in the list, not from k above, so one insertion or
            // deletion changes the keys of every waypoint after it. After theirs deletes WP2, WP3
            // is written as number 2 and WP7 as number 6.
            for (size_t k = 0; k < w.size(); ++k)
                m += "waypoint." + n(int(k)) + "=" + w[k].first + "\r\nwaypointname." + n(int(k)) + "=" +
                     w[k].second + "\r\n";
            // Holds only for theirs's shortened paths, which keep seven waypoints, numbers 0 to 6.
            // Exactly one number is emptied, so deleting more than one waypoint above would need
            // more empty lines here.
            if (w.size() < 8)
                m += "waypoint.7=\r\nwaypointname.7=\r\n";
        }
        m += "[strings]\r\n\"title\"=Channel patrol\r\n\"summary\"=Escort the convoy\r\n";
        for (int i = 0; i < 50; ++i)
            m += "\"s" + n(i) + "\"=" + (side == 2 && i % 5 == 0 ? "Changed text " : "Text ") + n(i) + "\r\n";
        return m;
    };
    return {build(0), build(1), build(2)};
}

// Puts the three missions on disk in a temporary directory that lives as long as this object and
// is removed with it.
class Files
{
public:
    Files()
    {
        // The paths are set in the body, not in an initializer list: m_dir is declared after them,
        // so it would not be constructed yet when write() used it.
        const Missions m = missions();
        base = write(QStringLiteral("base.mis"), m.base);
        ours = write(QStringLiteral("ours.mis"), m.ours);
        theirs = write(QStringLiteral("theirs.mis"), m.theirs);
        // Only a name: the file does not exist until a merge writes it.
        out = m_dir.filePath(QStringLiteral("out.mis"));
    }
    QString base, ours, theirs, out;

private:
    // The file is closed when f goes out of scope, so the bytes are on disk for a reader by the
    // time the path is returned.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    QTemporaryDir m_dir;
};

// Made on the first call and shared by all the cases, so they measure the same inputs.
Files &files()
{
    static Files f;
    return f;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// The baseline for the two commands. The reads are inside the loop, so file access counts as well
// as parsing, and the section total is handed to DoNotOptimize to keep the work from being
// dropped.
void BM_ReadBothOnce(benchmark::State &state)
{
    size_t sections = 0;
    for (auto _ : state) {
        const ProfileDocument a(readAll(files().base));
        const ProfileDocument b(readAll(files().ours));
        sections = a.sectionNames().size() + b.sectionNames().size();
        benchmark::DoNotOptimize(sections);
    }
    state.counters["sections"] = double(sections);
}
BENCHMARK(BM_ReadBothOnce)->Unit(benchmark::kMillisecond);

// The same two files read into the type MergeMissions takes; the difference from BM_ReadBothOnce
// is what building the records costs beyond a plain parse.
void BM_ReadBothAsRecords(benchmark::State &state)
{
    for (auto _ : state) {
        const MissionRecords a(readAll(files().base));
        const MissionRecords b(readAll(files().ours));
        benchmark::DoNotOptimize(a.sections().size() + b.sections().size());
    }
}
BENCHMARK(BM_ReadBothAsRecords)->Unit(benchmark::kMillisecond);

void BM_DiffCommand(benchmark::State &state)
{
    const QStringList args = {files().base, files().ours};
    qsizetype lines = 0;
    for (auto _ : state) {
        // New strings for every run, so the count below is of one run's lines and not a growing
        // total.
        QString text, errors;
        QTextStream out(&text), err(&errors);
        // 1 is the expected result here, since ours differs from the base.
        if (RunDiffCommand(args, out, err) != 1)
            state.SkipWithError("the missions should differ");
        out.flush();
        lines = text.count(u'\n');
    }
    state.counters["lines"] = double(lines);
}
BENCHMARK(BM_DiffCommand)->Unit(benchmark::kMillisecond);

void BM_MergeCommand(benchmark::State &state)
{
    const QStringList args = {files().base, files().ours, files().theirs, QStringLiteral("-o"), files().out};
    qsizetype notes = 0;
    for (auto _ : state) {
        // The removal is kept out of the measured time.
        state.PauseTiming();
        QFile::remove(files().out); // so every run writes the result
        state.ResumeTiming();
        QString text, errors;
        QTextStream out(&text), err(&errors);
        if (RunMergeCommand(args, out, err) != 0)
            state.SkipWithError("the merge should be clean");
        out.flush();
        notes = text.count(u'\n');
    }
    state.counters["notes"] = double(notes);
    // The last run's result is still there, because the removal comes at the start of a run.
    state.counters["out_bytes"] = double(QFileInfo(files().out).size());
}
BENCHMARK(BM_MergeCommand)->Unit(benchmark::kMillisecond);

// The parts of a merge: deciding on missions already read, and applying the decisions to OURS.
void BM_MergeDecide(benchmark::State &state)
{
    // Read before the loop, so only the decision is timed, not the files or the parsing.
    const MissionRecords base(readAll(files().base)), ours(readAll(files().ours)),
        theirs(readAll(files().theirs));
    for (auto _ : state)
        benchmark::DoNotOptimize(MergeMissions(base, ours, theirs).operations.size());
}
BENCHMARK(BM_MergeDecide)->Unit(benchmark::kMillisecond);

void BM_MergeApply(benchmark::State &state)
{
    // Kept in a variable because the operations are decided against these bytes and must be
    // applied to the same ones. They stay unchanged, so every run starts from the same input.
    const QByteArray oursBytes = readAll(files().ours);
    const MissionMergeResult r =
        MergeMissions(MissionRecords(readAll(files().base)), MissionRecords(oursBytes),
                      MissionRecords(readAll(files().theirs)));
    for (auto _ : state) {
        const Result<QByteArray> out = ApplyMergeOperations(oursBytes, r.operations);
        benchmark::DoNotOptimize(out->size());
    }
}
BENCHMARK(BM_MergeApply)->Unit(benchmark::kMillisecond);

} // namespace

// This main makes no QApplication, unlike that of the window benchmarks, so a case added here
// cannot create widgets.
BENCHMARK_MAIN();
