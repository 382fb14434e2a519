// Fuzzes the profile parser and writer with properties, not just "no crash":
// an untouched document serialises to its own bytes; edits held together give the bytes of
// the same edits made one by one; writing one key changes no line but its own (or adds lines);
// the written value reads back; every other key reads as before.
#include "store/profile_document.h"
#include "base/text.h"

#include <QByteArray>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>

#include "fuzz_check.h"

using brisca::ProfileDocument;

namespace {

// Everything the reader sees: (section index, key) -> value, first occurrences only.
std::map<std::pair<int, std::string>, std::string> snapshot(const ProfileDocument &d)
{
    std::map<std::pair<int, std::string>, std::string> out;
    const auto sections = d.sectionNames();
    for (int s = 0; s < int(sections.size()); ++s) {
        if (d.findSection(sections[s]) != s)
            continue; // a later duplicate is never read
        for (const QByteArray &k : d.keyNames(s)) {
            std::string lower = k.toLower().toStdString();
            if (!out.count({s, lower}))
                out[{s, lower}] = d.value(s, k).toStdString();
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The first bytes choose the edit; the rest is the file.
    if (size < 3)
        return 0;
    const size_t sectionLen = data[0] % 8, keyLen = data[1] % 8, valueLen = data[2] % 16;
    size_t pos = 3;
    if (size < pos + sectionLen + keyLen + valueLen)
        return 0;
    auto take = [&](size_t n) {
        QByteArray b(reinterpret_cast<const char *>(data + pos), qsizetype(n));
        pos += n;
        return b;
    };
    QByteArray section = take(sectionLen), key = take(keyLen), value = take(valueLen);
    const QByteArray file(reinterpret_cast<const char *>(data + pos), qsizetype(size - pos));

    ProfileDocument doc(file);
    check(doc.serialize() == file, "untouched document gives its own bytes");
    const auto before = snapshot(doc);

    // The store refuses these before they reach the document.
    for (char c : QByteArray(section + key + value))
        if (c == '\r' || c == '\n' || c == '\0')
            return 0;
    section = section.trimmed();
    key = key.trimmed();
    while (!section.isEmpty() && brisca::isBlank(section.front()))
        section.remove(0, 1);
    while (!key.isEmpty() && brisca::isBlank(key.back()))
        key.chop(1);
    while (!key.isEmpty() && brisca::isBlank(key.front()))
        key.remove(0, 1);
    while (!section.isEmpty() && brisca::isBlank(section.back()))
        section.chop(1);
    if (key.isEmpty() || key.contains('=') || key.startsWith(';') || key.startsWith('['))
        return 0;
    if (doc.encoding() != ProfileDocument::Encoding::Ansi)
        return 0; // UTF-16 files are re-encoded as a whole; their bytes are checked elsewhere

    // Edits made together, as a batch holds them, give the bytes the same edits give one at
    // a time, each on the bytes the one before wrote: writes, and removals of keys and sections.
    {
        const auto names = doc.sectionNames();
        const QByteArray other = names.empty() ? QByteArray("x") : names.front();
        using Edit = std::function<bool(ProfileDocument &)>;
        const Edit edits[] = {
            [&](ProfileDocument &d) { return d.setValue(section, key, value); },
            [&](ProfileDocument &d) {
                const auto keys = d.keyNames(d.findSection(section));
                return !keys.empty() && d.removeKey(section, keys.front());
            },
            [&](ProfileDocument &d) { return d.setValue(section, key + "2", value); },
            [&](ProfileDocument &d) { return d.removeSection(other); },
            [&](ProfileDocument &d) { return d.setValue(other, key, value); },
            [&](ProfileDocument &d) { return d.removeKey(section, key); },
        };
        ProfileDocument together(file);
        QByteArray oneByOne = file;
        for (const Edit &e : edits) {
            ProfileDocument alone(oneByOne);
            check(e(alone) == e(together), "an edit changes the same in a batch as alone");
            oneByOne = alone.serialize();
        }
        check(together.serialize() == oneByOne, "edits together give the bytes of the edits one by one");
    }

    const bool changed = doc.setValue(section, key, value);
    const QByteArray out = doc.serialize();
    if (!changed) {
        check(out == file, "an unchanged value leaves the bytes alone");
        return 0;
    }

    // Only one line of the old file may differ: the bytes between the common prefix and
    // the common suffix hold no line break of the old file.
    qsizetype p = 0;
    while (p < file.size() && p < out.size() && file[p] == out[p])
        ++p;
    qsizetype s = 0;
    while (s < file.size() - p && s < out.size() - p && file[file.size() - 1 - s] == out[out.size() - 1 - s])
        ++s;
    for (qsizetype i = p; i < file.size() - s; ++i)
        check(file[i] != '\r' && file[i] != '\n', "no other line changes");

    ProfileDocument again(out);
    const int si = again.findSection(section);
    check(si >= 0, "the section is found after the write");
    bool found = false;
    QByteArray got = again.value(si, key, &found);
    check(found, "the key is found after the write");
    QByteArray expect = value;
    while (!expect.isEmpty() && brisca::isBlank(expect.front()))
        expect.remove(0, 1);
    while (!expect.isEmpty() && brisca::isBlank(expect.back()))
        expect.chop(1);
    if (expect.size() >= 2 && (expect.front() == '"' || expect.front() == '\'') && expect.back() == expect.front())
        expect = expect.mid(1, expect.size() - 2);
    check(got == expect, "the written value reads back");

    // Every other key reads as before (the edited key aside).
    const auto after = snapshot(again);
    const std::string lowerKey = key.toLower().toStdString();
    for (const auto &[where, v] : before) {
        if (where.first == si && where.second == lowerKey)
            continue;
        auto it = after.find(where);
        check(it != after.end() && it->second == v, "other keys keep their values");
    }
    return 0;
}
