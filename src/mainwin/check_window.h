#pragma once
// fCheck: the findings of the mission checker for the current mission; a double-click on a
// finding opens its record in the record's editor.
#include "mission/mission_check.h"
#include "mainwin/record_place.h"
#include "ui/window_links.h"

#include <QWidget>

#include <memory>
#include <vector>

class QLabel;
class QTreeView;

namespace brisca {

class FindingsModel;
class MissionDocument;

inline const QString CheckWindowName = QStringLiteral("fCheck");

class CheckWindow : public QWidget, public DocumentWindow
{
    Q_OBJECT
public:
    // Checks `document` (none: nothing is chosen) and follows the current mission from then on.
    explicit CheckWindow(std::shared_ptr<MissionDocument> document, QWidget *parent = nullptr);

    // Another mission became current: its findings replace these.
    void setDocument(const std::shared_ptr<MissionDocument> &document) override;

public slots:
    // Checks the mission again and lists what it finds. Runs on each change of the mission's
    // file and when another mission becomes current.
    void recheck();

public:
    const std::vector<Finding> &findings() const;
    // Opens the record of finding `row` in its editor; false when no editor shows it.
    bool openFinding(int row);

private:
    QTreeView *m_list = nullptr;    // lstFindings
    FindingsModel *m_model = nullptr;
    QLabel *m_summary = nullptr;    // lSummary
    std::shared_ptr<MissionDocument> m_document;
    QString m_checkedFile; // the mission the findings are of
};

} // namespace brisca
