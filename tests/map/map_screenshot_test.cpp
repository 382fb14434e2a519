// Pictures of the map window on the demo missions, for the README. Runs only when
// BRISCA_SCREENSHOT_DIR names the folder to write them to:
//   BRISCA_SCREENSHOT_DIR=docs/screenshots build/bin/map_tests --gtest_filter='MapScreenshots.*'
#include "base/app_state.h"
#include "route/captured_waypoints.h"
#include "store/profile_cache.h"
#include "map/map_window.h"
#include "map/map_canvas.h"
#include "support/scripted_dialogs.h"
#include "support/temp_files.h"
#include "support/current_mission.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

using namespace brisca;
using namespace brisca::test;

namespace {

// Each shot copies a demo mission into the temporary folder, makes it current, opens a fresh
// window of 1180 by 760, lets the shot's own function set the view, and saves what the window
// shows.
TEST(MapScreenshots, DemoCharts)
{
    const QString out = qEnvironmentVariable("BRISCA_SCREENSHOT_DIR");
    if (out.isEmpty())
        GTEST_SKIP() << "set BRISCA_SCREENSHOT_DIR to write the pictures";
    ASSERT_TRUE(QDir().mkpath(out));
    TempDir dir;
    // Must come before a QSettings object is made: setPath affects only those created afterwards.
    // It keeps the run out of the user's own configuration.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.file(QStringLiteral("config")));
    const QString settings = QStringLiteral(BRISCA_BIN_DIR "/Brisca.ini");
    ASSERT_TRUE(QFile::exists(settings));
    ScriptedDialogs dialogs;

    struct Shot
    {
        const char *mission;
        const char *file;
        std::function<void(MapWindow &)> prepare;
    } shots[] = {
        {"Eagle Day.mis", "map.png",
         [](MapWindow &m) {
             for (const char *name : {"mRunways", "mGrDet"})
                 m.findChild<QAction *>(QLatin1String(name))->trigger();
             // A few captured waypoints and a measurement across the Channel.
             MapCanvas *c = m.surface();
             // Right clicks capture waypoints, so these three also draw the two legs between them.
             for (auto [lat, lon] : {std::pair{51.05, 1.6}, {51.2, 1.2}, {51.3, 0.7}}) {
                 const QPoint p = m.projection().toSurface(lat, lon).toPoint();
                 QTest::mousePress(c, Qt::RightButton, {}, p);
                 QTest::mouseRelease(c, Qt::RightButton, {}, p);
             }
             // The ruler goes on before the left drag below, so that the drag measures instead of
             // asking to zoom.
             m.findChild<QAction *>(QStringLiteral("mRuler"))->trigger();
             const QPoint a = m.projection().toSurface(50.75, 1.6).toPoint();
             const QPoint b = m.projection().toSurface(51.12, 1.33).toPoint();
             QTest::mousePress(c, Qt::LeftButton, {}, a);
             QTest::mouseMove(c, (a + b) / 2);
             QTest::mouseMove(c, b);
             QTest::mouseRelease(c, Qt::LeftButton, {}, b);
         }},
        {"Dover Patrol.mis", "map-true-proportions.png",
         [](MapWindow &m) {
             for (const char *name : {"mTrueProp", "mGrDet", "mCEWp"})
                 m.findChild<QAction *>(QLatin1String(name))->trigger();
         }},
        {"Channel Convoy.mis", "map-picture.png",
         [](MapWindow &m) { m.findChild<QAction *>(QStringLiteral("mCEWp"))->trigger(); }},
    };
    for (const Shot &shot : shots) {
        SCOPED_TRACE(shot.file);
        // A copy of the demo mission, so taking pictures never changes it.
        const QString mission = dir.file(QString::fromLatin1(shot.mission));
        // QFile::copy returns false when the target exists, so an earlier copy has to go first.
        QFile::remove(mission);
        ASSERT_TRUE(QFile::copy(QStringLiteral(BRISCA_DEMO_DIR "/combatfs/") + QString::fromLatin1(shot.mission), mission));
        // The cache, the application state and the captured waypoints outlive each window; without
        // these resets the Eagle Day waypoints and files could reach the next picture.
        ProfileCache::instance().clear();
        MakeCurrent(mission);
        appState().SettingsFile = settings;
        CapturedWaypoints() = {};
        MapWindow map(WindowRegistry::instance().document());
        map.resize(1180, 760);
        map.show();
        // Running the event loop settles the layout before prepare turns positions into pixels; a
        // later change of size would put the clicks in the wrong place.
        QTest::qWait(50);
        shot.prepare(map);
        QTest::qWait(20);
        EXPECT_TRUE(map.grab().save(QDir(out).filePath(QString::fromLatin1(shot.file))));
        map.close();
    }
    // This is a plain TEST with no fixture to tidy up, so the shared state is put back here for
    // whatever test runs next in the same program.
    ResetAppState();
    ProfileCache::instance().clear();
}

} // namespace
