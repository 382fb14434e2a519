#pragma once
// What the mission editor tests share: the record editor fixture with the mission header,
// waypoint path and formation editors registered, a settings file with a map catalogue,
// the print file and the main window's title label.
#include "editors/editor_support.h"

#include "editors/formation_editor.h"
#include "editors/mission_editors.h"
#include "ui/window_links.h"

#include <QPlainTextEdit>

namespace brisca::test {

// Maps of 6, 7 and 8 characters: only a 7-character name is looked up.
inline const QByteArray kMapSettings = "[Brisca]\r\n"
                                       "cfsdir=.\r\n"
                                       "[maps]\r\n"
                                       "Channel=N51 40.000,W1 0.000,N50 20.000,E2 40.000\r\n"
                                       "Straits=N51 25.000,E0 50.000,N50 35.000,E2 20.000,C:\\maps\\straits.bmp\r\n"
                                       "Calais=N51 1.000,E1 40.000,N50 50.000,E2 0.000\r\n"
                                       "Boulogne=N50 50.000,E1 30.000,N50 40.000,E1 45.000\r\n";

class MissionTest : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        RegisterMissionEditors();
        RegisterFormationEditor();
        useSettings(kMapSettings);
        mainWindowLink().setTitle = [this](const QString &t) { mainTitle = t; ++titleCopies; };
    }

    void TearDown() override
    {
        EditorTest::TearDown();
        mainWindowLink().setTitle = nullptr;
        appState().PrintFile.clear();
    }

    void useSettings(const QByteArray &bytes)
    {
        appState().SettingsFile = dir.write(QStringLiteral("Brisca.ini"), bytes);
        ageFile(appState().SettingsFile);
    }

    // A print file holding `bytes` already, made the current one.
    QString usePrintFile(const QByteArray &bytes = {})
    {
        appState().PrintFile = dir.write(QStringLiteral("print.txt"), bytes);
        return appState().PrintFile;
    }

    QString mainTitle;
    int titleCopies = 0;
};

inline QPlainTextEdit *wrappedBox(QWidget *w, const QString &name)
{
    return child<QPlainTextEdit>(w, name);
}

inline void doubleClick(QWidget *w)
{
    if (auto *combo = qobject_cast<QComboBox *>(w))
        w = combo->lineEdit();
    QTest::mouseDClick(w, Qt::LeftButton);
}

} // namespace brisca::test
