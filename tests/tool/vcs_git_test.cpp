// The diff and merge commands plugged into a real git as its drivers, in a repository in a
// temporary folder: git diff speaks in records, and git merge merges a mission key by key.
#include "support/temp_files.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

using brisca::test::readBytes;
using brisca::test::TempDir;

namespace {

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

const QString kDriver = S(BRISCA_BIN_DIR "/brisca-tool");

// A run that timed out or crashed leaves status at -1, so neither can pass for git's successful
// exit 0.
struct GitRun
{
    int status = -1;
    QString out, err;
};

class GitRepository
{
public:
    GitRepository()
    {
        // git sees none of the machine's or the user's settings.
        m_env = QProcessEnvironment::systemEnvironment();
        // git looks for per-user settings under both HOME and XDG_CONFIG_HOME, so both point at
        // the same empty folder. It lies apart from the repository, where `git add -A` would pick
        // up anything written to it.
        m_env.insert(S("HOME"), m_home.path());
        m_env.insert(S("XDG_CONFIG_HOME"), m_home.path());
        m_env.insert(S("GIT_CONFIG_NOSYSTEM"), S("1"));
        m_env.insert(S("LC_ALL"), S("C")); // git's own messages untranslated
        // With no settings to read, git has no identity of its own, and a commit without one is
        // refused.
        m_env.insert(S("GIT_AUTHOR_NAME"), S("Designer"));
        m_env.insert(S("GIT_AUTHOR_EMAIL"), S("designer@example.org"));
        m_env.insert(S("GIT_COMMITTER_NAME"), S("Designer"));
        m_env.insert(S("GIT_COMMITTER_EMAIL"), S("designer@example.org"));
        // An inherited GIT_DIR or GIT_WORK_TREE, as set when the tests run from a git hook, would
        // override the working directory and aim these commands at another repository.
        m_env.remove(S("GIT_DIR"));
        m_env.remove(S("GIT_WORK_TREE"));
    }
    GitRun git(const QStringList &args) const
    {
        QProcess p;
        p.setWorkingDirectory(m_dir.path());
        p.setProcessEnvironment(m_env);
        p.start(S("git"), args);
        GitRun r;
        // The limit is 30 seconds. The wait also returns false when git could not be started, and
        // in both cases the caller gets status -1 with empty output.
        if (!p.waitForFinished(30000)) {
            ADD_FAILURE() << "git " << args.join(u' ').toStdString() << " did not finish";
            return r;
        }
        // exitCode() means something only after a normal exit, so a crash is mapped to -1 here.
        r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }
    // Runs git and expects it to succeed.
    void ok(const QStringList &args) const
    {
        const GitRun r = git(args);
        EXPECT_EQ(r.status, 0) << "git " << args.join(u' ').toStdString() << ":\n"
                               << r.out.toStdString() << r.err.toStdString();
    }
    QString write(const QString &name, const QByteArray &bytes) const { return m_dir.write(name, bytes); }
    QString file(const QString &name) const { return m_dir.file(name); }
    void commit(const QString &message)
    {
        ok({S("add"), S("-A")});
        ok({S("commit"), S("-q"), S("-m"), message});
    }

private:
    TempDir m_dir;
    TempDir m_home;
    QProcessEnvironment m_env;
};

// Each text the test edits, such as "N51 16.000" or "name=Hurricane", occurs once, so an edit
// changes exactly one key. The CRLF line ends are part of the bytes compared after the merge.
const QByteArray kMission = "[mission]\r\ntitle=Channel patrol\r\n"
                            "[unit.0]\r\nid=1000\r\nname=Spitfire\r\nposition_lat=N51 16.000\r\n"
                            "[unit.1]\r\nid=1001\r\nname=Hurricane\r\nposition_lat=N51 10.000\r\n";

// Works on its own copy, so the base text stays as it was. The check catches a misspelt `from`,
// which would otherwise return the text unchanged and leave nothing to commit.
QByteArray edited(QByteArray text, const char *from, const char *to)
{
    EXPECT_TRUE(text.contains(from)) << from;
    return text.replace(from, to);
}

// main holds the base mission, and north, rename and south each start from it with one edit. north
// is compared with main, merges rename cleanly, then meets a conflict with south.
TEST(VcsGit, DiffAndMergeThroughTheDrivers)
{
    if (QStandardPaths::findExecutable(S("git")).isEmpty())
        GTEST_SKIP() << "git is not installed";
    GitRepository repo;
    repo.ok({S("init"), S("-q"), S("-b"), S("main")});
    // git passes the command to a shell, so the single quotes keep a path with spaces in one
    // piece. git appends the file names and modes itself.
    repo.ok({S("config"), S("diff.brisca.command"), QStringLiteral("'%1' diff --git").arg(kDriver)});
    repo.ok({S("config"), S("merge.brisca.name"), S("Brisca mission merge")});
    // arg() fills in just %1. %O, %A and %B are left for git, which puts the base, our and their
    // files there and reads the result back from %A, hence `-o %A`. A non-zero exit tells git
    // there is a conflict.
    repo.ok(
        {S("config"), S("merge.brisca.driver"), QStringLiteral("'%1' merge %O %A %B -o %A").arg(kDriver)});
    // The settings above only define the drivers; this line ties them to *.mis files. Without it
    // git would compare and merge the mission line by line.
    repo.write(S(".gitattributes"), "*.mis diff=brisca merge=brisca\n");
    const QString mis = repo.write(S("patrol.mis"), kMission);
    repo.commit(S("A patrol of two"));

    // Two designers edit different units of the one mission.
    repo.ok({S("checkout"), S("-q"), S("-b"), S("north")});
    const QByteArray north = edited(kMission, "N51 16.000", "N51 17.000");
    repo.write(S("patrol.mis"), north);
    repo.commit(S("Move the Spitfire north"));
    // The branch starts from main, not from north, so the later merge has the unedited mission as
    // its base.
    repo.ok({S("checkout"), S("-q"), S("-b"), S("rename"), S("main")});
    repo.write(S("patrol.mis"), edited(kMission, "name=Hurricane", "name=Hurricane I"));
    repo.commit(S("Name the Hurricane's mark"));

    GitRun r = repo.git({S("diff"), S("main"), S("north")});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    // The whole output is compared: the driver's text stands in place of git's own headers and
    // hunks.
    EXPECT_EQ(r.out,
              S("brisca diff a/patrol.mis b/patrol.mis\nunit.0 position_lat: N51 16.000 -> N51 17.000\n"));

    // A change in the working tree, before it is committed.
    repo.write(S("patrol.mis"), kMission + "[unit.2]\r\nid=1002\r\nname=Defiant\r\n");
    r = repo.git({S("diff")});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    // The branch is still rename, whose mission says "Hurricane I", while the working file was
    // built from kMission. The diff therefore has more to tell than the new unit, and the test
    // looks for one line in it.
    EXPECT_TRUE(r.out.contains(S("+ unit.2 (id 1002, Defiant)"))) << r.out.toStdString();
    // Puts the committed file back, as git refuses to switch branches over a local change it would
    // overwrite.
    repo.ok({S("checkout"), S("-q"), S("--"), S("patrol.mis")});

    repo.ok({S("checkout"), S("-q"), S("north")});
    // --no-edit takes the prepared merge message, so no editor opens and waits.
    r = repo.git({S("merge"), S("--no-edit"), S("rename")});
    EXPECT_EQ(r.status, 0) << r.out.toStdString() << r.err.toStdString();
    const QByteArray merged = edited(north, "name=Hurricane", "name=Hurricane I");
    EXPECT_EQ(readBytes(mis), merged);
    // Empty output means the merge was committed and no stray file was left beside the mission.
    EXPECT_EQ(repo.git({S("status"), S("--porcelain")}).out, QString());

    // Both edit the same key: the merge stops and names the record.
    repo.ok({S("checkout"), S("-q"), S("-b"), S("south"), S("main")});
    repo.write(S("patrol.mis"), edited(kMission, "N51 16.000", "N51 19.000"));
    repo.commit(S("Move the Spitfire further"));
    repo.ok({S("checkout"), S("-q"), S("north")});
    r = repo.git({S("merge"), S("--no-edit"), S("south")});
    EXPECT_NE(r.status, 0);
    // The base is still main's commit although north has taken in rename: 16.000 became 17.000 on
    // our side and 19.000 on theirs.
    EXPECT_TRUE(r.out.contains(S("unit.0 position_lat: ours N51 17.000, theirs N51 19.000, base N51 16.000")))
        << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(S("CONFLICT"))) << r.out.toStdString();
    EXPECT_EQ(readBytes(mis), merged) << "the file holds our value";
    // UU is git's mark for a path changed on both sides and still unmerged.
    EXPECT_TRUE(repo.git({S("status"), S("--porcelain")}).out.contains(S("UU patrol.mis")));
}

} // namespace
