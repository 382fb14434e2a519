// Labels that show a value give it to assistive technology too: their accessible name says
// what the value is, their accessible description is the value as shown.
#include "waypoint_path_support.h"

#include <QLabel>

using namespace brisca;
using namespace brisca::test;

namespace {

class ReadOut : public WaypointPathEditorTest
{
};

TEST_F(ReadOut, ThePathTotalsAreTheLabelsDescription)
{
    useMission("[waypoint_path.0]\r\nid=5000\r\n"
               "waypoint.0=1,0,N50 0.000,E1 0.000,1500,,,,300,,0\r\n"
               "waypoint.1=1,0,N50 26.971,E1 0.000,1500,,,,600,,0\r\n");
    WaypointPathEditor *w = openPaths();
    auto *totals = child<QLabel>(w, QStringLiteral("WaypointTotals"));
    const QString before = totals->text();
    EXPECT_TRUE(before.startsWith(QStringLiteral("Total: 31 mi"))) << qPrintable(before);
    EXPECT_EQ(totals->accessibleDescription(), before);

    // Half the speed on the first leg: the time doubles, shown and read out alike.
    typeOver(box(w, "WPos"), QStringLiteral("1,0,N50 0.000,E1 0.000,1500,,,,150,,0"));
    EXPECT_NE(totals->text(), before);
    EXPECT_TRUE(totals->text().endsWith(QStringLiteral("20:00"))) << qPrintable(totals->text());
    EXPECT_EQ(totals->accessibleDescription(), totals->text());
    EXPECT_EQ(totals->accessibleName(), QStringLiteral("Path totals"));
}

TEST_F(ReadOut, TheStaticUnitsCatalogueValues)
{
    useSettings(kSettings); // the unit types catalogue
    useMission("[unit_type.0]\r\ntype_id=2201\r\n");
    QWidget *w = open(windows::UnitTypes);
    typeOver(child<QLineEdit>(w, QStringLiteral("TypeId")), QStringLiteral("4101"));
    const struct
    {
        const char *label, *name, *value;
    } values[] = {{"Facing", "Facing", "90"}, {"Dx", "Dimensions(km)- Dx", "0.02"}, {"AAArm", "AA Armament", "1 x 40 mm"}};
    for (const auto &v : values) {
        SCOPED_TRACE(v.label);
        auto *label = child<QLabel>(w, QString::fromLatin1(v.label));
        EXPECT_EQ(label->text(), QString::fromLatin1(v.value));
        EXPECT_EQ(label->accessibleDescription(), label->text());
        EXPECT_EQ(label->accessibleName(), QString::fromLatin1(v.name));
    }
}

} // namespace
