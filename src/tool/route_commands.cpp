// The route exchange commands: export and import-route.
#include "tool/tool_commands.h"

#include "base/file_safety.h"
#include "format/formats.h"
#include "route/route_exchange.h"
#include "store/profile_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <optional>

namespace brisca {
namespace {

// The settings file beside the program, as the editor finds it; "" without an application.
QString defaultSettingsFile()
{
    if (!QCoreApplication::instance())
        return {};
    return QDir(QCoreApplication::applicationDirPath()).filePath(fmt::settings::fileName.toString());
}

} // namespace

// Every word is parsed before a file is touched, so a wrong call returns 2 with nothing read or
// written. Only mission data goes to `out`; refusals and the lines on what was left out go to
// `err`, so redirected output stays a clean document.
int RunExportCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    auto usage = [&]() {
        err << "usage: brisca-tool export FILE --format geojson|kml|gpx [-o OUT] [--settings INI]\n";
        err.flush();
        return 2;
    };
    QString file, output, settings;
    bool settingsGiven = false;
    std::optional<ExchangeFormat> format;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        // The word after such an option is its value whatever it looks like: `-o --settings` names
        // an output file "--settings". This one bound check is what lets the branches below use
        // args[++i] unchecked.
        const bool takesValue = a == u"--format" || a == u"-o" || a == u"--settings";
        if (takesValue && i + 1 >= args.size())
            return usage();
        if (a == u"--format") {
            format = ExchangeFormatFromName(args[++i]);
            if (!format)
                return usage();
        } else if (a == u"-o") {
            output = args[++i];
        } else if (a == u"--settings") {
            settings = args[++i];
            // Kept apart from the text, so that `--settings ""` is refused as no such file instead
            // of falling back to the default.
            settingsGiven = true;
        } else if (a.startsWith(u'-') || !file.isEmpty()) {
            return usage();
        } else {
            file = a;
        }
    }
    if (file.isEmpty() || !format)
        return usage();
    // Only a settings file the caller named has to exist; the default path is passed on unchecked.
    if (!settingsGiven)
        settings = defaultSettingsFile();
    else if (!QFileInfo(settings).isFile()) {
        err << "brisca-tool: " << settings << ": no such file\n";
        err.flush();
        return 2;
    }
    BeginAction();
    const Result<MissionExport> exported = ExportMission(file, *format, settings);
    if (!exported) {
        err << "brisca-tool: " << exported.refusal().text() << "\n";
        err.flush();
        return 2;
    }
    const MissionExport &r = *exported;
    for (const QString &line : r.leftOut)
        err << "brisca-tool: " << line << "\n";
    err.flush();
    if (output.isEmpty()) {
        // The stream takes text, so the bytes are decoded here, while -o writes them as they are.
        out << QString::fromUtf8(r.data);
        out.flush();
        return 0;
    }
    // A new copy renamed over a file; a FIFO or a device (-o /dev/null) written into.
    if (const Result<> written = writeOutputFile(output, r.data); !written) {
        err << "brisca-tool: " << output << ": cannot be written (" << written.reason() << ")\n";
        err.flush();
        return 1;
    }
    return 0;
}

int RunImportRouteCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    // Digits only, because toInt alone would also take "+3" or "-1". With fewer than three words
    // value(2) is empty and the loop does nothing.
    bool ok = args.size() == 3 && !args[2].isEmpty();
    for (QChar c : args.value(2))
        ok = ok && c.unicode() >= u'0' && c.unicode() <= u'9';
    // toInt clears `ok` on overflow, so "2147483648" passes the digit test but still ends in the
    // usage text.
    const int index = ok ? args[2].toInt(&ok) : -1;
    if (!ok) {
        err << "usage: brisca-tool import-route ROUTEFILE MISSION PATHINDEX\n";
        err.flush();
        return 2;
    }
    const RouteImportResult r = ImportRoute(args[0], args[1], index);
    switch (r.status) {
    case RouteImportResult::Status::Written:
        out << r.notice << "\n";
        out.flush();
        return 0;
    case RouteImportResult::Status::Refused:
        err << "brisca-tool: " << r.message() << "\n";
        err.flush();
        return 1;
    // Leaves the switch to share the message form of Refused, but with status 2 in place of 1.
    case RouteImportResult::Status::Unreadable:
        break;
    }
    err << "brisca-tool: " << r.message() << "\n";
    err.flush();
    return 2;
}

} // namespace brisca
