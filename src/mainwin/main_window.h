#pragma once
// MainWindow: the main window. Lists the mission files of the folder the user browses to (and
// follows them as other programs add or remove some), makes the chosen one the current mission, opens the editor windows, and offers New Mission
// and Import Mission, and finds records of the current mission by name or id. Closing it
// closes every other window.
#include "ui/window_links.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <memory>

class QComboBox;
class QFileSystemWatcher;
class QGroupBox;
class QLabel;
class QListView;
class QModelIndex;
class QPushButton;
class QStandardItemModel;
class QTimer;
class QTreeView;

namespace brisca {

class MissionDocument;
class MissionListModel;
class RecordFinder;
class StatusLine;

class MainWindow : public QWidget, public DocumentWindow
{
    Q_OBJECT
public:
    // The caption: product, version and the build's release note.
    static QString caption();

    // Runs the opening steps: the lists on the current directory, the command-line mission,
    // the print file.
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // The folder whose missions are listed (the path of File1).
    QString listedDirectory() const { return m_filePath; }

    // The current mission, as the window registry gives it to every window that follows it
    // (the main window chooses it; a test may too). nullptr: none is current.
    void setDocument(const std::shared_ptr<MissionDocument> &document) override;

public slots:
    // Lists the listed folder's missions again from the disk (a mission saved there for the
    // first time appears), keeping the current mission selected. Called when the current
    // mission's file comes or goes, and when the folder's watch sees files come or go.
    // Never a choice: the editors stay open.
    void refreshMissionList();
    // Fills the Recent list again from the user's settings.
    void refreshRecentList();

signals:
    // Emitted when the window has closed, after every other window closed.
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    void setUpPrintFile();

    // Drive1, Dir1, File1 and Files.
    void fillDrives();
    void driveChosen(int index);
    void setDirectory(const QString &path);   // a change of Dir1's path
    void showDirectory(const QString &path);  // Dir1's rows for that path
    void dirActivated(const QModelIndex &index);
    void setFilePath(const QString &path);    // File1's path: refills the mission list
    void fillMissionList();
    // The listed folder's files settled after a change the watch saw: the list follows them,
    // and a current mission that stayed gone is dealt with.
    void folderSettled();
    // The current mission was listed and its file is gone for good (see the .cpp).
    void currentMissionVanished();
    bool anyEditorOpen() const;

    // Choosing a mission, New Mission, Import Mission.
    void missionRowChanged(int row);
    void missionClicked();
    void chooseMission(const QString &longName);
    bool closeEditors();
    void newMission();
    void importMission();
    // The mission to import chosen in the platform's file dialog, opened in the listed folder.
    void browseImportMission();
    // Imports `source` into the current mission and says on the status line what came in.
    void runImport(const QString &source);
    void editButtonClicked(int index);

    QString missionPathOf(const QString &name) const;

    // Makes `path` the current mission as a click in the list does (the editors were closed).
    void makeCurrent(const QString &path, const QString &shownName);
    void rememberRecent(const QString &path);
    // The Recent list shows `paths`, the current mission chosen.
    void showRecentList(const QStringList &paths);
    void recentChosen(int index);
    void selectCurrentRow();
    // The current mission's file holds new bytes (a save from any window, an undo, an import,
    // another program).
    void documentChanged();
    // The current mission's path, "" when none is.
    QString currentPath() const;
    // Whether File1 lists the file at `path`.
    bool isListed(const QString &path) const;
    // Undo and Redo enabled and named after the current mission's history.
    void updateUndoButtons();
    // The status line's "Imported ..." goes when its step is undone, from whichever window,
    // and comes back when that step is redone.
    void followImportStep(const QString &path);

    QLabel *m_title = nullptr;   // MTitle
    QLabel *m_fileName = nullptr; // FName
    QGroupBox *m_frame = nullptr; // Frame1
    std::array<QPushButton *, 8> m_edit{}; // Command1(0..7)
    QComboBox *m_drives = nullptr; // Drive1
    QStandardItemModel *m_folders = nullptr; // the rows of Dir1
    QTreeView *m_dirs = nullptr; // Dir1
    MissionListModel *m_missions = nullptr; // the rows of File1 and Files
    QListView *m_files = nullptr; // Files
    QListView *m_fileList = nullptr; // File1 (hidden)
    QPushButton *m_import = nullptr; // cImportMiss
    QPushButton *m_importBrowse = nullptr; // cImportBrowse
    QPushButton *m_new = nullptr;    // Command2
    QPushButton *m_check = nullptr;  // cCheck
    QPushButton *m_undo = nullptr;   // cUndo
    QPushButton *m_redo = nullptr;   // cRedo
    QComboBox *m_recent = nullptr;   // Recent
    StatusLine *m_status = nullptr;  // StatusLine
    RecordFinder *m_find = nullptr;  // the Find box and its list

    // Watches the listed folder, so missions other programs make or remove show at once. Its
    // changes come in bursts (a save writes a temporary file and renames it), so the list is
    // read once they settle.
    QFileSystemWatcher *m_folderWatch = nullptr;
    QTimer *m_folderSettle = nullptr;
    // The current mission, when a refresh found its file gone; acted on once the folder settled,
    // so a mission that another program deletes and writes again stays current.
    QString m_vanished;

    // The step the last import made: the mission it went into, the step (compared, never
    // used), the status text it gave and whether an undo took that text off.
    struct ImportStep {
        QString mission;
        const void *step = nullptr;
        QString text;
        bool cleared = false;
    } m_importStep;

    std::shared_ptr<MissionDocument> m_document; // the current mission

    QString m_dirPath;  // Dir1's path
    QString m_filePath; // File1's path
    QStringList m_driveRoots;
    // The last folder shown on each drive, like a drive's current directory.
    QHash<QString, QString> m_driveDirs;
};

} // namespace brisca
