#pragma once
// The checker's findings as a table: Severity, Record, Key and Finding, one row each; the
// finding's text is also its tooltip, for the rows too long for the column.
#include "mission/mission_check.h"

#include <QAbstractTableModel>

#include <vector>

namespace brisca {

class FindingsModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { SeverityColumn, RecordColumn, KeyColumn, MessageColumn, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    // Shows these findings in one reset: a large mission can have tens of thousands.
    void setFindings(std::vector<Finding> findings);
    const std::vector<Finding> &findings() const { return m_findings; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    std::vector<Finding> m_findings;
};

} // namespace brisca
