/*
 * Runs the mission checker on the current mission and shows its findings in a list with a summary
 * line above. setDocument swaps the mission and follows its change signal; both lead to recheck,
 * which the Check Again button calls too. recheck hands the result to the FindingsModel, which
 * owns the findings, then puts back the chosen row and the scroll position if the same file was
 * checked the time before. Activating a row goes through openFinding to the record's editor.
 */
#include "mainwin/check_window.h"

#include "mainwin/findings_model.h"
#include "store/mission_document.h"
#include "ui/dialogs.h"
#include "ui/twips.h"
#include "ui/window_geometry.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace brisca {

CheckWindow::CheckWindow(std::shared_ptr<MissionDocument> document, QWidget *parent) : QWidget(parent)
{
    setObjectName(CheckWindowName);
    setWindowTitle(QStringLiteral("Mission Check"));

    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("lSummary"));
    m_summary->setTextFormat(Qt::PlainText);
    m_summary->setWordWrap(true);

    m_model = new FindingsModel(this);
    m_list = new QTreeView(this);
    m_list->setObjectName(QStringLiteral("lstFindings"));
    m_list->setAccessibleName(QStringLiteral("Findings"));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setModel(m_model);
    m_list->header()->setStretchLastSection(true);
    connect(m_list, &QTreeView::activated, this, [this](const QModelIndex &index) { openFinding(index.row()); });

    auto *again = new QPushButton(QStringLiteral("Check Again"), this);
    again->setObjectName(QStringLiteral("cRecheck"));
    connect(again, &QPushButton::clicked, this, &CheckWindow::recheck);
    auto *close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("cCancel"));
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(again);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_summary);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    resize(twips(11000), twips(5000));
    SetDefaultSpot(this, WindowSpot::Centre);
    // Comes last because it runs recheck, which uses the list, the model and the summary label.
    setDocument(document);
}

void CheckWindow::setDocument(const std::shared_ptr<MissionDocument> &document)
{
    // Without this, giving the window the same document twice would connect it twice, and a
    // document replaced here but still held elsewhere would go on starting checks.
    if (m_document)
        disconnect(m_document.get(), nullptr, this, nullptr);
    m_document = document;
    // Findings of a mission as it was, or of the mission before, would send the user astray.
    // The window only reads, so every change is another's.
    if (m_document)
        connect(m_document.get(), &MissionDocument::changed, this, &CheckWindow::recheck);
    // The signal tells only of later changes, so the first check is made here; with no document it
    // empties the list.
    recheck();
}

// The reference is to the model's own vector, whose elements the next recheck replaces; copy what
// must outlive it.
const std::vector<Finding> &CheckWindow::findings() const
{
    return m_model->findings();
}

void CheckWindow::recheck()
{
    const QString file = m_document ? m_document->path() : QString();
    const std::vector<Finding> &before = m_model->findings();
    // The user's place among the findings: the one chosen, and how far the list was scrolled.
    const int chosenRow = m_list->currentIndex().isValid() ? m_list->currentIndex().row() : -1;
    // Copied out, since setFindings replaces the contents of the vector that `before` refers to.
    // If another file was checked last, there is no choice to restore.
    const std::optional<Finding> chosen =
        chosenRow >= 0 && chosenRow < int(before.size()) && file == m_checkedFile
            ? std::optional<Finding>(before[size_t(chosenRow)])
            : std::nullopt;
    const int scrolled = m_list->verticalScrollBar()->value();
    dialogs().setPointer(Pointer::Busy);
    std::vector<Finding> found = file.isEmpty() ? std::vector<Finding>{} : CheckMission(file);
    dialogs().setPointer(Pointer::Normal);

    m_model->setFindings(std::move(found));
    const std::vector<Finding> &now = m_model->findings();
    int errors = 0;
    for (const Finding &f : now)
        errors += f.severity == Finding::Severity::Error;
    if (file == m_checkedFile) {
        m_list->doItemsLayout(); // the scroll bar's range is the new rows'
        m_list->verticalScrollBar()->setValue(scrolled);
    }
    if (chosen && !now.empty()) {
        // The same finding if it is still there, else the one that took its row.
        const auto same = std::find_if(now.begin(), now.end(), [&](const Finding &f) {
            return f.section == chosen->section && f.key == chosen->key && f.message == chosen->message;
        });
        // With row 4 chosen and three findings left, none of them the same, min(4, 2) picks row 2,
        // the last one.
        const int row = same != now.end() ? int(same - now.begin()) : std::min(chosenRow, int(now.size()) - 1);
        m_list->setCurrentIndex(m_model->index(row, 0));
        m_list->scrollTo(m_list->currentIndex());
    }
    // Set only after the two comparisons above, which need the file of the previous check.
    m_checkedFile = file;
    // The fourth column, the message, is left out because the header stretches it over the
    // remaining width.
    for (int c = 0; c < 3; ++c)
        m_list->resizeColumnToContents(c);
    // Whatever is not an Error counts as a warning: 7 findings with 2 errors give 5.
    const int warnings = int(now.size()) - errors;
    if (file.isEmpty())
        m_summary->setText(QStringLiteral("No mission is chosen."));
    else if (now.empty())
        m_summary->setText(QStringLiteral("%1: no problems found.").arg(file));
    else
        m_summary->setText(QStringLiteral("%1: %2 error(s), %3 warning(s). Double-click a finding to open its record.")
                               .arg(file)
                               .arg(errors)
                               .arg(warnings));
}

bool CheckWindow::openFinding(int row)
{
    const std::vector<Finding> &all = m_model->findings();
    if (row < 0 || row >= int(all.size()))
        return false;
    // A copy: opening the record may check the mission again.
    const QString section = all[size_t(row)].section;
    return OpenRecordOfSection(section);
}

} // namespace brisca
