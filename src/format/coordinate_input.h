#pragma once
// Reads a latitude or longitude the way people type or paste it (the file's own form, decimal
// degrees, degrees-minutes-seconds, a lat/long pair) and gives the text the mission should
// hold: the file's form with three decimals of minutes. Text already in the file's form is
// kept as typed; text the simulator would misread is refused with a reason.
#include "base/refusal.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace brisca {

enum class CoordinateAxis { Latitude, Longitude };

struct CoordinateReading
{
    enum class Status {
        Empty,     // nothing typed; stored as ""
        FileForm,  // already in the file's form; `text` is the input without surrounding blanks
        Converted, // another form, rewritten into the file's form in `text`
        Refused,   // not a coordinate the simulator can read; `refusal` says why
    };
    Status status = Status::Empty;
    QString text;       // what to store; the input (trimmed) when refused
    double degrees = 0; // signed degrees, north and east positive (0 when empty or refused)
    std::optional<Refusal> refusal; // set when Refused; typed text, so it names no file

    bool accepted() const { return status != Status::Refused; }
    // Why it was refused, "" otherwise.
    QString reason() const { return refusal ? refusal->reason : QString(); }
};

// The parts of a text in the file's own form as the simulator's readers take it: a capital
// hemisphere letter of the axis, whole degrees, and optionally blanks and minutes, in ASCII
// digits and spaces only, with one line feed allowed at the very end ("N51 30.500"). None
// for any other text. The checker, the map and the boxes all read the form through this.
struct FileFormParts
{
    double degrees = 0; // magnitude, whole
    double minutes = 0; // magnitude; may be 60 or more, which no reader takes
    bool negative = false; // S or W
};
std::optional<FileFormParts> ScanFileForm(QStringView text, CoordinateAxis axis);

// One box's text, read as a coordinate of `axis`.
CoordinateReading ReadCoordinateInput(QStringView typed, CoordinateAxis axis);

struct PositionReading
{
    CoordinateReading latitude;
    CoordinateReading longitude;
    bool accepted() const { return latitude.accepted() && longitude.accepted(); }
};

// A pasted pair such as "51.2941, 1.1235", "N51 17.650,E1 7.410" or 51°17'39"N 1°7'25"E.
// Two parts split at a comma, or at blanks when both parts carry a hemisphere letter; latitude
// first unless the letters say otherwise. None when the text is not two parts (one coordinate,
// or nothing like a pair); a pair whose part does not read is returned with that part refused.
std::optional<PositionReading> ReadPositionPair(QStringView typed);

// The file's form of signed degrees: letter, whole degrees, a blank, minutes with exactly three
// decimals, rounded to the nearest thousandth of a minute; minutes that round to 60 carry into
// the degrees (51.99999999 gives N52 0.000). Near zero the letter is N or E.
QString CoordinateText(double degrees, CoordinateAxis axis);

} // namespace brisca
