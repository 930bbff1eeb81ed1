/*
 * Checks the numbered cursors before and after registration, including the fallback to the arrow
 * for an unknown number.
 */
#include "cursors.h"
#include "qtgtest.h"

#include <gtest/gtest.h>

TEST(Cursors, TwelveNumberedCursorsWithAGrabbingHandForPanning)
{
    // Empties the table first, so the arrow for number 3 is the fallback and not a registered
    // cursor.
    sx::ClearScreenCursors();
    EXPECT_EQ(sx::ScreenCursor(3).shape(), Qt::ArrowCursor); // nothing registered yet
    sx::RegisterScopixCursors();
    for (int n = 1; n <= 12; ++n) {
        EXPECT_TRUE(sx::HasScreenCursor(n)) << n;
        EXPECT_FALSE(sx::CursorResourceName(n).isEmpty()) << n;
    }
    EXPECT_EQ(sx::CursorResourceName(1), "CURSORINF");
    EXPECT_EQ(sx::CursorResourceName(11), "CURSORACWAIT");
    EXPECT_EQ(sx::ScreenCursor(sx::PanCursor).shape(), Qt::ClosedHandCursor);
    EXPECT_EQ(sx::ScreenCursor(1).shape(), Qt::BitmapCursor);
    EXPECT_FALSE(sx::ScreenCursor(1).pixmap().isNull());
    // 0 and 13 are the neighbours just outside the range 1 to 12.
    EXPECT_FALSE(sx::HasScreenCursor(0));
    EXPECT_FALSE(sx::HasScreenCursor(13));
    EXPECT_EQ(sx::ScreenCursor(13).shape(), Qt::ArrowCursor);
}
