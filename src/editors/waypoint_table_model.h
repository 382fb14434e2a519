#pragma once
// The rows of the waypoint path editor's table "Waypoints": one row per waypoint of the path,
// its settings split into columns, with the leg to the next row and the running time. The
// model only shows; a cell the user edits is handed on (cellEdited) for the editor to take into
// its boxes, which then give the row back through setRow.
#include "format/formats.h"
#include "route/flight_plan.h"

#include <QAbstractTableModel>
#include <QString>
#include <QTableView>

#include <array>
#include <vector>

namespace brisca {

class WaypointTableModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    // The columns, in order.
    enum Column {
        ColNumber,
        ColName,
        ColLat,
        ColLong,
        ColAlt,
        ColSpeed,
        ColTime,
        ColAction,
        ColMap,
        ColCap,
        ColHdg,
        ColDist,
        ColLeg,
        ColEta,
        ColumnCount
    };

    // What a row shows of its waypoint: its settings line and its name.
    struct Waypoint
    {
        QString settings;
        QString name;
    };

    using QAbstractTableModel::QAbstractTableModel;

    // The waypoint field an editable settings column edits; -1 for the name and the computed
    // columns.
    static int fieldOfColumn(int column);

    // Shows `rows`, of which the file holds the first `fileRows`. Rows come or go at the end and
    // only the cells that differ are announced, so the current cell, the selection and an open
    // cell editor stay where they are.
    void setRows(const std::vector<Waypoint> &rows, qsizetype fileRows);
    // Row `row` shows `w`: its cells, the legs into and out of it and the running times after it
    // follow, and only the cells that differ are announced.
    void setRow(int row, const Waypoint &w);
    // How many of the rows the file holds; a row after them is a waypoint not saved yet.
    qsizetype fileRows() const { return m_fileRows; }
    // The whole path: its distance in metres and its flying time in minutes.
    double totalMetres() const;
    double totalMinutes() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // The user's edit of a cell: it is handed on, the row stays as it is until setRow.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

signals:
    void cellEdited(int row, int column, const QString &text);

private:
    static constexpr int kFirstField = ColLat, kFieldColumns = ColCap - ColLat + 1;
    struct Row
    {
        Waypoint waypoint;
        fmt::Waypoint fields;
        // Why each settings column's text cannot be read by the simulator; "" when it can.
        std::array<QString, kFieldColumns> refusals;
        WaypointLeg leg;    // to the next row
        double running = 0; // minutes flown from row 0 to this one
    };
    static Row rowOf(const Waypoint &w);
    QString text(const Row &r, int row, int column) const;
    // The leg of row `row` to the row after it.
    WaypointLeg legOf(int row) const;
    // Recomputes the running times from row `from` on; gives the first and last rows whose
    // time changed (-1 when none did).
    std::pair<int, int> runFrom(int from);
    // Announces the cells of `row` whose bit is set in `columns`, one run of neighbours at a time.
    void announce(int row, unsigned columns);

    std::vector<Row> m_rows;
    qsizetype m_fileRows = 0;
};

// The table's view. A block of cells that changed repaints only where it is in view: the item
// views repaint their whole viewport for any change of more than one cell, and a speed typed
// into the settings box changes the running time of every later row.
class WaypointTableView final : public QTableView
{
    Q_OBJECT
public:
    using QTableView::QTableView;

protected:
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = {}) override;
};

} // namespace brisca
