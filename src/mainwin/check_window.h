#pragma once
// fCheck: the findings of the mission checker for the current mission; a double-click on a
// finding opens its record in the record's editor.
#include "mission/mission_check.h"
#include "mainwin/record_place.h"

#include <QWidget>

#include <vector>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace brisca {

inline const QString CheckWindowName = QStringLiteral("fCheck");

class CheckWindow : public QWidget
{
    Q_OBJECT
public:
    explicit CheckWindow(QWidget *parent = nullptr);

public slots:
    // Checks the current mission again and lists what it finds. Runs when the current mission
    // changes on the disk (missionFileChanged) or another mission becomes current.
    void recheck();

public:
    const std::vector<Finding> &findings() const { return m_findings; }
    // Opens the record of finding `row` in its editor; false when no editor shows it.
    bool openFinding(int row);

private:
    QTreeWidget *m_list = nullptr;  // lstFindings
    QLabel *m_summary = nullptr;    // lSummary
    std::vector<Finding> m_findings;
    QString m_checkedFile; // the mission m_findings are of
};

} // namespace brisca
