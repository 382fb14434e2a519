#include "mission/wypt_path.h"

#include "foundation/app_state.h"
#include "foundation/geodesy.h"
#include "foundation/profile_store.h"
#include "foundation/captured_waypoints.h"
#include "foundation/flight_plan.h"
#include "ui/reporting.h"

#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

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

} // namespace

WyptPathEditor::WyptPathEditor(QWidget *parent)
    : RecordEditor({windows::WyptPath, QStringLiteral("Waypoints: "), f::prefix, QStringLiteral("Waypoint Path."),
                    Placement::BottomRight, /*emptyIndexBeforePrompt=*/true},
                   parent)
{
    // The waypoint keys follow the waypoint being edited; the window fills their boxes itself,
    // from the number in WPIx, so a path load leaves them to showWaypoint().
    auto waypointField = [this](ControlRow control, QStringView prefix, QLineEdit *const *box, int savePos) {
        return FieldRow{.control = std::move(control), .binding = Binding::Custom, .savePos = savePos,
                        .keyOf = [this, prefix] { return waypointKey(prefix, m_current); },
                        .show = [](const QString &) {},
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
                                      "Alt: altitude, a whole number\n"
                                      "P, B, H: pitch, bank and heading, may be empty\n"
                                      "Speed: a whole number, km/h\n"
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
                     QStringLiteral("Heading") + toNext + QStringLiteral(", whole degrees")}},
        {.control = {&m_for, QStringLiteral("tFor"), QStringLiteral("for:"),
                     QStringLiteral("Flying time") + toNext +
                         QStringLiteral(" at this waypoint's speed, minutes:seconds")}},
        {.control = {&m_miles, QStringLiteral("Miles"), QStringLiteral(" mls"),
                     QStringLiteral("Distance") + toNext + QStringLiteral(", whole miles")}},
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

    addButton(m_import);
    addButton(m_print);

    connect(m_name, &QLineEdit::textChanged, this, [this] { waypointEdited(m_nameField); });
    connect(m_pos, &QLineEdit::textChanged, this, [this] { waypointEdited(m_posField); });
    connect(m_tip, &QLineEdit::textChanged, this, [this] { waypointEdited(m_tipField); });
    connect(m_tip, &QLineEdit::textChanged, this, &WyptPathEditor::tipChanged);
    connect(m_id, &QLineEdit::textChanged, this, [this] { m_idPending = false; });
    enableAutomaticId(m_id, f::idBase);

    connect(m_wpIx, &QLineEdit::textChanged, this, &WyptPathEditor::waypointIndexChanged);
    connect(m_wpIx, &QLineEdit::returnPressed, this, &WyptPathEditor::waypointIndexChanged);
    // The scroll bar sets WPIx; typing into WPIx leaves the scroll bar where it is.
    new ScrollStepper(m_scroll2, [this](int value) {
        const QString text = QString::number(value);
        if (text != m_wpIx->text())
            m_wpIx->setText(text);
    });
    connect(m_insert, &QPushButton::clicked, this, &WyptPathEditor::insertWaypoint);
    connect(m_delete, &QPushButton::clicked, this, &WyptPathEditor::deleteWaypoint);
    connect(m_import, &QPushButton::clicked, this, &WyptPathEditor::importWaypoints);
    connect(m_print, &QPushButton::clicked, this, &WyptPathEditor::printAll);

    openAtFirstRecord();
}

QString WyptPathEditor::waypointKey(QStringView prefix, qint64 index) const
{
    return fmt::numberedKey(prefix, QString::number(index));
}

void WyptPathEditor::afterLoad()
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

void WyptPathEditor::waypointEdited(int field)
{
    markChanged(field);
    if (!m_showing && m_idPending) {
        markChanged(m_idField);
        m_idPending = false;
    }
}

void WyptPathEditor::tipChanged(const QString &text)
{
    // A lone space asks for the leg as the tip, built from what the leg boxes show now.
    if (m_showing || text != u" ")
        return;
    m_tip->setText(QStringLiteral("Head ") + m_hdg->text() + QStringLiteral(" for ") + m_for->text() +
                   QLatin1Char('/') + m_miles->text() + QStringLiteral(" miles"));
}

void WyptPathEditor::settleWaypointEdits()
{
    // The waypoint's own edits are saved or given up now; an Id edit waits for the next save.
    const bool idEdited = m_idPending || isChanged(f::id.toString());
    clearChanges();
    m_idPending = idEdited;
}

void WyptPathEditor::waypointIndexChanged()
{
    promptToSave();
    settleWaypointEdits();
    if (m_wpIx->text().isEmpty()) {
        m_wpIx->setText(QStringLiteral("0")); // shows waypoint 0 through a nested change
        return;
    }
    showWaypoint();
}

void WyptPathEditor::showWaypoint()
{
    m_current = waypointNumber(m_wpIx->text());
    const QString section = currentSection();
    m_showing = true;
    m_name->setText(ReadMissionKey(section, waypointKey(f::waypointName, m_current)));
    m_pos->setText(ReadMissionKey(section, waypointKey(f::waypoint, m_current)));
    m_tip->setText(ReadMissionKey(section, waypointKey(f::waypointTip, m_current)));
    m_showing = false;

    const WaypointFix from = ReadWaypointFix(m_pos->text());
    const QString next = ReadMissionKey(section, waypointKey(f::waypoint, m_current + 1));
    double metres = 0;
    if (!next.isEmpty()) {
        const WaypointFix to = ReadWaypointFix(next);
        m_hdg->setText(DegreesText(gcBearing(from.latitude, from.longitude, to.latitude, to.longitude)));
        metres = gcDistMtrs(from.latitude, from.longitude, to.latitude, to.longitude);
    } else {
        m_hdg->clear();
    }
    if (m_current == 0)
        m_running = 0;
    double leg = 0;
    if (from.speed > 0) {
        leg = LegMinutes(metres, from.speed);
        m_for->setText(MinutesText(leg));
        m_miles->setText(MilesText(metres));
    } else {
        m_for->clear();
        m_miles->clear();
    }
    m_eta->setText(MinutesText(m_running));
    m_running += leg;
    settleWaypointEdits();
}

qint64 WyptPathEditor::pathEnd(qint64 from) const
{
    qint64 e = from;
    while (e < kLastWaypoint && !ReadMissionKey(currentSection(), waypointKey(f::waypoint, e)).isEmpty())
        ++e;
    return e;
}

void WyptPathEditor::copyWaypoint(qint64 from, qint64 to)
{
    const QString section = currentSection();
    for (QStringView prefix : kWaypointKeys)
        WriteMissionKey(section, waypointKey(prefix, to), ReadMissionKey(section, waypointKey(prefix, from)));
}

void WyptPathEditor::insertWaypoint()
{
    const qint64 shown = m_current;
    const qint64 end = pathEnd(shown);
    {
        ReportingWriteBatch batch;
        for (qint64 n = end; n > shown; --n)
            copyWaypoint(n - 1, n);
        batch.finish();
    }
    // Unsaved edits are offered now, so they can go into the copy at the shown index.
    waypointIndexChanged();
}

void WyptPathEditor::deleteWaypoint()
{
    // Unsaved edits are settled before the successor moves into the shown index: saving them
    // afterwards would write the deleted waypoint's edits over its successor.
    promptToSave();
    settleWaypointEdits();
    const qint64 shown = m_current;
    const qint64 end = pathEnd(shown);
    {
        ReportingWriteBatch batch;
        for (qint64 i = shown; i < end; ++i)
            copyWaypoint(i + 1, i);
        const QString section = currentSection();
        for (QStringView prefix : kWaypointKeys)
            WriteMissionKey(section, waypointKey(prefix, end), u"");
        batch.finish();
    }
    waypointIndexChanged();
}

void WyptPathEditor::importWaypoints()
{
    const CapturedWaypointList &captured = CapturedWaypoints();
    const QString section = currentSection();
    {
        ReportingWriteBatch batch;
        if (m_id->text().isEmpty()) {
            const qint64 path = recordNumber();
            const qint64 id = path <= std::numeric_limits<qint64>::max() - f::idBase ? f::idBase + path : path;
            m_id->setText(QString::number(id)); // counts as an edit of id
        }
        if (isChanged(f::id.toString()) || m_idPending) {
            m_idPending = false;
            WriteMissionKey(section, f::id, m_id->text());
        }
        qint64 w = m_current;
        for (int k = 1; k <= captured.count && k <= CapturedWaypointList::kSlots; ++k, ++w) {
            const CapturedWaypoint &entry = captured.slot(k);
            m_pos->setText(ImportedWaypointSettings(entry));
            WriteMissionKey(section, waypointKey(f::waypoint, w), m_pos->text());
            WriteMissionKey(section, waypointKey(f::waypointName, w), ImportedWaypointName(entry));
            m_tip->setText(entry.note); // a lone space becomes the leg text first
            WriteMissionKey(section, waypointKey(f::waypointTip, w), m_tip->text());
        }
        batch.finish();
    }
    m_current = 0;
    m_idPending = false;
    clearChanges();
    // Show the waypoint WPIx names again, so the boxes and the next save agree with the file.
    showWaypoint();
}

void WyptPathEditor::printAll()
{
    if (appState().PrintFile.isEmpty())
        return;
    AppendToPrintFile(FlightPlanLines());
}

} // namespace brisca
