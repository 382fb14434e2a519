// Missions at the edges of what the editor meets, through the real windows: many keys, huge
// values and lines, many sections, very long and non-ASCII paths, a settings file that is not
// text. Each opens, browses and saves what the user edits, and changes nothing else. The
// sizes here are moderate; the largest cases are measured in limits_windows_bench.
#include "reliability_fixture.h"

#include "ui/window_links.h"
#include "support/current_mission.h"

#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QRandomGenerator>

using namespace brisca;
using namespace brisca::test;

namespace {

struct LimitCase
{
    const char *name;
    QByteArray (*make)();
};

const QByteArray kHead = "[mission]\r\ntitle=Limits\r\n";

QByteArray manyKeys()
{
    QByteArray b = kHead + "[unit.1]\r\nid=1001\r\n";
    for (int i = 0; i < 20000; ++i)
        b += "k" + QByteArray::number(i) + "=" + QByteArray::number(i) + "\r\n";
    return b + "points=25\r\n";
}

QByteArray hugeValue()
{
    // 1 MB in the field the window shows, and in a neighbouring key it does not.
    return kHead + "[unit.1]\r\nname=" + QByteArray(1 << 20, 'N') + "\r\npoints=25\r\nnote=" +
           QByteArray(1 << 20, 'v') + "\r\n";
}

QByteArray longLine()
{
    // A 4 MB line that is no key: kept byte for byte, never read as one.
    return kHead + QByteArray(4 << 20, 'x') + "\r\n[unit.1]\r\npoints=25\r\n";
}

QByteArray manySections()
{
    QByteArray b = kHead;
    for (int i = 0; i < 10000; ++i)
        b += "[unit." + QByteArray::number(i) + "]\r\nid=" + QByteArray::number(1000 + i) + "\r\npoints=25\r\n";
    return b;
}

QByteArray binaryMission()
{
    // Random bytes around one readable record: NULs, lone CRs and bytes above 127.
    QByteArray noise(64 * 1024, '\0');
    QRandomGenerator rng(7);
    for (char &c : noise)
        c = char(rng.bounded(256));
    return noise + "\r\n[unit.1]\r\npoints=25\r\n" + noise;
}

const LimitCase kCases[] = {
    {"20000 keys in the record", manyKeys},
    {"1 MB values", hugeValue},
    {"4 MB line", longLine},
    {"10000 unit sections", manySections},
    {"binary noise around the record", binaryMission},
};

class LimitTest : public ReliabilityTest, public ::testing::WithParamInterface<LimitCase>
{
};

TEST_P(LimitTest, UnitEditorBrowsesAndSavesOnlyTheEditedLine)
{
    const QByteArray bytes = GetParam().make();
    useMission(bytes);
    QWidget *w = open(windows::Unit);
    ASSERT_NE(w, nullptr);
    for (const char *n : {"9999", "0", "5000", "1"})
        typeIndex(w, QString::fromLatin1(n));
    ASSERT_EQ(box(w, "Points")->text(), QStringLiteral("25"));
    typeOver(box(w, "Points"), QStringLiteral("7"));
    click(w, QStringLiteral("cSave"));

    // Only the points line of unit.1 changed.
    QByteArray expected = bytes;
    const qsizetype section = expected.indexOf("[unit.1]\r\n");
    const qsizetype at = expected.indexOf("points=25", section);
    ASSERT_GE(at, 0);
    expected.replace(at, 9, "points=7");
    EXPECT_EQ(missionBytes(), expected);
    EXPECT_EQ(writes(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Reliability, LimitTest, ::testing::ValuesIn(kCases), [](const auto &info) {
    std::string n = info.param.name;
    for (char &c : n)
        if (!isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return n;
});

using PathLimitTest = ReliabilityTest;

TEST_F(PathLimitTest, AMissionBehindAPathOf4000CharactersIsEditedAndSaved)
{
    // Twenty folders of 199 characters: close to the system's 4096-byte path limit.
    QString folder = dir.path();
    while (folder.size() < 3980 - 200)
        folder += QLatin1Char('/') + QString(199, QLatin1Char('d'));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString name = folder + QLatin1Char('/') + QString(3990 - folder.size() - 5, QLatin1Char('m')) +
                         QStringLiteral(".mis");
    ASSERT_GE(name.size(), 3980);
    const QByteArray bytes = kHead + "[unit.1]\r\npoints=25\r\n";
    {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    ageFile(name);
    mission = name;
    MakeCurrent(name);
    QWidget *w = open(windows::Unit);
    typeIndex(w, QStringLiteral("1"));
    ASSERT_EQ(box(w, "Points")->text(), QStringLiteral("25"));
    typeOver(box(w, "Points"), QStringLiteral("7"));
    click(w, QStringLiteral("cSave"));
    EXPECT_EQ(readBytes(name), kHead + "[unit.1]\r\npoints=7\r\n");
}

TEST_F(PathLimitTest, NonAsciiFolderAndFileNamesAreEditedAndSaved)
{
    const QString folder = dir.file(QString::fromUtf8("Ärmelkanal – Dünkirchen ✈ 空"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString name = folder + QString::fromUtf8("/Überfall à l'aube ★.mis");
    const QByteArray bytes = "[mission]\r\ntitle=Aube\r\n[unit.1]\r\npoints=25\r\n";
    {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    ageFile(name);
    mission = name;
    MakeCurrent(name);
    QWidget *m = open(windows::Mission);
    EXPECT_EQ(box(m, "MTitle")->text(), QStringLiteral("Aube"));
    typeOver(box(m, "MTitle"), QStringLiteral("Aube "));
    // QTest types ASCII only; the accented letter comes as the key event a keyboard sends.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Eacute, Qt::NoModifier, QString::fromUtf8("é"));
    QApplication::sendEvent(box(m, "MTitle"), &press);
    click(m, QStringLiteral("cSave"));
    QWidget *w = open(windows::Unit);
    typeIndex(w, QStringLiteral("1"));
    typeOver(box(w, "Points"), QStringLiteral("7"));
    click(w, QStringLiteral("cSave"));
    // The title is stored in the file's own 8-bit code page.
    EXPECT_EQ(readBytes(name), "[mission]\r\ntitle=Aube \xe9\r\n[unit.1]\r\npoints=7\r\n");
}

// A settings file of random bytes: the catalogue lists fill with whatever reads as entries,
// nothing crashes, and the mission still saves what is typed.
TEST_F(PathLimitTest, ASettingsFileThatIsNotTextLeavesTheEditorsWorking)
{
    QByteArray noise(256 * 1024, '\0');
    QRandomGenerator rng(11);
    for (char &c : noise)
        c = char(rng.bounded(256));
    noise.insert(1000, "\r\n[runways]\r\nBIGG=Biggin Hill,,N51 19.848,E0 1.950,600,210,1200\r\n");
    appState().SettingsFile = dir.write(QStringLiteral("Brisca.ini"), noise);
    ageFile(appState().SettingsFile);
    useMission("[mission]\r\ntitle=t\r\n[runway.0]\r\nid=HAWK\r\n[unit_type.1]\r\nid=1101\r\n");

    QWidget *r = open(windows::Runway);
    ASSERT_NE(r, nullptr);
    auto *id = r->findChild<QComboBox *>(QStringLiteral("Id"));
    ASSERT_NE(id, nullptr);
    EXPECT_GE(id->findText(QStringLiteral("BIGG"), Qt::MatchStartsWith), 0);
    typeIndex(r, QStringLiteral("1"));
    typeIndex(r, QStringLiteral("0"));
    QWidget *t = open(windows::UnitTypes);
    ASSERT_NE(t, nullptr);
    typeIndex(t, QStringLiteral("1"));
    QWidget *u = open(windows::Unit);
    typeIndex(u, QStringLiteral("1"));
    typeOver(box(u, "Points"), QStringLiteral("7"));
    click(u, QStringLiteral("cSave"));
    EXPECT_EQ(missionBytes(), "[mission]\r\ntitle=t\r\n[runway.0]\r\nid=HAWK\r\n[unit_type.1]\r\nid=1101\r\n"
                              "[unit.1]\r\npoints=7\r\n");
    EXPECT_EQ(readBytes(appState().SettingsFile), noise) << "the settings file is only read";
}

} // namespace
