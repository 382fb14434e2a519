#include "mainwin/record_finder.h"

#include "base/app_state.h"
#include "mainwin/record_place.h"
#include "store/mission_document.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QShortcut>
#include <QStringList>
#include <QStringListModel>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace brisca {

RecordFinder::RecordFinder(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("RecordFinder"));

    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("txtFind"));
    m_text->setPlaceholderText(QStringLiteral("name, id or type id"));
    m_text->setClearButtonEnabled(true);
    m_text->setToolTip(
        QStringLiteral("Lists the units, unit types, formations, waypoint paths and runways of the "
                       "current mission whose name, id or type id contains this text"));
    m_label = new QLabel(QStringLiteral("Find:"), this);
    m_label->setObjectName(QStringLiteral("lFind"));
    m_label->setBuddy(m_text);
    // Ctrl+F, the usual key for finding, from anywhere in the main window.
    auto *findKey = new QShortcut(QKeySequence::Find, this);
    findKey->setContext(Qt::WindowShortcut);
    connect(findKey, &QShortcut::activated, this, [this] {
        m_text->setFocus(Qt::ShortcutFocusReason);
        m_text->selectAll();
    });

    m_lines = new QStringListModel(this);
    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("lstFind"));
    m_list->setModel(m_lines);
    // The lines are found, not typed: a double-click opens the record.
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setAccessibleName(QStringLiteral("Find results"));
    m_list->setToolTip(QStringLiteral("Double-click a record, or press Enter, to open it in its editor"));
    // Every line is one line of text: the view need not measure each of thousands of them.
    m_list->setUniformItemSizes(true);
    // Six lines tall: the folder and mission lists above keep the room a taller window gives.
    m_list->setMinimumHeight(6 * m_list->fontMetrics().lineSpacing() + 2 * m_list->frameWidth() + 4);
    m_list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    connect(m_list, &QListView::activated, this, [this](const QModelIndex &index) { openMatch(index.row()); });

    // Typing restarts the wait; the search runs once the keys pause.
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setInterval(150);
    connect(m_timer, &QTimer::timeout, this, &RecordFinder::search);
    connect(m_text, &QLineEdit::textChanged, this, [this] {
        if (m_timer->interval() == 0)
            search();
        else
            m_timer->start();
    });
    connect(m_text, &QLineEdit::returnPressed, this, &RecordFinder::openChosen);
    m_text->installEventFilter(this);

    auto *row = new QHBoxLayout;
    row->addWidget(m_label);
    row->addWidget(m_text, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(row);
    layout->addWidget(m_list, 1);
}

void RecordFinder::setDocument(const std::shared_ptr<MissionDocument> &document)
{
    if (m_document)
        disconnect(m_document.get(), nullptr, this, nullptr);
    m_document = document;
    // The lines describe the mission as it is on the disk, never as it was: the document
    // announces every change of the file, its own writes and those of other programs. The box
    // only reads, so every change is another's.
    if (m_document)
        connect(m_document.get(), &MissionDocument::changed, this, [this] {
            m_recordsStale = true;
            search();
        });
    m_recordsStale = true;
    search();
}

void RecordFinder::setDelay(int milliseconds)
{
    m_timer->setInterval(std::max(0, milliseconds));
}

void RecordFinder::search()
{
    m_timer->stop();
    const int current = currentRow();
    const QString kept =
        current >= 0 && current < int(m_matches.size()) ? m_matches[size_t(current)].section : QString();
    const QString text = m_text->text();
    const QString &settings = appState().SettingsFile;
    if (text.isEmpty()) {
        m_matches.clear();
    } else {
        if (m_recordsStale || m_recordsSettings != settings) {
            m_records = SearchableRecords(m_document ? m_document->path() : QString(), settings);
            m_recordsSettings = settings;
            m_recordsStale = false;
        }
        m_matches = MatchRecords(m_records, text);
    }

    QStringList lines;
    lines.reserve(qsizetype(m_matches.size()));
    int keep = -1;
    for (const RecordMatch &m : m_matches) {
        if (m.section == kept)
            keep = int(lines.size());
        lines.append(RecordMatchLine(m));
    }
    // One reset for all lines: a short text can match most of a large mission.
    m_lines->setStringList(lines);
    if (keep >= 0)
        setCurrentRow(keep);
}

int RecordFinder::currentRow() const
{
    const QModelIndex current = m_list->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void RecordFinder::setCurrentRow(int row)
{
    m_list->selectionModel()->setCurrentIndex(m_lines->index(row), QItemSelectionModel::ClearAndSelect);
}

bool RecordFinder::openMatch(int row)
{
    if (row < 0 || row >= int(m_matches.size()))
        return false;
    return OpenRecordOfSection(m_matches[size_t(row)].section);
}

void RecordFinder::openChosen()
{
    // Enter right after typing searches first, so it never opens a line of the text before.
    if (m_timer->isActive())
        search();
    const int row = currentRow() >= 0 ? currentRow() : (m_lines->rowCount() > 0 ? 0 : -1);
    openMatch(row);
}

bool RecordFinder::eventFilter(QObject *watched, QEvent *event)
{
    // Down from the box goes on into the lines, as in a search field with suggestions.
    if (watched == m_text && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Down) {
        if (m_timer->isActive())
            search();
        if (m_lines->rowCount() > 0) {
            m_list->setFocus(Qt::TabFocusReason);
            if (currentRow() < 0)
                setCurrentRow(0);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace brisca
