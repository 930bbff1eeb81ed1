/*
 * Draws several analog readings as one stacked column, each starting where the one below it ends,
 * on a scale whose full height is m_maxValue. AddAllPasspsToGroups keeps the record pointers that
 * the host returns, PasspsChanged copies values and states out of them, and paintEvent works from
 * these copies. A state past the valid range replaces the column with an error text. CheckAlarms
 * runs a timer that blanks the control in turns until no unacknowledged alarm is left.
 * SetAdjustMode and SetWorkMode choose between a fixed sample and the live column.
 */
#include "phasehist.h"

#include "phasehistcfgform.h"
#include "phasehistservices.h"
#include "sxutils.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace phasehist {

int PointsToPixels(int points)
{
    // Points at 96 pixels per inch; the added 36 is half of 72 and rounds to the nearest pixel: 8
    // points give (768 + 36) / 72 = 11.
    return (points * 96 + 36) / 72;
}

// Returns the largest size in points whose text leaves a pixel free on each side, or 0 when not
// even one point fits. It climbs one point at a time and stops at the first size that is too
// large.
int FitFontSize(const QString &family, const QString &text, int width, int height)
{
    // A bound for a font engine that reports no extent at all.
    constexpr int Largest = 1000;
    auto fits = [&](int size) {
        QFont f(family);
        f.setPixelSize(PointsToPixels(size));
        const QFontMetrics fm(f);
        return fm.horizontalAdvance(text) <= width - 2 && fm.height() <= height - 2;
    };
    int size = 0;
    while (size < Largest && fits(size + 1))
        ++size;
    return size;
}

namespace {

const QString ErrorText = QStringLiteral("Ош");
const QString ErrorFont = QStringLiteral("Arial");

} // namespace

QFont ErrorLookFont(const ErrorLook &look)
{
    QFont f(ErrorFont);
    f.setPixelSize(look.PixelSize);
    return f;
}

const ErrorLook &ErrorLookFor(const QSize &controlSize)
{
    // A resize drag in the editor passes many sizes; a mnemo uses few.
    constexpr std::size_t MaxSizes = 256;
    // The measurements are shared by controls of equal size, so repainting an error does not
    // search for the font again. The returned reference points into this map and holds only until
    // the map is emptied, so callers should not keep it.
    static std::map<std::pair<int, int>, ErrorLook> looks;
    const std::pair<int, int> key(controlSize.width(), controlSize.height());
    auto it = looks.find(key);
    if (it != looks.end())
        return it->second;
    if (looks.size() >= MaxSizes)
        looks.clear();
    ErrorLook look;
    // A very small control gives size 0; it is raised to 1 because setPixelSize needs a value
    // above zero.
    look.PixelSize = PointsToPixels(
        std::max(1, FitFontSize(ErrorFont, ErrorText, controlSize.width(), controlSize.height())));
    const QFontMetrics fm(ErrorLookFont(look));
    look.TextWidth = fm.horizontalAdvance(ErrorText);
    look.TextHeight = fm.height();
    look.Ascent = fm.ascent();
    return looks.emplace(key, std::move(look)).first->second;
}

} // namespace phasehist

using namespace phasehist;

namespace {

const QString ErrorHint = QStringLiteral("Ошибка в одном из параметров");

// Fills from (left, top) to (right, bottom), the bottom row and right column left out.
void Fill(QPainter &p, int left, int top, int right, int bottom, WinColor color)
{
    if (right > left && bottom > top)
        p.fillRect(QRect(left, top, right - left, bottom - top),
                   sx::ColorFromWin(static_cast<quint32>(color)));
}

// Values are not limited; far-off (or not-a-number) positions are kept in a
// range that an integer holds, which still lies off the control.
int Position(double v)
{
    constexpr double Far = 1e7;
    // Written as a negated comparison because every ordered comparison with a NaN is false: this
    // way NaN ends up at -1e7, whereas v <= -Far would let it through to the rounding.
    if (!(v > -Far))
        v = -Far;
    if (v > Far)
        v = Far;
    return sx::RoundHalfEven(v);
}

// The record is the object's own: it carries the registered head. The shared
// placeholder that a mnemo hands out while it only collects heads is all zero,
// and a head without a group is never polled, so its record stays 254 anyway.
bool OwnRecord(const TPassp *record, const TPasspHead &head)
{
    return record && head.GroupID != 0 && record->Head == head;
}

} // namespace

TPhaseHist::TPhaseHist(QWidget *parent) : QWidget(parent)
{
    for (auto &h : m_heads) {
        h = new TPasspHeadObject(this);
        h->ValueTypeFilter = PasspTypeAnalog;
    }
    m_states.fill(StateUnseen);
    m_blinkTimer.setInterval(BlinkPeriodMs);
    connect(&m_blinkTimer, &QTimer::timeout, this, &TPhaseHist::Blink);
    resize(40, 105);
}

TPhaseHist::~TPhaseHist() = default;

int TPhaseHist::AnswerQuery(const QUuid &iid, void **obj)
{
    if (!obj)
        return E_INVALIDARG;
    *obj = nullptr;
    // The cast goes through PhaseHistRoot to name one definite IInterface base, so that each query
    // for IUnknown gives the same pointer.
    if (iid == IID_IUnknown)
        *obj = static_cast<IInterface *>(static_cast<PhaseHistRoot *>(this));
    else if (iid == IMOAdjust::IID)
        *obj = static_cast<IMOAdjust *>(this);
    else if (iid == IMOProperties::IID)
        *obj = static_cast<IMOProperties *>(this);
    else if (iid == IMOPassp::IID)
        *obj = static_cast<IMOPassp *>(this);
    else if (iid == IMOAlarms::IID)
        *obj = static_cast<IMOAlarms *>(this);
    return *obj ? sx::S_OK : sx::E_NOINTERFACE;
}

void TPhaseHist::setTransparent(bool v)
{
    m_transparent = v;
    update();
}

void TPhaseHist::setBkColor(WinColor v)
{
    m_bkColor = v;
    update();
}

void TPhaseHist::setBorder(bool v)
{
    m_border = v;
    update();
}

void TPhaseHist::setBorderColor(WinColor v)
{
    m_borderColor = v;
    update();
}

void TPhaseHist::setPasspQuan(int v)
{
    // The painting and checking loops use this number as an index bound for fixed arrays, so it
    // has to stay within 1..MaxPassps.
    m_passpQuan = std::clamp(v, 1, MaxPassps);
    update();
}

void TPhaseHist::setColor(int i, WinColor v)
{
    // at() throws for an index out of range; a negative one turns into a huge unsigned number and
    // is caught the same way.
    m_colors.at(static_cast<size_t>(i)) = v;
    update();
}

void TPhaseHist::setShowAlarms(bool v)
{
    m_showAlarms = v;
}

void TPhaseHist::setMaxValue(double v)
{
    // paintEvent divides by this value, so zero and negative input give the default; NaN does too,
    // since it is not greater than 0.
    m_maxValue = v > 0 ? v : DefaultMaxValue;
    update();
}

bool TPhaseHist::hasError() const
{
    // Only the phases in use count: a bad state in a slot beyond m_passpQuan does not bring up the
    // error picture.
    for (int i = 0; i < m_passpQuan; ++i)
        if (m_states[static_cast<size_t>(i)] > PasspStateLastValid)
            return true;
    return false;
}

void TPhaseHist::setHint(const QString &text, bool show)
{
    m_hintText = text;
    // An explicit text cancels a pending value hint, which hintText() would otherwise build over
    // it.
    m_valuesHint = false;
    m_showHint = show;
    if (const QString tip = show ? text : QString(); tip != toolTip())
        setToolTip(tip);
}

const QString &TPhaseHist::hintText() const
{
    // The text is put together at the first request after a change and then kept, so frequent
    // updates cost no formatting when nobody reads the hint.
    if (m_valuesHint) {
        QStringList texts;
        for (int i = 0; i < m_passpQuan; ++i)
            texts << sx::FormatFixed(m_values[static_cast<size_t>(i)], 8, 2);
        m_hintText = texts.join(QStringLiteral("  "));
        m_valuesHint = false;
    }
    return m_hintText;
}

void TPhaseHist::SetAdjustMode()
{
    m_inAdjust = true;
    m_ackOnDoubleClick = false;
    m_blinkTimer.stop();
    // Without this, a control caught in the blank half of a blink would stay empty, as paintEvent
    // returns early and the timer no longer flips the flag.
    m_blankPhase = false;
    setHint(QString(), false);
    update();
}

bool TPhaseHist::ShowEditWindow(bool IsNew, int X, int Y)
{
    return ExecuteCfgForm(this, IsNew, X, Y);
}

void TPhaseHist::SetWorkMode()
{
    m_inAdjust = false;
    m_ackOnDoubleClick = true;
    // Forgetting the states makes the next PasspsChanged see a difference even when the values are
    // the same, so the hint that SetAdjustMode cleared is set again.
    m_states.fill(StateUnseen);
    update();
}

void TPhaseHist::GetPublishedMOPropList(TMOPropList &List)
{
    List.AddProp(QStringLiteral("Transparent"), QStringLiteral("Прозрачный фон"));
    List.AddProp(QStringLiteral("BkColor"), QStringLiteral("Цвет фона"));
    List.AddProp(QStringLiteral("Border"), QStringLiteral("Рамка"));
    List.AddProp(QStringLiteral("BorderColor"), QStringLiteral("Цвет рамки"));
    List.AddProp(QStringLiteral("PasspQuan"), QStringLiteral("Число параметров"));
    List.AddProp(QStringLiteral("PasspHeadObj1"), QStringLiteral("Паспорт1"));
    List.AddProp(QStringLiteral("PasspHeadObj2"), QStringLiteral("Паспорт2"));
    List.AddProp(QStringLiteral("PasspHeadObj3"), QStringLiteral("Паспорт3"));
    List.AddProp(QStringLiteral("PasspHeadObj4"), QStringLiteral("Паспорт4"));
    List.AddProp(QStringLiteral("Color1"), QStringLiteral("Цвет 1"));
    List.AddProp(QStringLiteral("Color2"), QStringLiteral("Цвет 2"));
    List.AddProp(QStringLiteral("Color3"), QStringLiteral("Цвет 3"));
    List.AddProp(QStringLiteral("Color4"), QStringLiteral("Цвет 4"));
    List.AddProp(QStringLiteral("MaxValue"), QStringLiteral("Высота гистограммы"));
    List.AddProp(QStringLiteral("ShowAlarms"), QStringLiteral("Отображать Алармы"));
}

void TPhaseHist::GetStoredMOPropList(TMOPropList &List)
{
    GetPublishedMOPropList(List);
}

void TPhaseHist::AfterRestoreProperties(bool)
{
    update();
}

void TPhaseHist::AddAllPasspsToGroups(const TAddPasspFunc &AddProc)
{
    for (size_t i = 0; i < m_heads.size(); ++i) {
        const TPasspHead head = m_heads[i]->Head();
        // Every head is passed on, also those beyond m_passpQuan. Without AddProc the slot becomes
        // null, which drops any earlier pointer, and PasspsChanged skips it.
        TPassp *record = AddProc ? AddProc(head, 0) : nullptr;
        m_records[i] = record;
        // The state is written only to a record that belongs to this head; a shared placeholder
        // must not be altered.
        if (OwnRecord(record, head))
            record->State = PasspStateNotPolled;
    }
}

// Reads the records through the pointers kept from AddAllPasspsToGroups, so the arguments are not
// used. Hint and picture are touched only when some value or state differs from the copy.
void TPhaseHist::PasspsChanged(TPasGroup, const TGetPasspFunc &, const TGetPasspErrorTextFunc &)
{
    bool changed = false;
    for (size_t i = 0; i < m_records.size(); ++i) {
        const TPassp *r = m_records[i];
        if (!r)
            continue;
        const float v = r->analogValue();
        if (v != m_values[i] || r->State != m_states[i]) {
            m_values[i] = v;
            m_states[i] = v < 0 ? StateNegative : r->State;
            changed = true;
        }
    }
    if (!changed)
        return;
    if (hasError()) {
        setHint(ErrorHint, true);
    } else {
        setHint(QString(), false);
        // Has to follow setHint, which clears this flag.
        m_valuesHint = true;
    }
    update();
}

bool TPhaseHist::alarming(int i, const TGetAlarmFunc &GetAlarm) const
{
    TAlarmState st;
    // An alarm that has been acknowledged no longer counts, even while it is still active.
    return GetAlarm && GetAlarm(passpHeadObj(i)->Head(), st) && st.Active && !st.CheckedBack;
}

void TPhaseHist::CheckAlarms(const TGetAlarmFunc &GetAlarm)
{
    if (!m_showAlarms)
        return;
    bool any = false;
    for (int i = 0; i < m_passpQuan && !any; ++i)
        any = alarming(i, GetAlarm);
    if (any) {
        m_alarmActive = true;
        // Repeated calls during an alarm leave the running timer alone, so the rhythm is not
        // restarted. The first blank phase comes at once, not one period later.
        if (!m_blinkTimer.isActive()) {
            m_blankPhase = true;
            update();
            m_blinkTimer.start();
        }
    } else {
        m_alarmActive = false;
        if (m_blinkTimer.isActive()) {
            m_blinkTimer.stop();
            // The picture has to be brought back here, since the timer may have been stopped in a
            // blank phase.
            m_blankPhase = false;
            update();
        }
    }
}

void TPhaseHist::Acknowledge()
{
    ISXAlarms *alarms = HostServices().SXAlarms;
    if (!m_showAlarms || !m_blinkTimer.isActive() || !alarms)
        return;
    // Every unacknowledged alarm among the phases in use is confirmed, not just the first.
    // Blinking goes on until a later CheckAlarms finds none left.
    for (int i = 0; i < m_passpQuan; ++i) {
        const TPasspHead head = passpHeadObj(i)->Head();
        TAlarmState st;
        if (alarms->GetAlarm(head, st) && st.Active && !st.CheckedBack)
            alarms->CheckBackAlarm(head, 1);
    }
}

void TPhaseHist::Blink()
{
    m_blankPhase = !m_blankPhase;
    update();
}

void TPhaseHist::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (m_ackOnDoubleClick)
        Acknowledge();
    QWidget::mouseDoubleClickEvent(event);
}

void TPhaseHist::paintEvent(QPaintEvent *)
{
    if (m_blankPhase)
        return;
    QPainter p(this);
    const int b = m_border ? 1 : 0;
    const int h = m_border ? height() - 2 : height();
    // Pixels per unit of value; the two frame lines are taken off the height first. Height 100
    // without a frame and a maximum of 200 give 0.5.
    const double k = h / m_maxValue;
    if (m_inAdjust)
        paintSample(p, b, k);
    else if (hasError())
        paintError(p, b);
    else
        paintBar(p, b, k);
    // Drawn last, so that a column above the scale, whose top is negative, cannot paint over the
    // upper edge.
    if (m_border) {
        p.setPen(QPen(sx::ColorFromWin(static_cast<quint32>(m_borderColor)), 1));
        const int r = width() - 1;
        const int bt = height() - 1;
        const QPoint frame[] = {{0, 0}, {r, 0}, {r, bt}, {0, bt}, {0, 0}};
        p.drawPolyline(frame, 5);
    }
}

void TPhaseHist::paintSample(QPainter &p, int b, double k)
{
    int bottom = height() - b;
    for (int i = 1; i <= m_passpQuan; ++i) {
        // Each sample phase takes a fifth of the scale, whatever the values are: at 100 pixels
        // without a frame the tops lie at 80, 60, 40 and 20.
        const int top = Position((m_maxValue - 0.2 * i * m_maxValue) * k);
        Fill(p, b, top, width() - b, bottom, m_colors[static_cast<size_t>(i - 1)]);
        bottom = top;
    }
    if (!m_transparent)
        Fill(p, b, b, width() - b, bottom, m_bkColor);
}

void TPhaseHist::paintBar(QPainter &p, int b, double k)
{
    int bottom = height() - b;
    double sum = 0;
    for (int i = 1; i <= m_passpQuan; ++i) {
        // The tops come from the running sum. With 0.5 pixels per unit, a maximum of 200 and
        // values 60 and 40, they are (200 - 60) * 0.5 = 70 and (200 - 100) * 0.5 = 50. The first
        // phase fills rows 70 to 99, the second 50 to 69, and the background takes the rest above.
        sum += m_values[static_cast<size_t>(i - 1)];
        const int top = Position((m_maxValue - sum) * k);
        Fill(p, b, top, width() - b, bottom, m_colors[static_cast<size_t>(i - 1)]);
        bottom = top;
    }
    if (!m_transparent)
        Fill(p, b, b, width() - b, bottom, m_bkColor);
}

void TPhaseHist::paintError(QPainter &p, int b)
{
    const QRect box(b, b, width() - 2 * b, height() - 2 * b);
    if (box.isEmpty())
        return;
    p.fillRect(box, Qt::white);
    const ErrorLook &look = ErrorLookFor(size());
    p.setFont(ErrorLookFont(look));
    p.setPen(QColor(255, 0, 0));
    const int tw = look.TextWidth;
    const int th = look.TextHeight;
    // Centred while there is room to spare; a text as wide as the box or wider starts at its left
    // edge, so its beginning stays readable.
    const int x = (width() - 2 * b - tw) / 2 > 0 ? (width() - 2 * b - tw) / 2 : b;
    const int y = (height() - 2 * b - th) / 2 > 0 ? (height() - 2 * b - th) / 2 : b;
    p.setClipRect(box);
    // drawText takes the baseline, not the top of the text, hence the added ascent.
    p.drawText(x, y + look.Ascent, ErrorText);
    // The clip has to go before paintEvent draws the frame, which lies outside the box.
    p.setClipping(false);
}
