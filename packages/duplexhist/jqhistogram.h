#pragma once

// The duplex histogram: one analog passport shown on a two-sided bar gauge. A
// middle value chosen by the user splits the passport's scale; the bar runs
// from the middle to the current value. Run mode follows the value record,
// adjust mode shows a fixed sample.

#include "jqprogressbar.h"
#include "moiintf.h"
#include "passprecords.h"
#include "sxclasses.h"

#include <QByteArray>
#include <QString>

namespace duplexhist {

inline constexpr QUuid ClassID = sx::Guid("{0C5592D3-F341-468F-A7A4-A3C6F3380A66}");
inline constexpr int ScreenCursorNumber = 3;
// Position shown while editing.
inline constexpr int SamplePosition = 9;
// The bits of LastValue before the first change.
inline constexpr quint32 FirstValueBits = 1;

// "dd.MM.yyyy H:mm:ss (value)", the time left out at midnight.
QString TimeStampText(TFileTime stamp, float value);

// The text forms of the fonts that old mnemos name, drawn with installed
// fonts of the same metrics that have Cyrillic letters.
void MapWindowsFonts();

} // namespace duplexhist

class TJQHistogram : public TJQProgressBar,
                     public TMOControlBase,
                     public IMOSaveRestore,
                     public IMOResize,
                     public IMOPassp,
                     public IMOFormTransparency,
                     public IMOProperties,
                     public IMOAdjust,
                     public IMOProperties_
{
    Q_OBJECT
public:
    enum TBorderColorStyle { bcs1Color, bcs2Color };
    Q_ENUM(TBorderColorStyle)

private:
    Q_PROPERTY(QString PasspHead READ passpHead WRITE setPasspHead)
    Q_PROPERTY(bool ShowAlarm READ showAlarm WRITE setShowAlarm)
    Q_PROPERTY(bool AlarmColor READ alarmColor WRITE setAlarmColor)
    Q_PROPERTY(bool AlarmBorder READ alarmBorder WRITE setAlarmBorder)
    Q_PROPERTY(TBorderColorStyle BorderColorStyle READ borderColorStyle WRITE setBorderColorStyle)
    Q_PROPERTY(int BaseFontSize READ baseFontSize WRITE setBaseFontSize)
    Q_PROPERTY(bool BaseShowPosText READ baseShowPosText WRITE setBaseShowPosText)

public:
    Q_INVOKABLE explicit TJQHistogram(QWidget *parent = nullptr);
    ~TJQHistogram() override;

    int QueryInterface(const QUuid &iid, void **obj) override;

    QString passpHead() const;
    // A text that is not the 14-character head form leaves the passport as it is.
    void setPasspHead(const QString &v);
    const TPasspHead &passport() const { return m_passport; }
    void setPassport(const TPasspHead &head) { m_passport = head; }
    bool showAlarm() const { return m_showAlarm; }
    void setShowAlarm(bool v) { m_showAlarm = v; }
    bool alarmColor() const { return m_alarmColor; }
    void setAlarmColor(bool v) { m_alarmColor = v; }
    bool alarmBorder() const { return m_alarmBorder; }
    void setAlarmBorder(bool v) { m_alarmBorder = v; }
    TBorderColorStyle borderColorStyle() const { return m_borderColorStyle; }
    void setBorderColorStyle(TBorderColorStyle v) { m_borderColorStyle = v; }
    int baseFontSize() const { return m_baseFontSize; }
    void setBaseFontSize(int v);
    bool baseShowPosText() const { return m_baseShowPosText; }
    void setBaseShowPosText(bool v);

    // Run-time state, for the host's hint display and for tests.
    const QString &hintText() const { return m_hintText; }
    bool hintShown() const { return m_showHint; }
    bool showsError() const { return m_showsError; }
    TPassp *record() const { return m_record; }
    double currentScale() const { return m_currentScale; }
    bool formAlphaBlend() const { return m_formAlphaBlend; }
    std::uint8_t formAlphaBlendValue() const { return m_formAlphaBlendValue; }
    float scaleMin() const { return m_scaleMin; }
    float scaleMax() const { return m_scaleMax; }

    // The saved design values taken from the current properties, as after
    // loading; the property dialog's Apply ends with it.
    void TakeDesignValues();

    // IMOSaveRestore
    void GetControlData(QByteArray &Stream) override;
    void SetControlData(const QByteArray &Stream) override;
    // IMOResize
    void BaseSizeChanged(int Height, int Width) override;
    void ScaleChanged(double Scale) override;
    // IMOPassp
    void AddAllPasspsToGroups(const TAddPasspFunc &AddProc) override;
    void PasspsChanged(TPasGroup Group, const TGetPasspFunc &GetPassp,
                       const TGetPasspErrorTextFunc &GetErrorText) override;
    // IMOFormTransparency
    void AlphaBlendChanged(bool AlphaBlend, std::uint8_t AlphaBlendValue) override;
    // IMOProperties
    void GetPublishedMOPropList(TMOPropList &List) override;
    void GetStoredMOPropList(TMOPropList &List) override;
    void AfterRestoreProperties(bool Edited) override;
    // IMOProperties_: between this call and AfterRestoreProperties the stored
    // list names every property the object may have stored, because the host
    // applies from a file only what that list names.
    void BeforeRestoreProperties() override;
    // IMOAdjust
    void SetAdjustMode() override;
    bool ShowEditWindow(bool IsNew, int X, int Y) override;
    void SetWorkMode() override;

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void setHint(const QString &text);
    void setTooltips(bool on);
    WinColor hostAlarmColor(std::uint8_t state) const;
    void applyStateColours();
    void showError(std::uint8_t state, const QString &hint);
    float lastValue() const;

    // Published.
    TPasspHead m_passport = TPasspHead::make(0, PasspTypeAnalog, 0, 0);
    bool m_showAlarm = false;
    bool m_alarmColor = false;
    bool m_alarmBorder = false;
    TBorderColorStyle m_borderColorStyle = bcs2Color;
    int m_baseFontSize = 8;
    bool m_baseShowPosText = true;

    // Private state.
    bool m_formAlphaBlend = false;
    std::uint8_t m_formAlphaBlendValue = 222;
    double m_currentScale = 1.0;
    TPassp *m_record = nullptr;
    quint32 m_lastValue = duplexhist::FirstValueBits;
    std::uint8_t m_lastState = PasspStateNotPolled;
    float m_scaleMax = 100.0f;
    float m_scaleMin = 0.0f;
    bool m_showsError = false;
    double m_savedDMin = 0.0;
    double m_savedDMid = 50.0;
    double m_savedDMax = 100.0;
    int m_savedMidl = 75;
    uchar m_savedDPrecision = 7;
    uchar m_savedDDigits = 2;
    WinColor m_savedBarColor1 = 0x008000;
    WinColor m_savedFontColor = duplexhist::clWindowText;
    TBarColorStyle m_savedBarColorStyle = cs1Color;
    WinColor m_savedBackgroundColor = 0xC0C0C0;

    // The picture's bytes as loaded, written back while the picture is unchanged.
    QByteArray m_bitmapBytes;
    qint64 m_bitmapKey = 0;
    bool m_restoring = false;
    QString m_hintText;
    bool m_showHint = false;
};
