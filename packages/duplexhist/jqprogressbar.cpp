/*
 * Draws a two-sided gauge: the scale is split at a middle value and the bar runs from there
 * towards the position, to either side. A paint event has paintInto compose the picture off screen
 * and then copies it to the widget. Within it, middlePosition turns the middle value into a pixel,
 * side gives the inner rectangle of one half, and drawBar fills that half and clears what lies
 * beyond the position. Multi-colour and picture fills come from a cached image that is rebuilt
 * when its key differs. Border, text and middle line follow in that order, each over the one
 * before.
 */
#include "jqprogressbar.h"

#include "sxutils.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>

#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace duplexhist {

// The result stays within plus or minus 1e9, so later sums with a widget size, such as width minus
// middle, still fit an int.
int RoundPosition(double v)
{
    constexpr double Far = 1e9;
    // Written as a negated comparison so that NaN, which fails every comparison, also ends up at
    // the lower limit.
    if (!(v > -Far))
        v = -Far;
    if (v > Far)
        v = Far;
    return sx::RoundHalfEven(v);
}

// A value with the top bit set names a system colour by its low byte and is looked up in the
// palette given, so the result changes with the style. Other values, and indices without a case
// here, go to the plain conversion.
QColor ResolveColor(WinColor color, const QPalette &pal)
{
    const auto value = static_cast<quint32>(color);
    if (!(value & 0x80000000u))
        return sx::ColorFromWin(value);
    // The system colours the bar uses, as the current style paints them.
    switch (value & 0xFF) {
    case 5: // window
        return pal.color(QPalette::Base);
    case 8: // window text
        return pal.color(QPalette::WindowText);
    case 13: // highlight
        return pal.color(QPalette::Highlight);
    case 14: // highlight text
        return pal.color(QPalette::HighlightedText);
    case 15: // button face
        return pal.color(QPalette::Button);
    case 16: // button shadow
        return pal.color(QPalette::Dark);
    case 18: // button text
        return pal.color(QPalette::ButtonText);
    case 20: // button highlight
        return pal.color(QPalette::Light);
    case 21: // dark shadow
        return pal.color(QPalette::Shadow);
    default:
        return sx::ColorFromWin(value);
    }
}

// Multiplies in 64 bits, then divides with halves rounded away from zero: 1 * 5 / 2 gives 3 and 1
// * -5 / 2 gives -3. A zero denominator gives -1.
int MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    const long long n = static_cast<long long>(number) * numerator;
    long long q = n / denominator;
    const long long rem = n % denominator;
    // The division truncates towards zero, so a remainder of at least half the denominator moves
    // the quotient one further out. The direction comes from the operands because the quotient
    // itself may be 0 and have no sign.
    if (2 * std::llabs(rem) >= std::llabs(static_cast<long long>(denominator)))
        q += ((n < 0) != (denominator < 0)) ? -1 : 1;
    return static_cast<int>(q);
}

// The index counts from 1: index 1 gives the start colour and index steps the end colour. From 0
// to 255 in 5 steps, index 3 gives 2 * 255 / 4 = 127.5, rounded to 128.
QColor CalcColorIndex(const QColor &start, const QColor &end, int steps, int index)
{
    if (index < 1 || index > steps)
        throw std::out_of_range("ColorIndex can't be less than 1 or greater than " +
                                std::to_string(steps));
    // With a single step the divisor below would be 0 and MulDiv would answer -1 for a channel.
    if (steps == 1)
        return start;
    auto channel = [&](int a, int b) { return a + MulDiv(index - 1, b - a, steps - 1); };
    return QColor(channel(start.red(), end.red()), channel(start.green(), end.green()),
                  channel(start.blue(), end.blue()));
}

} // namespace duplexhist

using namespace duplexhist;

TJQProgressBar::TJQProgressBar(QWidget *parent) : QWidget(parent)
{
    resize(200, 20);
}

TJQProgressBar::~TJQProgressBar() = default;

void TJQProgressBar::setBackgroundColor(WinColor v)
{
    change(m_backgroundColor, v);
}

void TJQProgressBar::setBarBitmap(const QImage &v)
{
    assign(m_barBitmap, v);
}

void TJQProgressBar::setBarColor1(WinColor v)
{
    change(m_barColor1, v);
}

void TJQProgressBar::setBarColor2(WinColor v)
{
    assign(m_barColor2, v);
}

void TJQProgressBar::setBarColor3(WinColor v)
{
    assign(m_barColor3, v);
}

void TJQProgressBar::setBarColorStyle(TBarColorStyle v)
{
    change(m_barColorStyle, v);
}

void TJQProgressBar::setBorderColor1(WinColor v)
{
    change(m_borderColor1, v);
}

void TJQProgressBar::setBorderColor2(WinColor v)
{
    change(m_borderColor2, v);
}

void TJQProgressBar::setDirection(TProgressDirection v)
{
    assign(m_direction, v);
}

void TJQProgressBar::setText(TProgressText v)
{
    assign(m_text, v);
}

void TJQProgressBar::setMin(int v)
{
    change(m_min, v);
}

void TJQProgressBar::setMidl(int v)
{
    change(m_midl, v);
}

void TJQProgressBar::setMax(int v)
{
    change(m_max, v);
}

void TJQProgressBar::setDPrecision(int v)
{
    // A value that does not fit the byte is ignored and the old one stays; the cast alone would
    // turn 256 into 0.
    if (v >= 0 && v <= 255)
        assign(m_dPrecision, static_cast<uchar>(v));
}

void TJQProgressBar::setDDigits(int v)
{
    if (v >= 0 && v <= 255)
        assign(m_dDigits, static_cast<uchar>(v));
}

void TJQProgressBar::setDValue(double v)
{
    if (v == m_dValue)
        return;
    m_dValue = v;
    // Repaints at once instead of queueing an update, so a new value is visible before the caller
    // goes on.
    repaint();
}

void TJQProgressBar::setDMax(double v)
{
    assign(m_dMax, v);
}

void TJQProgressBar::setDMin(double v)
{
    assign(m_dMin, v);
}

void TJQProgressBar::setDMid(double v)
{
    change(m_dMid, v);
}

void TJQProgressBar::setShowMyError(bool v)
{
    change(m_showMyError, v);
}

void TJQProgressBar::setPosition(int v)
{
    // A position outside the current scale is dropped, not clamped: on a scale of 0 to 100,
    // setting 150 changes nothing. Set the limits before the position when both change.
    if (v == m_position || v > m_max || v < m_min)
        return;
    m_position = v;
    repaint();
}

void TJQProgressBar::setMyErrorCode(const QString &v)
{
    assign(m_myErrorCode, v);
}

void TJQProgressBar::setPosTextPrefix(const QString &v)
{
    assign(m_posTextPrefix, v);
}

void TJQProgressBar::setPosTextSuffix(const QString &v)
{
    change(m_posTextSuffix, v);
}

void TJQProgressBar::setShowBlocks(bool v)
{
    assign(m_showBlocks, v);
}

void TJQProgressBar::setShowBorder(bool v)
{
    assign(m_showBorder, v);
}

void TJQProgressBar::setShowPosText(bool v)
{
    change(m_showPosText, v);
}

WinColor TJQProgressBar::fontColor() const
{
    return static_cast<WinColor>(sx::ColorToWin(palette().color(QPalette::WindowText)));
}

// The colour is resolved before it is stored, so a system colour is kept as the shade it has now.
// The palette holds the result, and paintPosText and fontColor read it back from there.
void TJQProgressBar::setFontColor(WinColor v)
{
    QPalette pal = palette();
    const QColor c = ResolveColor(v, pal);
    if (pal.color(QPalette::WindowText) == c)
        return;
    pal.setColor(QPalette::WindowText, c);
    pal.setColor(QPalette::Text, c);
    setPalette(pal);
    update();
}

QColor TJQProgressBar::color(WinColor c) const
{
    return ResolveColor(c, palette());
}

QString TJQProgressBar::positionText() const
{
    // An error code replaces the whole text, whatever kind is chosen, with no prefix or suffix.
    if (m_showMyError)
        return m_myErrorCode;
    switch (m_text) {
    case ptLabel:
        return m_posTextPrefix;
    case ptValue:
        return m_posTextPrefix + sx::FormatFixed(m_dValue, m_dPrecision, m_dDigits);
    case ptProccent:
        break;
    }
    // No scale end (a file may set Max 0): no percentage either.
    const int percent = m_max == 0 ? 0 : RoundPosition(double(m_position) / m_max * 100);
    return m_posTextPrefix + QString::number(percent) + m_posTextSuffix;
}

// Pixel of the middle value along the bar, measured from the left or the top. It scales by the
// maximum alone: middle 50 of 100 on a width of 200 gives 100. A middle value outside 0 to the
// maximum lands off the control, which the drawing code has to cope with.
int TJQProgressBar::middlePosition() const
{
    if (m_max == 0)
        return 0;
    const int length = m_direction == pdHorizont ? width() : height();
    return RoundPosition(double(m_midl) / m_max * length);
}

// Inner rectangle of one half, right and bottom exclusive, with its length along the bar. The
// border takes a pixel at both ends of each half: width 200, height 20, middle 100 gives 1 to 99
// for the lower half and 101 to 199 for the upper, each 98 long. On a vertical bar the lower half
// is the top one.
TJQProgressBar::Side TJQProgressBar::side(bool lower, int m) const
{
    const int w = width();
    const int h = height();
    const int r = (m_direction == pdHorizont ? w : h) - m;
    const int b = m_showBorder ? 1 : 0;
    if (m_direction == pdHorizont)
        return lower ? Side{b, b, m - b, h - b, m - 2 * b}
                     : Side{m + b, b, w - b, h - b, r - 2 * b};
    return lower ? Side{b, b, w - b, m - b, m - 2 * b} : Side{b, m + b, w - b, h - b, r - 2 * b};
}

void TJQProgressBar::paintInto(QImage &image) const
{
    const QSize size(std::max(0, width()), std::max(0, height()));
    // The caller's image is reused while size and format match, which spares an allocation on each
    // paint.
    if (image.size() != size || image.format() != QImage::Format_RGB32)
        image = QImage(size, QImage::Format_RGB32);
    if (size.isEmpty())
        return;
    image.fill(color(m_backgroundColor));
    const int m = middlePosition();
    QPainter p(&image);
    // The bar goes before the border because its fills and block stripes may run over the border
    // pixels.
    drawBar(p, m);
    if (m_showBorder)
        paintBorder(p);
    if (m_showPosText)
        paintPosText(p);
    // The middle line, its end point left out.
    if (m_direction == pdHorizont)
        p.fillRect(QRect(m, 1, 1, height() - 2), Qt::black);
    else
        p.fillRect(QRect(1, m, width() - 2, 1), Qt::black);
}

void TJQProgressBar::paintEvent(QPaintEvent *)
{
    paintInto(m_offscreen);
    QPainter(this).drawImage(0, 0, m_offscreen);
}

void TJQProgressBar::changeEvent(QEvent *event)
{
    // Text and system colours depend on font and palette, so either change needs a new picture.
    // The fill cache follows by itself, as its key holds resolved colours.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange)
        update();
    QWidget::changeEvent(event);
}

namespace {

// Fills from (left, top) to (right, bottom), the bottom row and right column left out.
void Fill(QPainter &p, int left, int top, int right, int bottom, const QColor &c)
{
    // Callers may pass empty or reversed stretches, for example 1 to 0 when the middle is at the
    // left edge with a border; those draw nothing.
    if (right > left && bottom > top)
        p.fillRect(QRect(left, top, right - left, bottom - top), c);
}

} // namespace

void TJQProgressBar::drawBar(QPainter &p, int m) const
{
    const int w = width();
    const int h = height();
    const bool horizontal = m_direction == pdHorizont;
    const QColor background = color(m_backgroundColor);
    const int b = m_showBorder ? 1 : 0;
    // Without a scale end nothing can be placed on the bar.
    if (m_max == 0 || m_position == m_midl) {
        Fill(p, b, b, w - b, h - b, background);
        return;
    }
    const bool lower = m_position < m_midl;
    const Side s = side(lower, m);

    // 1. The fill of the whole side.
    if (!m_barBitmap.isNull() || m_barColorStyle == cs2Colors || m_barColorStyle == cs3Colors) {
        p.drawImage(0, 0, fillCache(lower, m));
    } else if (m_barColorStyle == cs1Color) {
        const QColor c = color(m_barColor1);
        if (lower)
            horizontal ? Fill(p, 0, 0, m, h, c) : Fill(p, 0, 0, w, m, c);
        else
            horizontal ? Fill(p, m + 1, 0, w, h, c) : Fill(p, 0, m + 1, w, h, c);
    }

    // 2. The filled length from the outer edge (lower) or the middle (upper).
    int f = 0;
    // For the lower half f is the part to clear, from the outer edge up to the position. With
    // scale 0, 50, 100, position 20 and length 98 it is 20 / 50 * 98, rounded to 39. For the upper
    // half it is the part to keep: position 75 gives 49.
    if (lower && m_midl != m_min)
        f = RoundPosition(double(m_position - m_min) / std::abs(double(m_midl) - m_min) * s.length);
    else if (!lower && m_max != m_midl)
        f = RoundPosition(double(m_position - m_midl) / std::abs(double(m_max) - m_midl) *
                          s.length);

    // 3. Blocks; a side of two pixels or less has no room for one.
    const int r = (horizontal ? w : h) - m;
    // One block is the half less two pixels, so f snaps to none or one whole block. With step 98,
    // f = 39 becomes 0 and f = 49, exactly half, becomes 98.
    const int step = lower ? m - 2 : r - 2;
    if (m_showBlocks && step > 0) {
        const double q = double(f) / step;
        const double whole = std::trunc(q);
        f = static_cast<int>(q - whole >= 0.5 ? whole + 1 : whole) * step;
        drawBlockMask(p, s, step);
    }

    // 4. Everything but the stretch from the position to the middle is cleared.
    if (lower) {
        // The other half is cleared too, because a tiled picture covers the whole control.
        horizontal ? Fill(p, m + b, b, w - b, h - b, background)
                   : Fill(p, b, m, w - b, h - b, background);
        horizontal ? Fill(p, s.left, s.top, s.left + f, s.bottom, background)
                   : Fill(p, s.left, s.top, s.right, s.top + f, background);
    } else {
        horizontal ? Fill(p, b, b, m, h - b, background) : Fill(p, b, b, w - b, m, background);
        horizontal ? Fill(p, s.left + f, s.top, s.right, s.bottom, background)
                   : Fill(p, s.left, s.top + f, s.right, s.bottom, background);
    }
}

// Returns the fill at control size, rebuilt when something it depends on has changed. The position
// is not in the key, so moving within one half reuses the image. The reference is to the member,
// whose content the next rebuild replaces.
const QImage &TJQProgressBar::fillCache(bool lower, int m) const
{
    const bool picture = !m_barBitmap.isNull();
    FillKey key{size(),
                m_direction,
                lower,
                m,
                color(m_barColor1).rgb(),
                color(m_barColor2).rgb(),
                color(m_barColor3).rgb(),
                color(m_backgroundColor).rgb(),
                picture ? -1 : int(m_barColorStyle),
                picture ? m_barBitmap.cacheKey() : 0};
    if (picture) {
        // The tiled picture does not depend on the side, the middle or the colours.
        key.lower = false;
        key.middle = 0;
        key.c1 = key.c2 = key.c3 = 0;
    }
    if (key == m_fillKey && !m_fillCache.isNull())
        return m_fillCache;
    m_fillKey = key;
    ++m_fillBuilds;
    m_fillCache = QImage(size(), QImage::Format_RGB32);
    // The gradient covers one half and a picture may have transparent parts; the background shows
    // in both cases.
    m_fillCache.fill(color(m_backgroundColor));
    if (picture) {
        QPainter p(&m_fillCache);
        const int pw = m_barBitmap.width();
        const int ph = m_barBitmap.height();
        // The inclusive limits add a tile for the remainder: height 20 with tiles of 8 needs rows
        // 0 to 2. What sticks out is clipped.
        for (int row = 0; row <= height() / ph; ++row)
            for (int col = 0; col <= width() / pw; ++col)
                p.drawImage(col * pw, row * ph, m_barBitmap);
    } else {
        drawGradient(m_fillCache, lower, m);
    }
    return m_fillCache;
}

void TJQProgressBar::drawGradient(QImage &cache, bool lower, int m) const
{
    const bool horizontal = m_direction == pdHorizont;
    const int across = horizontal ? cache.width() : cache.height();
    const int length = lower ? m : across - m; // L
    const int first = lower ? 0 : m;           // P0
    const QColor c1 = color(m_barColor1);
    const QColor c2 = color(m_barColor2);
    const QColor c3 = color(m_barColor3);
    // Horizontal lower and vertical upper sides run from the first colour
    // outwards; the other two the reverse way.
    const bool outwards = horizontal == lower;
    // Runs are laid end to end by rising coordinate. As a result the first colour sits at the
    // outer ends of a horizontal bar, but at the middle of a vertical one.
    struct Run
    {
        QColor from, to;
        int lines;
    };
    Run runs[2];
    int count = 0;
    if (m_barColorStyle == cs2Colors) {
        runs[count++] = outwards ? Run{c1, c2, length} : Run{c2, c1, length};
    } else {
        // An odd length gives the spare line to the second run: 99 splits into 49 and 50.
        const int k = length / 2;
        if (outwards) {
            runs[count++] = {c1, c2, k};
            runs[count++] = {c2, c3, length - k};
        } else {
            runs[count++] = {c3, c2, k};
            runs[count++] = {c2, c1, length - k};
        }
    }
    QPainter p(&cache);
    int at = first;
    for (int ri = 0; ri < count; ++ri) {
        const Run &run = runs[ri];
        // Only the lines that fall on the control are drawn.
        const int from = std::max(1, 1 - at);
        // These limits also keep i within 1 to run.lines, outside which CalcColorIndex throws.
        // With at = -30 drawing starts at i = 31, which is pixel 0.
        const int to = std::min(run.lines, across - at);
        for (int i = from; i <= to; ++i) {
            const QColor c = CalcColorIndex(run.from, run.to, run.lines, i);
            const int pos = at + i - 1;
            if (horizontal)
                p.fillRect(QRect(pos, 0, 1, cache.height()), c);
            else
                p.fillRect(QRect(0, pos, cache.width(), 1), c);
        }
        at += std::max(0, run.lines);
    }
}

// Cuts the filled half into blocks by painting gaps in the background colour, so it must run after
// the fill. The step must be above 0 or the loops would not end; drawBar checks that.
void TJQProgressBar::drawBlockMask(QPainter &p, const Side &s, int step) const
{
    const QColor c = color(m_backgroundColor);
    if (s.right <= s.left || s.bottom <= s.top)
        return;
    // The outline, right and bottom edges inside the rectangle.
    p.fillRect(QRect(s.left, s.top, s.right - s.left, 1), c);
    p.fillRect(QRect(s.left, s.bottom - 1, s.right - s.left, 1), c);
    p.fillRect(QRect(s.left, s.top, 1, s.bottom - s.top), c);
    p.fillRect(QRect(s.right - 1, s.top, 1, s.bottom - s.top), c);
    if (m_direction == pdHorizont) {
        for (int x = s.left; x < s.right;) {
            x += step;
            p.fillRect(QRect(x - 1, s.top, 2, s.bottom - s.top), c);
        }
    } else {
        for (int y = s.top; y < s.bottom;) {
            y += step;
            p.fillRect(QRect(s.left, y - 1, s.right - s.left, 2), c);
        }
    }
}

// The second colour is drawn last and so takes the top right and bottom left corners, which the
// first pair of lines had covered.
void TJQProgressBar::paintBorder(QPainter &p) const
{
    const int w = width();
    const int h = height();
    const QColor c1 = color(m_borderColor1);
    const QColor c2 = color(m_borderColor2);
    // (W-1, 0) to (0, 0) to (0, H), then (0, H-1) to (W-1, H-1) to (W-1, -1),
    // each line without its end point.
    p.fillRect(QRect(1, 0, w - 1, 1), c1);
    p.fillRect(QRect(0, 0, 1, h), c1);
    p.fillRect(QRect(0, h - 1, w - 1, 1), c2);
    p.fillRect(QRect(w - 1, 0, 1, h), c2);
}

void TJQProgressBar::paintPosText(QPainter &p) const
{
    const QString t = positionText();
    const QFont f = font();
    // Measured for the paint device, so the centring matches the font as drawn on the image.
    const QFontMetrics fm(f, p.device());
    const int x = width() / 2 - fm.horizontalAdvance(t) / 2;
    const int y = height() / 2 - fm.height() / 2;
    p.setFont(f);
    p.setPen(palette().color(QPalette::WindowText));
    // drawText expects the baseline, hence the ascent added to the top edge. Text wider than the
    // control starts at a negative x and is cut at both ends.
    p.drawText(x, y + fm.ascent(), t);
}
