/*
 * Edits one runway record of the mission at a time and can fill it from the runways catalogue in
 * the settings. The constructor describes the boxes in a table, from which the base class loads,
 * tracks and saves them, and then lays them out. A change of the Id text or a choice from its list
 * looks the identifier up and copies the catalogue entry into the other boxes. Those copies count
 * as edits like typed text, so they reach the mission only through Save.
 */
#include "editors/runway_editor.h"

#include "store/profile_store.h"
#include "base/text.h"
#include "ui/reporting.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QSignalBlocker>

namespace brisca {

namespace f = fmt::runway;

RunwayEditor::RunwayEditor(std::shared_ptr<MissionDocument> document, QWidget *parent)
    : RecordEditor({windows::Runway, QStringLiteral("Runways: "), f::prefix, QStringLiteral("Runway."),
                    Placement::BottomCentre},
                   std::move(document), parent)
{
    const QString pair = QStringLiteral(": a pair of two numbers separated by a comma");
    // Id loads first because showing it can set off a catalogue fill; the stored values loaded
    // after it then replace what the fill put in the other boxes. Saving follows a different
    // order: the base position is written fourth to sixth, though it loads last. The rows also
    // create the controls through the member pointers, so nothing may use m_id or the other boxes
    // before this call.
    addRows({
        // Id shows identifier-dash-name; only the identifier is stored.
        {.control = {&m_id, QStringLiteral("Id"), QStringLiteral("Id:"),
                     QStringLiteral("Runway identifier, 4 characters, a key of the runways catalogue in "
                                    "Brisca.ini; a known identifier fills the record. Only the 4 characters "
                                    "are stored")},
         .key = f::id.toString(), .loadPos = 1, .savePos = 1,
         .value = [this] { return m_id->currentText().left(fmt::catalogue::entryKeyLength); }},
        {.control = {&m_heading, QStringLiteral("Heading"), QStringLiteral("Heading:"),
                     QStringLiteral("Runway heading in degrees from north, a number")},
         .key = f::heading.toString(), .loadPos = 2, .savePos = 2},
        {.control = {&m_unitsAcross, QStringLiteral("UnitsAcross"), QStringLiteral("Units Across:"),
                     QStringLiteral("Number of units side by side")},
         .key = f::unitsAcross.toString(), .loadPos = 3, .savePos = 3},
        {.control = {&m_baseLat, QStringLiteral("BLat"), QStringLiteral("Lat:"),
                     QStringLiteral("Latitude of the runway base, as N51 19.848")},
         .key = f::baseLat.toString(), .loadPos = 9, .savePos = 4},
        {.control = {&m_baseLon, QStringLiteral("BLong"), QStringLiteral("Long:"),
                     QStringLiteral("Longitude of the runway base, as E0 1.950")},
         .key = f::baseLon.toString(), .loadPos = 10, .savePos = 5},
        {.control = {&m_baseAlt, QStringLiteral("BAlt"), QStringLiteral("Alt:"),
                     QStringLiteral("Altitude of the runway base, stored as typed; in feet, a number")},
         .key = f::baseAlt.toString(), .loadPos = 11, .savePos = 6},
        {.control = {&m_toStart, QStringLiteral("ToStartP"), QStringLiteral("Start:"),
                     QStringLiteral("Take-off start position") + pair},
         .key = f::takeoffStartPos.toString(), .loadPos = 4, .savePos = 7},
        {.control = {&m_toStop, QStringLiteral("ToStopP"), QStringLiteral("Stop:"),
                     QStringLiteral("Take-off stop position") + pair},
         .key = f::takeoffStopPos.toString(), .loadPos = 5, .savePos = 8},
        {.control = {&m_ldgStart, QStringLiteral("LdgStartP"), QStringLiteral("Start:"),
                     QStringLiteral("Landing start position") + pair},
         .key = f::landingStartPos.toString(), .loadPos = 6, .savePos = 9},
        {.control = {&m_ldgTouch, QStringLiteral("LdgTouchP"), QStringLiteral("Touch Down:"),
                     QStringLiteral("Landing touchdown position") + pair},
         .key = f::landingTouchdownPos.toString(), .loadPos = 7, .savePos = 10},
        {.control = {&m_ldgStop, QStringLiteral("LdgStopP"), QStringLiteral("Stop:"),
                     QStringLiteral("Landing stop position") + pair},
         .key = f::landingStopPos.toString(), .loadPos = 8, .savePos = 11},
    });
    m_id->setMinimumContentsLength(20);
    addCoordinateBoxes(m_baseLat, m_baseLon);

    QGridLayout *grid = body();
    addLabelled(grid, 0, 0, m_id, 3);
    addLabelled(grid, 1, 0, m_heading);
    addLabelled(grid, 1, 2, m_unitsAcross);

    // The controls were built as children of the window; adding them to a grid that belongs to a
    // group box makes that box their parent, so they move and show with it.
    auto frame = [this](const QString &title) {
        auto *box = new QGroupBox(title, this);
        return std::pair{box, new QGridLayout(box)};
    };
    auto [position, pgrid] = frame(QStringLiteral("Position"));
    addLabelled(pgrid, 0, 0, m_baseLat);
    addLabelled(pgrid, 0, 2, m_baseLon);
    addLabelled(pgrid, 1, 0, m_baseAlt);
    // The body grid has four columns, two label and control couples side by side. Position spans
    // all four, while Take Off and Landing share the next row with two columns each.
    grid->addWidget(position, 2, 0, 1, 4);
    auto [takeOff, tgrid] = frame(QStringLiteral("Take Off"));
    addLabelled(tgrid, 0, 0, m_toStart);
    addLabelled(tgrid, 1, 0, m_toStop);
    grid->addWidget(takeOff, 3, 0, 1, 2);
    auto [landing, lgrid] = frame(QStringLiteral("Landing"));
    addLabelled(lgrid, 0, 0, m_ldgStart);
    addLabelled(lgrid, 1, 0, m_ldgTouch);
    addLabelled(lgrid, 2, 0, m_ldgStop);
    grid->addWidget(landing, 3, 2, 1, 2);

    // Typing raises the first signal. The second also covers choosing the item that is already
    // current, which leaves the text as it is but fills the record again. When a choice raises
    // both, the second run merely sets the same texts.
    connect(m_id, &QComboBox::editTextChanged, this, [this] { fillFromCatalogue(); });
    connect(m_id, &QComboBox::activated, this, [this] { fillFromCatalogue(); });

    // The runway editor fills its list before showing record 0.
    fillIdList();
    openAtFirstRecord();
}

// Lists each main entry of the catalogue as its identifier with the name, the first field of its
// value. An empty key asks ReadSetting for the key names of the section instead of one value.
void RunwayEditor::fillIdList()
{
    QStringList items;
    for (const QString &key : fmt::keyNames(ReadSetting(fmt::catalogue::runways, u"", u""))) {
        if (!fmt::catalogue::isEntryKey(key))
            continue; // detail entries have keys of other lengths
        QString value = ReadSetting(fmt::catalogue::runways, key, u"");
        items.append(fmt::catalogue::runwayItemText(key, NextToken(value, fmt::catalogue::fieldDelimiter)));
    }
    // FillList keeps the Id text and raises no change event, so filling the list starts no look-up
    // and marks no edit.
    FillList(m_id, items);
}

// Looks up the first 4 characters of the Id text, whatever follows them: "ABC" is too short and
// changes nothing, while "ABCD" and "ABCDxyz" both look up "ABCD".
void RunwayEditor::fillFromCatalogue()
{
    const QString text = m_id->currentText();
    if (text.size() < fmt::catalogue::entryKeyLength)
        return;
    const QString key = text.left(fmt::catalogue::entryKeyLength);
    const QString value = ReadSetting(fmt::catalogue::runways, key, u"");
    // An identifier the catalogue doesn't have leaves the other boxes alone, so a runway can be
    // described by hand under an identifier of its own.
    if (value.isEmpty())
        return;
    const fmt::RunwayEntry e = fmt::parseRunwayEntry(value);
    // Id shows the entry's name as well, which is a change of Id's text but no second fill.
    if (const QString shown = fmt::catalogue::runwayItemText(key, e.name); m_id->currentText() != shown) {
        {
            // Without the blocker, setting the text would raise editTextChanged and enter this
            // function again. It also hides the change from the field tracking, which is why Id is
            // marked by hand once the block has ended.
            const QSignalBlocker quiet(m_id);
            m_id->setEditText(shown);
        }
        markChanged(f::id.toString());
    }
    // These boxes keep their signals, so each text that differs from the one before flags its
    // field and Save writes it.
    m_baseLat->setText(e.latitude);
    m_baseLon->setText(e.longitude);
    m_baseAlt->setText(e.baseAltitude);
    m_heading->setText(e.heading);
    // An entry may name a second catalogue key that holds the units across and the positions. The
    // test for an empty key matters, since ReadSetting would answer one with the section's key
    // names. Without a detail entry those six boxes keep their texts.
    if (!e.detailKey.isEmpty()) {
        const QString detail = ReadSetting(fmt::catalogue::runways, e.detailKey, u"");
        if (!detail.isEmpty()) {
            const fmt::RunwayDetail d = fmt::parseRunwayDetail(detail);
            m_unitsAcross->setText(d.unitsAcross);
            // The order must match that of positionPairs, and the array needs a box for each of
            // its elements, because the loop takes its bound from positionPairs and not from this
            // list.
            QLineEdit *pairs[] = {m_toStart, m_toStop, m_ldgStart, m_ldgTouch, m_ldgStop};
            for (std::size_t i = 0; i < d.positionPairs.size(); ++i)
                pairs[i]->setText(d.positionPairs[i]);
        }
    }
}

} // namespace brisca
