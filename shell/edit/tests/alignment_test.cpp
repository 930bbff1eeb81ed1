/*
 * Checks alignment at three levels. The parameterized suite feeds bare rectangles to
 * AlignedPositions and compares the new left-top corners, with no mnemo involved. The AlignCommand
 * tests run the whole command through the scripted host and look at bounds, widget positions, the
 * host log and the undo list. The dialog tests drive TAlignmentForm directly, with a registry file
 * in a temporary directory where the window position matters.
 */
#include "alignform.h"
#include "editfixture.h"
#include "registry.h"

#include "qtgtest.h"

#include <QPushButton>
#include <QTemporaryDir>

using namespace scopix;

// Alignment: the modes over the layouts the blocks rule tells apart, the
// command's step and clean-up, and the dialog.

using namespace etest;
using namespace scopix::edit;

namespace {

// One case of the suite. Each object names its group by the key used in groups, or has -1 when it
// stands alone, and groups gives the bounds of each block. The expected corners are in the order
// of objects, not in the order of position.
struct Layout
{
    const char *name;
    std::vector<TAlignObject> objects;
    std::map<int, QRectF> groups;
    int horizontal, vertical;
    std::vector<QPointF> expected;
};

class AlignModes : public ::testing::TestWithParam<Layout>
{
};

TEST_P(AlignModes, GiveTheNewLeftTops)
{
    const Layout &l = GetParam();
    const std::vector<QPointF> got =
        AlignedPositions(l.objects, l.groups, l.horizontal, l.vertical);
    // A wrong size has to stop the test here, as the loop indexes both vectors by the same i.
    ASSERT_EQ(got.size(), l.expected.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i], l.expected[i]) << "object " << i;
}

// Group -1 marks an object that belongs to no block.
TAlignObject Lone(double x, double y, double w, double h)
{
    return {QRectF(x, y, w, h), -1};
}

TAlignObject In(int group, double x, double y, double w = 10, double h = 10)
{
    return {QRectF(x, y, w, h), group};
}

// Together these span x 10..60 and y 10..40, which gives the numbers of the Lone cases. Right
// alignment puts the first at 60 - 20 = 40 and the wider third at 60 - 30 = 30. The horizontal
// centre is 35, so the lefts become 35 - 10 = 25 and 35 - 15 = 20.
const std::vector<TAlignObject> Three{Lone(10, 10, 20, 10), Lone(40, 30, 20, 10),
                                      Lone(20, 15, 30, 10)};

// Spacing shares out what the widths leave free: in SpacingPositive 100 - 30 = 70 makes two gaps
// of 35, so the middle object starts at 10 + 35 = 45. The gap may be negative: in
// SpacingOverlapping (70 - 150) / 2 = -40 puts the middle at 50 - 40 = 10. A group counts as one
// width: 110 - 50 = 60 gives gaps of 30, and the lone middle object starts at 30 + 30 = 60. In
// TwoGroupsCentre the common centre is 35, so each block 20 high starts at 25 and its lower member
// at 35.
INSTANTIATE_TEST_SUITE_P(
    Layouts, AlignModes,
    ::testing::Values(
        Layout{"LoneLeft", Three, {}, AlignLeftTop, AlignNone, {{10, 10}, {10, 30}, {10, 15}}},
        Layout{"LoneRight", Three, {}, AlignRightBottom, AlignNone, {{40, 10}, {40, 30}, {30, 15}}},
        Layout{"LoneCentre", Three, {}, AlignCenter, AlignNone, {{25, 10}, {25, 30}, {20, 15}}},
        Layout{"LoneTop", Three, {}, AlignNone, AlignLeftTop, {{10, 10}, {40, 10}, {20, 10}}},
        Layout{"LoneBottomAndRight",
               Three,
               {},
               AlignRightBottom,
               AlignRightBottom,
               {{40, 30}, {40, 30}, {30, 30}}},
        // Each group moves as one block: its topmost member lands on the common top.
        Layout{"TwoGroupsTop",
               {In(0, 10, 10, 20), In(0, 40, 20, 20), In(1, 0, 40), In(1, 20, 50)},
               {{0, QRectF(10, 10, 50, 20)}, {1, QRectF(0, 40, 30, 20)}},
               AlignNone,
               AlignLeftTop,
               {{10, 10}, {40, 20}, {0, 10}, {20, 20}}},
        Layout{"TwoGroupsCentre",
               {In(0, 10, 10, 20), In(0, 40, 20, 20), In(1, 0, 40), In(1, 20, 50)},
               {{0, QRectF(10, 10, 50, 20)}, {1, QRectF(0, 40, 30, 20)}},
               AlignNone,
               AlignCenter,
               {{10, 25}, {40, 35}, {0, 25}, {20, 35}}},
        // The group is the whole selection: its members align on their own.
        Layout{"OneGroupIsTheSelection",
               {In(0, 10, 10), In(0, 40, 20)},
               {{0, QRectF(10, 10, 40, 20)}},
               AlignNone,
               AlignLeftTop,
               {{10, 10}, {40, 10}}},
        Layout{"OneObject", {Lone(5, 7, 10, 10)}, {}, AlignCenter, AlignSpacing, {{5, 7}}},
        // Equal spacing keeps the outer edges, whatever the selection order.
        Layout{"SpacingPositive",
               {Lone(90, 0, 10, 10), Lone(0, 0, 10, 10), Lone(10, 0, 10, 10)},
               {},
               AlignSpacing,
               AlignNone,
               {{90, 0}, {0, 0}, {45, 0}}},
        // All left of the origin: the far edge stays at -20, not at 0.
        Layout{"SpacingNegative",
               {Lone(-100, 0, 10, 10), Lone(-80, 0, 10, 10), Lone(-30, 0, 10, 10)},
               {},
               AlignSpacing,
               AlignNone,
               {{-100, 0}, {-65, 0}, {-30, 0}}},
        Layout{"SpacingOverlapping",
               {Lone(0, 0, 50, 10), Lone(5, 0, 50, 10), Lone(20, 0, 50, 10)},
               {},
               AlignSpacing,
               AlignNone,
               {{0, 0}, {10, 0}, {20, 0}}},
        Layout{"SpacingVerticalNegative",
               {Lone(0, -50, 10, 10), Lone(0, -100, 10, 10), Lone(0, -70, 10, 10)},
               {},
               AlignNone,
               AlignSpacing,
               {{0, -50}, {0, -100}, {0, -75}}},
        Layout{"SpacingWithAGroupBlock",
               {In(0, 0, 0), In(0, 20, 0), Lone(100, 0, 10, 10), Lone(50, 0, 10, 10)},
               {{0, QRectF(0, 0, 30, 10)}},
               AlignSpacing,
               AlignNone,
               {{0, 0}, {20, 0}, {100, 0}, {60, 0}}}),
    [](const auto &info) { return std::string(info.param.name); });

class AlignCommand : public EditTest
{
};

// The zoom of 2 separates unscaled bounds from widget pixels. The group's bottom is at 20 and C's
// at 25, so A and B both move down by 5 and C stays where it is.
TEST_F(AlignCommand, RecordsOneStepMovesTheControlsAndCleansUp)
{
    OpenABC(true, 2.0); // A and B grouped
    Select({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    // This presets the answer the host gives in place of the alignment dialog.
    host.alignModes = std::make_pair(int(AlignNone), int(AlignRightBottom));
    ASSERT_TRUE(AlignActionExecute(host));

    // The group's bottom and C's meet at 25.
    EXPECT_EQ(ByName("A")->Bounds(), QRectF(10, 15, 20, 10));
    EXPECT_EQ(ByName("B")->Bounds(), QRectF(40, 15, 20, 10));
    EXPECT_EQ(ByName("C")->Bounds(), QRectF(20, 15, 20, 10));
    // Bounds are unscaled while the widget is placed in pixels: (10, 15) at zoom 2 is (20, 30).
    EXPECT_EQ(ByName("A")->Control()->pos(), QPoint(20, 30));
    // The status text is set first and cleared last, with the group frame and the tree positions
    // refreshed in between.
    EXPECT_EQ(host.log, (QStringList{"info:выравн", "frame", "positions", "info:"}));
    ASSERT_EQ(mnemo->UndoList().count(), 1);
    // The reference points into the undo list, so the step is examined before the undo below takes
    // it back.
    const TUndo &step = *mnemo->UndoList().GetItem(0);
    EXPECT_EQ(step.Caption, QStringLiteral("Выравнивание объектов"));
    EXPECT_EQ(step.Node.tagName(), QStringLiteral("Align"));
    EXPECT_EQ(step.Node.childNodes().count(), 3);
    EXPECT_TRUE(mnemo->Modified());

    ASSERT_TRUE(UndoActionExecute(host));
    // Undo has to restore the stored bounds and the widget's position alike.
    EXPECT_EQ(ByName("A")->Bounds(), QRectF(10, 10, 20, 10));
    EXPECT_EQ(ByName("A")->Control()->pos(), QPoint(20, 20));
}

TEST_F(AlignCommand, OneObjectRecordsAStepACancelNone)
{
    OpenABC(false);
    Select({QStringLiteral("C")});
    // No modes are set in the host yet, so its dialog answers as cancelled.
    EXPECT_FALSE(AlignActionExecute(host)); // dialog cancelled
    EXPECT_TRUE(mnemo->UndoList().isEmpty());
    host.alignModes = std::make_pair(int(AlignCenter), int(AlignCenter));
    ASSERT_TRUE(AlignActionExecute(host));
    // A single object is its own common area, so centring leaves it in place, yet the confirmed
    // command still records a step.
    EXPECT_EQ(ByName("C")->Bounds(), QRectF(20, 15, 20, 10));
    EXPECT_EQ(mnemo->UndoList().count(), 1);
}

// The test framework builds a new fixture for each test, so no registry file is carried over from
// one to another.
class AlignmentDialog : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString file() const { return dir.filePath(QStringLiteral("user.reg")); }
};

// The button follows both axes together. The horizontal mode is set before the vertical one is
// cleared, so the second enabled check rests on the horizontal axis alone.
TEST_F(AlignmentDialog, OKOnlyWhileAnAxisChanges)
{
    TAlignmentForm form(nullptr);
    EXPECT_EQ(form.windowTitle(), QStringLiteral(" Выравнивание"));
    EXPECT_EQ(form.Horizontal(), 0);
    EXPECT_EQ(form.Vertical(), 0);
    EXPECT_FALSE(form.OKBtn()->isEnabled());
    form.SetVertical(AlignSpacing);
    EXPECT_TRUE(form.OKBtn()->isEnabled());
    form.SetHorizontal(AlignLeftTop);
    form.SetVertical(AlignNone);
    EXPECT_TRUE(form.OKBtn()->isEnabled());
    form.SetHorizontal(AlignNone);
    EXPECT_FALSE(form.OKBtn()->isEnabled());
}

// The inner block destroys the form and then its registry, so the second registry can know the
// position just from the file. Leaving through reject() shows that the position is kept without
// OK.
TEST_F(AlignmentDialog, PositionSurvivesARestart)
{
    {
        scopix::Registry registry(file());
        TAlignmentForm form(&registry);
        form.move(123, 77);
        form.reject();
    }
    scopix::Registry again(file());
    // Finding the key shows that the position was stored, before the new form is asked where it
    // stands.
    EXPECT_TRUE(again.keyExists(QStringLiteral("Software\\Tarnis\\Scopix\\AlignmentWindow")));
    TAlignmentForm form(&again);
    EXPECT_EQ(form.pos(), QPoint(123, 77));
}

} // namespace
