// The mission document: one per file however many windows hold it, reads and writes of that
// file, and a change notice that names who made the change.
#include "store/mission_document.h"
#include "store/profile_cache.h"
#include "store/profile_store.h"
#include "support/temp_files.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace brisca;
using brisca::test::TempDir;
using brisca::test::ageFile;
using brisca::test::readBytes;

namespace {

// Opens missions through MissionDocument::open and drives them with reads, writes, undo and redo,
// checking the returned values, the bytes on disk and the notices a QSignalSpy collects. Each test
// starts from this text in its own temporary folder, with the shared ProfileCache and its
// histories emptied before and after, so that no test meets the undo steps of another. The name of
// unit.0 is a reference into [strings], so reading or writing it goes through the shared text.
const QByteArray kMission = "[mission]\r\ntitle=Dover\r\n[unit.0]\r\nname=%u0%\r\n[strings]\r\n\"u0\"=Red Leader\r\n";

class MissionDocumentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Events still posted from an earlier test are delivered here, before there is a document
        // or a spy that could receive them.
        QCoreApplication::processEvents();
        ProfileCache::instance().clear();
        ProfileCache::instance().clearHistories();
        path = dir.write(QStringLiteral("m.mis"), kMission);
    }
    void TearDown() override
    {
        ProfileCache::instance().clear();
        ProfileCache::instance().clearHistories();
    }
    // The origins of the spied change notices.
    static std::vector<const QObject *> origins(const QSignalSpy &spy)
    {
        std::vector<const QObject *> out;
        // QSignalSpy keeps one argument list per emission, in order. The first argument is the
        // origin, and a null pointer stands for a change that no writer claimed.
        for (const QList<QVariant> &args : spy)
            out.push_back(args.at(0).value<const QObject *>());
        return out;
    }
    TempDir dir;
    QString path;
};

TEST_F(MissionDocumentTest, EveryHolderOfAFileSharesOneDocument)
{
    std::shared_ptr<MissionDocument> a = MissionDocument::open(path);
    std::shared_ptr<MissionDocument> b = MissionDocument::open(dir.path() + QStringLiteral("/./m.mis"));
    EXPECT_EQ(a, b) << "the same file named another way";
    EXPECT_EQ(b->path(), path) << "under the name it was first opened by";
    EXPECT_NE(a, MissionDocument::open(dir.file(QStringLiteral("n.mis"))));
    EXPECT_EQ(MissionDocument::open(QString()), nullptr);

    // A weak pointer does not keep the document open, so its expiry after both resets shows that
    // nothing besides a and b owned it.
    const std::weak_ptr<MissionDocument> held = a;
    a.reset();
    b.reset();
    EXPECT_TRUE(held.expired()) << "a document nobody holds is closed";
    EXPECT_EQ(MissionDocument::open(path)->path(), path) << "and opened afresh";
}

TEST_F(MissionDocumentTest, ReadsResolveSharedTextsAndRawReadsDoNot)
{
    const auto d = MissionDocument::open(path);
    EXPECT_EQ(d->read(u"unit.0", u"name"), QStringLiteral("Red Leader"));
    EXPECT_EQ(d->readRaw(u"unit.0", u"name"), QStringLiteral("%u0%"));
    EXPECT_EQ(d->readRaw(u"unit.0", u"missing", u"dflt"), QStringLiteral("dflt"));
}

TEST_F(MissionDocumentTest, AChangeNamesTheWriterThatMadeItAndNobodyElse)
{
    const auto d = MissionDocument::open(path);
    QSignalSpy spy(d.get(), &MissionDocument::changed);
    QObject editor;
    {
        // The writer is declared before the batch and so outlives it: the write, finish and the
        // batch's destruction all happen under the editor's name. The batch gives one notice, and
        // its title becomes the undo text.
        const MissionDocument::Writer writer(*d, &editor);
        WriteBatch batch(QStringLiteral("Save unit.0"));
        ASSERT_TRUE(d->write(u"unit.0", u"name", u"Blue Leader").ok());
        ASSERT_TRUE(batch.finish().empty());
    }
    ASSERT_EQ(origins(spy), std::vector<const QObject *>{&editor}) << "one notice, from the editor";
    EXPECT_TRUE(readBytes(path).contains("\"u0\"=Blue Leader\r\n")) << "the shared text was written";
    EXPECT_EQ(d->undoText(), QStringLiteral("Save unit.0"));

    spy.clear();
    ASSERT_TRUE(d->undo());
    EXPECT_EQ(origins(spy), std::vector<const QObject *>{nullptr}) << "an undo outside a writer names nobody";
    EXPECT_EQ(readBytes(path), kMission);
    EXPECT_TRUE(d->canRedo());

    spy.clear();
    {
        // map is declared ahead of both writers and outlives them. Redo runs under inner; once
        // inner ends, outer names the changes again, so the undo is the editor's.
        QObject map;
        const MissionDocument::Writer outer(*d, &editor);
        {
            const MissionDocument::Writer inner(*d, &map);
            ASSERT_TRUE(d->redo());
        }
        ASSERT_TRUE(d->undo());
        EXPECT_EQ(origins(spy), (std::vector<const QObject *>{&map, &editor})) << "the innermost writer names it";
    }
}

TEST_F(MissionDocumentTest, ChangesDuringSaysWhetherAStepChangedTheFile)
{
    const auto d = MissionDocument::open(path);
    const auto other = MissionDocument::open(dir.write(QStringLiteral("o.mis"), kMission));
    EXPECT_FALSE(d->changesDuring([&] { (void)d->read(u"mission", u"title"); })) << "a read";
    EXPECT_FALSE(d->changesDuring([&] { ASSERT_TRUE(other->write(u"mission", u"title", u"X").ok()); }))
        << "another mission's write";
    EXPECT_TRUE(d->changesDuring([&] { ASSERT_TRUE(d->write(u"mission", u"title", u"Y").ok()); }));
    // The title is Y already, so the write succeeds without a change, and the undo below takes
    // back the one real step, from Y to Dover.
    EXPECT_FALSE(d->changesDuring([&] { ASSERT_TRUE(d->write(u"mission", u"title", u"Y").ok()); }))
        << "a write of what the file holds changes nothing";
    EXPECT_TRUE(d->changesDuring([&] { ASSERT_TRUE(d->undo().ok()); }));
}

TEST_F(MissionDocumentTest, AnotherProgramsChangeIsAnnouncedAndDropsTheSteps)
{
    const auto d = MissionDocument::open(path);
    // Gives the history a step to lose. The spies are attached after it, so this write is not
    // among the notices counted.
    ASSERT_TRUE(d->write(u"mission", u"title", u"Calais").ok());
    ASSERT_TRUE(d->canUndo());
    QSignalSpy changes(d.get(), &MissionDocument::changed);
    QSignalSpy dropped(d.get(), &MissionDocument::historyDropped);
    const std::shared_ptr<MissionDocument> unrelated = MissionDocument::open(dir.write(QStringLiteral("o.mis"), kMission));
    QSignalSpy unrelatedChanges(unrelated.get(), &MissionDocument::changed);
    {
        // The inner scope closes the file, which flushes the new bytes to disk before checkFile
        // looks at them.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[mission]\r\ntitle=Elsewhere\r\n");
    }
    ageFile(path, 100);
    d->checkFile();
    EXPECT_EQ(origins(changes), std::vector<const QObject *>{nullptr});
    EXPECT_EQ(dropped.size(), 1);
    EXPECT_FALSE(d->canUndo());
    EXPECT_EQ(d->read(u"mission", u"title"), QStringLiteral("Elsewhere"));
    EXPECT_EQ(unrelatedChanges.size(), 0) << "only the changed file's document hears of it";
}

} // namespace
