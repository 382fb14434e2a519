#pragma once
// What the record editor tests share: a mission and a settings file in a temporary folder,
// the scripted dialogs, the registry, and helpers that drive the real controls.
#include "editors/record_editors.h"
#include "editors/mission_editors.h"
#include "base/app_state.h"
#include "store/profile_cache.h"
#include "support/scripted_dialogs.h"
#include "support/temp_files.h"
#include "ui/window_registry.h"
#include "support/current_mission.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace brisca::test {

// A small settings file with one catalogue of each kind the editors read.
inline const QByteArray kSettings =
    "[Brisca]\r\n"
    "cfsdir=.\r\n"
    "[unit_types]\r\n"
    "; family, name, allegiance, then weapons or the ground description\r\n"
    "1101=1,Spitfire,1,2400,0,0,0,1111111111111111111111111111111\r\n"
    "2001=2,Bravo,2,3000,180,0,2000,\r\n"
    "2201=2,Heinkel,2,3000,180,0,2000,0000000000000000000000000000002\r\n"
    "4101=4,Bofors,1,Light AA gun pit,90,0.02,0.03,1 x 40 mm\r\n"
    "[runways]\r\n"
    "BIGG=Biggin Hill,BIGG_det,N51 19.848,E0 1.950,600,210,1200\r\n"
    "BIG=Three letters,BIGG_det,N1,E1,1,1\r\n"
    "BIGGS=Five letters,BIGG_det,N1,E1,1,1\r\n"
    "BIGG_det=2,0,10,0,900,0,1000,10,200,0,900\r\n"
    "HAWK=Hawkinge,,N51 6.684,E1 9.000\r\n"
    "MANS=Manston,MANS_det,N51 20.532,E1 20.766,170,280\r\n"
    "MANS_det=3,1,2\r\n";

// Sets up the current mission and settings, the registry and the scripted dialogs; closes
// every window it opened at the end.
class EditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ProfileCache::instance().clear();
        appState().SettingsFile = dir.write(QStringLiteral("Brisca.ini"), kSettings);
        ageFile(appState().SettingsFile);
        RegisterRecordEditors();
        RegisterMissionEditors();
        writesAtStart = ProfileCache::instance().counters().writes;
    }

    void TearDown() override
    {
        // Hiding and deleting runs no close prompt: what is still dirty is given up.
        for (QWidget *w : QApplication::topLevelWidgets())
            w->hide();
        WindowRegistry::instance().forgetAll();
        for (QWidget *w : QApplication::topLevelWidgets())
            w->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MakeCurrent(QString());
        ProfileCache::instance().clear();
    }

    // Writes the mission and makes it current, aged so the store trusts its times.
    void useMission(const QByteArray &bytes)
    {
        mission = dir.write(QStringLiteral("test.mis"), bytes);
        ageFile(mission);
        original = bytes;
        MakeCurrent(mission);
        ProfileCache::instance().clear();
    }

    QByteArray missionBytes() const { return readBytes(mission); }
    // File writes since the test began.
    quint64 writes() const { return ProfileCache::instance().counters().writes - writesAtStart; }

    QWidget *open(const QString &name) { return WindowRegistry::instance().show(name); }

    TempDir dir;
    QString mission;
    QByteArray original;
    quint64 writesAtStart = 0;
    ScriptedDialogs prompts;
};

template <typename T>
T *child(QWidget *window, const QString &name)
{
    T *w = window->findChild<T *>(name);
    EXPECT_NE(w, nullptr) << "no control " << qPrintable(name);
    return w;
}

inline QLineEdit *indexBox(QWidget *w) { return child<QLineEdit>(w, QStringLiteral("UnitIx")); }
inline QScrollBar *scrollBar(QWidget *w) { return child<QScrollBar>(w, QStringLiteral("VScroll1")); }

inline void click(QWidget *window, const QString &button)
{
    QTest::mouseClick(child<QPushButton>(window, button), Qt::LeftButton);
}

// Replaces a box's whole text by typing, as a user who selects all and types over it.
inline void typeOver(QWidget *box, const QString &text)
{
    QLineEdit *edit = qobject_cast<QLineEdit *>(box);
    if (auto *combo = qobject_cast<QComboBox *>(box))
        edit = combo->lineEdit();
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    else
        QTest::keyClicks(edit, text);
}

// Types into the index box the way a user does: select all, then the digits one by one.
inline void typeIndex(QWidget *window, const QString &digits)
{
    QLineEdit *box = indexBox(window);
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, digits);
}

// Clicks the list item with that text in the combo box's drop-down.
inline void pickItem(QComboBox *combo, const QString &text)
{
    const int i = combo->findText(text);
    ASSERT_GE(i, 0) << "no item " << qPrintable(text);
    combo->showPopup();
    QAbstractItemView *view = combo->view();
    const QModelIndex index = view->model()->index(i, combo->modelColumn(), combo->rootModelIndex());
    view->scrollTo(index);
    const QPoint at = view->visualRect(index).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    if (view->isVisible()) {
        // Some styles select on release only after a press inside the popup.
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
    }
}

// Makes the window the active one, as a click on its title bar does: its shortcuts and
// mnemonics answer only then.
inline bool activate(QWidget *window)
{
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

inline QString text(QWidget *window, const QString &name)
{
    QWidget *w = window->findChild<QWidget *>(name);
    EXPECT_NE(w, nullptr) << "no control " << qPrintable(name);
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    if (auto *c = qobject_cast<QComboBox *>(w))
        return c->currentText();
    return {};
}

} // namespace brisca::test
