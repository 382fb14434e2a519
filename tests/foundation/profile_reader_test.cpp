// ProfileReader::forEachKey, which walks a section once instead of looking each key up: every
// key name in file order, each with exactly the value a read of that name gives.
#include "foundation/profile_cache.h"
#include "foundation/profile_store.h"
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

} // namespace
