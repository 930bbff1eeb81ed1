// A PhaseHist object loaded from its package on demand, saved into a Control
// element, loaded into a second object and saved again.

#include "fakehost.h"
#include "mnemoobject.h"
#include "mobpl.h"
#include "moclasses.h"
#include "sxclasses.h"

#include "qtgtest.h"

#include <QDomDocument>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace scopix;

namespace {

const QUuid PhaseHistID = sx::Guid("{39B3D45A-A153-4FB1-9747-75F8880D8871}");

// A minimal owner: the controls become children of its widget, and the scale of 1.0 keeps stored
// sizes equal to pixels, so a height of 102 can be checked directly on the control.
class Owner : public TMnemoObjectOwner
{
public:
    QWidget *ObjectsParent() override { return &mnemo; }
    double MnemoScale() const override { return 1.0; }
    QWidget mnemo;
};

// The control is known here only as a QWidget, because its class lives in the loaded package. Its
// properties, including the head objects, are reached by name through the Qt property system.
TPasspHeadObject *HeadProp(QWidget *c, const char *name)
{
    return qvariant_cast<TPasspHeadObject *>(c->property(name));
}

// Every stored property as text, heads by their text form.
QStringList Snapshot(QWidget *c)
{
    QStringList out;
    for (const char *name : {"Transparent", "BkColor", "Border", "BorderColor", "PasspQuan",
                             "Color1", "Color2", "Color3", "Color4", "ShowAlarms", "MaxValue"})
        out << QStringLiteral("%1=%2").arg(name, c->property(name).toString());
    for (const char *name : {"PasspHeadObj1", "PasspHeadObj2", "PasspHeadObj3", "PasspHeadObj4"})
        out << QStringLiteral("%1=%2").arg(name, HeadProp(c, name)->GetPasspHeadStr());
    return out;
}

// Serialises the whole element, so that two saves can be compared with their children and
// attributes, beyond the properties in Snapshot.
QString Text(const QDomElement &e)
{
    QString s;
    QTextStream ts(&s);
    e.save(ts, 1);
    return s;
}

// Registers the class by hand with no class reference and lets LoadBPL bring it in from the
// package folder. Objects made in a test body are destroyed before TearDown clears the class list
// they depend on.
class PhaseHistControlElement : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetMOPackageFolder(qEnvironmentVariable("PHASEHIST_PACKAGE_DIR"));
        // The package's registration refuses a host that lacks one of the four services, so the
        // fake, which has them all, is set before the load.
        SetMOHostControl(&host);
        WorkingMOClassList().Clear();
        cls = &WorkingMOClassList().AddClass(PhaseHistID, nullptr, "TPhaseHist",
                                             "Многофазная гистограмма", "Многофазная гистограмма",
                                             QIcon(), "Дополнительные", "PhaseHist.bpl", true);
        ASSERT_TRUE(cls->LoadBPL());
    }
    void TearDown() override
    {
        WorkingMOClassList().Clear();
        // The host control is kept outside the fixture and must not point at a fake that is about
        // to be destroyed.
        SetMOHostControl(nullptr);
    }

    FakeHost host;
    Owner owner;
    TMOClass *cls = nullptr;
};

} // namespace

// Saves a changed object, checks the stored text, loads it into a second object and saves that
// again. Equal snapshots show that the values survive, and equal text shows that a second round
// adds or drops nothing.
TEST_F(PhaseHistControlElement, LoadSaveLoadKeepsEveryProperty)
{
    auto first = std::make_unique<TMnemoObject>(*cls, &owner);
    QWidget *c = first->Control();
    ASSERT_NE(c, nullptr);
    c->setProperty("Transparent", false);
    // With the top bit set the value is negative as an int: -2147483648 + 15 gives the stored text
    // -2147483633.
    c->setProperty("BkColor", static_cast<int>(0x8000000F)); // a system colour
    c->setProperty("Border", false);
    c->setProperty("BorderColor", 0x0000FF);
    c->setProperty("PasspQuan", 3);
    c->setProperty("Color1", 0x123456);
    // Zero is a real colour, black, and differs from this property's white default, so it must be
    // stored and read back as such.
    c->setProperty("Color4", 0);
    c->setProperty("ShowAlarms", true);
    c->setProperty("MaxValue", 123.5);
    HeadProp(c, "PasspHeadObj1")->SetHead(TPasspHead::make(0, 1, 2, 10));
    // Each part is written in hexadecimal: 15 becomes $0F and 300 becomes $012C in the text
    // checked below.
    HeadProp(c, "PasspHeadObj3")->SetHead(TPasspHead::make(1, 1, 15, 300));
    first->Left = 10;
    first->Top = 20;
    first->Width = 24;
    first->Height = 102;
    first->Name = "Гистограмма 1";

    QDomDocument doc;
    QDomElement root = doc.createElement("Objects");
    doc.appendChild(root);
    ASSERT_TRUE(first->SaveToXML(root));
    const QDomElement saved = root.firstChildElement("Control");
    EXPECT_EQ(saved.attribute("ClassID"), "{39B3D45A-A153-4FB1-9747-75F8880D8871}");
    const QDomElement props = saved.firstChildElement("Properties");
    QStringList names;
    for (QDomElement e = props.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        names << e.tagName();
    // Elements follow the order of the object's stored property list, not the order of the
    // assignments above.
    EXPECT_EQ(names,
              QStringList({"Transparent", "BkColor", "Border", "BorderColor", "PasspQuan",
                           "PasspHeadObj1", "PasspHeadObj2", "PasspHeadObj3", "PasspHeadObj4",
                           "Color1", "Color2", "Color3", "Color4", "MaxValue", "ShowAlarms"}));
    EXPECT_EQ(props.firstChildElement("Transparent").text(), "False");
    EXPECT_EQ(props.firstChildElement("BkColor").text(), "-2147483633");
    EXPECT_EQ(props.firstChildElement("Color1").text(), "1193046");
    EXPECT_EQ(props.firstChildElement("PasspHeadObj3").text(), "$01$01$0F$012C");
    // A head that was never set is still written, as zeros, so the element is present for each of
    // the four.
    EXPECT_EQ(props.firstChildElement("PasspHeadObj2").text(), "$00$00$00$0000");
    EXPECT_EQ(props.firstChildElement("MaxValue").text(), "123.5");
    EXPECT_TRUE(saved.firstChildElement("ControlXML").isNull());

    auto second = std::make_unique<TMnemoObject>(*cls, &owner);
    second->LoadFromXML(saved, true);
    EXPECT_EQ(Snapshot(second->Control()), Snapshot(c));
    EXPECT_EQ(second->Name, first->Name);
    EXPECT_EQ(second->Control()->height(), 102);

    QDomDocument doc2;
    QDomElement root2 = doc2.createElement("Objects");
    doc2.appendChild(root2);
    ASSERT_TRUE(second->SaveToXML(root2));
    EXPECT_EQ(Text(root2.firstChildElement("Control")), Text(saved));
}

// Loading goes through the same correction as setting: a count of 9 becomes 4, a full scale of 0
// becomes 500, and unreadable head text leaves the head undefined. The lower-case false is read as
// well, although saving writes False.
TEST_F(PhaseHistControlElement, OutOfRangeStoredValuesAreMended)
{
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(QStringLiteral(
        "<Control ClassID=\"{39B3D45A-A153-4FB1-9747-75F8880D8871}\">"
        "<ID>{0F0E0D0C-0B0A-0908-0706-050403020100}</ID>"
        "<Left>0</Left><Top>0</Top><Width>20</Width><Height>100</Height><Name>H</Name>"
        "<Properties><PasspQuan>9</PasspQuan><MaxValue>0</MaxValue>"
        "<PasspHeadObj1>bad</PasspHeadObj1><Border>false</Border></Properties>"
        "</Control>")));
    TMnemoObject obj(*cls, &owner);
    obj.LoadFromXML(doc.documentElement(), true);
    QWidget *c = obj.Control();
    EXPECT_EQ(c->property("PasspQuan").toInt(), 4);
    EXPECT_EQ(c->property("MaxValue").toDouble(), 500.0);
    EXPECT_FALSE(c->property("Border").toBool());
    EXPECT_TRUE(HeadProp(c, "PasspHeadObj1")->GetUndefined());
}
