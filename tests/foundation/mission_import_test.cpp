// Import Mission without its window: from one named file into another, with the refusals
// coming back as values and the current mission left alone.
#include "route/flight_plan.h"
#include "mission/mission_import.h"
#include "store/profile_cache.h"
#include "store/profile_store.h"
#include "support/temp_files.h"
#include "support/current_mission.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace brisca;
using brisca::test::readBytes;
using brisca::test::TempDir;

namespace {

// Runs ImportMission from one small file into another and judges it by the ImportResult and by
// what the destination then holds, read back key by key or as raw bytes. The fixture writes the
// files under running numbers and resets the cache and the application state, because one test
// makes a mission current. Imported units go after the destination's own and get new ids from the
// band of their old one. A last test, outside the fixture, lists the flight plan of a file that
// was never made current.
QString S(const char *s) { return QString::fromUtf8(s); }

class MissionImport : public ::testing::Test
{
protected:
    void SetUp() override { ProfileCache::instance().clear(); }
    void TearDown() override
    {
        ProfileCache::instance().clear();
        ResetAppState();
    }
    QString file(const QByteArray &bytes)
    {
        // The counter gives each call a new name, m1.mis, then m2.mis, so the source, destination
        // and bystander of one test do not overwrite each other.
        const QString p = dir.write(QStringLiteral("m%1.mis").arg(++n), bytes);
        brisca::test::ageFile(p);
        return p;
    }
    QString id(const QString &path, int unit)
    {
        // A unit that is not there reads as an empty string, so a missing import fails the
        // comparison of ids instead of passing unnoticed.
        return ReadProfileString(path, QStringLiteral("unit.%1").arg(unit), u"id", u"", kMissionBuffer);
    }
    TempDir dir;
    int n = 0;
};

TEST_F(MissionImport, ReadsAndWritesTheNamedFilesOnly)
{
    const QByteArray current = "[unit.0]\r\nid=1001\r\n";
    const QString elsewhere = file(current);
    MakeCurrent(elsewhere);
    const QString src = file("[unit_type.0]\r\ntype_id=1101\r\n[unit.0]\r\nid=1005\r\n[runway.0]\r\nid=HAWK\r\n");
    const QString dest = file("[unit.0]\r\nid=1012\r\n");
    const ImportResult r = ImportMission(src, dest);
    EXPECT_TRUE(r.ok());
    EXPECT_TRUE(r.written);
    EXPECT_EQ(r.unitTypes, 1);
    EXPECT_EQ(r.units, 1);
    EXPECT_EQ(r.runways, 1);
    // The imported unit lands in unit.1, behind the existing unit.0, and its 1005 becomes 1013,
    // one above the highest id the destination holds in that band.
    EXPECT_EQ(id(dest, 1), S("1013"));
    EXPECT_EQ(CurrentMission(), elsewhere) << "the current mission is never swapped";
    EXPECT_EQ(readBytes(elsewhere), current);
    // The undo step counts in words that take the count's number.
    EXPECT_EQ(UndoProfileText(dest), S("Import Mission (1 unit, 1 unit type, 1 runway)"));
}

// Each band's counter is the highest id of that band alone, in whatever order the ids stand:
// a higher band's id seen after a larger one of its own band must not count for the band
// below it.
TEST_F(MissionImport, UnitIdsOutOfOrderStayInTheirBands)
{
    // The source id picks the band and the destination's highest id there sets the next one. In
    // the first case 3005 meets no 3000 id and becomes 3001, while 4010 becomes 4501, because 4500
    // counts although 4200 stands after it.
    struct Case {
        const char *what;
        std::vector<const char *> dest;
        std::vector<const char *> source;
        QStringList imported;
    } cases[] = {
        {"fourth band falling", {"4500", "4200"}, {"3005", "4010"}, {S("3001"), S("4501")}},
        {"third band falling", {"3500", "3200"}, {"2005", "3010"}, {S("2001"), S("3501")}},
        {"second band falling", {"2500", "2200"}, {"1005", "2010"}, {S("1001"), S("2501")}},
        {"fourth band rising", {"4200", "4500"}, {"4001"}, {S("4501")}},
        {"all bands mixed", {"4500", "3100", "4200", "2100", "3050", "1100", "2050", "1050"},
         {"1001", "2001", "3001", "4001"}, {S("1101"), S("2101"), S("3101"), S("4501")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray destBytes, sourceBytes;
        for (size_t i = 0; i < c.dest.size(); ++i)
            destBytes += "[unit." + QByteArray::number(qsizetype(i)) + "]\r\nid=" + c.dest[i] + "\r\n";
        for (size_t i = 0; i < c.source.size(); ++i)
            sourceBytes += "[unit." + QByteArray::number(qsizetype(i)) + "]\r\nid=" + c.source[i] + "\r\n";
        const QString dest = file(destBytes);
        const ImportResult r = ImportMission(file(sourceBytes), dest);
        ASSERT_TRUE(r.ok());
        QStringList got;
        // Imported units follow the destination's in source order, so source unit i is read back
        // at dest.size() + i.
        for (int i = 0; i < int(c.source.size()); ++i)
            got.append(id(dest, int(c.dest.size()) + i));
        EXPECT_EQ(got, c.imported);
    }
}

TEST_F(MissionImport, ADestinationThatCannotBeWrittenIsOneRefusal)
{
    // Two units in the source show that the refusal comes once for the whole import; a failure per
    // record would make two.
    const QString src = file("[unit.0]\r\nid=1005\r\n[unit.1]\r\nid=1006\r\n");
    const QString readOnly = file("[unit.0]\r\nid=1012\r\n");
    ASSERT_TRUE(QFile::setPermissions(readOnly, brisca::test::kModeReadOnly));
    struct Case { const char *what; QString dest; } cases[] = {
        {"read-only", readOnly},
        {"no such folder", dir.file(QStringLiteral("none/m.mis"))},
        {"no file name", QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray before = QFile::exists(c.dest) ? readBytes(c.dest) : QByteArray();
        const ImportResult r = ImportMission(src, c.dest);
        ASSERT_EQ(r.failures.size(), 1u);
        EXPECT_EQ(WriteErrorText(r.failures[0]), S("Error  0 Writing to ") + c.dest);
        EXPECT_EQ(r.failures[0].file, c.dest);
        EXPECT_FALSE(r.failures[0].reason.isEmpty());
        EXPECT_EQ(r.units, 0) << "nothing is copied";
        EXPECT_FALSE(r.written);
        // An empty path names no file to compare. For a path in a missing folder, before is empty,
        // and the file must still be absent or empty.
        if (!c.dest.isEmpty()) {
            EXPECT_EQ(QFile::exists(c.dest) ? readBytes(c.dest) : QByteArray(), before);
        }
    }
}

// A source with nothing to bring leaves the destination's file unwritten, and says so.
TEST_F(MissionImport, NothingToImportWritesNothing)
{
    const QString dest = file("[unit.0]\r\nid=1012\r\n");
    const ImportResult r = ImportMission(file("[mission]\r\ntitle=Empty\r\n"), dest);
    // ok speaks of failures and written of the file, so an import with nothing to bring is ok and
    // yet not written.
    EXPECT_TRUE(r.ok());
    EXPECT_FALSE(r.written);
    EXPECT_EQ(readBytes(dest), QByteArray("[unit.0]\r\nid=1012\r\n"));
}

TEST(FlightPlan, ListsEachPathOfANamedMission)
{
    TempDir dir;
    const QString m = dir.write(QStringLiteral("fp.mis"), "[waypoint_path.0]\r\nid=5000\r\n"
                                                          "waypoint.0=1,1,N51 0,W1 0,1000,,,,300,,0\r\n"
                                                          "waypoint.1=1,1,N51 30,W1 0,1000,,,,300,,0\r\n");
    const QStringList lines = FlightPlanLinesOf(m);
    // The size is asserted before lines[1] is indexed. That line gives the path's section number,
    // 0, and then its id, 5000.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[1], S("Waypoint Path 0:5000"));
}

} // namespace
