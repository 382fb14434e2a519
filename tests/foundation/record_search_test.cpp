// Finding records by name, id or type id: which sections a text finds, the texts a match
// carries, and the line it is listed as.
#include "store/profile_cache.h"
#include "store/profile_store.h"
#include "mission/record_search.h"
#include "support/temp_files.h"

#include <gtest/gtest.h>

using namespace brisca;
using brisca::test::TempDir;

namespace {

QString S(const char *s) { return QString::fromUtf8(s); }

// Lets the tables below state expected sections as plain literals. An empty list gives an empty
// QStringList, which is what sections() returns when nothing matches.
QStringList list(std::initializer_list<const char *> items)
{
    QStringList out;
    for (const char *i : items)
        out.append(S(i));
    return out;
}

// Every kind once or twice, a %name% name, and a record of each kind after its first gap.
const QByteArray kMission =
    "[mission]\r\ntitle=Find\r\n"
    "[unit.0]\r\nid=1001\r\ntype_id=1101\r\nname=Spitfire Mk I\r\n"
    "[unit.1]\r\nid=1002\r\ntype_id=1102\r\nname=%hurri%\r\n"
    "[unit.2]\r\nid=1003\r\ntype_id=3301\r\nname=Bofors gun\r\n"
    "[unit.3]\r\nid=\r\ntype_id=1101\r\nname=Spitfire without id\r\n"
    "[unit.4]\r\nid=1005\r\ntype_id=1101\r\nname=Spitfire after the gap\r\n"
    "[unit_type.0]\r\ntype_id=1101\r\nname=Spitfire Mk I\r\n"
    "[unit_type.1]\r\ntype_id=1102\r\nname=Hurricane\r\n"
    "[unit_type.3]\r\ntype_id=1200\r\nname=Defiant\r\n"
    "[formation.0]\r\nid=6000\r\nname=Red Section\r\n"
    "[formation.1]\r\nname=Section without id\r\n"
    "[formation.2]\r\nid=6002\r\nname=Blue Section\r\n"
    "[waypoint_path.0]\r\nid=5000\r\nwaypoint.0=0,1,N51 0.000,E1 0.000,10000,,,,300,,0\r\n"
    "[waypoint_path.1]\r\nid=5001\r\n"
    "[runway.0]\r\nid=BIGG\r\n"
    "[runway.1]\r\nid=HAWK\r\n"
    "[strings]\r\n\"hurri\"=Hurricane Mk I\r\n";

// The catalogue names BIGG but has no entry for HAWK. So "biggin" can find runway.0 by its name,
// while "hawk" finds runway.1 by its id alone.
const QByteArray kSettings = "[Brisca]\r\ncfsdir=C:\\fs\r\n"
                             "[runways]\r\nBIGG=Biggin Hill,BIGD,N51 19.848,E0 1.950,600,210,1\r\n";

// Gives each test its own mission and settings file in a temporary folder. The cache behind the
// readers is one instance for the whole process, so it is emptied before and after each test;
// otherwise one test could see what another left there.
class RecordSearch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ProfileCache::instance().clear();
        mission = dir.write(QStringLiteral("find.mis"), kMission);
        settings = dir.write(QStringLiteral("Brisca.ini"), kSettings);
        brisca::test::ageFile(mission);
        brisca::test::ageFile(settings);
    }
    void TearDown() override { ProfileCache::instance().clear(); }

    // Reduces the matches to their section names in the order the search returned them, so a
    // comparison with list() checks the order too. With withSettings false the search gets a null
    // settings path, that is, no runway catalogue.
    QStringList sections(const QString &text, bool withSettings = true) const
    {
        QStringList out;
        for (const RecordMatch &m : SearchRecords(mission, text, withSettings ? settings : QString()))
            out.append(m.section);
        return out;
    }

    TempDir dir;
    QString mission, settings;
};

TEST_F(RecordSearch, FindsTheRecordsWhoseNameIdOrTypeIdHoldsTheText)
{
    // Each kind ends at its first record without an id. "100" is in the ids 1001, 1002 and 1003,
    // and in 1005 as well, but unit.3 has an empty id, so unit.4 is not reached. In the same way
    // unit_type.2 is absent and hides Defiant, and formation.1 hides Blue Section.
    const struct {
        const char *text;
        std::initializer_list<const char *> expected;
    } cases[] = {
        {"", {}},
        {"Spitfire", {"unit.0", "unit_type.0"}},
        {"sPITFIRE", {"unit.0", "unit_type.0"}},
        // The text the editors show for %hurri%, never the reference itself.
        {"Mk I", {"unit.0", "unit.1", "unit_type.0"}},
        {"hurricane", {"unit.1", "unit_type.1"}},
        {"%hurri", {}},
        {"100", {"unit.0", "unit.1", "unit.2"}},
        {"1101", {"unit.0", "unit_type.0"}},
        {"3301", {"unit.2"}},
        {"section", {"formation.0"}},
        {"600", {"formation.0"}},
        {"500", {"waypoint_path.0", "waypoint_path.1"}},
        {"hawk", {"runway.1"}},
        {"biggin", {"runway.0"}},
        // After the first gap of its kind: the readers never see these.
        {"after the gap", {}},
        {"1005", {}},
        {"Defiant", {}},
        {"Blue", {}},
        // Text of keys that are not searched.
        {"N51", {}},
        {"Find", {}},
        {"zzz", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(sections(S(c.text)), list(c.expected)) << c.text;
}

TEST_F(RecordSearch, AMatchCarriesTheTextsTheEditorsShow)
{
    const std::vector<RecordMatch> found = SearchRecords(mission, QStringLiteral("hurricane"), settings);
    // The size is asserted, not just expected, because the next checks index both elements.
    ASSERT_EQ(found.size(), 2u);
    // unit.1 holds %hurri% in the file; the match carries the text that [strings] gives for it,
    // and the type id beside the unit's own id.
    EXPECT_EQ(found[0], (RecordMatch{QStringLiteral("unit.1"), QStringLiteral("unit"), QStringLiteral("1002"),
                                     QStringLiteral("Hurricane Mk I"), QStringLiteral("1102")}));
    // A unit type has no id of its own, so that field stays empty and 1102 is found in the type
    // id. The kind is worded with a blank, unlike the section name.
    EXPECT_EQ(found[1], (RecordMatch{QStringLiteral("unit_type.1"), QStringLiteral("unit type"), QString(),
                                     QStringLiteral("Hurricane"), QStringLiteral("1102")}));
    // The text matches the id, yet the match still carries the catalogue's name for that runway.
    const std::vector<RecordMatch> runway = SearchRecords(mission, QStringLiteral("BIGG"), settings);
    ASSERT_EQ(runway.size(), 1u);
    EXPECT_EQ(runway[0].name, QStringLiteral("Biggin Hill"));
}

TEST_F(RecordSearch, RunwaysHaveNoNameWithoutTheCatalogue)
{
    EXPECT_EQ(sections(QStringLiteral("biggin"), false), QStringList());
    EXPECT_EQ(sections(QStringLiteral("bigg"), false), list({"runway.0"}));
    // A settings path that names no file behaves like no settings at all: the runway is still
    // found by its id, with an empty name and no error.
    const QString missing = dir.file(QStringLiteral("none.ini"));
    const std::vector<RecordMatch> found = SearchRecords(mission, QStringLiteral("bigg"), missing);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(found[0].name.isEmpty());
}

TEST_F(RecordSearch, FillingAGapBringsTheRecordsAfterItIn)
{
    // Giving unit.3 an id closes the gap, so both unit.3 and unit.4 come into reach, and both
    // names hold "Spitfire". The search must see the edit just written, not the mission as it was
    // first read.
    ASSERT_EQ(WriteProfileString(mission, u"unit.3", u"id", u"1004"), 1);
    EXPECT_EQ(sections(QStringLiteral("Spitfire")),
              list({"unit.0", "unit.3", "unit.4", "unit_type.0"}));
}

TEST_F(RecordSearch, AMissingMissionFindsNothing)
{
    EXPECT_TRUE(SearchRecords(dir.file(QStringLiteral("absent.mis")), QStringLiteral("1"), settings).empty());
    EXPECT_TRUE(SearchRecords(QString(), QStringLiteral("1"), settings).empty());
}

TEST(RecordMatchLine, ShowsTheSectionAndWhatTheRecordHas)
{
    // Parts are set apart by two blanks, and an empty field drops out together with its label. The
    // type id stands in brackets at the end when the record has an id, as in "(type 1101)", but
    // takes the place of the id when there is none, as in "type 1102".
    const struct {
        const char *section, *kind, *id, *name, *typeId;
        const char *line;
    } cases[] = {
        {"unit.12", "unit", "1003", "Spitfire Mk I", "1101", "unit.12  id 1003  Spitfire Mk I  (type 1101)"},
        {"unit.2", "unit", "1003", "", "1101", "unit.2  id 1003  (type 1101)"},
        {"unit_type.4", "unit type", "", "Hurricane", "1102", "unit_type.4  type 1102  Hurricane"},
        {"formation.0", "formation", "6000", "Red Section", "", "formation.0  id 6000  Red Section"},
        {"waypoint_path.3", "waypoint path", "5003", "", "", "waypoint_path.3  id 5003"},
        {"runway.0", "runway", "BIGG", "Biggin Hill", "", "runway.0  id BIGG  Biggin Hill"},
    };
    // The braces fill a RecordMatch in the order section, kind, id, name, type id. The kind is
    // passed but does not appear in the expected line.
    for (const auto &c : cases)
        EXPECT_EQ(RecordMatchLine({S(c.section), S(c.kind), S(c.id), S(c.name), S(c.typeId)}), S(c.line))
            << c.line;
}

} // namespace
