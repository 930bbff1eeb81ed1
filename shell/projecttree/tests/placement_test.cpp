/*
 * These tests check how the tree window's visibility and placement are stored, defaulted and
 * restored. The free read and write functions and the default rectangle are tested first, without
 * a window. Then whole windows are created, moved and destroyed, and the stored values are read
 * back, in some tests through a second Registry on the same file. The last tests cover the
 * window's look under the global settings and dragging it with synthetic mouse events.
 */
#include "projecttreeform.h"
#include "projecttreemodel.h"
#include "projecttreeplacement.h"

#include "qtgtest.h"
#include "registry.h"
#include "settings.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// ProjectTreeVisible and the tree window's placement in the registry.

QT_BEGIN_NAMESPACE
inline void PrintTo(const QRect &r, std::ostream *os)
{
    *os << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}
QT_END_NAMESPACE

using namespace scopix;

namespace {

// Shared state of the registry tests. The file is removed before the Registry is constructed, so
// values left by an earlier test can't be read in.
class Placement : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QFile::remove(qEnvironmentVariable("SCOPIX_REGISTRY"));
        registry = std::make_unique<Registry>();
    }
    // Creates the key when it is absent, so a bare call already sets up the "key without the
    // value" case.
    RegKey Key() { return registry->openKey(ProjectTreeKey(), RegOpen::Create); }

    std::unique_ptr<Registry> registry;
    TProjectTreeModel model;
};

} // namespace

TEST_F(Placement, StoredVisibilityOrTheCurrentValue)
{
    struct Case
    {
        const char *what;
        std::function<void(RegKey)> store; // null: no key at all
        // Equal results mean the stored value decided; true/false means the stored data was
        // ignored and the caller's current value came back.
        bool whenTrue, whenFalse;          // the result for current True / False
    } cases[] = {
        {"no key", nullptr, true, false},
        {"key without the value", [](RegKey) {}, true, false},
        {"0", [](RegKey k) { k.writeInteger("ProjectTreeVisible", 0); }, false, false},
        {"1", [](RegKey k) { k.writeInteger("ProjectTreeVisible", 1); }, true, true},
        {"any other number", [](RegKey k) { k.writeInteger("ProjectTreeVisible", 7); }, true, true},
        {"string", [](RegKey k) { k.writeString("ProjectTreeVisible", "False"); }, true, false},
        {"binary", [](RegKey k) { k.writeBinary("ProjectTreeVisible", "\x00"); }, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one registry, so the key of the previous case has to go first; otherwise
        // "no key" and "key without the value" would depend on the row order.
        registry->deleteKey(ProjectTreeKey());
        if (c.store)
            c.store(Key());
        // Both current values are tried because a single call can't tell a stored 1 from a
        // fallback to true.
        EXPECT_EQ(ReadProjectTreeVisible(*registry, true), c.whenTrue);
        EXPECT_EQ(ReadProjectTreeVisible(*registry, false), c.whenFalse);
    }
}

TEST_F(Placement, WritingCreatesTheKeyAndReadsBack)
{
    ASSERT_FALSE(registry->keyExists(ProjectTreeKey()));
    WriteProjectTreeVisible(*registry, false);
    WriteProjectTreePlacement(*registry, QByteArray("\x01\x02", 2));
    // A second Registry on the same file sees only what the writes above have already put there,
    // while the first one is still open.
    Registry fresh(registry->filePath());
    EXPECT_FALSE(ReadProjectTreeVisible(fresh, true));
    // The type matters: a string or binary value under this name is ignored on reading, as the
    // cases above show.
    EXPECT_EQ(fresh.openKey(ProjectTreeKey()).valueType("ProjectTreeVisible"), RegType::Integer);
    EXPECT_EQ(ReadProjectTreePlacement(fresh), QByteArray("\x01\x02", 2));
}

TEST(DefaultPlacement, RightOfTheMainWindowOrAtTheScreenEdge)
{
    // The height of 500 appears in no expected rectangle: the height follows the screen, 800 - 83
    // = 717 or 1080 - 83 = 997.
    const QSize tree(255, 500);
    struct Case
    {
        const char *what;
        QRect screen, main, expected;
    } cases[] = {
        // 1280 - 255 - 10 would cover 9 pixels of the main window: narrowed.
        {"1280x800", {0, 0, 1280, 800}, {0, 0, 1024, 768}, {1024, 55, 246, 717}},
        {"wide screen", {0, 0, 1920, 1080}, {0, 0, 1024, 768}, {1655, 55, 255, 997}},
        // Too little room beside the main window: the edge placement stays.
        {"no room", {0, 0, 1280, 800}, {0, 0, 1200, 768}, {1015, 55, 255, 717}},
        {"no main window", {0, 0, 1280, 800}, {}, {1015, 55, 255, 717}},
        {"second screen", {1280, 100, 1280, 800}, {1280, 100, 1024, 768}, {2304, 155, 246, 717}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // On the 1280 wide screen the right limit is 1280 - 10 = 1270. Beside a 1024 wide main
        // window that leaves 246, above the 205 passed here, so the tree is narrowed. Beside a
        // 1200 wide one only 70 would be left, so it keeps its width and overlaps.
        const QRect r = DefaultProjectTreeRect(c.screen, c.main, tree, 205);
        EXPECT_EQ(r, c.expected);
        EXPECT_TRUE(c.screen.contains(r));
    }
}

TEST_F(Placement, WindowReadsOnCreationAndWritesBackAtDestruction)
{
    QWidget main;
    main.setGeometry(0, 0, 300, 200);
    const QRect screen = main.screen()->geometry();
    // Declared outside the block because it is compared after the first window is gone.
    QRect moved;
    {
        auto form = std::make_unique<TProjectTreeForm>(model, &main);
        // The default placement keeps this width, so it is set before FormCreate. QRect::right()
        // is left + width - 1, hence the 9 below where the table above subtracts 10.
        form->resize(255, 300);
        form->FormCreate(*registry);
        EXPECT_TRUE(form->ProjectTreeVisible()); // the default
        // First run: at the right edge of the screen.
        EXPECT_EQ(form->geometry(),
                  QRect(screen.right() - 255 - 9, screen.top() + 55, 255, screen.height() - 83));
        moved = QRect(screen.left() + 20, screen.top() + 30, 260, 310);
        form->setGeometry(moved);
        // StorePlacement isn't called here: leaving the block destroys the window, and that alone
        // has to write both values.
        form->SetProjectTreeVisible(false);
    }
    Registry fresh(registry->filePath());
    EXPECT_FALSE(ReadProjectTreeVisible(fresh, true));
    EXPECT_FALSE(ReadProjectTreePlacement(fresh).isEmpty());

    // Declared after the registry and the parent it uses, so it is destroyed before them; its
    // destructor may still write to the registry.
    TProjectTreeForm again(model, &main);
    again.FormCreate(fresh);
    EXPECT_FALSE(again.ProjectTreeVisible());
    EXPECT_EQ(again.geometry(), moved);
}

TEST_F(Placement, StoredPlacementOffTheScreenIsBroughtBack)
{
    QWidget main;
    const QRect screen = main.screen()->availableGeometry();
    {
        TProjectTreeForm form(model, &main);
        form.FormCreate(*registry);
        form.setGeometry(screen.left() + 10, screen.top() + 10, 250, 250);
        form.StorePlacement();
    }
    // A placement from a larger screen: its left edge beyond this one.
    TProjectTreeForm probe(model);
    // This window never gets a registry, so it only serves to produce saveGeometry() bytes for an
    // off-screen position.
    probe.setGeometry(screen.right() + 400, screen.top() + 10, 250, 250);
    // Written after the block above has ended, since the destructor of the window there stores its
    // own placement and would overwrite this one.
    WriteProjectTreePlacement(*registry, probe.saveGeometry());
    TProjectTreeForm form(model, &main);
    form.FormCreate(*registry);
    EXPECT_TRUE(screen.contains(form.frameGeometry()))
        << ::testing::PrintToString(form.frameGeometry());
}

TEST_F(Placement, WindowWithoutRegistryWritesNothing)
{
    {
        TProjectTreeForm form(model);
        form.SetProjectTreeVisible(false);
        form.StorePlacement();
    }
    // Checked after the block, so the destructor is covered as well as the explicit
    // StorePlacement.
    EXPECT_FALSE(registry->keyExists(ProjectTreeKey()));
}

TEST_F(Placement, TransparencyAndTaskBarButtonFollowTheSettings)
{
    struct Case
    {
        const char *what;
        bool alphaBlend;
        int alphaValue;
        bool taskbarButton;
        double opacity;
    };
    const Case cases[] = {
        {"defaults", false, 222, false, 1.0},
        {"transparent", true, 200, false, 200 / 255.0},
        {"own task-bar button", false, 222, true, 1.0},
    };
    QWidget main;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The settings are global: each case starts from the defaults, and the reset after the
        // loop keeps the last case from leaking into other tests.
        Settings() = TSettings();
        Settings().AlphaBlend = c.alphaBlend;
        Settings().AlphaBlendValue = c.alphaValue;
        Settings().PopUpFormHasTaskbarButton = c.taskbarButton;
        TProjectTreeForm form(model, &main);
        form.FormCreate(*registry);
        // With AlphaBlend off the value 222 has no effect and the window is opaque. 200 / 255 is
        // about 0.784; the tolerance leaves room for rounding to steps of 1/255.
        EXPECT_NEAR(form.windowOpacity(), c.opacity, 0.01);
        EXPECT_EQ(form.windowType(), c.taskbarButton ? Qt::Window : Qt::Tool);
        EXPECT_EQ(form.testAttribute(Qt::WA_X11BypassTransientForHint), c.taskbarButton);
        EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    }
    Settings() = TSettings();
}

TEST_F(Placement, PressOnTheWindowsOwnSurfaceDragsItButNotOnItsControls)
{
    TProjectTreeForm form(model);
    form.FormCreate(*registry);
    form.setGeometry(100, 100, 260, 320);
    form.show();
    // Sends a press, a move by (30, 20) and a release straight to the target's centre. sendEvent
    // delivers synchronously, so the position can be checked right after the call.
    const auto drag = [&](QWidget *target) {
        const QPoint local(target->width() / 2, target->height() / 2);
        const QPoint global = target->mapToGlobal(local);
        const QPoint by(30, 20);
        QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        // A move has no button of its own; the held left button is reported only in the buttons
        // state.
        QMouseEvent move(QEvent::MouseMove, local + by, global + by, Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, local + by, global + by, Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &release);
    };
    // The comments line is part of the window's surface: the press reaches the window.
    const QPoint before = form.pos();
    drag(form.CommentsPanel());
    EXPECT_EQ(form.pos(), before + QPoint(30, 20));
    // The tree takes its own presses.
    const QPoint after = form.pos();
    // In a scroll area the viewport is the widget that receives mouse events, so the drag is aimed
    // there and not at the tree itself.
    drag(form.TreeView()->viewport());
    EXPECT_EQ(form.pos(), after);
}
