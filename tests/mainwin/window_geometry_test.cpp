// Where the windows open: each frame, title bar included, wholly on the main window's screen,
// each at its own spot; a window opens again where the user left it, kept in the user's own
// settings; a remembered place that no screen shows any more gives way to the usual spot.
#include "editors/record_editors.h"
#include "mainwin_fixture.h"
#include "map/map_window.h"
#include "editors/mission_editors.h"
#include "ui/user_settings.h"
#include "ui/window_geometry.h"

#include <QScreen>
#include <QStandardPaths>

using namespace brisca;
using namespace brisca::test;

namespace {

class WindowGeometry : public MainWinTest
{
protected:
    void SetUp() override
    {
        MainWinTest::SetUp();
        RegisterRecordEditors();
        RegisterMissionEditors();
        RegisterMapWindow();
        writeSettings();
        for (const char *f : {"combatfs.cfg", "error.log", "Eagle Day.mis"})
            mission(S(f), readBytes(S(BRISCA_DEMO_DIR "/combatfs/") + S(f)));
    }

    // Opens every window through its button on the main window, as the user does.
    std::vector<QWidget *> openAll(ScriptedDialogs &d)
    {
        d.expectMessage(S("Map File  undefined or not found!"), mb::Exclamation | mb::OkOnly);
        for (int i = 0; i < 8; ++i)
            click(QStringLiteral("Command1_%1").arg(i).toLatin1().constData());
        QCoreApplication::processEvents();
        std::vector<QWidget *> out;
        for (const QString &n : kNames)
            out.push_back(WindowRegistry::instance().find(n));
        return out;
    }

    // The main window's screen (the only one here).
    QRect area() const
    {
        return (menu ? menu->screen() : QGuiApplication::primaryScreen())->availableGeometry();
    }

    const QString kNames[8] = {windows::Mission,   windows::Unit,   windows::UnitTypes, windows::WyptPath,
                               windows::Formation, windows::Runway, windows::Map2,      windows::ErrLog};
};

TEST_F(WindowGeometry, EveryFrameOpensOnTheMainWindowsScreenAtItsOwnSpot)
{
    openMenu(cfs());
    clickMission(S("Eagle Day.mis"));
    EXPECT_TRUE(area().contains(menu->frameGeometry()));
    ScriptedDialogs d;
    const std::vector<QWidget *> all = openAll(d);
    std::set<std::pair<int, int>> corners{{menu->frameGeometry().x(), menu->frameGeometry().y()}};
    for (std::size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(kNames[i].toStdString());
        ASSERT_NE(all[i], nullptr);
        const QRect frame = all[i]->frameGeometry();
        EXPECT_GT(frame.height(), all[i]->height()) << "the frame has a title bar here";
        EXPECT_TRUE(area().contains(frame))
            << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
        EXPECT_TRUE(corners.insert({frame.x(), frame.y()}).second) << "two windows on one spot";
    }
    // The spots of the Parts: Units at the top left, Unit Types at the top right, Waypoint
    // Paths at the bottom right, Formations at the bottom left.
    auto frame = [&](const QString &n) { return WindowRegistry::instance().find(n)->frameGeometry(); };
    EXPECT_LT(frame(windows::Unit).center().x(), area().center().x());
    EXPECT_LT(frame(windows::Unit).top(), area().center().y());
    EXPECT_GT(frame(windows::UnitTypes).center().x(), area().center().x());
    EXPECT_GT(frame(windows::WyptPath).bottom(), area().center().y());
    EXPECT_GT(frame(windows::WyptPath).center().x(), area().center().x());
    EXPECT_GT(frame(windows::Formation).bottom(), area().center().y());
    EXPECT_TRUE(menu->close());
}

TEST_F(WindowGeometry, AWindowOpensAgainWhereTheUserLeftItAndTheSettingsAreTheUsersOwn)
{
    openMenu(cfs());
    clickMission(S("Eagle Day.mis"));
    click("Command1_1");
    QWidget *unit = WindowRegistry::instance().find(windows::Unit);
    ASSERT_NE(unit, nullptr);
    unit->resize(unit->width() + 30, unit->height() + 20);
    unit->move(area().left() + 101, area().top() + 77);
    const QRect left = unit->frameGeometry();
    const QSize size = unit->size();
    ASSERT_TRUE(unit->close());
    settle();

    // The place is in the user's configuration folder, never in Brisca.ini.
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    EXPECT_TRUE(UserSettingsPath().startsWith(config));
    EXPECT_TRUE(QFileInfo(UserSettingsPath()).isFile());
    EXPECT_FALSE(readBytes(settingsPath()).contains("windows"));
    EXPECT_FALSE(readBytes(cfs() + S("/Eagle Day.mis")).contains("windows"));

    click("Command1_1");
    unit = WindowRegistry::instance().find(windows::Unit);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->frameGeometry(), left);
    EXPECT_EQ(unit->size(), size);

    // The main window too: closed and opened again (a new run), it is where it was.
    menu->move(area().left() + 33, area().top() + 44);
    const QPoint menuAt = menu->frameGeometry().topLeft();
    EXPECT_TRUE(menu->close());
    settle();
    menu.reset();
    openMenu(cfs());
    EXPECT_EQ(menu->frameGeometry().topLeft(), menuAt);
}

TEST_F(WindowGeometry, APlaceNoScreenShowsGivesWayToTheUsualSpot)
{
    {
        UserSettings settings;
        settings.setValue(S("windows/UnitTypes/pos"), QPoint(area().right() + 500, area().top()));
        settings.setValue(S("windows/UnitTypes/size"), QSize(520, 420));
        settings.setValue(S("windows/Unit/pos"), QPoint(area().left() + 10, area().top() - 200));
        settings.setValue(S("windows/Unit/size"), QSize(520, 420));
    }
    openMenu(cfs());
    clickMission(S("Eagle Day.mis"));
    for (const QString &n : {windows::UnitTypes, windows::Unit}) {
        SCOPED_TRACE(n.toStdString());
        QWidget *w = WindowRegistry::instance().show(n);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(area().contains(w->frameGeometry()));
        EXPECT_EQ(w->size(), QSize(520, 420)) << "the remembered size is kept";
    }
    EXPECT_GT(WindowRegistry::instance().find(windows::UnitTypes)->frameGeometry().center().x(),
              area().center().x());
}

// The spots as rectangles, on two screens side by side: each frame lies wholly on its area.
TEST(WindowSpots, FramesLieWithinTheAreaAtEachSpotAndOffset)
{
    const QRect left(0, 0, 1280, 800), right(1280, 100, 1024, 668);
    const struct
    {
        WindowSpot spot;
        int ordinal;
        QRect area;
        QSize frame;
        QRect expected;
    } cases[] = {
        {WindowSpot::TopLeft, 0, left, {300, 200}, {0, 0, 300, 200}},
        {WindowSpot::TopLeft, 2, right, {300, 200}, {1328, 148, 300, 200}},
        {WindowSpot::TopRight, 1, right, {300, 200}, {1280 + 1024 - 300 - 24, 124, 300, 200}},
        {WindowSpot::BottomRight, 0, left, {300, 200}, {980, 600, 300, 200}},
        {WindowSpot::BottomLeft, 1, left, {300, 200}, {24, 576, 300, 200}},
        {WindowSpot::BottomCentre, 0, right, {200, 100}, {1280 + 412, 668, 200, 100}},
        {WindowSpot::Centre, 0, left, {400, 300}, {440, 250, 400, 300}},
        // Too big for the screen: cut to it; an offset that would push it off is taken back.
        {WindowSpot::TopLeft, 7, left, {1400, 900}, {0, 0, 1280, 800}},
        {WindowSpot::BottomRight, 9, left, {1270, 790}, {0, 0, 1270, 790}},
    };
    for (const auto &c : cases) {
        const QRect r = DefaultFrameRect(c.spot, c.ordinal, c.frame, c.area);
        EXPECT_EQ(r, c.expected) << int(c.spot) << " " << c.ordinal;
        EXPECT_TRUE(c.area.contains(r));
    }
    EXPECT_TRUE(FrameOnScreens({1300, 120, 200, 200}, {left, right}));
    EXPECT_FALSE(FrameOnScreens({1200, 120, 200, 200}, {left, right})) << "across two screens";
    EXPECT_FALSE(FrameOnScreens({10, -5, 200, 200}, {left, right})) << "title bar above the top";
    // Every window has its own offset.
    std::set<int> ordinals;
    for (const QString &n :
         {S("BriscaMenu"), windows::Mission, windows::Unit, windows::UnitTypes, windows::WyptPath,
          windows::Formation, windows::Runway, windows::Map2, windows::ErrLog, S("fCheck")})
        EXPECT_TRUE(ordinals.insert(WindowOrdinal(n)).second) << qPrintable(n);
}

} // namespace
