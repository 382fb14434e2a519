#include "format/waypoint_line.h"

#include "format/formats.h"
#include "base/text.h"

#include <vector>

namespace brisca {
namespace {

struct Span
{
    qsizetype begin;
    qsizetype end;
};

// Where each field lies, split exactly as NextToken splits the list field by field: a quote
// before the next comma makes the field run to the first comma after the closing quote.
std::vector<Span> fieldSpans(QStringView line)
{
    const QChar comma = fmt::waypoint::fieldDelimiter;
    std::vector<Span> spans;
    qsizetype start = 0;
    while (true) {
        qsizetype e = line.indexOf(comma, start);
        const qsizetype q = line.indexOf(u'"', start);
        if (q >= 0 && e >= 0 && q < e) {
            const qsizetype r = line.indexOf(u'"', q + 1);
            if (r >= 0)
                e = line.indexOf(comma, r + 1);
        }
        if (e < 0) {
            spans.push_back({start, line.size()});
            return spans;
        }
        spans.push_back({start, e});
        start = e + 1;
    }
}

} // namespace

std::optional<QString> ReplaceWaypointField(QStringView line, int field, QStringView value)
{
    if (field < 0 || field >= fmt::waypoint::fieldCount)
        return std::nullopt;
    for (QChar c : value) {
        if (c == fmt::waypoint::fieldDelimiter || c == u'"' || c == u'\r' || c == u'\n' || c == u'\0')
            return std::nullopt;
    }
    QString out = line.toString();
    std::vector<Span> spans = fieldSpans(out);
    if (spans.size() < size_t(fmt::waypoint::fieldCount)) {
        out += QString(fmt::waypoint::fieldCount - qsizetype(spans.size()), fmt::waypoint::fieldDelimiter);
        spans = fieldSpans(out);
    }
    Span s = spans[size_t(field)];
    while (s.begin < s.end && isBlank(out[s.begin]))
        ++s.begin;
    while (s.end > s.begin && isBlank(out[s.end - 1]))
        --s.end;
    out.replace(s.begin, s.end - s.begin, value.toString());
    return out;
}

} // namespace brisca
