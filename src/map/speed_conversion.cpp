/*
 * Turns one speed text into all three, with miles per hour linking knots and km/h.
 */
#include "map/speed_conversion.h"

#include "base/text.h"

#include <cmath>

namespace brisca {

namespace {

constexpr double kMphPerKnot = 1.136;
constexpr double kKmhPerMph = 1.609;

// The whole part, dropping the fraction downwards.
double whole(double v)
{
    return std::floor(v);
}

QString text(double v)
{
    return NumberAsText(v);
}

} // namespace

SpeedTexts SpeedFromKnots(const QString &knots)
{
    const double mph = whole(NumberFromText(knots) * kMphPerKnot);
    // Km/h builds on the floored mph: 100 knots gives 113, then 181, not 182.
    return {knots, text(mph), text(whole(mph * kKmhPerMph))};
}

SpeedTexts SpeedFromMph(const QString &mph)
{
    const double v = NumberFromText(mph);
    // Flooring breaks the round trip: 113 mph gives 99 knots, though 100 knots gives 113.
    return {text(whole(v / kMphPerKnot)), mph, text(whole(v * kKmhPerMph))};
}

SpeedTexts SpeedFromKmh(const QString &kmh)
{
    const double mph = whole(NumberFromText(kmh) / kKmhPerMph);
    return {text(whole(mph / kMphPerKnot)), text(mph), kmh};
}

} // namespace brisca
