#pragma once
// A small world for the main window's tests: a program folder with Brisca.ini, a simulator
// folder, missions written as CR LF text, and helpers to open the real windows and drive them.
#include "base/app_state.h"
#include "store/profile_cache.h"
#include "store/profile_store.h"
#include "mission/startup.h"
#include "mainwin/main_window.h"
#include "mainwin/drives.h"
#include "mainwin/main_windows.h"
#include "support/scripted_dialogs.h"
#include "support/temp_files.h"
#include "ui/qt_dialogs.h"
#include "ui/reporting.h"
#include "ui/window_links.h"
#include "ui/window_registry.h"
#include "support/current_mission.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QAbstractItemModel>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <set>

namespace brisca::test {

inline QString S(const char *s) { return QString::fromUtf8(s); }

// Profile text from lines, joined with CR LF.
inline QByteArray profile(std::initializer_list<const char *> lines)
{
    QByteArray out;
    for (const char *l : lines) {
        out += l;
        out += "\r\n";
    }
    return out;
}

// The index of `row` in a list or table view, in the column a list shows.
inline QModelIndex rowIndex(const QAbstractItemView *view, int row, int column = -1)
{
    if (column < 0) {
        const auto *list = qobject_cast<const QListView *>(view);
        column = list ? list->modelColumn() : 0;
    }
    return view->model()->index(row, column);
}
inline int rowCount(const QAbstractItemView *view) { return view->model()->rowCount(); }
// The row of the view's current index, -1 when there is none.
inline int currentRow(const QAbstractItemView *view)
{
    return view->currentIndex().isValid() ? view->currentIndex().row() : -1;
}
// The text of the current row (in `column` of a table), "" when there is none.
inline QString currentText(const QAbstractItemView *view, int column = -1)
{
    const int row = currentRow(view);
    return row < 0 ? QString() : rowIndex(view, row, column).data().toString();
}
// Makes `row` current as a program does (no click), -1 none.
inline void setCurrentRow(QAbstractItemView *view, int row)
{
    view->setCurrentIndex(row < 0 ? QModelIndex() : rowIndex(view, row));
}
// The texts of a list's rows, in order.
inline QStringList rowTexts(const QAbstractItemView *view, int column = -1)
{
    QStringList out;
    for (int i = 0; i < rowCount(view); ++i)
        out.append(rowIndex(view, i, column).data().toString());
    return out;
}
// The first row whose text (in `column`) is `text`, -1 when none.
inline int rowOfText(const QAbstractItemView *view, const QString &text, int column = -1)
{
    for (int i = 0; i < rowCount(view); ++i)
        if (rowIndex(view, i, column).data().toString() == text)
            return i;
    return -1;
}

// Whether F2 or a double-click on `index` opens an editor in `view` (a read-out list opens none).
inline bool opensAnEditor(QAbstractItemView *view, const QModelIndex &index)
{
    // Persistent: a double-click that goes somewhere may refill the view.
    const QPersistentModelIndex at(index);
    view->setCurrentIndex(at);
    QTest::keyClick(view, Qt::Key_F2);
    if (view->indexWidget(at))
        return true;
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(at).center());
    return at.isValid() && view->indexWidget(at);
}

// Lets queued deletions of closed windows happen, as the event loop would between two clicks.
inline void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// A stand-in editor with unsaved changes: closing it asks "Save Changes ?" and Yes writes one
// key into the mission current at that moment. `closes` records the order windows closed in.
class FakeEditor : public QWidget
{
public:
    FakeEditor(const QString &name, std::vector<QString> *closes, bool dirty = true)
        : m_name(name), m_closes(closes), m_dirty(dirty)
    {
        setObjectName(name);
        setWindowTitle(name);
    }
    bool refuse = false; // as if its user had cancelled the close
    bool quiet = false;  // closes without asking
    int closeRequests = 0;

protected:
    void closeEvent(QCloseEvent *e) override
    {
        ++closeRequests;
        if (refuse) {
            e->ignore();
            return;
        }
        if (quiet) {
            e->accept();
            return;
        }
        if (m_closes)
            m_closes->push_back(m_name);
        if (m_dirty && dialogs().message(QStringLiteral("Save Changes ?"), mb::Question | mb::YesNo, AppTitle) == mb::IdYes)
            WriteMissionKey(QStringLiteral("unit.0"), QStringLiteral("name"), QStringLiteral("saved by ") + m_name);
        e->accept();
    }

private:
    QString m_name;
    std::vector<QString> *m_closes;
    bool m_dirty;
};

class MainWinTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ProfileCache::instance().clear();
        ResetAppState();
        m_savedCwd = QDir::currentPath();
        RegisterMainWindows();
        // As in the editor, every click or key starts a user action the store looks afresh for.
        m_watcher = new ActionWatcher(qApp);
        qApp->installEventFilter(m_watcher);
        QDir().mkpath(dir.file(QStringLiteral("bin")));
        QDir().mkpath(cfs());
    }

    void TearDown() override
    {
        menu.reset();
        delete m_watcher;
        // Whatever a test left open closes without questions.
        for (const QString &name : m_fakes)
            if (auto *f = dynamic_cast<FakeEditor *>(WindowRegistry::instance().find(name)))
                f->quiet = true;
        WindowRegistry::instance().closeAll();
        settle();
        WindowRegistry::instance().forgetAll();
        for (const QString &name : m_fakes)
            WindowRegistry::instance().registerWindow(name, [name] {
                auto *w = new QWidget;
                w->setObjectName(name);
                return w;
            });
        QDir::setCurrent(m_savedCwd);
        SetDriveRootsSource(nullptr);
        ResetAppState();
        ProfileCache::instance().clear();
    }

    QString cfs() const { return dir.file(QStringLiteral("cfs")); }
    QString settingsPath() const { return dir.file(QStringLiteral("bin/Brisca.ini")); }

    // Brisca.ini beside the "program", pointing at the simulator folder and a print file.
    void writeSettings(const QByteArray &printfile = {})
    {
        const QByteArray print = printfile.isNull() ? dir.file(QStringLiteral("print.txt")).toUtf8() : printfile;
        dir.write(QStringLiteral("bin/Brisca.ini"),
                  "[Brisca]\r\ncfsdir=" + cfs().toUtf8() + "\r\nprintfile=" + print + "\r\n");
        appState().SettingsFile = settingsPath();
    }

    QString mission(const QString &name, const QByteArray &bytes)
    {
        const QString p = dir.write(QStringLiteral("cfs/") + name, bytes);
        ageFile(p);
        return p;
    }

    // Opens the main window on `folder` as the current directory.
    MainWindow &openMenu(const QString &folder)
    {
        QDir::setCurrent(folder);
        menu = std::make_unique<MainWindow>();
        menu->show();
        return *menu;
    }

    template <class T = QWidget>
    T *control(const char *name) const
    {
        T *w = menu->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    QListView *files() const { return control<QListView>("Files"); }

    QStringList listed() const { return rowTexts(files()); }

    void clickMission(const QString &name)
    {
        ASSERT_EQ(listed().count(name), 1) << qPrintable(name);
        const QRect r = files()->visualRect(rowIndex(files(), rowOfText(files(), name)));
        QTest::mouseClick(files()->viewport(), Qt::LeftButton, {}, r.center());
    }

    void click(const char *button) { QTest::mouseClick(control<QPushButton>(button), Qt::LeftButton); }

    // Enters a folder shown in Dir1 with a double-click.
    void enterFolder(const QString &path)
    {
        auto *tree = control<QTreeView>("Dir1");
        const QAbstractItemModel *model = tree->model();
        QModelIndex target;
        const std::function<void(const QModelIndex &)> visit = [&](const QModelIndex &parent) {
            for (int row = 0; row < model->rowCount(parent); ++row) {
                const QModelIndex index = model->index(row, 0, parent);
                if (QDir::cleanPath(index.data(Qt::UserRole).toString()) == QDir::cleanPath(path))
                    target = index;
                visit(index);
            }
        };
        visit(QModelIndex());
        ASSERT_TRUE(target.isValid()) << "Dir1 does not show " << qPrintable(path);
        tree->scrollTo(target);
        const QRect r = tree->visualRect(target);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, r.center());
    }

    // Registers a fake editor under `name`; it is put back to a plain widget afterwards.
    void registerFake(const QString &name, std::vector<QString> *closes, bool dirty = true)
    {
        m_fakes.insert(name);
        WindowRegistry::instance().registerWindow(name, [=] { return new FakeEditor(name, closes, dirty); });
    }

    TempDir dir;
    std::unique_ptr<MainWindow> menu;

private:
    QString m_savedCwd;
    ActionWatcher *m_watcher = nullptr;
    std::set<QString> m_fakes;
};

} // namespace brisca::test
