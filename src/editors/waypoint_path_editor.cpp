#include "editors/waypoint_path_editor.h"

#include "base/app_state.h"
#include "store/profile_store.h"
#include "route/captured_waypoints.h"
#include "route/flight_plan.h"
#include "route/route_exchange.h"
#include "format/simulator_number.h"
#include "format/waypoint_line.h"
#include "editors/coordinate_box.h"
#include "print/kneeboard.h"
#include "ui/listed_folder.h"
#include "ui/reporting.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QApplication>
#include <QTableView>

#include <algorithm>
#include <array>
#include <limits>

namespace brisca {

namespace f = fmt::waypointPath;

namespace {

// The three keys of a waypoint in the order Insert, Delete and Save write them.
constexpr std::array<QStringView, 3> kWaypointKeys{f::waypointName, f::waypoint, f::waypointTip};

// Beyond any real path, and far enough from the end of qint64 that index + 10 still fits.
constexpr qint64 kLastWaypoint = 999'999'999'999'999;

// The waypoint a WPIx text names. Leading zeros name the same waypoint ("03" is 3), so what
// is shown is always what a save writes.
qint64 waypointNumber(const QString &digits)
{
    qsizetype start = 0;
    while (start + 1 < digits.size() && digits.at(start) == u'0')
        ++start;
    bool ok = false;
    const qint64 n = digits.sliced(start).toLongLong(&ok);
    return ok && n < kLastWaypoint ? n : kLastWaypoint;
}

QString fieldText(const fmt::Waypoint &w, int field)
{
    const QString *fields[] = {&w.action, &w.map,     &w.latitude, &w.longitude, &w.altitude, &w.pitch,
                               &w.bank,   &w.heading, &w.speed,    &w.time,      &w.cap};
    return field >= 0 && field < int(std::size(fields)) ? *fields[field] : QString();
}

// Why field `field` of a waypoint line is no number the simulator can read; "" when it is one.
QString waypointNumberRefusal(const QString &line, int field)
{
    return NumberRefusal(fieldText(fmt::parseWaypoint(line), field));
}

CoordinateAxis axisOfField(int field)
{
    return field == int(WaypointField::Latitude) ? CoordinateAxis::Latitude : CoordinateAxis::Longitude;
}

// No path is this long; the table stops here rather than read without end.
constexpr int kMaxTableRows = 100000;

// Lat and Long cells are edited in coordinate boxes: decimal and degrees-minutes-seconds input
// is stored in the file's form, and a pair typed into either cell fills both.
class WaypointCellDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (index.column() != WaypointPathEditor::ColLat && index.column() != WaypointPathEditor::ColLong)
            return QStyledItemDelegate::createEditor(parent, option, index);
        auto *box = new CoordinateBox(parent);
        box->setObjectName(QStringLiteral("WaypointCellCoordinate"));
        box->setAxis(index.column() == WaypointPathEditor::ColLat ? CoordinateAxis::Latitude : CoordinateAxis::Longitude);
        box->setAcceptsPair(true);
        box->setToolTip(index.column() == WaypointPathEditor::ColLat
                            ? QStringLiteral("Latitude of the waypoint, as N51 30.500; decimal degrees and "
                                             "degrees, minutes and seconds are turned into that form")
                            : QStringLiteral("Longitude of the waypoint, as W1 0.250; decimal degrees and "
                                             "degrees, minutes and seconds are turned into that form"));
        box->setFrame(false);
        return box;
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        auto *box = qobject_cast<CoordinateBox *>(editor);
        if (!box) {
            QStyledItemDelegate::setModelData(editor, model, index);
            return;
        }
        if (const auto pair = box->pair()) {
            model->setData(index.siblingAtColumn(WaypointPathEditor::ColLat), pair->latitude.text);
            model->setData(index.siblingAtColumn(WaypointPathEditor::ColLong), pair->longitude.text);
            return;
        }
        box->settle();
        model->setData(index, box->text());
    }

    // An open cell editor keeps what it was opened with and what is typed into it: the table
    // may be filled again under it (the file changed elsewhere), and the typing then lands on
    // the waypoint as the file now holds it when the editor closes.
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (editor->property(kOpened).toBool())
            return;
        editor->setProperty(kOpened, true);
        QStyledItemDelegate::setEditorData(editor, index);
    }

private:
    static constexpr const char *kOpened = "waypointCellOpened";
};

// Holds a one-line label whose text changes at every key (the path's totals) without a new
// layout of the window each time: the label's geometry is its host's, and the host's size is
// asked again only when the window is laid out anyway. The host's column is as wide as the
// table above it, far wider than the line.
class SteadyLabelHost final : public QWidget
{
public:
    SteadyLabelHost(QLabel *label, QWidget *parent) : QWidget(parent), m_label(label)
    {
        label->setParent(this);
        setSizePolicy(label->sizePolicy());
    }
    QSize sizeHint() const override { return m_label->sizeHint(); }
    QSize minimumSizeHint() const override { return m_label->minimumSizeHint(); }

protected:
    void resizeEvent(QResizeEvent *) override { m_label->setGeometry(rect()); }

private:
    QLabel *m_label;
};

} // namespace

WaypointPathEditor::WaypointPathEditor(std::shared_ptr<MissionDocument> document, QWidget *parent)
    : RecordEditor({windows::WyptPath, QStringLiteral("Waypoints: "), f::prefix, QStringLiteral("Waypoint Path."),
                    Placement::BottomRight, /*emptyIndexBeforePrompt=*/true},
                   std::move(document), parent)
{
    // The waypoint keys follow the waypoint being edited. Showing a stored value is no edit and
    // fills no tip; a path load shows waypoint 0 afterwards (afterLoad).
    auto waypointField = [this](ControlRow control, QStringView prefix, QLineEdit *const *box, int savePos) {
        return FieldRow{.control = std::move(control), .binding = Binding::Custom, .savePos = savePos,
                        .keyOf = [this, prefix] { return waypointKey(prefix, m_current); },
                        .show = [this, box](const QString &value) {
                            if ((*box)->text() != value)
                                showInBox(*box, value);
                        },
                        .value = [box] { return (*box)->text(); }};
    };
    const QString toNext = QStringLiteral(" to the next waypoint, worked out from the two waypoints' settings");
    addRows({
        {.control = {&m_id, QStringLiteral("Id"), QStringLiteral("Id:"),
                     QStringLiteral("Identifier of the path; formations name it by its first 4 characters. "
                                    "Type a single space to get 5000 + the path number")},
         .key = f::id.toString(), .savePos = 1},
        {.control = {&m_wpIx, QStringLiteral("WPIx"), {},
                     QStringLiteral("Number of the waypoint shown, counting from 0; digits only"), {},
                     QStringLiteral("Waypoint number")}},
        {.control = {&m_scroll2, QStringLiteral("VScroll2"), {},
                     QStringLiteral("Steps to the next or previous waypoint"), {},
                     QStringLiteral("Waypoint number scroll bar")}},
        waypointField({&m_name, QStringLiteral("WPName"), QStringLiteral("Name:"),
                       QStringLiteral("Name of the waypoint")},
                      f::waypointName, &m_name, 2),
        waypointField({&m_pos, QStringLiteral("WPos"), QStringLiteral("Settings:"),
                       QStringLiteral("Settings of the waypoint: eleven fields separated by commas, as the "
                                      "line above names them:\n"
                                      "Action: flag, 0 or 1\n"
                                      "Map: flag, 0 or 1\n"
                                      "Lat: latitude, as N51 30.500\n"
                                      "Long: longitude, as W1 0.250\n"
                                      "Alt: altitude in feet, a whole number\n"
                                      "P, B, H: pitch, bank and heading, may be empty\n"
                                      "Speed: a whole number, km/h (the flight plan shows it in mph)\n"
                                      "Time: may be empty\n"
                                      "CAP: flag, 0 or 1")},
                      f::waypoint, &m_pos, 3),
        waypointField({&m_tip, QStringLiteral("WPTip"), QStringLiteral("Tip:"),
                       QStringLiteral("Tip text of the waypoint; type a single space to fill in the heading, "
                                      "leg time and distance to the next waypoint")},
                      f::waypointTip, &m_tip, 4),
        {.control = {&m_eta, QStringLiteral("tETA"), QStringLiteral("ETA:"),
                     QStringLiteral("Running flying time at this waypoint, minutes:seconds")}},
        {.control = {&m_hdg, QStringLiteral("tHdg"), QStringLiteral("Hdg:"),
                     QStringLiteral("Heading") + toNext + QStringLiteral(", whole degrees from north")}},
        {.control = {&m_for, QStringLiteral("tFor"), QStringLiteral("for:"),
                     QStringLiteral("Flying time") + toNext +
                         QStringLiteral(" at this waypoint's speed, minutes:seconds")}},
        {.control = {&m_miles, QStringLiteral("Miles"), QStringLiteral(" mls"),
                     QStringLiteral("Distance") + toNext + QStringLiteral(", whole miles (statute miles)")}},
    });
    m_idField = fieldOf(m_id);
    m_nameField = fieldOf(m_name);
    m_posField = fieldOf(m_pos);
    m_tipField = fieldOf(m_tip);
    m_id->setMaximumWidth(twips(1200));
    m_wpIx->setMaximumWidth(twips(900));
    m_scroll2->setRange(0, kMaxIndex);
    m_scroll2->setSingleStep(1);
    m_scroll2->setPageStep(1);
    m_scroll2->setFixedHeight(m_wpIx->sizeHint().height());
    m_pos->setMinimumWidth(twips(5400));
    for (QLineEdit *box : {m_eta, m_hdg, m_for, m_miles})
        box->setMaximumWidth(twips(900));
    m_insert = new QPushButton(QStringLiteral("&Insert"), this);
    m_insert->setObjectName(QStringLiteral("cInsWPt"));
    m_delete = new QPushButton(QStringLiteral("&Delete"), this);
    m_delete->setObjectName(QStringLiteral("cDelWpt"));
    m_import = new QPushButton(QStringLiteral("I&mport"), this);
    m_import->setObjectName(QStringLiteral("cImport"));
    m_print = new QPushButton(QStringLiteral("&Print All"), this);
    m_print->setObjectName(QStringLiteral("cPrintWP"));

    QGridLayout *grid = body();
    auto *idRow = new QHBoxLayout;
    idRow->addWidget(labelOf(m_id));
    idRow->addWidget(m_id);
    idRow->addStretch(1);
    grid->addLayout(idRow, 0, 0);

    auto *frame = new QGroupBox(QStringLiteral("Waypoint"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto *fgrid = new QGridLayout(frame);
    auto *indexRow = new QHBoxLayout;
    indexRow->addWidget(m_wpIx);
    indexRow->addWidget(m_scroll2);
    indexRow->addStretch(1);
    indexRow->addWidget(m_insert);
    indexRow->addWidget(m_delete);
    fgrid->addLayout(indexRow, 0, 0, 1, 2);
    addLabelled(fgrid, 1, 0, m_name);
    auto *guide = new QLabel(fmt::waypoint::fieldCaption.toString(), frame);
    guide->setObjectName(QStringLiteral("lGuide"));
    guide->setFont(QFont(QStringLiteral("Arial")));
    fgrid->addWidget(guide, 2, 1);
    addLabelled(fgrid, 3, 0, m_pos);
    addLabelled(fgrid, 4, 0, m_tip);
    auto *legRow = new QHBoxLayout;
    for (QLineEdit *box : {m_eta, m_hdg, m_for}) {
        legRow->addWidget(labelOf(box));
        legRow->addWidget(box);
    }
    // The distance reads "… mls": its label comes after the box.
    legRow->addWidget(m_miles);
    legRow->addWidget(labelOf(m_miles));
    legRow->addStretch(1);
    fgrid->addLayout(legRow, 5, 0, 1, 2);
    grid->addWidget(frame, 1, 0);

    buildTable();

    m_importRoute = new QPushButton(QStringLiteral("Import Route\u2026"), this);
    m_importRoute->setObjectName(QStringLiteral("cImportRoute"));
    m_importRoute->setToolTip(QStringLiteral("Makes the first route or track of a GPX file, or the first line of a "
                                             "KML or GeoJSON file, the waypoints of this path"));
    m_kneeboard = new QPushButton(QStringLiteral("Kneeboard\u2026"), this);
    m_kneeboard->setObjectName(QStringLiteral("cKneeboard"));
    m_kneeboard->setToolTip(QStringLiteral("Writes a PDF kneeboard card of every path, one page each, with the "
                                           "figures of the flight plan Print All prints; a long path runs "
                                           "onto more pages"));

    // Each typed-path command has a Browse button beside it that picks the file in the
    // platform's file dialog instead.
    m_kneeboardBrowse = new QPushButton(QStringLiteral("Browse\u2026"), this);
    m_kneeboardBrowse->setObjectName(QStringLiteral("cKneeboardBrowse"));
    m_kneeboardBrowse->setAccessibleName(QStringLiteral("Browse for the kneeboard PDF file"));
    m_kneeboardBrowse->setToolTip(QStringLiteral("Kneeboard: chooses the PDF file in a file dialog, starting in "
                                                 "the listed folder, and writes the cards into it"));
    m_importRouteBrowse = new QPushButton(QStringLiteral("Browse\u2026"), this);
    m_importRouteBrowse->setObjectName(QStringLiteral("cImportRouteBrowse"));
    m_importRouteBrowse->setAccessibleName(QStringLiteral("Browse for a route file to import"));
    m_importRouteBrowse->setToolTip(QStringLiteral("Import Route: chooses the GPX, KML or GeoJSON file in a file "
                                                   "dialog, starting in the listed folder, and imports it"));

    addButton(m_import);
    addButton(m_print);
    // The file commands, each with its Browse button, have a row of their own under the table.
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(m_importRoute);
    fileRow->addWidget(m_importRouteBrowse);
    fileRow->addSpacing(twips(240));
    fileRow->addWidget(m_kneeboard);
    fileRow->addWidget(m_kneeboardBrowse);
    fileRow->addStretch(1);
    grid->addLayout(fileRow, 5, 0);

    connect(m_name, &QLineEdit::textChanged, this, [this] { waypointEdited(m_nameField); });
    connect(m_pos, &QLineEdit::textChanged, this, [this] { waypointEdited(m_posField); });
    connect(m_tip, &QLineEdit::textChanged, this, [this] { waypointEdited(m_tipField); });
    connect(m_tip, &QLineEdit::textChanged, this, &WaypointPathEditor::tipChanged);
    connect(m_id, &QLineEdit::textChanged, this, [this] { m_idPending = false; });
    enableAutomaticId(m_id, f::idBase);

    connect(m_wpIx, &QLineEdit::textChanged, this, &WaypointPathEditor::waypointIndexChanged);
    connect(m_wpIx, &QLineEdit::returnPressed, this, &WaypointPathEditor::waypointIndexChanged);
    // The scroll bar sets WPIx; typing into WPIx leaves the scroll bar where it is.
    new ScrollStepper(m_scroll2, [this](int value) {
        const QString text = QString::number(value);
        if (text != m_wpIx->text())
            m_wpIx->setText(text);
    });
    connect(m_insert, &QPushButton::clicked, this, &WaypointPathEditor::insertWaypoint);
    connect(m_delete, &QPushButton::clicked, this, &WaypointPathEditor::deleteWaypoint);
    connect(m_import, &QPushButton::clicked, this, &WaypointPathEditor::importWaypoints);
    connect(m_print, &QPushButton::clicked, this, &WaypointPathEditor::printAll);
    connect(m_importRoute, &QPushButton::clicked, this, &WaypointPathEditor::importRoute);
    connect(m_kneeboard, &QPushButton::clicked, this, &WaypointPathEditor::writeKneeboard);
    connect(m_importRouteBrowse, &QPushButton::clicked, this, &WaypointPathEditor::browseRoute);
    connect(m_kneeboardBrowse, &QPushButton::clicked, this, &WaypointPathEditor::browseKneeboard);
    // The table shows the boxes' text for the shown waypoint, saved or not.
    connect(m_name, &QLineEdit::textChanged, this, &WaypointPathEditor::showBoxesInTable);
    connect(m_pos, &QLineEdit::textChanged, this, &WaypointPathEditor::showBoxesInTable);
    addSaveCheck({.field = m_posField, .review = [this] { return cellPositionQuestion(); },
                  .drop = [this] { dropCellPositions(); }});
    // Alt and Speed hold numbers for the simulator: the settings box is marked while either does
    // not read as one, and Save asks about each before writing it.
    MarkRefusedNumbers(m_pos, [](const QString &line) {
        QStringList why;
        for (const NumberField &n : WaypointNumberFields())
            if (const QString refusal = waypointNumberRefusal(line, n.waypointField); !refusal.isEmpty())
                why << n.caption.toString() + QStringLiteral(": ") + refusal;
        return why.join(QStringLiteral("; "));
    });
    for (const NumberField &n : WaypointNumberFields()) {
        const int field = n.waypointField;
        const QString caption = n.caption.toString();
        addSaveCheck({.field = m_posField,
                      .review =
                          [this, field, caption] {
                              const QString why = waypointNumberRefusal(m_pos->text(), field);
                              return why.isEmpty() ? QString() : NumberQuestion(caption, why);
                          },
                      .drop = [this, field] { dropRefusedNumber(field); }});
    }

    openAtFirstRecord();
}

QString WaypointPathEditor::waypointKey(QStringView prefix, qint64 index) const
{
    return fmt::numberedKey(prefix, QString::number(index));
}

QString WaypointPathEditor::pathName() const
{
    // Designers know a path by its id (formations name it so); one without an id by its section.
    const QString id = readKey(currentSection(), f::id).trimmed();
    return id.isEmpty() ? currentSection() : QStringLiteral("path ") + id;
}

QString WaypointPathEditor::editedRecordName() const
{
    return QStringLiteral("waypoint %1 of %2").arg(m_current).arg(currentSection());
}

void WaypointPathEditor::afterLoad()
{
    // A new path starts clean at its first waypoint.
    m_idPending = false;
    clearChanges();
    m_current = 0;
    if (m_wpIx->text() == u"0") {
        showWaypoint();
    } else {
        m_wpIx->setText(QStringLiteral("0"));
        m_scroll2->setValue(0);
    }
}

void WaypointPathEditor::waypointEdited(int field)
{
    markChanged(field);
    if (m_idPending) {
        markChanged(m_idField);
        m_idPending = false;
    }
}

void WaypointPathEditor::tipChanged(const QString &text)
{
    // A lone space asks for the leg as the tip, built from what the leg boxes show now.
    if (text != u" ")
        return;
    m_tip->setText(QStringLiteral("Head ") + m_hdg->text() + QStringLiteral(" for ") + m_for->text() +
                   QLatin1Char('/') + m_miles->text() + QStringLiteral(" miles"));
}

void WaypointPathEditor::settleWaypointEdits()
{
    // The waypoint's own edits are saved or given up now; an Id edit waits for the next save.
    const bool idEdited = m_idPending || isChanged(f::id.toString());
    clearChanges();
    m_idPending = idEdited;
    m_cellPositions.clear();
}

void WaypointPathEditor::waypointIndexChanged()
{
    if (!promptToSave() && !m_shownWaypoint.isEmpty()) {
        // The user asked for the edits to be saved and the save was refused: they stay, and so
        // does the waypoint they belong to.
        const QSignalBlocker quietIndex(m_wpIx);
        const QSignalBlocker quietScroll(m_scroll2);
        m_wpIx->setText(m_shownWaypoint);
        if (m_current <= kMaxIndex)
            m_scroll2->setValue(int(m_current));
        selectShownRow();
        return;
    }
    settleWaypointEdits();
    if (m_wpIx->text().isEmpty()) {
        m_wpIx->setText(QStringLiteral("0")); // shows waypoint 0 through a nested change
        return;
    }
    showWaypoint();
}

void WaypointPathEditor::showWaypoint()
{
    m_current = waypointNumber(m_wpIx->text());
    m_shownWaypoint = m_wpIx->text();
    const QString section = currentSection();
    const QString name = readKey(section, waypointKey(f::waypointName, m_current));
    const QString settings = readKey(section, waypointKey(f::waypoint, m_current));
    const QString tip = readKey(section, waypointKey(f::waypointTip, m_current));
    // What a Save compares with the file, to see whether another program changed the waypoint.
    noteShown(m_nameField, name);
    noteShown(m_posField, settings);
    noteShown(m_tipField, tip);
    showInBox(m_name, name);
    showInBox(m_pos, settings);
    showInBox(m_tip, tip);
    showLegs();
    settleWaypointEdits();
    refreshTable();
}

void WaypointPathEditor::showInBox(QLineEdit *box, const QString &text)
{
    // Showing a stored value is no edit, fills no tip and is no typing the table has to follow;
    // only the box's number mark reads the new text.
    {
        const QSignalBlocker quiet(box);
        box->setText(text);
    }
    UpdateRefusedNumberMark(box);
}

void WaypointPathEditor::missionChanged()
{
    RecordEditor::missionChanged();
    showFileWaypoint();
}

void WaypointPathEditor::afterSave()
{
    showFileWaypoint();
}

void WaypointPathEditor::showFileWaypoint()
{
    if (currentSection().isEmpty())
        return;
    // After this window's own save as well, which the base leaves alone: the waypoint boxes then
    // read as the file does (without the blanks and outer quotes a read drops).
    const int waypointFields[] = {m_nameField, m_posField, m_tipField};
    showStoredValues(waypointFields);
    showLegs();
    // A cell being typed into keeps its typing (the delegate leaves an open editor alone).
    refreshTable();
}

void WaypointPathEditor::showLegs()
{
    const QString section = currentSection();
    const WaypointLeg leg =
        LegBetween(m_pos->text(), readKey(section, waypointKey(f::waypoint, m_current + 1)));
    if (leg.hasNext)
        m_hdg->setText(leg.heading);
    else
        m_hdg->clear();
    // Unlike the table, the boxes show a moving last waypoint's leg as 0:00 and 0 miles, and
    // no distance for a waypoint without speed.
    if (ReadWaypointFix(m_pos->text()).speed > 0) {
        m_for->setText(MinutesText(leg.minutes));
        m_miles->setText(MilesText(leg.metres));
    } else {
        m_for->clear();
        m_miles->clear();
    }
    // The time to this waypoint is the same however the user got here, and it is the ETA the
    // flight plan prints for it.
    m_running = RunningMinutesTo(missionPath(), section, m_current);
    m_eta->setText(MinutesText(m_running));
}

qint64 WaypointPathEditor::pathEnd(qint64 from) const
{
    qint64 e = from;
    while (e < kLastWaypoint && !readKey(currentSection(), waypointKey(f::waypoint, e)).isEmpty())
        ++e;
    return e;
}

void WaypointPathEditor::copyWaypoint(qint64 from, qint64 to)
{
    const QString section = currentSection();
    for (QStringView prefix : kWaypointKeys)
        writeKey(section, waypointKey(prefix, to), readKey(section, waypointKey(prefix, from)));
}

void WaypointPathEditor::insertWaypoint()
{
    const qint64 shown = m_current;
    const qint64 end = pathEnd(shown);
    const bool edited = isDirty();
    const bool changed = changesFile([&] {
        const std::unique_ptr<ReportingWriteBatch> batch =
            writeBatch(QStringLiteral("Insert waypoint %1 of %2").arg(shown).arg(pathName()));
        for (qint64 n = end; n > shown; --n)
            copyWaypoint(n - 1, n);
        batch->finish();
    });
    // The waypoint is shown again below. When a save question comes first (the window holds
    // unsaved edits), the window follows the file at once as it would anyone's change, so the
    // question is asked over the path as it now is; otherwise only the fields follow it now.
    if (changed && edited)
        missionChanged();
    else if (changed)
        RecordEditor::missionChanged();
    // Unsaved edits are offered now, so they can go into the copy at the shown index.
    waypointIndexChanged();
}

void WaypointPathEditor::deleteWaypoint()
{
    // Unsaved edits are settled before the successor moves into the shown index: saving them
    // afterwards would write the deleted waypoint's edits over its successor. Edits whose save
    // was refused stay, and nothing is deleted under them.
    if (!promptToSave())
        return;
    settleWaypointEdits();
    const qint64 shown = m_current;
    const qint64 end = pathEnd(shown);
    const bool changed = changesFile([&] {
        const std::unique_ptr<ReportingWriteBatch> batch =
            writeBatch(QStringLiteral("Delete waypoint %1 of %2").arg(shown).arg(pathName()));
        for (qint64 i = shown; i < end; ++i)
            copyWaypoint(i + 1, i);
        const QString section = currentSection();
        for (QStringView prefix : kWaypointKeys)
            writeKey(section, waypointKey(prefix, end), u"");
        batch->finish();
    });
    // The fields follow the file now; the waypoint, its legs and the table are shown once, below.
    if (changed)
        RecordEditor::missionChanged();
    waypointIndexChanged();
}

void WaypointPathEditor::importWaypoints()
{
    const CapturedWaypointList &captured = CapturedWaypoints();
    const QString section = currentSection();
    const bool changed = changesFile([&] {
        // The boxes take each captured waypoint on the way; the window is shown once, below.
        const std::unique_ptr<ReportingWriteBatch> batch = writeBatch();
        if (m_id->text().isEmpty()) {
            const qint64 path = recordNumber();
            const qint64 id = path <= std::numeric_limits<qint64>::max() - f::idBase ? f::idBase + path : path;
            m_id->setText(QString::number(id)); // counts as an edit of id
        }
        if (isChanged(f::id.toString()) || m_idPending) {
            m_idPending = false;
            writeKey(section, f::id, m_id->text());
        }
        // Named after the id written just above, when the import gave the path its first one.
        batch->setLabel(QStringLiteral("Import captured waypoints into ") + pathName());
        qint64 w = m_current;
        for (int k = 1; k <= captured.count && k <= CapturedWaypointList::kSlots; ++k, ++w) {
            const CapturedWaypoint &entry = captured.slot(k);
            m_pos->setText(ImportedWaypointSettings(entry));
            writeKey(section, waypointKey(f::waypoint, w), m_pos->text());
            writeKey(section, waypointKey(f::waypointName, w), ImportedWaypointName(entry));
            m_tip->setText(entry.note); // a lone space becomes the leg text first
            writeKey(section, waypointKey(f::waypointTip, w), m_tip->text());
        }
        batch->finish();
    });
    // The fields follow the file now; the waypoint, its legs and the table are shown once, below.
    if (changed)
        RecordEditor::missionChanged();
    m_current = 0;
    m_idPending = false;
    clearChanges();
    // Show the waypoint WPIx names again, so the boxes and the next save agree with the file.
    showWaypoint();
}

void WaypointPathEditor::printAll()
{
    if (appState().PrintFile.isEmpty())
        return;
    AppendToPrintFile(FlightPlanLinesOf(missionPath()));
}

void WaypointPathEditor::buildTable()
{
    m_model = new WaypointTableModel(this);
    m_table = new WaypointTableView(this);
    m_table->setModel(m_model);
    m_table->setObjectName(QStringLiteral("WaypointTable"));
    m_table->setAccessibleName(QStringLiteral("Waypoints"));
    m_table->setToolTip(QStringLiteral("Every waypoint of the path, one row each; choosing a row shows that "
                                       "waypoint, and editing a cell changes only that field of its settings. "
                                       "Save writes the edit as it writes Settings:"));
    m_table->verticalHeader()->setVisible(false);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setItemDelegate(new WaypointCellDelegate(m_table));
    // Columns fit what the visible rows hold when the table is filled, not at every change of a
    // cell: measuring every row of a long path again for each key typed above is what a
    // keystroke would cost.
    for (QHeaderView *header : {m_table->horizontalHeader(), m_table->verticalHeader()})
        header->setResizeContentsPrecision(0);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setMinimumHeight(twips(2400));

    auto *label = new QLabel(QStringLiteral("Waypoints"), this);
    label->setObjectName(QStringLiteral("lWaypoints"));
    label->setBuddy(m_table);
    m_totals = new QLabel(this);
    m_totals->setObjectName(QStringLiteral("WaypointTotals"));
    m_totals->setAccessibleName(QStringLiteral("Path totals"));
    m_totals->setToolTip(QStringLiteral("Distance of the whole path in miles and kilometres, and its flying "
                                        "time from waypoint 0, minutes:seconds, at each waypoint's speed in km/h"));

    QGridLayout *grid = body();
    grid->addWidget(label, 2, 0);
    grid->addWidget(m_table, 3, 0);
    grid->addWidget(new SteadyLabelHost(m_totals, this), 4, 0);
    grid->setRowStretch(3, 1);

    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { tableRowChosen(current.row()); });
    connect(m_model, &WaypointTableModel::cellEdited, this, &WaypointPathEditor::cellEdited);
}

void WaypointPathEditor::refreshTable()
{
    if (!m_table)
        return;
    // The file's waypoints up to the first empty one, with the shown waypoint as its boxes hold it.
    const QString section = currentSection();
    std::vector<WaypointTableModel::Waypoint> rows;
    for (int k = 0; k < kMaxTableRows; ++k) {
        const QString value = readKey(section, waypointKey(f::waypoint, k));
        if (value.isEmpty())
            break;
        rows.push_back({value, readKey(section, waypointKey(f::waypointName, k))});
    }
    const qsizetype fileRows = qsizetype(rows.size());
    const WaypointTableModel::Waypoint shown{m_pos->text(), m_name->text()};
    if (m_current < fileRows)
        rows[std::size_t(m_current)] = shown;
    else if (m_current == fileRows && !shown.settings.isEmpty() && fileRows < kMaxTableRows)
        rows.push_back(shown);

    // A current row that is going away is let go first, so that it does not move to another
    // row, which would show that waypoint.
    if (m_table->currentIndex().row() >= int(rows.size()))
        m_table->selectionModel()->clearCurrentIndex();
    m_model->setRows(rows, fileRows);
    m_table->resizeColumnsToContents();
    showTotals();
    selectShownRow();
}

void WaypointPathEditor::showBoxesInTable()
{
    if (!m_table)
        return;
    // A row after the path's end that comes or goes with the settings box: the table is filled
    // again.
    if (m_model->fileRows() + (hasRowAfterPath() ? 1 : 0) != m_model->rowCount()) {
        refreshTable();
        return;
    }
    if (m_current < m_model->rowCount()) {
        m_model->setRow(int(m_current), {m_pos->text(), m_name->text()});
        showTotals();
    }
    selectShownRow();
}

bool WaypointPathEditor::hasRowAfterPath() const
{
    return m_current == m_model->fileRows() && !m_pos->text().isEmpty() && m_model->fileRows() < kMaxTableRows;
}

void WaypointPathEditor::showTotals()
{
    const double metres = m_model->totalMetres();
    ShowLabelValue(m_totals, QStringLiteral("Total: %1 mi (%2 km), %3")
                                 .arg(MilesText(metres), QString::number(metres / 1000, 'f', 1),
                                      MinutesText(m_model->totalMinutes())));
}

void WaypointPathEditor::selectShownRow()
{
    if (m_current < m_model->rowCount()) {
        // The current cell moves only when it is on another row: moving it would close a cell
        // editor whose edit is being taken in.
        const QModelIndex at = m_model->index(int(m_current), std::max(0, m_table->currentIndex().column()));
        if (m_table->currentIndex().row() != m_current)
            m_table->selectionModel()->setCurrentIndex(at, QItemSelectionModel::NoUpdate);
        m_table->selectionModel()->select(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    } else {
        m_table->setCurrentIndex({});
        m_table->clearSelection();
    }
}

void WaypointPathEditor::tableRowChosen(int row)
{
    if (row < 0 || row == m_current)
        return;
    // The row becomes the shown waypoint as if it had been chosen with VScroll2.
    if (row <= kMaxIndex)
        m_scroll2->setValue(row);
    const QString text = QString::number(row);
    if (m_wpIx->text() != text)
        m_wpIx->setText(text);
}

void WaypointPathEditor::cellEdited(int row, int column, const QString &text)
{
    // Only the shown waypoint is edited; any other row keeps showing the file.
    if (row != m_current)
        return;
    if (column == ColName) {
        m_name->setText(text);
        return;
    }
    const int field = WaypointTableModel::fieldOfColumn(column);
    if (field < 0)
        return;
    const auto line = ReplaceWaypointField(m_pos->text(), field, text);
    if (!line) {
        // A comma, a quote or a line break would move the other fields.
        dialogs().beep();
        return;
    }
    if (field == int(WaypointField::Latitude) || field == int(WaypointField::Longitude))
        m_cellPositions.insert(field);
    m_pos->setText(*line);
}

QString WaypointPathEditor::cellPositionQuestion() const
{
    const fmt::Waypoint w = fmt::parseWaypoint(m_pos->text());
    for (int field : {int(WaypointField::Latitude), int(WaypointField::Longitude)}) {
        if (!m_cellPositions.contains(field))
            continue;
        const QString text = fieldText(w, field);
        if (!ReadCoordinateInput(text, axisOfField(field)).accepted())
            return PositionQuestion(text);
    }
    return {};
}

void WaypointPathEditor::dropCellPositions()
{
    // The refused Lat or Long goes back to what the file holds; the line's other edits stay.
    const QString stored = readKey(currentSection(), waypointKey(f::waypoint, m_current));
    const fmt::Waypoint old = fmt::parseWaypoint(stored);
    QString line = m_pos->text();
    for (int field : {int(WaypointField::Latitude), int(WaypointField::Longitude)}) {
        if (!m_cellPositions.contains(field) ||
            ReadCoordinateInput(fieldText(fmt::parseWaypoint(line), field), axisOfField(field)).accepted())
            continue;
        if (const auto back = ReplaceWaypointField(line, field, fieldText(old, field)))
            line = *back;
        m_cellPositions.remove(field);
    }
    const bool unchanged = fmt::parseWaypoint(line) == old;
    m_pos->setText(unchanged ? stored : line);
    if (unchanged) {
        const int field[] = {m_posField};
        loadFields(field);
    }
}

namespace {

const QString kRouteFilter = QStringLiteral("Route files (*.gpx *.kml *.geojson *.json);;All files (*)");
const QString kPdfFilter = QStringLiteral("PDF files (*.pdf);;All files (*)");

} // namespace

void WaypointPathEditor::dropRefusedNumber(int field)
{
    // The refused field goes back to what the file holds; the line's other edits stay.
    const QString stored = readKey(currentSection(), waypointKey(f::waypoint, m_current));
    const fmt::Waypoint old = fmt::parseWaypoint(stored);
    QString line = m_pos->text();
    if (waypointNumberRefusal(line, field).isEmpty())
        return;
    if (const auto back = ReplaceWaypointField(line, field, fieldText(old, field)))
        line = *back;
    const bool unchanged = fmt::parseWaypoint(line) == old;
    m_pos->setText(unchanged ? stored : line);
    if (unchanged) {
        const int fields[] = {m_posField};
        loadFields(fields);
    }
}

void WaypointPathEditor::importRoute()
{
    const QString file =
        dialogs()
            .input(QStringLiteral("Route file to import (GPX, KML or GeoJSON); its first route becomes the "
                                  "waypoints of this path:"),
                   AppTitle, QString())
            .trimmed();
    if (file.isEmpty())
        return;
    importRouteFrom(InListedFolder(file));
}

void WaypointPathEditor::browseRoute()
{
    const QString file = dialogs().chooseFile(QStringLiteral("Import Route"), ListedFolder(), kRouteFilter,
                                              FileChoice::Open);
    if (!file.isEmpty())
        importRouteFrom(file);
}

void WaypointPathEditor::importRouteFrom(const QString &file)
{
    // Unsaved edits are offered first: the import replaces the waypoints they belong to, so
    // edits whose save was refused stop it.
    if (!promptToSave())
        return;
    settleWaypointEdits();
    const qint64 path = recordNumber();
    if (path > std::numeric_limits<int>::max()) {
        dialogs().message(QStringLiteral("Waypoint path %1 is beyond the paths a route can be imported into.")
                              .arg(recordIndexText()),
                          mb::Exclamation | mb::OkOnly, AppTitle);
        return;
    }
    RouteImportResult result;
    bool written = false;
    const bool changed = changesFile([&] {
        // The import names its own step.
        const std::unique_ptr<ReportingWriteBatch> batch = writeBatch();
        result = ImportRoute(file, missionPath(), int(path));
        written = batch->finish();
    });
    // Heard as anyone's change: the fields without edits, the boxes and the table follow the file.
    if (changed)
        missionChanged();
    if (result.status != RouteImportResult::Status::Written)
        dialogs().message(result.message(), mb::Exclamation | mb::OkOnly, AppTitle);
    else if (written)
        ShowInfo(result.notice);
    showWaypoint();
}

QString WaypointPathEditor::suggestedKneeboard() const
{
    const QString mission = missionPath();
    const QFileInfo info(mission);
    return mission.isEmpty() ? QString()
                             : info.dir().filePath(info.completeBaseName() + QStringLiteral("-kneeboard.pdf"));
}

void WaypointPathEditor::writeKneeboard()
{
    const QString pdf = InListedFolder(
        dialogs()
            .input(QStringLiteral("PDF file for the kneeboard cards, one page per waypoint path:"), AppTitle,
                   suggestedKneeboard())
            .trimmed());
    if (pdf.isEmpty())
        return;
    if (!MayReplaceFile(pdf))
        return;
    writeKneeboardTo(pdf);
}

void WaypointPathEditor::browseKneeboard()
{
    // The platform's save dialog itself asks before a file is replaced.
    const QString suggested = suggestedKneeboard();
    const QString pdf = dialogs().chooseFile(QStringLiteral("Kneeboard"), suggested.isEmpty() ? ListedFolder() : suggested,
                                             kPdfFilter, FileChoice::Save);
    if (!pdf.isEmpty())
        writeKneeboardTo(pdf);
}

void WaypointPathEditor::writeKneeboardTo(const QString &pdf)
{
    // Laying out the cards of a large mission takes seconds.
    dialogs().setPointer(Pointer::Busy);
    const Result<> written = WriteKneeboard(missionPath(), pdf);
    dialogs().setPointer(Pointer::Normal);
    if (!written) {
        dialogs().message(written.reason(), mb::Exclamation | mb::OkOnly, AppTitle);
        return;
    }
    ShowInfo(QStringLiteral("Kneeboard cards written to ") + pdf);
}

} // namespace brisca
