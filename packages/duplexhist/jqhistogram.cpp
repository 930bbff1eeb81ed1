/*
 * Draws one passport's value as a bar and moves it between a design look and a live one.
 * SetWorkMode keeps the design look in the m_saved fields and fetches the scale,
 * AddAllPasspsToGroups obtains the record, and PasspsChanged turns each new state or value into a
 * position, colours and hint, or into an error display. SetAdjustMode lets go of the record and
 * puts the design look back. Live display and design use the same bar properties, so the saved
 * copies have to be taken before live values overwrite them.
 */
#include "jqhistogram.h"

#include "cursors.h"
#include "duplexhistservices.h"
#include "jqhistogramprop.h"
#include "packageabi.h"
#include "sxdatetime.h"
#include "sxforms.h"
#include "sxutils.h"

#include <QBuffer>
#include <QFont>
#include <QMouseEvent>

#include <cmath>
#include <cstring>
#include <mutex>

namespace duplexhist {

namespace {

const QString NotPolledHint = QStringLiteral("Параметр ещё не опрошен");
const QString NotAddedHint = QStringLiteral("Паспорт не удалось добавить в группу опроса");
const QString ErrorSuffix = QStringLiteral(" Ош");
const QString ErrorCode = QStringLiteral("Ош");
const QString PercentSuffix = QStringLiteral(" %");
const QString NotPolledSuffix = QStringLiteral("#");

constexpr WinColor DefaultBackground = 0xC0C0C0;
constexpr WinColor White = 0xFFFFFF;
// WinColor has red in its lowest byte, the reverse of the usual RGB notation.
constexpr WinColor Red = 0x0000FF;
// The state whose colour adjust mode shows.
constexpr std::uint8_t SampleAlarmState = 4;
// What the OPC client makes of a value that is not a number.
constexpr std::uint8_t NotFiniteState = PasspStateBadValue;

} // namespace

QString TimeStampText(TFileTime stamp, float value)
{
    const QDateTime at = sx::DateTimeToQDateTime(FileTimeToDateTime(stamp));
    QString text = at.date().toString(QStringLiteral("dd.MM.yyyy"));
    // A stamp at exactly midnight is shown as the date alone; one second later " 0:00:01" is
    // added.
    if (at.time() != QTime(0, 0))
        text += QLatin1Char(' ') + at.time().toString(QStringLiteral("H:mm:ss"));
    return text + QStringLiteral(" (") + sx::FormatFixed(value, 7, 2) + QLatin1Char(')');
}

void MapWindowsFonts()
{
    // Font substitutions belong to the whole application, so the first histogram sets them for all
    // others.
    static std::once_flag once;
    std::call_once(once, [] {
        const QStringList sans = {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")};
        QFont::insertSubstitutions(QStringLiteral("Arial"), sans);
        QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), sans);
    });
}

} // namespace duplexhist

using namespace duplexhist;

TJQHistogram::TJQHistogram(QWidget *parent) : TJQProgressBar(parent)
{
    MapWindowsFonts();
    setCursor(sx::ScreenCursor(ScreenCursorNumber));
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(8);
    setFont(f);
    setTooltips(false);
    setBarBitmap(QImage());
    setPosTextSuffix(PercentSuffix);
    setBarColor1(0x008000);
    setBarColor2(0x00FFFF);
    setBarColor3(0x0000FF);
    setBorderColor1(0x000000);
    setBorderColor2(0xFFFFFF);
    setHint(QString());
    setMax(100);
    setMidl(75);
    setDMid(50.0);
    setDMax(100.0);
    setDMin(0.0);
    setBackgroundColor(DefaultBackground);
    setBaseShowPosText(true);
    setBarColorStyle(cs1Color);
    setBorderColorStyle(bcs2Color);
    setShowBorder(true);
    setDirection(pdHorizont);
    setText(ptProccent);
    setShowMyError(false);
    setPosTextPrefix(QString());
    setBaseFontSize(8);
    setDPrecision(7);
    setDDigits(2);
    // Has to come last, since it copies the values set above.
    TakeDesignValues();
}

TJQHistogram::~TJQHistogram() = default;

int TJQHistogram::QueryInterface(const QUuid &iid, void **obj)
{
    // An interface added to the class has to be listed here too, or the host's query will not find
    // it.
    return sx::AnswerInterfaces<IMOSaveRestore, IMOResize, IMOPassp, IMOFormTransparency,
                                IMOProperties, IMOAdjust, IMOProperties_>(this, iid, obj);
}

QString TJQHistogram::passpHead() const
{
    return PasspHeadStr(m_passport);
}

void TJQHistogram::setPasspHead(const QString &v)
{
    // Text that does not parse leaves the passport as it was.
    if (const auto head = ParsePasspHeadStr(v))
        m_passport = *head;
}

void TJQHistogram::setBaseFontSize(int v)
{
    m_baseFontSize = v;
    QFont f = font();
    // Base size 8 at scale 1.5 gives 12 points. At 0.05 it would round to 0, which Qt does not
    // accept as a point size, so 1 is the least.
    f.setPointSize(std::max(1, sx::RoundHalfEven(v * m_currentScale)));
    setFont(f);
}

void TJQHistogram::setBaseShowPosText(bool v)
{
    // Kept apart from the bar's own setting, because an error or an unpolled value forces the text
    // on; a good value goes back to this one.
    m_baseShowPosText = v;
    setShowPosText(v);
}

void TJQHistogram::setHint(const QString &text)
{
    // The text is kept even while hints are off, so setTooltips can bring it up later.
    m_hintText = text;
    setToolTip(m_showHint ? text : QString());
}

void TJQHistogram::setTooltips(bool on)
{
    m_showHint = on;
    setToolTip(on ? m_hintText : QString());
}

WinColor TJQHistogram::hostAlarmColor(std::uint8_t state) const
{
    ISXProjectInfo *info = HostServices().SXProjectInfo;
    // Without the project service the saved design colour of the bar is used, for the border as
    // well.
    return info ? static_cast<WinColor>(info->GetAlarmColor(state)) : m_savedBarColor1;
}

float TJQHistogram::lastValue() const
{
    float v;
    // m_lastValue holds the float's bit pattern, not a converted number, so the bytes are copied
    // back.
    std::memcpy(&v, &m_lastValue, sizeof v);
    return v;
}

// To be called while the bar has its design look; otherwise live or error colours would be kept as
// the design. The scale limits are not taken here, they come from SetWorkMode.
void TJQHistogram::TakeDesignValues()
{
    m_savedBarColor1 = barColor1();
    m_savedFontColor = fontColor();
    m_savedBarColorStyle = barColorStyle();
    m_savedBackgroundColor = backgroundColor();
    m_savedMidl = midl();
    m_savedDMid = dMid();
    m_savedDPrecision = static_cast<uchar>(dPrecision());
    m_savedDDigits = static_cast<uchar>(dDigits());
}

void TJQHistogram::GetControlData(QByteArray &Stream)
{
    if (barBitmap().isNull())
        return;
    // The bytes a file gave are written back as they were.
    if (!m_bitmapBytes.isEmpty() && barBitmap().cacheKey() == m_bitmapKey) {
        Stream.append(m_bitmapBytes);
        return;
    }
    // Reached when the picture was replaced or altered after loading, since its cache key then
    // differs. Append mode keeps what Stream already holds.
    QBuffer buffer(&Stream);
    buffer.open(QIODevice::WriteOnly | QIODevice::Append);
    barBitmap().save(&buffer, "BMP");
}

void TJQHistogram::SetControlData(const QByteArray &Stream)
{
    QImage image;
    if (Stream.isEmpty() || !image.loadFromData(Stream, "BMP"))
        return;
    setBarBitmap(image);
    m_bitmapBytes = Stream;
    // Taken from the stored picture after it is set, because GetControlData compares with that
    // one. Data that is not a BMP has returned earlier, leaving picture and bytes alone.
    m_bitmapKey = barBitmap().cacheKey();
}

void TJQHistogram::BaseSizeChanged(int, int)
{
}

// Works from the base size and not from the present font, so rounding does not add up over
// repeated scaling.
void TJQHistogram::ScaleChanged(double Scale)
{
    m_currentScale = Scale;
    QFont f = font();
    f.setPointSize(std::max(1, sx::RoundHalfEven(m_baseFontSize * Scale)));
    setFont(f);
}

void TJQHistogram::AddAllPasspsToGroups(const TAddPasspFunc &AddProc)
{
    // A missing AddProc is treated like a refused passport: no record, and a visible hint saying
    // so.
    m_record = AddProc ? AddProc(m_passport, 0) : nullptr;
    if (!m_record) {
        setHint(NotAddedHint);
        setTooltips(true);
        return;
    }
    // Start values for the comparison in PasspsChanged, so the first reading is not measured
    // against one from an earlier run.
    m_lastValue = FirstValueBits;
    m_lastState = PasspStateNotPolled;
}

// The state number becomes both maximum and position, so the bar is full, 20 of 20 for state 20.
// This changes the scale of the bar; m_showsError tells PasspsChanged to restore it. The colours
// follow from applyStateColours, which the caller runs afterwards.
void TJQHistogram::showError(std::uint8_t state, const QString &hint)
{
    m_showsError = true;
    setPosTextSuffix(ErrorSuffix);
    setMax(state);
    setPosition(state);
    setShowPosText(true);
    setHint(hint);
    setTooltips(true);
    setShowMyError(true);
    setMyErrorCode(ErrorCode + QString::number(state));
}

void TJQHistogram::PasspsChanged(TPasGroup, const TGetPasspFunc &,
                                 const TGetPasspErrorTextFunc &GetErrorText)
{
    // No record in adjust mode or after a refused passport: the display stays as it is.
    if (!m_record)
        return;
    const std::uint8_t state = m_record->State;
    // NaN does not equal itself, so a repeated NaN can be recognised by its bits alone.
    quint32 bits;
    std::memcpy(&bits, m_record->ValueBytes, sizeof bits);
    const float v = m_record->analogValue();
    // The same not-a-number again is no change either.
    const bool same = v == lastValue() || (std::isnan(v) && bits == m_lastValue);
    if (state == m_lastState && same) {
        // Same state and value, newer time stamp: just the hint is renewed. While hints are on
        // they carry an error text, which must stay.
        if (!m_showHint)
            setHint(TimeStampText(m_record->timestamp(), lastValue()));
        return;
    }
    // Stored before the display is changed, because the alarm colours below are chosen by
    // m_lastState.
    m_lastState = state;
    m_lastValue = bits;

    if (state > PasspStateLastValid || !std::isfinite(v)) {
        // A value that cannot be mapped shows as the OPC client shows it.
        const std::uint8_t shown = state > PasspStateLastValid ? state : NotFiniteState;
        // A bad state is shown under its own number even if the value is not finite either.
        // Without an error text function the hint is empty.
        showError(shown, GetErrorText ? GetErrorText(m_record) : QString());
    } else {
        setShowMyError(false);
        setShowPosText(m_baseShowPosText);
        if (m_showsError) {
            m_showsError = false;
            setTooltips(false);
            // Has to precede the mapping below, which multiplies by max(); showError may have left
            // a state number there.
            setMax(100);
            setPosTextSuffix(PercentSuffix);
        }
        const double span = double(m_scaleMax) - m_scaleMin;
        // On a scale from 20 to 70 the value 45 gives (45 - 20) * 100 / 50 = 50. The span is not
        // zero for equal borders, because SetWorkMode moves the upper one.
        const int p = RoundPosition((double(v) - m_scaleMin) * max() / span);
        setMidl(m_savedMidl);
        setDMid(m_savedDMid);
        // Outside the scale both bar and displayed value stop at the border; the hint set below
        // still gives the real value.
        if (p < min()) {
            setPosition(min());
            setDValue(m_scaleMin);
        } else if (p > max()) {
            setPosition(max());
            setDValue(m_scaleMax);
        } else {
            setPosition(p);
            setDValue(v);
        }
        setHint(TimeStampText(m_record->timestamp(), v));
        // Done for valid values only; during an error the border keeps the colour it had.
        if (m_alarmBorder) {
            setBorderColor1(hostAlarmColor(m_lastState));
            setBorderColor2(borderColor1());
        }
    }
    applyStateColours();
    if (isVisible())
        repaint();
}

// An error takes precedence over the alarm colour. Otherwise the bar gets the colour of the last
// state or its design colour, so m_showsError and m_lastState have to be up to date before the
// call.
void TJQHistogram::applyStateColours()
{
    if (m_showsError) {
        setBarColor1(White);
        setFontColor(Red);
        setBarColorStyle(cs1Color);
    } else {
        setBarColor1(m_alarmColor ? hostAlarmColor(m_lastState) : m_savedBarColor1);
        setFontColor(m_savedFontColor);
        setBarColorStyle(m_savedBarColorStyle);
    }
    setBackgroundColor(m_savedBackgroundColor);
    setMidl(m_savedMidl);
    setDMid(m_savedDMid);
}

void TJQHistogram::AlphaBlendChanged(bool AlphaBlend, std::uint8_t AlphaBlendValue)
{
    // Kept for the edit window, which gets both values when it opens.
    m_formAlphaBlend = AlphaBlend;
    m_formAlphaBlendValue = AlphaBlendValue;
}

void TJQHistogram::GetPublishedMOPropList(TMOPropList &)
{
}

void TJQHistogram::GetStoredMOPropList(TMOPropList &List)
{
    // While restoring, every name is offered: the conditions below look at the present values, and
    // a control still in its default style would, for example, leave out BarColor3.
    const bool all = m_restoring;
    auto add = [&](const char *name, bool when) {
        if (all || when)
            List.AddProp(QString::fromLatin1(name), QString::fromLatin1(name));
    };
    // A picture takes the place of the bar's colours, so with one neither style nor colours are
    // stored. Without one, each style stores the colours it uses: one, two or three.
    const bool noPicture = barBitmap().isNull();
    const TBarColorStyle style = barColorStyle();
    const bool gradient = style == cs2Colors || style == cs3Colors;
    // A property left out keeps the constructor's value after loading, so the defaults compared
    // with here must agree with the constructor.
    add("BackgroundColor", backgroundColor() != DefaultBackground);
    add("BaseShowPosText", !m_baseShowPosText);
    add("BarColorStyle", noPicture && style != cs1Color);
    add("BarColor1", noPicture && (style == cs1Color || gradient));
    add("BarColor2", noPicture && gradient);
    add("BarColor3", noPicture && style == cs3Colors);
    add("BorderColorStyle", m_borderColorStyle != bcs2Color);
    add("BorderColor1", m_borderColorStyle == bcs1Color || m_borderColorStyle == bcs2Color);
    add("BorderColor2", m_borderColorStyle == bcs2Color);
    add("Direction", direction() != pdHorizont);
    add("Text", text() != ptProccent);
    add("PosTextPrefix", !posTextPrefix().isEmpty());
    add("ShowBorder", !showBorder());
    add("ShowAlarm", m_showAlarm);
    add("AlarmColor", m_alarmColor);
    add("AlarmBorder", m_alarmBorder);
    add("Font", true);
    add("BaseFontSize", m_baseFontSize != 8);
    add("PasspHead", true);
    add("Midl", true);
    add("DMid", true);
    add("DPrecision", dPrecision() != 7);
    add("DDigits", dDigits() != 2);
}

void TJQHistogram::BeforeRestoreProperties()
{
    // Stays on until AfterRestoreProperties and widens the property list in between.
    m_restoring = true;
}

void TJQHistogram::AfterRestoreProperties(bool)
{
    m_restoring = false;
    // The sample colour is set before TakeDesignValues and so becomes the saved bar colour.
    if (m_alarmColor) {
        setBarColor1(hostAlarmColor(SampleAlarmState));
        setBarColorStyle(cs1Color);
    }
    if (m_alarmBorder) {
        setBorderColor1(hostAlarmColor(SampleAlarmState));
        setBorderColor2(borderColor1());
    } else if (m_borderColorStyle == bcs1Color) {
        // A one-colour border is stored without its second colour, which is therefore copied from
        // the first.
        setBorderColor2(borderColor1());
    }
    TakeDesignValues();
}

void TJQHistogram::SetAdjustMode()
{
    setShowMyError(false);
    // From here on PasspsChanged returns at once, so a late poll cannot disturb the design look.
    m_record = nullptr;
    setTooltips(false);
    setHint(passpHead());
    setDMax(m_savedDMax);
    setDMin(m_savedDMin);
    // Undoes the maximum an error display may have left.
    setMax(100);
    setMidl(m_savedMidl);
    setDMid(m_savedDMid);
    setDPrecision(m_savedDPrecision);
    setDDigits(m_savedDDigits);
    setPosition(SamplePosition);
    setPosTextSuffix(PercentSuffix);
    setShowPosText(m_baseShowPosText);
    m_showsError = false;
    setBarColor1(m_savedBarColor1);
    setFontColor(m_savedFontColor);
    setBarColorStyle(m_savedBarColorStyle);
    setBackgroundColor(m_savedBackgroundColor);
    // After the saved colours, which would otherwise cover the sample colour.
    if (m_alarmColor)
        setBarColor1(hostAlarmColor(SampleAlarmState));
    if (m_alarmBorder) {
        setBorderColor1(hostAlarmColor(SampleAlarmState));
        setBorderColor2(borderColor1());
    }
}

bool TJQHistogram::ShowEditWindow(bool IsNew, int X, int Y)
{
    return sx::Guarded(false, [&] {
        TJQHistogramPropForm form;
        form.InitForm(X, Y, IsNew, this);
        DialogTransparencyHook(&form, m_formAlphaBlend, m_formAlphaBlendValue);
        // The form is shown with the design limits, zones and number format, not with what a live
        // value left on the bar.
        setDMax(m_savedDMax);
        setDMin(m_savedDMin);
        setMidl(m_savedMidl);
        setDMid(m_savedDMid);
        setDPrecision(m_savedDPrecision);
        setDDigits(m_savedDDigits);
        return form.exec() == QDialog::Accepted;
    });
}

void TJQHistogram::SetWorkMode()
{
    // Saved anew at each start of work, so changes made in adjust mode since the last one are
    // included.
    m_savedDPrecision = static_cast<uchar>(dPrecision());
    m_savedDDigits = static_cast<uchar>(dDigits());
    m_savedMidl = midl();
    m_savedDMid = dMid();
    setPosition(0);
    setTooltips(false);
    setPosTextSuffix(NotPolledSuffix);
    setShowPosText(true);
    setHint(NotPolledHint);
    // Not yet polled counts as an error display, so the first good value removes the "#" and the
    // hint and restores the maximum.
    m_showsError = true;
    m_savedBarColor1 = barColor1();
    m_savedFontColor = fontColor();
    m_savedBarColorStyle = barColorStyle();
    m_savedBackgroundColor = backgroundColor();

    ISXPasspSel *sel = HostServices().SXPasspSel;
    TPasspInfo info;
    if (sel && sel->GetPasspInfo(m_passport, &info)) {
        m_scaleMax = info.UpBorder;
        m_scaleMin = info.DownBorder;
        // The true borders are saved before they are moved apart: with both at 5 the bar's limits
        // stay 5 and 5, while the mapping runs from 5 to 6.
        m_savedDMax = m_scaleMax;
        m_savedDMin = m_scaleMin;
        // Equal borders: one unit above the lower one for the mapping.
        if (m_scaleMax == m_scaleMin)
            m_scaleMax = m_scaleMin + 1.0f;
    } else {
        // Without the service or the passport's data the value is taken as a percentage, so 40
        // stands at position 40.
        m_scaleMax = 100.0f;
        m_scaleMin = 0.0f;
        m_savedDMax = 100.0;
        m_savedDMin = 0.0;
    }
}

void TJQHistogram::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        if (ISXPasspSel *sel = HostServices().SXPasspSel) {
            // The info window is placed in screen coordinates, not in those of the control.
            const QPoint at = event->globalPosition().toPoint();
            sel->ShowPasspInfo(&m_passport, at.x(), at.y());
        }
    }
    // The base class gets the event for every button, the right one included.
    TJQProgressBar::mousePressEvent(event);
}
