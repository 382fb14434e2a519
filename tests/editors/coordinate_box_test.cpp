// Coordinates as people type them, in the units', runways' and mission header's position
// boxes: what each form is stored as, pasted pairs, the mark on text the simulator cannot read,
// and Save's question about it, from the Save button and from the prompts.
#include "editor_support.h"

#include "editors/coordinate_box.h"
#include "store/profile_store.h"

#include <QClipboard>
#include <QGuiApplication>

using namespace brisca;
using namespace brisca::test;

namespace {

// Drives the editor windows as a user would and compares two results: the text a box shows and the
// value the mission file then holds. Each Place ties a box to its key, so one loop can cover the
// unit, runway and mission windows alike. Text goes in by typing or pasting, is converted when the
// box is left or saved, and is then written, with a question in between when it does not read.
// This mission is loaded once per test, so what one case of a loop saves is still in the file for
// the next.
const QByteArray kMission = "[mission]\r\ntitle=Positions\r\nmap_1=N51 40.000\r\nmap_left=W1 0.000\r\n"
                            "map_bottom=N50 20.000\r\nmap_right=E2 40.000\r\n"
                            "[unit.0]\r\nid=1001\r\nname=Red 1\r\nposition_lat=N51 6.684\r\nposition_lon=E1 9.000\r\n"
                            "position_alt=550\r\n"
                            "[unit.1]\r\nid=1002\r\nname=Red 2\r\n"
                            "[runway.0]\r\nid=HAWK\r\nbase_lat=N51 6.684\r\nbase_lon=E1 9.000\r\n";

// All four members are ASCII literals of one type and the constants below fill them by position,
// so a section and key swapped by mistake would still compile.
struct Place
{
    const char *window;
    const char *box;
    const char *section;
    const char *key;
};
const Place kUnitLat{"Unit", "PLat", "unit.0", "position_lat"};
const Place kUnitLon{"Unit", "PLong", "unit.0", "position_lon"};
const Place kRunwayLat{"Runway", "BLat", "runway.0", "base_lat"};
const Place kRunwayLon{"Runway", "BLong", "runway.0", "base_lon"};
const Place kTop{"Mission", "Map1", "mission", "map_1"};
const Place kLeft{"Mission", "MapLeft", "mission", "map_left"};
const Place kBottom{"Mission", "MapBottom", "mission", "map_bottom"};
const Place kRight{"Mission", "MapRight", "mission", "map_right"};

class CoordinateBoxes : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        useMission(kMission);
    }
    QWidget *openAt(const Place &p) { return open(QString::fromLatin1(p.window)); }
    CoordinateBox *boxOf(QWidget *w, const Place &p) { return child<CoordinateBox>(w, QString::fromLatin1(p.box)); }
    QString stored(const Place &p)
    {
        // Reads the file's value, not the box's text, so a conversion that only reached the screen
        // would show up as a difference.
        return ReadMissionKey(QString::fromLatin1(p.section), QString::fromLatin1(p.key));
    }
    // Types over the box and leaves it with Enter.
    void typeAndLeave(CoordinateBox *b, const QString &typed)
    {
        typeOver(b, typed);
        // Return ends the edit and triggers the conversion; typing alone leaves 51.5 as 51.5.
        QTest::keyClick(b, Qt::Key_Return);
    }
    void closeAll()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            w->hide();
        // Without this the next open() could be handed the previous case's window, with text
        // already typed in it.
        WindowRegistry::instance().forgetAll();
    }
};

TEST_F(CoordinateBoxes, EachFormIsStoredInTheFilesForm)
{
    struct Case
    {
        const Place &at;
        const char *typed;
        const char *shown; // after leaving the box, and what Save stores
    };
    // Decimal degrees become degrees and minutes to three places: 0.2941 * 60 = 17.646. Seconds
    // count as sixtieths of a minute: 17 + 39/60 = 17.650. The sign turns into the hemisphere
    // letter, so -0.5 is S0 30.000 as a latitude and W0 30.000 as a longitude, although the
    // degrees are zero. 51.99999999 leaves 59.9999994 minutes, which would print as N51 60.000
    // without the carry.
    const Case cases[] = {
        // The file's form is never changed, whatever its precision.
        {kUnitLat, "N51 17.650", "N51 17.650"},
        {kUnitLat, "N51 17.65", "N51 17.65"},
        {kUnitLat, "S33 52", "S33 52"},
        {kUnitLat, "51.2941", "N51 17.646"},
        {kUnitLat, "-0.5", "S0 30.000"},
        {kUnitLat, "51\u00B017'39\"N", "N51 17.650"},
        {kUnitLat, "51 17 39 N", "N51 17.650"},
        // Minutes that round to 60 carry into the degrees.
        {kUnitLat, "51.99999999", "N52 0.000"},
        {kUnitLon, "-0.5", "W0 30.000"},
        {kUnitLon, "1 7 25 E", "E1 7.417"},
        {kUnitLon, " 1.1235 ", "E1 7.410"},
        {kRunwayLat, "51.1114", "N51 6.684"},
        {kRunwayLon, "1\u00B09'E", "E1 9.000"},
        {kTop, "51.75", "N51 45.000"},
        {kLeft, "-1", "W1 0.000"},
        {kBottom, "50 20 0 N", "N50 20.000"},
        {kRight, "2.6666667", "E2 40.000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.at.box) + " " + c.typed);
        QWidget *w = openAt(c.at);
        CoordinateBox *b = boxOf(w, c.at);
        typeAndLeave(b, QString::fromUtf8(c.typed));
        EXPECT_EQ(b->text(), QString::fromUtf8(c.shown));
        EXPECT_FALSE(b->isMarked());
        click(w, QStringLiteral("cSave"));
        EXPECT_EQ(stored(c.at), QString::fromUtf8(c.shown));
        closeAll();
    }
}

TEST_F(CoordinateBoxes, SaveStoresTheFilesFormEvenBeforeTheBoxIsLeft)
{
    QWidget *w = openAt(kUnitLat);
    typeOver(boxOf(w, kUnitLat), QStringLiteral("51.5"));
    EXPECT_EQ(boxOf(w, kUnitLat)->text(), QStringLiteral("51.5"));
    // The signal is raised without a mouse click, so the focus does not move and no key ends the
    // edit. Only Save's own path is left to turn 51.5 into N51 30.000.
    emit child<QPushButton>(w, QStringLiteral("cSave"))->clicked();
    EXPECT_EQ(stored(kUnitLat), QStringLiteral("N51 30.000"));
    EXPECT_EQ(boxOf(w, kUnitLat)->text(), QStringLiteral("N51 30.000"));
}

TEST_F(CoordinateBoxes, APastedPairFillsBothBoxes)
{
    struct Case
    {
        const Place &into;
        const Place &lat;
        const Place &lon;
        const char *pasted;
        const char *latText;
        const char *lonText;
    };
    // Bare numbers are taken latitude first: 50.5,2.25 pasted into the bottom bound fills bottom
    // and right, with 0.5 * 60 = 30 and 0.25 * 60 = 15 minutes. With letters the order does not
    // matter, and either box of a pair may receive the paste.
    const Case cases[] = {
        {kUnitLat, kUnitLat, kUnitLon, "51.2941, 1.1235", "N51 17.646", "E1 7.410"},
        // Longitude first, told by the letters.
        {kUnitLon, kUnitLat, kUnitLon, "E1 7.410 N51 17.650", "N51 17.650", "E1 7.410"},
        {kRunwayLon, kRunwayLat, kRunwayLon, "51\u00B017'39\"N 1\u00B07'25\"E", "N51 17.650", "E1 7.417"},
        {kBottom, kBottom, kRight, "50.5,2.25", "N50 30.000", "E2 15.000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pasted);
        QWidget *w = openAt(c.into);
        CoordinateBox *b = boxOf(w, c.into);
        QGuiApplication::clipboard()->setText(QString::fromUtf8(c.pasted));
        b->setFocus();
        // The paste must replace the old value; with nothing selected the pair would land inside
        // the text already there.
        b->selectAll();
        QTest::keyClick(b, Qt::Key_V, Qt::ControlModifier);
        // Both boxes are filled at once, before the box is left.
        EXPECT_EQ(boxOf(w, c.lat)->text(), QString::fromUtf8(c.latText));
        EXPECT_EQ(boxOf(w, c.lon)->text(), QString::fromUtf8(c.lonText));
        click(w, QStringLiteral("cSave"));
        EXPECT_EQ(stored(c.lat), QString::fromUtf8(c.latText));
        EXPECT_EQ(stored(c.lon), QString::fromUtf8(c.lonText));
        closeAll();
    }

    // A pair typed by hand is split when the box is left.
    QWidget *w = openAt(kUnitLon);
    // Typed into the longitude box, yet the first number is still the latitude: 0.95 * 60 = 57
    // minutes go to PLat, and -0.5 stays here as W0 30.000.
    typeOver(boxOf(w, kUnitLon), QStringLiteral("50.95, -0.5"));
    EXPECT_EQ(boxOf(w, kUnitLon)->text(), QStringLiteral("50.95, -0.5"));
    EXPECT_FALSE(boxOf(w, kUnitLon)->isMarked()) << "a pair waiting to be split is no fault";
    QTest::keyClick(boxOf(w, kUnitLon), Qt::Key_Return);
    EXPECT_EQ(boxOf(w, kUnitLat)->text(), QStringLiteral("N50 57.000"));
    EXPECT_EQ(boxOf(w, kUnitLon)->text(), QStringLiteral("W0 30.000"));
}

TEST_F(CoordinateBoxes, TextTheSimulatorCannotReadIsMarkedAtOnce)
{
    QWidget *w = openAt(kUnitLat);
    CoordinateBox *b = boxOf(w, kUnitLat);
    // Taken before anything is marked, so the tip can be checked to grow by the reason and later
    // to return to exactly this text.
    const QString ownTip = b->toolTip();
    EXPECT_TRUE(ownTip.startsWith(QStringLiteral("Latitude: hemisphere, degrees")));
    struct Case
    {
        const char *typed;
        const char *why;
    };
    const Case cases[] = {
        {"n51 17.650", "lower-case"}, {"N51 17.650x", "not a latitude"}, {"abc", "not a latitude"},
        {"91.5", "beyond 90"},        {"N51 61.000", "below 60"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // Return is pressed only after the checks on the mark, so the mark must come from the text
        // change itself.
        typeOver(b, QString::fromLatin1(c.typed));
        EXPECT_TRUE(b->isMarked());
        EXPECT_TRUE(b->property("coordinateRefused").toBool());
        EXPECT_FALSE(b->styleSheet().isEmpty()) << "a red frame";
        EXPECT_TRUE(b->toolTip().startsWith(ownTip)) << "the box's own tip stays";
        EXPECT_TRUE(b->toolTip().contains(QString::fromLatin1(c.why))) << b->toolTip().toStdString();
        // Leaving the box changes nothing of text that does not read.
        QTest::keyClick(b, Qt::Key_Return);
        EXPECT_EQ(b->text(), QString::fromLatin1(c.typed));
    }
    typeOver(b, QStringLiteral("N51 17.650"));
    EXPECT_FALSE(b->isMarked());
    EXPECT_EQ(b->toolTip(), ownTip);
    EXPECT_TRUE(b->styleSheet().isEmpty());
}

TEST_F(CoordinateBoxes, SaveAsksAndNoSavesNothing)
{
    QWidget *w = openAt(kUnitLat);
    // A valid change beside the refused one: No after the Save button must hold this back too.
    typeOver(child<QLineEdit>(w, QStringLiteral("PAlt")), QStringLiteral("900"));
    typeAndLeave(boxOf(w, kUnitLat), QStringLiteral("n51 6.684"));
    const QString question =
        QStringLiteral("Position n51 6.684 is not a coordinate the simulator can read. Save anyway?");
    prompts.expectMessage(question, 52, mb::IdNo);
    click(w, QStringLiteral("cSave"));
    EXPECT_EQ(missionBytes(), original);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(boxOf(w, kUnitLat)->text(), QStringLiteral("n51 6.684"));

    prompts.expectMessage(question, 52, mb::IdYes);
    click(w, QStringLiteral("cSave"));
    EXPECT_EQ(stored(kUnitLat), QStringLiteral("n51 6.684"));
    EXPECT_EQ(ReadMissionKey(u"unit.0", u"position_alt"), QStringLiteral("900"));
    // One write in all: No made none, and Yes stored latitude and altitude together.
    EXPECT_EQ(writes(), 1u);
}

TEST_F(CoordinateBoxes, APromptsNoDropsOnlyThatFieldSoTheNavigationGoesOn)
{
    // Navigation: the unit's altitude is saved, its refused latitude is not, and unit 1 is shown.
    QWidget *w = openAt(kUnitLat);
    typeOver(child<QLineEdit>(w, QStringLiteral("PAlt")), QStringLiteral("900"));
    typeAndLeave(boxOf(w, kUnitLat), QStringLiteral("N51 6.684 N"));
    typeAndLeave(boxOf(w, kUnitLon), QStringLiteral("1.25"));
    // Two questions in this order: first whether to save at all, then one for the refused field.
    // Here No drops only that field, unlike No after the Save button, which stops the whole save.
    prompts.expectMessage(QStringLiteral("Save Changes ?"), 36, mb::IdYes)
        .expectMessage(QStringLiteral("Position N51 6.684 N is not a coordinate the simulator can read. Save anyway?"),
                       52, mb::IdNo);
    typeIndex(w, QStringLiteral("1"));
    EXPECT_EQ(text(w, QStringLiteral("UName")), QStringLiteral("Red 2"));
    // Still the value the mission started with, while the longitude typed as 1.25 was converted
    // (0.25 * 60 = 15) and saved with the altitude.
    EXPECT_EQ(stored(kUnitLat), QStringLiteral("N51 6.684"));
    EXPECT_EQ(stored(kUnitLon), QStringLiteral("E1 15.000"));
    EXPECT_EQ(ReadMissionKey(u"unit.0", u"position_alt"), QStringLiteral("900"));
    EXPECT_EQ(writes(), 1u);

    // Close: the window closes, the refused bound is dropped and the other bound saved.
    w = openAt(kTop);
    typeAndLeave(boxOf(w, kTop), QStringLiteral("n51 40.000"));
    typeAndLeave(boxOf(w, kRight), QStringLiteral("2.5"));
    prompts.expectMessage(QStringLiteral("Save Changes ?"), 36, mb::IdYes)
        .expectMessage(QStringLiteral("Position n51 40.000 is not a coordinate the simulator can read. Save anyway?"),
                       52, mb::IdNo);
    // Closing raises the same two questions, and No to the second must not keep the window open.
    click(w, QStringLiteral("cCancel"));
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(stored(kTop), QStringLiteral("N51 40.000"));
    EXPECT_EQ(stored(kRight), QStringLiteral("E2 30.000"));
}

} // namespace
