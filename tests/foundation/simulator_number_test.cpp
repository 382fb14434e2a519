// Which texts are numbers the simulator can read, and the list of values that must hold one.
#include "format/simulator_number.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace brisca;

namespace {

TEST(SimulatorNumber, AcceptedAndRefusedForms)
{
    const struct
    {
        const char16_t *text;
        bool accepted;
    } cases[] = {
        // A sign, digits, at most one point with a digit on one side at least.
        {u"12000", true}, {u"0", true}, {u"007", true}, {u"-25", true}, {u"+7", true},
        {u"12.5", true}, {u".5", true}, {u"12.", true}, {u"-.5", true},
        // Blanks at either end are the readers' to trim; empty is "not set".
        {u"", true}, {u"   ", true}, {u" 300 ", true}, {u"\t300", true},
        // No digit.
        {u"angels 12", false}, {u"fast", false}, {u"-", false}, {u"+", false}, {u".", false}, {u"-.", false},
        // Something after, before or inside the number.
        {u"12abc", false}, {u"300 kts", false}, {u"1 2", false}, {u"- 5", false}, {u"1,5", false},
        {u"10,000", false}, {u"1.2.3", false}, {u"--5", false}, {u"+-5", false}, {u"5-", false},
        {u"1e4", false}, {u"1E4", false}, {u"0x1F", false}, {u"\"300\"", false},
        // Only the digits 0 to 9: not Arabic-Indic or full-width ones.
        {u"\u0661\u0662", false}, {u"\uFF11\uFF12", false},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(IsSimulatorNumber(text), c.accepted) << '"' << text.toStdString() << '"';
    }
}

TEST(SimulatorNumber, TheFieldsThatHoldNumbers)
{
    QSet<QString> names;
    for (const NumberField &f : NumberFields())
        names.insert(f.prefix.toString() + u' ' + f.key.toString() + u' ' + QString::number(f.waypointField));
    EXPECT_EQ(names, (QSet<QString>{QStringLiteral("unit position_alt -1"), QStringLiteral("unit speed -1"),
                                    QStringLiteral("unit points -1"), QStringLiteral("runway heading -1"),
                                    QStringLiteral("runway base_alt -1"), QStringLiteral("waypoint_path waypoint 4"),
                                    QStringLiteral("waypoint_path waypoint 8")}));
    EXPECT_EQ(NotSimulatorNumberText(u"fast"), QStringLiteral("\"fast\" is not a number the simulator can read"));
}

} // namespace
