#pragma once
// The missions of the listed folder, one row each: column 0 the name as the folder lists it
// (what the hidden File1 enumerates), column 1 the name shown to the user (the platform's long
// name, in Files). One model backs both lists, so they never disagree on a row.
#include <QAbstractTableModel>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace brisca {

class MissionListModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { FileColumn = 0, ShownColumn = 1, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    // Lists these missions in one reset: `names` as listed, `shown` the same rows as shown.
    void setMissions(const QStringList &names, const QStringList &shown);
    // The names as listed, in their order.
    QStringList names() const;
    QString name(int row) const;
    QString shownName(int row) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // The text columns are read-only; other roles (a mark a view sets) are kept with the row,
    // as long as the row lives.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    struct Row
    {
        QString name;
        QString shown;
        QHash<int, QVariant> roles[ColumnCount];
    };
    std::vector<Row> m_rows;
};

} // namespace brisca
