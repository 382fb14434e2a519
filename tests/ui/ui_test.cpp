// The real Qt dialogs behind the seam, and the window registry.
#include "base/app_state.h"
#include "store/mission_document.h"
#include "support/scripted_dialogs.h"
#include "support/temp_files.h"
#include "ui/listed_folder.h"
#include "ui/qt_dialogs.h"
#include "ui/window_links.h"
#include "ui/window_registry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace brisca;

namespace {

// Answers the next modal dialog once it is up, by clicking the button with that text.
void clickWhenShown(const QString &buttonText, QMessageBox::Icon *icon = nullptr, QStringList *buttons = nullptr)
{
    // The dialog call blocks, so this must be queued before it; the timer then fires inside the
    // dialog's own event loop. The lambda copies the pointers, so what icon and buttons point to
    // must live until the dialog has closed.
    QTimer::singleShot(0, [=] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        if (icon)
            *icon = box->icon();
        // All names are gathered before the click, which closes the box. The ampersand marking a
        // shortcut key is dropped, so "&Yes" is compared as "Yes".
        for (QAbstractButton *b : box->buttons()) {
            if (buttons)
                buttons->append(b->text().remove(QLatin1Char('&')));
        }
        for (QAbstractButton *b : box->buttons())
            if (b->text().remove(QLatin1Char('&')) == buttonText) {
                b->click();
                return;
            }
        ADD_FAILURE() << "no button " << qPrintable(buttonText);
        // Closes the box all the same, so the blocked call returns and the test fails instead of
        // hanging.
        box->reject();
    });
}

TEST(QtDialogs, FlagsChooseIconButtonsAndAnswer)
{
    // The last two rows give no button flags, which yields a single OK button.
    struct Case { int flags; const char *click; QMessageBox::Icon icon; QStringList buttons; int answer; } cases[] = {
        {mb::Question | mb::YesNo, "Yes", QMessageBox::Question, {QStringLiteral("Yes"), QStringLiteral("No")}, mb::IdYes},
        {mb::Question | mb::YesNo, "No", QMessageBox::Question, {QStringLiteral("Yes"), QStringLiteral("No")}, mb::IdNo},
        {mb::Exclamation | mb::OkCancel, "Cancel", QMessageBox::Warning, {QStringLiteral("OK"), QStringLiteral("Cancel")}, mb::IdCancel},
        {mb::Critical, "OK", QMessageBox::Critical, {QStringLiteral("OK")}, mb::IdOk},
        {mb::Information, "OK", QMessageBox::Information, {QStringLiteral("OK")}, mb::IdOk},
    };
    QtDialogs d;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flags);
        // No case expects NoIcon, so an icon that was never read shows up as a mismatch.
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QStringList buttons;
        clickWhenShown(QString::fromLatin1(c.click), &icon, &buttons);
        EXPECT_EQ(d.message(QStringLiteral("Save Changes ?"), c.flags, AppTitle), c.answer);
        EXPECT_EQ(icon, c.icon);
        // Both lists are sorted, so the order in which the box holds its buttons does not count:
        // Yes, No and No, Yes both compare as No, Yes.
        buttons.sort();
        QStringList expected = c.buttons;
        expected.sort();
        EXPECT_EQ(buttons, expected);
    }
}

TEST(QtDialogs, InputBoxReturnsTheTextOrNothingOnCancel)
{
    QtDialogs d;
    // Queued before the call to input() below, which blocks until accept() or reject() ends the
    // dialog.
    QTimer::singleShot(0, [] {
        auto *dlg = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->labelText(), QStringLiteral("Mission filename"));
        QTest::keyClicks(dlg->findChild<QLineEdit *>(), QStringLiteral("raid"));
        dlg->accept();
    });
    EXPECT_EQ(d.input(QStringLiteral("Mission filename"), AppTitle, QString()), QStringLiteral("raid"));
    QTimer::singleShot(0, [] {
        auto *dlg = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        QTest::keyClicks(dlg->findChild<QLineEdit *>(), QStringLiteral("typed"));
        dlg->reject();
    });
    // The text typed before the cancel is dropped. Qt holds null and empty strings equal, so this
    // check accepts either.
    EXPECT_EQ(d.input(QStringLiteral("Import from"), QString(), QString()), QString());
}

// A window whose close can be refused, recording the order windows close in.
class Probe : public QWidget
{
public:
    // The log and the flag belong to the test and must outlive the window. A null flag means the
    // window never refuses.
    Probe(QString name, QStringList *log, bool *refuse) : m_name(std::move(name)), m_log(log), m_refuse(refuse) {}
    void closeEvent(QCloseEvent *e) override
    {
        // The flag is read at the moment of closing, so a test can change its mind between two
        // attempts. A refused close leaves no entry in the log.
        if (m_refuse && *m_refuse) {
            e->ignore();
            return;
        }
        m_log->append(m_name);
        e->accept();
    }

private:
    QString m_name;
    QStringList *m_log;
    bool *m_refuse;
};

TEST(WindowRegistry, OneWindowPerNameAndClosingOrders)
{
    WindowRegistry &r = WindowRegistry::instance();
    QStringList log;
    bool refuse = false;
    int created = 0;
    // The name is captured by value because it is the loop's variable; the log, flag and counter
    // are captured by reference and live only as long as this test. Only the Runway window can
    // refuse.
    for (const QString &name : {windows::Unit, windows::Runway, windows::Map2})
        r.registerWindow(name, [name, &log, &refuse, &created] {
            ++created;
            return new Probe(name, &log, name == windows::Runway ? &refuse : nullptr);
        });

    QWidget *unit = r.show(windows::Unit);
    EXPECT_EQ(r.show(windows::Unit), unit) << "an open window is brought forward, not made again";
    EXPECT_EQ(created, 1);
    r.show(windows::Map2);
    r.show(windows::Runway);
    EXPECT_EQ(r.show(QStringLiteral("NoSuchWindow")), nullptr);

    QWidget *map = r.find(windows::Map2);
    map->showMinimized();
    // The second argument asks for a minimized window to be restored as well as shown.
    r.show(windows::Map2, true);
    EXPECT_FALSE(map->isMinimized());

    // A refusing window stops the closing; later ones stay open.
    refuse = true;
    // Runway is asked first and refuses, so Unit is never asked and the log stays empty.
    EXPECT_FALSE(r.close({windows::Runway, windows::Unit}));
    EXPECT_TRUE(log.isEmpty());
    refuse = false;

    EXPECT_TRUE(r.close({windows::Unit}));
    EXPECT_EQ(r.find(windows::Unit), nullptr) << "a closed window is gone, even before its deletion";
    r.show(windows::Unit);
    // Three windows were made at first, Unit, Map2 and Runway; the new Unit is the fourth.
    EXPECT_EQ(created, 4) << "and made anew next time";

    log.clear();
    EXPECT_TRUE(r.closeAll());
    // Unit was opened anew after the others, so it goes first, then Runway, then Map2. Showing the
    // open Map2 again, after Runway was opened, did not move it up.
    EXPECT_EQ(log, (QStringList{windows::Unit, windows::Runway, windows::Map2})) << "most recently opened first";
    // Deletion is put off to the event loop, which this test does not run, so it is forced here
    // while the log and flag the windows point to still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    r.forgetAll();
}

// A window the registry did not make, which follows the current mission (as the main window does).
class Follower final : public QWidget, public DocumentWindow
{
public:
    // Holding a share of each document keeps it alive for the checks after the registry has moved
    // on to another.
    void setDocument(const std::shared_ptr<MissionDocument> &document) override { given.push_back(document); }
    std::vector<std::shared_ptr<MissionDocument>> given;
};

TEST(WindowRegistry, AFollowerIsGivenEachCurrentMissionUntilItIsDestroyed)
{
    const test::TempDir dir;
    const QString a = dir.write(QStringLiteral("a.mis"), "[mission]\r\ntitle=A\r\n");
    const QString b = dir.write(QStringLiteral("b.mis"), "[mission]\r\ntitle=B\r\n");
    WindowRegistry &r = WindowRegistry::instance();
    auto follower = std::make_unique<Follower>();
    r.follow(follower.get());
    r.follow(follower.get()); // followed once, however often it asks

    r.setDocument(MissionDocument::open(a));
    r.setDocument(nullptr);
    // Two changes give two calls, the null one included; had the second follow() counted, there
    // would be four. The size is asserted because the lines below index into the list.
    ASSERT_EQ(follower->given.size(), 2u);
    ASSERT_NE(follower->given[0], nullptr);
    EXPECT_EQ(follower->given[0]->path(), a);
    EXPECT_EQ(follower->given[1], nullptr);

    // A destroyed follower is not called: the registry outlives every window.
    follower.reset();
    r.setDocument(MissionDocument::open(b));
    EXPECT_EQ(r.missionPath(), b);
    // The registry is shared by the whole program, so no mission is left current for later tests.
    r.setDocument(nullptr);
}

// Before the main window lists a folder, a typed name is read beside the current mission, and
// with none in the folder the program runs in.
TEST(ListedFolder, WithoutAListedFolderTheCurrentMissionsFolderIsUsed)
{
    const test::TempDir dir;
    const QString a = dir.write(QStringLiteral("a.mis"), "[mission]\r\ntitle=A\r\n");
    // The listed folder is asked first, then the current mission's folder, then the working
    // folder. Clearing it lets the test reach the second step whatever ran before.
    SetListedFolder(QString());
    WindowRegistry::instance().setDocument(MissionDocument::open(a));
    const QString folder = QFileInfo(a).absolutePath();
    EXPECT_EQ(ListedFolder(), folder);
    EXPECT_EQ(InListedFolder(QStringLiteral("route.gpx")), QDir(folder).filePath(QStringLiteral("route.gpx")));
    EXPECT_EQ(InListedFolder(a), a) << "a full path stays as it is";

    WindowRegistry::instance().setDocument(nullptr);
    EXPECT_EQ(ListedFolder(), QDir::currentPath());
    SetListedFolder(dir.path());
    EXPECT_EQ(ListedFolder(), dir.path()) << "the listed folder, once there is one";
    // Cleared again, since the setting outlives the test while the temporary folder does not.
    SetListedFolder(QString());
}

} // namespace
