/*
 * Maps a mission section name to the editor window and record index that show it, then opens that
 * editor. A place with an empty window means no editor, and one with an empty index means the
 * window is shown without choosing a record.
 */
#include "mainwin/record_place.h"

#include "format/formats.h"
#include "ui/dialogs.h"
#include "ui/window_links.h"
#include "ui/window_registry.h"

namespace brisca {

RecordPlace PlaceOfSection(const QString &section)
{
    if (section.compare(fmt::mission::section, Qt::CaseInsensitive) == 0)
        return {windows::Mission, {}};
    const struct { QStringView prefix; const QString &window; } kinds[] = {
        {fmt::unit::prefix, windows::Unit},           {fmt::unitType::prefix, windows::UnitTypes},
        {fmt::formation::prefix, windows::Formation}, {fmt::runway::prefix, windows::Runway},
        {fmt::waypointPath::prefix, windows::WyptPath},
    };
    // Splits at the last dot, so "unit.12" gives the prefix "unit" and the index "12". A prefix
    // has to match in full, ignoring case; a name without a dot has no place.
    const qsizetype dot = section.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return {};
    const QStringView prefix = QStringView(section).first(dot);
    const QString index = section.mid(dot + 1);
    for (const auto &k : kinds)
        if (prefix.compare(k.prefix, Qt::CaseInsensitive) == 0)
            return {k.window, index};
    return {};
}

bool OpenRecordOfSection(const QString &section)
{
    const RecordPlace place = PlaceOfSection(section);
    if (place.window.isEmpty()) {
        dialogs().beep();
        return false;
    }
    if (place.index.isEmpty())
        WindowRegistry::instance().show(place.window, /*restore=*/true);
    else
        ShowRecord(place.window, place.index);
    return true;
}

} // namespace brisca
