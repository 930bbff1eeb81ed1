/*
 * Checks how object groups of a mnemo are shown, edited, measured and stored, with plain widgets
 * as the object controls. Visibility is tested first as a bare decision over a table of records,
 * then through the calls that bind a group to its record, set its first state and update it, where
 * a control without a parent counts as hidden. The editing tests form, query and dissolve groups
 * in a list. The XML tests write groups and load them, with FakeObjects linking controls, IDs and
 * bounds by list index.
 */
#include "mogroups.h"

#include "sxutils.h"

#include "qtgtest.h"

#include <QDomDocument>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace scopix;

namespace {

// A mnemo panel with a few object controls, each with an ID and bounds.
class FakeObjects : public TMOGroupObjects
{
public:
    // The controls start as children of the mnemo, so they count as shown until a call takes their
    // parent away. Entry i of controls, ids and bounds belongs to the same object; control 1 gets
    // the bounds (10, 5, 20, 10).
    explicit FakeObjects(int n)
    {
        for (int i = 0; i < n; ++i) {
            auto *c = new QWidget(&mnemo);
            controls.append(c);
            ids.append(QUuid::createUuid());
            bounds.append(QRectF(10 * i, 5 * i, 20, 10));
        }
    }
    // An ID that was never added gives nullptr, which is how the load test makes a member that no
    // longer exists.
    QWidget *ControlByID(const QUuid &id) const override
    {
        const int i = ids.indexOf(id);
        return i < 0 ? nullptr : controls.at(i);
    }
    std::optional<QUuid> IDOfControl(const QWidget *control) const override
    {
        const int i = controls.indexOf(control);
        if (i < 0)
            return std::nullopt;
        return ids.at(i);
    }
    std::optional<QRectF> BoundsOfControl(const QWidget *control) const override
    {
        const int i = controls.indexOf(control);
        if (i < 0)
            return std::nullopt;
        return bounds.at(i);
    }
    bool IsKeptObject(const QUuid &id) const override { return kept.contains(id); }

    QWidget mnemo;
    QList<QWidget *> controls;
    QList<QUuid> ids;
    QList<QRectF> bounds;
    // IDs of objects that have no control here. A group being loaded puts them in KeptMemberIDs
    // rather than Members.
    QList<QUuid> kept;
};

// The state is set apart from the value, so a record can hold true and still have a state that
// makes the value invalid.
TPassp digitRecord(bool value, std::uint8_t state)
{
    TPassp r{};
    r.Head = TPasspHead::make(1, PasspTypeDigit, 0, 7);
    r.setDigitValue(value);
    r.State = state;
    return r;
}

TPassp analogRecord(float value, std::uint8_t state)
{
    TPassp r{};
    r.Head = TPasspHead::make(1, PasspTypeAnalog, 0, 3);
    r.setAnalogValue(value);
    r.State = state;
    return r;
}

// Names the record a table row needs; the test body builds it. Missing means that no record is
// passed at all.
enum class Rec {
    Missing,
    DigitTrue,
    DigitFalse,
    DigitTrueNoLink,
    DigitTrueState5,
    AnalogIn,
    AnalogOut,
    AnalogNaN
};

// One row of the truth table: the group's settings, the record and the mode go in, and shown is
// the expected answer. The text in what is printed when the row fails.
struct VisCase
{
    const char *what;
    bool connected;
    std::uint8_t valueType;
    std::uint8_t visibleWhen;
    Rec record;
    bool adjust;
    bool hideInDesign;
    bool shown;
};

class GroupVisibility : public testing::TestWithParam<VisCase>
{
};

// Each row calls MOGroupShown directly on a group without members or a bound record, so only the
// decision is tested and no widget is involved.
TEST_P(GroupVisibility, TruthTable)
{
    const VisCase c = GetParam();
    TMOGroup g;
    g.Connected = c.connected;
    g.ValueType = c.valueType;
    g.VisibleWhen = c.visibleWhen;
    g.DownAnValue = 10; // band 10..20
    g.UpAnValue = 20;
    g.HideInDesign = c.hideInDesign;
    TPassp rec{};
    switch (c.record) {
    case Rec::Missing:
        break;
    case Rec::DigitTrue:
        rec = digitRecord(true, PasspStateNormal);
        break;
    case Rec::DigitFalse:
        // The highest alarm state is used on purpose: the rows with a false value also prove that
        // this state still counts as valid, one below the invalid state used further down.
        rec = digitRecord(false, PasspStateAlarmMax);
        break;
    case Rec::DigitTrueNoLink:
        rec = digitRecord(true, PasspStateNoConnection);
        break;
    case Rec::DigitTrueState5: // value still copied, yet no longer a valid state
        rec = digitRecord(true, PasspStateAlarmMax + 1);
        break;
    case Rec::AnalogIn:
        rec = analogRecord(20.0f, PasspStateNormal); // the band's ends belong to it
        break;
    case Rec::AnalogOut:
        rec = analogRecord(20.5f, PasspStateNormal);
        break;
    case Rec::AnalogNaN:
        // Comparisons with NaN are false, so a NaN value must not be taken as lying inside the
        // band.
        rec = analogRecord(std::nanf(""), PasspStateNormal);
        break;
    }
    // A missing passport has to reach the function as a null pointer; the zeroed rec would be an
    // existing record with a value and a state.
    const TPassp *r = c.record == Rec::Missing ? nullptr : &rec;
    EXPECT_EQ(MOGroupShown(g, c.adjust, r), c.shown) << c.what;
}

constexpr std::uint8_t D = PasspTypeDigit;
constexpr std::uint8_t A = PasspTypeAnalog;

// VisibleWhen 0 shows the group on true, 1 on false and 2 on error. An invalid state or a missing
// record fails both 0 and 1 and meets 2. For analog values, inside the band counts as true. In
// adjust mode the value is ignored and only HideInDesign decides, while in run mode HideInDesign
// has no effect, as the first row shows.
INSTANTIATE_TEST_SUITE_P(
    Cases, GroupVisibility,
    testing::Values(
        VisCase{"unconnected in run mode", false, 0, 0, Rec::Missing, false, true, true},
        VisCase{"one: true", true, D, 0, Rec::DigitTrue, false, false, true},
        VisCase{"one: false", true, D, 0, Rec::DigitFalse, false, false, false},
        VisCase{"one: true, no link", true, D, 0, Rec::DigitTrueNoLink, false, false, false},
        VisCase{"zero: true", true, D, 1, Rec::DigitTrue, false, false, false},
        VisCase{"zero: false", true, D, 1, Rec::DigitFalse, false, false, true},
        VisCase{"zero: no link", true, D, 1, Rec::DigitTrueNoLink, false, false, false},
        VisCase{"error: valid", true, D, 2, Rec::DigitTrue, false, false, false},
        VisCase{"error: no link", true, D, 2, Rec::DigitTrueNoLink, false, false, true},
        VisCase{"one: state 5", true, D, 0, Rec::DigitTrueState5, false, false, false},
        VisCase{"error: state 5", true, D, 2, Rec::DigitTrueState5, false, false, true},
        VisCase{"error: passport missing", true, D, 2, Rec::Missing, false, false, true},
        VisCase{"one: passport missing", true, D, 0, Rec::Missing, false, false, false},
        VisCase{"analog one: inside band", true, A, 0, Rec::AnalogIn, false, false, true},
        VisCase{"analog one: outside band", true, A, 0, Rec::AnalogOut, false, false, false},
        VisCase{"analog one: NaN", true, A, 0, Rec::AnalogNaN, false, false, false},
        VisCase{"analog zero: inside band", true, A, 1, Rec::AnalogIn, false, false, false},
        VisCase{"analog zero: outside band", true, A, 1, Rec::AnalogOut, false, false, true},
        VisCase{"analog error: valid", true, A, 2, Rec::AnalogOut, false, false, false},
        VisCase{"adjust, hidden in design", true, D, 0, Rec::DigitTrue, true, true, false},
        VisCase{"adjust, not hidden", true, D, 0, Rec::DigitFalse, true, false, true},
        VisCase{"adjust, unconnected hidden", false, 0, 0, Rec::Missing, true, true, false}));

// The two limits may be stored in either order. With Down 20 and Up 10 the band is still 10 to 20,
// so 15 is inside and 9.99 is outside.
TEST(GroupVisibility, AnalogBandInEitherOrder)
{
    TMOGroup g;
    g.Connected = true;
    g.ValueType = PasspTypeAnalog;
    g.DownAnValue = 20;
    g.UpAnValue = 10;
    const TPassp in = analogRecord(15, 0);
    EXPECT_TRUE(MOGroupValue(g, in));
    const TPassp below = analogRecord(9.99f, 0);
    EXPECT_FALSE(MOGroupValue(g, below));
}

// Follows one group from binding through three polls. The update returns true only when it changed
// the controls' parent, so an unchanged poll leaves the widgets alone.
TEST(GroupVisibility, UpdateReparentsOnlyOnChange)
{
    FakeObjects objs(2);
    TMOGroup g;
    g.Members = objs.controls;
    g.Connected = true;
    g.ValueType = PasspTypeDigit;
    g.VisibleWhen = GroupVisibleWhenOne;
    TPassp rec = digitRecord(true, PasspStateNormal);
    // The lookup returns the address of the local record, which the group keeps; later changes to
    // rec are therefore seen without binding again.
    BindMOGroup(g, [&](const TPasspHead &, TPasGroup grp) {
        EXPECT_EQ(grp, 0);
        return &rec;
    });
    ASSERT_EQ(g.Record, &rec);
    // The record already reads true here, yet the group must start hidden, because the initial
    // state does not trust a value before the first poll.
    ApplyInitialRunVisibility(g, &objs.mnemo);
    EXPECT_EQ(objs.controls[0]->parentWidget(), nullptr); // hidden until the first poll

    EXPECT_TRUE(UpdateMOGroupVisibility(g, &objs.mnemo));
    EXPECT_EQ(objs.controls[0]->parentWidget(), &objs.mnemo);
    EXPECT_EQ(objs.controls[1]->parentWidget(), &objs.mnemo);
    EXPECT_FALSE(UpdateMOGroupVisibility(g, &objs.mnemo)); // unchanged poll

    // The value stays true and only the state changes, so losing the connection alone must hide
    // the group.
    rec.State = PasspStateNoConnection;
    EXPECT_TRUE(UpdateMOGroupVisibility(g, &objs.mnemo));
    EXPECT_EQ(objs.controls[0]->parentWidget(), nullptr);
}

// A lookup that finds nothing leaves the group without a record, which counts as an error. A group
// shown on error is therefore visible from the start, unlike the group with a record above, and an
// update must keep it so.
TEST(GroupVisibility, ErrorGroupWithoutPassportIsShown)
{
    FakeObjects objs(1);
    TMOGroup g;
    g.Members = objs.controls;
    g.Connected = true;
    g.ValueType = PasspTypeDigit;
    g.VisibleWhen = GroupVisibleOnError;
    BindMOGroup(g, [](const TPasspHead &, TPasGroup) { return nullptr; });
    ApplyInitialRunVisibility(g, &objs.mnemo);
    EXPECT_EQ(objs.controls[0]->parentWidget(), &objs.mnemo);
    UpdateMOGroupVisibility(g, &objs.mnemo);
    EXPECT_EQ(objs.controls[0]->parentWidget(), &objs.mnemo);
}

// Controls 0 and 1 form one group, 3 and 4 another, and 2 is free. Selecting 1, 2 and 3 touches
// both groups, so both are dissolved and one new group takes the selection.
TEST(GroupEditing, GroupingFreesTouchedGroupsAndNamesTheNewOne)
{
    FakeObjects objs(5);
    TMOGroupList groups;
    auto first = std::make_unique<TMOGroup>();
    first->Name = "Группа 1";
    first->Members = {objs.controls[0], objs.controls[1]};
    groups.append(std::move(first));
    auto other = std::make_unique<TMOGroup>();
    other->Name = "группа 2"; // names compare without case
    other->Members = {objs.controls[3], objs.controls[4]};
    groups.append(std::move(other));

    // One control is not enough for a group: the result is null and the existing groups stay as
    // they were.
    EXPECT_EQ(GroupSelectedControls({objs.controls[2]}, groups), nullptr);
    EXPECT_EQ(groups.count(), 2);

    TMOGroup *g =
        GroupSelectedControls({objs.controls[1], objs.controls[2], objs.controls[3]}, groups);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(groups.count(), 1); // both touched groups freed
    // The names of the dissolved groups are free again, so numbering starts at 1 and not at 3.
    EXPECT_EQ(g->Name, "Группа 1");
    // Control 0 was not selected but its group was dissolved, so it now belongs to no group.
    EXPECT_EQ(FindControlGroup(objs.controls[0], groups), -1);
    EXPECT_EQ(FindControlGroup(objs.controls[2], groups), 0);

    // Part of a group is enough here, but one control outside it, such as 0, makes the answer
    // false. An empty selection gives true while the list holds a group and false when the list is
    // empty.
    EXPECT_TRUE(SelectionInOneGroup({objs.controls[1], objs.controls[3]}, groups));
    EXPECT_FALSE(SelectionInOneGroup({objs.controls[0], objs.controls[1]}, groups));
    EXPECT_TRUE(SelectionInOneGroup({}, groups));
    EXPECT_FALSE(SelectionInOneGroup({}, TMOGroupList()));
    // This query needs every member of a group: 1 and 2 without 3 fail, while selecting more than
    // the group still passes.
    EXPECT_FALSE(AnyGroupFullySelected({objs.controls[1], objs.controls[2]}, groups));
    EXPECT_TRUE(AnyGroupFullySelected(objs.controls, groups));

    // Naming a single member dissolves its whole group.
    UngroupSelectedControls({objs.controls[3]}, groups);
    EXPECT_TRUE(groups.isEmpty());
}

TEST(GroupEditing, BoundsCoverMembers)
{
    FakeObjects objs(3);
    // Moves control 2 left of and below control 1. Its right edge is 5 and its bottom 50, so the
    // width runs from -5 to 30 and the height from 5 to 50.
    objs.bounds[2] = QRectF(-5, 40, 10, 10);
    TMOGroup g;
    g.Members = {objs.controls[1], objs.controls[2]};
    CalcMOGroupBounds(g, objs);
    EXPECT_DOUBLE_EQ(g.Left, -5);
    EXPECT_DOUBLE_EQ(g.Top, 5);
    EXPECT_DOUBLE_EQ(g.Width, 35); // right edge 10 + 20
    EXPECT_DOUBLE_EQ(g.Height, 45);
}

QString groupXml(const TMOGroup &g, const TMOGroupObjects &objs)
{
    QDomDocument doc;
    QDomElement root = doc.createElement("Groups");
    doc.appendChild(root);
    WriteMOGroup(g, root, objs);
    // An indent of -1 writes no line breaks or spaces between elements, so the tests can compare
    // the whole text.
    return doc.toString(-1);
}

TEST(GroupXml, WritesConnectedGroupInElementOrder)
{
    FakeObjects objs(2);
    TMOGroup g;
    g.ID = QUuid("{8c2f6a1e-3b4d-4e5f-9a0b-1c2d3e4f5a6b}");
    g.Name = "Насос";
    g.Members = {objs.controls[1]};
    g.Connected = true;
    // Each part is written as upper-case hex after a dollar sign, 0x1A as $1A and 0x00FF as $00FF,
    // and ValueType follows as the fifth part.
    g.Passp = TPasspHead::make(1, 2, 0x1A, 0x00FF);
    g.ValueType = 2;
    g.VisibleWhen = 1;
    g.DownAnValue = 1.5f;
    g.UpAnValue = 20;
    const QString id = sx::GuidToString(objs.ids[1]);
    EXPECT_EQ(groupXml(g, objs),
              "<Groups><Group ID=\"{8C2F6A1E-3B4D-4E5F-9A0B-1C2D3E4F5A6B}\"><Name>Насос</Name>"
              "<Connected>true</Connected><Passp>$01$02$1A$00FF$02</Passp>"
              "<VisibleWhen>1</VisibleWhen><DownAnValue>1.5</DownAnValue>"
              "<UpAnValue>20</UpAnValue><HideInDesign>false</HideInDesign><Control ID=\"" +
                  id + "\"/></Group></Groups>");

    // The passport, the condition and the band still hold their values but must not be written for
    // an unconnected group.
    g.Connected = false;
    g.HideInDesign = true;
    EXPECT_EQ(groupXml(g, objs),
              "<Groups><Group ID=\"{8C2F6A1E-3B4D-4E5F-9A0B-1C2D3E4F5A6B}\"><Name>Насос</Name>"
              "<HideInDesign>true</HideInDesign><Control ID=\"" +
                  id + "\"/></Group></Groups>");
}

// Of the five stored groups three remain: the first, the unnamed one and the one with only a kept
// member.
TEST(GroupXml, LoadDropsEmptyGroupsNamesUnnamedAndKeepsKeptMembers)
{
    FakeObjects objs(2);
    const QUuid keptID = QUuid::createUuid();
    objs.kept = {keptID};
    auto ctl = [](const QUuid &id) {
        return QStringLiteral("<Control ID=\"%1\"/>").arg(sx::GuidToString(id));
    };
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(
        "<Groups>"
        "<Group ID=\"{00000000-0000-0000-0000-000000000001}\"><Name>Группа 1</Name>" +
        ctl(objs.ids[0]) +
        "</Group>"
        // all members missing: dropped
        "<Group ID=\"{00000000-0000-0000-0000-000000000002}\"><Name>Пусто</Name>" +
        ctl(QUuid::createUuid()) +
        "</Group>"
        // unnamed, connected, short Passp, no band values
        "<Group ID=\"{00000000-0000-0000-0000-000000000003}\"><Connected>TRUE</Connected>"
        "<Passp>$01$01$00$0005</Passp><VisibleWhen>2</VisibleWhen>" +
        ctl(objs.ids[1]) +
        "</Group>"
        // only a member whose object is kept as stored
        "<Group ID=\"{00000000-0000-0000-0000-000000000004}\"><Name>Старый</Name>" +
        ctl(keptID) +
        "</Group>"
        // bad ID: reading ends, no members
        "<Group ID=\"nonsense\"><Name>Плохая</Name>" +
        ctl(objs.ids[0]) + "</Group></Groups>"));

    TMOGroupList groups;
    LoadMOGroupsFromXML(groups, doc.documentElement(), objs);
    ASSERT_EQ(groups.count(), 3);
    EXPECT_EQ(groups.GetItem(0)->Members, QList<QWidget *>({objs.controls[0]}));
    const TMOGroup &unnamed = *groups.GetItem(1);
    // The first group already holds the name with number 1, so the unnamed one gets the next.
    EXPECT_EQ(unnamed.Name, "Группа 2");
    EXPECT_TRUE(unnamed.Connected);
    EXPECT_EQ(unnamed.Passp, TPasspHead::make(1, 1, 0, 5));
    // The stored Passp has four parts; without the fifth, ValueType falls back to 0.
    EXPECT_EQ(unnamed.ValueType, 0);
    EXPECT_EQ(unnamed.VisibleWhen, 2);
    EXPECT_EQ(unnamed.DownAnValue, 0.0f);
    const TMOGroup &old = *groups.GetItem(2);
    // Members is empty, but the kept ID alone is enough to save the group from being dropped.
    EXPECT_TRUE(old.Members.isEmpty());
    EXPECT_EQ(old.KeptMemberIDs, QList<QUuid>({keptID}));
    // Written back with the kept member, so nothing of the file is lost.
    EXPECT_TRUE(groupXml(old, objs).contains(ctl(keptID)));
}

} // namespace
