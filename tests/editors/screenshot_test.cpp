// Pictures of the record editors on a demo mission, for the README. Runs only when
// BRISCA_SCREENSHOT_DIR names the folder to write them to:
//   BRISCA_SCREENSHOT_DIR=docs/screenshots build/bin/editors_tests --gtest_filter='Screenshots.*'
#include "editor_support.h"

#include "editors/record_editor.h"

#include <QDir>
#include <QFile>
#include <QPixmap>

using namespace brisca;
using namespace brisca::test;

namespace {

TEST(Screenshots, RecordEditors)
{
    const QString out = qEnvironmentVariable("BRISCA_SCREENSHOT_DIR");
    if (out.isEmpty())
        GTEST_SKIP() << "set BRISCA_SCREENSHOT_DIR to write the pictures";
    ASSERT_TRUE(QDir().mkpath(out));

    // A copy of the demo mission, so taking pictures never changes it.
    TempDir dir;
    const QString mission = dir.file(QStringLiteral("Eagle Day.mis"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(BRISCA_DEMO_DIR "/combatfs/Eagle Day.mis"), mission));
    const QString settings = QStringLiteral(BRISCA_BIN_DIR "/Brisca.ini");
    ASSERT_TRUE(QFile::exists(settings));
    ProfileCache::instance().clear();
    appState().MissionFile = mission;
    appState().SettingsFile = settings;
    mainWindowLink().fileName = [&] { return mission; };
    RegisterRecordEditors();
    RegisterMissionEditors();

    struct Shot { QString window; QString record; const char *file; } shots[] = {
        {windows::Unit, QStringLiteral("0"), "unit.png"},
        {windows::UnitTypes, QStringLiteral("1"), "unit-types.png"},
        {windows::Runway, QStringLiteral("0"), "runway.png"},
    };
    for (const Shot &s : shots) {
        QWidget *w = WindowRegistry::instance().show(s.window);
        ASSERT_NE(w, nullptr);
        dynamic_cast<RecordIndexTarget *>(w)->setRecordIndex(s.record);
        w->adjustSize();
        QCoreApplication::processEvents();
        EXPECT_TRUE(w->grab().save(out + QLatin1Char('/') + QString::fromLatin1(s.file)));
        w->hide();
    }
    WindowRegistry::instance().forgetAll();
    mainWindowLink().fileName = nullptr;
    appState().MissionFile.clear();
    ProfileCache::instance().clear();
}

} // namespace
