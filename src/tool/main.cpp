// brisca-tool: reads and writes mission files from scripts, with exactly the rules the
// editor uses (the same store, the same %name% texts, the same refusals).
#include "mission/error_log_entries.h"
#include "base/file_safety.h"
#include "route/flight_plan.h"
#include "mission/mission_check.h"
#include "vcs/mission_diff.h"
#include "vcs/mission_merge.h"
#include "mission/mission_import.h"
#include "mission/mission_summary.h"
#include "geo/outline.h"
#include "base/platform.h"
#include "store/profile_cache.h"
#include "store/profile_notifier.h"
#include "store/profile_store.h"
#include "route/route_exchange.h"
#include "print/kneeboard.h"
#include "tool/tool_commands.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace brisca;

namespace {

// Exit statuses, as --help lists them.
constexpr int kDone = 0;
// One status for both meanings, so a script tells a refused write from a finding by the command it
// called.
constexpr int kRefusedOrFound = 1;
// Also returned for an input file that cannot be read, which keeps that case apart from a refused
// write.
constexpr int kWrongCall = 2;

using Run = int (*)(const QStringList &args);

// One command of the tool: how it is called, what --help says of it, what does it. The
// usage lines, --help and the check of the argument count all come from this table.
struct Command
{
    const char *name;      // the words that select it ("get --raw")
    const char *arguments; // the arguments after the name; [X] is optional, X... one or more
    const char *help;      // lines of --help, each printed indented
    Run run;
    bool needsGui = false; // lays out text, which takes Qt Gui (never a window)
};

// Declared ahead because the table below takes their addresses and their bodies come later. Each
// may index its required arguments without a check, since main() compares the count with the table
// first.
int runGet(const QStringList &args);
int runGetRaw(const QStringList &args);
int runKeys(const QStringList &args);
int runSections(const QStringList &args);
int runSet(const QStringList &args);
int runCheck(const QStringList &args);
int runImport(const QStringList &args);
int runErrlog(const QStringList &args);
int runSummary(const QStringList &args);
int runFlightplan(const QStringList &args);
int runPackOutline(const QStringList &args);
int runExport(const QStringList &args);
int runImportRoute(const QStringList &args);
int runDiff(const QStringList &args);
int runDiffGit(const QStringList &args);
int runMerge(const QStringList &args);
int runKneeboard(const QStringList &args);

const Command kCommands[] = {
    {"get", "FILE SECTION KEY",
     "Prints the value of KEY in SECTION. A value of the form %name% prints the text\n"
     "stored under \"name\" in section strings. A missing key prints an empty line.\n"
     "Values longer than 1023 characters are cut there, as the editor reads them.",
     runGet},
    {"get --raw", "FILE SECTION KEY [DEFAULT]",
     "Prints the value as stored, without following %name% references; prints\n"
     "DEFAULT (or nothing) when the file, the key or the section is missing.",
     runGetRaw},
    {"keys", "FILE SECTION", "Prints the key names of SECTION in file order, one per line.", runKeys},
    {"sections", "FILE", "Prints the section names in file order, one per line.", runSections},
    {"set", "FILE SECTION KEY VALUE",
     "Stores VALUE under KEY, creating the key, the section or the file as needed.\n"
     "When the key holds a %name% reference, the referenced text in section strings\n"
     "is changed instead. Only that key's line changes; every other byte stays.\n"
     "Exits 1 with the reason on standard error when the write is refused (no such\n"
     "folder, a read-only file, a value holding a line break); the file is then\n"
     "untouched.",
     runSet},
    {"check", "FILE...",
     "Checks each mission (a folder: every .mis file in it) and prints what will\n"
     "break it, one finding a line as\n"
     "FILE:SECTION:KEY: error|warning: message. References that match nothing,\n"
     "records hidden behind a gap in the numbering, duplicate ids, coordinates,\n"
     "codes and waypoints no reader can use. Exits 1 when any error is found.\n"
     "Reads the files only.",
     runCheck},
    {"import", "SRC DEST",
     "Appends the unit types, units and runways of mission SRC to mission DEST, after\n"
     "the records DEST already holds, giving the imported units fresh ids in their id\n"
     "bands (1000, 2000, 3000, 4000 and above), as the editor's Import Mission does.\n"
     "DEST is written once. Prints how many records of each kind were copied. Exits 1\n"
     "with the reason on standard error when DEST cannot be written.",
     runImport},
    {"errlog", "SIMDIR",
     "Lists the simulator's \"Mission file error\" entries as key:value lines, the\n"
     "newest first, from the log named in SIMDIR/combatfs.cfg (error.log by default).\n"
     "Exits 2 when SIMDIR is not a folder.",
     runErrlog},
    {"summary", "FILE",
     "Prints the mission header lines the mission editor's Print appends to the print\n"
     "file: title, summary, objective, date and allegiance.",
     runSummary},
    {"flightplan", "FILE",
     "Prints the flight plan of every waypoint path, as the waypoint path editor's\n"
     "Print All appends it: per waypoint its ETA, and heading, miles and time to the next.",
     runFlightplan},
    {"pack-outline", "TEXTFILE PACKEDFILE",
     "Writes the packed form of a text outline file (8 bytes a point: latitude and\n"
     "longitude as little-endian single-precision floats; 0,0 a segment break), as the\n"
     "map window does under the mapwrite setting. The packed file loads much faster.",
     runPackOutline},
    {"export", "FILE --format geojson|kml|gpx [-o OUT] [--settings INI]",
     "Writes the mission's units, runways, waypoints, paths and map area for map tools:\n"
     "GeoJSON (longitude, latitude), KML 2.2 or GPX 1.1 (paths as routes, units as\n"
     "waypoints), altitudes in metres. Runway corners come from the runway catalogue of\n"
     "INI (by default the Brisca.ini beside the program). Writes to OUT, or to standard\n"
     "output. Exits 2 when FILE or a named INI cannot be read.",
     runExport},
    {"import-route", "ROUTEFILE MISSION PATHINDEX",
     "Makes the first route or track of a GPX file, or the first LineString of a KML or\n"
     "GeoJSON file, the waypoints of path PATHINDEX of MISSION, replacing its old ones.\n"
     "Files over 16 MB and routes of over 1000 points are refused. Exits 1 when the\n"
     "mission cannot be written, 2 when the route file cannot be read.",
     runImportRoute},
    {"diff", "[--stat] A B",
     "Prints the differences between missions A and B in records and keys, one line\n"
     "each, in the order of B's records: records added, removed or renumbered, keys\n"
     "changed, added or removed, shared texts of section strings changed. --stat prints\n"
     "counts per kind of record instead. Exits 0 when they read the same, 1 when not.",
     runDiff},
    {"diff --git", "ARGS...",
     "The same, called by git as diff.<driver>.command with the arguments git passes;\n"
     "always exits 0, as git needs.",
     runDiffGit},
    {"merge", "BASE OURS THEIRS [-o OUT] [--ours|--theirs]",
     "Merges the changes BASE -> THEIRS into OURS key by key (a path's waypoints as one\n"
     "value) and writes the result to OUT (or OURS), changing only the merged lines.\n"
     "Keys changed differently on both sides are conflicts: each is listed, OUT holds\n"
     "OURS's value and the exit status is 1; --ours or --theirs settles them all.\n"
     "For git: merge.<driver>.driver \"brisca-tool merge %O %A %B -o %A\".",
     runMerge},
    {"kneeboard", "FILE OUT.pdf",
     "Writes the kneeboard cards of the mission's waypoint paths to OUT.pdf, one A5 card a\n"
     "path (more pages when it is long): title, path id, the formations flying it and per\n"
     "waypoint its position, altitude, speed, heading, distance, leg time and ETA, as the\n"
     "flight plan prints them. Exits 1 when OUT.pdf cannot\n"
     "be written or the mission has no waypoint path.",
     runKneeboard, true},
};

const char kIntro[] = "Reads and writes the keys of mission files (and any other profile file) the way the\n"
                      "Brisca Mission Editor does.\n";

const char kClosing[] =
    "Section and key names match without regard to letter case. Values are written to\n"
    "standard output as the file's bytes (Windows-1252), each followed by a line break.\n"
    "A FILE that is missing or cannot be read is named on standard error (get --raw\n"
    "and set excepted: for them a missing file is an empty one). What is not a regular\n"
    "file (a FIFO, a socket, a device) is refused before it is opened, and get --raw\n"
    "reads it as missing; /dev/null reads as an empty file but is never a mission that\n"
    "is written. An output (OUT, PACKEDFILE) that is a FIFO or a device is written\n"
    "into, never replaced; a folder is refused.\n"
    "check, summary, flightplan and diff show each control character of the mission's\n"
    "text other than tab as \\xHH; get prints the value's bytes as they are.\n"
    "Exit status: 0 done, 1 write refused or errors found, 2 wrong call or a FILE that\n"
    "cannot be read.\n";

// Empty parts are dropped, so doubled spaces in a table text do not count as words.
QStringList words(const char *text)
{
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// How many arguments a command takes: optional ones in brackets, "X..." any number from one.
struct Arity
{
    // Words that must be given; a bracketed word does not add to it.
    qsizetype least = 0;
    qsizetype most = 0; // -1: no limit
};

// Derives the limits from the argument text alone. "FILE SECTION KEY [DEFAULT]" gives 3 to 4,
// "FILE..." gives 1 with no upper limit, and "FILE --format geojson|kml|gpx [-o OUT] [--settings
// INI]" gives 3 to 7, since a fixed word such as --format counts like any other. Only the number
// is judged: "-o" without its OUT can still fit the range and reaches the command.
Arity arityOf(const Command &c)
{
    Arity a;
    bool inGroup = false;
    for (const QString &w : words(c.arguments)) {
        if (w.endsWith(QLatin1String("..."))) {
            ++a.least;
            // Once set, -1 stays: the tests for most >= 0 below keep later words from counting it
            // up again.
            a.most = -1;
        } else if (w.startsWith(QLatin1Char('['))) {
            // An optional group: "[-o OUT]" is two words given together or not at all.
            inGroup = !w.endsWith(QLatin1Char(']'));
            // A word in brackets raises the upper limit and leaves the lower one alone.
            if (a.most >= 0)
                ++a.most;
        } else if (inGroup) {
            // The word that carries the closing bracket still belongs to the group, so the flag is
            // cleared for the next word while this one is counted as optional.
            inGroup = !w.endsWith(QLatin1Char(']'));
            if (a.most >= 0)
                ++a.most;
        } else {
            ++a.least;
            if (a.most >= 0)
                ++a.most;
        }
    }
    return a;
}

// Shared by the error path and --help, so both show the same calls.
QByteArray usageText()
{
    QByteArray out;
    const char *lead = "usage: ";
    for (const Command &c : kCommands) {
        out += QByteArray(lead) + "brisca-tool " + c.name + ' ' + c.arguments + '\n';
        // Seven spaces, as wide as "usage: ", so the later lines stand under the first.
        lead = "       ";
    }
    out += "       brisca-tool --help\n";
    return out;
}

QByteArray helpText()
{
    QByteArray out = usageText() + '\n' + kIntro + '\n';
    for (const Command &c : kCommands) {
        out += QByteArray("  ") + c.name + ' ' + c.arguments + '\n';
        // The help texts hold bare line breaks; splitting them here gives each line the same
        // indent.
        for (const QByteArray &line : QByteArray(c.help).split('\n'))
            out += "      " + line + '\n';
    }
    return out + '\n' + kClosing;
}

// Returns the status as well, so that main() can print the usage and leave in one statement.
int usage()
{
    std::fputs(usageText().constData(), stderr);
    return kWrongCall;
}

void printError(const QString &text)
{
    // The text is passed as an argument and not as the format, so a percent sign in a path or a
    // %name% reference prints as it is. Messages use the system's encoding, unlike values, which
    // printValue() writes in the encoding of their file.
    std::fprintf(stderr, "brisca-tool: %s\n", text.toLocal8Bit().constData());
}

// Prints a refused write as the editor's box words it, then the reason.
void printRefusal(const Refusal &r)
{
    printError(WriteErrorText(r));
    if (!r.reason.isEmpty())
        printError(r.reason);
}

// Why `path` cannot be read as a file ("" when it can). What is not a file (a FIFO, a
// socket, a device, a link to one) is refused without being opened: a FIFO would block the
// command forever and a device such as /dev/zero never ends. The null device reads as empty.
QString unreadable(const QString &path)
{
    if (const Result<> input = checkInput(path); !input)
        return input.reason();
    if (fileKind(path) == FileKind::NullDevice)
        return {};
    // Opened as the store opens it: a FIFO put in the file's place after the look is not
    // waited on.
    QFile f;
    if (const Result<> opened = platform::openForReading(f, path); !opened)
        return QStringLiteral("cannot be read (%1)").arg(opened.reason());
    return {};
}

// Why the mission `path`, which a command reads and then writes, cannot be one ("" when it
// can): a missing file is created, a file is read, anything else is refused before it is
// opened, the null device too (a save renames a new file over what it replaces).
QString notAMission(const QString &path)
{
    switch (fileKind(path)) {
    case FileKind::Missing:
        return {};
    case FileKind::Regular:
        return unreadable(path);
    case FileKind::NullDevice:
        return QStringLiteral("not a regular file (the null device)");
    case FileKind::Folder:
    case FileKind::Special:
        break;
    }
    return checkInput(path).reason();
}

// True when `why` is empty; otherwise names `path` with it on standard error.
bool accepted(const QString &path, const QString &why)
{
    if (why.isEmpty())
        return true;
    printError(path + QStringLiteral(": ") + why);
    return false;
}

// True when `path` can be read; otherwise names it on standard error.
bool readable(const QString &path)
{
    return accepted(path, unreadable(path));
}

// Mission text as it is shown to people: every control character but tab (and, where the text
// is whole lines, the line feed that ends each) is shown as \xHH, so a mission cannot drive
// the terminal it is shown on. The C1 controls count too: some terminals take 0x9B for ESC [.
QString forPeople(const QString &text, bool keepLineFeeds = false)
{
    auto isControl = [keepLineFeeds](char16_t u) {
        if (u == u'\t' || (keepLineFeeds && u == u'\n'))
            return false;
        return u < 0x20 || (u >= 0x7f && u <= 0x9f);
    };
    if (std::none_of(text.cbegin(), text.cend(), [&](QChar c) { return isControl(c.unicode()); }))
        return text;
    QString shown;
    shown.reserve(text.size() + 16);
    for (const QChar c : text) {
        if (isControl(c.unicode()))
            shown += QStringLiteral("\\x%1").arg(int(c.unicode()), 2, 16, QLatin1Char('0'));
        else
            shown += c;
    }
    return shown;
}

void printValue(const QString &path, const QString &text)
{
    QByteArray bytes;
    // The path selects the document whose encoding applies. When encode() returns false, the bytes
    // are replaced as a whole by the text in the system's encoding, so the line is still printed.
    if (!ProfileCache::instance().document(path).encode(text, bytes))
        bytes = text.toLocal8Bit();
    bytes.append('\n');
    // Written by length, so a zero byte in the value would not end the output early.
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

void printLines(const QString &path, const QStringList &lines)
{
    // An empty list prints nothing at all, not even a line break.
    for (const QString &line : lines)
        printValue(path, line);
}

// Lines of mission text for people (summary, flight plan), escaped as forPeople does.
void printLinesForPeople(const QString &path, const QStringList &lines)
{
    for (const QString &line : lines)
        printValue(path, forPeople(line));
}

int runGet(const QStringList &args)
{
    // Without this test a mistyped file name could not be told from a key that is missing, which
    // prints an empty line and ends with status 0.
    if (!readable(args[0]))
        return kWrongCall;
    printValue(args[0], ReadMissionKeyAt(args[0], args[1], args[2]));
    return kDone;
}

int runGetRaw(const QStringList &args)
{
    // Exactly the profile function: a file that is not there reads as the default, and so
    // does what is not a file, which the store never opens.
    printValue(args[0], ReadProfileString(args[0], args[1], args[2], args.value(3), kMissionBuffer));
    return kDone;
}

int runKeys(const QStringList &args)
{
    if (!readable(args[0]))
        return kWrongCall;
    printLines(args[0], ProfileKeyNames(args[0], args[1]));
    return kDone;
}

int runSections(const QStringList &args)
{
    if (!readable(args[0]))
        return kWrongCall;
    printLines(args[0], ProfileSectionNames(args[0]));
    return kDone;
}

int runSet(const QStringList &args)
{
    if (!accepted(args[0], notAMission(args[0])))
        return kWrongCall;
    const Result<Written> r = WriteMissionKeyAt(args[0], args[1], args[2], args[3]);
    if (r.ok())
        return kDone;
    printRefusal(r.refusal());
    return kRefusedOrFound;
}

int runCheck(const QStringList &args)
{
    // A folder stands for the missions in it (names ending in .mis in any letter case).
    QStringList files;
    bool anyUnreadable = false;
    for (const QString &a : args) {
        const QFileInfo info(a);
        if (!info.isDir()) {
            files.append(a);
            continue;
        }
        if (!info.isReadable()) {
            printError(a + QStringLiteral(": the folder cannot be read"));
            anyUnreadable = true;
            continue;
        }
        const QDir dir(a);
        QStringList names = dir.entryList(QDir::Files);
        names.sort(Qt::CaseInsensitive);
        for (const QString &n : names)
            if (n.endsWith(QLatin1String(".mis"), Qt::CaseInsensitive))
                files.append(dir.filePath(n));
    }
    bool anyError = false;
    for (const QString &file : files) {
        if (!readable(file)) {
            anyUnreadable = true;
            continue;
        }
        for (const Finding &f : CheckMission(file)) {
            anyError = anyError || f.severity == Finding::Severity::Error;
            const QByteArray line = forPeople(FindingLine(file, f)).toLocal8Bit() + '\n';
            std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
        }
    }
    if (anyUnreadable)
        return kWrongCall;
    return anyError ? kRefusedOrFound : kDone;
}

int runImport(const QStringList &args)
{
    if (!readable(args[0]) || !accepted(args[1], notAMission(args[1])))
        return kWrongCall;
    const ImportResult r = ImportMission(args[0], args[1]);
    for (const Refusal &refused : r.failures)
        printRefusal(refused);
    if (!r.ok())
        return kRefusedOrFound;
    std::printf("imported %d unit types, %d units, %d runways\n", r.unitTypes, r.units, r.runways);
    return kDone;
}

int runErrlog(const QStringList &args)
{
    switch (fileKind(args[0])) {
    case FileKind::Folder:
        break;
    case FileKind::Missing:
        printError(args[0] + QStringLiteral(": no such folder"));
        return kWrongCall;
    default:
        printError(args[0] + QStringLiteral(": not a folder"));
        return kWrongCall;
    }
    printLines(args[0], ErrorLogEntries(args[0]));
    return kDone;
}

int runSummary(const QStringList &args)
{
    if (!readable(args[0]))
        return kWrongCall;
    printLinesForPeople(args[0], MissionSummaryLinesOf(args[0]));
    return kDone;
}

int runFlightplan(const QStringList &args)
{
    if (!readable(args[0]))
        return kWrongCall;
    printLinesForPeople(args[0], FlightPlanLinesOf(args[0]));
    return kDone;
}

int runPackOutline(const QStringList &args)
{
    if (!readable(args[0]))
        return kWrongCall;
    if (!IsTextOutline(args[0])) {
        printError(args[0] + QStringLiteral(": a text outline's name ends in .txt"));
        return kRefusedOrFound;
    }
    // A folder is refused; a FIFO or a device is written into with the records the read keeps
    // (the packed copy's very bytes), never replaced by a file. A file or a new name takes the
    // map's own packed copy, with its rules for what it may replace.
    const FileKind target = fileKind(args[1]);
    if (target == FileKind::Folder) {
        printError(args[1] + QStringLiteral(": a folder, not a file"));
        return kRefusedOrFound;
    }
    const bool intoDevice = target == FileKind::Special || target == FileKind::NullDevice;
    // The packed copy holds the whole file whatever the view, so any view will do.
    struct NoDrawing : OutlineSink {
        void polyline(const QPointF *, int) override {}
    } sink;
    const MapBounds world{90, -180, -90, 180};
    MapOutline outline(args[0], intoDevice ? QString() : args[1]);
    const OutlineResult r = outline.draw(world, MapProjection(world, QSizeF(3600, 1800)), sink);
    if (r.errors > 0 || !outline.conversionFile().isEmpty()) {
        printError(r.lastError ? r.lastError->reason : QStringLiteral("the packed copy was not written"));
        return kRefusedOrFound;
    }
    qint64 records = QFileInfo(args[1]).size() / 8;
    if (intoDevice) {
        const QByteArray &packed = outline.whole().records();
        if (const Result<> written = writeOutputFile(args[1], packed); !written) {
            printError(args[1] + QStringLiteral(": cannot be written (") + written.reason() + QLatin1Char(')'));
            return kRefusedOrFound;
        }
        records = packed.size() / 8;
    }
    std::printf("%lld records written\n", static_cast<long long>(records));
    return kDone;
}

using StreamCommand = int (*)(const QStringList &, QTextStream &, QTextStream &);

// Runs one of the commands that report through text streams.
int runWithStreams(StreamCommand run, const QStringList &args)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    const int status = run(args, out, err);
    out.flush();
    err.flush();
    return status;
}

// The same for a command whose output shows mission text to people: it is escaped as
// forPeople does, the line feeds ending its lines kept.
int runForPeople(StreamCommand run, const QStringList &args)
{
    QString text;
    QTextStream lines(&text);
    QTextStream err(stderr);
    const int status = run(args, lines, err);
    lines.flush();
    err.flush();
    QTextStream out(stdout);
    out << forPeople(text, true);
    out.flush();
    return status;
}

int runExport(const QStringList &args)
{
    // The mission and a settings file named with --settings are read: each must be a file
    // that can be read (the catalogue would otherwise be left out without a word).
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--format") || a == QLatin1String("-o")) {
            ++i;
        } else if (a == QLatin1String("--settings")) {
            if (i + 1 < args.size() && !readable(args[i + 1]))
                return kWrongCall;
            ++i;
        } else if (!a.startsWith(QLatin1Char('-')) && !readable(a)) {
            return kWrongCall;
        }
    }
    return runWithStreams(RunExportCommand, args);
}

int runImportRoute(const QStringList &args)
{
    if (!readable(args[0]) || !accepted(args[1], notAMission(args[1])))
        return kWrongCall;
    return runWithStreams(RunImportRouteCommand, args);
}

int runDiff(const QStringList &args)
{
    return runForPeople(RunDiffCommand, args);
}

int runDiffGit(const QStringList &args)
{
    return runForPeople(RunDiffCommand, QStringList{QStringLiteral("--git")} + args);
}

int runMerge(const QStringList &args)
{
    return runWithStreams(RunMergeCommand, args);
}

int runKneeboard(const QStringList &args)
{
    if (!readable(args[0]))
        return kWrongCall;
    if (const Result<> written = WriteKneeboard(args[0], args[1]); !written) {
        printError(written.reason());
        return kRefusedOrFound;
    }
    return kDone;
}

// The command the arguments call for: the row whose name words they start with, the longest
// such name winning ("get --raw" over "get").
const Command *find(const QStringList &args)
{
    const Command *best = nullptr;
    qsizetype bestWords = 0;
    for (const Command &c : kCommands) {
        const QStringList name = words(c.name);
        // mid() returns a shorter list when there are too few arguments, which then does not
        // match, so no index can run out. With "get --raw F S K" the row "get" matches with one
        // word and "get --raw" replaces it with two; with "get F S K" only the first matches.
        if (name.size() > bestWords && args.mid(0, name.size()) == name) {
            best = &c;
            bestWords = name.size();
        }
    }
    // Null when no row matches, also for an empty argument list.
    return best;
}

// The toolkit's own warnings (a missing runtime folder, a font not found) are not the tool's
// to print: its output is what scripts read, and it reports its own failures itself. Only a
// fatal message, which ends the program, is still shown.
void toolkitMessage(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtFatalMsg)
        std::fprintf(stderr, "brisca-tool: %s\n", text.toLocal8Bit().constData());
}

} // namespace

int main(int argc, char **argv)
{
    qInstallMessageHandler(toolkitMessage);
    // The command is known before the application is made, which is a Gui one only for the
    // commands that lay out text; no window is ever shown, so the offscreen platform serves
    // everywhere. Every other command stays on Qt Core.
    QStringList called;
    for (int i = 1; i < argc; ++i)
        called.append(QString::fromLocal8Bit(argv[i]));
    const Command *command = find(called);
    const bool needsGui = command && command->needsGui;
    if (needsGui && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> application =
        needsGui ? std::make_unique<QGuiApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication &app = *application;
    // A file-size limit must fail the write (and leave the old file), not kill the program.
    platform::ignoreFileSizeSignal();
    // A write that saved but could not keep the file's owner or group says so, as the editor's
    // status line does.
    QObject::connect(&ProfileNotifier::instance(), &ProfileNotifier::writeNotice,
                     [](const QString &, const QString &text) { printError(text); });

    const QStringList args = app.arguments().mid(1);
    if (args.size() == 1 && (args[0] == QLatin1String("--help") || args[0] == QLatin1String("-h"))) {
        std::fputs(helpText().constData(), stdout);
        return kDone;
    }
    if (!command)
        return usage();
    const QStringList rest = args.mid(words(command->name).size());
    const Arity arity = arityOf(*command);
    if (rest.size() < arity.least || (arity.most >= 0 && rest.size() > arity.most))
        return usage();
    return command->run(rest);
}
