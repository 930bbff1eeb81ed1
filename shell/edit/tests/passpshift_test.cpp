/*
 * Runs the commands that rewrite the passport heads of selected objects, then checks the heads,
 * the recorded step and the state after undo. The fixture makes A and B bindable and leaves C as
 * the object to be skipped. Each table row binds A and B directly, saves to get an unmodified
 * start, and answers the number dialog through host.number. The tests for choosing a whole
 * passport reuse that set-up and answer through host.chosen. The last test needs no diagram: it
 * checks the real number dialog's limits and answers.
 */
#include "editfixture.h"
#include "shiftpasspform.h"

#include "qtgtest.h"

#include <QSpinBox>

using namespace scopix;

// Re-binding the selected objects' main passports: the new heads, the
// refusals, the steps and their undo.

using namespace etest;
using namespace scopix::edit;

namespace {

// The last number is close to the top of 16 bits here and close to zero in HeadB, so one shift
// upwards wraps A and one shift downwards wraps B.
const TPasspHead HeadA = TPasspHead::make(1, 1, 2, 65000);
const TPasspHead HeadB = TPasspHead::make(1, 2, 3, 5);

enum class Command { Shift, Station, Group };

struct Rebind
{
    const char *name;
    Command command;
    int input;                      // the number dialog's answer
    bool aBound;                    // A has a main passport
    bool bRefuses;                  // B refuses every new head
    // std::nullopt means the object is expected to have no main passport at all.
    std::optional<TPasspHead> a, b; // the heads afterwards
    const char *element;            // the step's element; empty: none
};

class Rebinding : public EditTest, public ::testing::WithParamInterface<Rebind>
{
protected:
    void SetUp() override
    {
        EditTest::SetUp();
        OpenABC(false);
        ByName("A")->Bindable = true;
        ByName("B")->Bindable = true; // C cannot be bound
    }
    bool Run(Command c)
    {
        switch (c) {
        case Command::Shift:
            return ShiftMainPasspActionExecute(host);
        case Command::Station:
            return ChangeMainPasspStationIDActionExecute(host);
        case Command::Group:
            return ChangeMainPasspGroupIDActionExecute(host);
        }
        return false;
    }
};

TEST_P(Rebinding, GivesTheNewHeadsAndUndoRestoresTheOldOnes)
{
    const Rebind &r = GetParam();
    ProbeItem *a = ByName("A");
    ProbeItem *b = ByName("B");
    if (r.aBound)
        a->Head = HeadA;
    b->Head = HeadB;
    if (r.bRefuses)
        b->Refuses = [](const TPasspHead &) { return true; };
    // The heads are set straight on the items, outside any command. Saving afterwards makes them
    // the clean state, so Modified() later tells only of the command under test.
    ASSERT_TRUE(mnemo->SaveMnemo());
    Select({QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("B")});
    host.number = r.input;

    // The first character of element is zero just when the string is empty. A command is expected
    // to return true exactly when it records a step, even if no head changes.
    EXPECT_EQ(Run(r.command), *r.element != 0);
    EXPECT_EQ(a->Head, r.a);
    EXPECT_EQ(b->Head, r.b);
    if (!*r.element) {
        EXPECT_TRUE(mnemo->UndoList().isEmpty());
        return;
    }
    if (a->Head && a->Head != HeadA) {
        EXPECT_EQ(a->ValueType, host.PasspValueType(*a->Head));
    }
    // A recorded step alone does not make the diagram modified; at least one head must differ from
    // its start. In NothingChanges, A stays unbound and B refuses, so a step exists while
    // Modified() is false.
    EXPECT_EQ(mnemo->Modified(),
              (r.a != (r.aBound ? std::optional(HeadA) : std::nullopt)) || r.b != HeadB);
    ASSERT_EQ(mnemo->UndoList().count(), 1);
    const QDomElement step = mnemo->UndoList().GetItem(0)->Node;
    EXPECT_EQ(step.tagName(), QString::fromLatin1(r.element));
    EXPECT_EQ(step.childNodes().count(), 2); // A and B, in selection order; never C
    EXPECT_EQ(mnxml::ChildText(step.firstChildElement(), QStringLiteral("Name")),
              QStringLiteral("A"));

    ASSERT_TRUE(UndoActionExecute(host));
    EXPECT_EQ(a->Head, r.aBound ? std::optional(HeadA) : std::nullopt);
    EXPECT_EQ(b->Head, HeadB);
}

// Shifts work modulo 65536: 65000 + 1000 = 66000 gives 464, and 5 - 10 = -5 gives 65531. Station
// replaces the first number of a head and Group the third. Zero cancels a shift, but it is a valid
// station or group, so those two use -1 for cancel.
INSTANTIATE_TEST_SUITE_P(
    Table, Rebinding,
    ::testing::Values(
        Rebind{"ShiftWrapsUp", Command::Shift, 1000, true, false, TPasspHead::make(1, 1, 2, 464),
               TPasspHead::make(1, 2, 3, 1005), "MovePasspID"},
        Rebind{"ShiftWrapsDown", Command::Shift, -10, true, false, TPasspHead::make(1, 1, 2, 64990),
               TPasspHead::make(1, 2, 3, 65531), "MovePasspID"},
        Rebind{"ShiftOfZeroIsCancel", Command::Shift, 0, true, false, HeadA, HeadB, ""},
        Rebind{"Station", Command::Station, 255, true, false, TPasspHead::make(255, 1, 2, 65000),
               TPasspHead::make(255, 2, 3, 5), "ChangeStationID"},
        Rebind{"StationCancelled", Command::Station, -1, true, false, HeadA, HeadB, ""},
        Rebind{"GroupZeroIsAChoice", Command::Group, 0, true, false,
               TPasspHead::make(1, 1, 0, 65000), TPasspHead::make(1, 2, 0, 5), "ChangeGroupID"},
        Rebind{"GroupCancelled", Command::Group, -1, true, false, HeadA, HeadB, ""},
        // A refused head is kept silently; the object is in the step all the same.
        Rebind{"RefusedKeepsItsHead", Command::Group, 9, true, true,
               TPasspHead::make(1, 1, 9, 65000), HeadB, "ChangeGroupID"},
        Rebind{"UnboundStaysUnbound", Command::Shift, 1, false, false, std::nullopt,
               TPasspHead::make(1, 2, 3, 6), "MovePasspID"},
        Rebind{"NothingChanges", Command::Station, 3, false, true, std::nullopt, HeadB,
               "ChangeStationID"}),
    [](const auto &info) { return std::string(info.param.name); });

// Takes only the set-up from Rebinding. Its tests are plain TEST_F and have no parameter, so they
// must not call GetParam() or anything that does.
class ChangePassp : public Rebinding
{
};

TEST_F(ChangePassp, PreselectsTheFirstCollectedObjectsPassport)
{
    ProbeItem *a = ByName("A");
    ProbeItem *b = ByName("B");
    b->Head = HeadB;
    // C is selected first but cannot be bound, so A is the first object collected and decides what
    // the dialog preselects.
    Select({QStringLiteral("C"), QStringLiteral("A"), QStringLiteral("B")});
    EXPECT_FALSE(ChangeMainPasspActionExecute(host)); // cancelled
    EXPECT_EQ(host.selections, 1);
    EXPECT_EQ(host.preselected, std::nullopt); // A is unbound, whatever B points to
    EXPECT_TRUE(mnemo->UndoList().isEmpty());

    a->Head = HeadA;
    const TPasspHead chosen = TPasspHead::make(0, 2, 7, 42);
    host.chosen = chosen;
    ASSERT_TRUE(ChangeMainPasspActionExecute(host));
    EXPECT_EQ(host.preselected, HeadA);
    EXPECT_EQ(a->Head, chosen);
    EXPECT_EQ(b->Head, chosen);
    EXPECT_EQ(a->ValueType, 2);
    // One step in all: the cancelled call above left nothing behind, and one choice for two
    // objects is undone at once.
    ASSERT_EQ(mnemo->UndoList().count(), 1);
    EXPECT_EQ(mnemo->UndoList().GetItem(0)->Caption, QStringLiteral("Изменение паспорта объектов"));
    ASSERT_TRUE(UndoActionExecute(host));
    EXPECT_EQ(a->Head, HeadA);
    EXPECT_EQ(b->Head, HeadB);
}

TEST_F(ChangePassp, WithoutBindableObjects)
{
    Select({QStringLiteral("C")});
    host.chosen = HeadA;
    EXPECT_FALSE(ChangeMainPasspActionExecute(host));
    // With nothing to bind, the passport dialog is not opened at all, although host.chosen holds
    // an answer.
    EXPECT_EQ(host.selections, 0);
    // The group command still records its (empty) step, and its undo changes nothing.
    host.number = 5;
    const QByteArray before = SavedFile();
    ASSERT_TRUE(ChangeMainPasspGroupIDActionExecute(host));
    ASSERT_EQ(mnemo->UndoList().count(), 1);
    EXPECT_EQ(mnemo->UndoList().GetItem(0)->Caption,
              QStringLiteral("Изменение идентификатора группы паспортов объектов"));
    EXPECT_FALSE(mnemo->UndoList().GetItem(0)->Node.hasChildNodes());
    ASSERT_TRUE(UndoActionExecute(host));
    EXPECT_EQ(SavedFile(), before);
}

TEST(ShiftPasspDialog, RangesAndCancelAnswers)
{
    struct Case
    {
        TPasspNumberAsk ask;
        const char *caption;
        int min, max, value, cancelled;
    } cases[] = {
        {TPasspNumberAsk::Shift, "Смещение идентификаторов паспортов", -65000, 65000, 1000, 0},
        {TPasspNumberAsk::Station, "Изменение идентификаторов станций", 0, 255, 0, -1},
        {TPasspNumberAsk::Group, "Изменение идентификаторов групп", 0, 255, 0, -1},
    };
    for (const Case &c : cases) {
        TShiftPasspForm form(c.ask);
        EXPECT_EQ(form.windowTitle(), QString::fromUtf8(c.caption));
        QSpinBox *spin = form.ShiftRxSpinEdit();
        EXPECT_EQ(spin->minimum(), c.min) << c.caption;
        EXPECT_EQ(spin->maximum(), c.max) << c.caption;
        EXPECT_EQ(spin->value(), c.value) << c.caption;
        EXPECT_EQ(form.Answer(QDialog::Rejected), c.cancelled) << c.caption;
        // QSpinBox clamps to its range: 300 stays 300 for a shift and becomes 255 for a station or
        // group. The rejected answer was read before this, while the shift still showed 1000, so
        // its 0 shows that cancel ignores the value.
        spin->setValue(300); // above a byte: not accepted for station and group
        EXPECT_EQ(form.Answer(QDialog::Accepted), std::min(300, c.max)) << c.caption;
    }
}

} // namespace
