// The bar gauge drawn into small images: sides, fills, blocks, frame, text and
// the middle line, pixel by pixel.

#include "jqprogressbar.h"

#include "qtgtest.h"

#include <QImage>

#include <gtest/gtest.h>

#include <map>

using namespace duplexhist;

namespace {

// The colour numbers hold red in the lowest byte and blue in the highest, so 0xFF0000 is drawn as
// QColor(0, 0, 255) and 0x00FFFF as yellow.
constexpr WinColor Grey = 0x808080;
constexpr WinColor Green = 0x00FF00;
constexpr WinColor Blue = 0xFF0000;
constexpr WinColor Yellow = 0x00FFFF;

// One character per pixel: B background, G bar, K middle line, 1 and 2 frame.
std::string Line(const QImage &img, int fixed, bool row)
{
    const std::map<QRgb, char> names = {
        {QColor(128, 128, 128).rgb(), 'B'}, {QColor(0, 255, 0).rgb(), 'G'},
        {QColor(0, 0, 0).rgb(), 'K'},       {QColor(0, 0, 255).rgb(), '1'},
        {QColor(255, 255, 0).rgb(), '2'},
    };
    // A colour outside the table becomes '?', so a blended or misplaced pixel shows up in the
    // compared string at its own index instead of being dropped.
    std::string s;
    const int n = row ? img.width() : img.height();
    for (int i = 0; i < n; ++i) {
        // The alpha byte is forced to opaque because the keys come from QColor::rgb(), which
        // always sets it; an image format without alpha could otherwise miss every key.
        const QRgb c = (row ? img.pixel(i, fixed) : img.pixel(fixed, i)) | 0xFF000000u;
        const auto it = names.find(c);
        s += it == names.end() ? '?' : it->second;
    }
    return s;
}

// A one-colour bar on a 0..20 scale with the middle at 10, no text.
class BarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Five distinct colours, with the black middle line, let Line() tell each part of the
        // gauge from the others.
        bar.setBackgroundColor(Grey);
        bar.setBarColor1(Green);
        bar.setBorderColor1(Blue);
        bar.setBorderColor2(Yellow);
        bar.setBarColorStyle(TJQProgressBar::cs1Color);
        bar.setShowPosText(false);
        bar.setMax(20);
        bar.setMidl(10);
    }
    QImage paint()
    {
        // The image is passed in null, so paintInto has to give it the size of the bar; the tests
        // then index it by the bar's own width and height.
        QImage img;
        bar.paintInto(img);
        return img;
    }

    TJQProgressBar bar;
};

} // namespace

TEST_F(BarTest, SidesFillFromThePositionToTheMiddle)
{
    // The long side is 20 pixels on a 0..20 scale, so one unit is one pixel. Position 5 fills
    // columns 5 to 9 up to the line at 10, and 15 fills 11 to 14: the position's own column is
    // filled below the middle but not above it. Position 10 equals the middle and fills nothing. A
    // frame takes the first and last column, so position 0 then starts at column 1.
    const struct
    {
        bool border;
        bool vertical;
        int position;
        const char *line; // the middle row (horizontal) or column (vertical)
    } cases[] = {
        {true, false, 10, "1BBBBBBBBBKBBBBBBBB2"},  {true, false, 0, "1GGGGGGGGGKBBBBBBBB2"},
        {true, false, 5, "1BBBBGGGGGKBBBBBBBB2"},   {true, false, 15, "1BBBBBBBBBKGGGGBBBB2"},
        {true, false, 20, "1BBBBBBBBBKGGGGGGGG2"},  {false, false, 0, "GGGGGGGGGGKBBBBBBBBB"},
        {false, false, 5, "BBBBBGGGGGKBBBBBBBBB"},  {false, false, 15, "BBBBBBBBBBKGGGGBBBBB"},
        {false, false, 20, "BBBBBBBBBBKGGGGGGGGG"}, {true, true, 0, "1GGGGGGGGGKBBBBBBBB2"},
        {true, true, 20, "1BBBBBBBBBKGGGGGGGG2"},   {false, true, 5, "BBBBBGGGGGKBBBBBBBBB"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.border << c.vertical << " p " << c.position);
        bar.setShowBorder(c.border);
        bar.setDirection(c.vertical ? TJQProgressBar::pdVertical : TJQProgressBar::pdHorizont);
        bar.resize(c.vertical ? QSize(6, 20) : QSize(20, 6));
        bar.setPosition(c.position);
        // A position outside the scale is dropped without a word, so this makes sure the picture
        // below belongs to the case and not to the one before.
        ASSERT_EQ(bar.position(), c.position);
        const QImage img = paint();
        // Index 2 of the 6 pixels across lies inside the frame and on the middle line, whose ends
        // stop short of the outer pixels.
        EXPECT_EQ(Line(img, 2, !c.vertical), c.line);
    }
}

TEST_F(BarTest, FrameEdgesAndTheMiddleLineEnds)
{
    bar.resize(20, 6);
    bar.setPosition(0);
    const QImage img = paint();
    // The corners show which edge wins: the second colour takes the top right and bottom left
    // corners, so the top row has 19 pixels of the first colour, and the bottom row is the second
    // colour throughout.
    EXPECT_EQ(Line(img, 0, true), std::string(19, '1') + "2");
    EXPECT_EQ(Line(img, 5, true), std::string(20, '2'));
    EXPECT_EQ(Line(img, 0, false), "111112");
    EXPECT_EQ(Line(img, 10, false), "1KKKK2") << "the line stops inside the frame";

    // The line stays one pixel short at both ends without a frame too. Later tests read row 0 for
    // that reason: the fill there is not covered by the line.
    bar.setShowBorder(false);
    EXPECT_EQ(Line(paint(), 10, false), "BKKKKB");
}

TEST_F(BarTest, PositionOutsideTheScaleIsIgnored)
{
    // 15 is a valid start value that both rejected calls must leave alone; 21 is just above the
    // end of 20 and -1 just below 0. Neither is pulled to the nearest end.
    bar.setPosition(15);
    bar.setPosition(21);
    EXPECT_EQ(bar.position(), 15);
    bar.setPosition(-1);
    EXPECT_EQ(bar.position(), 15);
    bar.setMax(12);
    EXPECT_EQ(bar.position(), 15) << "a new scale end does not move the position";
}

TEST_F(BarTest, BlocksSnapAndMaskTheFilledSide)
{
    bar.resize(20, 6);
    bar.setShowBorder(false);
    bar.setShowBlocks(true);
    bar.setPosition(0);
    // Step m - 2 = 8: the outline and the lines at 7 and 8 in the background colour.
    EXPECT_EQ(Line(paint(), 2, true), "BGGGGGGBBBKBBBBBBBBB");
    // The outline covers the whole first row, filled part included, and the middle line begins one
    // row further down.
    EXPECT_EQ(Line(paint(), 0, true), "BBBBBBBBBBBBBBBBBBBB");
}

TEST_F(BarTest, BlocksOnASideOfTwoPixelsAreLeftOut)
{
    bar.resize(20, 6);
    bar.setShowBorder(false);
    bar.setShowBlocks(true);
    // Middle at column 2: the lower side's step would be 0.
    bar.setMidl(2);
    bar.setPosition(0);
    EXPECT_EQ(Line(paint(), 2, true), "GGKBBBBBBBBBBBBBBBBB");
    // Middle at column 18: the upper side's step would be 0.
    bar.setMidl(18);
    bar.setPosition(20);
    EXPECT_EQ(Line(paint(), 2, true), "BBBBBBBBBBBBBBBBBBKG");
}

TEST_F(BarTest, ThreeColourGradientRunsInTwoHalves)
{
    bar.resize(200, 4);
    bar.setShowBorder(false);
    bar.setBarColorStyle(TJQProgressBar::cs3Colors);
    bar.setBarColor1(0x008000);
    bar.setBarColor2(0x00FFFF);
    bar.setBarColor3(0x0000FF);
    bar.setMax(100);
    bar.setMidl(75);
    bar.setPosition(0);
    // 200 pixels * 75 / 100 = 150. The columns below rest on this number, so the test stops here
    // if it differs.
    ASSERT_EQ(bar.middlePosition(), 150);
    // The lower 150 columns split into two runs of 75. Column 36 is the 37th line of the first
    // run: red is 255 * 36 / 74 = 124 and green 128 + 127 * 36 / 74 = 190, both rounded. Columns
    // 74 and 75 both show the second colour, as one run ends and the next begins with it. Column
    // 199 is on the side that is not filled.
    const struct
    {
        int x;
        QColor c;
    } lower[] = {
        {0, QColor(0, 128, 0)},    {36, QColor(124, 190, 0)}, {74, QColor(255, 255, 0)},
        {75, QColor(255, 255, 0)}, {149, QColor(255, 0, 0)},  {199, QColor(128, 128, 128)},
    };
    QImage img = paint();
    for (const auto &c : lower)
        EXPECT_EQ(img.pixelColor(c.x, 0), c.c) << c.x;

    // Upper side: 25 lines from the third colour to the second, 25 back to the first.
    bar.setPosition(100);
    img = paint();
    EXPECT_EQ(img.pixelColor(150, 0), QColor(255, 0, 0));
    EXPECT_EQ(img.pixelColor(174, 0), QColor(255, 255, 0));
    EXPECT_EQ(img.pixelColor(199, 0), QColor(0, 128, 0));
    EXPECT_EQ(img.pixelColor(100, 0), QColor(128, 128, 128));
}

TEST_F(BarTest, VerticalGradientHasTheFirstColourAtTheMiddle)
{
    bar.resize(4, 20);
    bar.setShowBorder(false);
    bar.setDirection(TJQProgressBar::pdVertical);
    bar.setBarColorStyle(TJQProgressBar::cs2Colors);
    bar.setBarColor1(Green);
    bar.setBarColor2(Blue);
    bar.setPosition(0);
    const QImage img = paint();
    // The vertical bar turns the gradient round: row 9, next to the middle at 10, has the first
    // colour and the outer row 0 the second. On a horizontal bar the first colour lies at the
    // outer end.
    EXPECT_EQ(img.pixelColor(0, 0), QColor(0, 0, 255));
    EXPECT_EQ(img.pixelColor(0, 9), QColor(0, 255, 0));
}

TEST_F(BarTest, PictureIsTiledOverTheFilledSide)
{
    // Each of the six pixels has its own colour, so a tile shifted by one pixel in either
    // direction fails. The filled area of 10 by 5 is no multiple of 3 by 2, which covers cut tiles
    // at the right and bottom as well.
    QImage pic(3, 2, QImage::Format_RGB32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            pic.setPixelColor(x, y, QColor(40 * x + 10, 100 * y + 20, 7));
    bar.resize(20, 5);
    bar.setShowBorder(false);
    bar.setBarBitmap(pic);
    bar.setPosition(0);
    const QImage img = paint();
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(img.pixelColor(x, y), pic.pixelColor(x % 3, y % 2)) << x << "," << y;
    EXPECT_EQ(img.pixelColor(15, 2), QColor(128, 128, 128));
}

TEST_F(BarTest, FillCacheFollowsWhatItWasBuiltFrom)
{
    bar.resize(20, 4);
    bar.setShowBorder(false);
    bar.setBarColorStyle(TJQProgressBar::cs2Colors);
    bar.setBarColor1(Green);
    bar.setBarColor2(Blue);
    bar.setPosition(0);
    // Painted only to build the gradient, so that the counter read next is the base for the
    // comparison.
    paint();
    const int built = bar.fillBuilds();
    // A new value text alone reuses the gradient.
    bar.setText(TJQProgressBar::ptValue);
    bar.setShowPosText(true);
    bar.setDValue(3.25);
    paint();
    EXPECT_EQ(bar.fillBuilds(), built);
    bar.setShowPosText(false);

    // A position on the other side, then a colour: both drawn.
    bar.setPosition(20);
    bar.setBarColor1(Yellow);
    QImage img = paint();
    EXPECT_EQ(img.pixelColor(19, 0), QColor(255, 255, 0));
    // A zoom: the gradient spans the new width.
    bar.resize(40, 4);
    img = paint();
    EXPECT_EQ(img.pixelColor(39, 0), QColor(255, 255, 0));
    EXPECT_EQ(img.pixelColor(20, 0), QColor(0, 0, 255));
}

TEST_F(BarTest, TextShowsLabelValuePercentOrError)
{
    bar.setPosTextPrefix("P=");
    bar.setPosTextSuffix(" %");
    bar.setMax(100);
    bar.setMidl(75);
    const struct
    {
        TJQProgressBar::TProgressText kind;
        int max, position;
        const char *text;
    } cases[] = {
        {TJQProgressBar::ptLabel, 100, 9, "P="},
        {TJQProgressBar::ptValue, 100, 9, "P=12.50"},
        {TJQProgressBar::ptProccent, 100, 9, "P=9 %"},
        {TJQProgressBar::ptProccent, 8, 1, "P=12 %"}, // 12.5 to the even neighbour
        {TJQProgressBar::ptProccent, 8, 3, "P=38 %"},
        {TJQProgressBar::ptProccent, 0, 3, "P=0 %"}, // no scale end
    };
    bar.setDPrecision(7);
    bar.setDDigits(2);
    bar.setDValue(12.5);
    for (const auto &c : cases) {
        // The scale is opened to 100 first so that the position is accepted, whatever end the
        // previous case left; the shorter end set afterwards does not move the position.
        bar.setMax(100);
        bar.setPosition(c.position);
        bar.setMax(c.max);
        bar.setText(c.kind);
        EXPECT_EQ(bar.positionText(), c.text);
    }
    // The error code replaces the whole text: neither the prefix nor the percent suffix of the
    // last case is kept.
    bar.setShowMyError(true);
    bar.setMyErrorCode("Ош41");
    EXPECT_EQ(bar.positionText(), "Ош41");
}

TEST_F(BarTest, TextIsDrawnCentredInTheFontColour)
{
    bar.resize(60, 20);
    // The position equals the middle, so no fill lies behind the text, and the colour test below
    // meets just background, frame, line and letters.
    bar.setPosition(10);
    bar.setFontColor(0x0000FF);
    bar.setShowPosText(true);
    const QImage img = paint();
    // Starting values that no pixel can have: right stays at -1 when nothing matches, which the
    // assertion after the loop catches.
    int left = img.width(), right = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y).red() > 200 && img.pixelColor(x, y).green() < 80) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_GE(right, 0) << "no text drawn";
    EXPECT_NEAR((left + right) / 2.0, 30, 3);
}

TEST_F(BarTest, NoScaleEndShowsNoFill)
{
    bar.resize(20, 6);
    bar.setShowBorder(false);
    bar.setPosition(3);
    // The position has to be set while the scale still ends at 20, since 3 would be refused on a
    // scale ending at 0.
    bar.setMax(0);
    const QImage img = paint();
    EXPECT_EQ(Line(img, 0, true), std::string(20, 'B'));
}

TEST(BarColours, SystemColoursComeFromThePalette)
{
    TJQProgressBar bar;
    EXPECT_EQ(ResolveColor(clBtnFace, bar.palette()), bar.palette().color(QPalette::Button));
    EXPECT_EQ(ResolveColor(clBtnShadow, bar.palette()), bar.palette().color(QPalette::Dark));
    EXPECT_EQ(ResolveColor(0x0000FF, bar.palette()), QColor(255, 0, 0));
    bar.resize(10, 4);
    bar.setShowPosText(false);
    // Position and middle are equal, so nothing is filled and pixel (2, 2) shows the background
    // colour that a new bar starts with.
    bar.setPosition(75);
    bar.setMidl(75);
    QImage img;
    bar.paintInto(img);
    EXPECT_EQ(img.pixelColor(2, 2), bar.palette().color(QPalette::Button));
}

TEST(BarColours, MulDivRoundsHalvesAwayFromZero)
{
    // 5 / 2 = 2.5 becomes 3 and -2.5 becomes -3, whichever operand has the sign, while 7 / 3 =
    // 2.33 goes down to 2. In the last case 2000000000 * 3 does not fit 32 bits, so the product
    // has to be formed in a wider type before the division.
    EXPECT_EQ(MulDiv(1, 5, 2), 3);
    EXPECT_EQ(MulDiv(5, 1, 2), 3);
    EXPECT_EQ(MulDiv(-1, 5, 2), -3);
    EXPECT_EQ(MulDiv(1, 5, -2), -3);
    EXPECT_EQ(MulDiv(7, 1, 3), 2);
    EXPECT_EQ(MulDiv(2000000000, 3, 4), 1500000000);
}

TEST(BarColours, ColorIndexRangeAndEnds)
{
    const QColor a(0, 128, 0), b(255, 255, 0);
    // The index counts from 1: with 5 steps, 1 gives the start colour and 5 the end colour. A
    // single step has no distance to divide by and gives the start colour.
    EXPECT_EQ(CalcColorIndex(a, b, 5, 1), a);
    EXPECT_EQ(CalcColorIndex(a, b, 5, 5), b);
    EXPECT_EQ(CalcColorIndex(a, b, 1, 1), a);
    // The two values just outside 1..5. An exception of another type is not caught here and fails
    // the test as well.
    for (int bad : {0, 6}) {
        try {
            CalcColorIndex(a, b, 5, bad);
            ADD_FAILURE() << "no range error for " << bad;
        } catch (const std::out_of_range &e) {
            EXPECT_STREQ(e.what(), "ColorIndex can't be less than 1 or greater than 5");
        }
    }
}
