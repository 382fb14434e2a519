// brisca-tool: reads and writes mission files from scripts, with exactly the rules the
// editor uses (the same store, the same %name% texts, the same refusals).
#include "foundation/app_state.h"
#include "foundation/error_log_entries.h"
#include "foundation/flight_plan.h"
#include "foundation/mission_check.h"
#include "foundation/mission_import.h"
#include "foundation/mission_summary.h"
#include "foundation/outline.h"
#include "foundation/profile_cache.h"
#include "foundation/profile_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <csignal>
#include <cstdio>

using namespace brisca;

namespace {

const char kUsage[] =
    "usage: brisca-tool get FILE SECTION KEY\n"
    "       brisca-tool get --raw FILE SECTION KEY [DEFAULT]\n"
    "       brisca-tool keys FILE SECTION\n"
    "       brisca-tool sections FILE\n"
    "       brisca-tool set FILE SECTION KEY VALUE\n"
    "       brisca-tool check FILE...\n"
    "       brisca-tool import SRC DEST\n"
    "       brisca-tool errlog SIMDIR\n"
    "       brisca-tool summary FILE\n"
    "       brisca-tool flightplan FILE\n"
    "       brisca-tool pack-outline TEXTFILE PACKEDFILE\n"
    "       brisca-tool --help\n";

const char kHelp[] =
    "Reads and writes the keys of mission files (and any other profile file) the way the\n"
    "Brisca Mission Editor does.\n"
    "\n"
    "  get FILE SECTION KEY\n"
    "      Prints the value of KEY in SECTION. A value of the form %name% prints the text\n"
    "      stored under \"name\" in section strings. A missing key prints an empty line.\n"
    "      Values longer than 1023 characters are cut there, as the editor reads them.\n"
    "  get --raw FILE SECTION KEY [DEFAULT]\n"
    "      Prints the value as stored, without following %name% references; prints\n"
    "      DEFAULT (or nothing) when the key or section is missing.\n"
    "  keys FILE SECTION\n"
    "      Prints the key names of SECTION in file order, one per line.\n"
    "  sections FILE\n"
    "      Prints the section names in file order, one per line.\n"
    "  set FILE SECTION KEY VALUE\n"
    "      Stores VALUE under KEY, creating the key, the section or the file as needed.\n"
    "      When the key holds a %name% reference, the referenced text in section strings\n"
    "      is changed instead. Only that key's line changes; every other byte stays.\n"
    "      Exits 1 with the reason on standard error when the write is refused (no such\n"
    "      folder, a read-only file, a value holding a line break); the file is then\n"
    "      untouched.\n"
    "  check FILE...\n"
    "      Checks each mission (a folder: every .mis file in it) and prints what will\n"
    "      break it, one finding a line as\n"
    "      FILE:SECTION:KEY: error|warning: message. References that match nothing,\n"
    "      records hidden behind a gap in the numbering, duplicate ids, coordinates,\n"
    "      codes and waypoints no reader can use. Exits 1 when any error is found.\n"
    "      Reads the files only.\n"
    "  import SRC DEST\n"
    "      Appends the unit types, units and runways of mission SRC to mission DEST, after\n"
    "      the records DEST already holds, giving the imported units fresh ids in their id\n"
    "      bands (1000, 2000, 3000, 4000 and above), as the editor's Import Mission does.\n"
    "      DEST is written once. Prints how many records of each kind were copied.\n"
    "  errlog SIMDIR\n"
    "      Lists the simulator's \"Mission file error\" entries as key:value lines, the\n"
    "      newest first, from the log named in SIMDIR/combatfs.cfg (error.log by default).\n"
    "  summary FILE\n"
    "      Prints the mission header lines the mission editor's Print appends to the print\n"
    "      file: title, summary, objective, date and allegiance.\n"
    "  flightplan FILE\n"
    "      Prints the flight plan of every waypoint path, as the waypoint path editor's\n"
    "      Print All appends it: per waypoint its ETA, and heading, miles and time to the next.\n"
    "  pack-outline TEXTFILE PACKEDFILE\n"
    "      Writes the packed form of a text outline file (8 bytes a point: latitude and\n"
    "      longitude as little-endian single-precision floats; 0,0 a segment break), as the\n"
    "      map window does under the mapwrite setting. The packed file loads much faster.\n"
    "\n"
    "Section and key names match without regard to letter case. Values are written to\n"
    "standard output as the file's bytes (Windows-1252), each followed by a line break.\n"
    "Exit status: 0 done, 1 write refused or errors found, 2 wrong call.\n";

// Prints a refused write as the editor's box words it, then the reason.
void printRefusal(const WriteResult &r)
{
    std::fprintf(stderr, "brisca-tool: %s\n", WriteErrorText(r).toLocal8Bit().constData());
    if (!r.reason.isEmpty())
        std::fprintf(stderr, "brisca-tool: %s\n", r.reason.toLocal8Bit().constData());
}

void printValue(const QString &path, const QString &text)
{
    QByteArray bytes;
    if (!ProfileCache::instance().document(path).encode(text, bytes))
        bytes = text.toLocal8Bit();
    bytes.append('\n');
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

int usage()
{
    std::fputs(kUsage, stderr);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A file-size limit must fail the write (and leave the old file), not kill the program.
    std::signal(SIGXFSZ, SIG_IGN);

    QStringList args = app.arguments().mid(1);
    if (args.size() == 1 && (args[0] == QLatin1String("--help") || args[0] == QLatin1String("-h"))) {
        std::fputs(kUsage, stdout);
        std::fputs("\n", stdout);
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (args.isEmpty())
        return usage();
    const QString command = args.takeFirst();

    if (command == QLatin1String("get")) {
        const bool raw = !args.isEmpty() && args[0] == QLatin1String("--raw");
        if (raw)
            args.removeFirst();
        if (raw ? (args.size() != 3 && args.size() != 4) : args.size() != 3)
            return usage();
        const QString v = raw ? ReadProfileString(args[0], args[1], args[2], args.value(3), kMissionBuffer)
                              : ReadMissionKeyAt(args[0], args[1], args[2]);
        printValue(args[0], v);
        return 0;
    }
    if (command == QLatin1String("keys")) {
        if (args.size() != 2)
            return usage();
        for (const QString &k : ProfileKeyNames(args[0], args[1]))
            printValue(args[0], k);
        return 0;
    }
    if (command == QLatin1String("sections")) {
        if (args.size() != 1)
            return usage();
        for (const QString &s : ProfileSectionNames(args[0]))
            printValue(args[0], s);
        return 0;
    }
    if (command == QLatin1String("set")) {
        if (args.size() != 4)
            return usage();
        const WriteResult r = WriteMissionKeyAt(args[0], args[1], args[2], args[3]);
        if (r.ok())
            return 0;
        printRefusal(r);
        return 1;
    }
    if (command == QLatin1String("check")) {
        if (args.isEmpty())
            return usage();
        // A folder stands for the missions in it (names ending in .mis in any letter case).
        QStringList files;
        for (const QString &a : args) {
            if (!QFileInfo(a).isDir()) {
                files.append(a);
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
            for (const Finding &f : CheckMission(file)) {
                anyError = anyError || f.severity == Finding::Severity::Error;
                const QByteArray line = FindingLine(file, f).toLocal8Bit() + '\n';
                std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
            }
        }
        return anyError ? 1 : 0;
    }
    if (command == QLatin1String("import")) {
        if (args.size() != 2)
            return usage();
        if (!QFileInfo(args[0]).isFile()) {
            std::fprintf(stderr, "brisca-tool: %s: no such file\n", args[0].toLocal8Bit().constData());
            return 1;
        }
        const ImportResult n = ImportMission(args[0], args[1]);
        for (const WriteResult &r : n.failures)
            printRefusal(r);
        if (!n.ok())
            return 1;
        std::printf("imported %d unit types, %d units, %d runways\n", n.unitTypes, n.units, n.runways);
        return 0;
    }
    if (command == QLatin1String("errlog")) {
        if (args.size() != 1)
            return usage();
        for (const QString &item : ErrorLogEntries(args[0]))
            printValue(args[0], item);
        return 0;
    }
    if (command == QLatin1String("summary") || command == QLatin1String("flightplan")) {
        if (args.size() != 1)
            return usage();
        const QStringList lines =
            command == QLatin1String("summary") ? MissionSummaryLinesOf(args[0]) : FlightPlanLinesOf(args[0]);
        for (const QString &line : lines)
            printValue(args[0], line);
        return 0;
    }
    if (command == QLatin1String("pack-outline")) {
        if (args.size() != 2)
            return usage();
        if (!QFileInfo(args[0]).isFile()) {
            std::fprintf(stderr, "brisca-tool: %s: no such file\n", args[0].toLocal8Bit().constData());
            return 1;
        }
        if (!IsTextOutline(args[0])) {
            std::fprintf(stderr, "brisca-tool: %s: a text outline's name ends in .txt\n", args[0].toLocal8Bit().constData());
            return 1;
        }
        // The packed copy holds the whole file whatever the view, so any view will do.
        struct NoDrawing : OutlineSink {
            void polyline(const QPointF *, int) override {}
        } sink;
        const MapBounds world{90, -180, -90, 180};
        MapOutline outline(args[0], args[1]);
        const OutlineResult r = outline.draw(world, MapProjection(world, QSizeF(3600, 1800)), sink);
        if (r.errors > 0 || !outline.conversionFile().isEmpty()) {
            std::fprintf(stderr, "brisca-tool: %s\n",
                         (r.lastError.isEmpty() ? QStringLiteral("the packed copy was not written") : r.lastError)
                             .toLocal8Bit().constData());
            return 1;
        }
        std::printf("%lld records written\n", static_cast<long long>(QFileInfo(args[1]).size() / 8));
        return 0;
    }
    return usage();
}
