#pragma once

// The multiphase histogram: a vertical bar in which up to four analog passport
// values are stacked from the bottom, each in its own colour, against a fixed
// full-scale value. It draws on the mnemo without a background of its own.

#include "moiintf.h"
#include "passprecords.h"
#include "sxclasses.h"

#include <QFont>
#include <QSize>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <array>

class QPainter;

// A Windows colour number (red in the low byte), signed as the files hold it:
// system colours have the high bit set.
using WinColor = int;

namespace phasehist {

inline constexpr QUuid ClassID = sx::Guid("{39B3D45A-A153-4FB1-9747-75F8880D8871}");
inline constexpr int MaxPassps = 4;
inline constexpr double DefaultMaxValue = 500.0;
inline constexpr int BlinkPeriodMs = 500;
// Cached state before the first value is seen.
inline constexpr std::uint8_t StateUnseen = 255;
// Cached state for a negative value.
inline constexpr std::uint8_t StateNegative = 5;

constexpr int E_INVALIDARG = static_cast<int>(0x80070057u);
inline constexpr QUuid IID_IUnknown = sx::Guid("{00000000-0000-0000-C000-000000000046}");

// The font size (points at 96 pixels per inch) at which text just fits a box.
int FitFontSize(const QString &family, const QString &text, int width, int height);
// Pixel height of a point size at 96 pixels per inch.
int PointsToPixels(int points);

// The error text's font size fitted to a control of one size, with the extent
// the paint needs.
struct ErrorLook
{
    int PixelSize = 0;
    int TextWidth = 0;
    int TextHeight = 0;
    int Ascent = 0;
};
// Fitting takes a font per size step and every histogram starts in the error
// look, so the fit is kept per control size (program-wide, main thread only).
const ErrorLook &ErrorLookFor(const QSize &controlSize);
QFont ErrorLookFont(const ErrorLook &look);

// The interfaces answer nothing through their own first slot; only the
// control's root does.
template <class I> class NoQuery : public I
{
public:
    int QueryInterface(const QUuid &, void **obj) override
    {
        if (obj)
            *obj = nullptr;
        return sx::E_NOINTERFACE;
    }

protected:
    ~NoQuery() = default;
};

// The root of the control; the derived class says what it answers.
class PhaseHistRoot : public TMOControlBase
{
public:
    int QueryInterface(const QUuid &iid, void **obj) final { return AnswerQuery(iid, obj); }

protected:
    virtual int AnswerQuery(const QUuid &iid, void **obj) = 0;
};

} // namespace phasehist

class TPhaseHist : public QWidget,
                   public phasehist::PhaseHistRoot,
                   public phasehist::NoQuery<IMOAdjust>,
                   public phasehist::NoQuery<IMOProperties>,
                   public phasehist::NoQuery<IMOPassp>,
                   public phasehist::NoQuery<IMOAlarms>
{
    Q_OBJECT
    Q_PROPERTY(bool Transparent READ transparent WRITE setTransparent)
    Q_PROPERTY(int BkColor READ bkColor WRITE setBkColor)
    Q_PROPERTY(bool Border READ border WRITE setBorder)
    Q_PROPERTY(int BorderColor READ borderColor WRITE setBorderColor)
    Q_PROPERTY(int PasspQuan READ passpQuan WRITE setPasspQuan)
    Q_PROPERTY(TPasspHeadObject *PasspHeadObj1 READ passpHeadObj1)
    Q_PROPERTY(TPasspHeadObject *PasspHeadObj2 READ passpHeadObj2)
    Q_PROPERTY(TPasspHeadObject *PasspHeadObj3 READ passpHeadObj3)
    Q_PROPERTY(TPasspHeadObject *PasspHeadObj4 READ passpHeadObj4)
    Q_PROPERTY(int Color1 READ color1 WRITE setColor1)
    Q_PROPERTY(int Color2 READ color2 WRITE setColor2)
    Q_PROPERTY(int Color3 READ color3 WRITE setColor3)
    Q_PROPERTY(int Color4 READ color4 WRITE setColor4)
    Q_PROPERTY(bool ShowAlarms READ showAlarms WRITE setShowAlarms)
    Q_PROPERTY(double MaxValue READ maxValue WRITE setMaxValue)

public:
    Q_INVOKABLE explicit TPhaseHist(QWidget *parent = nullptr);
    ~TPhaseHist() override;

    bool transparent() const { return m_transparent; }
    void setTransparent(bool v);
    WinColor bkColor() const { return m_bkColor; }
    void setBkColor(WinColor v);
    bool border() const { return m_border; }
    void setBorder(bool v);
    WinColor borderColor() const { return m_borderColor; }
    void setBorderColor(WinColor v);
    int passpQuan() const { return m_passpQuan; }
    // 0 or less becomes 1, more than 4 becomes 4.
    void setPasspQuan(int v);
    // i from 0 to 3.
    TPasspHeadObject *passpHeadObj(int i) const { return m_heads.at(static_cast<size_t>(i)); }
    TPasspHeadObject *passpHeadObj1() const { return passpHeadObj(0); }
    TPasspHeadObject *passpHeadObj2() const { return passpHeadObj(1); }
    TPasspHeadObject *passpHeadObj3() const { return passpHeadObj(2); }
    TPasspHeadObject *passpHeadObj4() const { return passpHeadObj(3); }
    WinColor color(int i) const { return m_colors.at(static_cast<size_t>(i)); }
    void setColor(int i, WinColor v);
    WinColor color1() const { return color(0); }
    void setColor1(WinColor v) { setColor(0, v); }
    WinColor color2() const { return color(1); }
    void setColor2(WinColor v) { setColor(1, v); }
    WinColor color3() const { return color(2); }
    void setColor3(WinColor v) { setColor(2, v); }
    WinColor color4() const { return color(3); }
    void setColor4(WinColor v) { setColor(3, v); }
    bool showAlarms() const { return m_showAlarms; }
    void setShowAlarms(bool v);
    double maxValue() const { return m_maxValue; }
    // 0 or less becomes 500.0.
    void setMaxValue(double v);

    // Run-time state, for the host's hint display and for tests.
    const QString &hintText() const;
    bool hintShown() const { return m_showHint; }
    bool inAdjust() const { return m_inAdjust; }
    bool alarmActive() const { return m_alarmActive; }
    bool blankPhase() const { return m_blankPhase; }
    bool blinking() const { return m_blinkTimer.isActive(); }
    TPassp *record(int i) const { return m_records.at(static_cast<size_t>(i)); }
    float cachedValue(int i) const { return m_values.at(static_cast<size_t>(i)); }
    std::uint8_t cachedState(int i) const { return m_states.at(static_cast<size_t>(i)); }
    // Any of the used passports in an error state.
    bool hasError() const;

    // IMOAdjust
    void SetAdjustMode() override;
    bool ShowEditWindow(bool IsNew, int X, int Y) override;
    void SetWorkMode() override;
    // IMOProperties
    void GetPublishedMOPropList(TMOPropList &List) override;
    void GetStoredMOPropList(TMOPropList &List) override;
    void AfterRestoreProperties(bool Edited) override;
    // IMOPassp
    void AddAllPasspsToGroups(const TAddPasspFunc &AddProc) override;
    void PasspsChanged(TPasGroup Group, const TGetPasspFunc &GetPassp,
                       const TGetPasspErrorTextFunc &GetErrorText) override;
    // IMOAlarms
    void CheckAlarms(const TGetAlarmFunc &GetAlarm) override;

    // The run-mode double click: acknowledges the alarming passports.
    void Acknowledge();
    // One blink step.
    void Blink();

protected:
    int AnswerQuery(const QUuid &iid, void **obj) override;
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void setHint(const QString &text, bool show);
    void paintSample(QPainter &p, int b, double k);
    void paintBar(QPainter &p, int b, double k);
    void paintError(QPainter &p, int b);
    bool alarming(int i, const TGetAlarmFunc &GetAlarm) const;

    bool m_transparent = true;
    WinColor m_bkColor = 0x808080;
    bool m_border = true;
    WinColor m_borderColor = 0x000000;
    int m_passpQuan = 1;
    std::array<TPasspHeadObject *, phasehist::MaxPassps> m_heads{};
    std::array<WinColor, phasehist::MaxPassps> m_colors{0x008000, 0x00FFFF, 0x0000FF, 0xFFFFFF};
    bool m_showAlarms = false;
    double m_maxValue = phasehist::DefaultMaxValue;

    std::array<TPassp *, phasehist::MaxPassps> m_records{};
    std::array<float, phasehist::MaxPassps> m_values{};
    std::array<std::uint8_t, phasehist::MaxPassps> m_states{};
    bool m_alarmActive = false;
    bool m_blankPhase = false;
    bool m_inAdjust = false;
    // The double click acknowledges only in run mode.
    bool m_ackOnDoubleClick = false;
    QTimer m_blinkTimer;
    // The values' text is made when asked for: it is not shown, and making
    // it at every poll of every object costs more than the poll.
    mutable QString m_hintText;
    mutable bool m_valuesHint = false;
    bool m_showHint = false;
};
