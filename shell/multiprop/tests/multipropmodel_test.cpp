/*
 * Checks how the published properties of several objects become one list of rows, how a common
 * value and its text are worked out, how typed numbers and keys are filtered, and how changed rows
 * are written back. The tests on objects mostly take one path: fixtures are opened by class and
 * name, Objects picks some of them, PublishedProps gives their property list and FillRows turns it
 * into rows. Single rows are then read or edited through RowNamed. The kind and key tests open
 * nothing and build their input by hand.
 */
#include "fixtureobjects.h"
#include "multipropmodel.h"

using namespace scopix;

using namespace scopix::multiprop;
using namespace mptest;

namespace {

QStringList Names(const TMOPropList &list)
{
    return list.Names();
}

// Gives the row inside the list, not a copy: an edit made through the reference is what
// WriteChangedRows sees, and the Changed flag it clears can be read back the same way.
TMultiProp &RowNamed(TMultiPropList &rows, const QString &name)
{
    TMultiProp *r = rows.Find(name);
    EXPECT_NE(r, nullptr) << name.toStdString();
    return *r;
}

} // namespace

TEST(MultiPropKinds, EveryPublishedTypeHasItsKind)
{
    TFixtureA a;
    // KindOther and KindNone are different answers: Lines gets the first, Missing the second.
    // Small shares KindInt with Count, and Level shares KindUInt with Mask, so the kind alone does
    // not tell a property's range.
    const struct
    {
        const char *name;
        std::uint8_t kind;
    } cases[] = {
        {"Color", KindColor}, {"Flag", KindBool},           {"Count", KindInt},
        {"Small", KindInt},   {"Level", KindUInt},          {"Mask", KindUInt},
        {"Big", KindInt64},   {"TextFont", KindFont},       {"Caption", KindString},
        {"Align", KindEnum},  {"PasspHead", KindPasspHead}, {"Ratio", KindFloat},
        {"Lines", KindOther}, {"Missing", KindNone},        {"Left", KindInt},
        {"Height", KindInt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PropKindOf(&a, QString::fromLatin1(c.name)), c.kind) << c.name;
}

TEST_F(MultiPropTest, CommonPropertiesShareNameCaptionAndType)
{
    // The second argument of PublishedProps is true for a selection of mixed classes, which asks
    // for the common list, and false for objects of one class.
    OpenAAB();
    // Count's caption differs in case only; Flag's caption differs; Ratio's
    // type differs; PasspHead's selection setting differs.
    EXPECT_EQ(Names(PublishedProps(Objects({"A1", "A2", "B1"}), true)),
              QStringList({"Color", "Count", "Level", "Caption"}));
    // One class: its list as published.
    EXPECT_EQ(Names(PublishedProps(Objects({"A1", "A2"}), false)).size(), 15);
}

TEST_F(MultiPropTest, AnObjectWithoutPropertiesEmptiesTheCommonList)
{
    // Both orders are tried below, since the list must come out empty whether the bare object is
    // first or last.
    Open({{ClassA, "A1"}, {ClassBare, "N1"}});
    EXPECT_TRUE(Names(PublishedProps(Objects({"A1", "N1"}), true)).isEmpty());
    EXPECT_TRUE(Names(PublishedProps(Objects({"N1", "A1"}), true)).isEmpty());

    // An empty property list still gives rows: FillRows adds four of its own, with the two
    // coordinates at the top.
    TMultiPropList rows;
    FillRows(rows, PublishedProps(Objects({"A1", "N1"}), true), Objects({"A1", "N1"}));
    ASSERT_EQ(rows.Count(), 4);
    EXPECT_EQ(rows.GetItem(0)->Caption, QStringLiteral("Координата Х"));
    EXPECT_EQ(rows.GetItem(1)->Caption, QStringLiteral("Координата Y"));
}

TEST_F(MultiPropTest, CommonValuesAreDefinedOnlyWhereAllAgree)
{
    OpenAAB();
    TFixtureBase *a1 = Fixture("A1");
    TFixtureBase *a2 = Fixture("A2");
    // Both objects start out equal here. Caption is set again below, so only Count and Align keep
    // these values and show up as defined.
    for (TFixtureBase *f : {a1, a2}) {
        f->Count = 7;
        f->Caption = QStringLiteral("Насос");
        f->Align = TFixtureBase::taCenter;
    }
    a1->Big = 5;
    a2->Big = 6;
    a1->Caption = QStringLiteral("насос"); // case counts
    a2->Caption = QStringLiteral("Насос");
    // Bold on one object only is enough to make the fonts differ.
    a1->TextFont.setBold(true);
    a1->Mask = a2->Mask = 0x80000000u; // read as negative: never shared
    // A2 gets no head, so the two objects disagree on PasspHead.
    a1->PasspHeadObj.SetHead(TPasspHead::make(0, 2, 1, 4));

    TMultiPropList rows;
    const TObjectList objects = Objects({"A1", "A2"});
    // Values are read while the rows are filled, so the fixtures have to be changed before this
    // call; a later change shows only after ComputeCommonValue.
    FillRows(rows, PublishedProps(objects, false), objects);
    // An undefined row has an empty text. Defined ones are formatted by kind: the enum by its
    // value name, the flag as a word, the float with three decimals. Top and Height are 10 in both
    // objects and so are defined, while Left and Width are not.
    const struct
    {
        const char *name;
        bool undefined;
        QString text;
    } cases[] = {
        {"Count", false, "7"},   {"Align", false, "taCenter"}, {"Flag", false, "Нет"},
        {"Big", true, ""},       {"Caption", true, ""},        {"TextFont", true, ""},
        {"Mask", true, ""},      {"PasspHead", true, ""},      {"Ratio", false, "0.000"},
        {"Left", true, ""},      {"Top", false, "10"},         {"Width", true, ""},
        {"Height", false, "10"}, {"Lines", true, ""},
    };
    for (const auto &c : cases) {
        const TMultiProp &r = RowNamed(rows, QString::fromLatin1(c.name));
        EXPECT_EQ(r.Value.Undefined, c.undefined) << c.name;
        EXPECT_EQ(ValueText(r, nullptr), c.text) << c.name;
    }
    // A property the control does not have reads as kind 0.
    EXPECT_EQ(RowNamed(rows, "Missing").Kind, KindNone);
    // Alone, a large unsigned value is shown as it is.
    TMultiProp &mask = RowNamed(rows, "Mask");
    // Computes the same row again in place for one object: the value that was undefined for two is
    // now defined, and 0x80000000 reads as 2147483648.
    ComputeCommonValue(mask, Objects({"A1"}));
    EXPECT_EQ(ValueText(mask, nullptr), QStringLiteral("2147483648"));
}

TEST_F(MultiPropTest, EmptyPassportHeadStaysUndefinedAndFontsCompareWithSameFont)
{
    Open({{ClassA, "A1"}, {ClassA, "A2"}});
    TMultiPropList rows;
    const TObjectList objects = Objects({"A1", "A2"});
    // Nothing has been set on the fixtures yet. The heads are undefined although neither object
    // was changed, while the untouched fonts count as equal and give a text.
    FillRows(rows, PublishedProps(objects, false), objects);
    EXPECT_TRUE(RowNamed(rows, "PasspHead").Value.Undefined);
    EXPECT_FALSE(RowNamed(rows, "TextFont").Value.Undefined);
    EXPECT_EQ(ValueText(RowNamed(rows, "TextFont"), nullptr), QStringLiteral("Sans, 10"));

    // Equal heads that are not empty do make a common value. The parts 0, 2, 1, 9 print as
    // $00$02$01$0009: two digits for each of the first three, four for the last.
    for (TFixtureBase *f : {Fixture("A1"), Fixture("A2")})
        f->PasspHeadObj.SetHead(TPasspHead::make(0, 2, 1, 9));
    // The row still holds the result from FillRows, so it must be computed again after the heads
    // were set.
    ComputeCommonValue(RowNamed(rows, "PasspHead"), objects);
    EXPECT_FALSE(RowNamed(rows, "PasspHead").Value.Undefined);
    EXPECT_EQ(ValueText(RowNamed(rows, "PasspHead"), nullptr), QStringLiteral("$00$02$01$0009"));
}

TEST_F(MultiPropTest, NumberCellsAreCheckedAgainstThePropertysRange)
{
    Open({{ClassA, "A1"}});
    QWidget *control = Item("A1")->Control();
    // The limits follow the property and not just its kind: Small refuses 40000 with the bounds of
    // 16 bits, and Level stops at 255 while Mask goes up to 4294967295. A minus on an unsigned
    // property has its own text, ">= 0". Ratio takes a point and an exponent but no decimal comma.
    const struct
    {
        const char *row;
        const char *text;
        const char *error; // nullptr: accepted
        bool isFloat;
    } cases[] = {
        {"Count", "-12", nullptr, false},
        {"Count", "abc", "'abc' не является целым числом", false},
        {"Count", "4294967296", "Значение должно быть от -2147483648 до 2147483647", false},
        {"Small", "40000", "Значение должно быть от -32768 до 32767", false},
        {"Level", "255", nullptr, false},
        {"Level", "300", "Значение должно быть от 0 до 255", false},
        {"Mask", "-5", "Значение должно быть >= 0", false},
        {"Mask", "4294967295", nullptr, false},
        {"Mask", "4294967296", "Значение должно быть от 0 до 4294967295", false},
        {"Big", "-9000000000", nullptr, false},
        {"Width", "1.5", "'1.5' не является целым числом", false},
        {"Ratio", "-1.5e2", nullptr, true},
        {"Ratio", "1,5", "'1,5' не является числом с плавающей точкой", true},
    };
    for (const auto &c : cases) {
        // Name and Kind are all that is filled in here; the control is passed along with the row.
        TMultiProp row;
        row.Name = QString::fromLatin1(c.row);
        row.Kind = PropKindOf(control, row.Name);
        const auto error = ParseNumberCell(row, control, QString::fromUtf8(c.text));
        if (!c.error) {
            EXPECT_FALSE(error) << c.row << " " << c.text;
            continue;
        }
        // ASSERT and not EXPECT, because the next lines dereference error.
        ASSERT_TRUE(error) << c.row << " " << c.text;
        EXPECT_EQ(error->Text, QString::fromUtf8(c.error));
        EXPECT_EQ(error->Float, c.isFloat);
    }
    // The first member picks the heading, integer or floating point, and the text follows in
    // brackets on a new line.
    EXPECT_EQ(InputErrorMessage({false, "x"}),
              QStringLiteral("Неверное целочисленное значение\n\r(x)"));
    EXPECT_EQ(InputErrorMessage({true, "x"}),
              QStringLiteral("Неверное значение c плавающей точкой\n\r(x)"));
}

TEST(MultiPropKeys, NumberRowsFilterTheirKeys)
{
    // The minus depends on the name as well as the kind: Count takes it, Left and Width do not,
    // though all three are KindInt. Backspace and Enter must pass in number rows too, or the cell
    // could not be edited or closed by key. A string row lets the comma through that a float row
    // refuses.
    const struct
    {
        std::uint8_t kind;
        const char *row;
        char key;
        bool allowed;
    } cases[] = {
        {KindInt, "Count", '-', true},      {KindInt, "Left", '-', false},
        {KindInt, "Width", '-', false},     {KindInt, "Count", '5', true},
        {KindInt, "Count", 'a', false},     {KindInt, "Count", '\b', true},
        {KindInt64, "Big", '-', true},      {KindUInt, "Mask", '-', false},
        {KindUInt, "Mask", '\r', true},     {KindFloat, "Ratio", 'e', true},
        {KindFloat, "Ratio", '.', true},    {KindFloat, "Ratio", ',', false},
        {KindString, "Caption", ',', true},
    };
    for (const auto &c : cases) {
        TMultiProp row;
        row.Kind = c.kind;
        row.Name = QString::fromLatin1(c.row);
        EXPECT_EQ(KeyAllowed(row, QLatin1Char(c.key)), c.allowed) << c.row << " " << c.key;
    }
}

TEST_F(MultiPropTest, ChangedRowsAreWrittenIntoEveryObject)
{
    // B1 is opened but left out of objects, so its Count shows at the end that only the listed
    // objects are written.
    OpenAAB();
    const TObjectList objects = Objects({"A1", "A2"});
    TMultiPropList rows;
    FillRows(rows, PublishedProps(objects, false), objects);
    TMultiProp &count = RowNamed(rows, "Count");
    count.Value.Int = 5;
    count.Changed = true;
    // An enum is set by its value name in Str, whereas Count and Width use Int.
    TMultiProp &align = RowNamed(rows, "Align");
    align.Value.Str = QStringLiteral("taRightJustify");
    align.Changed = true;
    TMultiProp &width = RowNamed(rows, "Width");
    width.Value.Int = 0;
    width.Changed = true;
    TMultiProp &caption = RowNamed(rows, "Caption");
    caption.Value.Str = QStringLiteral("не записано"); // not Changed

    const TApplyResult r = WriteChangedRows(rows, objects);
    EXPECT_TRUE(r.Error.isEmpty());
    // Width is the changed row here that touches the bounds.
    EXPECT_TRUE(r.BoundsChanged);
    for (const char *n : {"A1", "A2"}) {
        TFixtureBase *f = Fixture(n);
        EXPECT_EQ(f->Count, 5);
        EXPECT_EQ(f->Align, TFixtureBase::taRightJustify);
        EXPECT_EQ(f->width(), 1); // a width of 0 is written as 1
        EXPECT_TRUE(f->Caption.isEmpty());
        // One entry although three rows were written: the fixture is notified once per object, not
        // once per property.
        EXPECT_EQ(f->afterRestore, QList<bool>({true}));
    }
    EXPECT_EQ(Fixture("B1")->Count, 0);
    // A row that went in loses its mark, so it no longer counts as a pending edit.
    EXPECT_FALSE(count.Changed);
}

TEST_F(MultiPropTest, ARefusedWriteIsReportedAndTheOtherRowsStillGoIn)
{
    Open({{ClassA, "A1"}});
    const TObjectList objects = Objects({"A1"});
    TMultiPropList rows;
    FillRows(rows, PublishedProps(objects, false), objects);
    TMultiProp &fixed = RowNamed(rows, "Fixed"); // read-only property
    fixed.Value.Str = QStringLiteral("x");
    fixed.Changed = true;
    TMultiProp &height = RowNamed(rows, "Height");
    height.Value.Int = 30;
    height.Changed = true;

    const TApplyResult r = WriteChangedRows(rows, objects);
    // The message names the property by its caption, not by its name Fixed.
    EXPECT_EQ(r.Error, QStringLiteral("Объект 'A1' не принял значение свойства 'Постоянное'"));
    EXPECT_TRUE(r.BoundsChanged);
    // The refused row stays marked and the written one does not, which tells the caller which edit
    // is still open.
    EXPECT_TRUE(fixed.Changed);
    EXPECT_FALSE(height.Changed);
    EXPECT_EQ(Fixture("A1")->height(), 30);
    // The refusal does not suppress the notification, and there is still just one.
    EXPECT_EQ(Fixture("A1")->afterRestore, QList<bool>({true}));
}
