#pragma once
// Where a record of the mission is edited: the editor window and record index of a section,
// and opening it there. The Check window and the main window's Find list both open records
// this way.
#include <QString>

namespace brisca {

// The editor window and record index that show a section ("unit.12" -> Unit, "12"); the
// window is "" for sections no editor shows.
struct RecordPlace
{
    QString window;
    QString index;
};
RecordPlace PlaceOfSection(const QString &section);

// Shows the section's record in its editor, as if its index had been typed there (an editor
// holding unsaved changes asks first). Beeps and returns false when no editor shows it.
bool OpenRecordOfSection(const QString &section);

} // namespace brisca
