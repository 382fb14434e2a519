// Focus moving through a window is never an edit: tabbing through every field of every editor
// leaves it clean and runs no fill, while a real choice in a list still counts.
#include "editor_support.h"

#include "editors/record_editor.h"
#include "store/profile_store.h"

#include <QPlainTextEdit>
#include <QSet>

using namespace brisca;
using namespace brisca::test;

namespace {

// The editors' catalogues plus a map whose bounds differ from the mission's own.
const QByteArray kFocusSettings =
    kSettings + "[maps]\r\nChannel=N51 40.000,W1 0.000,N50 20.000,E2 40.000\r\n";

// Every list shows a value that is one of its items, which is what a focus change used to
// turn into a choice of that item.
const QByteArray kFocusMission = "[mission]\r\n"
                                 "title=Focus\r\n"
                                 "allegiance=1\r\n"
                                 "cloud=1\r\n"
                                 "visibility=2\r\n"
                                 "wind=1\r\n"
                                 "map=Channel\r\n"
                                 "map_1=N51 45.000\r\n"
                                 "map_left=W1 5.000\r\n"
                                 "map_bottom=N50 25.000\r\n"
                                 "map_right=E2 45.000\r\n"
                                 "[unit.0]\r\n"
                                 "id=1001\r\n"
                                 "type_id=1101\r\n"
                                 "name=1101 - Spitfire\r\n"
                                 "skill=2\r\n"
                                 "level=1\r\n"
                                 "damage=0\r\n"
                                 "[unit_type.0]\r\n"
                                 "type_id=1101\r\n"
                                 "name=Spitfire\r\n"
                                 "unit_family=1\r\n"
                                 "allegiance=1\r\n"
                                 "[runway.0]\r\n"
                                 "id=BIGG\r\n"
                                 "base_lat=N51 0.000\r\n"
                                 "base_lon=E0 0.000\r\n"
                                 "[formation.0]\r\n"
                                 "name=Red\r\n"
                                 "type=air\r\n"
                                 "directive=1\r\n"
                                 "toff_land=3\r\n"
                                 "[waypoint_path.0]\r\n"
                                 "id=5000\r\n"
                                 "waypoint.0=1,0,N51 0.000,E1 0.000,1000,,,,300,,0\r\n"
                                 "waypointname.0=Start\r\n";

class FocusEdits : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        appState().SettingsFile = dir.write(QStringLiteral("Brisca.ini"), kFocusSettings);
        ageFile(appState().SettingsFile);
        useMission(kFocusMission);
    }

    QWidget *openActive(const QString &name)
    {
        QWidget *w = open(name);
        if (w) {
            EXPECT_TRUE(activate(w));
        }
        return w;
    }

    // Tabs from the first control once round the window; returns the controls visited.
    QSet<QWidget *> tabRound(QWidget *w)
    {
        QSet<QWidget *> visited;
        QWidget *first = w->nextInFocusChain();
        auto tabStop = [w](QWidget *c) {
            return (c->focusPolicy() & Qt::TabFocus) && c->isVisibleTo(w) && c->isEnabled();
        };
        while (first != w && !tabStop(first))
            first = first->nextInFocusChain();
        first->setFocus(Qt::TabFocusReason);
        for (int i = 0; i < 200; ++i) {
            QWidget *f = QApplication::focusWidget();
            if (!f || f->window() != w) {
                ADD_FAILURE() << "the focus left the window";
                break;
            }
            visited.insert(f);
            QTest::keyClick(f, Qt::Key_Tab);
            if (visited.contains(QApplication::focusWidget()) && i > 0)
                break;
        }
        return visited;
    }
};

const QString kEditors[] = {windows::Mission, windows::Unit,    windows::UnitTypes,
                            windows::Formation, windows::Runway, windows::WyptPath};

TEST_F(FocusEdits, TabbingThroughEveryFieldOfEveryEditorAndClosingAsksNothing)
{
    for (const QString &name : kEditors) {
        SCOPED_TRACE(name.toStdString());
        QWidget *w = openActive(name);
        ASSERT_NE(w, nullptr);
        const QList<QComboBox *> lists = w->findChildren<QComboBox *>();
        const QSet<QWidget *> visited = tabRound(w);
        for (QComboBox *list : lists)
            EXPECT_TRUE(visited.contains(list)) << "never tabbed into " << qPrintable(list->objectName());
        EXPECT_FALSE(static_cast<FieldEditor *>(w)->isDirty());
        if (name == windows::Mission) {
            // The map list was passed through without a choice: the mission's own bounds stay.
            EXPECT_EQ(text(w, QStringLiteral("Map1")), QStringLiteral("N51 45.000"));
            EXPECT_EQ(text(w, QStringLiteral("MapRight")), QStringLiteral("E2 45.000"));
        }
        if (name == windows::Runway) {
            EXPECT_EQ(text(w, QStringLiteral("BLat")), QStringLiteral("N51 0.000")) << "no catalogue fill";
        }
        EXPECT_TRUE(w->close());
        QTest::qWait(0);
    }
    EXPECT_EQ(missionBytes(), original);
    EXPECT_EQ(writes(), 0u);
}

// A real touch of a list is an edit, even a choice of the item already shown.
TEST_F(FocusEdits, AChoiceInAListStillCounts)
{
    struct Touch { QString window; const char *list; const char *item; bool byKey; } touches[] = {
        {windows::Mission, "Allegiance", "1 - RAF", false},
        {windows::Mission, "Allegiance", nullptr, true},
        {windows::Unit, "Skill", "2 - Veteran", false},
        {windows::Unit, "Skill", nullptr, true},
        {windows::Formation, "Directive", "1 - Fighters", false},
        {windows::UnitTypes, "Allegiance", "1 - RAF", false},
    };
    for (const Touch &t : touches) {
        SCOPED_TRACE(std::string(t.list) + (t.byKey ? " by key" : " by mouse"));
        QWidget *w = openActive(t.window);
        ASSERT_NE(w, nullptr);
        auto *list = child<QComboBox>(w, QString::fromLatin1(t.list));
        ASSERT_NE(list, nullptr);
        if (t.byKey) {
            list->setFocus();
            QTest::keyClick(list, Qt::Key_Down);
        } else {
            pickItem(list, QString::fromLatin1(t.item));
        }
        EXPECT_TRUE(static_cast<FieldEditor *>(w)->isDirty());
        prompts.expectMessage(QStringLiteral("Save Changes ?"), 36, mb::IdNo);
        EXPECT_TRUE(w->close());
        QTest::qWait(0);
    }
    EXPECT_EQ(missionBytes(), original);
}

// Picking the map again is a choice: it fills the bounds from the catalogue, as it always did.
TEST_F(FocusEdits, PickingTheMapStillFillsTheBounds)
{
    QWidget *w = openActive(windows::Mission);
    ASSERT_NE(w, nullptr);
    tabRound(w);
    pickItem(child<QComboBox>(w, QStringLiteral("Map")), QStringLiteral("Channel"));
    EXPECT_EQ(text(w, QStringLiteral("Map1")), QStringLiteral("N51 40.000"));
    EXPECT_TRUE(static_cast<FieldEditor *>(w)->isChanged(QStringLiteral("map_1")));
    prompts.expectMessage(QStringLiteral("Save Changes ?"), 36, mb::IdNo);
    w->close();
}

} // namespace
