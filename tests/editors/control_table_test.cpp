// What each window's control table gives every control: a tooltip that says what the value
// is, a name for assistive technology (its buddy label, its own caption or an accessible
// name), and the key its Save writes.
#include "mission_fixture.h"

#include "editors/record_editor.h"
#include "store/profile_store.h"
#include "map/map_window.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>

using namespace brisca;
using namespace brisca::test;

namespace {

const QByteArray kMission = "[mission]\r\ntitle=Controls\r\n";

// The controls a user types into, ticks or steps with: every line edit, list, check box,
// option button, wrapped box and named scroll bar, without the parts Qt builds inside them
// (a combo box's own line edit, a view's scroll bars).
QList<QWidget *> inputs(QWidget *window)
{
    QList<QWidget *> out;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (qobject_cast<QComboBox *>(w->parentWidget()))
            continue;
        const bool input = qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) ||
                           qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w) ||
                           qobject_cast<QPlainTextEdit *>(w) ||
                           (qobject_cast<QScrollBar *>(w) && !w->objectName().isEmpty());
        if (input)
            out.append(w);
    }
    return out;
}

// The text that names the control: a label whose buddy it is, its own caption, or its
// accessible name.
QString nameOf(QWidget *window, QWidget *control)
{
    for (QLabel *l : window->findChildren<QLabel *>())
        if (l->buddy() == control && !l->text().trimmed().isEmpty())
            return l->text();
    if (auto *button = qobject_cast<QAbstractButton *>(control); button && !button->text().isEmpty())
        return button->text();
    return control->accessibleName();
}

class ControlTable : public MissionTest
{
protected:
    void SetUp() override
    {
        MissionTest::SetUp();
        RegisterMapWindow();
        useMission(kMission);
    }

    // Closes every window, so the next case opens a fresh one on its own mission.
    void closeAll()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            w->hide();
        WindowRegistry::instance().forgetAll();
        for (QWidget *w : QApplication::topLevelWidgets())
            w->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(ControlTable, EveryInputHasATooltipAndAName)
{
    // One control per window that must be among the inputs, so the filter above cannot
    // quietly pass a window by finding nothing.
    const std::pair<QString, const char *> windowsAndOneInput[] = {
        {windows::Unit, "Pbh"},          {windows::UnitTypes, "Addons"}, {windows::Formation, "UPos_19"},
        {windows::Mission, "MSummary"},  {windows::Runway, "LdgTouchP"}, {windows::WyptPath, "VScroll2"},
        {windows::Map2, "tSpeed"},
    };
    for (const auto &[name, sample] : windowsAndOneInput) {
        SCOPED_TRACE(name.toStdString());
        QWidget *window = open(name);
        ASSERT_NE(window, nullptr);
        const QList<QWidget *> found = inputs(window);
        EXPECT_TRUE(found.contains(window->findChild<QWidget *>(QString::fromLatin1(sample)))) << sample;
        for (QWidget *control : found) {
            const std::string id = control->objectName().toStdString();
            EXPECT_FALSE(control->objectName().isEmpty()) << "an input without an object name";
            EXPECT_FALSE(control->toolTip().trimmed().isEmpty()) << id << " has no tooltip";
            EXPECT_FALSE(nameOf(window, control).trimmed().isEmpty()) << id << " has no label or accessible name";
        }
    }
}

// What the tooltips must say, and what they must not claim where the file gives no unit.
TEST_F(ControlTable, TooltipsGiveMeaningsUnitsAndCodes)
{
    struct Expect
    {
        QString window;
        const char *control;
        std::vector<const char *> says;
        std::vector<const char *> never = {};
    };
    const Expect cases[] = {
        // Coded lists name every code with its label.
        {windows::Unit, "Skill", {"0 - Rookie", "4 - Ace"}},
        {windows::Mission, "Wind", {"2 - Moderate", "4 - Heavy"}},
        {windows::UnitTypes, "tFamily", {"4 - Static Ground Unit"}},
        {windows::Formation, "TOffLand", {"3 - Both"}},
        {windows::Unit, "Pbh", {"itch, bank and heading"}},
        // A unit's speed has no unit the file would fix: none is claimed. Altitudes are in feet,
        // as the runways catalogue's airfield elevations and the kneeboard's Alt (ft) read them.
        {windows::Unit, "Speed", {"peed", "number"}, {"km/h", "knots", "mph"}},
        {windows::Unit, "PAlt", {"ltitude", "feet"}, {"metres"}},
        {windows::Runway, "BAlt", {"ltitude", "feet"}, {"metres"}},
        // The eleven fields of a waypoint line, with the altitude's and the speed's unit.
        {windows::WyptPath,
         "WPos",
         {"eleven", "Action", "Map", "Lat", "Long", "Alt", "feet", "P, B, H", "Speed", "km/h", "Time", "CAP"},
         {"metres"}},
        {windows::WyptPath, "tHdg", {"degrees"}},
        {windows::WyptPath, "Miles", {"statute miles"}},
        {windows::WyptPath, "WaypointTotals", {"miles", "kilometres", "km/h"}},
        {windows::Formation, "UPos_0", {"unit identifier", "level", "position", "leading unit"}},
        {windows::Formation, "UPos_5", {"unit identifier", "level", "position"}, {"leading unit"}},
        {windows::Runway, "Heading", {"degrees"}},
        {windows::Map2, "tSpeed", {"km/h"}},
        {windows::Map2, "tKts", {"knots"}},
        {windows::Map2, "tMph", {"miles per hour"}},
    };
    for (const Expect &c : cases) {
        SCOPED_TRACE(c.window.toStdString() + " " + c.control);
        QWidget *window = open(c.window);
        ASSERT_NE(window, nullptr);
        QWidget *control = window->findChild<QWidget *>(QString::fromLatin1(c.control));
        ASSERT_NE(control, nullptr);
        const QString tip = control->toolTip();
        for (const char *s : c.says)
            EXPECT_TRUE(tip.contains(QString::fromLatin1(s))) << qPrintable(tip) << " lacks " << s;
        for (const char *s : c.never)
            EXPECT_FALSE(tip.contains(QString::fromLatin1(s))) << qPrintable(tip) << " claims " << s;
    }
}

// Typing into the control a row declares and saving writes the row's key and nothing else.
TEST_F(ControlTable, EachControlSavesTheKeyOfItsRow)
{
    struct Case
    {
        QString window;
        const char *control;
        const char *typed; // "" ticks the check box instead
        const char *section;
        const char *key;
        const char *stored;
    };
    const Case cases[] = {
        {windows::Unit, "Id", "1007", "unit.0", "id", "1007"},
        {windows::Unit, "TypeId", "2201", "unit.0", "type_id", "2201"},
        {windows::Unit, "PLat", "N51 1.000", "unit.0", "position_lat", "N51 1.000"},
        {windows::Unit, "PLong", "E1 2.000", "unit.0", "position_lon", "E1 2.000"},
        {windows::Unit, "PAlt", "1500", "unit.0", "position_alt", "1500"},
        {windows::Unit, "Pbh", "0,0,90", "unit.0", "position_pbh", "0,0,90"},
        {windows::Unit, "Speed", "320", "unit.0", "speed", "320"},
        {windows::Unit, "Skill", "3 - Veteran+", "unit.0", "skill", "3"},
        {windows::Unit, "IsPlayer", "", "unit.0", "is_player_aircraft", "1"},
        {windows::Unit, "Points", "25", "unit.0", "points", "25"},
        {windows::UnitTypes, "GAmmo", "2400", "unit_type.0", "gun_ammo", "2400"},
        {windows::UnitTypes, "BLoad", "500", "unit_type.0", "bomb_load", "500"},
        {windows::Formation, "WPId", "5003", "formation.0", "waypoint_path_id", "5003"},
        {windows::Formation, "LdgRunway", "MANS", "formation.0", "landing_runway_id", "MANS"},
        {windows::Formation, "TORunway", "BIGG", "formation.0", "takeoff_runway_id", "BIGG"},
        {windows::Formation, "UPos_7", "1008,0,1", "formation.0", "unit_id_position.7", "1008,0,1"},
        {windows::Formation, "Suspended", "", "formation.0", "suspended", "1"},
        {windows::Runway, "BLat", "N51 5.000", "runway.0", "base_lat", "N51 5.000"},
        {windows::Runway, "LdgTouchP", "0,900", "runway.0", "landing_touchdown_pos", "0,900"},
        {windows::Mission, "Map1", "N52 0.000", "mission", "map_1", "N52 0.000"},
        {windows::Mission, "MapBottom", "N50 0.000", "mission", "map_bottom", "N50 0.000"},
        {windows::Mission, "AllwdAC", "1101", "mission", "allowed_aircraft", "1101"},
        {windows::WyptPath, "WPos", "1,1,N51 0,E1 0,3000,,,,400,,0", "waypoint_path.0", "waypoint.0",
         "1,1,N51 0,E1 0,3000,,,,400,,0"},
        {windows::WyptPath, "WPTip", "Turn", "waypoint_path.0", "waypointtip.0", "Turn"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.window.toStdString() + " " + c.control);
        useMission(kMission);
        QWidget *window = open(c.window);
        ASSERT_NE(window, nullptr);
        const QString section = QString::fromLatin1(c.section);
        const QStringList keysBefore = ProfileKeyNames(mission, section);
        QWidget *control = window->findChild<QWidget *>(QString::fromLatin1(c.control));
        ASSERT_NE(control, nullptr);
        if (*c.typed)
            typeOver(control, QString::fromLatin1(c.typed));
        else
            QTest::keyClick(control, Qt::Key_Space);
        click(window, QStringLiteral("cSave"));

        QStringList added = ProfileKeyNames(mission, section);
        for (const QString &k : keysBefore)
            added.removeOne(k);
        EXPECT_EQ(added, QStringList{QString::fromLatin1(c.key)});
        EXPECT_EQ(ReadProfileString(mission, section, QString::fromLatin1(c.key), u"", kMissionBuffer),
                  QString::fromLatin1(c.stored));
        closeAll();
    }
}

// Each window class and each control class of the editors carries its own meta-object, so
// qobject_cast and the class names tools show see the real class, not its Qt base.
TEST_F(ControlTable, WindowAndControlClassesHaveTheirOwnMetaObject)
{
    const std::pair<QString, const char *> windowsAndClasses[] = {
        {windows::Unit, "brisca::UnitEditor"},       {windows::UnitTypes, "brisca::UnitTypeEditor"},
        {windows::Formation, "brisca::FormationEditor"}, {windows::Mission, "brisca::MissionEditor"},
        {windows::Runway, "brisca::RunwayEditor"},   {windows::WyptPath, "brisca::WaypointPathEditor"},
        {windows::Map2, "brisca::MapWindow"},
    };
    for (const auto &[name, className] : windowsAndClasses) {
        QWidget *window = open(name);
        ASSERT_NE(window, nullptr);
        EXPECT_STREQ(window->metaObject()->className(), className);
    }
    const std::tuple<QString, const char *, const char *> controls[] = {
        {windows::Unit, "UnitIx", "brisca::DigitsOnlyBox"},
        {windows::WyptPath, "WPIx", "brisca::DigitsOnlyBox"},
        {windows::Mission, "MSummary", "brisca::WrappedLineBox"},
    };
    for (const auto &[window, control, className] : controls)
        EXPECT_STREQ(child<QWidget>(open(window), QString::fromLatin1(control))->metaObject()->className(), className);
    EXPECT_NE(qobject_cast<RecordEditor *>(open(windows::Runway)), nullptr);
    EXPECT_EQ(qobject_cast<RecordEditor *>(open(windows::Mission)), nullptr) << "the mission editor has no index";
}

} // namespace
