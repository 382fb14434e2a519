#pragma once
// "New Mission" and "Import Mission" without their window: the name rule of a new mission
// file and the merge of another mission's unit types, units and runways into the current one.
#include <QString>

namespace brisca {

// The file name a typed mission name stands for: ".mis" is appended unless the name already
// ends in ".mis" in any letter case.
QString MissionFileName(const QString &typed);

// Asks for the mission to import from until the answer is "" (returned as "") or names an
// existing file; every other answer beeps and asks again.
QString AskImportSource();

struct ImportCounts
{
    int unitTypes = 0;
    int units = 0;
    int runways = 0;
};

// Appends the unit types, units and runways of `source` to the current mission (MissionFile)
// after the records already there; imported units get fresh ids in their id bands. Only the
// records the source holds when the import begins are copied, so a mission can be imported
// into itself. The mission file is written once, at the end; a refused key is reported as
// WriteMissionKey reports it and the import goes on. MissionFile is the current mission again
// when it returns.
ImportCounts ImportMission(const QString &source);

} // namespace brisca
