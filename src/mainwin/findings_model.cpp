/*
 * Holds the checker's findings and serves them to a view as a flat, read-only table. setFindings
 * replaces them all at once; the other methods answer from that vector, one row per finding and
 * one column per entry of Column.
 */
#include "mainwin/findings_model.h"

namespace brisca {

void FindingsModel::setFindings(std::vector<Finding> findings)
{
    // The reset makes a view drop its current row and selection, so CheckWindow::recheck saves and
    // restores them itself.
    beginResetModel();
    m_findings = std::move(findings);
    endResetModel();
}

int FindingsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_findings.size());
}

int FindingsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant FindingsModel::data(const QModelIndex &index, int role) const
{
    // Also rejects a row or column out of range, so the subscript below stays within m_findings.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const Finding &f = m_findings[size_t(index.row())];
    if (role == Qt::ToolTipRole)
        return index.column() == MessageColumn ? QVariant(f.message) : QVariant();
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case SeverityColumn:
        return SeverityText(f.severity);
    case RecordColumn:
        return f.section;
    case KeyColumn:
        return f.key;
    case MessageColumn:
        return f.message;
    default:
        return {};
    }
}

QVariant FindingsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // The order must follow the Column enum, which data() also goes by.
    static const char *const titles[ColumnCount] = {"Severity", "Record", "Key", "Finding"};
    return section >= 0 && section < ColumnCount ? QVariant(QString::fromLatin1(titles[section])) : QVariant();
}

Qt::ItemFlags FindingsModel::flags(const QModelIndex &index) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}

} // namespace brisca
