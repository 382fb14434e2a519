/*
 * Edits the runway records of a mission on top of RecordEditor, with the runways section of the
 * settings as a catalogue to fill in from. The constructor builds the boxes, ties each to a key of
 * the record and wires Id to the lookup. Any later change of the Id text, typed, picked or set by
 * code, runs fillFromCatalogue(), which replaces the other boxes with the catalogue's values. It
 * writes nothing itself: those values reach the mission only through the fields tied to the boxes.
 */
#include "mission/runway.h"

#include "foundation/profile_store.h"
#include "foundation/text.h"
#include "ui/reporting.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>

namespace brisca {

namespace f = fmt::runway;

RunwayEditor::RunwayEditor(QWidget *parent)
    : RecordEditor({windows::Runway, QStringLiteral("Runways: "), f::prefix, QStringLiteral("Runway."),
                    Placement::BottomCentre},
                   parent)
{
    m_id = NewEditableCombo(QStringLiteral("Id"), this);
    m_id->setMinimumContentsLength(20);
    m_heading = NewTextBox(QStringLiteral("Heading"), this);
    m_unitsAcross = NewTextBox(QStringLiteral("UnitsAcross"), this);
    m_baseLat = NewTextBox(QStringLiteral("BLat"), this);
    m_baseLon = NewTextBox(QStringLiteral("BLong"), this);
    m_baseAlt = NewTextBox(QStringLiteral("BAlt"), this);
    m_toStart = NewTextBox(QStringLiteral("ToStartP"), this);
    m_toStop = NewTextBox(QStringLiteral("ToStopP"), this);
    m_ldgStart = NewTextBox(QStringLiteral("LdgStartP"), this);
    m_ldgTouch = NewTextBox(QStringLiteral("LdgTouchP"), this);
    m_ldgStop = NewTextBox(QStringLiteral("LdgStopP"), this);

    QGridLayout *grid = body();
    AddLabelled(grid, 0, 0, QStringLiteral("Id:"), m_id, 3);
    AddLabelled(grid, 1, 0, QStringLiteral("Heading:"), m_heading);
    AddLabelled(grid, 1, 2, QStringLiteral("Units Across:"), m_unitsAcross);

    // The grid is built on its box, so it becomes that box's layout; the box itself still has to
    // be placed in the outer grid.
    auto frame = [this](const QString &title) {
        auto *box = new QGroupBox(title, this);
        return std::pair{box, new QGridLayout(box)};
    };
    auto [position, pgrid] = frame(QStringLiteral("Position"));
    AddLabelled(pgrid, 0, 0, QStringLiteral("Lat:"), m_baseLat);
    AddLabelled(pgrid, 0, 2, QStringLiteral("Long:"), m_baseLon);
    AddLabelled(pgrid, 1, 0, QStringLiteral("Alt:"), m_baseAlt);
    grid->addWidget(position, 2, 0, 1, 4);
    auto [takeOff, tgrid] = frame(QStringLiteral("Take Off"));
    AddLabelled(tgrid, 0, 0, QStringLiteral("Start:"), m_toStart);
    AddLabelled(tgrid, 1, 0, QStringLiteral("Stop:"), m_toStop);
    grid->addWidget(takeOff, 3, 0, 1, 2);
    auto [landing, lgrid] = frame(QStringLiteral("Landing"));
    AddLabelled(lgrid, 0, 0, QStringLiteral("Start:"), m_ldgStart);
    AddLabelled(lgrid, 1, 0, QStringLiteral("Touch Down:"), m_ldgTouch);
    AddLabelled(lgrid, 2, 0, QStringLiteral("Stop:"), m_ldgStop);
    grid->addWidget(landing, 3, 2, 1, 2);

    // Loading and saving have separate orders: Lat is 9th to load but 4th to save, Take Off Start
    // 4th and 7th. Id is first in both. Its change overwrites the other boxes from the catalogue,
    // so a record's own values must be put in after it or they would be lost.
    addFields({
        // Id shows identifier-dash-name; only the identifier is stored.
        {.key = f::id.toString(), .control = m_id, .loadPos = 1, .savePos = 1,
         .value = [this] { return m_id->currentText().left(fmt::catalogue::entryKeyLength); }},
        {.key = f::heading.toString(), .control = m_heading, .loadPos = 2, .savePos = 2},
        {.key = f::unitsAcross.toString(), .control = m_unitsAcross, .loadPos = 3, .savePos = 3},
        {.key = f::baseLat.toString(), .control = m_baseLat, .loadPos = 9, .savePos = 4},
        {.key = f::baseLon.toString(), .control = m_baseLon, .loadPos = 10, .savePos = 5},
        {.key = f::baseAlt.toString(), .control = m_baseAlt, .loadPos = 11, .savePos = 6},
        {.key = f::takeoffStartPos.toString(), .control = m_toStart, .loadPos = 4, .savePos = 7},
        {.key = f::takeoffStopPos.toString(), .control = m_toStop, .loadPos = 5, .savePos = 8},
        {.key = f::landingStartPos.toString(), .control = m_ldgStart, .loadPos = 6, .savePos = 9},
        {.key = f::landingTouchdownPos.toString(), .control = m_ldgTouch, .loadPos = 7, .savePos = 10},
        {.key = f::landingStopPos.toString(), .control = m_ldgStop, .loadPos = 8, .savePos = 11},
    });

    // Both signals are needed: picking the item already shown leaves the text unchanged, so only
    // activated fires, and the boxes are filled afresh from the catalogue.
    connect(m_id, &QComboBox::editTextChanged, this, [this] { fillFromCatalogue(); });
    connect(m_id, &QComboBox::activated, this, [this] { fillFromCatalogue(); });

    // The runway editor fills its list before showing record 0.
    fillIdList();
    openAtFirstRecord();
}

void RunwayEditor::fillIdList()
{
    QStringList items;
    // An empty key asks for the names of the section's keys instead of one value.
    for (const QString &key : fmt::keyNames(ReadSetting(fmt::catalogue::runways, u"", u""))) {
        if (!fmt::catalogue::isEntryKey(key))
            continue; // detail entries have keys of other lengths
        QString value = ReadSetting(fmt::catalogue::runways, key, u"");
        // The item starts with its key, which is what lets the identifier be cut back off the
        // front of the text later.
        items.append(fmt::catalogue::runwayItemText(key, NextToken(value, fmt::catalogue::fieldDelimiter)));
    }
    FillList(m_id, items);
}

void RunwayEditor::fillFromCatalogue()
{
    // Setting Id below changes its text again; that inner change only needs its flag.
    if (m_filling)
        return;
    const QString text = m_id->currentText();
    // Too short to hold an identifier yet, so the boxes stay untouched while the user is still
    // typing one.
    if (text.size() < fmt::catalogue::entryKeyLength)
        return;
    const QString key = text.left(fmt::catalogue::entryKeyLength);
    const QString value = ReadSetting(fmt::catalogue::runways, key, u"");
    // An identifier the catalogue lacks is left as typed, with the other boxes as they were, so
    // such a runway can be filled in by hand.
    if (value.isEmpty())
        return;
    // Raised only after the last early return, so no path leaves it set and blocks later lookups.
    m_filling = true;
    const fmt::RunwayEntry e = fmt::parseRunwayEntry(value);
    m_id->setEditText(fmt::catalogue::runwayItemText(key, e.name));
    m_baseLat->setText(e.latitude);
    m_baseLon->setText(e.longitude);
    m_baseAlt->setText(e.baseAltitude);
    m_heading->setText(e.heading);
    // Without a detail entry, Units Across and the five positions keep what they held, though the
    // boxes above have already changed.
    if (!e.detailKey.isEmpty()) {
        const QString detail = ReadSetting(fmt::catalogue::runways, e.detailKey, u"");
        if (!detail.isEmpty()) {
            const fmt::RunwayDetail d = fmt::parseRunwayDetail(detail);
            m_unitsAcross->setText(d.unitsAcross);
            // Must stay in the order of the detail's positions, which are matched by index alone;
            // a detail may hold no more positions than there are boxes here.
            QLineEdit *pairs[] = {m_toStart, m_toStop, m_ldgStart, m_ldgTouch, m_ldgStop};
            for (std::size_t i = 0; i < d.positionPairs.size(); ++i)
                pairs[i]->setText(d.positionPairs[i]);
        }
    }
    m_filling = false;
}

} // namespace brisca
