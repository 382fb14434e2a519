// The files the map window writes at the user's word, Print's PDF and Export's file: a new
// copy renamed over a file only after a Yes, never the current mission or the settings, a
// FIFO written into rather than replaced, a folder refused; a name typed without a folder
// taken in the mission's folder, and the same files chosen in the platform's file dialog.
#include "base/app_state.h"
#include "base/file_safety.h"
#include "base/platform.h"
#include "map/map_window_fixture.h"
#include "support/fifo_reader.h"
#include "support/system_faults.h"
#include "support/current_mission.h"

#include <QDir>
#include <QFile>

using namespace brisca;
using namespace brisca::test;

namespace {

class MapOutputs : public MapWindowTest
{
protected:
    quint64 inodeOf(const QString &path)
    {
        platform::FileIdentity id;
        return platform::fileIdentity(path, id) ? id.inode : 0;
    }
};

const QString kExportPrompt = QStringLiteral("Export the mission for map tools to (a .geojson, .kml or .gpx file):");

TEST_F(MapOutputs, PrintToPdfAsksBeforeReplacingAndNeverPrintsOverTheMissionOrTheSettings)
{
    world.mission(MapWorld::units({{"3101", "N55 30", "W6 0"}}));
    open();
    const QString mission = CurrentMission();
    const QString settings = appState().SettingsFile;
    const QByteArray missionBytes = readBytes(mission);
    const QByteArray settingsBytes = readBytes(settings);
    const QString missionLink = world.dir.file(QStringLiteral("link.pdf"));
    ASSERT_TRUE(QFile::link(mission, missionLink));
    const QString folder = world.dir.file(QStringLiteral("folder.pdf"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString old = world.dir.write(QStringLiteral("old.pdf"), "old pages");
    const QString fresh = world.dir.file(QStringLiteral("fresh.pdf"));

    enum Result { Refused, Kept, Written };
    struct Case
    {
        const char *what;
        QString typed;
        QString message; // the box shown after the name is typed, "" for none
        int flags;
        int answer;
        Result result;
    } cases[] = {
        {"a new file", fresh, {}, 0, 0, Written},
        {"an existing file, not replaced", old, old + QStringLiteral(" already exists. Replace it?"),
         mb::Question | mb::YesNo, mb::IdNo, Kept},
        {"an existing file, replaced", old, old + QStringLiteral(" already exists. Replace it?"),
         mb::Question | mb::YesNo, mb::IdYes, Written},
        {"the current mission", mission, mission + QStringLiteral(" is the current mission; the map is not printed over it."),
         mb::Exclamation | mb::OkOnly, mb::IdOk, Refused},
        {"a link to the current mission", missionLink,
         missionLink + QStringLiteral(" is the current mission; the map is not printed over it."),
         mb::Exclamation | mb::OkOnly, mb::IdOk, Refused},
        {"the settings file", settings, settings + QStringLiteral(" is the settings file; the map is not printed over it."),
         mb::Exclamation | mb::OkOnly, mb::IdOk, Refused},
        {"a folder", folder, QStringLiteral("Cannot print to ") + folder + QStringLiteral(": it is a folder"),
         mb::Exclamation | mb::OkOnly, mb::IdOk, Refused},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray before = QFileInfo(c.typed).isFile() ? readBytes(c.typed) : QByteArray();
        const quint64 inodeBefore = inodeOf(c.typed);
        dialogs.expectInput(PdfPrompt(), c.typed);
        if (!c.message.isEmpty())
            dialogs.expectMessage(c.message, c.flags, c.answer);
        action("mPrint")->trigger();
        EXPECT_TRUE(dialogs.allAnswered());
        switch (c.result) {
        case Written: {
            const QByteArray bytes = readBytes(c.typed);
            EXPECT_TRUE(bytes.startsWith("%PDF")) << bytes.left(40).constData();
            // A new copy renamed over the old file, never the old file written in place.
            if (inodeBefore != 0) {
                EXPECT_NE(inodeOf(c.typed), inodeBefore);
            }
            break;
        }
        case Kept:
            EXPECT_EQ(readBytes(c.typed), before);
            break;
        case Refused:
            break;
        }
    }
    EXPECT_EQ(readBytes(mission), missionBytes);
    EXPECT_EQ(readBytes(settings), settingsBytes);
    EXPECT_EQ(fileKind(folder), FileKind::Folder);
    EXPECT_TRUE(QDir(folder).isEmpty());
}

// A FIFO named as the PDF or the export receives the file and stays a FIFO; a folder named as
// the export is refused. (The null device takes the same path as the FIFO; it is not written
// here, where a faulty window run as root would replace it.)
TEST_F(MapOutputs, PrintAndExportWriteIntoAFifoAndRefuseAFolder)
{
    world.mission(MapWorld::units({{"3101", "N55 30", "W6 0"}}));
    open();
    QString why;
    const QString pdfPipe = world.dir.file(QStringLiteral("pipe.pdf"));
    const QString gpxPipe = world.dir.file(QStringLiteral("pipe.gpx"));
    if (!makeFifo(pdfPipe, &why) || !makeFifo(gpxPipe, &why))
        GTEST_SKIP() << "no FIFO here: " << why.toStdString();
    {
        FifoReader reader(pdfPipe);
        ASSERT_TRUE(reader.ok());
        dialogs.expectInput(PdfPrompt(), pdfPipe); // no question: nothing is replaced
        action("mPrint")->trigger();
        const QByteArray bytes = reader.take();
        EXPECT_TRUE(bytes.startsWith("%PDF")) << bytes.left(40).constData();
        EXPECT_TRUE(bytes.trimmed().endsWith("%%EOF"));
    }
    EXPECT_EQ(fileKind(pdfPipe), FileKind::Special);
    {
        FifoReader reader(gpxPipe);
        ASSERT_TRUE(reader.ok());
        dialogs.expectInput(kExportPrompt, gpxPipe);
        action("mExport")->trigger();
        EXPECT_TRUE(reader.take().contains("<wpt lat=\"55.5\""));
    }
    EXPECT_EQ(fileKind(gpxPipe), FileKind::Special);

    const QString folder = world.dir.file(QStringLiteral("folder.gpx"));
    ASSERT_TRUE(QDir().mkdir(folder));
    dialogs.expectInput(kExportPrompt, folder);
    dialogs.expectMessage(QStringLiteral("Cannot write ") + folder, mb::Exclamation | mb::OkOnly);
    action("mExport")->trigger();
    EXPECT_EQ(fileKind(folder), FileKind::Folder);
    EXPECT_TRUE(QDir(folder).isEmpty());
}

// A bare name typed into either prompt is a file of the mission's folder (the listed one), not
// of the folder the editor happens to run in.
TEST_F(MapOutputs, ANameTypedWithoutAFolderIsWrittenInTheMissionsFolder)
{
    world.mission(MapWorld::units({{"3101", "N55 30", "W6 0"}}));
    open();
    TempDir elsewhere;
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    dialogs.expectInput(PdfPrompt(), QStringLiteral("bare.pdf"));
    action("mPrint")->trigger();
    dialogs.expectInput(kExportPrompt, QStringLiteral("sub/../bare.gpx"));
    action("mExport")->trigger();
    // An existing file named bare is asked about as any other, by its full name.
    const QString pdf = world.dir.file(QStringLiteral("bare.pdf"));
    dialogs.expectInput(PdfPrompt(), QStringLiteral("bare.pdf"));
    dialogs.expectMessage(pdf + QStringLiteral(" already exists. Replace it?"), mb::Question | mb::YesNo, mb::IdNo);
    action("mPrint")->trigger();
    QDir::setCurrent(before);
    EXPECT_TRUE(dialogs.allAnswered());
    EXPECT_TRUE(readBytes(pdf).startsWith("%PDF"));
    EXPECT_TRUE(readBytes(world.dir.file(QStringLiteral("bare.gpx"))).contains("<gpx"));
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot));
}

// Print to PDF: Browse… and Export: Browse… open the platform's save dialog in the mission's
// folder, offering the usual name; what it hands back is written as a typed name would be, but
// without a second question about replacing (the dialog has asked), and the files Print never
// writes over are still refused. Print to PDF goes to the file even where a printer is installed.
TEST_F(MapOutputs, BrowseChoosesTheFileInTheFileDialogStartingInTheMissionsFolder)
{
    world.mission(MapWorld::units({{"3101", "N55 30", "W6 0"}}));
    MapWindow &m = open();
    const QString mission = CurrentMission();
    const QByteArray missionBytes = readBytes(mission);
    const QString old = world.dir.write(QStringLiteral("old.pdf"), "old pages");
    const QString gpx = world.dir.file(QStringLiteral("chosen.gpx"));
    EXPECT_EQ(action("mPrintBrowse")->text(), QStringLiteral("Print to PDF: Browse\u2026"));
    EXPECT_EQ(action("mExportBrowse")->text(), QStringLiteral("Export: Browse\u2026"));

    struct Case
    {
        const char *what;
        const char *action;
        QString chosen;       // "" = cancelled
        QString message = {}; // the box shown after the choice, "" for none
        bool printer = false; // whether the system has a printer
    } cases[] = {
        {"print, cancelled", "mPrintBrowse", {}},
        {"print into an existing file", "mPrintBrowse", old},
        {"print with a printer installed", "mPrintBrowse", old, {}, true},
        {"print over the mission", "mPrintBrowse", mission,
         mission + QStringLiteral(" is the current mission; the map is not printed over it.")},
        {"export, cancelled", "mExportBrowse", {}},
        {"export", "mExportBrowse", gpx},
        {"export to an ending no map tool reads", "mExportBrowse", world.dir.file(QStringLiteral("chosen.shp")),
         world.dir.file(QStringLiteral("chosen.shp")) + QStringLiteral(" does not end in .geojson, .kml or .gpx")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        OverrideSystemPrinter(c.printer);
        dialogs.calls.clear();
        const bool print = QLatin1String(c.action) == QLatin1String("mPrintBrowse");
        const QByteArray before = QFileInfo(c.chosen).isFile() ? readBytes(c.chosen) : QByteArray();
        dialogs.expectFile(FileChoice::Save, c.chosen);
        if (!c.message.isEmpty())
            dialogs.expectMessage(c.message, mb::Exclamation | mb::OkOnly);
        action(c.action)->trigger();
        EXPECT_TRUE(dialogs.allAnswered());
        ASSERT_FALSE(dialogs.calls.isEmpty());
        const ScriptedDialogs::Call &asked = dialogs.calls.front();
        EXPECT_EQ(asked.kind, ScriptedDialogs::Call::File);
        EXPECT_EQ(asked.startFolder, world.dir.file(print ? m.state().mapName + QStringLiteral(".pdf")
                                                          : QFileInfo(mission).completeBaseName() +
                                                                QStringLiteral(".geojson")));
        EXPECT_TRUE(asked.filter.contains(print ? QStringLiteral("*.pdf") : QStringLiteral("*.gpx"))) << asked.filter.toStdString();
        EXPECT_EQ(dialogs.calls.size(), c.message.isEmpty() ? 1 : 2);
        if (c.chosen.isEmpty() || !c.message.isEmpty()) {
            if (!c.chosen.isEmpty()) {
                EXPECT_EQ(QFileInfo(c.chosen).isFile() ? readBytes(c.chosen) : QByteArray(), before);
            }
            continue;
        }
        const QByteArray written = readBytes(c.chosen);
        EXPECT_TRUE(print ? written.startsWith("%PDF") : written.contains("<wpt lat=\"55.5\""))
            << written.left(60).constData();
    }
    EXPECT_EQ(readBytes(mission), missionBytes);
    EXPECT_FALSE(QFileInfo::exists(world.dir.file(QStringLiteral("chosen.shp"))));
}

} // namespace
