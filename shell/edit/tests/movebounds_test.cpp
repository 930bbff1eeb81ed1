/*
 * Moves controls directly, then calls TakeControlBounds and checks that pixels became unscaled
 * bounds only where they changed. The result counts the changed objects, and a single step holds
 * their old values. Add places each control at its rounded, scaled bounds, so a control nobody
 * touched agrees with its object and must not be taken for a moved one.
 */
#include "edititem.h"
#include "mnemodocument.h"
#include "mnemoxml.h"
#include "movebounds.h"

#include <gtest/gtest.h>

using namespace scopix;

// Moves and resizes made in the designer reaching the objects' unscaled
// bounds and the MoveResize step.

using namespace scopix::edit;

namespace {

struct MoveBoundsTest : ::testing::Test
{
    QWidget root;
    // Destroyed before root, so the parent of the objects' controls still exists when the document
    // goes.
    TMnemoDocument doc{QUuid::createUuid()};

    EditItem &Add(const QRectF &bounds, double scale)
    {
        auto item = std::make_unique<EditItem>(&root, bounds);
        item->Control()->setGeometry(
            sx::RoundHalfEven(bounds.left() * scale), sx::RoundHalfEven(bounds.top() * scale),
            sx::RoundHalfEven(bounds.width() * scale), sx::RoundHalfEven(bounds.height() * scale));
        return static_cast<EditItem &>(doc.AddObject(std::move(item)));
    }
    // Null when there is no step; a child element looked up on it is null again.
    QDomElement LastStep() const
    {
        TUndoList &u = const_cast<TMnemoDocument &>(doc).UndoList();
        return u.isEmpty() ? QDomElement() : u.GetItem(u.count() - 1)->Node;
    }
};

} // namespace

TEST_F(MoveBoundsTest, ZeroWidthAtScaleTwoIsOnePixelAndTheStepHoldsTheOldValues)
{
    EditItem &a = Add(QRectF(3, 20, 4, 5), 2);
    // The control stood at (6, 40, 8, 10). Left becomes 21 / 2 = 10.5, and width 0 is raised to 1
    // pixel, which is 0.5 units. Top and height match their old pixels and stay.
    a.Control()->setGeometry(21, 40, 0, 10); // moved and sized to nothing
    EXPECT_EQ(TakeControlBounds(doc, {a.Control()}, 2, true), 1);

    EXPECT_EQ(a.Control()->width(), 1);
    EXPECT_EQ(a.Bounds(), QRectF(10.5, 20, 0.5, 5));
    // The pair holds the height first, then the width.
    EXPECT_EQ(a.baseSizes, (QList<QPair<int, int>>{{5, 0}})); // Round(0.5) is 0, halves to even
    EXPECT_TRUE(doc.Modified());
    ASSERT_EQ(doc.UndoList().count(), 1);
    const TUndo &step = *doc.UndoList().GetItem(0);
    EXPECT_EQ(step.Kind, TUndoKind::Geometry);
    EXPECT_EQ(step.Caption, QStringLiteral("Изменение положения/размеров объектов"));
    EXPECT_EQ(step.Node.tagName(), QStringLiteral("MoveResize"));
    const QDomElement c = step.Node.firstChildElement();
    EXPECT_EQ(c.tagName(), QStringLiteral("Control"));
    EXPECT_EQ(mnxml::ChildText(c, "ID"), sx::GuidToString(a.ID()));
    EXPECT_EQ(mnxml::ChildText(c, "Left"), QStringLiteral("3"));
    EXPECT_EQ(mnxml::ChildText(c, "Top"), QStringLiteral("20"));
    EXPECT_EQ(mnxml::ChildText(c, "Width"), QStringLiteral("4"));
    EXPECT_EQ(mnxml::ChildText(c, "Height"), QStringLiteral("5"));
    EXPECT_TRUE(c.nextSiblingElement().isNull());
}

TEST_F(MoveBoundsTest, UntouchedObjectsKeepTheirExactValuesAtAnyZoom)
{
    // At 0.3 neither object's pixels stand for whole units: only the moved
    // one takes new values, and only where its pixels changed.
    EditItem &still = Add(QRectF(10.2, 33.3, 17, 9), 0.3);
    // Shown at (15, 18, 5, 3). Three pixels to the right is 18, so left becomes 60, while the
    // width stays 17.4 and is not recomputed as 5 / 0.3 = 16.67.
    EditItem &moved = Add(QRectF(50, 60, 17.4, 9.9), 0.3);
    moved.Control()->move(moved.Control()->x() + 3, moved.Control()->y());
    EXPECT_EQ(TakeControlBounds(doc, {still.Control(), moved.Control()}, 0.3, true), 1);

    // Recomputed from its pixel 3, the left would have become 10.
    EXPECT_EQ(still.Bounds(), QRectF(10.2, 33.3, 17, 9));
    EXPECT_TRUE(still.baseSizes.isEmpty());
    EXPECT_DOUBLE_EQ(moved.Bounds().left(), 18 / 0.3);
    EXPECT_EQ(moved.Bounds().top(), 60);
    EXPECT_EQ(moved.Bounds().size(), QSizeF(17.4, 9.9));
    const QDomElement c = LastStep().firstChildElement();
    EXPECT_EQ(mnxml::ChildText(c, "ID"), sx::GuidToString(moved.ID()));
    EXPECT_TRUE(c.nextSiblingElement().isNull());
}

TEST_F(MoveBoundsTest, NothingChangedOrNotRecordingAddsNoStep)
{
    EditItem &a = Add(QRectF(1, 2, 3, 4), 1);
    EXPECT_EQ(TakeControlBounds(doc, {a.Control()}, 1, true), 0);
    EXPECT_TRUE(doc.UndoList().isEmpty());
    EXPECT_FALSE(doc.Modified());
    EXPECT_FALSE(doc.UndoList().root().hasChildNodes()); // the abandoned element went too

    a.Control()->move(7, 2); // after a property dialog: bounds taken, no step
    EXPECT_EQ(TakeControlBounds(doc, {a.Control()}, 1, false), 1);
    EXPECT_EQ(a.Bounds(), QRectF(7, 2, 3, 4));
    EXPECT_TRUE(doc.UndoList().isEmpty());
    EXPECT_TRUE(doc.Modified());
}

TEST_F(MoveBoundsTest, ControlsOfNoObjectAreSkipped)
{
    EditItem &a = Add(QRectF(1, 2, 3, 4), 1);
    a.Control()->move(5, 5);
    // The root widget belongs to no object. It is passed over without ending the loop, so the
    // control after it still counts.
    EXPECT_EQ(TakeControlBounds(doc, {&root, a.Control()}, 1, true), 1);
    EXPECT_EQ(doc.UndoList().count(), 1);
}
