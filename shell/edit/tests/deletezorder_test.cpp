/*
 * Runs the stacking and deleting commands on the three-probe mnemo and checks what they leave
 * behind: the order of the names, the undo list, the recorded XML and the order of calls in the
 * host log. Most state is set through the fixture's OpenABC and Select, and undo brings the mnemo
 * back between stacking cases. The last test covers selecting all objects and when that action is
 * enabled.
 */
#include "editfixture.h"

#include "qtgtest.h"

using namespace scopix;

using namespace etest;
using namespace scopix::edit;

namespace {

class DeleteZOrder : public EditTest
{
};

TEST_F(DeleteZOrder, ZOrderCommandsKeepTheOrderAmongSelectedAndOthers)
{
    // Selected in reverse z-order where several are: the order among them is the stacking's.
    const struct
    {
        // The lists run from the bottom of the stack to the top, so bringing A to the front gives
        // B, C, A.
        std::initializer_list<QString> selected;
        QStringList front;
        QStringList back;
    } cases[] = {
        {{"A"}, {"B", "C", "A"}, {"A", "B", "C"}},
        {{"B"}, {"A", "C", "B"}, {"B", "A", "C"}},
        {{"C"}, {"A", "B", "C"}, {"C", "A", "B"}},
        {{"B", "A"}, {"C", "A", "B"}, {"A", "B", "C"}},
        {{"C", "A"}, {"B", "A", "C"}, {"A", "C", "B"}},
        {{"C", "B"}, {"A", "B", "C"}, {"B", "C", "A"}},
        {{"C", "B", "A"}, {"A", "B", "C"}, {"A", "B", "C"}},
    };
    OpenABC();
    for (const auto &c : cases) {
        // Names the selection in a failure message, since the cases share the same checks.
        SCOPED_TRACE(QStringList(c.selected).join(QLatin1Char(',')).toStdString());
        Select(c.selected);
        ASSERT_TRUE(BringToFrontActionExecute(host));
        EXPECT_EQ(StackNames(), c.front);
        // Each command is undone at once, so the next one starts again from A, B, C.
        ASSERT_TRUE(UndoActionExecute(host));
        ASSERT_TRUE(SendToBackActionExecute(host));
        EXPECT_EQ(StackNames(), c.back);
        ASSERT_TRUE(UndoActionExecute(host));
        EXPECT_EQ(StackNames(), QStringList({"A", "B", "C"}));
    }
    host.selection.items.clear();
    // With nothing selected both commands report false and record no step.
    EXPECT_FALSE(BringToFrontActionExecute(host));
    EXPECT_FALSE(SendToBackActionExecute(host));
    EXPECT_TRUE(mnemo->UndoList().isEmpty());
}

TEST_F(DeleteZOrder, ConfirmationOnlyYesDeletes)
{
    OpenABC();
    scopix::Settings().MODeleteConfirm = true;
    // Yes comes last because it removes C, which the other two answers need to find still in
    // place.
    for (const auto answer : {QMessageBox::No, QMessageBox::Cancel, QMessageBox::Yes}) {
        // Clearing drops the records of the previous round, so exactly one message is expected in
        // each.
        scopix::MessageScript::clear();
        scopix::MessageScript::pushAnswer(answer);
        Select({QStringLiteral("C")});
        const bool deleted = DeleteActionExecute(host);
        EXPECT_EQ(deleted, answer == QMessageBox::Yes);
        const auto records = scopix::MessageScript::records();
        ASSERT_EQ(records.size(), 1);
        EXPECT_EQ(records[0].caption, QStringLiteral("Подтвердите удаление"));
        EXPECT_EQ(records[0].text,
                  QStringLiteral("Вы действительно желаете удалить выбранные объекты ?"));
        EXPECT_EQ(records[0].icon, QMessageBox::Question);
        EXPECT_EQ(mnemo->UndoList().count(), deleted ? 1 : 0);
        EXPECT_EQ(mnemo->UndoList().root().childNodes().count(), deleted ? 1 : 0);
        EXPECT_EQ(mnemo->ObjectCount(), deleted ? 2 : 3);
        EXPECT_EQ(mnemo->Modified(), deleted);
    }
}

TEST_F(DeleteZOrder, DeleteRecordsFirstAndSwitchesTheDesignerBackOn)
{
    OpenABC();
    Select({QStringLiteral("A")});
    ASSERT_TRUE(DeleteActionExecute(host));
    // The designer is off while the objects go, and the rules and the tree are refreshed after it
    // is on again.
    EXPECT_EQ(host.log, QStringList({"off", "on", "rules", "tree"}));
    // The group of A went as a whole; B stays, ungrouped.
    EXPECT_TRUE(mnemo->Groups().isEmpty());
    EXPECT_EQ(StackNames(), QStringList({"B", "C"}));
    const QDomElement del = mnemo->UndoList().GetItem(0)->Node;
    EXPECT_EQ(del.tagName(), QStringLiteral("Del"));
    QStringList children;
    // Each child is written as its tag and number of nodes. ZOrder3 still counts three objects
    // although two remain, as the order is taken before A is deleted.
    for (QDomElement e = del.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        children << e.tagName() + QString::number(e.childNodes().count());
    EXPECT_EQ(children, QStringList({"Objects1", "Groups1", "ZOrder3"}));
}

TEST_F(DeleteZOrder, SelectAllTakesEveryObjectInOneBracketWithItsStatus)
{
    OpenABC();
    EXPECT_TRUE(SelectAllActionUpdate(host));
    SelectAllActionExecute(host);
    EXPECT_EQ(host.selection.Controls().count(), 3);
    // One change for three objects shows that the selection was made within a single update.
    EXPECT_EQ(host.selection.changes, 1);
    EXPECT_EQ(host.log, QStringList({"status:Выделение всех объектов ...", "status:"}));
    host.adjust = false;
    EXPECT_FALSE(SelectAllActionUpdate(host));
    // Adjust mode is back on, so the empty mnemo alone has to disable the action.
    host.adjust = true;
    Open({}, false);
    EXPECT_FALSE(SelectAllActionUpdate(host));
}

} // namespace
