#include "base/ansi.h"

#include <array>

namespace brisca {
namespace {

// 0x80..0x9F of Windows-1252. The five bytes the code page leaves undefined map to the
// C1 control characters of the same value, as Windows does, so no byte is ever lost.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

int encodeHigh(char16_t c)
{
    for (int i = 0; i < int(kHigh.size()); ++i)
        if (kHigh[i] == c)
            return 0x80 + i;
    return -1;
}

} // namespace

QString AnsiToText(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        out[i] = (b >= 0x80 && b < 0xA0) ? kHigh[b - 0x80] : char16_t(b);
    }
    return text;
}

bool TextToAnsi(QStringView text, QByteArray &out)
{
    out.resize(text.size());
    return TextToAnsi(text, out.data());
}

bool TextToAnsi(QStringView text, char *dst)
{
    // Names and most values are ASCII throughout.
    qsizetype ascii = 0;
    const char16_t *src = text.utf16();
    while (ascii < text.size() && src[ascii] < 0x80) {
        dst[ascii] = char(src[ascii]);
        ++ascii;
    }
    if (ascii == text.size())
        return true;
    for (qsizetype i = ascii; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            dst[i] = char(c);
            continue;
        }
        const int b = encodeHigh(c);
        if (b < 0)
            return false;
        dst[i] = char(b);
    }
    return true;
}

} // namespace brisca
