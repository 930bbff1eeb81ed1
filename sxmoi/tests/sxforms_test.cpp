// The shared dialog behaviour: transparency from the program's settings and
// dragging by any free point.

#include "sxforms.h"

#include "qtgtest.h"

#include <QDialog>
#include <QFrame>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

TEST(DialogTransparency, FollowsTheSettingsWhenAvailable)
{
    // Opacity is the value divided by 255 when blending is on, and 1.0 when it is off. When the
    // setting is not available the dialog must keep what it had.
    const struct
    {
        bool available, alphaBlend;
        std::uint8_t value;
        double opacity;
    } cases[] = {
        {true, true, 255, 1.0},
        {true, true, 128, 128 / 255.0},
        {true, false, 128, 1.0},
        {false, true, 128, 0.5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.available << c.alphaBlend << int(c.value));
        QDialog d;
        // A start value other than 1.0 makes an untouched dialog distinguishable from one reset to
        // opaque.
        d.setWindowOpacity(0.5);
        sx::SetWindowOpacityAvailable(c.available);
        DialogTransparencyHook(&d, c.alphaBlend, c.value);
        EXPECT_NEAR(d.windowOpacity(), c.opacity, 0.01);
    }
    // The flag is shared by the whole program, so it is put back for the tests that follow. The
    // null dialog below only has to be tolerated.
    sx::SetWindowOpacityAvailable(true);
    DialogTransparencyHook(nullptr, true, 1);
}

TEST(DragByFreePoint, MovesTheDialogFromItsSurfaceButNotFromAControl)
{
    QDialog d;
    d.resize(200, 150);
    auto *panel = new QFrame(&d);
    panel->setGeometry(10, 10, 100, 60);
    auto *button = new QPushButton("OK", &d);
    button->setGeometry(120, 100, 70, 25);
    DragByFreePoint(&d);
    d.move(100, 100);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));

    // Returns how far the dialog itself moved, whichever widget received the mouse events.
    const auto drag = [&](QWidget *w, QPoint from, QPoint by) {
        const QPoint start = d.pos();
        QTest::mousePress(w, Qt::LeftButton, {}, from);
        // The event is built by hand so that it carries the held left button and a global
        // position, taken before the dialog moves.
        QMouseEvent move(QEvent::MouseMove, QPointF(from + by), QPointF(w->mapToGlobal(from + by)),
                         Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(w, &move);
        QTest::mouseRelease(w, Qt::LeftButton, {}, from + by);
        return d.pos() - start;
    };
    EXPECT_EQ(drag(&d, {150, 20}, {30, 15}), QPoint(30, 15)) << "free surface";
    EXPECT_EQ(drag(panel, {20, 20}, {-10, 5}), QPoint(-10, 5)) << "a panel takes no press";
    // The press belongs to the button, so the same gesture must leave the dialog where it was.
    EXPECT_EQ(drag(button, {10, 10}, {40, 40}), QPoint(0, 0)) << "a button keeps its press";
}
