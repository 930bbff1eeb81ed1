/*
 * Checks two things: the zoom rules as plain data, and wheel scrolling on a real scroll area. The
 * parameterised cases fill a TZoomState by hand, run ZoomRules and compare the enabled flags with
 * the scales asked for and reached. The fixture cases show a QScrollArea, pass hand-made wheel
 * events straight to ScrollByWheel and read the bar values back.
 */
#include "qtgtest.h"
#include "zoomactions.h"
#include "zoomrules.h"

#include <QCoreApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <gtest/gtest.h>

// Which zoom command is available at which scale, and the wheel over the scroll box.

using namespace scopix;

namespace {

struct RuleCase
{
    // Streamed into the comparisons that differ by case, so a failure names its row.
    const char *what;
    double scale;
    bool scaleable;
    bool bars;
    QSize mnemo; // scaled, as the control is now
    // Expected: enabled inc, dec, 100 %, fit; and the scales asked for and reached.
    const char *enabled;
    // Asks is the raw step result, Ends the scale after limiting: 2.4 + 0.5 asks 2.9 and ends at
    // 2.5. A decrease may even ask for a negative scale, as 0.012 - 0.5 = -0.488 does.
    double incAsks, incEnds, decAsks, decEnds;
};

class Rules : public ::testing::TestWithParam<RuleCase>
{
};

TEST_P(Rules, AvailabilityAndAskedScale)
{
    const RuleCase &c = GetParam();
    // The maximum scale and the step are not set here, so the expected 2.5 limit and 0.5 step rest
    // on the defaults of TZoomState.
    TZoomState s;
    s.HasMnemo = true;
    s.Scale = c.scale;
    s.Scaleable = c.scaleable;
    s.HBarVisible = s.VBarVisible = c.bars;
    s.Mnemo = c.mnemo;
    // The rows give the scaled size, so the original is worked back: 2400 x 1920 at 2.4 is 1000 x
    // 800. qRound absorbs the error of the floating-point division.
    s.Unscaled = QSize(qRound(c.mnemo.width() / c.scale), qRound(c.mnemo.height() / c.scale));
    s.Client = QSize(500, 400);
    // Equal to Client even in rows with visible bars. The 0.25 expected in the last two rows
    // matches 500 / 2000, the tighter ratio for an unscaled 2000 x 1000.
    s.Box = QSize(500, 400);
    const TZoomCommands r = ZoomRules(s);
    QString enabled;
    enabled += r.Inc.Enabled ? 'I' : '-';
    enabled += r.Dec.Enabled ? 'D' : '-';
    enabled += r.Real.Enabled ? 'R' : '-';
    enabled += r.BestFit.Enabled ? 'F' : '-';
    EXPECT_EQ(enabled, QString::fromLatin1(c.enabled)) << c.what;
    EXPECT_DOUBLE_EQ(r.Inc.Asks, c.incAsks) << c.what;
    EXPECT_NEAR(r.Inc.EndsAt, c.incEnds, 1e-9) << c.what;
    // The subtraction can leave a rounding error, hence a tolerance in place of DOUBLE_EQ.
    EXPECT_NEAR(r.Dec.Asks, c.decAsks, 1e-9) << c.what;
    EXPECT_NEAR(r.Dec.EndsAt, c.decEnds, 1e-9) << c.what;
    EXPECT_EQ(r.Real.Asks, 1.0);
    // 0 stands for a fit to the window, not for a real scale.
    EXPECT_EQ(r.BestFit.Asks, 0.0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Rules,
    ::testing::Values(
        RuleCase{"not scaleable: nothing", 1.5, false, true, {1500, 1200}, "----", 2, 2, 1, 1},
        RuleCase{"at the maximum no increase", 2.5, true, true, {2500, 2000}, "-DRF", 3, 2.5, 2, 2},
        RuleCase{"2.4 + 50 asks 2.9, limited to 2.5",
                 2.4,
                 true,
                 true,
                 {2400, 1920},
                 "IDRF",
                 2.9,
                 2.5,
                 1.9,
                 1.9},
        // Smaller both ways it can still be fitted (enlarged) to the window.
        RuleCase{"smaller at 1.0: increase and fit",
                 1.0,
                 true,
                 false,
                 {400, 300},
                 "I--F",
                 1.5,
                 1.5,
                 0.5,
                 1},
        RuleCase{"just fits at 1.0: only increase",
                 1.0,
                 true,
                 false,
                 {500, 400},
                 "I---",
                 1.5,
                 1.5,
                 0.5,
                 1},
        RuleCase{
            "fits one way only: no fit", 1.0, true, false, {400, 400}, "I---", 1.5, 1.5, 0.5, 1},
        RuleCase{
            "0.012: no decrease", 0.012, true, true, {24, 12}, "I-RF", 0.512, 0.512, -0.488, 0.25},
        RuleCase{"0.5 - 0.5 asks 0 and fits",
                 0.5,
                 true,
                 true,
                 {1000, 500},
                 "IDRF",
                 1.0,
                 1.0,
                 0.0,
                 0.25}));

struct Box : ::testing::Test
{
    QScrollArea area;
    // The area takes ownership in setWidget, so the fixture does not delete it.
    QWidget *content = new QWidget;
    void SetUp() override
    {
        area.resize(400, 300);
        area.setWidget(content);
    }
    void Content(int w, int h)
    {
        // The size must be set and the events processed before a wheel is sent: ScrollByWheel
        // looks at bar visibility, which the layout settles only once the area is shown.
        content->resize(w, h);
        area.show();
        QCoreApplication::processEvents();
    }
    QWheelEvent Wheel(int delta, Qt::KeyboardModifiers mods)
    {
        return QWheelEvent(QPointF(10, 10), area.viewport()->mapToGlobal(QPointF(10, 10)), QPoint(),
                           QPoint(0, delta), Qt::NoButton, mods, Qt::NoScrollPhase, false);
    }
};

} // namespace

// 120 × 2.0 = 240, so the bar goes from 500 to 260 and back. The content is far taller than the
// area, so the range limits do not interfere.
TEST_F(Box, OneNotchAtScaleTwoMovesTwoHundredFortyPixels)
{
    Content(2000, 2000);
    area.verticalScrollBar()->setValue(500);
    QWheelEvent away = Wheel(120, Qt::NoModifier);
    EXPECT_TRUE(ScrollByWheel(area, away, 2.0));
    EXPECT_TRUE(away.isAccepted());
    EXPECT_EQ(area.verticalScrollBar()->value(), 260);
    QWheelEvent towards = Wheel(-120, Qt::NoModifier);
    ScrollByWheel(area, towards, 2.0);
    EXPECT_EQ(area.verticalScrollBar()->value(), 500);
    // Rounded half to even: 60 × 1.25 = 75, 3 × 0.5 = 1.5 → 2.
    QWheelEvent small = Wheel(3, Qt::NoModifier);
    ScrollByWheel(area, small, 0.5);
    EXPECT_EQ(area.verticalScrollBar()->value(), 498);
    QWheelEvent sideways = Wheel(120, Qt::ControlModifier);
    area.horizontalScrollBar()->setValue(300);
    ScrollByWheel(area, sideways, 1.0);
    EXPECT_EQ(area.horizontalScrollBar()->value(), 180);
    EXPECT_EQ(area.verticalScrollBar()->value(), 498);
}

// Content 200 wide fits the 400 wide area, so there is no horizontal bar. The vertical bar must
// not be used in its place.
TEST_F(Box, CtrlWithoutAHorizontalBarLeavesTheEventUnhandled)
{
    Content(200, 2000);
    ASSERT_FALSE(area.horizontalScrollBar()->isVisible());
    area.verticalScrollBar()->setValue(100);
    QWheelEvent e = Wheel(120, Qt::ControlModifier);
    EXPECT_FALSE(ScrollByWheel(area, e, 1.0));
    EXPECT_FALSE(e.isAccepted());
    EXPECT_EQ(area.verticalScrollBar()->value(), 100);
}
