/*
 * Decides whether a text reads as a simulator number and holds the table of values that should be
 * one. The table serves both lookups: its whole-value rows answer for a section's key, and the
 * waypoint rows at its end are handed out as one slice. It is constant, so calls share no changing
 * state.
 */
#include "format/simulator_number.h"

#include "format/formats.h"
#include "base/text.h"
#include "format/waypoint_line.h"

#include <algorithm>
#include <array>

namespace brisca {

bool IsSimulatorNumber(QStringView text)
{
    const QStringView t = trimBlanks(text);
    if (t.isEmpty())
        return true;
    qsizetype i = 0;
    if (t[0] == u'+' || t[0] == u'-')
        ++i;
    bool digit = false, point = false;
    // A sign past the first character is refused here, and so is a second point.
    for (; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        if (c >= u'0' && c <= u'9')
            digit = true;
        else if (c == u'.' && !point)
            point = true;
        else
            return false;
    }
    // Refuses "-" and ".", which get through the loop without a digit.
    return digit;
}

std::span<const NumberField> NumberFields()
{
    namespace u = fmt::unit;
    namespace r = fmt::runway;
    namespace wp = fmt::waypointPath;
    // Static storage keeps the returned spans valid. The waypoint rows must stay last, since
    // WaypointNumberFields takes everything from the first of them on.
    static constexpr std::array<NumberField, 7> fields{{
        {u::prefix, u::positionAlt, -1, u::positionAlt},
        {u::prefix, u::speed, -1, u::speed},
        {u::prefix, u::points, -1, u::points},
        {r::prefix, r::heading, -1, r::heading},
        {r::prefix, r::baseAlt, -1, r::baseAlt},
        {wp::prefix, wp::waypoint, int(WaypointField::Altitude), u"Alt"},
        {wp::prefix, wp::waypoint, int(WaypointField::Speed), u"Speed"},
    }};
    return fields;
}

std::span<const NumberField> WaypointNumberFields()
{
    const std::span<const NumberField> all = NumberFields();
    const auto first = std::find_if(all.begin(), all.end(), [](const NumberField &n) { return n.waypointField >= 0; });
    return all.subspan(size_t(first - all.begin()));
}

bool IsNumberKey(QStringView prefix, QStringView key)
{
    const std::span<const NumberField> all = NumberFields();
    return std::any_of(all.begin(), all.end(), [&](const NumberField &n) {
        return n.waypointField < 0 && n.prefix == prefix && key.compare(n.key, Qt::CaseInsensitive) == 0;
    });
}

QString NotSimulatorNumberText(QStringView text)
{
    return QStringLiteral("\"%1\" is not a number the simulator can read").arg(text);
}

} // namespace brisca
