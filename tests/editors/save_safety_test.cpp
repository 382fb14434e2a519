// A record Save never loses or overwrites work silently: a field another program changed
// since the window showed it is asked about, a mission deleted meanwhile is not made again
// without a question, and an edit whose file could not be written is saved by the next Save.
#include "mission/wypt_path_support.h"

#include "foundation/profile_store.h"
#include "support/system_faults.h"

#include <QDir>
#include <QFile>

using namespace brisca;
using namespace brisca::test;

namespace {

const QByteArray kBigMission = [] {
    QByteArray bytes = "[mission]\r\ntitle=Big\r\n[unit.1]\r\nid=1001\r\nposition_alt=1500\r\n";
    for (int i = 0; i < 2000; ++i)
        bytes += "[unit." + QByteArray::number(100 + i) + "]\r\nid=" + QByteArray::number(5000 + i) + "\r\n";
    return bytes;
}();

QString writeError(const QString &path, const char *reason)
{
    return QStringLiteral("Error  0 Writing to ") + path + QStringLiteral("\r\n") + QString::fromUtf8(reason);
}

using SaveSafetyTest = WyptPathTest;

// The final write of the Save is refused (the file may not grow past half its size): the edit
// stays unsaved, and the next Save with room writes it without another edit.
TEST_F(SaveSafetyTest, ASaveRefusedAtTheEndIsWrittenByTheNextSave)
{
    useMission(kBigMission);
    QWidget *w = open(windows::Unit);
    typeIndex(w, QStringLiteral("1"));
    typeOver(box(w, "PAlt"), QStringLiteral("2500"));
    prompts.expectMessage(writeError(mission, "File too large."), mb::Exclamation);
    {
        FileSizeLimit limit(kBigMission.size() / 2);
        ASSERT_TRUE(limit.ok());
        click(w, QStringLiteral("cSave"));
    }
    ASSERT_TRUE(prompts.allAnswered());
    EXPECT_EQ(missionBytes(), kBigMission);
    auto *editor = dynamic_cast<RecordEditor *>(w);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isDirty());
    EXPECT_TRUE(editor->isChanged(QStringLiteral("position_alt")));

    click(w, QStringLiteral("cSave"));
    QByteArray expected = kBigMission;
    expected.replace("position_alt=1500", "position_alt=2500");
    EXPECT_EQ(missionBytes(), expected);
    EXPECT_FALSE(editor->isDirty());
}

} // namespace
