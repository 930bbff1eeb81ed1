/*
 * Drives a Designer through simulated mouse, key, help and drag events and checks selection,
 * widget bounds and callback counts. The fixture builds a small window, puts the designer on root,
 * and sends input to the designer's surface, which lies exactly over root, so event points are
 * root coordinates. Two callbacks feed the counters changes and modified, which tests compare with
 * the number of gestures made; several tests reset a counter after their preparing clicks. Steps
 * within a test build on each other, so reordering them or altering the fixture's geometry
 * invalidates later expected values.
 */
#include "designer.h"
#include "qtgtest.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <memory>

using namespace scopix;

namespace {

// A window holding the root at (10, 10); the root holds, bottom first:
// a (20,20 60×40), b (200,20 60×40), c (50,100 80×50, with a label child),
// d (a disabled button over the bottom right of c), hidden, skipped (not designable).
class DesignerTest : public ::testing::Test
{
protected:
    // The children are made in z-order before the designer is activated, and the counting
    // callbacks are set after activation, so the counters start at zero for the test body.
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        window->resize(440, 340);
        root = new QWidget(window.get());
        root->setObjectName("root");
        root->setGeometry(10, 10, 400, 300);
        root->setAutoFillBackground(true);
        QPalette pal = root->palette();
        pal.setColor(QPalette::Window, QColor(200, 220, 240));
        root->setPalette(pal);
        a = make("a", {20, 20, 60, 40});
        b = make("b", {200, 20, 60, 40});
        c = make("c", {50, 100, 80, 50});
        auto *label = new QLabel("label", c);
        label->setObjectName("label");
        // In root coordinates the label covers x 55..94 and y 105..124, so a click at (60, 110)
        // hits the label rather than bare c.
        label->setGeometry(5, 5, 40, 20);
        d = new QPushButton("d", root);
        d->setObjectName("d");
        // The overlap with c is x 110..129, y 130..149; the point (120, 140) used by the tests
        // lies in both controls.
        d->setGeometry(110, 130, 60, 30);
        d->setEnabled(false);
        hidden = make("hidden", {300, 200, 40, 40});
        hidden->hide();
        skipped = make("skipped", {300, 100, 40, 40});
        skipped->setProperty("skip", true);

        // An unset property converts to false, so only widgets that carry skip = true are refused.
        designer = std::make_unique<Designer>(
            [](const QWidget *w) { return !w->property("skip").toBool(); });
        designer->setDesignControl(root);
        designer->setActive(true);
        designer->OnChangeSelection = [this] { ++changes; };
        designer->OnModified = [this] { ++modified; };
        window->show();
        window->activateWindow();
        // Keyboard focus needs an active window, so the wait comes before setFocus(). A failure
        // here is fatal, and the test body does not run.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        s = designer->surface();
        s->setFocus();
    }

    // The new frame becomes the top-most child of root, so the order of the calls is the z-order.
    // The parent owns it.
    QWidget *make(const char *name, const QRect &r)
    {
        auto *w = new QFrame(root);
        w->setObjectName(name);
        w->setFrameShape(QFrame::Box);
        w->setAutoFillBackground(true);
        w->setGeometry(r);
        return w;
    }

    // Names in selection order, not z-order, so comparisons also check the order in which controls
    // joined.
    QStringList selected() const
    {
        QStringList out;
        for (QWidget *w : designer->selection().items())
            out << w->objectName();
        return out;
    }

    void click(const QPoint &p, Qt::KeyboardModifiers mods = {})
    {
        QTest::mouseClick(s, Qt::LeftButton, mods, p);
    }

    // Press, a few moves on the way, release.
    void drag(const QPoint &from, const QPoint &to, Qt::KeyboardModifiers mods = {})
    {
        QTest::mousePress(s, Qt::LeftButton, mods, from);
        // The fourth move lands exactly on the target, so the last position seen before the
        // release equals the release point. The modifiers go with the press and the release only.
        for (int i = 1; i <= 4; ++i)
            QTest::mouseMove(s, from + (to - from) * i / 4);
        QTest::mouseRelease(s, Qt::LeftButton, mods, to);
    }

    // Saves a picture of the whole window to the folder in SCOPIX_TEST_WORK, or to the temporary
    // folder when that is unset.
    void grab(const QString &name)
    {
        const QString dir = qEnvironmentVariable("SCOPIX_TEST_WORK", QDir::tempPath());
        window->grab().save(dir + "/" + name + ".png");
    }

    // Members are destroyed in reverse order, so the designer goes before the window and its
    // widgets. Keep window declared ahead of designer.
    std::unique_ptr<QWidget> window;
    QWidget *root = nullptr;
    QWidget *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr;
    QWidget *hidden = nullptr, *skipped = nullptr;
    std::unique_ptr<Designer> designer;
    DesignSurface *s = nullptr;
    int changes = 0;
    int modified = 0;
};

} // namespace

TEST_F(DesignerTest, SurfaceCoversTheRootAndFollowsIt)
{
    EXPECT_TRUE(s->isVisible());
    EXPECT_EQ(s->parentWidget(), window.get());
    EXPECT_EQ(s->geometry(), root->geometry());
    // Window point (30, 30) is root point (20, 20), the top left pixel of a. Getting s here means
    // the surface lies above the controls.
    EXPECT_EQ(window->childAt(30, 30), s); // over a
    root->move(30, 40);
    EXPECT_EQ(s->geometry(), root->geometry());
    designer->setDesignControlVisible(false);
    EXPECT_FALSE(s->isVisible());
    designer->setDesignControlVisible(true);
    EXPECT_TRUE(s->isVisible());
    // Raising root would put it above its sibling s; the surface has to come back on top. With
    // root now at (30, 40), window point (50, 60) is again the corner of a.
    root->raise();
    EXPECT_EQ(window->childAt(50, 60), s);
}

// The main window holds the root in a scroll box.
TEST_F(DesignerTest, RootInAScrollAreaKeepsItsSurfaceWhenScrolled)
{
    QScrollArea area(window.get());
    area.setGeometry(0, 0, 200, 150);
    // The scroll area takes ownership of root, so root is destroyed with area at the end of the
    // test, while the designer still exists.
    area.setWidget(root); // a new parent: the surface moves along
    area.show();
    ASSERT_TRUE(designer->isActive());
    EXPECT_EQ(s->parentWidget(), area.viewport());
    area.horizontalScrollBar()->setValue(150);
    area.verticalScrollBar()->setValue(5);
    EXPECT_EQ(s->geometry(), root->geometry());
    EXPECT_EQ(root->pos(), QPoint(-150, -5));
    // Viewport point (60, 25) plus the scroll offset (150, 5) is root point (210, 30), which lies
    // on b.
    EXPECT_EQ(area.viewport()->childAt(60, 25), s);
    click({210, 30}); // root coordinates: b
    EXPECT_EQ(selected(), QStringList{"b"});
}

TEST_F(DesignerTest, ClicksSelect)
{
    struct Step
    {
        const char *what;
        QPoint at;
        Qt::KeyboardModifiers mods;
        QStringList expected;
    };
    // Each row starts from the selection the previous one left. The last row shows that pressing
    // the background reduces {root, a} to root alone, although root is already selected; a
    // selected control would have kept the list.
    const Step steps[] = {
        {"a alone", {30, 30}, {}, {"a"}},
        {"b alone", {210, 30}, {}, {"b"}},
        {"shift adds", {30, 30}, Qt::ShiftModifier, {"b", "a"}},
        {"selected control keeps a multiple selection", {30, 30}, {}, {"b", "a"}},
        {"shift removes", {210, 30}, Qt::ShiftModifier, {"a"}},
        {"background is the root", {350, 250}, {}, {"root"}},
        {"a child widget counts as its control", {60, 110}, {}, {"c"}},
        {"disabled control, top-most over c", {120, 140}, {}, {"d"}},
        {"hidden control is background", {310, 210}, {}, {"root"}},
        {"shift on a control beside the root", {30, 30}, Qt::ShiftModifier, {"root", "a"}},
        {"a not designable widget is background", {310, 110}, {}, {"root"}},
    };
    int expectedChanges = 0;
    QStringList before;
    for (const auto &step : steps) {
        click(step.at, step.mods);
        EXPECT_EQ(selected(), step.expected) << step.what;
        // A row that leaves the list as it was must not fire. The eleven rows therefore give ten
        // changes, the fourth being the silent one.
        if (step.expected != before)
            ++expectedChanges;
        EXPECT_EQ(changes, expectedChanges) << step.what;
        before = step.expected;
    }
    EXPECT_EQ(modified, 0);
    EXPECT_EQ(designer->controlAt({120, 140}), d);
    // The background gives null here, although a click on it selects root.
    EXPECT_EQ(designer->controlAt({5, 5}), nullptr);
}

TEST_F(DesignerTest, RightPressKeepsTheSelectionAndStoresThePointBeforeThePopUp)
{
    QMenu menu;
    menu.addAction("item");
    QPoint seen;
    // The point is read while the menu is about to show, so storing it after opening the menu
    // would fail the check below.
    QObject::connect(&menu, &QMenu::aboutToShow, [&] { seen = designer->popupPoint(); });
    designer->setPopupMenu(&menu);
    click({30, 30});
    click({210, 30}, Qt::ShiftModifier);
    changes = 0;
    // The point lies on c, which is not selected, yet a and b stay selected. The menu has to open
    // without blocking, since the checks below run while it is visible.
    QTest::mouseClick(s, Qt::RightButton, {}, {60, 120});
    EXPECT_EQ(selected(), (QStringList{"a", "b"}));
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(seen, s->mapToGlobal(QPoint(60, 120)));
    menu.hide();
}

TEST_F(DesignerTest, RubberBandAddsTouchedControlsInZOrder)
{
    // The press at x = 130 is one pixel right of c, whose last column is 129, so it counts as
    // background and selects root. The band then covers x 25..130, y 25..120: it touches a and c,
    // but ends above d, which starts at y = 130. The controls are added in z-order, c before the
    // raised a.
    a->raise(); // z-order now: b, c, d, ..., a
    // Drawn from bottom right to top left over c and a, not b.
    drag({130, 120}, {25, 25});
    EXPECT_EQ(selected(), (QStringList{"root", "c", "a"}));
    EXPECT_EQ(changes, 2); // the press (root), the band
    EXPECT_EQ(modified, 0);
    EXPECT_EQ(root->geometry(), QRect(10, 10, 400, 300));

    // Shift keeps what is selected and adds.
    click({210, 30});
    changes = 0;
    // The press at y = 170 is below d, so on the background. With Shift it leaves b selected and
    // does not add root, so only the band fires a change.
    drag({140, 170}, {125, 145}, Qt::ShiftModifier); // touches c and d
    EXPECT_EQ(selected(), (QStringList{"b", "c", "d"}));
    EXPECT_EQ(changes, 1);
}

TEST_F(DesignerTest, DragMovesTheSelectionWithOneModifiedPerGesture)
{
    designer->setShowingHints(Designer::Hint::Move | Designer::Hint::Size);
    // The offset (37, 12) takes a from (20, 20) to (57, 32). The four moves on the way still count
    // as one modification.
    drag({30, 30}, {67, 42});
    EXPECT_EQ(a->geometry(), QRect(57, 32, 60, 40));
    EXPECT_EQ(modified, 1);

    // A click and a drag back to the start change no bounds.
    click({60, 40});
    QTest::mousePress(s, Qt::LeftButton, {}, {60, 40});
    QTest::mouseMove(s, {90, 60});
    // The hint shows the new top left while the button is down: (57, 32) plus (30, 20).
    EXPECT_EQ(QToolTip::text(), QStringLiteral("87, 52"));
    QTest::mouseMove(s, {60, 40});
    QTest::mouseRelease(s, Qt::LeftButton, {}, {60, 40});
    EXPECT_EQ(modified, 1);

    // Several move together; the locked one and the root stay.
    click({210, 30}, Qt::ShiftModifier);
    click({60, 110}, Qt::ShiftModifier);
    designer->setLocked(c, true);
    // Added directly, because a plain click on the background would drop the other controls from
    // the selection.
    designer->selection().add(root);
    // The offset is (10, 20). Four controls are selected and two of them move, still reported as
    // one modification.
    drag({210, 30}, {220, 50});
    EXPECT_EQ(a->geometry(), QRect(67, 52, 60, 40));
    EXPECT_EQ(b->geometry(), QRect(210, 40, 60, 40));
    EXPECT_EQ(c->geometry(), QRect(50, 100, 80, 50));
    EXPECT_EQ(root->geometry(), QRect(10, 10, 400, 300));
    EXPECT_EQ(modified, 2);

    // A drag that starts on the locked control moves nothing.
    drag({60, 110}, {90, 130});
    EXPECT_EQ(a->geometry(), QRect(67, 52, 60, 40));
    EXPECT_EQ(modified, 2);
}

// The program completes groups in its selection handler: the drag that
// follows the press moves what the handler added too.
TEST_F(DesignerTest, DragMovesWhatTheSelectionHandlerAdded)
{
    // This replaces the fixture's handler, so it has to count by itself. Adding b in its own
    // bracket fires the handler once more; on that second pass b is already there, nothing differs
    // and the recursion ends. That makes two changes for one press.
    designer->OnChangeSelection = [this] {
        ++changes;
        auto &sel = designer->selection();
        sel.beginUpdate();
        if (sel.indexOf(a) >= 0)
            sel.add(b);
        sel.endUpdate();
    };
    // The set of controls to move has to be taken after the handler has run, otherwise b would
    // stay at x = 200.
    drag({30, 30}, {40, 35});
    EXPECT_EQ(selected(), (QStringList{"a", "b"}));
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(a->pos(), QPoint(30, 25));
    EXPECT_EQ(b->pos(), QPoint(210, 25));
    EXPECT_EQ(modified, 1);
}

TEST_F(DesignerTest, MoveAndSizeSnapToTheGridInRootCoordinates)
{
    designer->setSnapToGrid(true);
    designer->setGridStep(10, 0); // 0 counts as 1
    EXPECT_EQ(designer->gridStepY(), 1);
    // The x target 37 rounds to 40; with a step of 1 the y target 24 stays.
    drag({30, 30}, {47, 34}); // a from (20, 20) by (17, 4)
    EXPECT_EQ(a->pos(), QPoint(40, 24));
    designer->setGridStep(10, 10);
    // The handle is hit because a is still selected: its right outer edge is 40 + 60 = 100 and its
    // middle 24 + 20 = 44. The top stays at 24, off the new grid, since this handle moves the
    // right edge only.
    drag({100, 44}, {113, 44}); // the right handle: edge 100 → 113 → 110
    EXPECT_EQ(a->geometry(), QRect(40, 24, 70, 40));
    EXPECT_EQ(modified, 2);
}

TEST_F(DesignerTest, HandlesSizeOneControlNeverBelowOnePixel)
{
    designer->setShowingHints(Designer::Hint::Size);
    // The control has to be selected first, because a press on a corner sizes only a selected
    // control.
    click({30, 30});
    // Handles sit on the outer edges: 20 + 60 = 80 and 20 + 40 = 60. That pixel is already outside
    // a, whose last one is (79, 59), so handles must be tested before controls.
    QTest::mousePress(s, Qt::LeftButton, {}, {80, 60}); // bottom right handle
    QTest::mouseMove(s, {85, 62});
    QTest::mouseMove(s, {90, 65});
    EXPECT_EQ(QToolTip::text(), QStringLiteral("70 × 45"));
    QTest::mouseRelease(s, Qt::LeftButton, {}, {90, 65});
    EXPECT_EQ(a->geometry(), QRect(20, 20, 70, 45));
    EXPECT_EQ(modified, 1);

    // The left handle's middle is at y = 20 + 45 / 2 = 42. The right outer edge stays at 90, so
    // the left edge stops at 89, leaving a width of 1.
    drag({20, 42}, {300, 42}); // the left handle far past the right edge
    EXPECT_EQ(a->geometry(), QRect(89, 20, 1, 45));
    EXPECT_EQ(modified, 2);
    EXPECT_EQ(selected(), QStringList{"a"});

    // Several selected: markers only, the corner is no handle.
    click({210, 30});
    click({30, 110}, Qt::ShiftModifier); // outside c: the root joins
    click({60, 110}, Qt::ShiftModifier);
    // Shift on the background has left the list alone: root is not in it.
    ASSERT_EQ(selected(), (QStringList{"b", "c"}));
    // With two controls selected this point, one pixel right of c, is plain background, so the
    // drag draws a band and no bounds change.
    drag({130, 100}, {160, 80}); // c's top right corner
    EXPECT_EQ(c->geometry(), QRect(50, 100, 80, 50));
    EXPECT_EQ(b->geometry(), QRect(200, 20, 60, 40));
    EXPECT_EQ(modified, 2);
}

TEST_F(DesignerTest, ArrowsNudgeAndShiftArrowsSizeOneControl)
{
    struct Step
    {
        const char *what;
        bool snap;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        QRect expected;
        int modifiedAfter;
    };
    click({30, 30});
    // Rows are cumulative, and each key press counts as one modification. With snapping on, an
    // arrow moves by a whole grid step instead of to a grid line: 19 + 8 = 27 and 21 - 5 = 16,
    // neither a multiple of its step.
    const Step steps[] = {
        {"right 1 px", false, Qt::Key_Right, {}, QRect(21, 20, 60, 40), 1},
        {"up 1 px", false, Qt::Key_Up, {}, QRect(21, 19, 60, 40), 2},
        {"down a grid step", true, Qt::Key_Down, {}, QRect(21, 27, 60, 40), 3},
        {"left a grid step", true, Qt::Key_Left, {}, QRect(16, 27, 60, 40), 4},
        {"shift right wider", false, Qt::Key_Right, Qt::ShiftModifier, QRect(16, 27, 61, 40), 5},
        {"shift up less tall", false, Qt::Key_Up, Qt::ShiftModifier, QRect(16, 27, 61, 39), 6},
        {"keypad arrows count", false, Qt::Key_Left, Qt::KeypadModifier, QRect(15, 27, 61, 39), 7},
    };
    designer->setGridStep(5, 8);
    for (const auto &step : steps) {
        designer->setSnapToGrid(step.snap);
        QTest::keyClick(s, step.key, step.mods);
        EXPECT_EQ(a->geometry(), step.expected) << step.what;
        EXPECT_EQ(modified, step.modifiedAfter) << step.what;
    }
    designer->setSnapToGrid(false);

    // Resizing the widget directly bypasses the designer and reports nothing. At width 1 the key
    // can't shrink it further, and a key press that changes no bounds is not a modification.
    a->resize(1, 39);
    QTest::keyClick(s, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(a->width(), 1);
    EXPECT_EQ(modified, 7);

    // Shift+arrows leave several controls alone; plain arrows move them all.
    click({210, 30}, Qt::ShiftModifier);
    QTest::keyClick(s, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(b->size(), QSize(60, 40));
    EXPECT_EQ(modified, 7);
    // Two controls move, but the counter rises by one: it counts key presses, not controls.
    QTest::keyClick(s, Qt::Key_Down);
    EXPECT_EQ(a->pos(), QPoint(15, 28));
    EXPECT_EQ(b->pos(), QPoint(200, 21));
    EXPECT_EQ(modified, 8);
}

// Qt offers a key to the focus widget as a shortcut override before it looks for shortcuts, and
// may send the same key again as a key press. The test requires one OnKeyDown call per stroke
// whichever way the key arrives.
TEST_F(DesignerTest, OnKeyDownSeesEachKeyOnceBeforeTheWindowShortcuts)
{
    QAction *altLeft = new QAction(window.get());
    altLeft->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Left));
    QAction *altRight = new QAction(window.get());
    altRight->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Right));
    QAction *plainDown = new QAction(window.get());
    plainDown->setShortcut(QKeySequence(Qt::Key_Down));
    window->addActions({altLeft, altRight, plainDown});
    auto *edit = new QLineEdit(window.get()); // somewhere Tab could go
    edit->setGeometry(10, 315, 100, 20);
    edit->show();
    QSignalSpy leftSpy(altLeft, &QAction::triggered);
    QSignalSpy rightSpy(altRight, &QAction::triggered);
    QSignalSpy downSpy(plainDown, &QAction::triggered);

    QList<QPair<int, Qt::KeyboardModifiers>> seen;
    // The key comes by reference: setting it to 0 consumes it, so neither the designer nor a
    // window shortcut acts on it.
    designer->OnKeyDown = [&](int &key, Qt::KeyboardModifiers mods) {
        if (key != Qt::Key_Alt) // QTest presses the modifier on its own first
            seen.append({key, mods});
        if ((key == Qt::Key_Left && mods == Qt::AltModifier) ||
            (key == Qt::Key_Up && mods == Qt::NoModifier))
            key = 0;
    };
    click({30, 30});

    struct Step
    {
        const char *what;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int left, right, down;
        QPoint aAt;
    };
    // The left, right and down numbers are running totals, as the spies are never cleared: right
    // stays at 1 after the second row. Down moves a by one pixel and its shortcut does not fire.
    const Step steps[] = {
        {"consumed Alt+Left triggers no action", Qt::Key_Left, Qt::AltModifier, 0, 0, 0, {20, 20}},
        {"Alt+Right left to the window", Qt::Key_Right, Qt::AltModifier, 0, 1, 0, {20, 20}},
        {"the designer's own Down wins over a shortcut", Qt::Key_Down, {}, 0, 1, 0, {20, 21}},
        {"consumed Up moves nothing", Qt::Key_Up, {}, 0, 1, 0, {20, 21}},
        {"a key nobody takes", Qt::Key_F5, {}, 0, 1, 0, {20, 21}},
        {"Tab stays with the designer", Qt::Key_Tab, {}, 0, 1, 0, {20, 21}},
    };
    for (const auto &step : steps) {
        seen.clear();
        QTest::keyClick(s, step.key, step.mods);
        EXPECT_EQ(seen.size(), 1) << step.what;
        if (!seen.isEmpty()) {
            EXPECT_EQ(seen.first().first, int(step.key)) << step.what;
            EXPECT_EQ(seen.first().second, step.mods) << step.what;
        }
        EXPECT_EQ(leftSpy.count(), step.left) << step.what;
        EXPECT_EQ(rightSpy.count(), step.right) << step.what;
        EXPECT_EQ(downSpy.count(), step.down) << step.what;
        EXPECT_EQ(a->pos(), step.aAt) << step.what;
        EXPECT_TRUE(s->hasFocus()) << step.what;
    }
    // Of the six keys only Down changed any bounds.
    EXPECT_EQ(modified, 1);
}

TEST_F(DesignerTest, DestroyedControlsAndRootLeaveQuietly)
{
    click({30, 30});
    click({210, 30}, Qt::ShiftModifier);
    changes = 0;
    // Deleted directly, without telling the designer. The selection has to drop the widget by
    // itself and without calling the change handler.
    delete a;
    EXPECT_EQ(selected(), QStringList{"b"});
    EXPECT_EQ(changes, 0);
    // Paints at once, so a leftover pointer to the deleted control would be used here and not in
    // some later event.
    s->repaint();

    // The anchor of a drag goes away in the middle of it.
    QTest::mousePress(s, Qt::LeftButton, {}, {210, 30});
    QTest::mouseMove(s, {220, 40});
    // The drag already holds b as its anchor and has moved it once. The remaining move and the
    // release must cope with a gesture that has no controls left.
    delete b;
    QTest::mouseMove(s, {230, 50});
    QTest::mouseRelease(s, Qt::LeftButton, {}, {230, 50});
    EXPECT_EQ(designer->selection().count(), 0);
    EXPECT_EQ(changes, 0);

    click({60, 110});
    changes = 0;
    // Takes c, the selected control, with it. The designer turns inactive, and without a design
    // control setActive(true) has no effect.
    delete root;
    EXPECT_FALSE(designer->isActive());
    EXPECT_EQ(designer->designControl(), nullptr);
    EXPECT_EQ(designer->selection().count(), 0);
    EXPECT_EQ(changes, 0);
    designer->setActive(true);
    EXPECT_FALSE(designer->isActive());
}

TEST_F(DesignerTest, DeactivatedDesignerClearsSilentlyAndGivesInputBack)
{
    auto *button = new QPushButton("button", root);
    button->setObjectName("button");
    button->setGeometry(300, 250, 80, 30);
    // A child added to a window that is already visible stays hidden until shown, and hidden
    // controls count as background.
    button->show();
    QSignalSpy clicked(button, &QPushButton::clicked);
    click({30, 30});
    changes = 0;
    designer->setActive(false);
    EXPECT_EQ(designer->selection().count(), 0);
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(s->isVisible());
    // An inactive designer accepts no additions, even of a control that is designable.
    EXPECT_FALSE(designer->selection().add(a));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);

    designer->setActive(true);
    EXPECT_TRUE(s->isVisible());
    EXPECT_EQ(s->geometry(), root->geometry());
    EXPECT_EQ(window->childAt(root->mapTo(window.get(), QPoint(310, 260))), s);
    click({310, 260});
    EXPECT_EQ(selected(), QStringList{"button"});
    // Still 1 from the click made while inactive: the surface takes the click for selecting, so
    // the button never sees it.
    EXPECT_EQ(clicked.count(), 1);
}

TEST_F(DesignerTest, TheRootIsAlwaysLocked)
{
    EXPECT_TRUE(designer->isLocked(root));
    click({350, 250});
    ASSERT_EQ(selected(), QStringList{"root"});
    modified = 0;
    // A 5-pixel square centred on the root's outer corner (400, 300) would span 398..402, so the
    // press is on its first pixel and still inside the surface. The band drawn instead touches no
    // control, and root stays selected for the keys below.
    drag({398, 298}, {420, 320}); // where a bottom-right handle would be
    for (Qt::Key key : {Qt::Key_Left, Qt::Key_Down})
        for (Qt::KeyboardModifiers mods :
             {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ShiftModifier)})
            QTest::keyClick(s, key, mods);
    EXPECT_EQ(root->geometry(), QRect(10, 10, 400, 300));
    EXPECT_EQ(modified, 0);
    // Unlocking root is ignored.
    designer->setLocked(root, false);
    EXPECT_TRUE(designer->isLocked(root));
}

TEST_F(DesignerTest, DoubleClickHintAndDropsUseRootCoordinates)
{
    QPoint dbl;
    designer->OnDblClick = [&](const QPoint &p) { dbl = p; };
    QTest::mouseDClick(s, Qt::LeftButton, {}, {70, 120});
    EXPECT_EQ(dbl, QPoint(70, 120));

    designer->setShowingHints(Designer::Hint::Control);
    // The designer asks for the text with the control under the point, here a.
    designer->OnControlHint = [](QWidget *w) { return "class of " + w->objectName(); };
    QHelpEvent help(QEvent::ToolTip, {30, 30}, s->mapToGlobal(QPoint(30, 30)));
    QApplication::sendEvent(s, &help);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("class of a"));
    QToolTip::hideText();

    QList<DesignerDrop> over, dropped;
    designer->OnDragOver = [&](const DesignerDrop &d) {
        // Refusing b must leave the drag event unaccepted, which is checked below.
        over.append(d);
        return d.target != b;
    };
    designer->OnDragDrop = [&](const DesignerDrop &d) { dropped.append(d); };
    // The events and the recorded drops hold a pointer to this object, so it has to outlive them.
    QMimeData mime;
    QDragEnterEvent onC({60, 120}, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(s, &onC);
    EXPECT_TRUE(onC.isAccepted());
    QDragMoveEvent onB({210, 30}, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(s, &onB);
    EXPECT_FALSE(onB.isAccepted());
    QDropEvent drop({350, 250}, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(s, &drop);
    // The enter and the move asked once each; the drop did not ask again.
    ASSERT_EQ(over.size(), 2);
    EXPECT_EQ(over[0].target, c);
    EXPECT_EQ(over[0].point, QPoint(60, 120));
    EXPECT_EQ(over[0].mimeData, &mime);
    ASSERT_EQ(dropped.size(), 1);
    // A drop on the background names root as its target, where controlAt() would give null.
    EXPECT_EQ(dropped[0].target, root);
    EXPECT_EQ(dropped[0].point, QPoint(350, 250));
}

// Pictures to look at: single white handles, several silver markers, the same
// selection unfocused in white, and a rubber band on its way. The pixel checked
// is the middle of a's top left mark.
TEST_F(DesignerTest, GrabStates)
{
    const QColor silver(192, 192, 192);
    designer->setHandleColor(Qt::white);
    designer->setMultiSelectHandleColor(silver);
    designer->setInactiveHandleColor(Qt::white);
    // Saves the picture for viewing, then grabs again to read one pixel. Root point (20, 20) is
    // the centre of the mark on a's corner.
    auto markOfA = [this](const QString &name) {
        grab(name);
        return QColor(window->grab().toImage().pixel(root->mapTo(window.get(), QPoint(20, 20))));
    };
    click({30, 30});
    EXPECT_EQ(markOfA("designer_single"), QColor(Qt::white));
    click({60, 110}, Qt::ShiftModifier);
    click({210, 30}, Qt::ShiftModifier);
    EXPECT_EQ(markOfA("designer_several"), silver);
    // A second active window takes the focus from the surface, which must switch the marks to the
    // inactive colour although the selection stays.
    auto other = std::make_unique<QWidget>();
    other->show();
    other->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(other.get()));
    EXPECT_FALSE(s->hasFocus());
    EXPECT_EQ(markOfA("designer_unfocused"), QColor(Qt::white));
    other.reset();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_EQ(markOfA("designer_refocused"), silver);
    // Below c and d, so the press selects root and starts a band. At its end the band covers x
    // 40..150, y 50..200, touching a, c and d but not b at x = 200.
    QTest::mousePress(s, Qt::LeftButton, {}, {150, 200});
    QTest::mouseMove(s, {100, 170});
    QTest::mouseMove(s, {40, 50});
    grab("designer_band");
    QTest::mouseRelease(s, Qt::LeftButton, {}, {40, 50});
    EXPECT_EQ(selected(), (QStringList{"root", "a", "c", "d"}));
}
