#pragma once
// The map window's three speed boxes kept in step: knots, miles per hour and km/h, each
// derived from the box the user changed, whole numbers throughout.
#include <QString>

namespace brisca {

struct SpeedTexts
{
    QString knots; // tKts
    QString mph;   // tMph
    QString kmh;   // tSpeed
};

// The other two boxes after one changed; the changed one keeps its text.
SpeedTexts SpeedFromKnots(const QString &knots);
SpeedTexts SpeedFromMph(const QString &mph);
SpeedTexts SpeedFromKmh(const QString &kmh);

} // namespace brisca
