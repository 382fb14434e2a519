// Pictures of the editor windows on a demo mission, for the README. Runs only when
// BRISCA_SCREENSHOT_DIR names the folder to write them to:
//   BRISCA_SCREENSHOT_DIR=docs/screenshots build/bin/mission_tests --gtest_filter='MissionScreenshots.*'
#include "mission_fixture.h"

#include "editors/record_editors.h"
#include "store/profile_cache.h"
#include "support/current_mission.h"

#include <QDir>
#include <QFile>
#include <QPixmap>

using namespace brisca;
using namespace brisca::test;

namespace {

TEST(MissionScreenshots, MissionEditors)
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
    MakeCurrent(mission);
    appState().SettingsFile = settings;
    mainWindowLink().fileName = [&] { return mission; };
    RegisterRecordEditors();
    RegisterMissionEditors();
    RegisterFormationEditor();

    RegisterRecordEditors();
    auto record = [](const char *index) {
        return [index](QWidget *w) { dynamic_cast<RecordIndexTarget *>(w)->setRecordIndex(QString::fromLatin1(index)); };
    };
    struct Shot { QString window; const char *file; std::function<void(QWidget *)> prepare; } shots[] = {
        {windows::Unit, "unit.png", record("0")},
        {windows::UnitTypes, "unit-types.png", record("1")},
        {windows::Runway, "runway.png", record("0")},
        {windows::Mission, "mission.png", {}},
        // The second waypoint, reached by the scroll bar, so the running time shows.
        {windows::WyptPath, "waypoint-paths.png",
         [](QWidget *w) { w->findChild<QScrollBar *>(QStringLiteral("VScroll2"))->setValue(1); }},
        {windows::Formation, "formation.png", {}},
    };
    for (const Shot &s : shots) {
        QWidget *w = WindowRegistry::instance().show(s.window);
        ASSERT_NE(w, nullptr);
        if (s.prepare)
            s.prepare(w);
        w->adjustSize();
        QCoreApplication::processEvents();
        EXPECT_TRUE(w->grab().save(out + QLatin1Char('/') + QString::fromLatin1(s.file)));
        w->hide();
    }
    WindowRegistry::instance().forgetAll();
    mainWindowLink().fileName = nullptr;
    MakeCurrent(QString());
    ProfileCache::instance().clear();
}

} // namespace
