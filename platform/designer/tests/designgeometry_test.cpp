/*
 * Checks the designer's geometry functions with plain numbers; no widgets or application are
 * needed. Handles and dragged edges are reckoned from outer edges, that is x + width and y +
 * height, one more than QRect::right() and bottom(). Expected rectangles follow from moving an
 * edge, snapping it and then applying the minimum size of 1 pixel.
 */
#include "designgeometry.h"

#include <gtest/gtest.h>

using namespace scopix;

using namespace scopix::design;

TEST(DesignGeometry, SnapValueAndStepFloor)
{
    EXPECT_EQ(clampStep(0), 1);
    EXPECT_EQ(clampStep(-5), 1);
    EXPECT_EQ(snapValue(37, 10), 40);
    EXPECT_EQ(snapValue(34, 10), 30);
    EXPECT_EQ(snapValue(35, 10), 40);
    EXPECT_EQ(snapValue(-3, 8), 0);
    // Exactly half a step goes away from zero, so -4 gives -8, while -3 is nearer to 0.
    EXPECT_EQ(snapValue(-4, 8), -8);
    EXPECT_EQ(snapValue(7, 0), 7); // a step below 1 counts as 1
}

TEST(DesignGeometry, HandleAtCornersEdgesAndTinyControls)
{
    const QRect r(20, 20, 60, 40); // outer edges x 20..80, y 20..60
    EXPECT_EQ(handleAt(r, {20, 20}), Handle::TopLeft);
    EXPECT_EQ(handleAt(r, {50, 20}), Handle::Top);
    EXPECT_EQ(handleAt(r, {80, 20}), Handle::TopRight);
    EXPECT_EQ(handleAt(r, {81, 40}), Handle::Right);
    // The last pixel of the square centred on (80, 60), which reaches two pixels to each side. By
    // the same reckoning x = 83 below is just outside the right handle.
    EXPECT_EQ(handleAt(r, {82, 62}), Handle::BottomRight);
    EXPECT_EQ(handleAt(r, {50, 60}), Handle::Bottom);
    EXPECT_EQ(handleAt(r, {18, 60}), Handle::BottomLeft);
    EXPECT_EQ(handleAt(r, {20, 40}), Handle::Left);
    EXPECT_EQ(handleAt(r, {50, 40}), Handle::None);
    EXPECT_EQ(handleAt(r, {83, 40}), Handle::None);
    // All squares of a 1-pixel control overlap: the bottom right wins.
    EXPECT_EQ(handleAt(QRect(10, 10, 1, 1), {11, 11}), Handle::BottomRight);
}

struct ResizeCase
{
    const char *name;
    Handle handle;
    QPoint delta;
    Grid grid;
    QRect expected;
};

TEST(DesignGeometry, ResizedByEveryHandleWithSnapAndFloor)
{
    const QRect start(20, 20, 60, 40);
    const Grid free;
    const Grid ten{true, 10, 10};
    // A handle ignores the part of the offset across its direction, as the 7 in the "top" row
    // shows. In "top left snaps" the left edge goes 14 → 10 and the top 23 → 20, giving 70 × 40.
    // In the last row the right edge goes 80 - 58 = 22 → 20, onto the left edge, so the 1-pixel
    // minimum has to be applied after snapping.
    const ResizeCase cases[] = {
        {"top left", Handle::TopLeft, {-5, -3}, free, QRect(15, 17, 65, 43)},
        {"top", Handle::Top, {7, 4}, free, QRect(20, 24, 60, 36)},
        {"top right", Handle::TopRight, {5, -2}, free, QRect(20, 18, 65, 42)},
        {"right", Handle::Right, {10, 9}, free, QRect(20, 20, 70, 40)},
        {"bottom right", Handle::BottomRight, {10, 5}, free, QRect(20, 20, 70, 45)},
        {"bottom", Handle::Bottom, {3, -10}, free, QRect(20, 20, 60, 30)},
        {"bottom left", Handle::BottomLeft, {4, 4}, free, QRect(24, 20, 56, 44)},
        {"left", Handle::Left, {-20, 0}, free, QRect(0, 20, 80, 40)},
        {"left past right keeps 1 px", Handle::Left, {100, 0}, free, QRect(79, 20, 1, 40)},
        {"right past left keeps 1 px", Handle::Right, {-200, 0}, free, QRect(20, 20, 1, 40)},
        {"top past bottom keeps 1 px", Handle::Top, {0, 90}, free, QRect(20, 59, 60, 1)},
        {"bottom past top keeps 1 px", Handle::Bottom, {0, -41}, free, QRect(20, 20, 60, 1)},
        {"right edge snaps", Handle::Right, {13, 0}, ten, QRect(20, 20, 70, 40)},
        {"top left snaps", Handle::TopLeft, {-6, 3}, ten, QRect(10, 20, 70, 40)},
        {"snapped onto the other edge keeps 1 px",
         Handle::Right,
         {-58, 0},
         ten,
         QRect(20, 20, 1, 40)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(resized(start, c.handle, c.delta, c.grid), c.expected) << c.name;
}

TEST(DesignGeometry, SnappedMoveLandsTheAnchorOnTheGrid)
{
    EXPECT_EQ(snappedMove({20, 20}, {17, 4}, Grid{}), QPoint(17, 4));
    EXPECT_EQ(snappedMove({20, 20}, {17, 4}, Grid{true, 10, 10}), QPoint(20, 0));
    // Even without any mouse offset an anchor off the grid is pulled onto it: 23 → 20 gives -3 and
    // 21 → 24 gives 3.
    EXPECT_EQ(snappedMove({23, 21}, {0, 0}, Grid{true, 10, 8}), QPoint(-3, 3));
    // Steps of 0 count as 1, so snapping leaves the offset as it is.
    EXPECT_EQ(snappedMove({23, 21}, {1, 1}, Grid{true, 0, 0}), QPoint(1, 1));
}
