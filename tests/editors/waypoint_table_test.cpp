// The waypoint table of the path editor: its rows and figures against the boxes, the selected
// row as the shown waypoint, a cell edit changing one field that Save then writes, and the
// coordinate cells' refusal.
#include "waypoint_path_support.h"

#include "route/captured_waypoints.h"
#include "ui/status_events.h"

#include <QBrush>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>

using namespace brisca;
using namespace brisca::test;

namespace {

using W = WaypointPathEditor;

// Legs of 50001 m due north at 300 km/h (10 minutes) and 50001 m east at 600 km/h (5 minutes),
// a waypoint without speed whose settings have blanks around fields, then the last one.
const QByteArray kPath = "[waypoint_path.0]\r\n"
                         "id=5000\r\n"
                         "waypoint.0=1,0,N50 0.000,E1 0.000,1500,,,,300,,0\r\n"
                         "waypointname.0=Start\r\n"
                         "waypointtip.0=Climb\r\n"
                         "waypoint.1=1,0,N50 26.971,E1 0.000,1500,,,,600,,0\r\n"
                         "waypointname.1=Turn\r\n"
                         "waypoint.2=1,0, N50 26.971 , E1 42.240 ,1500,,,,,,0\r\n"
                         "waypointname.2=Cruise\r\n"
                         "waypoint.3=0,1,N51 0.000,E2 0.000,1000,,,,250,12:30,1\r\n"
                         "waypointname.3=Home\r\n"
                         "[waypoint_path.1]\r\nid=5001\r\n"
                         "waypoint.0=1,0,N50 0.000,E1 0.000,1500,,,,300,,0\r\n"
                         "waypoint.1=1,0,N50 26.971,E1 0.000,1500,,,,600,,0\r\n"
                         "waypoint.2=1,0,N50 53.942,E1 0.000,1500\r\n";

class WaypointTable : public WaypointPathEditorTest
{
protected:
    QTableView *table(QWidget *w) { return child<QTableView>(w, QStringLiteral("WaypointTable")); }
    QModelIndex at(QWidget *w, int row, int column) { return table(w)->model()->index(row, column); }
    int rows(QWidget *w) { return table(w)->model()->rowCount(); }
    QString cell(QWidget *w, int row, int column)
    {
        const QModelIndex i = at(w, row, column);
        return i.isValid() ? i.data().toString() : QStringLiteral("<none>");
    }
    // One row as "a|b|c|..." from column `from` to `to`.
    QString row(QWidget *w, int r, int from = W::ColNumber, int to = W::ColEta)
    {
        QStringList parts;
        for (int c = from; c <= to; ++c)
            parts << cell(w, r, c);
        return parts.join(QLatin1Char('|'));
    }
    QPoint centre(QTableView *t, int r, int c) { return t->visualRect(t->model()->index(r, c)).center(); }
    void clickCell(QWidget *w, int r, int c)
    {
        QTableView *t = table(w);
        t->scrollTo(t->model()->index(r, c));
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, centre(t, r, c));
    }
    // Double-clicks the cell, types over its text in the editor that opens, and presses Enter.
    void editCell(QWidget *w, int r, int c, const QString &typed)
    {
        QTableView *t = table(w);
        t->scrollTo(t->model()->index(r, c));
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, centre(t, r, c));
        QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, centre(t, r, c));
        QLineEdit *editor = t->viewport()->findChild<QLineEdit *>();
        ASSERT_NE(editor, nullptr) << "no cell editor opened";
        editor->selectAll();
        if (typed.isEmpty())
            QTest::keyClick(editor, Qt::Key_Delete);
        else
            QTest::keyClicks(editor, typed);
        QTest::keyClick(editor, Qt::Key_Return);
        // The delegate commits the edit through a queued call, and deletes the editor later.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(WaypointTable, ListsThePathWithTheBoxesFiguresAndTotals)
{
    useMission(kPath);
    WaypointPathEditor *w = openPaths();
    QTableView *t = table(w);
    auto *label = child<QLabel>(w, QStringLiteral("lWaypoints"));
    EXPECT_EQ(label->text(), QStringLiteral("Waypoints"));
    EXPECT_EQ(label->buddy(), t);
    QStringList headers;
    for (int c = 0; c < t->model()->columnCount(); ++c)
        headers << t->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headers.join(u','),
              QStringLiteral("#,Name,Lat,Long,Alt,Speed,Time,Action,Map,CAP,Hdg,Dist (mi),Leg,ETA"));
    ASSERT_EQ(rows(w), 4);
    EXPECT_EQ(row(w, 0), QStringLiteral("0|Start|N50 0.000|E1 0.000|1500|300||1|0|0|0|31|10:00|0:00"));
    // Fields as the readers see them, without the blanks around them; no speed: no leg time.
    EXPECT_EQ(row(w, 2), QStringLiteral("2|Cruise|N50 26.971|E1 42.240|1500|||1|0|0|18|40||15:00"));
    EXPECT_EQ(row(w, 3), QStringLiteral("3|Home|N51 0.000|E2 0.000|1000|250|12:30|0|1|1||||15:00"));

    // The boxes show the same figures as the table when the path is stepped from waypoint 0.
    // The last waypoint has no leg in the table, where its boxes read 0:00 and 0 miles.
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        if (k > 0)
            QTest::keyClick(scroll2(w), Qt::Key_Down);
        EXPECT_EQ(box(w, "tHdg")->text(), cell(w, k, W::ColHdg));
        EXPECT_EQ(box(w, "tFor")->text(), cell(w, k, W::ColLeg));
        EXPECT_EQ(box(w, "tETA")->text(), cell(w, k, W::ColEta));
        if (!box(w, "Miles")->text().isEmpty()) {
            EXPECT_EQ(box(w, "Miles")->text(), cell(w, k, W::ColDist));
        }
    }
    EXPECT_EQ(rows(w), 4);

    // Path 1: two legs of 50001 m in 10 and 5 minutes; its short last line shows empty fields.
    typeIndex(w, QStringLiteral("1"));
    ASSERT_EQ(rows(w), 3);
    EXPECT_EQ(row(w, 2), QStringLiteral("2||N50 53.942|E1 0.000|1500|||1|0|||||15:00"));
    EXPECT_EQ(child<QLabel>(w, QStringLiteral("WaypointTotals"))->text(),
              QStringLiteral("Total: 62 mi (100.0 km), 15:00"));
    EXPECT_EQ(writes(), 0u);
}

TEST_F(WaypointTable, TheSelectedRowIsTheShownWaypointBothWays)
{
    useMission(kPath);
    WaypointPathEditor *w = openPaths();
    QTableView *t = table(w);
    EXPECT_EQ(t->currentIndex().row(), 0);

    clickCell(w, 2, W::ColName);
    EXPECT_EQ(wpIx(w)->text(), QStringLiteral("2"));
    EXPECT_EQ(scroll2(w)->value(), 2);
    EXPECT_EQ(text(w, QStringLiteral("WPName")), QStringLiteral("Cruise"));
    EXPECT_EQ(w->currentWaypoint(), 2);

    typeWaypoint(w, QStringLiteral("1"));
    EXPECT_EQ(t->currentIndex().row(), 1);
    ASSERT_EQ(t->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(t->selectionModel()->selectedRows().front().row(), 1);

    // A waypoint beyond the path has no row.
    typeWaypoint(w, QStringLiteral("7"));
    EXPECT_TRUE(t->selectionModel()->selectedRows().isEmpty());

    // An edit is offered for saving before another row is shown.
    typeWaypoint(w, QStringLiteral("0"));
    typeOver(box(w, "WPName"), QStringLiteral("Begin"));
    EXPECT_EQ(cell(w, 0, W::ColName), QStringLiteral("Begin")) << "the row shows the unsaved name";
    prompts.expectMessage(QStringLiteral("Save Changes ?"), 36, mb::IdNo);
    clickCell(w, 3, W::ColAlt);
    EXPECT_EQ(text(w, QStringLiteral("WPName")), QStringLiteral("Home"));
    EXPECT_EQ(cell(w, 0, W::ColName), QStringLiteral("Start"));
    EXPECT_EQ(writes(), 0u);
}

// Each edit changes exactly one field of the line (or the name); Save writes only that key,
// and every other byte of the file stays.
TEST_F(WaypointTable, ACellEditChangesOneFieldAndSaveWritesOnlyThat)
{
    struct Case
    {
        int row;
        int column;
        const char *typed;
        const char *before; // the line's bytes before
        const char *after;  // and after
    };
    const Case cases[] = {
        {1, W::ColAlt, "2500", "waypoint.1=1,0,N50 26.971,E1 0.000,1500,,,,600,,0",
         "waypoint.1=1,0,N50 26.971,E1 0.000,2500,,,,600,,0"},
        {3, W::ColTime, "", "waypoint.3=0,1,N51 0.000,E2 0.000,1000,,,,250,12:30,1",
         "waypoint.3=0,1,N51 0.000,E2 0.000,1000,,,,250,,1"},
        {3, W::ColCap, "0", "waypoint.3=0,1,N51 0.000,E2 0.000,1000,,,,250,12:30,1",
         "waypoint.3=0,1,N51 0.000,E2 0.000,1000,,,,250,12:30,0"},
        // The blanks around a field stay; decimal degrees are stored in the file's form.
        {2, W::ColLat, "50.5", "waypoint.2=1,0, N50 26.971 , E1 42.240 ,1500,,,,,,0",
         "waypoint.2=1,0, N50 30.000 , E1 42.240 ,1500,,,,,,0"},
        {2, W::ColLong, "1 42 30 E", "waypoint.2=1,0, N50 26.971 , E1 42.240 ,1500,,,,,,0",
         "waypoint.2=1,0, N50 26.971 , E1 42.500 ,1500,,,,,,0"},
        // Text already in the file's form is stored as typed.
        {0, W::ColLat, "N50 0.5", "waypoint.0=1,0,N50 0.000,E1 0.000,1500,,,,300,,0",
         "waypoint.0=1,0,N50 0.5,E1 0.000,1500,,,,300,,0"},
        // A pair typed into either cell fills both.
        {0, W::ColLong, "51.2941, -0.5", "waypoint.0=1,0,N50 0.000,E1 0.000,1500,,,,300,,0",
         "waypoint.0=1,0,N51 17.646,W0 30.000,1500,,,,300,,0"},
        {1, W::ColName, "Turn east", "waypointname.1=Turn", "waypointname.1=Turn east"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.after));
        useMission(kPath);
        writesAtStart = ProfileCache::instance().counters().writes;
        WaypointPathEditor *w = openPaths();
        editCell(w, c.row, c.column, QString::fromUtf8(c.typed));
        EXPECT_EQ(w->currentWaypoint(), c.row);
        EXPECT_TRUE(w->isDirty());
        EXPECT_EQ(writes(), 0u) << "the edit waits for Save";
        click(w, QStringLiteral("cSave"));
        // The first path's line; the second path holds lines of the same bytes, which stay.
        QByteArray expected = original;
        const qsizetype at = expected.indexOf(c.before);
        ASSERT_GE(at, 0);
        expected.replace(at, qsizetype(strlen(c.before)), c.after);
        EXPECT_EQ(missionBytes().toStdString(), expected.toStdString());
        EXPECT_EQ(writes(), 1u);
        w->hide();
        WindowRegistry::instance().forgetAll();
    }

    // A line of fewer than eleven fields is padded to eleven by an edit.
    useMission(kPath);
    WaypointPathEditor *w = openPaths();
    typeIndex(w, QStringLiteral("1"));
    editCell(w, 2, W::ColSpeed, QStringLiteral("480"));
    click(w, QStringLiteral("cSave"));
    EXPECT_EQ(ReadMissionKey(u"waypoint_path.1", u"waypoint.2"), QStringLiteral("1,0,N50 53.942,E1 0.000,1500,,,,480,,"));
}

// A change of the file made elsewhere (the map, an undo, another program) shows the waypoint
// again in the boxes and the table, but never takes away what the user typed: an edited box
// keeps its text, and a cell editor still open keeps its typing, which then lands on the line
// as the file now holds it.
TEST_F(WaypointTable, AChangeOfTheFileShowsTheWaypointAgainButKeepsTyping)
{
    useMission(kPath);
    WaypointPathEditor *w = openPaths();
    typeWaypoint(w, QStringLiteral("1"));
    const QString heading = box(w, "tHdg")->text();
    // Path 1 repeats some of path 0's lines: each edit is made in path 0 only.
    auto firstReplaced = [](QByteArray bytes, const QByteArray &from, const QByteArray &to) {
        const qsizetype at = bytes.indexOf(from);
        EXPECT_GE(at, 0) << from.constData();
        return at < 0 ? bytes : bytes.replace(at, from.size(), to);
    };
    auto changeOutside = [&](const QList<std::pair<QByteArray, QByteArray>> &edits) {
        QByteArray bytes = missionBytes();
        for (const auto &[from, to] : edits)
            bytes = firstReplaced(bytes, from, to);
        dir.write(QStringLiteral("test.mis"), bytes);
        AnnounceMissionChange(mission);
    };

    // Nothing edited: every box, the legs and the table follow; that is no edit.
    changeOutside({{"waypoint.1=1,0,N50 26.971,E1 0.000,1500,", "waypoint.1=1,0,N50 26.971,E1 0.000,1800,"},
                   {"waypointname.1=Turn\r\n", "waypointname.1=Turn north\r\n"},
                   {" N50 26.971 , E1 42.240 ", "N50 53.942,E1 0.000"}});
    EXPECT_EQ(text(w, QStringLiteral("WPos")), QStringLiteral("1,0,N50 26.971,E1 0.000,1800,,,,600,,0"));
    EXPECT_EQ(text(w, QStringLiteral("WPName")), QStringLiteral("Turn north"));
    EXPECT_EQ(row(w, 1, W::ColName, W::ColAlt), QStringLiteral("Turn north|N50 26.971|E1 0.000|1800"));
    EXPECT_EQ(cell(w, 2, W::ColLong), QStringLiteral("E1 0.000"));
    EXPECT_NE(box(w, "tHdg")->text(), heading) << "the leg to the moved waypoint 2";
    EXPECT_EQ(box(w, "tHdg")->text(), cell(w, 1, W::ColHdg));
    EXPECT_FALSE(w->isDirty());

    // A typed name stays; the settings still follow the file.
    typeOver(box(w, "WPName"), QStringLiteral("Mine"));
    changeOutside({{"waypointname.1=Turn north", "waypointname.1=Other"},
                   {"E1 0.000,1800,,,,600,", "E1 0.000,2000,,,,600,"}});
    EXPECT_EQ(text(w, QStringLiteral("WPName")), QStringLiteral("Mine"));
    EXPECT_EQ(text(w, QStringLiteral("WPos")), QStringLiteral("1,0,N50 26.971,E1 0.000,2000,,,,600,,0"));
    EXPECT_EQ(row(w, 1, W::ColName, W::ColAlt), QStringLiteral("Mine|N50 26.971|E1 0.000|2000"));
    EXPECT_TRUE(w->isDirty());

    // A cell being typed into when the file changes keeps its typing.
    QTableView *t = table(w);
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, centre(t, 1, W::ColAlt));
    QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, centre(t, 1, W::ColAlt));
    QLineEdit *editor = t->viewport()->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("2222"));
    changeOutside({{"E1 0.000,2000,,,,600,", "E1 0.000,3000,,,,650,"}});
    EXPECT_EQ(editor->text(), QStringLiteral("2222"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(text(w, QStringLiteral("WPos")), QStringLiteral("1,0,N50 26.971,E1 0.000,2222,,,,650,,0"));
    EXPECT_EQ(row(w, 1, W::ColName, W::ColSpeed), QStringLiteral("Mine|N50 26.971|E1 0.000|2222|650"));

    // Save writes the two edits over the file as the other program left it; the name typed over
    // the other program's name is asked about first.
    const QByteArray expected =
        firstReplaced(firstReplaced(missionBytes(), "waypointname.1=Other", "waypointname.1=Mine"),
                      "E1 0.000,3000,,,,650,", "E1 0.000,2222,,,,650,");
    prompts.expectMessage(QStringLiteral("Name: the file now holds Other (changed by another program); save Mine "
                                         "over it?"),
                          mb::Question | mb::YesNo, mb::IdYes);
    click(w, QStringLiteral("cSave"));
    EXPECT_EQ(missionBytes().toStdString(), expected.toStdString());
    EXPECT_TRUE(prompts.allAnswered());
}

// Insert, Delete and Import write the path in one go and then show the waypoint again: the
// table lists the path as the file now holds it, with the shown waypoint's row selected.
TEST_F(WaypointTable, InsertDeleteAndImportLeaveTheTableAsTheFileHoldsThePath)
{
    CapturedWaypoint captured;
    captured.latitude = 51.5;
    captured.longitude = -0.25;
    captured.altitude = 900;
    captured.speed = 320;
    const struct
    {
        const char *button;
        const char *names;  // the Name column afterwards
        const char *shown;  // the Lat to Speed cells of the shown waypoint's row
    } cases[] = {
        {"cInsWPt", "Start,Turn,Turn,Cruise,Home", "N50 26.971|E1 0.000|1500|600"},
        {"cDelWpt", "Start,Cruise,Home", "N50 26.971|E1 42.240|1500|"},
        {"cImport", "Start,ETA 0:00,Cruise,Home", "N51 30.000|W0 15.000|900|320"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button);
        useMission(kPath);
        CapturedWaypoints() = {};
        CapturedWaypoints().slot(++CapturedWaypoints().count) = captured;
        WaypointPathEditor *w = openPaths();
        typeWaypoint(w, QStringLiteral("1"));
        click(w, QString::fromLatin1(c.button));
        QTableView *t = table(w);
        QStringList names;
        for (int r = 0; r < rows(w); ++r)
            names << cell(w, r, W::ColName);
        EXPECT_EQ(names.join(u','), QString::fromLatin1(c.names));
        EXPECT_EQ(row(w, 1, W::ColLat, W::ColSpeed), QString::fromLatin1(c.shown));
        EXPECT_EQ(t->currentIndex().row(), 1);
        ASSERT_EQ(t->selectionModel()->selectedRows().size(), 1);
        EXPECT_EQ(t->selectionModel()->selectedRows().front().row(), 1);
        w->hide();
        WindowRegistry::instance().forgetAll();
    }
    CapturedWaypoints() = {};
}

// Typing into the shown waypoint's boxes updates the table in place; it must show what filling
// it again from the file and the boxes shows, cell for cell.
TEST_F(WaypointTable, TypingIntoTheBoxesShowsWhatAFullFillShows)
{
    auto snapshot = [this](WaypointPathEditor *w) {
        QTableView *t = table(w);
        QStringList cells;
        for (int r = 0; r < rows(w); ++r)
            for (int c = 0; c < t->model()->columnCount(); ++c) {
                const QModelIndex item = at(w, r, c);
                cells << (item.isValid() ? QStringLiteral("%1/%2/%3/%4")
                                               .arg(item.data().toString(), QString::number(int(item.flags())),
                                                    item.data(Qt::ToolTipRole).toString(),
                                                    item.data(Qt::BackgroundRole).value<QBrush>().color().name())
                                         : QStringLiteral("<none>"));
            }
        QStringList selected;
        for (const QModelIndex &i : t->selectionModel()->selectedRows())
            selected << QString::number(i.row());
        return cells.join(u'\n') + QStringLiteral("\nrows ") + QString::number(rows(w)) +
               QStringLiteral(" selected ") + selected.join(u',') + QLatin1Char(' ') +
               child<QLabel>(w, QStringLiteral("WaypointTotals"))->text();
    };
    const struct
    {
        const char *waypoint;
        const char *box;
        const char *typed;
    } edits[] = {
        {"1", "WPName", "Turn east"},
        {"1", "WPos", "1,0,N50 26.971,E1 0.000,1500,,,,450,,0"},   // the speed: every later ETA
        {"1", "WPos", "1,0,N50 40.000,E1 10.000,1500,,,,600,,0"},  // the position: both legs
        {"1", "WPos", "1,0,n50 40.000,E1 10.000,1500,,,,600,,0"},  // a refused latitude
        {"0", "WPos", ""},                                         // the first row's fields emptied
        {"3", "WPos", "0,1,N51 0.000,E2 0.000,1000,,,,250,12:30,1,extra"},
        {"4", "WPos", "1,0,N51 10.000,E2 0.000,900,,,,300,,0"},    // a row after the path's end
        {"4", "WPName", "Beyond"},
        {"4", "WPos", ""},                                         // and that row gone again
        {"6", "WPos", "1,0,N51 10.000,E2 0.000,900,,,,300,,0"},    // no row for a waypoint further on
    };
    useMission(kPath);
    WaypointPathEditor *w = openPaths();
    for (const auto &e : edits) {
        SCOPED_TRACE(std::string(e.waypoint) + " " + e.box + " " + e.typed);
        if (wpIx(w)->text() != QString::fromLatin1(e.waypoint)) {
            if (w->isDirty())
                prompts.expectMessage(QStringLiteral("Save Changes ?"), 36, mb::IdNo);
            typeWaypoint(w, QString::fromLatin1(e.waypoint));
        }
        typeOver(box(w, e.box), QString::fromLatin1(e.typed));
        const QString typed = snapshot(w);
        AnnounceMissionChange(mission); // fills the table again, keeping the boxes' edits
        EXPECT_EQ(typed.toStdString(), snapshot(w).toStdString());
    }
    EXPECT_EQ(writes(), 0u);
    EXPECT_TRUE(prompts.allAnswered());
}

// Columns fit their text when the table is filled, not at each key typed into a box above:
// a longer name widens its column at the next fill.
TEST_F(WaypointTable, AColumnWidensAtTheNextFillNotAtEachKey)
{
    useMission(kPath);
    WaypointPathEditor *w = openPaths();
    QTableView *t = table(w);
    const int narrow = t->columnWidth(W::ColName);
    const QString longName = QStringLiteral("A name far longer than any other waypoint of the path has");
    typeOver(box(w, "WPName"), longName);
    EXPECT_EQ(cell(w, 0, W::ColName), longName);
    EXPECT_EQ(t->columnWidth(W::ColName), narrow);
    AnnounceMissionChange(mission);
    EXPECT_GT(t->columnWidth(W::ColName), narrow);
    EXPECT_GE(t->columnWidth(W::ColName), t->fontMetrics().horizontalAdvance(longName));
}

TEST_F(WaypointTable, ACellTextThatWouldMoveOtherFieldsIsRefused)
{
    useMission(kPath);
    WaypointPathEditor *w = openPaths();
    for (const char *typed : {"15,00", "\"1500\""}) {
        SCOPED_TRACE(typed);
        const int beeps = prompts.beeps;
        editCell(w, 0, W::ColAlt, QString::fromLatin1(typed));
        EXPECT_EQ(prompts.beeps, beeps + 1);
        EXPECT_EQ(cell(w, 0, W::ColAlt), QStringLiteral("1500"));
        EXPECT_EQ(text(w, QStringLiteral("WPos")), QStringLiteral("1,0,N50 0.000,E1 0.000,1500,,,,300,,0"));
        EXPECT_FALSE(w->isDirty());
    }
}

TEST_F(WaypointTable, ACoordinateCellTheSimulatorCannotReadIsMarkedAndAskedAbout)
{
    useMission(kPath);
    WaypointPathEditor *w = openPaths();
    editCell(w, 0, W::ColLat, QStringLiteral("n50 1.000"));
    const QModelIndex lat = at(w, 0, W::ColLat);
    EXPECT_EQ(lat.data().toString(), QStringLiteral("n50 1.000"));
    const QString latTip = lat.data(Qt::ToolTipRole).toString();
    EXPECT_TRUE(latTip.contains(QStringLiteral("lower-case"))) << latTip.toStdString();
    const QString question =
        QStringLiteral("Position n50 1.000 is not a coordinate the simulator can read. Save anyway?");

    // No: nothing is saved and the edit stays.
    prompts.expectMessage(question, 52, mb::IdNo);
    click(w, QStringLiteral("cSave"));
    EXPECT_EQ(missionBytes(), original);
    EXPECT_TRUE(w->isDirty());
    EXPECT_EQ(text(w, QStringLiteral("WPos")), QStringLiteral("1,0,n50 1.000,E1 0.000,1500,,,,300,,0"));

    // Yes: saved as typed.
    prompts.expectMessage(question, 52, mb::IdYes);
    click(w, QStringLiteral("cSave"));
    EXPECT_EQ(ReadMissionKey(u"waypoint_path.0", u"waypoint.0"), QStringLiteral("1,0,n50 1.000,E1 0.000,1500,,,,300,,0"));
    EXPECT_FALSE(w->isDirty());
}

TEST_F(WaypointTable, ANavigationPromptDropsOnlyTheRefusedCoordinate)
{
    useMission(kPath);
    WaypointPathEditor *w = openPaths();
    editCell(w, 1, W::ColAlt, QStringLiteral("2500"));
    editCell(w, 1, W::ColLong, QStringLiteral("e1 0.000"));
    prompts.expectMessage(QStringLiteral("Save Changes ?"), 36, mb::IdYes)
        .expectMessage(QStringLiteral("Position e1 0.000 is not a coordinate the simulator can read. Save anyway?"),
                       52, mb::IdNo);
    clickCell(w, 3, W::ColName);
    EXPECT_EQ(w->currentWaypoint(), 3) << "the navigation went on";
    QByteArray expected = original;
    const QByteArray before = "waypoint.1=1,0,N50 26.971,E1 0.000,1500,";
    expected.replace(expected.indexOf(before), before.size(), "waypoint.1=1,0,N50 26.971,E1 0.000,2500,");
    EXPECT_EQ(missionBytes(), expected);
    EXPECT_EQ(cell(w, 1, W::ColLong), QStringLiteral("E1 0.000"));

    // With the refused field the only edit, nothing at all is written.
    writesAtStart = ProfileCache::instance().counters().writes;
    editCell(w, 2, W::ColLat, QStringLiteral("x"));
    prompts.expectMessage(QStringLiteral("Save Changes ?"), 36, mb::IdYes)
        .expectMessage(QStringLiteral("Position x is not a coordinate the simulator can read. Save anyway?"), 52,
                       mb::IdNo);
    clickCell(w, 0, W::ColName);
    EXPECT_EQ(w->currentWaypoint(), 0);
    EXPECT_EQ(missionBytes(), expected);
    EXPECT_EQ(writes(), 0u);
}

// Alt and Speed hold numbers: text that is none is marked in the settings box and the table,
// and Save asks about each before writing it as typed.
TEST_F(WaypointTable, AltAndSpeedTextThatIsNoNumberIsMarkedAndAskedAbout)
{
    useMission(kPath);
    WaypointPathEditor *w = openPaths();
    QLineEdit *pos = box(w, "WPos");
    const QString ownTip = pos->toolTip();
    const QString alt = QStringLiteral("Alt: \"angels 12\" is not a number the simulator can read. Save anyway?");
    const QString speed = QStringLiteral("Speed: \"300 kts\" is not a number the simulator can read. Save anyway?");

    // Typed in the settings box: the box and the row's cell are marked.
    typeOver(pos, QStringLiteral("1,0,N50 0.000,E1 0.000,angels 12,,,,300,,0"));
    EXPECT_TRUE(pos->property("numberRefused").toBool());
    EXPECT_TRUE(pos->toolTip().startsWith(ownTip + QStringLiteral("\nAlt: \"angels 12\" is not a number")))
        << qPrintable(pos->toolTip());
    const QModelIndex altCell = at(w, 0, W::ColAlt);
    const QString altTip = altCell.data(Qt::ToolTipRole).toString();
    EXPECT_TRUE(altTip.contains(QStringLiteral("a number is expected"))) << qPrintable(altTip);
    EXPECT_TRUE(altCell.data(Qt::BackgroundRole).isValid());
    EXPECT_FALSE(at(w, 0, W::ColSpeed).data(Qt::BackgroundRole).isValid());

    // The Save button, No: nothing is written and the edit stays.
    prompts.expectMessage(alt, 52, mb::IdNo);
    click(w, QStringLiteral("cSave"));
    EXPECT_EQ(missionBytes(), kPath);
    EXPECT_TRUE(w->isDirty());

    // Both fields refused, then Yes to each: the line is saved as typed.
    editCell(w, 0, W::ColSpeed, QStringLiteral("300 kts"));
    EXPECT_EQ(pos->text(), QStringLiteral("1,0,N50 0.000,E1 0.000,angels 12,,,,300 kts,,0"));
    prompts.expectMessage(alt, 52, mb::IdYes).expectMessage(speed, 52, mb::IdYes);
    click(w, QStringLiteral("cSave"));
    EXPECT_EQ(ReadMissionKey(u"waypoint_path.0", u"waypoint.0"),
              QStringLiteral("1,0,N50 0.000,E1 0.000,angels 12,,,,300 kts,,0"));

    // Put right: the marks go.
    editCell(w, 0, W::ColAlt, QStringLiteral("12000"));
    editCell(w, 0, W::ColSpeed, QStringLiteral("300"));
    EXPECT_FALSE(pos->property("numberRefused").toBool());
    EXPECT_EQ(pos->toolTip(), ownTip);
    EXPECT_FALSE(at(w, 0, W::ColAlt).data(Qt::BackgroundRole).isValid());
}

// Moving on with Yes to "Save Changes ?" and No about the speed gives up only the speed: the
// name and the line's other edits are saved.
TEST_F(WaypointTable, ANavigationPromptDropsOnlyTheRefusedNumber)
{
    useMission(kPath);
    WaypointPathEditor *w = openPaths();
    typeOver(box(w, "WPName"), QStringLiteral("Takeoff"));
    editCell(w, 0, W::ColAlt, QStringLiteral("2000"));
    editCell(w, 0, W::ColSpeed, QStringLiteral("fast"));
    prompts.expectMessage(editorText::saveChanges, 36, mb::IdYes)
        .expectMessage(QStringLiteral("Speed: \"fast\" is not a number the simulator can read. Save anyway?"), 52,
                       mb::IdNo);
    typeWaypoint(w, QStringLiteral("1"));
    EXPECT_EQ(ReadMissionKey(u"waypoint_path.0", u"waypoint.0"), QStringLiteral("1,0,N50 0.000,E1 0.000,2000,,,,300,,0"));
    EXPECT_EQ(ReadMissionKey(u"waypoint_path.0", u"waypointname.0"), QStringLiteral("Takeoff"));
    EXPECT_EQ(w->currentWaypoint(), 1);
    EXPECT_FALSE(w->isDirty());
}

} // namespace
