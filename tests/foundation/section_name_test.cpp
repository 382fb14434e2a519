// Numbered section and key names, built in place, against the plain rule they follow: the
// prefix, a point and the index as QString::number writes it.
#include "format/formats.h"

#include <QString>

#include <gtest/gtest.h>

#include <climits>

using namespace brisca;

namespace {

TEST(NumberedName, IsPrefixPointAndTheIndexInDecimal)
{
    for (int i : {0, 1, 9, 10, 99, 100, 255, 256, 999, 1000, 31643, 99999, 123456789, INT_MAX, -1, -10, -999,
                  INT_MIN + 1, INT_MIN}) {
        for (QStringView prefix : {fmt::unit::prefix, fmt::waypointPath::prefix, QStringView(u"")}) {
            const QString plain = prefix.toString() + QLatin1Char('.') + QString::number(i);
            EXPECT_EQ(fmt::sectionName(prefix, i), plain);
            EXPECT_EQ(fmt::numberedKey(prefix, i), plain);
        }
    }
}

} // namespace
