// Fuzzes the list splitter and the number and coordinate readers and writers.
#include "base/text.h"

#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fuzz_check.h"

using namespace brisca;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QChar delimiter = QChar(char16_t(data[0] % 4 == 0 ? u' ' : data[0] % 4 == 1 ? u',' : data[0] % 4 == 2 ? u'\0' : u'\t'));
    const QString text = QString::fromLatin1(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    // NextToken always shortens the list until it is empty, and never invents characters.
    QString list = text;
    int rounds = 0;
    while (!list.isEmpty()) {
        const qsizetype len = list.size();
        const QString field = NextToken(list, delimiter);
        check(list.size() < len, "the list shrinks");
        check(field.size() <= len, "a field is no longer than the list");
        check(++rounds <= text.size() + 1, "splitting ends");
    }

    // Numbers: reading never fails; what is written reads back as the same number.
    const double v = NumberFromText(text);
    if (std::isfinite(v) && std::fabs(v) < 1e14 && std::fabs(v) > 1e-4) {
        const QString written = NumberAsText(v);
        const double back = NumberFromText(written);
        check(std::fabs(back - v) <= std::fabs(v) * 1e-14, "a double survives text");
    }

    // Coordinates: any text parses; a formatted coordinate parses back within a thousandth of a minute.
    const float lat = ParseLatitude(text);
    const float lon = ParseLongitude(text);
    (void)FormatLatitude(lat);
    (void)FormatLongitude(lon);
    if (size >= 5) {
        float f;
        std::memcpy(&f, data + 1, sizeof f);
        if (std::isfinite(f) && std::fabs(f) <= 180.0f) {
            const float back = ParseLatitude(FormatLatitude(f));
            check(std::fabs(back - f) <= 0.001f / 60.0f + std::fabs(f) * 1e-6f, "a latitude survives text");
            const float backLon = ParseLongitude(FormatLongitude(f));
            check(std::fabs(backLon - f) <= 0.001f / 60.0f + std::fabs(f) * 1e-6f, "a longitude survives text");
        }
    }
    (void)FileNamePart(text);
    return 0;
}
