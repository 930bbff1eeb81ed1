/*
 * Tests the group property window by loading a TMOGroup into the form, driving its controls and
 * leaving with OK or Cancel. The GroupFormTest cases need no mnemo: they call the form directly or
 * run it modally through WithOpenDialog, with Dialogs answering the passport choice. The last case
 * uses a loaded mnemo to check where the window opens. A group's fields are expected to change
 * only through OK.
 */
#include "fixtureobjects.h"
#include "mogrouppropform.h"
#include "mogroups.h"
#include "selectpasspframe.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace scopix;

using namespace scopix::multiprop;
using namespace mptest;

namespace {

const TPasspHead Discrete = TPasspHead::make(0, 2, 1, 3);

// ValueType 2 agrees with what the scripted GetPasspValueType reports for a defined head, so an
// unchanged OK has nothing to alter.
TMOGroup BoundGroup()
{
    TMOGroup g;
    g.Name = QStringLiteral("Насосы");
    g.Connected = true;
    g.Passp = Discrete;
    g.ValueType = 2;
    g.VisibleWhen = GroupVisibleWhenZero;
    return g;
}

void ExpectSameFields(const TMOGroup &a, const TMOGroup &b)
{
    EXPECT_EQ(a.Name, b.Name);
    EXPECT_EQ(a.Connected, b.Connected);
    EXPECT_EQ(a.Passp, b.Passp);
    EXPECT_EQ(a.ValueType, b.ValueType);
    EXPECT_EQ(a.VisibleWhen, b.VisibleWhen);
}

class GroupFormTest : public ::testing::Test
{
protected:
    void SetUp() override { scopix::MessageScript::clear(); }
    Dialogs dialogs;
};

} // namespace

TEST_F(GroupFormTest, LoadAndOkUnchangedStoresTheSameFields)
{
    TMOGroup group = BoundGroup();
    const TMOGroup before = BoundGroup();
    TMOGroupPropForm form(&dialogs);
    form.LoadFromGroup(group);
    EXPECT_EQ(form.GroupNameEdit()->text(), QStringLiteral("Насосы"));
    EXPECT_TRUE(form.ConnectedCheckBox()->isChecked());
    EXPECT_EQ(form.ConnectedCheckBox()->text(), QStringLiteral("Привязка к параметру "));
    EXPECT_EQ(form.SelPasFrm()->PasspHead(), Discrete);
    EXPECT_EQ(form.SelPasFrm()->KindFilter(), 2);
    EXPECT_EQ(form.VisibleWhenComboBox()->currentText(), QStringLiteral("нуле"));
    // The head is already defined, so loading has no reason to open the choice.
    EXPECT_TRUE(dialogs.calls.isEmpty());
    form.OKBitBtnClick(group);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    ExpectSameFields(group, before);
}

TEST_F(GroupFormTest, UncheckingKeepsThePassport)
{
    TMOGroup group = BoundGroup();
    TMOGroupPropForm form(&dialogs);
    form.LoadFromGroup(group);
    // click() also emits clicked, which setChecked() would not, so the form sees what a user's
    // click would send.
    form.ConnectedCheckBox()->click();
    EXPECT_FALSE(form.SelPasFrm()->isEnabled());
    EXPECT_FALSE(form.VisibleWhenComboBox()->isEnabled());
    EXPECT_FALSE(form.VisibleWhenLabel()->isEnabled());
    form.OKBitBtnClick(group);
    EXPECT_FALSE(group.Connected);
    EXPECT_EQ(group.Passp, Discrete);
}

TEST_F(GroupFormTest, CheckingOnAnEmptyHeadOpensTheChoiceAtOnce)
{
    TMOGroup group;
    group.Name = QStringLiteral("Группа 1");
    TMOGroupPropForm form(&dialogs);
    form.LoadFromGroup(group);
    EXPECT_TRUE(dialogs.calls.isEmpty()); // unchecked: no choice
    EXPECT_FALSE(form.SelPasFrm()->isEnabled());

    form.ConnectedCheckBox()->click(); // cancelled choice
    // Reads as type 2, an undefined current head, single choice and parameter 1. dialogs.passp is
    // unset, so the choice comes back empty, yet the box stays checked.
    EXPECT_EQ(dialogs.calls, QStringList({"passp 2 $00$00$00$0000 0 1"}));
    EXPECT_TRUE(form.SelPasFrm()->isEnabled());
    form.OKBitBtnClick(group);
    EXPECT_TRUE(group.Connected);
    EXPECT_TRUE(group.Passp.isUndefined());
    EXPECT_EQ(group.ValueType, 0);

    // A connected group without a passport offers the choice on loading.
    dialogs.calls.clear();
    dialogs.passp = Discrete;
    TMOGroupPropForm again(&dialogs);
    again.LoadFromGroup(group);
    EXPECT_EQ(dialogs.calls.size(), 1);
    again.OKBitBtnClick(group);
    EXPECT_EQ(group.Passp, Discrete);
    EXPECT_EQ(group.ValueType, 2);
}

TEST_F(GroupFormTest, CancelAfterAChoiceLeavesTheGroupAsItWas)
{
    TMOGroup group = BoundGroup();
    group.Connected = false;
    group.Passp = TPasspHead();
    // Copied after the two edits above, so it holds the unconnected state without a passport that
    // Cancel must preserve.
    const TMOGroup before = group;
    dialogs.passp = Discrete;
    EXPECT_FALSE(WithOpenDialog<TMOGroupPropForm>(
        [](TMOGroupPropForm &f) {
            f.GroupNameEdit()->setText(QStringLiteral("Другое"));
            f.ConnectedCheckBox()->click();
            EXPECT_EQ(f.SelPasFrm()->PasspHead(), Discrete);
            QTest::mouseClick(f.CancelBitBtn(), Qt::LeftButton);
        },
        [&] { return ShowMOGroupProps(group, 10, 10, &dialogs); }));
    ExpectSameFields(group, before);
}

TEST_F(GroupFormTest, AnUnknownVisibleWhenShowsTheFirstItemAndOkStoresIt)
{
    TMOGroup group = BoundGroup();
    // No item matches 7, so the combo falls back to its first one. OK then writes that item's
    // value, and the 7 is lost although the user changed nothing.
    group.VisibleWhen = 7;
    EXPECT_TRUE(WithOpenDialog<TMOGroupPropForm>(
        [](TMOGroupPropForm &f) {
            EXPECT_EQ(f.VisibleWhenComboBox()->currentText(), QStringLiteral("единице"));
            QTest::mouseClick(f.OKBitBtn(), Qt::LeftButton);
        },
        [&] { return ShowMOGroupProps(group, 10, 10, &dialogs); }));
    EXPECT_EQ(group.VisibleWhen, GroupVisibleWhenOne);
}

TEST_F(GroupFormTest, TheWindowOpensWhereAskedAndComesBackOntoTheScreen)
{
    TMOGroup group = BoundGroup();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The first point leaves room for the window, so its frame corner must be kept exactly. The
    // second lies 5 pixels from the bottom right corner, where the window cannot fit, so it has to
    // be moved.
    const struct
    {
        QPoint asked;
        bool inside;
    } cases[] = {{screen.topLeft() + QPoint(30, 40), true},
                 {screen.bottomRight() - QPoint(5, 5), false}};
    for (const auto &c : cases) {
        QRect frame, client;
        WithOpenDialog<TMOGroupPropForm>(
            [&](TMOGroupPropForm &f) {
                frame = f.frameGeometry();
                client = f.geometry();
            },
            [&] { return ShowMOGroupProps(group, c.asked.x(), c.asked.y(), &dialogs); });
        EXPECT_TRUE(screen.contains(client)) << client.x() << "," << client.y();
        if (c.inside) {
            EXPECT_EQ(frame.topLeft(), c.asked);
        }
    }
}

TEST_F(MultiPropTest, GroupWindowOpensAtTheGroupsCornerOnTheZoomedMnemo)
{
    OpenAAB(1.5);
    auto g = std::make_unique<TMOGroup>(BoundGroup());
    // A2 starts at 40,10 and B1 at 80,10, so the group's corner is A2's. At 1.5 that is pixel
    // 60,15, while group.Left stays unscaled at 40.
    g->Members = {Item("A2")->Control(), Item("B1")->Control()};
    // The list takes over the group and g is empty afterwards, so the reference is taken from what
    // append returns.
    TMOGroup &group = *mnemo->Groups().append(std::move(g));
    mnemo->show();
    QPoint seen;
    EXPECT_TRUE(WithOpenDialog<TMOGroupPropForm>(
        [&](TMOGroupPropForm &f) {
            seen = f.pos();
            f.OKBitBtnClick(group);
        },
        [&] { return ShowMOGroupPropsAtGroup(*mnemo, group, &dialogs); }));
    EXPECT_EQ(seen, mnemo->mapToGlobal(QPoint(60, 15)));
    EXPECT_DOUBLE_EQ(group.Left, 40);
}
