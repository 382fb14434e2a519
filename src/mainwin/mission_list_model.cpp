/*
 * Holds the mission list as one vector of rows and serves it to Qt views as a flat table of two
 * text columns. setMissions replaces the whole vector, while setData touches one cell, storing
 * non-text roles in a hash that data reads back.
 */
#include "mainwin/mission_list_model.h"

namespace brisca {

void MissionListModel::setMissions(const QStringList &names, const QStringList &shown)
{
    Q_ASSERT(names.size() == shown.size());
    beginResetModel();
    m_rows.clear();
    m_rows.reserve(size_t(names.size()));
    // Every row starts with empty role hashes, so a new list drops all earlier marks. Should
    // `shown` be shorter where asserts are compiled out, value(i) yields an empty string.
    for (qsizetype i = 0; i < names.size(); ++i)
        m_rows.push_back({names[i], shown.value(i), {}});
    endResetModel();
}

QStringList MissionListModel::names() const
{
    QStringList out;
    out.reserve(qsizetype(m_rows.size()));
    for (const Row &r : m_rows)
        out.append(r.name);
    return out;
}

QString MissionListModel::name(int row) const
{
    return row >= 0 && row < int(m_rows.size()) ? m_rows[size_t(row)].name : QString();
}

QString MissionListModel::shownName(int row) const
{
    return row >= 0 && row < int(m_rows.size()) ? m_rows[size_t(row)].shown : QString();
}

int MissionListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int MissionListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant MissionListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const Row &r = m_rows[size_t(index.row())];
    // Other roles come from the cell's hash; an unset one gives an invalid QVariant, so the view
    // uses its default.
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return index.column() == FileColumn ? r.name : r.shown;
    return r.roles[index.column()].value(role);
}

bool MissionListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || role == Qt::DisplayRole || role == Qt::EditRole)
        return false;
    m_rows[size_t(index.row())].roles[index.column()].insert(role, value);
    emit dataChanged(index, index, {role});
    return true;
}

Qt::ItemFlags MissionListModel::flags(const QModelIndex &index) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return Qt::NoItemFlags;
    // Without ItemIsEditable no view opens an editor on the text.
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}

} // namespace brisca
