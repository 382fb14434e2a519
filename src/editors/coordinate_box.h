#pragma once
// A box for a latitude or longitude as people type or paste it. Decimal degrees and
// degrees-minutes-seconds are shown in the file's form when the box is left, a pasted pair
// fills this box and its partner, text already in the file's form stays exactly as typed, and
// text the simulator cannot read is marked at once with a red frame and a tooltip saying why.
#include "editors/record_editor.h"
#include "format/coordinate_input.h"

#include <QLineEdit>
#include <QString>

#include <functional>
#include <optional>

namespace brisca {

class CoordinateBox : public QLineEdit
{
    Q_OBJECT
public:
    explicit CoordinateBox(QWidget *parent = nullptr);

    void setAxis(CoordinateAxis axis);
    // The box of the other axis of the same position; a pair pasted into either fills both.
    void setPartner(CoordinateBox *partner);
    // A box without a partner may still take a pair: its owner splits it (the waypoint table).
    void setAcceptsPair(bool accepts);

    CoordinateReading reading() const { return ReadCoordinateInput(text(), m_axis); }
    // The pair the text holds when this box takes pairs; none otherwise.
    std::optional<PositionReading> pair() const;
    // Whether the text is marked as no coordinate the simulator can read.
    bool isMarked() const { return m_marked; }
    // What leaving the box does: a pair fills both boxes, other input is shown in the file's
    // form. Text in the file's form and text that does not read stay as they are.
    void settle();
    // The question Save asks about the text, "" when it can be saved without one.
    QString saveQuestion() const;

    // The tooltip this box had before any mark (what its control row says).
    QString ownToolTip() const { return m_ownTip; }

protected:
    bool event(QEvent *event) override;

private:
    void textWasChanged(const QString &text);
    void textWasEdited(const QString &text);
    void updateMark();
    void fillPair(const PositionReading &pair);

    CoordinateAxis m_axis = CoordinateAxis::Latitude;
    CoordinateBox *m_partner = nullptr;
    bool m_acceptsPair = false;
    bool m_marked = false;
    bool m_settingTip = false;
    QString m_ownTip;
    QString m_before; // the text before the latest change
    QString m_latest;
};

// The Save question about a position text that cannot be read.
QString PositionQuestion(const QString &text);
// The tooltip of a marked coordinate: the box's own tip, then why the text is refused.
QString MarkedCoordinateTip(const QString &ownTip, const QString &reason);

// Why `text` is no number the simulator can read, as the warning of the check says it
// ("\"angels 12\" is not a number the simulator can read"); "" when it is one. The text is taken
// as a read gives it back: blanks at either end and one pair of outer quotes do not count.
QString NumberRefusal(const QString &text);
// The Save question about such a text in the field named `field`:
// "Alt: \"angels 12\" is not a number the simulator can read. Save anyway?"
QString NumberQuestion(const QString &field, const QString &refusal);
// The tooltip of a marked number: the box's own tip, why the text is refused, what is expected.
QString MarkedNumberTip(const QString &ownTip, const QString &refusal);
// Marks `box` as a coordinate box marks a text it cannot save: a red frame and a tooltip saying
// what is expected, for as long as `refusal` finds fault with the box's text ("" when none).
// The box's own tooltip, also one set later, stays the first part of it.
void MarkRefusedNumbers(QLineEdit *box, std::function<QString(const QString &)> refusal);
// Marks `box` again for the text it holds now, for code that set it with the box's signals
// blocked (the mark follows the text's change events otherwise).
void UpdateRefusedNumberMark(QLineEdit *box);

// Makes `lat` and `lon` the latitude and longitude boxes of one position (either may be null)
// and adds to their tooltips which forms they take.
void PairCoordinateBoxes(CoordinateBox *lat, CoordinateBox *lon);

} // namespace brisca
