/*
 * Checks the group frame at three levels. Pure functions come first: the rectangle round the
 * selected controls, the places of its handles and the strips of the drag band. Then a TGroupFrame
 * is driven by press, move and release, and the objects' bounds, their pixels and the undo step
 * are compared with worked values. The last part calls the width and height changes directly. In
 * GroupFrameTest, Build has to run before frame is used, since the pointer is empty until then.
 */
#include "editfixture.h"
#include "groupframehandles.h"
#include "groupresize.h"

#include "qtgtest.h"

#include <QMouseEvent>

using namespace scopix;

// The group frame: its rectangle and handles, a handle drag turned into the
// objects' bounds and one undo step, and the width and height changes.

using namespace etest;
using namespace scopix::edit;

namespace {

TEST(GroupFrameMaths, FrameOfTheSelection)
{
    EXPECT_EQ(GroupFrameOf({}), OffScreenFrame);
    EXPECT_EQ(GroupFrameOf({QRect(5, 5, 10, 10)}), OffScreenFrame);
    // Right and bottom are exclusive, x + width and y + height: 40 + 20 = 60 and 15 + 10 = 25,
    // where QRect::right() would give 59.
    EXPECT_EQ(GroupFrameOf({QRect(10, 10, 20, 10), QRect(40, 15, 20, 10)}),
              (TFrame{10, 10, 60, 25}));
    // Two controls 0 pixels high on one line: the frame is still 1 pixel high.
    EXPECT_EQ(GroupFrameOf({QRect(10, 10, 20, 0), QRect(40, 10, 20, 0)}), (TFrame{10, 10, 60, 11}));
}

TEST(GroupFrameMaths, HandlesCentredOnTheirPointsAndHiddenPastTheMnemo)
{
    const TFrame f{10, 10, 60, 20};
    // A corner handle is 7 × 7 and starts 3 pixels before its point, so 10 gives 7. A side handle
    // is 5 pixels across its edge and starts 2 before it, so the right edge 60 gives 58. The
    // middle of 10 and 60 is 35, which puts the top handle at 32.
    struct Case
    {
        int tag;
        QRect rect;
    } cases[] = {{LeftTop, {7, 7, 7, 7}},       {CenterTop, {32, 8, 7, 5}},
                 {RightTop, {57, 7, 7, 7}},     {RightCenter, {58, 12, 5, 7}},
                 {RightBottom, {57, 17, 7, 7}}, {CenterBottom, {32, 18, 7, 5}},
                 {LeftBottom, {7, 17, 7, 7}},   {LeftCenter, {8, 12, 5, 7}}};
    for (const Case &c : cases) {
        // The scroll offset is taken off the place: with (2, 1) the left top handle goes from (7,
        // 7) to (5, 6).
        const THandlePlace p = PlaceHandle(c.tag, f, QPoint(2, 1), QSize(100, 100));
        EXPECT_EQ(p.Rect, c.rect.translated(-2, -1)) << c.tag;
        EXPECT_TRUE(p.Visible) << c.tag;
    }
    // The right edge may touch the mnemo's, the bottom edge may not.
    EXPECT_TRUE(PlaceHandle(RightCenter, f, {}, QSize(63, 100)).Visible);
    // The handle spans 58 to 63, so a width of 62 cuts it off by a pixel and hides it.
    EXPECT_FALSE(PlaceHandle(RightCenter, f, {}, QSize(62, 100)).Visible);
    EXPECT_FALSE(PlaceHandle(CenterBottom, f, {}, QSize(100, 23)).Visible);
    EXPECT_TRUE(PlaceHandle(CenterBottom, f, {}, QSize(100, 24)).Visible);
}

TEST(GroupFrameMaths, BandLiesOutsideTheFrameInEitherOrientation)
{
    // The order is top, right, bottom, left. A frame with its corners swapped, as after dragging a
    // handle past the opposite edge, must give the same strips.
    const std::array<QRect, 4> band{QRect(10, 9, 50, 1), QRect(60, 10, 1, 10), QRect(10, 20, 50, 1),
                                    QRect(9, 10, 1, 10)};
    EXPECT_EQ(BandRects({10, 10, 60, 20}), band);
    EXPECT_EQ(BandRects({60, 20, 10, 10}), band);
}

class GroupFrameTest : public EditTest
{
protected:
    void SetUp() override
    {
        EditTest::SetUp();
        OpenABC(false);
    }
    // Zoom is set before the frame is made, so its first Update measures controls that are already
    // scaled. FrameDrag has its scroll and snapping in place by then too.
    void Build(double zoom)
    {
        if (zoom != 1.0)
            mnemo->SetScale(zoom);
        Select({QStringLiteral("A"), QStringLiteral("B")});
        frame = std::make_unique<TGroupFrame>(host, &client);
        frame->Update();
    }
    QRectF BoundsOf(const char *name) const { return ByName(QString::fromLatin1(name))->Bounds(); }
    QString LastCaption() const
    {
        TUndoList &u = mnemo->UndoList();
        return u.isEmpty() ? QString() : u.GetItem(u.count() - 1)->Caption;
    }
    int BandStrips() const
    {
        return int(mnemo->findChildren<QWidget *>(QStringLiteral("GroupFrameBand")).size());
    }

    QWidget client;
    std::unique_ptr<TGroupFrame> frame;
};

struct Drag
{
    // Becomes the end of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char *name;
    double zoom;
    int tag;
    QPoint delta;
    // With Alt each axis takes its own factor; without it the height follows the width.
    // RightBottom by (20, 10) at zoom 2 gives 120 / 100 = 1.2 and 30 / 20 = 1.5, hence 24 × 15
    // units.
    bool alt;
    // Snapping rounds the dragged edge in mnemo coordinates, so scrolling must not shift it: 10 +
    // 5 = 15 goes to 17, and 60 + 3 = 63 goes to 64. The second makes the frame 54 wide, factor
    // 1.08, so widths are 21.6 and B starts at 10 + 32.4 = 42.4.
    bool snap;
    QPoint scroll;
    QRectF a, b; // A's and B's bounds after the drag
    const char *caption;
};

class FrameDrag : public GroupFrameTest, public ::testing::WithParamInterface<Drag>
{
};

TEST_P(FrameDrag, MovesAndScalesTheBlockAndUndoRestoresIt)
{
    const Drag &d = GetParam();
    scopix::Settings().SnapToGrid = d.snap;
    host.scroll = d.scroll;
    Build(d.zoom);
    const QRectF a0 = BoundsOf("A"), b0 = BoundsOf("B");
    const QPoint press(frame->Handle(d.tag)->width() / 2, frame->Handle(d.tag)->height() / 2);
    frame->HandleMouseDown(d.tag, press);
    EXPECT_EQ(BandStrips(), 4);
    frame->HandleMouseMove(press + d.delta, d.alt);
    frame->HandleMouseUp(false);

    EXPECT_EQ(BandStrips(), 0);
    // QRectF compares with a small tolerance, so values such as 42.8 match in spite of rounding
    // errors in the scaling.
    EXPECT_EQ(BoundsOf("A"), d.a);
    EXPECT_EQ(BoundsOf("B"), d.b);
    EXPECT_EQ(BoundsOf("C"), QRectF(20, 15, 20, 10)); // not selected
    EXPECT_EQ(LastCaption(), QString::fromUtf8(d.caption));
    ASSERT_EQ(mnemo->UndoList().count(), *d.caption ? 1 : 0);
    for (const char *n : {"A", "B"}) {
        const QRectF b = BoundsOf(n);
        const QRect pixels = ByName(QString::fromLatin1(n))->Control()->geometry();
        // Pixels must follow from the unscaled bounds: at zoom 1 a left of 42.8 is shown at 43 and
        // a width of 17.2 as 17, while the bounds keep their fractions.
        EXPECT_EQ(pixels.x(), sx::RoundHalfEven(b.left() * d.zoom)) << n;
        EXPECT_EQ(pixels.width(), std::max(1, sx::RoundHalfEven(b.width() * d.zoom))) << n;
    }
    if (*d.caption) {
        ASSERT_TRUE(UndoActionExecute(host));
        EXPECT_EQ(BoundsOf("A"), a0);
        EXPECT_EQ(BoundsOf("B"), b0);
    }
}

// The opposite edge stays put, and one factor per axis scales sizes and offsets alike. LeftTop by
// 10 leaves 40 of 50, factor 0.8: widths are 16, B starts at 20 + 30 × 0.8 = 44, and without Alt
// the height drops to 8, so the top is 12. RightCenter by -60 ends at 0, left of the fixed edge
// 10; the frame becomes 0 to 10, factor 0.2, and the objects keep their order, at 0 and 6. The
// caption names the position as well when the left or top edge moved.
INSTANTIATE_TEST_SUITE_P(Handles, FrameDrag,
                         ::testing::Values(
                             // Frame A+B: (10, 10)-(60, 20) at zoom 1.
                             Drag{"LeftTopKeepsAspect",
                                  1,
                                  LeftTop,
                                  {10, 1},
                                  false,
                                  false,
                                  {},
                                  {20, 12, 16, 8},
                                  {44, 12, 16, 8},
                                  "Изменение положения и размеров группы объектов"},
                             Drag{"LeftTopAltOnlyWidth",
                                  1,
                                  LeftTop,
                                  {10, 0},
                                  true,
                                  false,
                                  {},
                                  {20, 10, 16, 10},
                                  {44, 10, 16, 10},
                                  "Изменение положения и размеров группы объектов"},
                             Drag{"RightCentrePastLeftEdge",
                                  1,
                                  RightCenter,
                                  {-60, 0},
                                  false,
                                  false,
                                  {},
                                  {0, 10, 4, 10},
                                  {6, 10, 4, 10},
                                  "Изменение положения и размеров группы объектов"},
                             Drag{"EndsWhereItBegan",
                                  1,
                                  RightBottom,
                                  {0, 0},
                                  false,
                                  false,
                                  {},
                                  {10, 10, 20, 10},
                                  {40, 10, 20, 10},
                                  ""},
                             // Scrolled by 5: the left handle lands on 8n + 1, the right one on 8n
                             // of the mnemo, where the grid is painted.
                             Drag{"SnapLeftScrolled",
                                  1,
                                  LeftCenter,
                                  {5, 0},
                                  false,
                                  true,
                                  {5, 0},
                                  {17, 10, 17.2, 10},
                                  {42.8, 10, 17.2, 10},
                                  "Изменение положения и размеров группы объектов"},
                             Drag{"SnapRightScrolled",
                                  1,
                                  RightCenter,
                                  {3, 0},
                                  false,
                                  true,
                                  {5, 0},
                                  {10, 10, 21.6, 10},
                                  {42.4, 10, 21.6, 10},
                                  "Изменение ширины группы объектов"},
                             // Zoom 2: frame (20, 20)-(120, 40); both sizes in one step.
                             Drag{"RightBottomAltAtZoomTwo",
                                  2,
                                  RightBottom,
                                  {20, 10},
                                  true,
                                  false,
                                  {},
                                  {10, 10, 24, 15},
                                  {46, 10, 24, 15},
                                  "Изменение размеров группы объектов"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(GroupFrameTest, EscapeAndASecondPressLeaveNoBandAndNoChange)
{
    Build(1);
    frame->HandleMouseDown(RightBottom, QPoint(3, 3));
    frame->HandleMouseDown(LeftTop, QPoint(3, 3)); // ignored
    EXPECT_EQ(BandStrips(), 4);
    // This move would have widened the frame by 20. Escape drops it, and the release that still
    // follows must find no drag to finish.
    frame->HandleMouseMove(QPoint(23, 13), false);
    frame->HandleMouseUp(true); // Escape
    EXPECT_FALSE(frame->Dragging());
    EXPECT_EQ(BandStrips(), 0);
    frame->HandleMouseUp(false); // the button let go after the Escape
    EXPECT_EQ(BoundsOf("A"), QRectF(10, 10, 20, 10));
    EXPECT_EQ(BoundsOf("B"), QRectF(40, 10, 20, 10));
    EXPECT_TRUE(mnemo->UndoList().isEmpty());
    EXPECT_FALSE(mnemo->Modified());
}

TEST_F(GroupFrameTest, TheHandleWidgetCarriesTheDrag)
{
    Build(1);
    TFrameHandle *h = frame->Handle(RightCenter);
    EXPECT_TRUE(h->isVisibleTo(&client));
    EXPECT_EQ(h->cursor().shape(), Qt::SizeHorCursor);
    // Qt gives a move no button of its own and leaves the released button out of the pressed ones,
    // so the events are built that way here.
    const auto send = [h](QEvent::Type type, QPoint p, Qt::MouseButtons buttons) {
        QMouseEvent e(type, p, h->mapToGlobal(p),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(h, &e);
    };
    send(QEvent::MouseButtonPress, {2, 3}, Qt::LeftButton);
    send(QEvent::MouseMove, {12, 3}, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {12, 3}, Qt::NoButton);
    // The right edge goes from 60 to 70, factor 60 / 50 = 1.2: B starts at 10 + 30 × 1.2 = 46 and
    // is 24 wide, which ends at the 70 that Update then measures.
    EXPECT_EQ(BoundsOf("B"), QRectF(46, 10, 24, 10));
    EXPECT_TRUE(host.log.contains(QStringLiteral("frame")));
    frame->Update();
    EXPECT_EQ(frame->Frame(), (TFrame{10, 10, 70, 20}));
}

TEST_F(GroupFrameTest, FewerThanTwoSelectedShowNoHandles)
{
    Build(1);
    Select({QStringLiteral("A")});
    frame->Update();
    EXPECT_EQ(frame->Frame(), OffScreenFrame);
    for (int tag = 1; tag <= 8; ++tag)
        EXPECT_FALSE(frame->Handle(tag)->isVisibleTo(&client)) << tag;
}

struct Resize
{
    const char *name;
    bool width;
    int delta;
    bool both;
    QRectF a, b;
    const char *caption; // empty: no step
};

class GroupResize : public GroupFrameTest, public ::testing::WithParamInterface<Resize>
{
};

TEST_P(GroupResize, ScalesFromTheLeftOrTopEdge)
{
    const Resize &r = GetParam();
    Build(1);
    const bool changed = r.width ? ResizeGroupWidth(host, r.delta, r.both, true)
                                 : ResizeGroupHeight(host, r.delta, r.both, true);
    // A's rectangle alone tells whether a change is expected, since each case that resizes the
    // group also resizes A. The result is true even where no step is recorded, as in HeightOfBoth.
    EXPECT_EQ(changed, r.a != QRectF(10, 10, 20, 10));
    EXPECT_EQ(BoundsOf("A"), r.a);
    EXPECT_EQ(BoundsOf("B"), r.b);
    EXPECT_EQ(LastCaption(), QString::fromUtf8(r.caption));
    for (const char *n : {"A", "B"}) {
        const QSize s = ByName(QString::fromLatin1(n))->Control()->size();
        EXPECT_GE(s.width(), 1) << n;
        EXPECT_GE(s.height(), 1) << n;
    }
    if (*r.caption) {
        ASSERT_TRUE(UndoActionExecute(host));
        EXPECT_EQ(BoundsOf("A"), QRectF(10, 10, 20, 10));
        EXPECT_EQ(BoundsOf("B"), QRectF(40, 10, 20, 10));
    }
}

// The left or top edge stays, and sizes and offsets share a factor: 50 + 50 gives 2, so B's offset
// goes from 30 to 60 and it starts at 70. With -49 one pixel of 50 is left, factor 0.02, and B
// starts at 10 + 0.6. With -50 nothing would be left, so the change is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, GroupResize,
    ::testing::Values(
        Resize{"WidthDoubled",
               true,
               50,
               false,
               {10, 10, 40, 10},
               {70, 10, 40, 10},
               "Изменение ширины группы объектов"},
        Resize{"WidthToNothing", true, -50, false, {10, 10, 20, 10}, {40, 10, 20, 10}, ""},
        // 20 × 0.02 is 0.4: the unscaled width stays, the control keeps 1 pixel.
        Resize{"WidthFloor",
               true,
               -49,
               false,
               {10, 10, 0.4, 10},
               {10.6, 10, 0.4, 10},
               "Изменение ширины группы объектов"},
        Resize{"HeightDoubled",
               false,
               10,
               false,
               {10, 10, 20, 20},
               {40, 10, 20, 20},
               "Изменение высоты группы объектов"},
        Resize{"HeightFloor",
               false,
               -9,
               false,
               {10, 10, 20, 1},
               {40, 10, 20, 1},
               "Изменение высоты группы объектов"},
        // In a change of both sizes only the width records.
        Resize{"HeightOfBoth", false, 10, true, {10, 10, 20, 20}, {40, 10, 20, 20}, ""}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
