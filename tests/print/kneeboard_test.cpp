// Kneeboard cards read back as a pilot's PDF reader copies them out (pdftotext -layout): text
// without ligatures, every page headed alike, rows whole on one page, the clock column only for
// a clock time, and names broken only at blanks.
#include "support/temp_files.h"

#include "route/flight_plan.h"
#include "print/kneeboard.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <set>

using namespace brisca;
using namespace brisca::test;

namespace {

const QString kEllipsis = QStringLiteral("\u2026");

QString simplified(const QString &line)
{
    return line.simplified();
}

QStringList wordsOf(const QString &text)
{
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

class Kneeboard : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (m_pdftotext.isEmpty())
            GTEST_SKIP() << "pdftotext is not installed (poppler-utils; scripts/install-deps.sh installs it): "
                            "the cards cannot be read back";
    }

    // The cards of `mission` as text, one entry a page.
    QStringList cards(const QByteArray &mission)
    {
        const QString file = dir.write(QStringLiteral("m%1.mis").arg(++m_count), mission);
        ageFile(file);
        m_mission = file;
        const QString pdf = dir.file(QStringLiteral("cards%1.pdf").arg(m_count));
        if (const Result<> written = WriteKneeboard(file, pdf); !written) {
            ADD_FAILURE() << written.reason().toStdString();
            return {};
        }
        QProcess p;
        p.start(m_pdftotext, {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf,
                              QStringLiteral("-")});
        if (!p.waitForFinished(60000) || p.exitCode() != 0) {
            ADD_FAILURE() << "pdftotext failed: " << p.readAllStandardError().toStdString();
            return {};
        }
        QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(u'\f');
        while (!pages.isEmpty() && pages.back().trimmed().isEmpty())
            pages.removeLast();
        return pages;
    }

    TempDir dir;
    QString m_mission;

private:
    QString m_pdftotext;
    int m_count = 0;
};

// Four waypoints whose legs take 10:00, 5:00 and 8:02 minutes.
QByteArray shortPath(const QByteArray &firstName = "Start")
{
    return "[waypoint_path.0]\r\nid=5000\r\n"
           "waypoint.0=1,0,N50 0.000,E1 0.000,1500,,,,300,,0\r\nwaypointname.0=" + firstName + "\r\n"
           "waypoint.1=1,0,N50 26.971,E1 0.000,8000,,,,600,,0\r\nwaypointname.1=Turn\r\n"
           "waypoint.2=1,0,N50 26.971,E1 42.240,12000,,,,483,,0\r\nwaypointname.2=Cruise\r\n"
           "waypoint.3=1,0,N51 0.000,E2 0.000,1000,,,,250,,1\r\nwaypointname.3=Home\r\n";
}

// What a designer typed comes out of the PDF as typed: letter pairs that fonts join into
// ligatures (ff, fi, fl, ffi) in names, the title and the formations alike.
TEST_F(Kneeboard, TextCopiesOutWithoutLigatures)
{
    const QStringList typed{QStringLiteral("Takeoff"), QStringLiteral("Offshore"), QStringLiteral("Airfield"),
                            QStringLiteral("Cliffs"), QStringLiteral("Inflow"), QStringLiteral("Baffin"),
                            QStringLiteral("Official Staff Briefing"), QStringLiteral("Griffin Flight")};
    const QStringList pages = cards("[mission]\r\ntitle=Official Staff Briefing\r\n"
                                    "[formation.0]\r\nname=Griffin Flight\r\nid=6000\r\nwaypoint_path_id=5000\r\n"
                                    "[waypoint_path.0]\r\nid=5000\r\n"
                                    "waypoint.0=1,0,N50 0.000,E1 0.000,1500,,,,300,,0\r\nwaypointname.0=Takeoff\r\n"
                                    "waypoint.1=1,0,N50 10.000,E1 0.000,1500,,,,300,,0\r\nwaypointname.1=Offshore\r\n"
                                    "waypoint.2=1,0,N50 20.000,E1 0.000,1500,,,,300,,0\r\nwaypointname.2=Airfield\r\n"
                                    "waypoint.3=1,0,N50 30.000,E1 0.000,1500,,,,300,,0\r\nwaypointname.3=Cliffs\r\n"
                                    "waypoint.4=1,0,N50 40.000,E1 0.000,1500,,,,300,,0\r\nwaypointname.4=Inflow\r\n"
                                    "waypoint.5=1,0,N50 50.000,E1 0.000,1500,,,,300,,0\r\nwaypointname.5=Baffin\r\n");
    ASSERT_EQ(pages.size(), 1);
    for (const QString &t : typed)
        EXPECT_TRUE(simplified(pages[0]).contains(t)) << t.toStdString() << " in\n" << pages[0].toStdString();
    for (const QChar ligature : QStringLiteral("\ufb00\ufb01\ufb02\ufb03\ufb04"))
        EXPECT_FALSE(pages[0].contains(ligature)) << pages[0].toStdString();
}

// A path of three pages or more: every page carries the title, the path, the formations that fly
// it and the header row; every waypoint's row, its wrapped name included, stands whole on
// exactly one page.
TEST_F(Kneeboard, LongPathsRepeatTheHeadingAndKeepRowsWhole)
{
    QByteArray m = "[mission]\r\ntitle=Long Haul\r\n"
                   "[formation.0]\r\nname=Red Section\r\nid=6000\r\nwaypoint_path_id=5000\r\n"
                   "[formation.1]\r\nname=Blue Section\r\nid=6001\r\nwaypoint_path_id=5000\r\n"
                   "[formation.2]\r\nname=Green Section\r\nid=6002\r\nwaypoint_path_id=5001\r\n"
                   "[waypoint_path.0]\r\nid=5000\r\n";
    const int count = 40;
    // Names of four words each, every word found in its own row only; they need a second line.
    auto nameOf = [](int i) {
        const QString n = QString::number(i);
        return QStringLiteral("Lake%1a over%1b the%1c ridge%1d").arg(n);
    };
    for (int i = 0; i < count; ++i)
        m += "waypoint." + QByteArray::number(i) + "=1,0,N5" + QByteArray::number(i % 2) + " " +
             QByteArray::number(i % 60) + ".500,E1 " + QByteArray::number((i * 7) % 60) + ".250," +
             QByteArray::number(1000 + 10 * i) + ",,,,300,,0\r\nwaypointname." + QByteArray::number(i) + "=" +
             nameOf(i).toUtf8() + "\r\n";
    m += "[waypoint_path.1]\r\nid=5001\r\nwaypoint.0=1,0,N51 0.000,E1 0.000,500,,,,300,,0\r\nwaypointname.0=Alone\r\n";
    const QStringList pages = cards(m);
    ASSERT_GE(pages.size(), 4) << "three pages for path 5000 at least, one for 5001";

    const PlannedPath path = FlightPlanOf(m_mission).front();
    ASSERT_EQ(path.waypoints.size(), size_t(count));
    const QString header = QStringLiteral("# Name Lat Long Alt (ft) Speed (mph) Hdg Dist Leg ETA");
    std::vector<std::set<QString>> pageWords;
    for (qsizetype p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE(p);
        const QStringList lines = pages[p].split(u'\n');
        const bool last = p == pages.size() - 1;
        QStringList top;
        for (const QString &l : lines)
            if (!l.trimmed().isEmpty() && top.size() < 4)
                top << simplified(l);
        ASSERT_EQ(top.size(), 4) << pages[p].toStdString();
        EXPECT_EQ(top[0], QStringLiteral("Long Haul"));
        EXPECT_TRUE(top[1].startsWith(last ? QStringLiteral("Waypoint Path 1:5001") : QStringLiteral("Waypoint Path 0:5000")))
            << top[1].toStdString();
        EXPECT_TRUE(top[1].contains(QRegularExpression(QStringLiteral("Page \\d+ of \\d+$")))) << top[1].toStdString();
        EXPECT_EQ(top[2], last ? QStringLiteral("Flown by: Green Section (6002)")
                               : QStringLiteral("Flown by: Red Section (6000), Blue Section (6001)"));
        EXPECT_EQ(top[3], header) << "the header row, without a clock column for a mission without a time";
        const QStringList words = wordsOf(pages[p]);
        pageWords.emplace_back(words.begin(), words.end());
    }
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        const PlannedWaypoint &w = path.waypoints[size_t(i)];
        const QStringList name = wordsOf(nameOf(i));
        std::vector<qsizetype> holding;
        for (qsizetype p = 0; p < pages.size(); ++p)
            if (std::any_of(name.begin(), name.end(), [&](const QString &word) { return pageWords[size_t(p)].count(word); }))
                holding.push_back(p);
        ASSERT_EQ(holding.size(), 1u) << "the row's name is on exactly one page";
        const QString page = pages[holding[0]];
        for (const QString &word : name)
            EXPECT_TRUE(pageWords[size_t(holding[0])].count(word)) << word.toStdString() << " with its row";
        // The figures stand on the name's first line.
        const QString lat = QString(w.value).section(u',', 2, 2), lon = QString(w.value).section(u',', 3, 3);
        const QString figures = QStringList{lat, lon, w.altitude, QStringLiteral("186")}.join(u' ') + u' ' +
                                (w.hasLeg ? QStringList{w.heading, w.miles, w.legTime, w.eta}.join(u' ') : w.eta);
        bool found = false;
        for (const QString &l : page.split(u'\n')) {
            const QString s = simplified(l);
            if (s.startsWith(QString::number(i) + QStringLiteral(" Lake")) && s.endsWith(figures))
                found = true;
        }
        EXPECT_TRUE(found) << figures.toStdString() << " on the row of waypoint " << i << " in\n" << page.toStdString();
    }
}

// The clock column comes with a mission time that reads as a clock time, and gives the time of
// day at each waypoint: the start plus the ETA's whole minutes, past midnight too.
TEST_F(Kneeboard, ClockColumnOnlyForAClockTime)
{
    struct Case
    {
        QByteArray time;
        const char *clock; // at the four waypoints; "" for no column
    };
    const std::vector<Case> cases{
        {"12:00", "12:00 12:10 12:15 12:23"},
        {"1200", "12:00 12:10 12:15 12:23"},
        {"9:30", "09:30 09:40 09:45 09:53"},
        {" 0930 ", "09:30 09:40 09:45 09:53"},
        {"23:55", "23:55 00:05 00:10 00:18"},
        {"dawn", ""},
        {"", ""},
        {"25:00", ""},
        {"12:75", ""},
        {"12:00:00", ""},
    };
    // The flight plan's ETAs of the path: 0:00, 10:00, 15:00 and 23:02.
    const QStringList etas = QStringLiteral("0:00 10:00 15:00 23:02").split(u' ');
    for (const Case &c : cases) {
        SCOPED_TRACE(c.time.toStdString());
        const QStringList clock = QString::fromLatin1(c.clock).split(u' ', Qt::SkipEmptyParts);
        const QStringList pages = cards("[mission]\r\ntitle=Clock\r\ntime=" + c.time + "\r\n" + shortPath());
        ASSERT_EQ(pages.size(), 1);
        QStringList rows;
        QString header;
        for (const QString &l : pages[0].split(u'\n')) {
            const QString s = simplified(l);
            if (s.startsWith(QStringLiteral("# Name")))
                header = s;
            else if (s.contains(QRegularExpression(QStringLiteral("^\\d+ (Start|Turn|Cruise|Home) "))))
                rows << s;
        }
        ASSERT_EQ(rows.size(), 4) << pages[0].toStdString();
        EXPECT_EQ(header.endsWith(QStringLiteral(" ETA Clock")), !clock.isEmpty()) << header.toStdString();
        EXPECT_TRUE(header.endsWith(QStringLiteral(" Leg ETA")) || header.endsWith(QStringLiteral(" ETA Clock")));
        for (int i = 0; i < 4; ++i) {
            const QString tail = clock.isEmpty() ? etas[i] : etas[i] + u' ' + clock[i];
            EXPECT_TRUE(rows[i].endsWith(u' ' + tail)) << rows[i].toStdString() << " ends with " << tail.toStdString();
        }
    }
}

// A name too long for its column breaks at blanks only; past the row's lines it ends in "…"
// after its last whole word, and a word wider than the column alone is shortened with "…".
TEST_F(Kneeboard, NamesBreakOnlyAtBlanks)
{
    struct Case
    {
        QByteArray name;
        bool whole;         // every word on the card
        int shortened = -1; // the one word wider than the column, shortened while the words after it stay
    };
    const std::vector<Case> cases{
        {"Over the white cliffs of Dover", true},
        {"Over the white cliffs of Dover and home to tea with the squadron leader and his wife after the "
         "long flight back over the Channel",
         false},
        {"Pneumonoultramicroscopicsilicovolcanoconiosisairfieldandharbourbeyond", false},
        {"Alpha Pneumonoultramicroscopicsilicovolcanoconiosisairfield Bravo Charlie", false, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QStringList pages = cards("[mission]\r\ntitle=Names\r\n" + shortPath(c.name));
        ASSERT_EQ(pages.size(), 1);
        // The name's lines: from the row of waypoint 0 up to the row of waypoint 1.
        QStringList shown;
        bool in = false;
        for (const QString &l : pages[0].split(u'\n')) {
            const QString s = simplified(l);
            if (s.startsWith(QStringLiteral("0 ")))
                in = true;
            else if (s.startsWith(QStringLiteral("1 Turn")))
                break;
            if (!in || s.isEmpty())
                continue;
            // The name is the text before the latitude on the first line, the whole line after.
            shown += wordsOf(s.startsWith(QStringLiteral("0 ")) ? s.mid(2).section(QStringLiteral(" N50 "), 0, 0) : s);
        }
        const QStringList typed = wordsOf(QString::fromUtf8(c.name));
        ASSERT_FALSE(shown.isEmpty());
        if (c.shortened >= 0) {
            ASSERT_EQ(shown.size(), typed.size()) << shown.join(u' ').toStdString();
            for (qsizetype i = 0; i < typed.size(); ++i) {
                if (i != c.shortened) {
                    EXPECT_EQ(shown[i], typed[i]);
                    continue;
                }
                ASSERT_TRUE(shown[i].endsWith(kEllipsis)) << shown[i].toStdString();
                EXPECT_TRUE(typed[i].startsWith(shown[i].chopped(1))) << shown[i].toStdString();
            }
            continue;
        }
        if (c.whole) {
            EXPECT_EQ(shown, typed);
            continue;
        }
        // Whole words first, then one that ends in "…".
        ASSERT_TRUE(shown.back().endsWith(kEllipsis)) << shown.join(u' ').toStdString();
        QString lastWord = shown.back();
        lastWord.chop(1);
        const QStringList whole = shown.mid(0, shown.size() - 1);
        EXPECT_EQ(whole, typed.mid(0, whole.size())) << shown.join(u' ').toStdString();
        if (typed.size() > 1) {
            EXPECT_EQ(lastWord, typed[whole.size()]) << shown.join(u' ').toStdString();
            EXPECT_LT(whole.size() + 1, typed.size()) << "the name was cut short";
        } else {
            EXPECT_TRUE(typed[0].startsWith(lastWord) && lastWord.size() > 3 && lastWord.size() < typed[0].size())
                << lastWord.toStdString();
        }
    }
}

// Text typed into a number field does not push the other columns off the card: the cell is
// shortened with "…" and every column still stands on the page.
TEST_F(Kneeboard, AnOverlongFigureIsShortenedAndTheColumnsStayOnTheCard)
{
    QByteArray path = shortPath();
    path.replace("N51 0.000,E2 0.000,1000,", "N51 0.000,E2 0.000,angels twelve thousand feet or so as the leader says,");
    const QStringList pages = cards("[mission]\r\ntitle=Wide\r\ntime=12:00\r\n" + path);
    ASSERT_EQ(pages.size(), 1);
    const QString page = pages[0];
    EXPECT_TRUE(simplified(page).contains(QStringLiteral("# Name Lat Long Alt (ft) Speed (mph) Hdg Dist Leg ETA Clock")))
        << page.toStdString();
    bool found = false;
    for (const QString &l : page.split(u'\n')) {
        const QString s = simplified(l);
        if (s.startsWith(QStringLiteral("3 Home N51 0.000 E2 0.000 angels")))
            found = s.contains(kEllipsis + QStringLiteral(" 155 23:02 12:23")) && !s.contains(QStringLiteral("leader"));
    }
    EXPECT_TRUE(found) << page.toStdString();
}

// A speed typed as text is shown as typed, never turned into a figure it does not hold.
TEST_F(Kneeboard, ASpeedThatIsNoNumberIsShownAsTyped)
{
    QByteArray path = shortPath();
    path.replace("1500,,,,300,,0", "1500,,,,climb,,0");
    path.replace("1000,,,,250,,1", "1000,,,,fast,,1");
    const QStringList pages = cards("[mission]\r\ntitle=Typed\r\n" + path);
    ASSERT_EQ(pages.size(), 1);
    QString first, last;
    for (const QString &l : pages[0].split(u'\n')) {
        const QString s = simplified(l);
        if (s.startsWith(QStringLiteral("0 Start ")))
            first = s;
        if (s.startsWith(QStringLiteral("3 Home ")))
            last = s;
    }
    EXPECT_TRUE(first.contains(QStringLiteral(" 1500 climb "))) << first.toStdString();
    EXPECT_TRUE(last.contains(QStringLiteral(" 1000 fast"))) << last.toStdString();
}

} // namespace
