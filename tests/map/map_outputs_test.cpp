// The files the map window writes at the user's word, Print's PDF and Export's file: a new
// copy renamed over a file only after a Yes, never the current mission or the settings, a
// FIFO written into rather than replaced, a folder refused.
#include "foundation/app_state.h"
#include "foundation/file_safety.h"
#include "foundation/platform.h"
#include "map/map_window_fixture.h"
#include "support/fifo_reader.h"
#include "support/system_faults.h"

#include <QDir>
#include <QFile>

using namespace brisca;
using namespace brisca::test;

namespace {

class MapOutputs : public MapWindow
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
    const QString mission = appState().MissionFile;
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

} // namespace
