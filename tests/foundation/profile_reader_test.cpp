// ProfileReader::forEachKey, which walks a section once instead of looking each key up: every
// key name in file order, each with exactly the value a read of that name gives. And names as
// a read finds them: ASCII letters in either case, eight bytes at a time for long names.
#include "store/profile_cache.h"
#include "store/profile_store.h"
#include "support/temp_files.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <climits>
#include <utility>
#include <vector>

using namespace brisca;
using namespace Qt::Literals::StringLiterals;

namespace {

using Pairs = std::vector<std::pair<QString, QString>>;

Pairs walked(const ProfileReader &reader, const QString &section)
{
    Pairs out;
    reader.forEachKey(section, [&](QByteArrayView name, QByteArrayView value) {
        out.emplace_back(reader.decode(name, INT_MAX), reader.decode(value));
    });
    return out;
}

// The pairs of names a read can ask for: "" asks for the key list instead.
Pairs named(Pairs pairs)
{
    std::erase_if(pairs, [](const auto &p) { return p.first.isEmpty(); });
    return pairs;
}

// What the single-key reads give for the same section: its key list, then each name read.
Pairs read(const ProfileReader &reader, const QString &section)
{
    Pairs out;
    QString list = reader.read(section, u"", u"", INT_MAX);
    list.chop(1); // the closing NUL
    if (list.isEmpty())
        return out;
    for (const QString &name : list.split(QChar(u'\0')))
        if (!name.isEmpty())
            out.emplace_back(name, reader.read(section, name, u"", INT_MAX));
    return out;
}

// A small section and a large one (large ones are searched through a name table), each with
// names repeated in another case or with blanks, quoted values, comments and odd lines.
QByteArray fixture()
{
    QByteArray m = "[small]\r\n"
                   "a=1\r\n"
                   "A = 2\r\n"
                   "b= \"quoted\" \r\n"
                   "  c  =  x y  \r\n"
                   ";a=comment\r\n"
                   "no equals sign\r\n"
                   "=nameless\r\n"
                   "d='\r\n"
                   "B=3\r\n"
                   "=second nameless\r\n"
                   "[large]\r\n";
    for (int i = 0; i < 40; ++i)
        m += "key." + QByteArray::number(i) + "=v" + QByteArray::number(i) + "\r\n";
    m += "KEY.7 =again\r\nkey.0=again\r\n  key.39\t= again\r\n";
    m += "[SMALL]\r\nz=in the second section of the name\r\n[empty]\r\n";
    return m;
}

TEST(ProfileReaderWalk, GivesEachNameWithTheValueItsReadGives)
{
    test::TempDir dir;
    const QString path = dir.write(QStringLiteral("walk.mis"), fixture());
    test::ageFile(path);
    ProfileCache::instance().clear();
    const ProfileReader reader(path);

    const Pairs small = walked(reader, QStringLiteral("small"));
    const Pairs expected = {{u"a"_s, u"1"_s},        {u"A"_s, u"1"_s},  {u"b"_s, u"quoted"_s},
                            {u"c"_s, u"x y"_s},      {u""_s, u"nameless"_s}, {u"d"_s, u"'"_s},
                            {u"B"_s, u"quoted"_s},   {u""_s, u"nameless"_s}};
    EXPECT_EQ(small, expected);
    for (const char *section : {"small", "SMALL", " small ", "large", "empty", "none"}) {
        SCOPED_TRACE(section);
        EXPECT_EQ(named(walked(reader, QString::fromLatin1(section))), read(reader, QString::fromLatin1(section)));
    }
    const Pairs large = walked(reader, QStringLiteral("large"));
    ASSERT_EQ(large.size(), 43u);
    EXPECT_EQ(large[40], std::make_pair(u"KEY.7"_s, u"v7"_s));
    EXPECT_EQ(large[41], std::make_pair(u"key.0"_s, u"v0"_s));
    EXPECT_EQ(large[42], std::make_pair(u"key.39"_s, u"v39"_s));
}

TEST(ProfileReaderWalk, SeesTheEditsOfAnOpenBatch)
{
    test::TempDir dir;
    const QString path = dir.write(QStringLiteral("walk.mis"), fixture());
    test::ageFile(path);
    ProfileCache::instance().clear();
    WriteBatch batch(QStringLiteral("Edit"));
    ASSERT_EQ(WriteProfileString(path, u"small", u"b", u"changed"), 1);
    ASSERT_EQ(WriteProfileString(path, u"small", u"new", u"added"), 1);
    ASSERT_EQ(WriteProfileString(path, u"large", u"key.3", u"changed"), 1);
    ASSERT_EQ(DeleteProfileKey(path, u"small", u"a"), 1);
    const ProfileReader reader(path);
    const Pairs small = walked(reader, QStringLiteral("small"));
    const Pairs expected = {{u"A"_s, u"2"_s},       {u"b"_s, u"changed"_s}, {u"c"_s, u"x y"_s},
                            {u""_s, u"nameless"_s}, {u"d"_s, u"'"_s},       {u"B"_s, u"changed"_s},
                            {u""_s, u"nameless"_s}, {u"new"_s, u"added"_s}};
    EXPECT_EQ(small, expected);
    for (const char *section : {"small", "large"}) {
        SCOPED_TRACE(section);
        EXPECT_EQ(named(walked(reader, QString::fromLatin1(section))), read(reader, QString::fromLatin1(section)));
    }
    batch.finish();
}

// Long names are compared eight bytes at a time: the letters at both ends of A to Z fold, the
// characters just outside that range and letters above 0x7F do not. Each odd character comes
// after a common first letter, as a search that looks at the first letter alone would pass it.
TEST(ProfileReaderNames, LongNamesMatchWithoutRegardToTheCaseOfAsciiLettersOnly)
{
    QByteArray file = "[ZZZZZZZZ]\r\n"
                      "AAAAAAAA=eight A\r\n"
                      "AZazAZazAZ=ten\r\n"
                      "x```````=grave\r\n"
                      "x{{{{{{{=brace\r\n"
                      "x\xC1\xC1\xC1\xC1\xC1\xC1\xC1=acute\r\n"
                      "[AAAAAAAAZ]\r\n"
                      "z=nine\r\n"
                      "[Large.ZZZZZZZZ]\r\n";
    // More keys than a section is searched in order for: these are found through a name table.
    for (int i = 0; i < 30; ++i)
        file += "ZAZAZAZA." + QByteArray::number(i) + "=v" + QByteArray::number(i) + "\r\n";
    test::TempDir dir;
    const QString path = dir.write(QStringLiteral("names.mis"), file);
    test::ageFile(path);
    ProfileCache::instance().clear();
    const ProfileReader reader(path);

    const struct
    {
        const char16_t *section, *key;
        const char16_t *value; // "-" is the default: no such key
    } cases[] = {
        {u"zzzzzzzz", u"aaaaaaaa", u"eight A"},
        {u"ZZZZZZZZ", u"AAAAAAAA", u"eight A"},
        {u"zZzZzZzZ", u"aAaAaAaA", u"eight A"},
        {u"zzzzzzzz", u"azAZazAZaz", u"ten"},
        {u"aaaaaaaaz", u"Z", u"nine"},
        {u"large.zzzzzzzz", u"zazazaza.7", u"v7"},
        {u"LARGE.ZZZZZZZZ", u"zAzAzAzA.29", u"v29"},
        // Just below A and just past Z: '@' is no '`', '[' no '{'.
        {u"zzzzzzzz", u"x```````", u"grave"},
        {u"zzzzzzzz", u"x@@@@@@@", u"-"},
        {u"zzzzzzzz", u"x{{{{{{{", u"brace"},
        {u"zzzzzzzz", u"x[[[[[[[", u"-"},
        // \xC1 and \xE1 (A and a with an acute) differ only in bit 0x20, but they are no ASCII letters.
        {u"zzzzzzzz", u"x\u00C1\u00C1\u00C1\u00C1\u00C1\u00C1\u00C1", u"acute"},
        {u"zzzzzzzz", u"x\u00E1\u00E1\u00E1\u00E1\u00E1\u00E1\u00E1", u"-"},
    };
    for (const auto &c : cases) {
        const QString section = QString::fromUtf16(c.section), key = QString::fromUtf16(c.key);
        SCOPED_TRACE((section + u' ' + key).toStdString());
        EXPECT_EQ(reader.read(section, key, u"-"), QString::fromUtf16(c.value));
    }

    // A write finds the same key: its line changes, and no second section or key is added.
    ASSERT_EQ(WriteProfileString(path, u"zzzzzzzz", u"aaaaaaaa", u"changed"), 1);
    ASSERT_EQ(WriteProfileString(path, u"large.zzzzzzzz", u"zazazaza.3", u"changed"), 1);
    QByteArray expected = file;
    expected.replace("AAAAAAAA=eight A", "AAAAAAAA=changed").replace("ZAZAZAZA.3=v3", "ZAZAZAZA.3=changed");
    EXPECT_EQ(test::readBytes(path), expected);
}

} // namespace
