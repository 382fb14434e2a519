#pragma once
// "New Mission" and "Import Mission" without their window: the name rule of a new mission
// file and the merge of another mission's unit types, units and runways into the current one.
#include "store/profile_store.h"

#include <QString>

#include <vector>

namespace brisca {

// The file name a typed mission name stands for: ".mis" is appended unless the name already
// ends in ".mis" in any letter case.
QString MissionFileName(const QString &typed);

// Whether an answer to "Import from" names a mission that can be imported: an existing file.
bool IsImportSource(const QString &path);

struct ImportCounts
{
    int unitTypes = 0;
    int units = 0;
    int runways = 0;
};

struct ImportResult : ImportCounts
{
    // The refused writes in the order they happened: the destination alone when it cannot be
    // written at all (nothing is then copied), otherwise each refused key and then each file
    // whose final write failed.
    std::vector<Refusal> failures;
    // Whether the import wrote the destination's file: false when it brought nothing new or
    // the file could not be written (and when an enclosing batch is left to write it).
    bool written = false;
    bool ok() const { return failures.empty(); }
};

// Appends the unit types, units and runways of mission `source` to mission `dest` after the
// records already there; imported units get fresh ids in their id bands. Only the records the
// source holds when the import begins are copied, so a mission can be imported into itself.
// `dest` is written once, at the end; a refused key is recorded and the import goes on.
ImportResult ImportMission(const QString &source, const QString &dest);

} // namespace brisca
