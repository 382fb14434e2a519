#pragma once
// The waypoint path editor: one path section at a time, one waypoint of it at a time, with the
// heading, distance and flying time to the next waypoint, a running time, Insert and Delete
// that renumber the waypoints in the file, the import of the waypoints captured on the map and
// the flight plan of every path. The table "Waypoints" lists the whole path and edits one field
// of a waypoint at a time; routes come in from map tools, kneeboard cards go out as PDF.
#include "editors/record_editor.h"
#include "editors/waypoint_table_model.h"
#include "route/flight_plan.h"

#include <QSet>
#include <QStringList>

#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QTableView;

namespace brisca {

class WaypointPathEditor final : public RecordEditor
{
    Q_OBJECT
public:
    explicit WaypointPathEditor(std::shared_ptr<MissionDocument> document, QWidget *parent = nullptr);

    // The waypoint that Save, Insert, Delete and Import act on.
    qint64 currentWaypoint() const { return m_current; }
    // Minutes flown from waypoint 0 to the shown waypoint (what tETA shows).
    double runningTime() const { return m_running; }

    // cInsWPt: moves the shown waypoint and those after it up by one; the shown index then
    // holds a copy to be edited into the new waypoint.
    void insertWaypoint();
    // cDelWpt: moves the waypoints after the shown one down by one, over it.
    void deleteWaypoint();
    // cImport: writes the captured waypoints into the path from the shown waypoint on.
    void importWaypoints();
    // cPrintWP: appends the flight plan of every path to the print file.
    void printAll();
    // cImportRoute: asks for a GPX, KML or GeoJSON file and makes its first route the shown
    // path's waypoints, then shows the waypoint WPIx names again.
    void importRoute();
    // cKneeboard: asks for a PDF file and writes a kneeboard card of every path into it.
    void writeKneeboard();
    // cImportRouteBrowse and cKneeboardBrowse: the same with the file chosen in the platform's
    // file dialog, which opens in the listed folder. A typed name without a folder is a file of
    // that folder too.
    void browseRoute();
    void browseKneeboard();

    // The columns of the waypoint table, in order.
    using enum WaypointTableModel::Column;

protected:
    void afterLoad() override;
    void afterSave() override;
    // The mission file changed: the fields, the waypoint boxes without edits and the table show it.
    void missionChanged() override;
    QString editedRecordName() const override;

private:
    void waypointIndexChanged();
    void showWaypoint();
    // The heading, leg and running time boxes for the shown waypoint as WPos holds it.
    void showLegs();
    // The waypoint boxes without edits, the legs and the table show the file again.
    void showFileWaypoint();
    // Shows a stored text in a waypoint box; that is no edit.
    void showInBox(QLineEdit *box, const QString &text);
    void waypointEdited(int field);
    void tipChanged(const QString &text);
    void settleWaypointEdits();
    qint64 pathEnd(qint64 from) const;
    void copyWaypoint(qint64 from, qint64 to);
    QString waypointKey(QStringView prefix, qint64 index) const;
    void importRouteFrom(const QString &file);
    void writeKneeboardTo(const QString &pdf);
    // The kneeboard file offered: "<mission>-kneeboard.pdf" beside the mission.
    QString suggestedKneeboard() const;
    // The path as undo steps name it: "path 5001" by its stored id, else its section.
    QString pathName() const;
    void buildTable();
    // Fills the table from the file, with the shown waypoint as its boxes hold it.
    void refreshTable();
    // The shown waypoint's Name or Settings box changed: its row, the legs into and out of it
    // and the running times follow; the whole table is filled again only when rows come or go.
    void showBoxesInTable();
    // Whether the table has a row for a shown waypoint just after the path's end (its boxes hold
    // settings that are not saved yet).
    bool hasRowAfterPath() const;
    // The path's distance and flying time under the table, from the rows' legs.
    void showTotals();
    void selectShownRow();
    void tableRowChosen(int row);
    // The user edited a cell: the shown waypoint's boxes take it.
    void cellEdited(int row, int column, const QString &text);
    QString cellPositionQuestion() const;
    void dropCellPositions();
    // A prompted save answered No about field `field` (Alt or Speed) of the settings: that field
    // shows the file's value again, the line's other edits stay.
    void dropRefusedNumber(int field);

    QLineEdit *m_id, *m_name, *m_pos, *m_tip;
    QLineEdit *m_eta, *m_hdg, *m_for, *m_miles;
    DigitsOnlyBox *m_wpIx;
    QScrollBar *m_scroll2;
    QPushButton *m_insert, *m_delete, *m_import, *m_print, *m_importRoute, *m_kneeboard;
    QPushButton *m_importRouteBrowse, *m_kneeboardBrowse;
    QTableView *m_table = nullptr;
    WaypointTableModel *m_model = nullptr;
    QLabel *m_totals = nullptr;
    int m_idField = -1, m_nameField = -1, m_posField = -1, m_tipField = -1;

    qint64 m_current = 0;
    QString m_shownWaypoint; // WPIx's text for the waypoint the boxes show ("" before one)
    double m_running = 0;
    // An Id edit outlives a "No" at the waypoint prompt: it is saved with the next edit.
    bool m_idPending = false;
    // Lat and Long fields of WPos edited in the table since the waypoint was shown; Save asks
    // about them when they do not read as coordinates.
    QSet<int> m_cellPositions;
};

} // namespace brisca
