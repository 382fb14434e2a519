// The keys the simulator reads as numbers (a unit's altitude, speed and points, a runway's
// heading and base altitude): text that is no such number is marked as a refused coordinate is,
// and Save asks before writing it, then writes it as typed on Yes.
#include "editor_support.h"

#include "editors/record_editor.h"
#include "store/profile_store.h"

using namespace brisca;
using namespace brisca::test;

namespace {

const QByteArray kMission = "[unit.0]\r\nid=1001\r\nposition_alt=550\r\nspeed=300\r\npoints=10\r\n"
                            "[unit.1]\r\nid=1002\r\n"
                            "[runway.0]\r\nid=HAWK\r\nheading=210\r\nbase_alt=600\r\n";

class NumberBoxes : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        useMission(kMission);
    }
    static bool marked(QLineEdit *box) { return box->property("numberRefused").toBool(); }
};

struct Field
{
    QString window;
    const char *box, *section, *key, *caption;
};
const Field kFields[] = {
    {windows::Unit, "PAlt", "unit.0", "position_alt", "Alt"},
    {windows::Unit, "Speed", "unit.0", "speed", "Speed"},
    {windows::Unit, "Points", "unit.0", "points", "Points"},
    {windows::Runway, "Heading", "runway.0", "heading", "Heading"},
    {windows::Runway, "BAlt", "runway.0", "base_alt", "Alt"},
};

TEST_F(NumberBoxes, NumbersSaveQuietlyAndOtherTextIsMarkedAndAskedAbout)
{
    struct Typed
    {
        const char *text;
        bool refused;
    };
    const Typed typed[] = {
        {"1500", false}, {"-25.5", false}, {"+7", false}, {".5", false}, {" 300 ", false}, {"", false},
        // A read takes the quotes off, so the simulator gets the number.
        {"\"1500\"", false},
        {"angels 12", true}, {"12abc", true}, {"1 2", true}, {"1,5", true}, {"1e3", true}, {"-", true},
    };
    for (const Field &f : kFields) {
        for (const Typed &t : typed) {
            const QString text = QString::fromUtf8(t.text);
            SCOPED_TRACE(std::string(f.box) + " <" + t.text + ">");
            useMission(kMission);
            QWidget *w = open(f.window);
            auto *box = child<QLineEdit>(w, QString::fromLatin1(f.box));
            const QString ownTip = box->toolTip();
            typeOver(box, text);
            EXPECT_EQ(marked(box), t.refused);
            if (t.refused) {
                EXPECT_TRUE(box->styleSheet().contains(QStringLiteral("#d00000"))) << "the red frame";
                EXPECT_TRUE(box->toolTip().startsWith(ownTip + QStringLiteral("\n"))) << qPrintable(box->toolTip());
                EXPECT_TRUE(box->toolTip().contains(QStringLiteral("a number is expected")));
                prompts.expectMessage(QStringLiteral("%1: \"%2\" is not a number the simulator can read. Save anyway?")
                                          .arg(QString::fromLatin1(f.caption), text),
                                      52, mb::IdYes);
            } else {
                EXPECT_EQ(box->toolTip(), ownTip);
            }
            click(w, QStringLiteral("cSave"));
            EXPECT_TRUE(prompts.allAnswered());
            EXPECT_EQ(ReadProfileString(mission, QString::fromLatin1(f.section), QString::fromLatin1(f.key), u"?",
                                        kMissionBuffer),
                      QString(text).trimmed().remove(QLatin1Char('"')))
                << "saved as typed";
            TearDown();
            SetUp();
        }
    }
}

TEST_F(NumberBoxes, TheMarkGoesWithTheTextAndKeepsTheBoxsOwnTip)
{
    QWidget *w = open(windows::Unit);
    auto *alt = child<QLineEdit>(w, QStringLiteral("PAlt"));
    const QString ownTip = alt->toolTip();
    EXPECT_TRUE(ownTip.contains(QStringLiteral("feet")));
    EXPECT_FALSE(marked(alt)) << "550 from the file";
    typeOver(alt, QStringLiteral("angels 12"));
    EXPECT_TRUE(marked(alt));
    typeOver(alt, QStringLiteral("12000"));
    EXPECT_FALSE(marked(alt));
    EXPECT_EQ(alt->toolTip(), ownTip);
    EXPECT_EQ(alt->styleSheet(), QString());
    // A stored text that is no number is marked when shown, and asked about only once edited.
    WriteProfileString(mission, u"unit.1", u"position_alt", u"high");
    prompts.expectMessage(editorText::saveChanges, 36, mb::IdNo);
    typeIndex(w, QStringLiteral("1"));
    EXPECT_TRUE(marked(alt));
    typeOver(child<QLineEdit>(w, QStringLiteral("Id")), QStringLiteral("1009"));
    click(w, QStringLiteral("cSave"));
    EXPECT_EQ(ReadMissionKey(u"unit.1", u"id"), QStringLiteral("1009"));
}

TEST_F(NumberBoxes, NoKeepsTheEditUnsavedAndAMoveGivesUpOnlyThatField)
{
    QWidget *w = open(windows::Unit);
    typeOver(child<QLineEdit>(w, QStringLiteral("Speed")), QStringLiteral("fast"));
    typeOver(child<QLineEdit>(w, QStringLiteral("Pbh")), QStringLiteral("0,0,90"));
    const QString question = QStringLiteral("Speed: \"fast\" is not a number the simulator can read. Save anyway?");

    // The Save button: No writes nothing and keeps every edit.
    prompts.expectMessage(question, 52, mb::IdNo);
    click(w, QStringLiteral("cSave"));
    EXPECT_EQ(missionBytes(), kMission);
    EXPECT_TRUE(static_cast<RecordEditor *>(w)->isDirty());
    EXPECT_EQ(text(w, QStringLiteral("Speed")), QStringLiteral("fast"));

    // Moving on: Yes to Save Changes ?, No about the speed: the speed is given up, the rest saved.
    prompts.expectMessage(editorText::saveChanges, 36, mb::IdYes).expectMessage(question, 52, mb::IdNo);
    typeIndex(w, QStringLiteral("1"));
    EXPECT_EQ(ReadMissionKey(u"unit.0", u"speed"), QStringLiteral("300"));
    EXPECT_EQ(ReadMissionKey(u"unit.0", u"position_pbh"), QStringLiteral("0,0,90"));
    EXPECT_EQ(text(w, QStringLiteral("UnitIx")), QStringLiteral("1"));
    EXPECT_FALSE(static_cast<RecordEditor *>(w)->isDirty());
}

} // namespace
