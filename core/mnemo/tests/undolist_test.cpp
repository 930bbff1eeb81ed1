/*
 * Checks that the undo list and its document stay in step while steps are added, trimmed, taken
 * and cleared. Steps are numbered, and the number is held both in the caption and in the element,
 * so a test can tell which steps remain on either side. Further tests cover when undoing
 * everything counts as the saved state, and what a recording leaves behind with and without a
 * commit.
 */
#include "undolist.h"

#include "settings.h"

#include "qtgtest.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace scopix;

namespace {

// Adds one step whose element and caption carry its number.
void addStep(TUndoList &list, int n)
{
    TUndoRecording undo(list, TUndoKind::Insertion, QString::number(n), QStringLiteral("Insert"));
    undo.element().setAttribute(QStringLiteral("N"), n);
    undo.Commit();
}

// Reads the elements in document order, which must match the order of the steps, oldest first.
QStringList elementNumbers(const TUndoList &list)
{
    QStringList out;
    for (QDomElement e = list.root().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        out << e.attribute(QStringLiteral("N"));
    return out;
}

// One run: add steps under a depth, optionally lower the depth, add more, then compare the number
// kept and the trimmed flag.
struct TrimCase
{
    int depth;
    int added;
    int loweredTo; // 0: depth not lowered
    int addedAfter;
    int expectCount;
    bool expectTrimmed;
};

class UndoTrim : public testing::TestWithParam<TrimCase>
{
};

TEST_P(UndoTrim, KeepsNewestStepsWithinDepth)
{
    const TrimCase c = GetParam();
    int depth = c.depth;
    // The lambda captures depth by reference, so lowering the variable later changes what the list
    // reads at its next addition.
    TUndoList list([&] { return depth; });
    int n = 0;
    for (int i = 0; i < c.added; ++i)
        addStep(list, ++n);
    if (c.loweredTo)
        depth = c.loweredTo;
    for (int i = 0; i < c.addedAfter; ++i)
        addStep(list, ++n);

    EXPECT_EQ(list.count(), c.expectCount);
    EXPECT_EQ(list.Trimmed(), c.expectTrimmed);
    // The document holds exactly the kept steps, newest last.
    QStringList expected;
    // The kept steps are the last expectCount numbers: with 11 added and 5 kept, they run from 7
    // to 11.
    for (int k = n - c.expectCount + 1; k <= n; ++k)
        expected << QString::number(k);
    EXPECT_EQ(elementNumbers(list), expected);
    ASSERT_GT(list.count(), 0);
    EXPECT_EQ(list.GetItem(0)->Caption, expected.first());
}

// In the row starting with 250, all 40 steps fit; after the depth drops to 6, step 41 makes the
// list drop 35 at once and keep 36 to 41.
INSTANTIATE_TEST_SUITE_P(Cases, UndoTrim,
                         testing::Values(TrimCase{5, 6, 0, 0, 5, true},
                                         TrimCase{10, 3, 0, 0, 3, false},
                                         TrimCase{5, 5, 0, 0, 5, false},
                                         // A lowered depth takes effect at the next step.
                                         TrimCase{10, 10, 5, 1, 5, true},
                                         TrimCase{250, 40, 6, 1, 6, true},
                                         // Below the setting's lower limit 5.
                                         TrimCase{2, 7, 0, 0, 5, true}));

// Lowering the depth from 8 to 5 drops three steps without a new one being added. The second call
// finds nothing to drop and returns false, while Trimmed() stays true.
TEST(UndoList, TrimToDepthAloneShortensToLoweredDepth)
{
    int depth = 8;
    TUndoList list([&] { return depth; });
    for (int i = 1; i <= 8; ++i)
        addStep(list, i);
    depth = 5;
    EXPECT_TRUE(list.TrimToDepth());
    EXPECT_EQ(list.count(), 5);
    EXPECT_TRUE(list.Trimmed());
    EXPECT_FALSE(list.TrimToDepth());
}

TEST(UndoList, DefaultDepthIsTheProgramSettingReadAtEachAddition)
{
    // The setting is shared by the whole program, so the old value is put back at the end for the
    // other tests.
    const int saved = scopix::Settings().UndoDepth;
    scopix::Settings().UndoDepth = 7;
    TUndoList list;
    for (int i = 1; i <= 9; ++i)
        addStep(list, i);
    EXPECT_EQ(list.count(), 7);
    scopix::Settings().UndoDepth = 6;
    // Seven steps are held and the limit is now 6, so this addition drops two steps, not one.
    addStep(list, 10);
    EXPECT_EQ(list.count(), 6);
    scopix::Settings().UndoDepth = saved;
}

TEST(UndoList, TakeLastRemovesStepAndElementNewestFirst)
{
    TUndoList list;
    for (int i = 1; i <= 3; ++i)
        addStep(list, i);
    auto last = list.TakeLast();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->Caption, "3");
    EXPECT_EQ(last->Node.attribute("N"), "3"); // still readable for the replay
    EXPECT_EQ(elementNumbers(list), QStringList({"1", "2"}));
    list.TakeLast();
    list.TakeLast();
    // An empty list returns a null pointer, which the undo loops in the next test use as their
    // end.
    EXPECT_FALSE(list.TakeLast());
}

TEST(UndoList, SavedStateAfterUndoingEverything)
{
    // Fewer steps than the depth: undoing all of them is the saved state again.
    TUndoList plain;
    addStep(plain, 1);
    addStep(plain, 2);
    while (plain.TakeLast()) {
    }
    EXPECT_TRUE(plain.BackAtSavedState());

    // Steps lost to the depth: still modified after undoing the rest.
    TUndoList trimmed([] { return 5; });
    for (int i = 1; i <= 6; ++i)
        addStep(trimmed, i);
    while (trimmed.TakeLast()) {
    }
    EXPECT_FALSE(trimmed.BackAtSavedState());

    // A change that made no step (a group renamed) keeps the mnemo modified.
    TUndoList unrecorded;
    addStep(unrecorded, 1);
    unrecorded.MarkUnrecordedChange();
    while (unrecorded.TakeLast()) {
    }
    EXPECT_FALSE(unrecorded.BackAtSavedState());
}

TEST(UndoList, ClearEmptiesStepsDocumentAndFlags)
{
    TUndoList list([] { return 5; });
    // Seven steps at depth 5 set the trimmed flag, so Clear() has both flags to reset as well as
    // steps and elements.
    for (int i = 1; i <= 7; ++i)
        addStep(list, i);
    list.MarkUnrecordedChange();
    list.Clear();
    EXPECT_EQ(list.count(), 0);
    EXPECT_FALSE(list.root().hasChildNodes());
    EXPECT_EQ(list.root().tagName(), "UndoList");
    EXPECT_FALSE(list.Trimmed());
    EXPECT_FALSE(list.HasUnrecordedChange());
    EXPECT_TRUE(list.BackAtSavedState());
}

} // namespace

namespace {

TEST(UndoRecording, CommittedStepKeepsItsElementAnAbandonedOneLeavesNone)
{
    TUndoList list([] { return 10; });
    {
        TUndoRecording undo(list, TUndoKind::Deletion, QStringLiteral("Удаление"),
                            QStringLiteral("Del"));
        undo.element().setAttribute(QStringLiteral("N"), 1);
        // The step is added, but Commit() passes on the result of AddUndo, which is false when no
        // older step had to go.
        EXPECT_FALSE(undo.Commit());
    }
    try {
        TUndoRecording undo(list, TUndoKind::Geometry, QStringLiteral("Перемещение"),
                            QStringLiteral("Move"));
        // Unwinding destroys the recording before the handler runs, and its destructor takes the
        // element out again.
        throw std::runtime_error("command failed");
    } catch (const std::runtime_error &) {
    }
    {
        TUndoRecording never(list, TUndoKind::ZOrder, QString(), QStringLiteral("Order"));
    }
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.GetItem(0)->Kind, TUndoKind::Deletion);
    EXPECT_EQ(list.GetItem(0)->Caption, QStringLiteral("Удаление"));
    EXPECT_EQ(list.root().childNodes().count(), 1);
    EXPECT_EQ(list.root().firstChildElement().tagName(), QStringLiteral("Del"));
    // Equality of DOM nodes means the same node, not equal content, so this proves the step refers
    // to the element in the document.
    EXPECT_EQ(list.GetItem(0)->Node, list.root().firstChildElement());
}

} // namespace
