#include "editors/coordinate_box.h"

#include "format/simulator_number.h"
#include "base/text.h"

#include <QEvent>
#include <QVariant>

#include <algorithm>

namespace brisca {

namespace {

// How a box that cannot be saved as it reads looks; the property lets styles and tests see it.
const QString kMarkStyle = QStringLiteral("QLineEdit { border: 2px solid #d00000; }");
const char *const kMarkProperty = "coordinateRefused";

const QString kFormsHint = QStringLiteral(
    "\nAlso takes decimal degrees (51.2941, -0.5) and degrees, minutes and seconds (51°17'39\"N, "
    "51 17 39 N), shown in the file's form on leaving the box; a pasted pair such as 51.2941, 1.1235 "
    "fills both boxes.");

// How many characters an edit from `before` to `after` put in: what lies between the two
// texts' common start and common end.
qsizetype insertedLength(const QString &before, const QString &after)
{
    qsizetype start = 0;
    const qsizetype shorter = std::min(before.size(), after.size());
    while (start < shorter && before[start] == after[start])
        ++start;
    qsizetype end = 0;
    while (end < shorter - start && before[before.size() - 1 - end] == after[after.size() - 1 - end])
        ++end;
    return after.size() - start - end;
}

// Watches one box for MarkRefusedNumbers.
class NumberMark final : public QObject
{
public:
    NumberMark(QLineEdit *box, std::function<QString(const QString &)> refusal)
        : QObject(box), m_box(box), m_refusal(std::move(refusal)), m_ownTip(box->toolTip())
    {
        box->installEventFilter(this);
        connect(box, &QLineEdit::textChanged, this, &NumberMark::update);
        update();
    }

    // Marks the box for its text now, which code may have set with the box's signals blocked.
    void update()
    {
        const QString why = m_refusal(m_box->text());
        const bool marked = !why.isEmpty();
        const QString tip = marked ? MarkedNumberTip(m_ownTip, why) : m_ownTip;
        if (marked == m_box->property(kNumberProperty).toBool() && tip == m_box->toolTip())
            return;
        m_settingTip = true;
        m_box->setToolTip(tip);
        m_settingTip = false;
        m_box->setStyleSheet(marked ? kMarkStyle : QString());
        m_box->setProperty(kNumberProperty, marked);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_box && event->type() == QEvent::ToolTipChange && !m_settingTip)
            m_ownTip = m_box->toolTip();
        return QObject::eventFilter(watched, event);
    }

private:
    static constexpr const char *kNumberProperty = "numberRefused";
    QLineEdit *m_box;
    std::function<QString(const QString &)> m_refusal;
    QString m_ownTip;
    bool m_settingTip = false;
};

} // namespace

QString NumberRefusal(const QString &text)
{
    QStringView read = trimBlanks(text);
    if (read.size() >= 2 && read.front() == u'"' && read.back() == u'"')
        read = read.sliced(1, read.size() - 2);
    return IsSimulatorNumber(read) ? QString() : NotSimulatorNumberText(text);
}

QString NumberQuestion(const QString &field, const QString &refusal)
{
    return field + QStringLiteral(": ") + refusal + QStringLiteral(". Save anyway?");
}

QString MarkedNumberTip(const QString &ownTip, const QString &refusal)
{
    const QString why = refusal + QStringLiteral("; a number is expected: digits with an optional sign and "
                                                 "decimal point, as 1500, -25 or 12.5.");
    return ownTip.isEmpty() ? why : ownTip + QStringLiteral("\n") + why;
}

void MarkRefusedNumbers(QLineEdit *box, std::function<QString(const QString &)> refusal)
{
    new NumberMark(box, std::move(refusal));
}

void UpdateRefusedNumberMark(QLineEdit *box)
{
    for (QObject *child : box->children())
        if (auto *mark = dynamic_cast<NumberMark *>(child))
            mark->update();
}

QString PositionQuestion(const QString &text)
{
    return QStringLiteral("Position %1 is not a coordinate the simulator can read. Save anyway?").arg(text);
}

QString MarkedCoordinateTip(const QString &ownTip, const QString &reason)
{
    const QString why =
        QStringLiteral("Not a coordinate the simulator can read: ") + reason + QLatin1Char('.');
    return ownTip.isEmpty() ? why : ownTip + QStringLiteral("\n") + why;
}

CoordinateBox::CoordinateBox(QWidget *parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, &CoordinateBox::textWasChanged);
    connect(this, &QLineEdit::textEdited, this, &CoordinateBox::textWasEdited);
    connect(this, &QLineEdit::editingFinished, this, &CoordinateBox::settle);
}

bool CoordinateBox::event(QEvent *event)
{
    // A tooltip set from outside (the control row's) is the box's own; a mark only adds to it.
    if (event->type() == QEvent::ToolTipChange && !m_settingTip)
        m_ownTip = toolTip();
    return QLineEdit::event(event);
}

void CoordinateBox::setAxis(CoordinateAxis axis)
{
    m_axis = axis;
    updateMark();
}

void CoordinateBox::setPartner(CoordinateBox *partner)
{
    m_partner = partner;
    updateMark();
}

void CoordinateBox::setAcceptsPair(bool accepts)
{
    m_acceptsPair = accepts;
    updateMark();
}

std::optional<PositionReading> CoordinateBox::pair() const
{
    if (!m_partner && !m_acceptsPair)
        return std::nullopt;
    return ReadPositionPair(text());
}

void CoordinateBox::textWasChanged(const QString &text)
{
    m_before = m_latest;
    m_latest = text;
    updateMark();
}

void CoordinateBox::textWasEdited(const QString &text)
{
    // Typing puts in one character at a time: several at once that read as a pair were pasted
    // or dropped, and fill both boxes now. A pair typed by hand waits for the box to be left.
    // Qt tells of an edit before or after the change itself, depending on the version.
    const QString &before = m_latest == text ? m_before : m_latest;
    if (!m_partner || insertedLength(before, text) < 2)
        return;
    if (const auto p = pair(); p && p->accepted())
        fillPair(*p);
}

void CoordinateBox::fillPair(const PositionReading &p)
{
    CoordinateBox *lat = m_axis == CoordinateAxis::Latitude ? this : m_partner;
    CoordinateBox *lon = m_axis == CoordinateAxis::Latitude ? m_partner : this;
    lat->setText(p.latitude.text);
    lon->setText(p.longitude.text);
}

void CoordinateBox::settle()
{
    if (const auto p = pair()) {
        if (m_partner)
            fillPair(*p);
        return;
    }
    const CoordinateReading r = reading();
    if (r.status == CoordinateReading::Status::Converted && r.text != text())
        setText(r.text);
}

QString CoordinateBox::saveQuestion() const
{
    return reading().accepted() ? QString() : PositionQuestion(text());
}

void CoordinateBox::updateMark()
{
    const CoordinateReading r = reading();
    bool marked = !r.accepted();
    if (marked) {
        // A pair waiting to be split is no fault of the box.
        if (const auto p = pair(); p && p->accepted())
            marked = false;
    }
    if (marked == m_marked && (!marked || toolTip() == MarkedCoordinateTip(m_ownTip, r.reason())))
        return;
    m_marked = marked;
    m_settingTip = true;
    setToolTip(marked ? MarkedCoordinateTip(m_ownTip, r.reason()) : m_ownTip);
    m_settingTip = false;
    setStyleSheet(marked ? kMarkStyle : QString());
    setProperty(kMarkProperty, marked);
}

void PairCoordinateBoxes(CoordinateBox *lat, CoordinateBox *lon)
{
    if (lat)
        lat->setAxis(CoordinateAxis::Latitude);
    if (lon)
        lon->setAxis(CoordinateAxis::Longitude);
    if (lat && lon) {
        lat->setPartner(lon);
        lon->setPartner(lat);
    }
    for (CoordinateBox *box : {lat, lon})
        if (box && !box->ownToolTip().endsWith(kFormsHint))
            box->setToolTip(box->ownToolTip() + kFormsHint);
}

} // namespace brisca
