#include "mainwin/main_window.h"

#include "mainwin/check_window.h"
#include "mainwin/mission_list_model.h"
#include "mainwin/record_finder.h"

#include "base/app_state.h"
#include "store/mission_document.h"
#include "ui/dialogs.h"
#include "ui/listed_folder.h"
#include "format/formats.h"
#include "store/profile_store.h"
#include "mission/startup.h"
#include "base/text.h"
#include "mainwin/drives.h"
#include "mission/mission_import.h"
#include "mission/print_file.h"
#include "store/profile_cache.h"
#include "ui/twips.h"
#include "ui/undo_keys.h"
#include "ui/status_events.h"
#include "ui/recent_missions.h"
#include "ui/reporting.h"
#include "ui/status_line.h"
#include "ui/window_geometry.h"
#include "ui/window_links.h"
#include "ui/window_registry.h"

#include "build_info.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace brisca {
namespace {

const QString kVersion = QStringLiteral(BRISCA_VERSION);

// The windows the edit buttons open, by button index, and their captions.
struct EditButton {
    const QString &window;
    const char *caption;
};
const std::array<EditButton, 8> &editButtons()
{
    static const std::array<EditButton, 8> buttons{{
        {windows::Mission, "Mission"},
        {windows::Unit, "Units"},
        {windows::UnitTypes, "Unit Types"},
        {windows::WyptPath, "Waypoint Paths"},
        {windows::Formation, "Formations"},
        {windows::Runway, "Runways"},
        {windows::Map2, "Map"},
        {windows::ErrLog, "Error Log"},
    }};
    return buttons;
}

// The editors closed, in this order, before another mission becomes current. The map and the
// error log stay open.
const std::vector<QString> &editorWindows()
{
    static const std::vector<QString> names{windows::Mission, windows::Formation, windows::Unit,
                                            windows::UnitTypes, windows::Runway, windows::WyptPath};
    return names;
}

// The day the build's sources are from, as the build's release note.
QString releaseNote()
{
    return QStringLiteral(" (built " BRISCA_BUILD_DATE ")");
}

// The whole text is in the tooltip, for when the window is too narrow to show it.
void setLabel(QLabel *label, const QString &text)
{
    label->setText(text);
    label->setToolTip(text);
}

constexpr int kPathRole = Qt::UserRole;

// The mission files of a folder, sorted as a file list sorts its names: without regard to
// letter case.
QStringList missionNamesIn(const QString &folder)
{
    QStringList names;
    for (const QString &n : QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot)) {
        if (n.endsWith(QStringLiteral(".mis"), Qt::CaseInsensitive))
            names.append(n);
    }
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

// How long the listed folder must stay quiet before its list is read again: long enough for
// a program's save (temporary file, rename) to finish, short enough to feel immediate.
constexpr int kFolderSettleMs = 150;

// The folder list shows where the folder lies and what it holds; it never folds, so it draws
// no branch controls.
class FolderTree final : public QTreeView
{
    Q_OBJECT
public:
    using QTreeView::QTreeView;

protected:
    void drawBranches(QPainter *, const QRect &, const QModelIndex &) const override {}
};

// A list of one column of the mission model. Choosing a row selects it alone, as a click does;
// the view tells of each change of the current row itself, so blocking the view's signals
// blocks that too.
class MissionList final : public QListView
{
    Q_OBJECT
public:
    MissionList(MissionListModel *model, int column, QWidget *parent) : QListView(parent)
    {
        setModel(model);
        setModelColumn(column);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
    }

    int currentRow() const { return currentIndex().isValid() ? currentIndex().row() : -1; }
    void setCurrentRow(int row)
    {
        selectionModel()->setCurrentIndex(model()->index(row, modelColumn()), QItemSelectionModel::ClearAndSelect);
    }

signals:
    void currentRowChanged(int row);

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override
    {
        QListView::currentChanged(current, previous);
        emit currentRowChanged(current.isValid() ? current.row() : -1);
    }

    // Taking the focus with no mission current (the window activated, Tab) marks no row: a
    // marked row is a choice, and only the user's click or key makes one.
    void focusInEvent(QFocusEvent *event) override
    {
        const bool none = currentRow() < 0;
        const QSignalBlocker block(this);
        QListView::focusInEvent(event);
        if (none && currentRow() >= 0)
            setCurrentRow(-1);
    }
};

MissionList *asList(QListView *view)
{
    return static_cast<MissionList *>(view);
}

} // namespace

QString MainWindow::caption()
{
    return AppTitle + QLatin1Char(' ') + kVersion + releaseNote();
}

MainWindow::MainWindow(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("BriscaMenu"));
    setWindowTitle(caption());
    buildControls();
    updateUndoButtons();
    resize(std::max(twips(4215), sizeHint().width()), std::max(twips(4650), sizeHint().height()));
    // Centred on the screen the first time; afterwards where the user left it. The other
    // windows open on the screen it is on.
    SetDefaultSpot(this, WindowSpot::Centre);
    SetMainWindow(this);
    KeepWindowGeometry(this);

    // Missions other programs make or remove in the listed folder show at once; the list is
    // read when the folder's burst of changes has settled.
    m_folderWatch = new QFileSystemWatcher(this);
    m_folderSettle = new QTimer(this);
    m_folderSettle->setObjectName(QStringLiteral("folderSettle"));
    m_folderSettle->setSingleShot(true);
    m_folderSettle->setInterval(kFolderSettleMs);
    connect(m_folderWatch, &QFileSystemWatcher::directoryChanged, m_folderSettle,
            qOverload<>(&QTimer::start));
    connect(m_folderSettle, &QTimer::timeout, this, &MainWindow::folderSettled);

    // The lists show what they can; a folder that cannot be read lists nothing, and the status
    // line says so.
    m_driveRoots = DriveRoots();
    fillDrives();
    const QString here = QDir::currentPath();
    m_dirPath = here;
    m_driveDirs.insert(DriveOf(here, m_driveRoots), here);
    {
        const QSignalBlocker block(m_drives);
        m_drives->setCurrentIndex(std::max(0, m_drives->findData(DriveOf(here, m_driveRoots))));
    }
    showDirectory(here);
    setFilePath(here);

    // The main window follows the current mission as the windows the registry made do, also
    // when it is made current elsewhere.
    WindowRegistry::instance().follow(this);
    setDocument(WindowRegistry::instance().document());

    AppState &state = appState();
    std::shared_ptr<MissionDocument> argument;
    if (!state.CommandArgument.isEmpty()) {
        argument = MissionDocument::open(state.CommandArgument);
        setLabel(m_title, argument->read(fmt::mission::section, fmt::mission::title));
    } else {
        refreshRecentList();
    }
    setUpPrintFile();
    // Made current as any other choice is, so every window is given it.
    if (argument) {
        const QString path = argument->path();
        WindowRegistry::instance().setDocument(std::move(argument));
        rememberRecent(path);
    }

    mainWindowLink().fileName = [this] { return m_fileName->text(); };
    mainWindowLink().setTitle = [this](const QString &title) { setLabel(m_title, title); };
}

MainWindow::~MainWindow()
{
    mainWindowLink().fileName = nullptr;
    mainWindowLink().setTitle = nullptr;
}

void MainWindow::buildControls()
{
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("MTitle"));
    m_fileName = new QLabel(this);
    m_fileName->setObjectName(QStringLiteral("FName"));
    // A long title or path is cut at the window's edge instead of widening the window.
    for (QLabel *l : {m_title, m_fileName}) {
        l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        l->setTextFormat(Qt::PlainText); // mission text is never markup
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }

    m_frame = new QGroupBox(QStringLiteral("Edit"), this);
    m_frame->setObjectName(QStringLiteral("Frame1"));
    auto *frameLayout = new QVBoxLayout(m_frame);
    for (int i = 0; i < int(m_edit.size()); ++i) {
        auto *b = new QPushButton(QString::fromLatin1(editButtons()[size_t(i)].caption), m_frame);
        b->setObjectName(QStringLiteral("Command1_%1").arg(i));
        b->setProperty("index", i);
        connect(b, &QPushButton::clicked, this, [this, i] { editButtonClicked(i); });
        frameLayout->addWidget(b);
        m_edit[size_t(i)] = b;
    }
    frameLayout->addStretch(1);

    m_drives = new QComboBox(this);
    m_drives->setObjectName(QStringLiteral("Drive1"));
    m_drives->setAccessibleName(QStringLiteral("Drive"));
    connect(m_drives, &QComboBox::currentIndexChanged, this, &MainWindow::driveChosen);

    m_folders = new QStandardItemModel(this);
    m_dirs = new FolderTree(this);
    m_dirs->setModel(m_folders);
    // A double-click or Enter goes into a folder; its name is never edited here.
    m_dirs->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_dirs->setObjectName(QStringLiteral("Dir1"));
    m_dirs->setAccessibleName(QStringLiteral("Folders"));
    m_dirs->setHeaderHidden(true);
    m_dirs->setRootIsDecorated(false);
    m_dirs->setItemsExpandable(false);
    m_dirs->setExpandsOnDoubleClick(false);
    m_dirs->setIndentation(10);
    m_dirs->setMinimumHeight(twips(1380));
    connect(m_dirs, &QAbstractItemView::activated, this, &MainWindow::dirActivated);

    m_missions = new MissionListModel(this);
    auto *files = new MissionList(m_missions, MissionListModel::ShownColumn, this);
    m_files = files;
    m_files->setObjectName(QStringLiteral("Files"));
    m_files->setAccessibleName(QStringLiteral("Mission files"));
    m_files->setMinimumHeight(twips(1395));
    connect(files, &MissionList::currentRowChanged, this, &MainWindow::missionRowChanged);
    connect(m_files, &QListView::clicked, this, [this] { missionClicked(); });

    // Only enumerates the folder's mission files; never shown.
    m_fileList = new MissionList(m_missions, MissionListModel::FileColumn, this);
    m_fileList->setObjectName(QStringLiteral("File1"));
    m_fileList->setAccessibleName(QStringLiteral("Mission file names"));
    m_fileList->hide();

    m_import = new QPushButton(QStringLiteral("Import Mission"), this);
    m_import->setObjectName(QStringLiteral("cImportMiss"));
    connect(m_import, &QPushButton::clicked, this, &MainWindow::importMission);
    // Beside the typed path, the platform's own way of choosing a file.
    m_importBrowse = new QPushButton(QStringLiteral("Browse\u2026"), this);
    m_importBrowse->setObjectName(QStringLiteral("cImportBrowse"));
    m_importBrowse->setAccessibleName(QStringLiteral("Browse for a mission to import"));
    m_importBrowse->setToolTip(QStringLiteral("Import Mission: choose the mission in a file dialog"));
    connect(m_importBrowse, &QPushButton::clicked, this, &MainWindow::browseImportMission);
    m_new = new QPushButton(QStringLiteral("New Mission"), this);
    m_new->setObjectName(QStringLiteral("Command2"));
    connect(m_new, &QPushButton::clicked, this, &MainWindow::newMission);

    // The mission checker: what will break the current mission, before the simulator says so.
    m_check = new QPushButton(QStringLiteral("Check"), this);
    m_check->setObjectName(QStringLiteral("cCheck"));
    connect(m_check, &QPushButton::clicked, this, [] {
        auto *w = qobject_cast<CheckWindow *>(WindowRegistry::instance().find(CheckWindowName));
        if (w)
            w->recheck();
        WindowRegistry::instance().show(CheckWindowName, /*restore=*/true);
    });

    // Undo and Redo take back or do again the newest step of the current mission, whichever
    // window made it; their tooltips name the step.
    m_undo = new QPushButton(QStringLiteral("Undo"), this);
    m_undo->setObjectName(QStringLiteral("cUndo"));
    m_redo = new QPushButton(QStringLiteral("Redo"), this);
    m_redo->setObjectName(QStringLiteral("cRedo"));
    for (QPushButton *b : {m_undo, m_redo})
        connect(b, &QPushButton::clicked, this, [this, redo = b == m_redo] {
            if (m_document)
                UndoMission(*m_document, redo, this);
        });
    AddMissionUndoRedoKeys(this);
    connect(&StatusEvents::instance(), &StatusEvents::statusMessage, this,
            [this](const QString &text) { m_status->setStatus(text); });

    // The missions made current last, newest first; choosing one goes back to it.
    m_recent = new QComboBox(this);
    m_recent->setObjectName(QStringLiteral("Recent"));
    m_recent->setAccessibleName(QStringLiteral("Recent missions"));
    m_recent->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_recent->setMinimumContentsLength(12);
    connect(m_recent, &QComboBox::activated, this, &MainWindow::recentChosen);
    auto *recentLabel = new QLabel(QStringLiteral("Recent:"), this);
    recentLabel->setObjectName(QStringLiteral("lRecent"));
    recentLabel->setBuddy(m_recent);

    // What the last import added, and from where.
    m_status = new StatusLine(this);

    // Finds a record of the current mission by its name, id or type id.
    m_find = new RecordFinder(this);

    auto *browse = new QVBoxLayout;
    browse->addWidget(m_drives);
    browse->addWidget(m_dirs, 1);
    browse->addWidget(m_files, 1);

    auto *middle = new QHBoxLayout;
    middle->addWidget(m_frame);
    middle->addLayout(browse, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_import);
    bottom->addWidget(m_importBrowse);
    bottom->addStretch(1);
    bottom->addWidget(m_check);
    bottom->addWidget(m_undo);
    bottom->addWidget(m_redo);
    bottom->addStretch(1);
    bottom->addWidget(m_new);

    auto *recentRow = new QHBoxLayout;
    recentRow->addWidget(recentLabel);
    recentRow->addWidget(m_recent, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(twips(120), twips(120), twips(120), twips(120));
    layout->addWidget(m_title);
    layout->addWidget(m_fileName);
    layout->addLayout(recentRow);
    layout->addLayout(middle, 1);
    layout->addLayout(bottom);
    layout->addWidget(m_find);
    layout->addWidget(m_status);
}

void MainWindow::setUpPrintFile()
{
    AppState &state = appState();
    state.PrintFile = ReadSetting(fmt::settings::section, fmt::settings::printfile, u"");
    if (state.PrintFile.isEmpty()) {
        dialogs().message(QStringLiteral("No Print File defined!"), mb::Exclamation | mb::OkOnly, AppTitle);
        return;
    }
    const PrintFileSetUp setUp = SetUpPrintFileAt(state.PrintFile, state.SettingsFile, state.SettingsTrusted);
    switch (setUp.status) {
    case PrintFileSetUp::Status::Ready:
        state.PrintFile = setUp.file;
        return;
    case PrintFileSetUp::Status::Refused:
        // Printing then has no target, as without a print file; the status line says why.
        PostStatus(setUp.refusal->reason);
        state.PrintFile.clear();
        return;
    case PrintFileSetUp::Status::NotDefined:
    case PrintFileSetUp::Status::NotFound:
        break;
    }
    dialogs().message(QStringLiteral("Couldn't find Print File ") + state.PrintFile,
                      mb::Exclamation | mb::OkOnly, AppTitle);
    state.PrintFile.clear();
}

void MainWindow::fillDrives()
{
    const QSignalBlocker block(m_drives);
    m_drives->clear();
    for (const QString &root : m_driveRoots)
        m_drives->addItem(QDir::toNativeSeparators(root), root);
}

void MainWindow::driveChosen(int index)
{
    if (index < 0)
        return;
    const QString root = m_drives->itemData(index).toString();
    QString dir = m_driveDirs.value(root, root);
    if (!QFileInfo(dir).isDir())
        dir = root;
    setDirectory(dir);
}

void MainWindow::setDirectory(const QString &path)
{
    const QString dir = QDir::cleanPath(QDir(path).absolutePath());
    if (dir == m_dirPath || !QFileInfo(dir).isDir())
        return;
    m_dirPath = dir;
    const QString drive = DriveOf(dir, m_driveRoots);
    m_driveDirs.insert(drive, dir);
    {
        const QSignalBlocker block(m_drives);
        m_drives->setCurrentIndex(std::max(0, m_drives->findData(drive)));
    }
    showDirectory(dir);
    setFilePath(dir);

    // A mission folder may bring its own settings; a drive's root never does. They are the
    // folder's, not the editor's (unless this is the program's folder): what they name for
    // writing must stay inside the folder.
    const QString settings = FolderSettingsFile(dir);
    if (!IsDriveRoot(dir, m_driveRoots) && !settings.isEmpty())
        SetSettingsFile(settings, IsProgramSettingsFile(settings));
}

void MainWindow::showDirectory(const QString &path)
{
    const QSignalBlocker block(m_dirs);
    m_folders->clear();
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    const auto folderItem = [](const QIcon &icon, const QString &name, const QString &folder) {
        auto *item = new QStandardItem(icon, name);
        item->setData(folder, kPathRole);
        item->setEditable(false);
        return item;
    };

    // The folders from the root down to this one, then its sub-folders.
    QStringList chain;
    for (QDir d(path);; ) {
        chain.prepend(d.absolutePath());
        if (d.isRoot() || !d.cdUp())
            break;
    }
    QStandardItem *parent = m_folders->invisibleRootItem();
    for (const QString &p : chain) {
        const QString name = QFileInfo(p).fileName().isEmpty() ? QDir::toNativeSeparators(p) : QFileInfo(p).fileName();
        QStandardItem *item = folderItem(open, name, p);
        parent->appendRow(item);
        parent = item;
    }
    const QStringList subs = QDir(path).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                                                  QDir::Name | QDir::IgnoreCase);
    for (const QString &s : subs)
        parent->appendRow(folderItem(closed, s, JoinPath(path, s)));
    m_dirs->expandAll();
    if (parent != m_folders->invisibleRootItem()) {
        m_dirs->setCurrentIndex(parent->index());
        m_dirs->scrollTo(parent->index());
    }
}

void MainWindow::dirActivated(const QModelIndex &index)
{
    if (index.isValid())
        setDirectory(index.data(kPathRole).toString());
}

void MainWindow::setFilePath(const QString &path)
{
    m_filePath = path;
    SetListedFolder(path);
    // The list follows the folder it shows, and only that one.
    const QStringList watched = m_folderWatch->directories();
    if (watched != QStringList{path}) {
        if (!watched.isEmpty())
            m_folderWatch->removePaths(watched);
        if (QFileInfo(path).isDir())
            m_folderWatch->addPath(path);
    }
    // An empty list would say the folder holds no missions; say that it could not be read.
    if (const Result<> listable = CheckFolderListable(path); !listable)
        PostStatus(listable.reason());
    fillMissionList();
}

void MainWindow::fillMissionList()
{
    const QStringList names = missionNamesIn(m_filePath);
    dialogs().setPointer(Pointer::Busy);
    QStringList shown;
    shown.reserve(names.size());
    for (const QString &name : names) {
        // The platform's own name part: here a "\" is an ordinary character of a name.
        shown.append(QFileInfo(LongPathName(JoinPath(m_filePath, name))).fileName());
    }
    {
        const QSignalBlocker block(m_files);
        m_missions->setMissions(names, shown);
    }
    dialogs().setPointer(Pointer::Normal);
}

QString MainWindow::missionPathOf(const QString &name) const
{
    return JoinPath(m_filePath, name);
}

void MainWindow::missionRowChanged(int row)
{
    if (row >= 0)
        chooseMission(m_missions->shownName(row));
}

void MainWindow::missionClicked()
{
    // A click on the entry already selected makes it current again (after a New Mission).
    const int row = asList(m_files)->currentRow();
    if (row >= 0 && missionPathOf(m_missions->shownName(row)) != currentPath())
        chooseMission(m_missions->shownName(row));
}

bool MainWindow::closeEditors()
{
    return WindowRegistry::instance().close(editorWindows());
}

void MainWindow::chooseMission(const QString &longName)
{
    // An editor still open would save into the new mission; the choice waits until all closed,
    // and the list goes on marking the mission that stays current.
    if (!closeEditors()) {
        selectCurrentRow();
        // Again once the list has done with the click or key, which selects the row it chose
        // after telling of it.
        QMetaObject::invokeMethod(this, &MainWindow::selectCurrentRow, Qt::QueuedConnection);
        return;
    }
    const QString path = missionPathOf(longName);
    makeCurrent(path, ShortPathName(path));
}

void MainWindow::makeCurrent(const QString &path, const QString &shownName)
{
    std::shared_ptr<MissionDocument> document = MissionDocument::open(path);
    setLabel(m_fileName, shownName);
    setLabel(m_title, document->read(fmt::mission::section, fmt::mission::title));
    WindowRegistry::instance().setDocument(std::move(document));
    rememberRecent(path);
}

void MainWindow::newMission()
{
    const QString answer = dialogs().input(QStringLiteral("Mission filename"), AppTitle, QString());
    if (answer.isEmpty())
        return;
    if (!closeEditors())
        return;
    setLabel(m_fileName, answer);
    std::shared_ptr<MissionDocument> document = MissionDocument::open(JoinPath(m_filePath, MissionFileName(answer)));
    setLabel(m_title, QString());
    WindowRegistry::instance().setDocument(document);
    rememberRecent(document->path());
}

void MainWindow::importMission()
{
    const QString source = AskImportSource(listedDirectory());
    if (!source.isEmpty())
        runImport(source);
}

void MainWindow::browseImportMission()
{
    const QString chosen = dialogs().chooseFile(QStringLiteral("Import Mission"), listedDirectory(),
                                                QStringLiteral("Missions (*.mis *.MIS);;All files (*)"),
                                                FileChoice::Open);
    if (chosen.isEmpty())
        return;
    // The dialog lists what exists, but the file may have gone since: as a typed answer that
    // names no file, it beeps.
    if (!IsImportSource(chosen)) {
        dialogs().beep();
        return;
    }
    runImport(QFileInfo(chosen).absoluteFilePath());
}

void MainWindow::runImport(const QString &source)
{
    const QString dest = currentPath();
    const ImportResult result = RunImportMission(m_document.get(), source);
    const QString text = ImportStatusText(result, source);
    m_status->setStatus(text);
    // When the import wrote the mission, its step is the newest of the mission's history.
    m_importStep = {};
    const UndoHistory &history = ProfileCache::instance().history(dest);
    if (result.written && history.index() > 0)
        m_importStep = {dest, history.step(history.index() - 1), text, false};
}

void MainWindow::followImportStep(const QString &path)
{
    ImportStep &s = m_importStep;
    if (!s.step || !SameMissionFile(path, s.mission))
        return;
    const UndoHistory &history = ProfileCache::instance().history(s.mission);
    qsizetype at = -1;
    for (qsizetype i = 0; i < history.count() && at < 0; ++i)
        if (history.step(i) == s.step)
            at = i;
    if (at < 0) {
        // The step is gone from the history (another program changed the file, or an undo was
        // followed by a new edit): nothing can take it back or do it again any more.
        s = {};
        return;
    }
    const bool done = at < history.index();
    if (!done && !s.cleared && m_status->status() == s.text) {
        m_status->setStatus(QString());
        s.cleared = true;
    } else if (done && s.cleared) {
        // Only when nothing else was said on the line meanwhile.
        if (m_status->status().isEmpty())
            m_status->setStatus(s.text);
        s.cleared = false;
    }
}

void MainWindow::rememberRecent(const QString &path)
{
    const QStringList recent = WithRecentMission(RecentMissions(), path);
    SetRecentMissions(recent);
    showRecentList(recent);
}

void MainWindow::refreshRecentList()
{
    showRecentList(RecentMissions());
}

void MainWindow::showRecentList(const QStringList &paths)
{
    const QSignalBlocker block(m_recent);
    m_recent->clear();
    for (const QString &p : paths) {
        m_recent->addItem(QDir::toNativeSeparators(p), p);
        m_recent->setItemData(m_recent->count() - 1, QDir::toNativeSeparators(p), Qt::ToolTipRole);
    }
    int current = -1;
    for (int i = 0; i < m_recent->count() && current < 0; ++i)
        if (SameMissionFile(m_recent->itemData(i).toString(), currentPath()))
            current = i;
    m_recent->setCurrentIndex(current);
}

void MainWindow::recentChosen(int index)
{
    const QString path = m_recent->itemData(index).toString();
    if (path.isEmpty())
        return;
    if (!QFileInfo(path).isFile()) {
        dialogs().message(QDir::toNativeSeparators(path) +
                              QStringLiteral(" no longer exists; it is taken off the Recent list."),
                          mb::Exclamation | mb::OkOnly, AppTitle);
        const QStringList recent = WithoutRecentMission(RecentMissions(), path);
        SetRecentMissions(recent);
        showRecentList(recent);
        return;
    }
    // As a click in the mission list: the editors close first (a click on the current one
    // closes nothing), and the choice waits until all did.
    if (!SameMissionFile(path, currentPath()) && !closeEditors()) {
        refreshRecentList();
        return;
    }
    setDirectory(QFileInfo(path).absolutePath());
    makeCurrent(path, ShortPathName(path));
    selectCurrentRow();
}

void MainWindow::selectCurrentRow()
{
    const QSignalBlocker block(m_files);
    MissionList *files = asList(m_files);
    files->setCurrentRow(-1);
    const QString current = currentPath();
    for (int i = 0; i < m_missions->rowCount(); ++i) {
        if (SameMissionFile(missionPathOf(m_missions->name(i)), current) ||
            SameMissionFile(missionPathOf(m_missions->shownName(i)), current)) {
            files->setCurrentRow(i);
            break;
        }
    }
}

void MainWindow::refreshMissionList()
{
    const QString current = currentPath();
    const bool wasListed = isListed(current);
    setFilePath(m_filePath);
    selectCurrentRow();
    // Whether the current mission is really gone is known only once the folder is quiet:
    // another program may delete it and write it anew.
    if (wasListed && !isListed(current)) {
        m_vanished = current;
        m_folderSettle->start();
    }
}

void MainWindow::folderSettled()
{
    // A save of a listed mission changes no name: its row, and what marks it, stay.
    if (m_missions->names() != missionNamesIn(m_filePath))
        refreshMissionList();
    // A watch on a folder that went and came back is gone; set it again.
    if (m_folderWatch->directories().isEmpty() && QFileInfo(m_filePath).isDir())
        m_folderWatch->addPath(m_filePath);

    const QString vanished = std::exchange(m_vanished, QString());
    const QString current = currentPath();
    if (!vanished.isEmpty() && SameMissionFile(vanished, current) && !QFileInfo(current).isFile() &&
        !isListed(current))
        currentMissionVanished();
}

// The current mission's file is gone. An undone first save took it (Redo brings it back), or
// an editor is open whose edits must keep a mission to be saved into: then it stays current,
// as a New Mission not yet saved does, and a save makes the file again. Otherwise no mission
// is current any more, so nothing is read from or written to a file that does not exist.
void MainWindow::currentMissionVanished()
{
    const QString path = currentPath();
    if (m_document && m_document->canRedo())
        return;
    const QString shown = QDir::toNativeSeparators(path);
    if (anyEditorOpen()) {
        m_status->setStatus(shown + QStringLiteral(" is no longer in the folder; it stays the current mission "
                                                   "of the open editors, and a save makes it again."));
        return;
    }
    WindowRegistry::instance().setDocument(nullptr);
    setLabel(m_fileName, QString());
    setLabel(m_title, QString());
    refreshRecentList();
    m_status->setStatus(shown + QStringLiteral(" is no longer in the folder; no mission is current."));
}

bool MainWindow::anyEditorOpen() const
{
    return std::any_of(editorWindows().begin(), editorWindows().end(),
                       [](const QString &name) { return WindowRegistry::instance().find(name) != nullptr; });
}

void MainWindow::updateUndoButtons()
{
    const MissionDocument *d = m_document.get();
    const QString undo = d ? d->undoText() : QString(), redo = d ? d->redoText() : QString();
    m_undo->setEnabled(d && d->canUndo());
    m_redo->setEnabled(d && d->canRedo());
    m_undo->setToolTip(undo.isEmpty() ? QStringLiteral("Nothing to undo") : QStringLiteral("Undo: ") + undo);
    m_redo->setToolTip(redo.isEmpty() ? QStringLiteral("Nothing to redo") : QStringLiteral("Redo: ") + redo);
}

QString MainWindow::currentPath() const
{
    return m_document ? m_document->path() : QString();
}

void MainWindow::setDocument(const std::shared_ptr<MissionDocument> &document)
{
    if (m_document)
        disconnect(m_document.get(), nullptr, this, nullptr);
    m_document = document;
    if (m_document) {
        // Every change counts, the main window's own undo and import too: the title, the
        // buttons and the list show the file as it is now.
        connect(m_document.get(), &MissionDocument::changed, this, &MainWindow::documentChanged);
        connect(m_document.get(), &MissionDocument::historyDropped, this, [this] {
            const QString path = currentPath();
            m_status->setStatus(QStringLiteral("Another program changed ") + QDir::toNativeSeparators(path) +
                                QStringLiteral("; the steps before that can no longer be undone."));
            updateUndoButtons();
            followImportStep(path);
        });
    }
    updateUndoButtons();
    m_find->setDocument(m_document);
}

void MainWindow::documentChanged()
{
    const QString path = currentPath();
    updateUndoButtons();
    followImportStep(path);
    // The title shown is the file's as it is now (an undo, another program). While the
    // mission header editor is open it shows the title its box holds, edits and all.
    if (!WindowRegistry::instance().find(windows::Mission))
        setLabel(m_title, m_document->read(fmt::mission::section, fmt::mission::title));
    if (!SameMissionFile(QFileInfo(path).absolutePath(), m_filePath))
        return;
    // New bytes in a listed file leave the folder's list as it is; a mission file that
    // appeared (a first save) or went (an undone creation, another program) changes it.
    const bool listable = path.endsWith(QStringLiteral(".mis"), Qt::CaseInsensitive) && QFileInfo(path).isFile();
    if (isListed(path) != listable)
        refreshMissionList();
}

bool MainWindow::isListed(const QString &path) const
{
    for (int i = 0; i < m_missions->rowCount(); ++i)
        if (SameMissionFile(missionPathOf(m_missions->name(i)), path))
            return true;
    return false;
}

void MainWindow::editButtonClicked(int index)
{
    // The mission header editor and the map come back from a minimised state.
    const bool restore = index == 0 || index == 6;
    WindowRegistry::instance().show(editButtons()[size_t(index)].window, restore);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (!WindowRegistry::instance().closeAll()) {
        event->ignore();
        return;
    }
    event->accept();
    emit closed();
}

} // namespace brisca

#include "main_window.moc"
