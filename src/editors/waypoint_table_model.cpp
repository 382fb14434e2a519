/*
 * Holds each waypoint as a row of parsed fields, refusal texts, the leg to the next row and the
 * running time, and tells views which cells changed. The leg of a row depends on its own settings
 * and those of the row below; the running time adds up the minutes of the legs above. Replacing
 * the list or a single row therefore recomputes these values and compares them with the old ones
 * before signalling. A user's edit is only passed on as a signal, and the cell changes once new
 * rows are set. The view class limits repainting to the changed cells in sight.
 */
#include "editors/waypoint_table_model.h"

#include "editors/coordinate_box.h"
#include "format/coordinate_input.h"
#include "format/simulator_number.h"
#include "format/waypoint_line.h"

#include <QAccessible>
#include <QBrush>
#include <QColor>
#include <QHeaderView>

#include <algorithm>

namespace brisca {

namespace {

using M = WaypointTableModel;

// The background of a cell the simulator cannot read.
const QColor kRefusedCell(255, 205, 205);

struct ColumnInfo
{
    const char *title;
    const char *tip;
};
// Looked up by column number in headerData, so the entries must stand in the order of the Column
// enum.
const ColumnInfo kColumns[M::ColumnCount] = {
    {"#", "Number of the waypoint; the selected row is the waypoint shown above"},
    {"Name", "Name of the waypoint (waypointname.), as Name: above"},
    {"Lat", "Latitude, field 3 of the settings, as N51 30.500; decimal degrees and degrees, minutes and "
            "seconds are stored in that form"},
    {"Long", "Longitude, field 4 of the settings, as W1 0.250; decimal degrees and degrees, minutes and "
             "seconds are stored in that form"},
    {"Alt", "Altitude, field 5 of the settings, a whole number, feet"},
    {"Speed", "Speed, field 9 of the settings, a whole number, km/h"},
    {"Time", "Time, field 10 of the settings, may be empty"},
    {"Action", "Action flag, field 1 of the settings, 0 or 1"},
    {"Map", "Map flag, field 2 of the settings, 0 or 1"},
    {"CAP", "CAP flag, field 11 of the settings, 0 or 1"},
    {"Hdg", "Heading to the next waypoint, whole degrees from north"},
    {"Dist (mi)", "Distance to the next waypoint, whole miles (statute miles)"},
    {"Leg", "Flying time to the next waypoint at this waypoint's speed, minutes:seconds (the speed in km/h)"},
    {"ETA", "Flying time from waypoint 0 to this waypoint, minutes:seconds"},
};

// Valid only for the columns Lat to CAP: any other column falls through to the CAP text. The
// result refers into `w`, which has to outlive it.
const QString &fieldText(const fmt::Waypoint &w, int column)
{
    switch (column) {
    case M::ColLat: return w.latitude;
    case M::ColLong: return w.longitude;
    case M::ColAlt: return w.altitude;
    case M::ColSpeed: return w.speed;
    case M::ColTime: return w.time;
    case M::ColAction: return w.action;
    case M::ColMap: return w.map;
    default: return w.cap;
    }
}

bool holdsNumber(int field)
{
    const std::span<const NumberField> fields = WaypointNumberFields();
    return std::any_of(fields.begin(), fields.end(), [field](const NumberField &n) { return n.waypointField == field; });
}

// Why the text of a settings column is no value the simulator can read, as the cell's tooltip
// says it; "" when it is one.
QString refusalOf(const QString &text, int column)
{
    if (column == M::ColLat || column == M::ColLong) {
        const CoordinateReading r =
            ReadCoordinateInput(text, column == M::ColLat ? CoordinateAxis::Latitude : CoordinateAxis::Longitude);
        return r.accepted() ? QString() : MarkedCoordinateTip({}, r.reason());
    }
    // A column whose field is not listed by WaypointNumberFields() gets no check here, so its
    // cells are never marked.
    if (holdsNumber(M::fieldOfColumn(column)))
        if (const QString why = NumberRefusal(text); !why.isEmpty())
            return MarkedNumberTip({}, why);
    return {};
}

// Compares metres and minutes besides the shown texts: two legs can both read the same whole miles
// and still differ in length, which matters to the totals and running times.
bool sameLeg(const WaypointLeg &a, const WaypointLeg &b)
{
    return a.heading == b.heading && a.miles == b.miles && a.time == b.time && a.metres == b.metres &&
           a.minutes == b.minutes;
}

} // namespace

// Gives -1 for columns that are not part of the settings line, such as Name or Hdg.
int WaypointTableModel::fieldOfColumn(int column)
{
    using F = WaypointField;
    switch (column) {
    case ColLat: return int(F::Latitude);
    case ColLong: return int(F::Longitude);
    case ColAlt: return int(F::Altitude);
    case ColSpeed: return int(F::Speed);
    case ColTime: return int(F::Time);
    case ColAction: return int(F::Action);
    case ColMap: return int(F::Map);
    case ColCap: return int(F::Cap);
    default: return -1;
    }
}

// Fills only what the waypoint alone decides. Leg and running time need the neighbouring rows and
// are left to the caller. Refusals are indexed from the first settings column, so Lat is 0 and
// Speed is 3.
WaypointTableModel::Row WaypointTableModel::rowOf(const Waypoint &w)
{
    Row r;
    r.waypoint = w;
    r.fields = fmt::parseWaypoint(w.settings);
    for (int c = 0; c < kFieldColumns; ++c)
        r.refusals[std::size_t(c)] = refusalOf(fieldText(r.fields, kFirstField + c), kFirstField + c);
    return r;
}

// Reads the settings stored in m_rows, so a changed waypoint must be stored before its legs are
// asked for. The last row has no successor and passes empty settings as the far end.
WaypointLeg WaypointTableModel::legOf(int row) const
{
    const std::size_t k = std::size_t(row);
    return LegBetween(m_rows[k].waypoint.settings,
                      k + 1 < m_rows.size() ? m_rows[k + 1].waypoint.settings : QString());
}

// Recomputes the running times from row `from` down and returns the first and last row whose value
// changed, or {-1, -1} if none did. With legs of 5, 3 and 4 minutes the rows hold 0, 5 and 8; if
// the second leg becomes 6, a run from row 1 leaves 5 as it is, sets row 2 to 11 and returns {2,
// 2}.
std::pair<int, int> WaypointTableModel::runFrom(int from)
{
    int first = -1, last = -1;
    double running = from > 0 ? m_rows[std::size_t(from - 1)].running + m_rows[std::size_t(from - 1)].leg.minutes : 0;
    for (int k = std::max(0, from); k < int(m_rows.size()); ++k) {
        Row &r = m_rows[std::size_t(k)];
        if (r.running != running) {
            r.running = running;
            if (first < 0)
                first = k;
            last = k;
        }
        running += r.leg.minutes;
    }
    return {first, last};
}

// Bit c of `columns` stands for column c. Neighbouring set bits are joined into one signal: Lat,
// Long and Time give one for Lat to Long and one for Time. With no bit set nothing is emitted.
void WaypointTableModel::announce(int row, unsigned columns)
{
    for (int c = 0; c < ColumnCount; ++c) {
        if (!(columns & (1u << c)))
            continue;
        int last = c;
        while (last + 1 < ColumnCount && (columns & (1u << (last + 1))))
            ++last;
        emit dataChanged(index(row, c), index(row, last));
        c = last;
    }
}

void WaypointTableModel::setRows(const std::vector<Waypoint> &rows, qsizetype fileRows)
{
    m_fileRows = fileRows;
    const int before = int(m_rows.size()), after = int(rows.size());
    std::vector<Row> next;
    next.reserve(rows.size());
    for (const Waypoint &w : rows)
        next.push_back(rowOf(w));
    // Needs a pass of its own, because a leg reads the settings of the following row, which must
    // already be in `next`.
    for (std::size_t k = 0; k < next.size(); ++k)
        next[k].leg = LegBetween(next[k].waypoint.settings,
                                 k + 1 < next.size() ? next[k + 1].waypoint.settings : QString());
    double running = 0;
    for (Row &r : next) {
        r.running = running;
        running += r.leg.minutes;
    }

    // The cells that differ among the rows both hold, as one block.
    int top = -1, bottom = -1, left = ColumnCount, right = -1;
    for (int k = 0; k < std::min(before, after); ++k) {
        const Row &a = m_rows[std::size_t(k)], &b = next[std::size_t(k)];
        // One entry per column, in enum order. The number column is the row's position, so it
        // cannot differ in a row that stays.
        const bool differs[ColumnCount] = {
            false,
            a.waypoint.name != b.waypoint.name,
            a.fields.latitude != b.fields.latitude || a.refusals[0] != b.refusals[0],
            a.fields.longitude != b.fields.longitude || a.refusals[1] != b.refusals[1],
            a.fields.altitude != b.fields.altitude || a.refusals[2] != b.refusals[2],
            a.fields.speed != b.fields.speed || a.refusals[3] != b.refusals[3],
            a.fields.time != b.fields.time || a.refusals[4] != b.refusals[4],
            a.fields.action != b.fields.action || a.refusals[5] != b.refusals[5],
            a.fields.map != b.fields.map || a.refusals[6] != b.refusals[6],
            a.fields.cap != b.fields.cap || a.refusals[7] != b.refusals[7],
            a.leg.heading != b.leg.heading,
            a.leg.miles != b.leg.miles,
            a.leg.time != b.leg.time,
            a.running != b.running,
        };
        // The block grows to enclose every difference: a changed Name in row 1 and a changed ETA
        // in row 4 give rows 1 to 4, columns Name to ETA, unchanged cells included.
        for (int c = 0; c < ColumnCount; ++c) {
            if (!differs[c])
                continue;
            if (top < 0)
                top = k;
            bottom = k;
            left = std::min(left, c);
            right = std::max(right, c);
        }
    }

    // The last row given to beginRemoveRows is inclusive: going from 5 rows to 3 removes rows 3 to
    // 4. The resize has to lie between the begin and end calls, so that views see the row count
    // change when they are told of it.
    if (after < before) {
        beginRemoveRows({}, after, before - 1);
        m_rows.resize(std::size_t(after));
        endRemoveRows();
    }
    const int kept = std::min(before, after);
    // Must follow the comparison above, as it overwrites the old rows and empties those of `next`.
    std::move(next.begin(), next.begin() + kept, m_rows.begin());
    if (after > before) {
        beginInsertRows({}, before, after - 1);
        // Here `kept` equals `before`, so the rows from `before` on have not been moved out of
        // `next` yet.
        m_rows.insert(m_rows.end(), std::make_move_iterator(next.begin() + before),
                      std::make_move_iterator(next.end()));
        endInsertRows();
    }
    // Comes last, when the row count is final and the kept rows hold their new content. Added and
    // removed rows have had their own signals.
    if (top >= 0)
        emit dataChanged(index(top, left), index(bottom, right));
}

void WaypointTableModel::setRow(int row, const Waypoint &w)
{
    if (row < 0 || row >= int(m_rows.size()))
        return;
    Row &r = m_rows[std::size_t(row)];
    unsigned changed = 0;
    if (r.waypoint.name != w.name) {
        r.waypoint.name = w.name;
        changed |= 1u << ColName;
    }
    // Fields, refusals, legs and running times all derive from the settings, so with equal
    // settings only the name can need announcing.
    if (r.waypoint.settings == w.settings) {
        announce(row, changed);
        return;
    }
    Row next = rowOf(w);
    for (int c = ColLat; c <= ColCap; ++c)
        if (fieldText(r.fields, c) != fieldText(next.fields, c) ||
            r.refusals[std::size_t(c - kFirstField)] != next.refusals[std::size_t(c - kFirstField)])
            changed |= 1u << c;
    // Stored before legOf is called below, which would otherwise compute the legs from the old
    // settings.
    r.waypoint.settings = std::move(next.waypoint.settings);
    r.fields = std::move(next.fields);
    r.refusals = std::move(next.refusals);

    // The legs into and out of the waypoint change, and with them the running times after it.
    const auto legColumns = [](const WaypointLeg &a, const WaypointLeg &b) {
        // Covers only the texts that cells show. A change in metres or minutes alone sets no bit
        // here and is caught by sameLeg.
        return (a.heading != b.heading ? 1u << ColHdg : 0u) | (a.miles != b.miles ? 1u << ColDist : 0u) |
               (a.time != b.time ? 1u << ColLeg : 0u);
    };
    const WaypointLeg out = legOf(row);
    changed |= legColumns(r.leg, out);
    bool moved = !sameLeg(r.leg, out);
    r.leg = out;
    announce(row, changed);
    // A leg belongs to the row it starts from, so a change to waypoint 4 touches the legs of rows
    // 3 and 4. Row 0 has no leg into it.
    if (row > 0) {
        Row &previous = m_rows[std::size_t(row - 1)];
        const WaypointLeg into = legOf(row - 1);
        const unsigned intoChanged = legColumns(previous.leg, into);
        moved = moved || !sameLeg(previous.leg, into);
        previous.leg = into;
        announce(row - 1, intoChanged);
    }
    if (moved) {
        // Starts at the row itself, since its own running time includes the leg into it, which
        // must be updated by now. If only a heading changed, no time differs and no signal
        // follows.
        const auto [first, last] = runFrom(row);
        if (first >= 0)
            emit dataChanged(index(first, ColEta), index(last, ColEta));
    }
}

// Adds the unrounded metres; adding up the whole miles shown in the cells would pile up their
// rounding.
double WaypointTableModel::totalMetres() const
{
    double metres = 0;
    for (const Row &r : m_rows)
        metres += r.leg.metres;
    return metres;
}

// The last running time stops at the last row's own start, so that row's leg is added to it. An
// empty table gives 0.
double WaypointTableModel::totalMinutes() const
{
    return m_rows.empty() ? 0 : m_rows.back().running + m_rows.back().leg.minutes;
}

// A valid parent is a cell, and cells of a flat table have no children.
int WaypointTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int WaypointTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString WaypointTableModel::text(const Row &r, int row, int column) const
{
    switch (column) {
    case ColNumber: return QString::number(row);
    case ColName: return r.waypoint.name;
    case ColHdg: return r.leg.heading;
    case ColDist: return r.leg.miles;
    case ColLeg: return r.leg.time;
    case ColEta: return MinutesText(r.running);
    default: return fieldText(r.fields, column);
    }
}

QVariant WaypointTableModel::data(const QModelIndex &index, int role) const
{
    // An index beyond the present rows yields an empty value instead of reading past m_rows.
    if (!index.isValid() || index.row() >= int(m_rows.size()) || index.column() >= ColumnCount)
        return {};
    const Row &r = m_rows[std::size_t(index.row())];
    const int column = index.column();
    const bool field = column >= ColLat && column <= ColCap;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return text(r, index.row(), column);
    case Qt::ToolTipRole:
        return field ? r.refusals[std::size_t(column - kFirstField)] : QString();
    case Qt::BackgroundRole:
        if (field && !r.refusals[std::size_t(column - kFirstField)].isEmpty())
            return QBrush(kRefusedCell);
        return {};
    default:
        return {};
    }
}

QVariant WaypointTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers go to the base class, which numbers them from 1, unlike the # column, which
    // counts from 0.
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return QString::fromUtf8(kColumns[section].title);
    if (role == Qt::ToolTipRole)
        return QString::fromUtf8(kColumns[section].tip);
    return {};
}

Qt::ItemFlags WaypointTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const int c = index.column();
    const bool editable = c == ColName || (c >= ColLat && c <= ColCap);
    return editable ? Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable
                    : Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

bool WaypointTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !(flags(index) & Qt::ItemIsEditable))
        return false;
    // The row is left as it is and no dataChanged is sent: the new text appears when the receiver
    // of the signal hands it back through setRow or setRows.
    emit cellEdited(index.row(), index.column(), value.toString());
    return true;
}

void WaypointTableView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                    const QList<int> &roles)
{
    // Single cells and invalid corners take the base class's way; only larger blocks are handled
    // below.
    if (topLeft == bottomRight || !topLeft.isValid() || !bottomRight.isValid()) {
        QTableView::dataChanged(topLeft, bottomRight, roles);
        return;
    }
    // Open cell editors are not told: the delegate keeps an open editor's text as it is.
    if (isVisible()) {
        // The rows and columns of the block that are in view, as the view's rows and columns lie.
        const int top = std::max(topLeft.row(), std::max(0, rowAt(0)));
        // rowAt gives -1 where the rows end above the bottom edge; the model's last row is then
        // the limit. A change to rows 2 to 90 with rows 40 to 59 in view repaints 40 to 59; one to
        // rows 2 to 10 leaves top above bottom and paints nothing.
        const int lastRow = rowAt(viewport()->height() - 1);
        const int bottom = std::min(bottomRight.row(), lastRow < 0 ? model()->rowCount() - 1 : lastRow);
        if (top <= bottom) {
            QRect rect;
            // Goes through every column rather than just the two corners, since moved columns may
            // lie outside the area the corners span.
            for (int c = topLeft.column(); c <= bottomRight.column(); ++c)
                if (!isColumnHidden(c))
                    rect |= visualRect(model()->index(top, c)) | visualRect(model()->index(bottom, c));
            viewport()->update(rect);
        }
    }
#if QT_CONFIG(accessibility)
    // This path bypasses the base class, so the accessibility event is sent here. It names the
    // whole changed block, not just the part in view, and is sent for a hidden view too.
    if (QAccessible::isActive()) {
        QAccessibleTableModelChangeEvent event(this, QAccessibleTableModelChangeEvent::DataChanged);
        event.setFirstRow(topLeft.row());
        event.setFirstColumn(topLeft.column());
        event.setLastRow(bottomRight.row());
        event.setLastColumn(bottomRight.column());
        QAccessible::updateAccessibility(&event);
    }
#endif
}

} // namespace brisca
