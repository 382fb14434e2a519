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
    // Stops before the last digit, so "007" becomes "7" and "000" becomes "0" rather than an empty
    // text.
    while (start + 1 < digits.size() && digits.at(start) == u'0')
        ++start;
    bool ok = false;
    const qint64 n = digits.sliced(start).toLongLong(&ok);
    // A text that does not convert, whether empty or too large for qint64, ends up at the cap, as
    // does any number beyond it. The callers can therefore add 1 to the result without overflow.
    return ok && n < kLastWaypoint ? n : kLastWaypoint;
}

QLabel *buddyLabel(const QString &text, QWidget *buddy)
{
    auto *label = new QLabel(text);
    label->setBuddy(buddy);
    return label;
}

} // namespace

WyptPathEditor::WyptPathEditor(QWidget *parent)
    : RecordEditor({windows::WyptPath, QStringLiteral("Waypoints: "), f::prefix, QStringLiteral("Waypoint Path."),
                    Placement::BottomRight, /*emptyIndexBeforePrompt=*/true},
                   parent)
{
    m_id = NewTextBox(QStringLiteral("Id"), this);
    m_id->setMaximumWidth(Twips(1200));
    m_wpIx = new DigitsOnlyBox(this);
    m_wpIx->setObjectName(QStringLiteral("WPIx"));
    m_wpIx->setAccessibleName(QStringLiteral("Waypoint number"));
    m_wpIx->setMaximumWidth(Twips(900));
    m_scroll2 = new QScrollBar(Qt::Vertical, this);
    m_scroll2->setObjectName(QStringLiteral("VScroll2"));
    m_scroll2->setAccessibleName(QStringLiteral("Waypoint number scroll bar"));
    m_scroll2->setRange(0, kMaxIndex);
    m_scroll2->setSingleStep(1);
    m_scroll2->setPageStep(1);
    m_scroll2->setFixedHeight(m_wpIx->sizeHint().height());
    m_name = NewTextBox(QStringLiteral("WPName"), this);
    m_pos = NewTextBox(QStringLiteral("WPos"), this);
    m_pos->setMinimumWidth(Twips(5400));
    m_tip = NewTextBox(QStringLiteral("WPTip"), this);
    m_eta = NewTextBox(QStringLiteral("tETA"), this);
    m_hdg = NewTextBox(QStringLiteral("tHdg"), this);
    m_for = NewTextBox(QStringLiteral("tFor"), this);
    m_miles = NewTextBox(QStringLiteral("Miles"), this);
    for (QLineEdit *box : {m_eta, m_hdg, m_for, m_miles})
        box->setMaximumWidth(Twips(900));
    m_insert = new QPushButton(QStringLiteral("Insert"), this);
    m_insert->setObjectName(QStringLiteral("cInsWPt"));
    m_delete = new QPushButton(QStringLiteral("Delete"), this);
    m_delete->setObjectName(QStringLiteral("cDelWpt"));
    m_import = new QPushButton(QStringLiteral("Import"), this);
    m_import->setObjectName(QStringLiteral("cImport"));
    m_print = new QPushButton(QStringLiteral("Print All"), this);
    m_print->setObjectName(QStringLiteral("cPrintWP"));

    QGridLayout *grid = body();
    auto *idRow = new QHBoxLayout;
    idRow->addWidget(buddyLabel(QStringLiteral("Id:"), m_id));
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
    AddLabelled(fgrid, 1, 0, QStringLiteral("Name:"), m_name);
    auto *guide = new QLabel(fmt::waypoint::fieldCaption.toString(), frame);
    guide->setObjectName(QStringLiteral("lGuide"));
    guide->setFont(QFont(QStringLiteral("Arial")));
    fgrid->addWidget(guide, 2, 1);
    AddLabelled(fgrid, 3, 0, QStringLiteral("Settings:"), m_pos);
    AddLabelled(fgrid, 4, 0, QStringLiteral("Tip:"), m_tip);
    auto *legRow = new QHBoxLayout;
    legRow->addWidget(buddyLabel(QStringLiteral("ETA:"), m_eta));
    legRow->addWidget(m_eta);
    legRow->addWidget(buddyLabel(QStringLiteral("Hdg:"), m_hdg));
    legRow->addWidget(m_hdg);
    legRow->addWidget(buddyLabel(QStringLiteral("for:"), m_for));
    legRow->addWidget(m_for);
    legRow->addWidget(m_miles);
    legRow->addWidget(buddyLabel(QStringLiteral(" mls"), m_miles));
    legRow->addStretch(1);
    fgrid->addLayout(legRow, 5, 0, 1, 2);
    grid->addWidget(frame, 1, 0);

    addButton(m_import);
    addButton(m_print);

    // The waypoint keys follow the waypoint being edited; the window fills their boxes itself,
    // from the number in WPIx, so a path load leaves them to showWaypoint().
    auto waypointField = [this](QStringView prefix, QLineEdit *box, int savePos) {
        return Field{.key = {}, .control = box, .binding = Binding::Custom, .savePos = savePos,
                     .keyOf = [this, prefix] { return waypointKey(prefix, m_current); },
                     .show = [](const QString &) {},
                     .value = [box] { return box->text(); }};
    };
    m_idField = addField({.key = f::id.toString(), .control = m_id, .savePos = 1});
    m_nameField = addField(waypointField(f::waypointName, m_name, 2));
    m_posField = addField(waypointField(f::waypoint, m_pos, 3));
    m_tipField = addField(waypointField(f::waypointTip, m_tip, 4));

    connect(m_name, &QLineEdit::textChanged, this, [this] { waypointEdited(m_nameField); });
    connect(m_pos, &QLineEdit::textChanged, this, [this] { waypointEdited(m_posField); });
    connect(m_tip, &QLineEdit::textChanged, this, [this] { waypointEdited(m_tipField); });
    connect(m_tip, &QLineEdit::textChanged, this, &WyptPathEditor::tipChanged);
    connect(m_id, &QLineEdit::textChanged, this, [this] { m_idPending = false; });
    enableAutomaticId(m_id, f::idBase);

    connect(m_wpIx, &QLineEdit::textChanged, this, &WyptPathEditor::waypointIndexChanged);
    // The scroll bar sets WPIx; typing into WPIx leaves the scroll bar where it is.
    connect(m_scroll2, &QScrollBar::valueChanged, this, [this](int value) {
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

// Writes the index as a plain number, so after "03" is typed into WPIx the keys are those of
// waypoint 3.
QString WyptPathEditor::waypointKey(QStringView prefix, qint64 index) const
{
    return fmt::numberedKey(prefix, QString::number(index));
}

void WyptPathEditor::afterLoad()
{
    // A new path starts clean at its first waypoint.
    m_idPending = false;
    // Has to happen before WPIx is set, because that change runs promptToSave, which would
    // otherwise offer marks left from before the load.
    clearChanges();
    m_current = 0;
    // Setting "0" over "0" fires no change, so in that case the waypoint has to be shown directly.
    if (m_wpIx->text() == u"0") {
        showWaypoint();
    } else {
        m_wpIx->setText(QStringLiteral("0"));
        // Comes after WPIx is set: when the scroll bar reports 0, the text already matches and
        // nothing is loaded a second time.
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
    // With 90, 2:30 and 12 in the leg boxes, the tip becomes "Head 90 for 2:30/12 miles". setText
    // calls this method again, but the new text is no lone space, so it stops there.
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
    // m_current still names the waypoint being left, so a save made here goes to its keys. Only
    // showWaypoint, further down, moves m_current on.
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
    if (from.speed > 0) {
        m_for->setText(MinutesText(LegMinutes(metres, from.speed)));
        m_miles->setText(MilesText(metres));
    } else {
        m_for->clear();
        m_miles->clear();
    }
    // The time to this waypoint is the same however the user got here, and it is the ETA the
    // flight plan prints for it.
    m_running = RunningMinutesTo(appState().MissionFile, section, m_current);
    m_eta->setText(MinutesText(m_running));
    settleWaypointEdits();
}

// Gives the first index at or after the start whose settings are empty. With waypoints 0 to 4
// stored, a start of 2 gives 5, and a start of 7 gives 7 if that one is empty. Only the settings
// count, so a lone name or tip does not lengthen the path.
qint64 WyptPathEditor::pathEnd(qint64 from) const
{
    qint64 e = from;
    while (e < kLastWaypoint && !ReadMissionKey(currentSection(), waypointKey(f::waypoint, e)).isEmpty())
        ++e;
    return e;
}

// Empty values are copied as well. A waypoint without a tip therefore blanks the tip at its new
// index, where the previous waypoint's text would otherwise remain.
void WyptPathEditor::copyWaypoint(qint64 from, qint64 to)
{
    const QString section = currentSection();
    for (QStringView prefix : kWaypointKeys)
        WriteMissionKey(section, waypointKey(prefix, to), ReadMissionKey(section, waypointKey(prefix, from)));
}

// Makes room by doubling the shown waypoint: it stays at its index and its copy follows it. When
// the shown waypoint has no settings, the end equals its index and nothing is moved.
void WyptPathEditor::insertWaypoint()
{
    const qint64 shown = m_current;
    const qint64 end = pathEnd(shown);
    {
        ReportingWriteBatch batch;
        // Runs from the end downwards so that no waypoint is overwritten before it has been
        // copied. With 0 to 4 stored and 2 shown, it copies 4 to 5, 3 to 4 and 2 to 3.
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
        // Runs upwards, each waypoint taking the place of the one before it. With 0 to 3 stored
        // and 1 shown, the end is 4: 2 goes to 1, 3 to 2, and the empty settings of 4 to 3, which
        // shortens the path by one.
        for (qint64 i = shown; i < end; ++i)
            copyWaypoint(i + 1, i);
        const QString section = currentSection();
        // Also clears a name or tip left at the end index, where only the settings are known to be
        // empty.
        for (QStringView prefix : kWaypointKeys)
            WriteMissionKey(section, waypointKey(prefix, end), u"");
        batch.finish();
    }
    waypointIndexChanged();
}

// Writes the captured waypoints over the path from the shown waypoint onwards. It does not offer
// unsaved edits of that waypoint, and their marks are cleared at the end.
void WyptPathEditor::importWaypoints()
{
    const CapturedWaypointList &captured = CapturedWaypoints();
    const QString section = currentSection();
    {
        ReportingWriteBatch batch;
        if (m_id->text().isEmpty()) {
            const qint64 path = recordNumber();
            // Path 3 gets 5003. The comparison avoids overflow: where adding the base would not
            // fit in qint64, the path number alone is used.
            const qint64 id = path <= std::numeric_limits<qint64>::max() - f::idBase ? f::idBase + path : path;
            m_id->setText(QString::number(id)); // counts as an edit of id
        }
        // The Id is written here because the clearChanges further down removes its mark, and no
        // later save would include it.
        if (isChanged(f::id.toString()) || m_idPending) {
            m_idPending = false;
            WriteMissionKey(section, f::id, m_id->text());
        }
        qint64 w = m_current;
        // Slots count from 1 but waypoints from the shown one: with waypoint 4 shown and three
        // captured, slots 1 to 3 go to 4, 5 and 6. The kSlots bound keeps a larger count from
        // reading past the last slot.
        for (int k = 1; k <= captured.count && k <= CapturedWaypointList::kSlots; ++k, ++w) {
            const CapturedWaypoint &entry = captured.slot(k);
            // The settings and tip pass through their boxes before being written, so what is
            // stored is the box's text. This marks them as edited, which clearChanges undoes after
            // the loop.
            m_pos->setText(ImportedWaypointSettings(entry));
            WriteMissionKey(section, waypointKey(f::waypoint, w), m_pos->text());
            WriteMissionKey(section, waypointKey(f::waypointName, w), ImportedWaypointName(entry));
            m_tip->setText(entry.note); // a lone space becomes the leg text first
            WriteMissionKey(section, waypointKey(f::waypointTip, w), m_tip->text());
        }
        batch.finish();
    }
    m_current = 0;
    // Both marks go before showWaypoint, whose settling step would otherwise carry the Id edit
    // over as pending although it is already written.
    m_idPending = false;
    clearChanges();
    // Show the waypoint WPIx names again, so the boxes and the next save agree with the file.
    showWaypoint();
}

void WyptPathEditor::printAll()
{
    // Without a print file set, the button does nothing.
    if (appState().PrintFile.isEmpty())
        return;
    AppendToPrintFile(FlightPlanLines());
}

} // namespace brisca
