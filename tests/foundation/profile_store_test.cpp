// Profile files in, one call, the value or the file's bytes out: the reading and writing
// rules the simulator's own profile functions follow.
#include "store/profile_cache.h"
#include "store/profile_notifier.h"
#include "store/profile_store.h"
#include "support/fake_probe.h"
#include "support/scripted_dialogs.h"
#include "support/temp_files.h"
#include "support/current_mission.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <array>
#include <vector>

using namespace brisca;
using brisca::test::FakeProbe;
using brisca::test::ScriptedDialogs;
using brisca::test::TempDir;
using brisca::test::readBytes;

namespace {

// Reads its argument as UTF-8, so "\xC3\xA9" in a table becomes the one character U+00E9. File
// contents in the tables are QByteArrays instead and reach the disk byte for byte.
QString S(const char *s) { return QString::fromUtf8(s); }
// S cannot make this string, since fromUtf8 on a char pointer stops at the first NUL. Expected key
// and section lists are therefore put together from S parts with nul() after each name.
QString nul() { return QString(QChar(u'\0')); }

// Base of the tests below. ProfileCache is one instance for the whole process, so it is emptied
// before and after each test; otherwise a file cached by one test could answer or be counted in
// the next. GoogleTest builds a new fixture per test, which gives each its own folder and restarts
// the file counter at 0.
class ProfileStoreTest : public ::testing::Test
{
protected:
    void SetUp() override { ProfileCache::instance().clear(); }
    void TearDown() override
    {
        ProfileCache::instance().clear();
        ResetAppState();
    }
    // A fresh file per case, so no cached copy can stand in for the disk.
    QString file(const QByteArray &bytes)
    {
        // The counter is raised before the name is made, so the files are f1.mis, f2.mis and so
        // on. Two calls in one test never share a path, even for equal bytes.
        const QString p = dir.write(QStringLiteral("f%1.mis").arg(++n), bytes);
        // Tests about how recent a file's time is write through dir.write instead, which leaves
        // out this step.
        brisca::test::ageFile(p);
        return p;
    }
    // Takes char pointers, so a name or default given here cannot hold a NUL; tests that need one
    // call ReadProfileString themselves. An empty key asks for the section's key list rather than
    // for a value.
    QString read(const QString &path, const char *section, const char *key, const char *def = "",
                 int buffer = kMissionBuffer)
    {
        return ReadProfileString(path, S(section), S(key), S(def), buffer);
    }
    TempDir dir;
    int n = 0;
};

// One file and one read of it. The file is a QByteArray because rows hold bytes that are no UTF-8,
// and NULs, for which the length must be given. The other strings go through S. A default that
// differs from the expected value shows that an empty value was found and not replaced.
struct ReadCase {
    const char *what;
    QByteArray file;
    const char *section;
    const char *key;
    const char *def;
    const char *expected;
};

TEST_F(ProfileStoreTest, ReadsValuesByTheProfileRules)
{
    // Rows differ in one rule at a time, so a failing row names the rule that broke. Where a row
    // expects the default, it is a text such as "d" or "dflt" that the file does not contain as a
    // value, which tells "not found" apart from "found empty".
    const ReadCase cases[] = {
        {"plain", "[a]\r\nk=v\r\n", "a", "k", "", "v"},
        {"LF line ends", "[a]\nk=v\nj=w\n", "a", "j", "", "w"},
        {"CR-only line ends", "[a]\rk=v\rj=w\r", "a", "j", "", "w"},
        {"mixed line ends", "[a]\r\nk=v\rj=w\nl=x", "a", "l", "", "x"},
        {"blanks trimmed around the line and the value", " \t[a] \r\n\t k \t= \t v w \x1a\r\n", "a", "k", "", "v w"},
        {"vertical tab and form feed are blanks", "[a]\r\n\x0bk=\x0cv\x0b\r\n", "a", "k", "", "v"},
        {"comment line is no key", "[a]\r\n;k=v\r\n", "a", ";k", "d", "d"},
        {"hash starts no comment", "[a]\r\n#x=1\r\n", "a", "#x", "", "1"},
        {"semicolon inside a value", "[a]\r\nk=v ; not a comment\r\n", "a", "k", "", "v ; not a comment"},
        {"header name trimmed", "[ unit.0 ]\r\nid=7\r\n", "unit.0", "id", "", "7"},
        {"name runs to the last bracket", "[a]b]\r\nk=v\r\n", "a]b", "k", "", "v"},
        {"text after the bracket ignored", "[a] trailing\r\nk=v\r\n", "a", "k", "", "v"},
        {"empty section name", "[]\r\nk=v\r\n", "", "k", "", "v"},
        {"bracket without closing is a key line", "[a]\r\n[b=1\r\n", "a", "[b", "", "1"},
        {"line without equals gives the default", "[a]\r\nk\r\n", "a", "k", "dflt", "dflt"},
        {"lines before the first section are unreadable", "k=v\r\n[a]\r\n", "", "k", "d", "d"},
        {"section and key names ignore case", "[Mission]\r\nTitle=x\r\n", "mISSION", "TITLE", "", "x"},
        {"blanks around the requested name ignored", "[a]\r\nk=v\r\n", " a ", "\tk ", "", "v"},
        {"first of duplicate sections", "[a]\r\nk=1\r\n[A]\r\nk=2\r\nj=3\r\n", "a", "j", "d", "d"},
        {"first of duplicate keys", "[a]\r\nk=1\r\nK=2\r\n", "a", "k", "", "1"},
        {"double quotes removed", "[a]\r\nk=\"val2\"\r\n", "a", "k", "", "val2"},
        {"one pair only", "[a]\r\nk=''x''\r\n", "a", "k", "", "'x'"},
        {"lone quote stays", "[a]\r\nk=\"\r\n", "a", "k", "", "\""},
        {"mismatched quotes stay", "[a]\r\nk=\"abc'\r\n", "a", "k", "", "\"abc'"},
        {"empty quotes read empty", "[a]\r\nk=\"\"\r\n", "a", "k", "d", ""},
        {"quotes inside blanks", "[a]\r\nk=  \"v \"  \r\n", "a", "k", "", "v "},
        {"empty value is not the default", "[a]\r\nk=\r\n", "a", "k", "d", ""},
        {"missing key gives the default", "[a]\r\nk=v\r\n", "a", "x", "dflt", "dflt"},
        {"missing section gives the default", "[a]\r\nk=v\r\n", "b", "k", "dflt", "dflt"},
        {"default loses its trailing blanks", "[a]\r\n", "a", "k", "  d  \t", "  d"},
        {"no final line break", "[a]\r\nk=v", "a", "k", "", "v"},
        {"UTF-8 byte-order mark is no part of the first line", "\xEF\xBB\xBF[a]\r\nk=v\r\n", "a", "k", "", "v"},
        {"bytes are Windows-1252", "[a]\r\nk=caf\xE9 \x80\r\n", "a", "k", "", "caf\xC3\xA9 \xE2\x82\xAC"},
        {"value after a NUL line", QByteArray("[a]\r\nx=\0\0\r\nk=v\r\n", 15), "a", "k", "", "v"},
    };
    for (const ReadCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Both sides are compared as characters, not bytes: in the Windows-1252 row the file's
        // single byte E9 must equal the two UTF-8 bytes C3 A9 of the expected text, and byte 80
        // the three bytes of the euro sign.
        EXPECT_EQ(read(file(c.file), c.section, c.key, c.def), S(c.expected));
    }
}

TEST_F(ProfileStoreTest, CrOnlyFileReadsLikeCrLf)
{
    const QByteArray crlf = "[a]\r\nk=1\r\n;c\r\nj=2\r\n[b]\r\nx=3\r\n";
    QByteArray cr = crlf;
    // Leaves lone CRs as the only line ends. A reader that split at LF alone would see the whole
    // file as one line.
    cr.replace("\r\n", "\r");
    const QString p1 = file(crlf), p2 = file(cr);
    // The empty key asks for the key list, which leaves the comment line out: k and j, each
    // followed by a NUL.
    EXPECT_EQ(ReadProfileString(p1, u"a", u"", u"", 1024), ReadProfileString(p2, u"a", u"", u"", 1024));
    EXPECT_EQ(ReadProfileSectionNames(p1, 1024), ReadProfileSectionNames(p2, 1024));
    // The two comparisons above would also hold if both files read as empty. This read from the
    // second section shows that the CR file was really split into lines.
    EXPECT_EQ(read(p2, "b", "x"), QStringLiteral("3"));
}

TEST_F(ProfileStoreTest, Utf16FileIsReadAsUtf16)
{
    const QString text = S("[a]\r\nk=\xC3\xA9t\xC3\xA9\r\n");
    // The mark FF FE announces little-endian UTF-16, so the loop below appends the low byte of
    // each character first: U+00E9 becomes E9 00.
    QByteArray bytes("\xFF\xFE");
    for (QChar c : text)
        bytes.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    const QString p = file(bytes);
    EXPECT_EQ(read(p, "a", "k"), S("\xC3\xA9t\xC3\xA9"));
    // Writing keeps it UTF-16 with its mark.
    ASSERT_EQ(WriteProfileString(p, u"a", u"j", u"\u00fc"), 1);
    const QByteArray out = readBytes(p);
    EXPECT_TRUE(out.startsWith("\xFF\xFE"));
    // Five characters of two bytes each: j, =, U+00FC, CR and LF. The length 10 must be given,
    // since the literal has a NUL after its first byte. The line break has to be two bytes per
    // character too, or what follows it would be out of step.
    EXPECT_TRUE(out.endsWith(QByteArray("j\0=\0\xFC\0\r\0\n\0", 10)));
}

// A buffer size counts the closing NUL, so a value has room for one character less: 1024 gives
// 1023 and 64 gives 63. A cut list loses one more, as the cases further down show.
TEST_F(ProfileStoreTest, ValuesAndListsAreCutToTheBuffer)
{
    const QByteArray longValue(1500, 'x');
    const QString p = file("[a]\r\nk=" + longValue + "\r\n");
    EXPECT_EQ(read(p, "a", "k").size(), 1023);
    EXPECT_EQ(read(p, "a", "k", "", 64).size(), 63);
    // The same 1500 characters come back whole here, so the cut at 1023 above belongs to the
    // default buffer and not to the stored copy of the file.
    EXPECT_EQ(read(p, "a", "k", "", kSettingsBuffer).size(), 1500);
    // The default is cut by the same limit as a value from the file.
    EXPECT_EQ(read(p, "a", "missing", longValue.constData()).size(), 1023);

    const QString list = file("[s]\r\nname1=a\r\n;skip=me\r\nnot a key\r\nname2=b\r\nname4=c\r\n");
    // A list that is cut holds the buffer size less two: 16 leaves 14 characters, which are name1
    // and name2 with their NULs (12) and the first two letters of name4. The comment and the line
    // without an equals sign are not listed.
    EXPECT_EQ(read(list, "s", "", "", 16), S("name1") + nul() + S("name2") + nul() + S("na"));
    // The literal key name NULL asks for the list just as an empty key does.
    EXPECT_EQ(read(list, "s", "NULL", "", 1024),
              S("name1") + nul() + S("name2") + nul() + S("name4") + nul());
    // The 18 characters of the list and the closing NUL fill 19 exactly: that counts as cut,
    // as the platform counts it; one more place and the list comes back whole.
    EXPECT_EQ(read(list, "s", "", "", 20).size(), 18);
    EXPECT_EQ(read(list, "s", "", "", 19), S("name1") + nul() + S("name2") + nul() + S("name4"));
    // One place less than the case above, so one character less: 18 - 2 = 16, which cuts into
    // name4.
    EXPECT_EQ(read(list, "s", "", "", 18).size(), 16);
    // The section list counts alike: 27 characters in a buffer of 28 come back as 26.
    const QString sections = file("[mission]\r\n[unit_type.0]\r\n[unit.0]\r\n");
    // The list is 7 + 11 + 6 characters of names and three NULs, 27 in all. With the closing NUL
    // it needs 28, and a buffer of 29 is the smallest that does not count as cut.
    EXPECT_EQ(ReadProfileSectionNames(sections, 29).size(), 27);
    EXPECT_EQ(ReadProfileSectionNames(sections, 28), S("mission") + nul() + S("unit_type.0") + nul() + S("unit.0"));
    // The default also stands in for the key list of a section that does not exist.
    EXPECT_EQ(read(list, "absent", "", "dflt"), S("dflt"));
    EXPECT_EQ(read(file("[a]\r\n=v\r\n"), "a", ""), nul()) << "a key with an empty name is listed";
    // The line before the first header belongs to no section and adds nothing. The header with an
    // empty name adds an empty entry, seen as two NULs in a row after "a".
    EXPECT_EQ(ReadProfileSectionNames(file("x=1\r\n[a]\r\n[]\r\n[B c]\r\n"), 1024),
              S("a") + nul() + nul() + S("B c") + nul());
}

// One write and the complete bytes expected afterwards, so that a change anywhere else in the file
// fails the row as well.
struct WriteCase {
    const char *what;
    QByteArray before;
    const char *section;
    const char *key;
    const char *value;
    QByteArray after;
};

TEST_F(ProfileStoreTest, WritesChangeOnlyWhatTheyMust)
{
    // The rules that decide where a line goes: a known key has its value replaced in place, a new
    // key follows the last key line of its section or else the header, and a new section goes to
    // the end. A missing final line break is added before anything is appended, but not when the
    // last value is merely replaced.
    const WriteCase cases[] = {
        {"existing key keeps everything up to its equals sign", "; head\r\n[a]\r\n  K = old  \r\n\r\n[b]\r\nk=1\r\n",
         "A", "k", "new", "; head\r\n[a]\r\n  K =new\r\n\r\n[b]\r\nk=1\r\n"},
        {"new key after the last key line of its section",
         "[a]\r\nk=1\r\n\r\n; about b\r\n[b]\r\nk=2\r\n", "a", "j", "v",
         "[a]\r\nk=1\r\nj=v\r\n\r\n; about b\r\n[b]\r\nk=2\r\n"},
        {"new key right after the header of an empty section", "[a]\r\n; note\r\n\r\n[b]\r\n", "a", "j", "v",
         "[a]\r\nj=v\r\n; note\r\n\r\n[b]\r\n"},
        {"second new key after the first", "[a]\r\nk=1\r\n;c\r\n", "a", "j", "v", "[a]\r\nk=1\r\nj=v\r\n;c\r\n"},
        {"new section at the end without a blank line", "[a]\r\nk=1\r\n", "b", "j", "v",
         "[a]\r\nk=1\r\n[b]\r\nj=v\r\n"},
        {"line break added before a new section", "[a]\r\nk=1", "b", "j", "v", "[a]\r\nk=1\r\n[b]\r\nj=v\r\n"},
        {"line break added before a new key at the end", "[a]\r\nk=1", "a", "j", "v", "[a]\r\nk=1\r\nj=v\r\n"},
        {"new lines use the file's line break", "[a]\nk=1\n", "b", "j", "v", "[a]\nk=1\n[b]\nj=v\n"},
        {"CR-only file stays CR-only", "[a]\rk=1\r", "a", "j", "v", "[a]\rk=1\rj=v\r"},
        // A CR-ended new line before an LF line would make one CR LF break with it.
        {"new CR line before a blank LF line keeps the blank line", "[x]\r[a]\nk=1\n\n;c", "a", "j", "v",
         "[x]\r[a]\nk=1\nj=v\r\n\n;c"},
        {"new CR line in an empty section before a blank LF line", "[x]\r[a]\n\n;c", "a", "j", "v",
         "[x]\r[a]\nj=v\r\n\n;c"},
        {"value written as given, blanks and quotes too", "[a]\r\nk=1\r\n", "a", "k", " \"x\" ",
         "[a]\r\nk= \"x\" \r\n"},
        {"empty value keeps the key", "[a]\r\nk=1\r\n", "a", "k", "", "[a]\r\nk=\r\n"},
        {"bytes before the first section and NULs survive", QByteArray("junk\0\r\n[a]\r\nx=\0\r\nk=1\r\n", 23),
         "a", "k", "2", QByteArray("junk\0\r\n[a]\r\nx=\0\r\nk=2\r\n", 23)},
        {"first of duplicate keys is written", "[a]\r\nk=1\r\nk=2\r\n", "a", "K", "3", "[a]\r\nk=3\r\nk=2\r\n"},
        {"first of duplicate sections is written", "[a]\r\nk=1\r\n[a]\r\n", "a", "j", "v",
         "[a]\r\nk=1\r\nj=v\r\n[a]\r\n"},
        {"key at the end without a line break", "[a]\r\nk=1", "a", "k", "22", "[a]\r\nk=22"},
        {"byte-order mark kept", "\xEF\xBB\xBF[a]\r\nk=1\r\n", "a", "k", "2", "\xEF\xBB\xBF[a]\r\nk=2\r\n"},
        {"text stored as Windows-1252", "[a]\r\n", "a", "k", "caf\xC3\xA9 \xE2\x82\xAC", "[a]\r\nk=caf\xE9 \x80\r\n"},
        {"empty file", "", "a", "k", "v", "[a]\r\nk=v\r\n"},
    };
    for (const WriteCase &c : cases) {
        SCOPED_TRACE(c.what);
        const QString p = file(c.before);
        EXPECT_EQ(WriteProfileString(p, S(c.section), S(c.key), S(c.value)), 1);
        EXPECT_EQ(readBytes(p), c.after);
        // Without this the read below could be answered from the copy in memory that the write has
        // just changed, and would say nothing about how the written bytes parse.
        ProfileCache::instance().clear();
        // Values with outer blanks or an opening double quote are left out, since a read trims
        // blanks and strips a pair of quotes. The value ' "x" ' has 5 characters but 3 once
        // trimmed, so it is skipped; it would read back as x. The empty value passes, 0 against 0.
        if (QByteArray(c.value).trimmed().size() == qsizetype(strlen(c.value)) && !QByteArray(c.value).startsWith('"')) {
            EXPECT_EQ(read(p, c.section, c.key), S(c.value)) << "read back";
        }
    }
}

// A file that does not exist has no line break to copy, so CR LF is used. The second write finds
// the new file and appends its section to it.
TEST_F(ProfileStoreTest, MissingFileIsCreatedWithCrLf)
{
    const QString p = dir.file(QStringLiteral("new.mis"));
    EXPECT_EQ(WriteProfileString(p, u"mission", u"title", u"T"), 1);
    EXPECT_EQ(WriteProfileString(p, u"unit.0", u"id", u"1000"), 1);
    EXPECT_EQ(readBytes(p), QByteArray("[mission]\r\ntitle=T\r\n[unit.0]\r\nid=1000\r\n"));
}

TEST_F(ProfileStoreTest, RefusedWritesLeaveTheFileAlone)
{
    const QByteArray original = "[a]\r\nk=1\r\n";
    const QString p = file(original);
    // A line break inside a value would end the line early and turn the rest into a line of its
    // own, so CR, LF and both together are refused.
    for (const char *bad : {"x\ry", "x\ny", "\r\n"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(WriteProfileString(p, u"a", u"k", S(bad)), 0);
    }
    EXPECT_EQ(WriteProfileString(p, u"a", u"k", QString(QChar(u'\0'))), 0);
    EXPECT_EQ(WriteProfileString(p, u"a", u"k", u"\u4e2d"), 0) << "no such character in Windows-1252";
    EXPECT_EQ(WriteProfileString(p, u"a", u"x=y", u"1"), 0) << "would read back as another key";
    EXPECT_EQ(WriteProfileString(p, u"a\nb", u"k", u"1"), 0);
    // An empty key means "list the keys" to a read, so a value stored under it could not be asked
    // for.
    EXPECT_EQ(WriteProfileString(p, u"a", u"", u"1"), 0);
    EXPECT_EQ(readBytes(p), original);
    // A refusal has to come before the copy in memory is edited. Otherwise reads would show a
    // value that the disk does not have.
    EXPECT_EQ(read(p, "a", "k"), S("1")) << "the cached copy was not changed either";

    EXPECT_EQ(WriteProfileString(QString(), u"a", u"k", u"1"), 0);
    // A missing file is created, but a missing folder is not; the next check makes sure that no
    // folder was left behind by the attempt.
    EXPECT_EQ(WriteProfileString(dir.file(QStringLiteral("no/such/folder.mis")), u"a", u"k", u"1"), 0);
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("no"))));

    // Read-only refuses even for root, who could write it anyway.
    ASSERT_TRUE(QFile::setPermissions(p, brisca::test::kModeReadOnly));
    // The refusal rests on the file's mode and not on a failed open, because an open for writing
    // would succeed for root.
    EXPECT_EQ(WriteProfileString(p, u"a", u"k", u"2"), 0);
    EXPECT_EQ(readBytes(p), original);

    // A folder in the file's place.
    const QString folder = dir.file(QStringLiteral("folder.mis"));
    ASSERT_TRUE(QDir().mkdir(folder));
    EXPECT_EQ(WriteProfileString(folder, u"a", u"k", u"1"), 0);
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

// A write keeps all the other lines of the file, which takes having read them. If a file that
// cannot be read were treated like one that is missing, the write would replace its contents with
// just the new section and key.
TEST_F(ProfileStoreTest, UnreadableFileIsNeverOverwritten)
{
    const QString p = file("[a]\r\nk=1\r\n");
    // Leaves the file writable but not readable, so that opening it for writing would succeed.
    ASSERT_TRUE(QFile::setPermissions(p, QFileDevice::WriteOwner));
    // Where the open succeeds despite the mode, the situation under test cannot be set up, so the
    // test is skipped instead of failing.
    if (QFile probe(p); probe.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "root reads every file";
    EXPECT_EQ(WriteProfileString(p, u"a", u"k", u"2"), 0);
    // Read permission is given back so that the test itself can look at the bytes.
    QFile::setPermissions(p, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(readBytes(p), QByteArray("[a]\r\nk=1\r\n"));
}

TEST_F(ProfileStoreTest, SameValueDoesNotTouchTheFile)
{
    const QString p = file("[a]\r\nk=v\r\n");
    // Two separate signs that the disk was left alone: the cache's count of file writes, and the
    // file's own time. The call still returns 1, since the file holds the value asked for.
    const auto before = ProfileCache::instance().counters().writes;
    const QFileInfo info(p);
    const auto mtime = info.lastModified();
    EXPECT_EQ(WriteProfileString(p, u"a", u"k", u"v"), 1);
    EXPECT_EQ(ProfileCache::instance().counters().writes, before);
    // A new QFileInfo is needed here because the first one keeps what it has looked up and would
    // return the old time whatever happened.
    EXPECT_EQ(QFileInfo(p).lastModified(), mtime);
}

TEST_F(ProfileStoreTest, PermissionsSurviveAWrite)
{
    const QString p = file("[a]\r\nk=v\r\n");
    // Group read without group write is unlikely to be what a newly created file gets, so a write
    // that replaced the file without copying its mode would show.
    const QFileDevice::Permissions mode =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(p, mode));
    ASSERT_EQ(WriteProfileString(p, u"a", u"k", u"w"), 1);
    ASSERT_TRUE(QFileInfo::exists(p));
    // QFile::permissions can also report flags for the current user, which are not part of the
    // mode that was set, so both sides are compared under the mask.
    EXPECT_EQ(QFile::permissions(p) & brisca::test::kModeBits, mode);
}

// Putting a new file in the place of the path given would turn the link into a plain file and
// leave the real one at k=1. The two checks at the end cover one of these each.
TEST_F(ProfileStoreTest, WriteThroughALinkChangesTheFileItPointsAt)
{
    const QString real = file("[a]\r\nk=1\r\n");
    const QString link = dir.file(QStringLiteral("link.mis"));
    ASSERT_TRUE(QFile::link(real, link));
    ASSERT_EQ(WriteProfileString(link, u"a", u"k", u"2"), 1);
    EXPECT_TRUE(QFileInfo(link).isSymLink()) << "the link stays a link";
    EXPECT_EQ(readBytes(real), QByteArray("[a]\r\nk=2\r\n"));
}

TEST_F(ProfileStoreTest, ChangeBehindTheCachesBackIsSeen)
{
    // Same size, and a file system that shows the same times and inode after the rewrite
    // (as coarse ones do within a second): only the content tells.
    FakeProbe probe;
    const QString p = dir.write(QStringLiteral("live.mis"), "[a]\r\nk=1\r\n");
    const qint64 second = 1'700'000'000'000'000'000;
    probe.freeze(p, second);
    // The frozen time is a whole second and the clock stands 0.3 s after it. That is within the
    // two seconds during which a whole-second time does not prove that a file is unchanged, so the
    // next check has to compare the bytes.
    probe.wall = second + 300'000'000;
    EXPECT_EQ(read(p, "a", "k"), S("1"));
    dir.write(QStringLiteral("live.mis"), "[a]\r\nk=2\r\n");
    const auto checks = ProfileCache::instance().counters().contentChecks;
    // Stands for the start of a new user action. The reads in these tests that must notice a
    // change made from outside come after such a call.
    BeginAction();
    EXPECT_EQ(read(p, "a", "k"), S("2"));
    EXPECT_EQ(ProfileCache::instance().counters().contentChecks, checks + 1) << "seen by comparing the content";
    // The second half relies on the real identity of its files, so the frozen times and the set
    // clock are taken away first.
    probe.thaw(p);
    probe.wall = -1;

    // An old file replaced by another of the same size: its identity changes.
    const QString q = file("[a]\r\nk=1\r\n");
    EXPECT_EQ(read(q, "a", "k"), S("1"));
    const QString other = dir.write(QStringLiteral("other"), "[a]\r\nk=3\r\n");
    brisca::test::ageFile(other);
    // QFile::rename does not overwrite an existing file, so the old one has to go first.
    ASSERT_TRUE(QFile::remove(q));
    ASSERT_TRUE(QFile::rename(other, q));
    BeginAction();
    EXPECT_EQ(read(q, "a", "k"), S("3"));

    // Once the file has been deleted, the cached value 3 must not be served any more; the read
    // falls back to its default.
    QFile::remove(q);
    BeginAction();
    EXPECT_EQ(read(q, "a", "k", "gone"), S("gone"));
}

// The cache lets its files go once it holds sixteen. A file changed by another program while it
// was let go is announced when it is read again, as one that stayed would be; one that did not
// change is not.
TEST_F(ProfileStoreTest, AChangeWhileTheCacheHadLetTheFileGoIsAnnounced)
{
    QSignalSpy changed(&ProfileNotifier::instance(), &ProfileNotifier::fileChanged);
    struct Case
    {
        const char *what;
        QByteArray after;
        bool announced;
    } cases[] = {
        {"changed meanwhile", "[a]\r\nk=2\r\n", true},
        {"rewritten with the same bytes", "[a]\r\nk=1\r\n", false},
    };
    // Hides the fixture's counter of the same name. It numbers the files of each case, so that the
    // second case starts from paths the cache has not met.
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString p = dir.write(QStringLiteral("kept%1.mis").arg(n), "[a]\r\nk=1\r\n");
        EXPECT_EQ(read(p, "a", "k"), S("1"));
        // Twenty reads of other files are more than the sixteen the cache holds, so the file read
        // first is pushed out before it is changed.
        for (int i = 0; i < 20; ++i)
            read(dir.write(QStringLiteral("other%1-%2.mis").arg(n).arg(i), "[a]\r\nk=0\r\n"), "a", "k");
        ++n;
        dir.write(QFileInfo(p).fileName(), c.after);
        // Delivers what the reads above may have left in the event queue, so that the clear that
        // follows drops it and the spy then holds signals of the check alone.
        QCoreApplication::processEvents();
        changed.clear();
        CheckProfileFile(p);
        QCoreApplication::processEvents();
        QStringList announced;
        for (const QList<QVariant> &signal : changed)
            announced << signal.at(0).toString();
        // Looks for the path among the signals instead of counting them, since a signal about
        // another file would not matter to this case.
        EXPECT_EQ(announced.contains(p), c.announced) << announced.join(u' ').toStdString();
        BeginAction();
        // For the case without a signal this shows that the silence was right: the value is still
        // the one read at first.
        EXPECT_EQ(read(p, "a", "k"), c.announced ? S("2") : S("1"));
    }
}

TEST_F(ProfileStoreTest, WholeSecondTimesAreComparedByContentWhileRecent)
{
    // A file system that keeps whole seconds: two writes within one second look the same,
    // inode, size and times alike.
    FakeProbe probe;
    const QString p = dir.write(QStringLiteral("coarse.mis"), "[a]\r\nk=1\r\n");
    const qint64 second = 1'700'000'000'000'000'000;
    probe.freeze(p, second);
    // The load happens 0.9 s and the check 1.5 s after the file's time. Both lie within the two
    // seconds for whole-second times, so the unchanged identity is not enough and the bytes are
    // compared.
    probe.wall = second + 900'000'000;
    EXPECT_EQ(read(p, "a", "k"), S("1"));
    dir.write(QStringLiteral("coarse.mis"), "[a]\r\nk=2\r\n");
    const auto checks = ProfileCache::instance().counters().contentChecks;
    probe.wall = second + 1'500'000'000;
    BeginAction();
    EXPECT_EQ(read(p, "a", "k"), S("2"));
    EXPECT_EQ(ProfileCache::instance().counters().contentChecks, checks + 1);
}

// A cached file whose identity (inode, size, times) stays the same while its bytes change:
// whether the change is seen depends only on how old its time is, and whether that time has
// a fraction of a second.
struct FreshnessCase {
    const char *what;
    qint64 mtimeNs;
    qint64 checkedAfterNs; // wall clock at the load and at the check, past the file's time
    bool comparesContent;
};

TEST_F(ProfileStoreTest, FreshnessRuleComparesContentOnlyWhileTheTimeIsRecent)
{
    const qint64 second = 1'700'000'000'000'000'000;
    // The rows sit on both sides of each limit. A time on a whole second may come from a coarse
    // file system and needs 2 s: 1.9 s compares, 2 s does not. A time with a fraction needs 50 ms:
    // 49 ms compares, 50 ms does not. The age that equals the limit already counts as old.
    const FreshnessCase cases[] = {
        {"whole-second time 0.5 s old", second, 500'000'000, true},
        {"whole-second time 1.9 s old", second, 1'900'000'000, true},
        {"whole-second time 2 s old", second, 2'000'000'000, false},
        {"whole-second time an hour old", second, 3600'000'000'000, false},
        {"fine time 1 ms old", second + 123'456'789, 1'000'000, true},
        {"fine time 49 ms old", second + 123'456'789, 49'000'000, true},
        {"fine time 50 ms old", second + 123'456'789, 50'000'000, false},
        {"fine time 1.5 s old", second + 123'456'789, 1'500'000'000, false},
    };
    for (const FreshnessCase &c : cases) {
        SCOPED_TRACE(c.what);
        FakeProbe probe;
        const QString p = dir.write(QStringLiteral("fresh%1.mis").arg(++n), "[a]\r\nk=1\r\n");
        probe.freeze(p, c.mtimeNs);
        probe.wall = c.mtimeNs + c.checkedAfterNs;
        EXPECT_EQ(read(p, "a", "k"), S("1"));

        // Same bytes: a comparison finds nothing, and nothing is parsed again.
        const auto loads = ProfileCache::instance().counters().loads;
        auto checks = ProfileCache::instance().counters().contentChecks;
        BeginAction();
        EXPECT_EQ(read(p, "a", "k"), S("1"));
        EXPECT_EQ(ProfileCache::instance().counters().contentChecks, checks + (c.comparesContent ? 1 : 0));
        EXPECT_EQ(ProfileCache::instance().counters().loads, loads);

        // Other bytes of the same size behind the same identity.
        dir.write(QStringLiteral("fresh%1.mis").arg(n), "[a]\r\nk=2\r\n");
        checks = ProfileCache::instance().counters().contentChecks;
        BeginAction();
        // In the rows past the limit the old value 1 is the expected answer although the disk
        // holds 2. That is the price of not reading the file each time, and it shows that no
        // comparison took place.
        EXPECT_EQ(read(p, "a", "k"), S(c.comparesContent ? "2" : "1"));
        EXPECT_EQ(ProfileCache::instance().counters().contentChecks, checks + (c.comparesContent ? 1 : 0));
        ProfileCache::instance().clear();
    }
}

TEST_F(ProfileStoreTest, FineTimesAreTrustedSoonAfterAChange)
{
    // Checking by content costs a read of the whole file; with fine times it is needed only
    // for a few milliseconds after a change.
    const QString p = dir.write(QStringLiteral("fine.mis"), "[a]\r\nk=1\r\n");
    // 120 ms is well past the 50 ms limit for times with a fraction. The folder must be on a file
    // system that stores such fractions; a whole-second time would need 2 s.
    QThread::msleep(120);
    EXPECT_EQ(read(p, "a", "k"), S("1"));
    const auto checks = ProfileCache::instance().counters().contentChecks;
    for (int i = 0; i < 3; ++i) {
        BeginAction();
        EXPECT_EQ(read(p, "a", "k"), S("1"));
    }
    EXPECT_EQ(ProfileCache::instance().counters().contentChecks, checks);
}

// Neither the cache is cleared nor a new action begun between the write and the second read, so
// the write itself has to bring the copy in memory up to date.
TEST_F(ProfileStoreTest, OwnWritesAreSeenByLaterReads)
{
    const QString p = file("[a]\r\nk=1\r\n");
    EXPECT_EQ(read(p, "a", "k"), S("1"));
    ASSERT_EQ(WriteProfileString(p, u"a", u"k", u"2"), 1);
    EXPECT_EQ(read(p, "a", "k"), S("2"));
}

// A batch holds its writes as edits of the file read at its start; the file it writes must be
// the one the same writes make one at a time.
// One change: a write, or with no value the removal of the key, with no key that of the section.
using Edit = std::array<const char *, 3>; // section, key, value

// Tells the three kinds of edit apart by null pointers. The key is looked at first because the
// removal of a section has both key and value null. An empty string is not null: {"a", "k", ""}
// writes an empty value, while {"a", "k", nullptr} removes the key.
int apply(const QString &path, const Edit &e)
{
    const auto &[section, key, value] = e;
    if (!key)
        return DeleteProfileSection(path, QString::fromUtf8(section));
    if (!value)
        return DeleteProfileKey(path, QString::fromUtf8(section), QString::fromUtf8(key));
    return WriteProfileString(path, QString::fromUtf8(section), QString::fromUtf8(key), QString::fromUtf8(value));
}

// Holds one removal and the whole file expected after it. Rows where both byte arrays are equal
// are removals that find nothing to take out.
struct DeleteCase {
    const char *what;
    QByteArray before;
    Edit edit;
    QByteArray after;
};

TEST_F(ProfileStoreTest, DeletesTakeOnlyTheirLines)
{
    // The rows with a lone CR guard a trap. Taking "j=2\n" out of "k=1\rj=2\n\nx=3" would leave
    // the CR directly before the LF of the blank line, and the two would read as one line break.
    // So one LF of the removed line stays, giving "k=1\r\n\nx=3".
    const DeleteCase cases[] = {
        {"key between others", "[a]\r\nk=1\r\nj=2\r\ni=3\r\n", {"a", "j", nullptr}, "[a]\r\nk=1\r\ni=3\r\n"},
        {"key with blanks and comments around", "[a]\r\n;c\r\n  K = 1  \r\n\r\n[b]\r\n", {"A", "k", nullptr},
         "[a]\r\n;c\r\n\r\n[b]\r\n"},
        {"last line without a line break", "[a]\r\nj=2\r\nk=1", {"a", "k", nullptr}, "[a]\r\nj=2\r\n"},
        {"first of duplicate keys", "[a]\r\nk=1\r\nk=2\r\n", {"a", "k", nullptr}, "[a]\r\nk=2\r\n"},
        {"key of the first of duplicate sections", "[a]\r\nk=1\r\n[a]\r\nk=2\r\n", {"a", "k", nullptr},
         "[a]\r\n[a]\r\nk=2\r\n"},
        {"CR-only file", "[a]\rk=1\rj=2\r", {"a", "k", nullptr}, "[a]\rj=2\r"},
        // The lines on either side of the removed one, a CR and a blank LF line, stay two lines.
        {"key between a CR line and a blank LF line", "[a]\rk=1\rj=2\n\nx=3", {"a", "j", nullptr},
         "[a]\rk=1\r\n\nx=3"},
        {"CR LF key between a CR line and a blank LF line", "[a]\rk=1\rj=2\r\n\nx=3", {"a", "j", nullptr},
         "[a]\rk=1\r\n\nx=3"},
        {"key with an empty value", "[a]\r\nk=\r\nj=2\r\n", {"a", "k", nullptr}, "[a]\r\nj=2\r\n"},
        {"section in the middle, with its blank line; the comment above stays",
         "[a]\r\nk=1\r\n; about b\r\n[b]\r\nx=1\r\n\r\n[c]\r\ny=2\r\n", {"b", nullptr, nullptr},
         "[a]\r\nk=1\r\n; about b\r\n[c]\r\ny=2\r\n"},
        {"last section without a final line break", "[a]\r\nk=1\r\n[b]\r\nx=1", {"b", nullptr, nullptr},
         "[a]\r\nk=1\r\n"},
        {"first section; the lines before it stay", "; head\r\n[a]\r\nk=1\r\n[b]\r\n", {"a", nullptr, nullptr},
         "; head\r\n[b]\r\n"},
        {"first of duplicate sections", "[a]\r\nk=1\r\n[A]\r\nk=2\r\n", {"a", nullptr, nullptr}, "[A]\r\nk=2\r\n"},
        {"the only section", "[a]\r\nk=1\r\n", {"a", nullptr, nullptr}, ""},
        {"no such key", "[a]\r\nk=1\r\n", {"a", "x", nullptr}, "[a]\r\nk=1\r\n"},
        {"no such section", "[a]\r\nk=1\r\n", {"b", nullptr, nullptr}, "[a]\r\nk=1\r\n"},
        {"a comment is no key", "[a]\r\n;k=1\r\n", {"a", ";k", nullptr}, "[a]\r\n;k=1\r\n"},
    };
    for (const DeleteCase &c : cases) {
        SCOPED_TRACE(c.what);
        const QString p = file(c.before);
        const auto writes = ProfileCache::instance().counters().writes;
        // Removing what is not there also returns 1, because the file already is as asked; the
        // count below makes sure that such a call writes nothing.
        EXPECT_EQ(apply(p, c.edit), 1);
        EXPECT_EQ(readBytes(p), c.after);
        EXPECT_EQ(ProfileCache::instance().counters().writes, writes + (c.before != c.after ? 1 : 0));
    }
    // What a removal uncovers is read: the second of duplicate keys and sections.
    const QString p = file("[a]\r\nk=1\r\nk=2\r\n[A]\r\nj=3\r\n");
    // The first of two equal names hides the second from reads. Removing the key k=1 therefore
    // brings up k=2, and removing [a] brings up [A], whose name matches without regard to case.
    ASSERT_EQ(DeleteProfileKey(p, u"a", u"k"), 1);
    EXPECT_EQ(read(p, "a", "k"), S("2"));
    ASSERT_EQ(DeleteProfileSection(p, u"a"), 1);
    EXPECT_EQ(read(p, "a", "j"), S("3"));
}

TEST_F(ProfileStoreTest, DeletesAreRefusedAsWritesAre)
{
    const QString p = file("[a]\r\nk=1\r\n");
    ASSERT_TRUE(QFile::setPermissions(p, brisca::test::kModeReadOnly));
    EXPECT_EQ(DeleteProfileKey(p, u"a", u"k"), 0);
    // RemoveProfileKey makes the same removal but returns a result that carries the reason, where
    // DeleteProfileKey only has 0 to tell of a refusal.
    EXPECT_EQ(RemoveProfileKey(p, u"a", u"k").reason(), S("the file is read-only"));
    EXPECT_EQ(DeleteProfileSection(p, u"a"), 0);
    EXPECT_EQ(readBytes(p), QByteArray("[a]\r\nk=1\r\n"));
    // A missing file in a missing folder is refused, unlike a missing key in a file that can be
    // read.
    EXPECT_EQ(DeleteProfileKey(dir.file(QStringLiteral("no/such.mis")), u"a", u"k"), 0);
}

// The edits are applied in order, and later ones may depend on earlier ones, such as a key written
// into a section that the same list has removed. An empty list stands for the generated one made
// in the loop.
struct BatchCase {
    const char *what;
    QByteArray before;
    std::vector<Edit> writes;
};

// Each row is run twice on equal files, once edit by edit and once in a batch, and the bytes must
// match. The expected bytes are therefore not spelled out; the tests of single writes and deletes
// above vouch for them.
TEST_F(ProfileStoreTest, BatchGivesTheBytesOfItsWritesOneByOne)
{
    const BatchCase cases[] = {
        {"keys of one section, new and old", "[a]\r\nk=1\r\n;c\r\n[b]\r\nx=1\r\n",
         {{"a", "j", "2"}, {"a", "k", "3"}, {"a", "i", "4"}, {"A", "J", "5"}}},
        {"new sections and keys of them", "[a]\r\nk=1",
         {{"b", "x", "1"}, {"c", "y", "2"}, {"b", "z", "3"}, {"a", "k", "0"}, {"C", "y", "4"}}},
        {"a value put back as it was", "[a]\r\nk= 1 \r\n", {{"a", "k", "2"}, {"a", "k", " 1 "}}},
        {"keys added to an empty section and after comments", "[a]\r\n; note\r\n\r\n[b]\r\n",
         {{"a", "j", "v"}, {"b", "k", "w"}, {"a", "i", "u"}}},
        {"first of duplicate sections", "[a]\r\nk=1\r\n[a]\r\nk=2\r\n", {{"a", "k", "3"}, {"a", "n", "4"}}},
        {"a key removed between keys added", "[a]\r\nk=1\r\nj=2\r\n;c\r\n",
         {{"a", "x", "v"}, {"a", "j", nullptr}, {"a", "y", "w"}}},
        {"the last key line removed, then a key added", "[a]\r\nk=1", {{"a", "k", nullptr}, {"a", "j", "v"}}},
        // A removal between a lone CR and a blank LF line keeps its LF; keys added after it follow.
        {"the only key after a lone CR removed, then a key added", "[a]\rk=1\n\n;c",
         {{"a", "k", nullptr}, {"a", "j", "v"}}},
        {"the same with a CR LF key line", "[a]\rk=1\r\n\n;c", {{"a", "k", nullptr}, {"a", "j", "v"}}},
        // An empty value that ends the file sits where the final break and new lines go.
        {"an empty last value set after a new section", "[a]\r\nk=", {{"b", "x", "1"}, {"a", "k", "2"}}},
        {"an empty last value set after a new key", "[a]\r\nk=", {{"a", "j", "1"}, {"a", "k", "2"}}},
        {"a duplicate section's empty last value, once the first is removed", "[a]\r\nk=\r\n[a]\r\nk=",
         {{"c", "x", "1"}, {"a", nullptr, nullptr}, {"a", "k", "2"}}},
        {"a key added, then the line it follows removed", "[a]\r\nk=1", {{"a", "j", "v"}, {"a", "k", nullptr}}},
        {"a section removed and written again", "[a]\r\nk=1\r\n[b]\r\nx=1\r\n",
         {{"a", nullptr, nullptr}, {"a", "k", "2"}}},
        {"the first of duplicate keys removed, then the key written", "[a]\r\nk=1\r\nk=2\r\n",
         {{"a", "k", nullptr}, {"a", "k", "3"}}},
        {"a new section removed again", "[a]\r\n", {{"b", "x", "1"}, {"b", nullptr, nullptr}, {"c", "y", "2"}}},
        {"a new key removed again", "[a]\r\nk=1\r\n", {{"a", "j", "2"}, {"a", "j", nullptr}}},
        {"a key added after a last line without a line break, and removed: the line break stays",
         "[a]\r\nk=1", {{"a", "j", "2"}, {"a", "j", nullptr}}},
        {"the same with a new section", "[a]\r\n;end", {{"b", "j", "2"}, {"b", nullptr, nullptr}, {"a", "k", "1"}}},
        {"the first line removed: new lines take the line break that is first now",
         "[a]\r\nk=1\n[b]\nx=1\n", {{"b", "j", "2"}, {"a", nullptr, nullptr}, {"b", "y", "3"}, {"c", "z", "4"}}},
        {"more keys in one new section than are searched in order", "", {}},
    };
    // An Edit holds bare pointers, so the generated names need an owner that outlives the loop.
    // The vector is filled completely before any pointer is taken from it.
    std::vector<QByteArray> names;
    for (int i = 0; i < 30; ++i)
        names.push_back("k" + QByteArray::number(i));
    for (const BatchCase &c : cases) {
        SCOPED_TRACE(c.what);
        auto writes = c.writes;
        // Forty writes over thirty names: the first thirty add k0 to k29, the last ten write k0 to
        // k9 again. The value is y where i is a multiple of 7, so some keys change on the second
        // round: k5 gets x at i = 5 and y at i = 35.
        if (writes.empty())
            for (int i = 0; i < 40; ++i)
                writes.push_back({"strings", names[size_t(i % 30)].constData(), i % 7 ? "x" : "y"});
        const QString oneByOne = file(c.before);
        for (const Edit &e : writes)
            ASSERT_EQ(apply(oneByOne, e), 1);
        const QString batched = file(c.before);
        // Taken after the run of single writes, so that those do not count towards the batch.
        const auto fileWrites = ProfileCache::instance().counters().writes;
        ProfileCache::instance().beginBatch();
        for (const Edit &e : writes) {
            ASSERT_EQ(apply(batched, e), 1);
            if (e[2]) {
                // A read drops outer blanks, so the value " 1 " is expected back as "1". Removals
                // are not read back here, since a duplicate key may come into view.
                EXPECT_EQ(read(batched, e[0], e[1]), S(e[2]).trimmed()) << "read back inside the batch";
            }
        }
        EXPECT_TRUE(ProfileCache::instance().endBatch().empty());
        EXPECT_EQ(readBytes(batched), readBytes(oneByOne));
        const bool changes = readBytes(oneByOne) != c.before;
        // However many edits it holds, a batch writes its file once. If they cancel out, as when a
        // key is added and removed again, the bytes end as they began and nothing is written.
        EXPECT_EQ(ProfileCache::instance().counters().writes, fileWrites + (changes ? 1 : 0));
    }
}

TEST_F(ProfileStoreTest, BatchWritesOnceAndReportsEachKey)
{
    const QString p = file("[unit.0]\r\nid=1\r\n");
    // ReadMissionKey takes no path and reads the current mission, so the file has to be made
    // current before the reads below.
    MakeCurrent(p);
    const auto writes = ProfileCache::instance().counters().writes;
    {
        WriteBatch batch;
        for (int i = 0; i < 13; ++i)
            EXPECT_TRUE(WriteMissionKeyAt(p, u"unit.0", QStringLiteral("k%1").arg(i), QString::number(i)).ok());
        EXPECT_EQ(ReadMissionKey(u"unit.0", u"k12"), S("12")) << "the batch's own writes are read";
        EXPECT_EQ(readBytes(p), QByteArray("[unit.0]\r\nid=1\r\n")) << "nothing on disk yet";
        EXPECT_TRUE(batch.finish().empty());
    }
    EXPECT_EQ(ProfileCache::instance().counters().writes, writes + 1);
    // Makes the last read come from the file on disk, not from the copy that the batch edited.
    ProfileCache::instance().clear();
    EXPECT_EQ(ReadMissionKey(u"unit.0", u"k7"), S("7"));
}

TEST_F(ProfileStoreTest, BatchOnReadOnlyFileRefusesEveryKey)
{
    const QString p = file("[a]\r\nk=1\r\n");
    ASSERT_TRUE(QFile::setPermissions(p, brisca::test::kModeReadOnly));
    WriteBatch batch;
    // One key that exists and one that does not. Both are refused when they are written and not
    // when the batch ends, so the caller learns at once which key failed.
    for (const char16_t *key : {u"k", u"j"}) {
        const Result<Written> r = WriteMissionKeyAt(p, u"a", key, u"2");
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.refusal().file, p);
        EXPECT_TRUE(r.reason().contains(S("read-only"))) << qPrintable(r.reason());
        EXPECT_EQ(WriteErrorText(r.refusal()), S("Error  0 Writing to ") + p);
    }
    EXPECT_TRUE(batch.finish().empty()) << "nothing was held, so nothing more fails";
    EXPECT_EQ(readBytes(p), QByteArray("[a]\r\nk=1\r\n"));
}

TEST_F(ProfileStoreTest, BatchWhoseFolderVanishesReportsOnceAndKeepsNothing)
{
    TempDir other;
    const QString p = other.write(QStringLiteral("m.mis"), "[a]\r\nk=1\r\n");
    MakeCurrent(p);
    WriteBatch batch;
    // Inside a batch, success means that the edit was accepted and is held; whether it reaches the
    // disk is known only from finish.
    EXPECT_TRUE(WriteMissionKeyAt(p, u"a", u"k", u"2").ok());
    EXPECT_TRUE(WriteMissionKeyAt(p, u"a", u"j", u"3").ok());
    // The folder turns read-only before the batch writes (root ignores modes, so remove it).
    QDir(other.path()).removeRecursively();
    const std::vector<Refusal> failed = batch.finish();
    // Two keys were held but one refusal comes back, because a batch fails per file and not per
    // key.
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(WriteErrorText(failed[0]), S("Error  0 Writing to ") + p);
    EXPECT_EQ(failed[0].file, p);
    EXPECT_FALSE(failed[0].reason.isEmpty());
    EXPECT_TRUE(batch.finish().empty()) << "a finished batch reports once";
    BeginAction();
    // The file is gone and the failed edits were dropped with it, so the key reads as empty. A 2
    // here would mean that the cache still shows what could not be saved.
    EXPECT_EQ(ReadMissionKey(u"a", u"k"), S("")) << "the unsaved edits are not pretended to be there";
}

TEST_F(ProfileStoreTest, MissionKeysFollowStringsReferences)
{
    // A value that starts with a percent sign is a reference. Its first and last characters are
    // dropped and the rest, put in quotes, is looked up as a key in [strings]: %s1% gives the key
    // "s1" and so Hello, while %s1 loses its 1 and gives the key "s" and so Ess. The value %%
    // stays as it is, and a name that is not found reads as empty.
    const QString p = file("[mission]\r\ntitle=%s1%\r\nshort=%s1\r\ntwo=%%\r\nmissing=%nope%\r\n"
                           "chain=%s2%\r\n[strings]\r\n\"s1\"=Hello\r\n\"s\"=Ess\r\n\"s2\"=%s1%\r\n");
    MakeCurrent(p);
    EXPECT_EQ(ReadMissionKey(u"mission", u"title"), S("Hello"));
    EXPECT_EQ(ReadMissionKey(u"mission", u"short"), S("Ess")) << "the last character is dropped whatever it is";
    EXPECT_EQ(ReadMissionKey(u"mission", u"two"), S("%%"));
    EXPECT_EQ(ReadMissionKey(u"mission", u"missing"), S(""));
    EXPECT_EQ(ReadMissionKey(u"mission", u"chain"), S("%s1%")) << "one step only";
    EXPECT_EQ(ReadMissionKeyRaw(u"mission", u"title", u""), S("%s1%"));
    EXPECT_EQ(ReadMissionKeyRaw(u"mission", u"absent", u"?"), S("?"));

    // A write follows the reference too: the title line keeps %s1%, and the text behind it in
    // [strings] changes. The three reads below check the line, the text as a mission read gives
    // it, and the stored text.
    EXPECT_TRUE(WriteMissionKeyAt(p, u"mission", u"title", u"Bonjour").ok());
    EXPECT_EQ(ReadMissionKeyRaw(u"mission", u"title", u""), S("%s1%"));
    EXPECT_EQ(ReadMissionKey(u"mission", u"title"), S("Bonjour"));
    EXPECT_EQ(ReadMissionKeyRaw(u"strings", u"\"s1\"", u""), S("Bonjour"));

    EXPECT_TRUE(WriteMissionKeyAt(p, u"unit.9", u"id", u"1009").ok()) << "new key in a new section";
    EXPECT_EQ(ReadMissionKey(u"unit.9", u"id"), S("1009"));
}

TEST_F(ProfileStoreTest, MissionWritesGoToTheFileNamedNotTheCurrentOne)
{
    const QString current = file("[a]\r\nk=1\r\n");
    // Only this file has the reference and the [strings] section. If the reference were looked up
    // in the current mission, the key t would not be found there.
    const QString other = file("[a]\r\nk=%t%\r\n[strings]\r\n\"t\"=old\r\n");
    MakeCurrent(current);
    EXPECT_TRUE(WriteMissionKeyAt(other, u"a", u"k", u"new").ok());
    EXPECT_EQ(readBytes(other), QByteArray("[a]\r\nk=%t%\r\n[strings]\r\n\"t\"=new\r\n"))
        << "the reference is followed in that file";
    EXPECT_EQ(readBytes(current), QByteArray("[a]\r\nk=1\r\n"));
    EXPECT_EQ(CurrentMission(), current);
}

TEST_F(ProfileStoreTest, RefusedMissionWriteGivesTheStatusAndReason)
{
    const Result<Written> r = WriteMissionKeyAt(QString(), u"mission", u"title", u"x");
    ASSERT_FALSE(r.ok());
    EXPECT_FALSE(r.reason().isEmpty());
    // With no path there is nothing after the last blank of the message; the text before it is the
    // same as for a named file.
    EXPECT_EQ(WriteErrorText(r.refusal()), S("Error  0 Writing to "));
}

TEST_F(ProfileStoreTest, SettingsAreReadWithTheLargerBuffer)
{
    const QByteArray v(5000, 'y');
    const QString settings = file("[Brisca]\r\ncfsdir=/sim\r\nprintfile=p\r\n[maps]\r\nm=" + v + "\r\n");
    EXPECT_EQ(ReadSettingAt(settings, u"Brisca", u"", u"").value(), S("cfsdir") + nul() + S("printfile") + nul());
    const Result<QString> m = ReadSettingAt(settings, u"maps", u"m", u"");
    ASSERT_TRUE(m.ok());
    // 5000 characters come back as 4095, the larger buffer less its closing NUL. The missions'
    // buffer would have cut the value at 1023.
    EXPECT_EQ(m->size(), 4095);

    // A refused read names the file; the caller reads its default then (ReadSetting does).
    const QString absentFile = dir.file(QStringLiteral("absent.ini"));
    // The fallback is not returned as if it had been read: a missing file gives a refusal, while a
    // missing key in a readable file would give the default.
    const Result<QString> absent = ReadSettingAt(absentFile, u"Brisca", u"cfsdir", u"fallback");
    ASSERT_FALSE(absent.ok());
    EXPECT_EQ(absent.refusal().file, absentFile);
    EXPECT_FALSE(absent.reason().isEmpty());
    const Result<QString> folder = ReadSettingAt(dir.path(), u"Brisca", u"cfsdir", u"fallback");
    EXPECT_FALSE(folder.ok()) << "a folder is no settings file";
}

TEST_F(ProfileStoreTest, SectionSearchesLookAtTheFirst256Sections)
{
    // Sections runway.3 and runway.5 share the id 7, so the search has to return the lower number.
    // The index 300 lies beyond the 256 that are tried, 0 to 255, so its id 8 is not found.
    MakeCurrent(file("[runway.1]\r\nid=6\r\n[runway.3]\r\nid=7\r\n[runway.5]\r\nid=7\r\n"
                                  "[runway.300]\r\nid=8\r\n[formation.2]\r\nwaypoint_path_id=5002,x\r\n"));
    EXPECT_EQ(FindSectionIndex(CurrentMission(), u"runway", u"id", u"7"), S("3"));
    EXPECT_EQ(FindSectionIndex(CurrentMission(), u"runway", u"id", u"8"), S(""));
    // The key name matches in either case, as in a plain read, unlike the text searched for in the
    // last check.
    EXPECT_EQ(FindSectionIndex(CurrentMission(), u"runway", u"ID", u"6"), S("1"));
    // There is no [runway.0], so its id reads as empty and equals the empty text searched for. The
    // search stops at its first index, 0.
    EXPECT_EQ(FindSectionIndex(CurrentMission(), u"runway", u"id", u""), S("0")) << "an absent section reads empty";
    // Looks for the text anywhere in the value: 5002 is found within 5002,x.
    EXPECT_EQ(FindSectionIndexContaining(CurrentMission(), u"formation", u"waypoint_path_id", u"5002"), S("2"));
    EXPECT_EQ(FindSectionIndexContaining(CurrentMission(), u"formation", u"waypoint_path_id", u"X"), S("")) << "case-sensitive";
}

TEST_F(ProfileStoreTest, OddFilesReadWithoutHarm)
{
    QByteArray binary;
    // 7919 is odd, so 256 steps in a row give each byte value once, and 4096 bytes go through them
    // sixteen times in mixed order: 0, 239, 222 and so on. NULs, line ends, brackets and equals
    // signs all occur.
    for (int i = 0; i < 4096; ++i)
        binary.append(char((i * 7919) & 0xFF));
    const QByteArray hugeLine = "[a]\r\nk=" + QByteArray(10 * 1024 * 1024, 'z') + "\r\nj=after\r\n";
    const QByteArray cases[] = {binary, QByteArray(100, '\0'), hugeLine, "[a", "[", "=", "\r\r\n\n", "[a]\r\n\xFF\xFE"};
    for (const QByteArray &bytes : cases) {
        const QString p = file(bytes);
        // The results of these three reads are not checked, since what such bytes should give is
        // not the point; the calls have to return.
        ReadProfileSectionNames(p, 1024);
        read(p, "a", "");
        read(p, "a", "k");
        EXPECT_EQ(WriteProfileString(p, u"a", u"new", u"1"), 1);
        // The last two bytes are left out because the new key may go in before them: in the last
        // case it follows the header [a], ahead of FF FE. What comes earlier must not change.
        EXPECT_TRUE(readBytes(p).startsWith(bytes.left(bytes.size() - 2)));
        EXPECT_EQ(read(p, "a", "new"), S("1"));
    }
    const QString p = file(hugeLine);
    // The key after a line of ten megabytes is still found, so the length of a line does not end
    // the parsing. The long value itself is cut only when it is handed out.
    EXPECT_EQ(read(p, "a", "j"), S("after"));
    EXPECT_EQ(read(p, "a", "k").size(), 1023);
}

} // namespace
