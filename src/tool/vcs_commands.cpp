// The version-control commands: diff (and git's diff driver) and merge (git's merge driver).
#include "tool/tool_commands.h"

#include "vcs/mission_diff.h"
#include "vcs/mission_merge.h"

#include <QTextStream>

namespace brisca {
namespace {

const char kDiffUsage[] =
    "usage: brisca-tool diff A B [--stat]\n"
    "       brisca-tool diff --git PATH OLD-FILE OLD-HEX OLD-MODE NEW-FILE NEW-HEX NEW-MODE\n";

const char kMergeUsage[] = "usage: brisca-tool merge BASE OURS THEIRS [-o OUT] [--ours|--theirs]\n";

} // namespace

// Both call forms come down to two paths, whose files are read whole and compared as records.
// --git changes how the words are counted, adds a header line and holds the status at 0, so there
// a failure shows only in the text on `err`.
int RunDiffCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    bool stat = false;
    bool git = false;
    QStringList files;
    for (const QString &a : args) {
        // Everything after --git is positional, so --stat works only in front of it: in `--git
        // --stat ...` it would count as one of git's seven or nine words.
        if (git)
            files.append(a); // git's own arguments, whatever they look like
        else if (a == QLatin1String("--stat"))
            stat = true;
        else if (a == QLatin1String("--git"))
            git = true;
        else
            files.append(a);
    }
    // git stops with "external diff died" on any status but 0, so a driver always succeeds.
    const int failed = git ? 0 : 2;

    QString pathA, pathB, header;
    if (git) {
        // For an unmerged path git passes the path alone; there are no two files to compare.
        if (files.size() == 1) {
            out << "* Unmerged path " << files[0] << '\n';
            return 0;
        }
        // Seven arguments, or nine when git found a rename (the new path and a similarity).
        if (files.size() != 7 && files.size() != 9) {
            err << kDiffUsage;
            return failed;
        }
        // Counted from PATH as 0, OLD-FILE is word 1 and NEW-FILE word 4; a rename's new path
        // follows NEW-MODE as word 7.
        pathA = files[1];
        pathB = files[4];
        // The two-argument arg() fills both places in one pass, so a path that itself contains
        // "%2" stays intact; chained calls would replace it.
        header =
            QStringLiteral("brisca diff a/%1 b/%2").arg(files[0], files.size() == 9 ? files[7] : files[0]);
    } else {
        if (files.size() != 2) {
            err << kDiffUsage;
            return failed;
        }
        pathA = files[0];
        pathB = files[1];
    }
    QByteArray bytes[2];
    const QString paths[2] = {pathA, pathB};
    for (int i = 0; i < 2; ++i) {
        Result<QByteArray> read = ReadMissionBytes(paths[i]);
        if (!read) {
            err << "brisca-tool: cannot read " << paths[i] << ": " << read.reason() << '\n';
            return failed;
        }
        bytes[i] = std::move(read).value();
    }
    const std::vector<MissionRecords> missions = ReadMissionRecords({bytes[0], bytes[1]});
    const MissionDifference d = DiffMissions(missions[0], missions[1]);
    if (git)
        out << header << '\n';
    const QStringList lines = stat ? DiffStatLines(d) : d.lines;
    for (const QString &l : lines)
        out << l << '\n';
    if (git && d.same())
        out << "(the missions read the same)\n";
    out.flush();
    return git ? 0 : (d.same() ? 0 : 1);
}

// All three files are read and the merge is worked out before anything is written, so an
// unreadable input or a failed merge leaves the target untouched. Conflicts do not stop the write.
int RunMergeCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    QStringList files;
    QString output;
    MergeFavour favour = MergeFavour::None;
    bool bad = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("-o")) {
            // A second -o is refused once an output is set. `-o ""` leaves it empty, which means
            // the result replaces OURS.
            if (i + 1 >= args.size() || !output.isEmpty())
                bad = true;
            else
                output = args[++i];
        } else if (a == QLatin1String("--ours") || a == QLatin1String("--theirs")) {
            const MergeFavour f = a == QLatin1String("--ours") ? MergeFavour::Ours : MergeFavour::Theirs;
            // Repeating one side is harmless, but `--ours --theirs` is a wrong call: `favour` is
            // already Ours when Theirs arrives.
            bad = bad || (favour != MergeFavour::None && favour != f);
            favour = f;
        } else {
            // A mistyped option lands here too and is caught by the count: `A B C --our` makes
            // four files, hence the usage text.
            files.append(a);
        }
    }
    if (bad || files.size() != 3) {
        err << kMergeUsage;
        return 2;
    }
    QByteArray bytes[3];
    for (int i = 0; i < 3; ++i) {
        Result<QByteArray> read = ReadMissionBytes(files[i]);
        if (!read) {
            err << "brisca-tool: cannot read " << files[i] << ": " << read.reason() << '\n';
            return 2;
        }
        bytes[i] = std::move(read).value();
    }
    const std::vector<MissionRecords> missions = ReadMissionRecords({bytes[0], bytes[1], bytes[2]});
    const MissionMergeResult r = MergeMissions(missions[0], missions[1], missions[2], favour);
    // The operations are applied to the bytes of OURS, not of BASE, so whatever no operation
    // touches stays as OURS has it.
    const Result<QByteArray> merged = ApplyMergeOperations(bytes[1], r.operations);
    if (!merged) {
        err << "brisca-tool: cannot merge into " << files[1] << ": " << merged.reason() << '\n';
        return 2;
    }
    const QString target = output.isEmpty() ? files[1] : output;
    // Merged into OURS, whose bytes are at hand; an output file of its own is read to compare.
    if (const Result<> written = WriteMergedMission(target, *merged, output.isEmpty() ? &bytes[1] : nullptr);
        !written) {
        err << "brisca-tool: cannot write " << target << ": " << written.reason() << '\n';
        return 2;
    }
    for (const QString &l : r.notes)
        out << l << '\n';
    for (const QString &l : r.conflicts)
        out << l << '\n';
    out.flush();
    // Status 1 is given after the result was written, whereas 2 means an error ended the command
    // earlier.
    return r.clean() ? 0 : 1;
}

} // namespace brisca
