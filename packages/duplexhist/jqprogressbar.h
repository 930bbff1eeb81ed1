#pragma once

// A two-sided bar gauge: the bar runs from a middle line to the position,
// towards the lower end of the scale below the middle value and towards the
// upper end above it. It paints like a graphic control, without a window of
// its own; paintInto draws what the control shows into an image.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <QWidget>

class QPainter;

namespace duplexhist {

// A Windows colour number (red in the low byte), signed as the files hold it:
// system colours have the high bit set.
using WinColor = int;

inline constexpr WinColor clBtnFace = static_cast<WinColor>(0x8000000F);
inline constexpr WinColor clBtnShadow = static_cast<WinColor>(0x80000010);
inline constexpr WinColor clBtnHighlight = static_cast<WinColor>(0x80000014);
inline constexpr WinColor clWindowText = static_cast<WinColor>(0x80000008);

// A colour number as RGB; system colours come from pal.
QColor ResolveColor(WinColor color, const QPalette &pal);

// Rounded to the even neighbour; values past +-1e9 (or not a number) are held
// there first, so that far-off positions still fit an integer.
int RoundPosition(double v);

// number * numerator / denominator, a half rounded away from zero.
int MulDiv(int number, int numerator, int denominator);

// Colour Index of Steps from Start to End (Index 1 is Start, Steps is End);
// std::out_of_range outside 1..Steps.
QColor CalcColorIndex(const QColor &start, const QColor &end, int steps, int index);

} // namespace duplexhist

class TJQProgressBar : public QWidget
{
    Q_OBJECT
public:
    enum TProgressDirection { pdHorizont, pdVertical };
    Q_ENUM(TProgressDirection)
    enum TProgressText { ptLabel, ptValue, ptProccent };
    Q_ENUM(TProgressText)
    enum TBarColorStyle { cs1Color, cs2Colors, cs3Colors };
    Q_ENUM(TBarColorStyle)

private:
    Q_PROPERTY(int BackgroundColor READ backgroundColor WRITE setBackgroundColor)
    Q_PROPERTY(QImage BarBitmap READ barBitmap WRITE setBarBitmap)
    Q_PROPERTY(int BarColor1 READ barColor1 WRITE setBarColor1)
    Q_PROPERTY(int BarColor2 READ barColor2 WRITE setBarColor2)
    Q_PROPERTY(int BarColor3 READ barColor3 WRITE setBarColor3)
    Q_PROPERTY(TBarColorStyle BarColorStyle READ barColorStyle WRITE setBarColorStyle)
    Q_PROPERTY(int BorderColor1 READ borderColor1 WRITE setBorderColor1)
    Q_PROPERTY(int BorderColor2 READ borderColor2 WRITE setBorderColor2)
    Q_PROPERTY(TProgressDirection Direction READ direction WRITE setDirection)
    Q_PROPERTY(TProgressText Text READ text WRITE setText)
    Q_PROPERTY(int Min READ min WRITE setMin)
    Q_PROPERTY(int Midl READ midl WRITE setMidl)
    Q_PROPERTY(int Max READ max WRITE setMax)
    Q_PROPERTY(int DPrecision READ dPrecision WRITE setDPrecision)
    Q_PROPERTY(int DDigits READ dDigits WRITE setDDigits)
    Q_PROPERTY(double DValue READ dValue WRITE setDValue)
    Q_PROPERTY(double DMax READ dMax WRITE setDMax)
    Q_PROPERTY(double DMin READ dMin WRITE setDMin)
    Q_PROPERTY(double DMid READ dMid WRITE setDMid)
    Q_PROPERTY(bool ShowMyError READ showMyError WRITE setShowMyError)
    Q_PROPERTY(int Position READ position WRITE setPosition)
    Q_PROPERTY(QString MyErrorCode READ myErrorCode WRITE setMyErrorCode)
    Q_PROPERTY(QString PosTextPrefix READ posTextPrefix WRITE setPosTextPrefix)
    Q_PROPERTY(QString PosTextSuffix READ posTextSuffix WRITE setPosTextSuffix)
    Q_PROPERTY(bool ShowBlocks READ showBlocks WRITE setShowBlocks)
    Q_PROPERTY(bool ShowBorder READ showBorder WRITE setShowBorder)
    Q_PROPERTY(bool ShowPosText READ showPosText WRITE setShowPosText)
    Q_PROPERTY(QFont Font READ font WRITE setFont)

public:
    using WinColor = duplexhist::WinColor;

    explicit TJQProgressBar(QWidget *parent = nullptr);
    ~TJQProgressBar() override;

    WinColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(WinColor v);
    const QImage &barBitmap() const { return m_barBitmap; }
    // A null image empties the picture.
    void setBarBitmap(const QImage &v);
    WinColor barColor1() const { return m_barColor1; }
    void setBarColor1(WinColor v);
    WinColor barColor2() const { return m_barColor2; }
    void setBarColor2(WinColor v);
    WinColor barColor3() const { return m_barColor3; }
    void setBarColor3(WinColor v);
    TBarColorStyle barColorStyle() const { return m_barColorStyle; }
    void setBarColorStyle(TBarColorStyle v);
    WinColor borderColor1() const { return m_borderColor1; }
    void setBorderColor1(WinColor v);
    WinColor borderColor2() const { return m_borderColor2; }
    void setBorderColor2(WinColor v);
    TProgressDirection direction() const { return m_direction; }
    void setDirection(TProgressDirection v);
    TProgressText text() const { return m_text; }
    void setText(TProgressText v);
    int min() const { return m_min; }
    void setMin(int v);
    int midl() const { return m_midl; }
    void setMidl(int v);
    int max() const { return m_max; }
    void setMax(int v);
    // Bytes: a value outside 0..255 is refused.
    int dPrecision() const { return m_dPrecision; }
    void setDPrecision(int v);
    int dDigits() const { return m_dDigits; }
    void setDDigits(int v);
    double dValue() const { return m_dValue; }
    // Paints at once when the value changes.
    void setDValue(double v);
    double dMax() const { return m_dMax; }
    void setDMax(double v);
    double dMin() const { return m_dMin; }
    void setDMin(double v);
    double dMid() const { return m_dMid; }
    void setDMid(double v);
    bool showMyError() const { return m_showMyError; }
    void setShowMyError(bool v);
    int position() const { return m_position; }
    // Ignored outside Min..Max; paints at once when the position changes.
    void setPosition(int v);
    const QString &myErrorCode() const { return m_myErrorCode; }
    void setMyErrorCode(const QString &v);
    const QString &posTextPrefix() const { return m_posTextPrefix; }
    void setPosTextPrefix(const QString &v);
    const QString &posTextSuffix() const { return m_posTextSuffix; }
    void setPosTextSuffix(const QString &v);
    bool showBlocks() const { return m_showBlocks; }
    void setShowBlocks(bool v);
    bool showBorder() const { return m_showBorder; }
    void setShowBorder(bool v);
    bool showPosText() const { return m_showPosText; }
    void setShowPosText(bool v);

    // The text colour (the palette's window text).
    WinColor fontColor() const;
    void setFontColor(WinColor v);

    // The text the bar shows.
    QString positionText() const;
    // The middle line's column (horizontal) or row (vertical).
    int middlePosition() const;
    // What the control shows, drawn into image (resized to the control).
    void paintInto(QImage &image) const;
    // How often the gradient or tiled picture was built, for tests.
    int fillBuilds() const { return m_fillBuilds; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Side
    {
        int left, top, right, bottom, length;
    };
    // The inputs the fill cache was built from.
    struct FillKey
    {
        QSize size;
        int direction = -1;
        bool lower = false;
        int middle = 0;
        QRgb c1 = 0, c2 = 0, c3 = 0, background = 0;
        int style = -1;
        qint64 picture = 0;
        friend bool operator==(const FillKey &, const FillKey &) = default;
    };

    QColor color(WinColor c) const;
    Side side(bool lower, int m) const;
    void drawBar(QPainter &p, int m) const;
    const QImage &fillCache(bool lower, int m) const;
    void drawGradient(QImage &cache, bool lower, int m) const;
    void drawBlockMask(QPainter &p, const Side &s, int step) const;
    void paintBorder(QPainter &p) const;
    void paintPosText(QPainter &p) const;
    template <class T> void change(T &field, const T &v)
    {
        if (field == v)
            return;
        field = v;
        update();
    }
    template <class T> void assign(T &field, const T &v)
    {
        field = v;
        update();
    }

    WinColor m_backgroundColor = duplexhist::clBtnFace;
    QImage m_barBitmap;
    WinColor m_barColor1 = 0x008000;
    WinColor m_barColor2 = 0x00FFFF;
    WinColor m_barColor3 = 0x0000FF;
    TBarColorStyle m_barColorStyle = cs3Colors;
    WinColor m_borderColor1 = duplexhist::clBtnShadow;
    WinColor m_borderColor2 = duplexhist::clBtnHighlight;
    TProgressDirection m_direction = pdHorizont;
    TProgressText m_text = ptProccent;
    int m_min = 0;
    int m_midl = 75;
    int m_max = 100;
    uchar m_dPrecision = 0;
    uchar m_dDigits = 0;
    double m_dValue = 125.78;
    double m_dMax = 215.0;
    double m_dMin = -45.0;
    double m_dMid = 57.0;
    bool m_showMyError = false;
    int m_position = 9;
    QString m_myErrorCode;
    QString m_posTextPrefix;
    QString m_posTextSuffix;
    bool m_showBlocks = false;
    bool m_showBorder = true;
    bool m_showPosText = true;

    QImage m_offscreen;
    mutable QImage m_fillCache;
    mutable FillKey m_fillKey;
    mutable int m_fillBuilds = 0;
};
