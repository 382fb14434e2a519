#include "mainwin/check_window.h"

#include "store/mission_document.h"
#include "ui/dialogs.h"
#include "ui/twips.h"
#include "ui/window_geometry.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>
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

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("lstFindings"));
    m_list->setAccessibleName(QStringLiteral("Findings"));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setHeaderLabels({QStringLiteral("Severity"), QStringLiteral("Record"), QStringLiteral("Key"),
                             QStringLiteral("Finding")});
    m_list->header()->setStretchLastSection(true);
    connect(m_list, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem *item) { openFinding(m_list->indexOfTopLevelItem(item)); });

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
    setDocument(document);
}

void CheckWindow::setDocument(const std::shared_ptr<MissionDocument> &document)
{
    if (m_document)
        disconnect(m_document.get(), nullptr, this, nullptr);
    m_document = document;
    // Findings of a mission as it was, or of the mission before, would send the user astray.
    // The window only reads, so every change is another's.
    if (m_document)
        connect(m_document.get(), &MissionDocument::changed, this, &CheckWindow::recheck);
    recheck();
}

void CheckWindow::recheck()
{
    const QString file = m_document ? m_document->path() : QString();
    // The user's place among the findings: the one chosen, and how far the list was scrolled.
    const int chosenRow = m_list->indexOfTopLevelItem(m_list->currentItem());
    const std::optional<Finding> chosen =
        chosenRow >= 0 && chosenRow < int(m_findings.size()) && file == m_checkedFile
            ? std::optional<Finding>(m_findings[size_t(chosenRow)])
            : std::nullopt;
    const int scrolled = m_list->verticalScrollBar()->value();
    dialogs().setPointer(Pointer::Busy);
    m_findings = file.isEmpty() ? std::vector<Finding>{} : CheckMission(file);
    dialogs().setPointer(Pointer::Normal);

    m_list->clear();
    int errors = 0;
    QList<QTreeWidgetItem *> items;
    items.reserve(qsizetype(m_findings.size()));
    for (const Finding &f : m_findings) {
        errors += f.severity == Finding::Severity::Error;
        auto *item = new QTreeWidgetItem({SeverityText(f.severity), f.section, f.key, f.message});
        item->setToolTip(3, f.message);
        items.append(item);
    }
    // One insertion for all: a large mission can have tens of thousands of findings.
    m_list->addTopLevelItems(items);
    if (file == m_checkedFile) {
        m_list->doItemsLayout(); // the scroll bar's range is the new rows'
        m_list->verticalScrollBar()->setValue(scrolled);
    }
    if (chosen && !m_findings.empty()) {
        // The same finding if it is still there, else the one that took its row.
        const auto same = std::find_if(m_findings.begin(), m_findings.end(), [&](const Finding &f) {
            return f.section == chosen->section && f.key == chosen->key && f.message == chosen->message;
        });
        const int row = same != m_findings.end() ? int(same - m_findings.begin())
                                                 : std::min(chosenRow, int(m_findings.size()) - 1);
        m_list->setCurrentItem(m_list->topLevelItem(row));
        m_list->scrollToItem(m_list->currentItem());
    }
    m_checkedFile = file;
    for (int c = 0; c < 3; ++c)
        m_list->resizeColumnToContents(c);
    const int warnings = int(m_findings.size()) - errors;
    if (file.isEmpty())
        m_summary->setText(QStringLiteral("No mission is chosen."));
    else if (m_findings.empty())
        m_summary->setText(QStringLiteral("%1: no problems found.").arg(file));
    else
        m_summary->setText(QStringLiteral("%1: %2 error(s), %3 warning(s). Double-click a finding to open its record.")
                               .arg(file)
                               .arg(errors)
                               .arg(warnings));
}

bool CheckWindow::openFinding(int row)
{
    if (row < 0 || row >= int(m_findings.size()))
        return false;
    return OpenRecordOfSection(m_findings[size_t(row)].section);
}

} // namespace brisca
