/*
 * Exercises placed objects from creation through saving and loading to removal, with scaling,
 * naming and failure cases. Fake widgets take the place of package classes, and the main one logs
 * interface queries and calls in the order they arrive, which the tests compare. The fixture
 * registers that class in the shared WorkingMOClassList and is itself the owner of the objects: it
 * supplies the parent widget and the scale and notes reported bounds changes. Tests usually make
 * an object, clear the log of its construction, and then save or load a Control element.
 */
#include "mnemoobject.h"
#include "moclasses.h"
#include "objtestutil.h"
#include "qtgtest.h"
#include "settings.h"
#include "storedprops.h"
#include "sxclasses.h"
#include "sxutils.h"

#include <QColor>
#include <QDomDocument>
#include <QFont>
#include <QPalette>
#include <QSet>
#include <QWidget>

#include <stdexcept>

using namespace scopix;

// A control with a property of every stored kind, recording what the host asks.
class TFakeGauge : public QWidget,
                   public TMOControlBase,
                   public IMOResize,
                   public IMOProperties,
                   public IMOProperties_,
                   public IMOSaveRestore,
                   public IMOFormTransparency,
                   public IMOMoving,
                   public IMOXMLSaveRestore
{
    Q_OBJECT
public:
    enum TAlignment { taLeftJustify, taRightJustify, taCenter };
    // Makes the identifiers known to the meta-object system, where the stored-property code looks
    // them up for "taCenter".
    Q_ENUM(TAlignment)
    enum TOption { goBorder = 1, goShadow = 2, goLabels = 4 };
    // Each option is one bit, so a combination splits back into names: goBorder and goLabels give
    // 1 + 4 = 5.
    Q_DECLARE_FLAGS(TOptions, TOption)
    Q_FLAG(TOptions)

    Q_PROPERTY(int Count MEMBER m_count)
    Q_PROPERTY(double Ratio MEMBER m_ratio)
    Q_PROPERTY(QString Text MEMBER m_text)
    Q_PROPERTY(TAlignment Alignment MEMBER m_alignment)
    Q_PROPERTY(TOptions Options READ options WRITE setOptions)
    Q_PROPERTY(bool Active MEMBER m_active)
    Q_PROPERTY(QColor BackColor MEMBER m_back)
    Q_PROPERTY(QFont Font READ font WRITE setFont)
    Q_PROPERTY(TPasspHeadObject *PasspHead READ passpHead)
    Q_PROPERTY(QObject *Other READ other)
    Q_PROPERTY(QObject *Sub READ sub)
    Q_PROPERTY(int Secret MEMBER m_secret)

    Q_INVOKABLE explicit TFakeGauge(QWidget *parent = nullptr)
        : QWidget(parent), m_head(new TPasspHeadObject(this)), m_other(new QObject(this)),
          m_sub(new QObject(this))
    {
    }

    // Logs the query before answering, so interfaces the gauge refuses are recorded as well.
    int QueryInterface(const QUuid &iid, void **obj) override
    {
        queries << iid;
        return sx::AnswerInterfaces<IMOResize, IMOProperties, IMOProperties_, IMOSaveRestore,
                                    IMOFormTransparency, IMOMoving, IMOXMLSaveRestore>(this, iid,
                                                                                       obj);
    }
    TPasspHeadObject *passpHead() const { return m_head; }
    TOptions options() const { return m_options; }
    void setOptions(TOptions o) { m_options = o; }
    QObject *other() const { return m_other; }
    QObject *sub() const { return m_sub; }

    // Height comes before width, and the log keeps that order: "BaseSizeChanged(20,100)" is 20
    // high and 100 wide.
    void BaseSizeChanged(int Height, int Width) override
    {
        calls << QStringLiteral("BaseSizeChanged(%1,%2)").arg(Height).arg(Width);
    }
    void ScaleChanged(double Scale) override
    {
        calls << QStringLiteral("ScaleChanged(%1)").arg(sx::FormatReal(Scale));
    }
    void GetPublishedMOPropList(TMOPropList &) override {}
    // Deliberately out of step with the declared properties. Secret and Sub are declared but not
    // listed, so a file must not reach them. NoSuchProperty is listed but not declared, and Other
    // holds a plain QObject, so neither is written.
    void GetStoredMOPropList(TMOPropList &List) override
    {
        if (storedListThrows)
            throw std::runtime_error("no list");
        for (const char *n : {"Count", "Ratio", "Text", "Alignment", "Options", "Active",
                              "BackColor", "Font", "PasspHead", "Other", "NoSuchProperty"})
            List.AddProp(QString::fromLatin1(n), QString());
    }
    void AfterRestoreProperties(bool Edited) override
    {
        calls << QStringLiteral("AfterRestoreProperties(%1)").arg(sx::FormatBool(Edited));
    }
    void BeforeRestoreProperties() override { calls << QStringLiteral("BeforeRestoreProperties"); }
    void GetControlData(QByteArray &Stream) override { Stream.append(data); }
    void SetControlData(const QByteArray &Stream) override
    {
        calls << QStringLiteral("SetControlData(%1)").arg(sx::BytesToHex(Stream));
    }
    void AlphaBlendChanged(bool AlphaBlend, std::uint8_t Value) override
    {
        calls << QStringLiteral("AlphaBlendChanged(%1,%2)")
                     .arg(sx::FormatBool(AlphaBlend))
                     .arg(Value);
    }
    // Keeps the handler, so that a test can call it as a control does after it was moved.
    void MovingObject(TNotifyProc Handler) override
    {
        calls << QStringLiteral("MovingObject");
        moving = std::move(Handler);
    }
    // Adds a child only when xmlExtra is set; by default the node stays empty, which the test of
    // an empty ControlXML relies on.
    void GetXMLControlData(QDomElement &Node) override
    {
        if (!xmlExtra.isEmpty()) {
            QDomElement e = Node.ownerDocument().createElement(QStringLiteral("Extra"));
            e.setAttribute(QStringLiteral("A"), xmlExtra);
            Node.appendChild(e);
        }
    }
    // Logs the node's tag and the attribute A of its first child. A node without children gives
    // "SetXMLControlData(ControlXML,)", because a null element has empty attributes.
    void SetXMLControlData(QDomElement &Node) override
    {
        calls << QStringLiteral("SetXMLControlData(%1,%2)")
                     .arg(Node.tagName(), Node.firstChildElement().attribute(QStringLiteral("A")));
    }

    QList<QUuid> queries;
    QStringList calls;
    TNotifyProc moving;
    QByteArray data;
    QString xmlExtra;
    // Makes GetStoredMOPropList throw, which affects saving and loading alike.
    bool storedListThrows = false;

    // Public, so tests set and compare values directly and not through the property system they
    // are checking.
    int m_count = 0;
    double m_ratio = 0;
    QString m_text;
    TAlignment m_alignment = taLeftJustify;
    TOptions m_options;
    bool m_active = false;
    QColor m_back = Qt::white;
    int m_secret = 0;

private:
    TPasspHeadObject *m_head;
    QObject *m_other;
    QObject *m_sub;
};
// Lets goBorder | goLabels yield TOptions and not a plain int.
Q_DECLARE_OPERATORS_FOR_FLAGS(TFakeGauge::TOptions)

// Answers no interface at all.
class TPlainGauge : public QWidget, public TMOControlBase
{
    Q_OBJECT
public:
    // Has to be invokable: the class list holds only the meta-object, and that creates objects
    // only through invokable constructors.
    Q_INVOKABLE explicit TPlainGauge(QWidget *parent = nullptr) : QWidget(parent) {}
};

// Throws while the host hands it the transparency settings.
class TFailingGauge : public QWidget, public TMOControlBase, public IMOFormTransparency
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFailingGauge(QWidget *parent = nullptr) : QWidget(parent) {}
    int QueryInterface(const QUuid &iid, void **obj) override
    {
        return sx::AnswerInterfaces<IMOFormTransparency>(this, iid, obj);
    }
    // Fails when the widget is complete and already a child of the mnemo, so the object being
    // built has to delete it.
    void AlphaBlendChanged(bool, std::uint8_t) override { throw std::runtime_error("broken"); }
};

// Throws from its constructor, after its QWidget part joined the mnemo.
class TThrowingGauge : public QWidget, public TMOControlBase
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TThrowingGauge(QWidget *parent = nullptr) : QWidget(parent)
    {
        // Fails one stage earlier. The constructor never finishes, so C++ destroys the QWidget
        // base, which also takes it off its parent.
        throw std::runtime_error("broken");
    }
};

namespace {

// Ends in hex letters so that the upper-case form of written IDs can be seen.
const QUuid FakeClassID = sx::Guid("{E1000000-0000-0000-0000-0000000000AB}");

class MnemoObjectTest : public objtest::ObjectsTest, public TMnemoObjectOwner
{
protected:
    // Registers the class before each test body: Make needs m_class, and SaveToXML refuses an
    // object whose class is not in the working list.
    void SetUp() override
    {
        ObjectsTest::SetUp();
        m_class =
            &WorkingMOClassList().AddClass(FakeClassID, &TFakeGauge::staticMetaObject, "TFakeGauge",
                                           "Fake", "", QIcon(), "Test", "", true);
    }
    QWidget *ObjectsParent() override { return &m_mnemo; }
    double MnemoScale() const override { return m_scale; }
    // Records every report, so a test can also see that a change was told only once.
    void ObjectBoundsChanged(TMnemoObject &o) override { m_changed << &o; }

    std::unique_ptr<TMnemoObject> Make() { return std::make_unique<TMnemoObject>(*m_class, this); }
    // The cast is unchecked and holds only for objects from Make, not for those of the plain or
    // failing gauges.
    static TFakeGauge *Fake(const TMnemoObject &o)
    {
        return static_cast<TFakeGauge *>(o.Control());
    }

    // Wraps the children in a Control element of the fake class. The document is a member because
    // an element is only a handle into it; each call replaces its content.
    QDomElement Control(const QString &children)
    {
        m_doc.setContent("<Control ClassID=\"" + sx::GuidToString(FakeClassID) + "\">" + children +
                         "</Control>");
        return m_doc.documentElement();
    }

    QWidget m_mnemo;
    double m_scale = 1.0;
    QList<TMnemoObject *> m_changed;
    TMOClass *m_class = nullptr;
    QDomDocument m_doc;
};

using Pairs = QList<std::pair<QString, QString>>;

// Tag and text of the direct children in document order, so that comparing two results also
// compares the order.
Pairs Children(const QDomElement &e)
{
    Pairs out;
    for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        out.append({c.tagName(), c.text()});
    return out;
}

TEST_F(MnemoObjectTest, AsksEachInterfaceOnceInOrderThenTellsTransparency)
{
    // Set before Make, because the control is told the transparency while it is being set up.
    Settings().AlphaBlend = false;
    Settings().AlphaBlendValue = 222;
    auto obj = Make();
    const QList<QUuid> expected(MOInterfaceQueryOrder.begin(), MOInterfaceQueryOrder.end());
    EXPECT_EQ(Fake(*obj)->queries, expected);
    // The moving handler is handed over during the queries, ahead of the transparency call.
    EXPECT_EQ(Fake(*obj)->calls, (QStringList{"MovingObject", "AlphaBlendChanged(false,222)"}));
    EXPECT_NE(obj->Intf().Resize, nullptr);
    EXPECT_EQ(obj->Intf().Scale, nullptr);
    EXPECT_EQ(obj->Intf().Passp, nullptr);

    m_scale = 2;
    // Moving works back from pixels to unscaled units. At scale 2, 10, 20, 30 and 41 become 5, 10,
    // 15 and 20.5, so an odd pixel size keeps its half.
    Fake(*obj)->setGeometry(10, 20, 30, 41);
    Fake(*obj)->moving();
    EXPECT_EQ(obj->Left, 5);
    EXPECT_EQ(obj->Top, 10);
    EXPECT_EQ(obj->Width, 15);
    EXPECT_EQ(obj->Height, 20.5);
    EXPECT_EQ(m_changed, QList<TMnemoObject *>{obj.get()});
}

TEST_F(MnemoObjectTest, ControlElementRoundTripOfEveryPropertyKind)
{
    auto obj = Make();
    TFakeGauge *f = Fake(*obj);
    f->m_count = -42;
    f->m_ratio = 2.5;
    f->m_text = "Привет, мир";
    f->m_alignment = TFakeGauge::taCenter;
    f->m_options = TFakeGauge::goBorder | TFakeGauge::goLabels;
    f->m_active = true;
    f->m_back = QColor(10, 20, 30);
    QFont font("Arial");
    font.setPointSize(12);
    font.setBold(true);
    font.setItalic(true);
    f->setFont(font);
    QPalette pal = f->palette();
    pal.setColor(QPalette::WindowText, QColor(255, 0, 0));
    f->setPalette(pal);
    const TPasspHead head = TPasspHead::make(1, PasspTypeDigit, 3, 300);
    f->passpHead()->SetHead(head);
    // Not in the stored list: it must be missing from the file and stay 0 in the copy.
    f->m_secret = 99;
    // Begins with a zero byte, which would cut the data short if it were treated as C text.
    f->data = QByteArray::fromHex("00ab10");
    f->xmlExtra = "x";
    obj->Name = "Датчик 1";
    // Lies exactly between two pixels at scale 1, which makes the load shift it. The width of
    // 100.25 is no tie and is kept as it is.
    obj->Left = 10.5;
    obj->Top = 3;
    obj->Width = 100.25;
    obj->Height = 20;

    QDomDocument doc;
    QDomElement parent = doc.createElement("Controls");
    doc.appendChild(parent);
    ASSERT_TRUE(obj->SaveToXML(parent));
    const QDomElement ctl = parent.firstChildElement();
    ASSERT_EQ(ctl.tagName(), "Control");
    EXPECT_EQ(ctl.attribute("ClassID"), "{E1000000-0000-0000-0000-0000000000AB}");

    QStringList tags;
    for (const auto &[tag, text] : Children(ctl))
        tags << tag;
    // The order is part of the format: bounds and name first, then properties, the control's XML
    // and its binary data.
    EXPECT_EQ(tags, (QStringList{"ID", "Left", "Top", "Width", "Height", "Name", "Properties",
                                 "ControlXML", "ControlData"}));
    const Pairs top = Children(ctl).mid(0, 6);
    EXPECT_EQ(top, (Pairs{{"ID", sx::GuidToString(obj->ID)},
                          {"Left", "10.5"},
                          {"Top", "3"},
                          {"Width", "100.25"},
                          {"Height", "20"},
                          {"Name", "Датчик 1"}}));
    const Pairs props = Children(ctl.firstChildElement("Properties"));
    // Other and NoSuchProperty were listed but are rightly absent. BackColor is 10 + 20 * 256 + 30
    // * 65536 = 1971210, and pure red in Font.Color is 255. Charset is the default, since no file
    // was read into this object.
    EXPECT_EQ(props, (Pairs{{"Count", "-42"},
                            {"Ratio", "2.5"},
                            {"Text", "Привет, мир"},
                            {"Alignment", "taCenter"},
                            {"Options", "goBorder,goLabels"},
                            {"Active", "True"},
                            {"BackColor", "1971210"},
                            {"Font.Charset", "1"},
                            {"Font.Color", "255"},
                            {"Font.Name", "Arial"},
                            {"Font.Size", "12"},
                            {"Font.Style", "fsBold,fsItalic"},
                            {"PasspHead", PasspHeadStr(head)}}));
    EXPECT_EQ(PasspHeadStr(head).size(), 14);
    EXPECT_EQ(ctl.firstChildElement("ControlXML").firstChildElement("Extra").attribute("A"), "x");
    EXPECT_EQ(ctl.firstChildElement("ControlData").attribute("Data"), "00AB10");

    auto copy = Make();
    TFakeGauge *g = Fake(*copy);
    // Drops the calls made during construction, so that the list compared below holds the load
    // alone.
    g->calls.clear();
    copy->LoadFromXML(ctl, true);
    EXPECT_EQ(copy->ID, obj->ID);
    EXPECT_EQ(copy->Name, "Датчик 1");
    // A stored tie is shifted so that it rounds up.
    EXPECT_EQ(copy->Left, 10.50001);
    // 10.50001 rounds to 11; the unshifted 10.5 would go to the even 10.
    EXPECT_EQ(g->x(), 11);
    EXPECT_EQ(g->width(), 100);
    EXPECT_EQ(g->m_count, -42);
    EXPECT_EQ(g->m_ratio, 2.5);
    EXPECT_EQ(g->m_text, "Привет, мир");
    EXPECT_EQ(g->m_alignment, TFakeGauge::taCenter);
    EXPECT_EQ(g->m_options, TFakeGauge::goBorder | TFakeGauge::goLabels);
    EXPECT_TRUE(g->m_active);
    EXPECT_EQ(g->m_back, QColor(10, 20, 30));
    EXPECT_EQ(g->font().family(), "Arial");
    EXPECT_EQ(g->font().pointSize(), 12);
    EXPECT_TRUE(g->font().bold());
    EXPECT_TRUE(g->font().italic());
    EXPECT_FALSE(g->font().underline());
    EXPECT_EQ(g->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_EQ(g->passpHead()->Head(), head);
    EXPECT_EQ(g->m_secret, 0);
    // A control may rely on this order: it is warned first, learns scale and base size, then
    // receives its XML and its data, and is told last that all is restored. The base size is
    // height 20 and width 100.25 rounded to 100.
    EXPECT_EQ(g->calls, (QStringList{"BeforeRestoreProperties", "ScaleChanged(1)",
                                     "BaseSizeChanged(20,100)", "SetXMLControlData(ControlXML,x)",
                                     "SetControlData(00AB10)", "AfterRestoreProperties(false)"}));

    // Written back as read, the shifted Left included.
    QDomElement again = doc.createElement("Controls");
    ASSERT_TRUE(copy->SaveToXML(again));
    // The shifted value is no longer a tie, so another load and save would not move it again.
    EXPECT_EQ(again.firstChildElement().firstChildElement("Left").text(), "10.50001");
    EXPECT_EQ(Children(again.firstChildElement().firstChildElement("Properties")), props);
}

TEST_F(MnemoObjectTest, AppliesOnlyStoredPropertiesAndSkipsBadValues)
{
    auto obj = Make();
    TFakeGauge *f = Fake(*obj);
    // A value other than the initial 0, so that a refused Count differs from one that was reset.
    f->m_count = 5;
    // Bad and good elements are mixed, so a skipped one must not stop those after it. The first
    // Count is no number and the second does not fit an int. Options comes twice: the first text
    // has an unknown identifier and is refused whole, the second sets goShadow.
    obj->LoadFromXML(Control("<Left>1</Left><Top>2</Top><Width>3</Width><Height>4</Height>"
                             "<Properties>"
                             "<Secret>7</Secret><objectName>evil</objectName>"
                             "<Count>abc</Count><Count>99999999999</Count>"
                             "<Alignment>taNowhere</Alignment>"
                             "<Options>goShadow,goNothing</Options><Font.Size>x</Font.Size>"
                             "<Font.Bogus>1</Font.Bogus><Sub.objectName>evil</"
                             "Sub.objectName><Other.objectName>sub</Other.objectName>"
                             "<NoSuchProperty>1</NoSuchProperty><PasspHead>garbage</PasspHead>"
                             "<Ratio>0,75</Ratio><Active>false</Active><Text></Text>"
                             "<Options>goShadow</Options><Font.Charset>204</Font.Charset>"
                             "</Properties>"),
                     false);
    EXPECT_EQ(f->m_secret, 0);
    // Each QObject has objectName, so only the stored list keeps the file from setting it.
    EXPECT_EQ(f->objectName(), "");
    // Sub is a real property, but its name is not in the stored list, so the way through it stays
    // closed.
    EXPECT_EQ(f->sub()->objectName(), "");
    // A stored object-valued property opens its own properties to the file.
    EXPECT_EQ(f->other()->objectName(), "sub");
    EXPECT_EQ(f->m_count, 5);
    EXPECT_EQ(f->m_alignment, TFakeGauge::taLeftJustify);
    EXPECT_EQ(f->m_options, TFakeGauge::goShadow);
    // The text was "0,75": a decimal comma is read as well as a point.
    EXPECT_EQ(f->m_ratio, 0.75);
    // Text that is no passport head is refused and leaves the head as it was made.
    EXPECT_TRUE(f->passpHead()->GetUndefined() || f->passpHead()->Head() == TPasspHead());
    // A character set read from a file is written back unchanged.
    QDomDocument doc;
    QDomElement parent = doc.createElement("P");
    ASSERT_TRUE(obj->SaveToXML(parent));
    // The 204 travelled through the dynamic property on the control; without it the default 1
    // would be written here.
    EXPECT_EQ(parent.firstChildElement()
                  .firstChildElement("Properties")
                  .firstChildElement("Font.Charset")
                  .text(),
              "204");
}

TEST_F(MnemoObjectTest, StoredListThatThrowsLeavesOnlyThePropertiesOut)
{
    auto obj = Make();
    TFakeGauge *f = Fake(*obj);
    f->storedListThrows = true;
    f->calls.clear();
    // The exception has to stay inside the load. Bounds, control data and the closing call are
    // checked next to show that the remaining steps still ran.
    EXPECT_NO_THROW(
        obj->LoadFromXML(Control("<Left>1</Left><Top>2</Top><Width>3</Width><Height>4</Height>"
                                 "<Properties><Count>7</Count></Properties>"
                                 "<ControlData Data=\"01\"/>"),
                         false));
    // Without a list no name counts as stored, so the 7 in the file is not applied.
    EXPECT_EQ(f->m_count, 0);
    EXPECT_EQ(f->geometry(), QRect(1, 2, 3, 4));
    EXPECT_TRUE(f->calls.contains("SetControlData(01)"));
    EXPECT_TRUE(f->calls.contains("AfterRestoreProperties(false)"));

    QDomDocument doc;
    QDomElement parent = doc.createElement("P");
    ASSERT_TRUE(obj->SaveToXML(parent));
    // Also true if the element were missing, so this checks only that no property was written.
    EXPECT_FALSE(parent.firstChildElement().firstChildElement("Properties").hasChildNodes());
}

TEST_F(MnemoObjectTest, NamesFromTheClassWhenNotRead)
{
    auto a = Make();
    auto b = Make();
    // Carries an ID and a name that must be ignored when the load is told not to read them.
    QString bounds = "<ID>{E1000000-0000-0000-0000-000000000001}</ID><Name>Stored</Name>"
                     "<Left>0</Left><Top>0</Top><Width>1</Width><Height>1</Height>";
    const QUuid fresh = a->ID;
    a->LoadFromXML(Control(bounds), false);
    b->LoadFromXML(Control(bounds), false);
    // The ID given at creation stays, so loading the same element twice does not make two objects
    // with one ID.
    EXPECT_EQ(a->ID, fresh);
    // The name is the class's display name with its next number. The counter belongs to the class,
    // so the second object becomes "Fake 2" although both came from the same element.
    EXPECT_EQ(a->Name, "Fake 1");
    EXPECT_EQ(b->Name, "Fake 2");
    auto c = Make();
    // An empty stored name counts as none even when the ID is read, so the counter goes on to 3.
    c->LoadFromXML(Control(bounds.replace("Stored", "")), true);
    EXPECT_EQ(c->Name, "Fake 3");
    EXPECT_EQ(c->ID, sx::Guid("{E1000000-0000-0000-0000-000000000001}"));
}

// A new object's ID is a random (version 4) one, never one of another object.
TEST_F(MnemoObjectTest, NewObjectsGetDistinctRandomIDs)
{
    QSet<QUuid> ids;
    for (int i = 0; i < 50; ++i) {
        // The object is destroyed at the end of the line and only its ID is kept.
        const QUuid id = Make()->ID;
        EXPECT_EQ(id.version(), QUuid::Random);
        EXPECT_EQ(id.variant(), QUuid::DCE);
        ids.insert(id);
    }
    // A set drops duplicates, so 50 entries mean 50 different IDs.
    EXPECT_EQ(ids.size(), 50);
}

TEST_F(MnemoObjectTest, MissingOrMalformedBoundsOrIDThrow)
{
    // One fault in each row: Left missing, Left no number, Height missing, Height not a finite
    // number, ID unreadable.
    const struct
    {
        const char *children;
        // True only in the row with the bad ID, since an ID that is not read cannot fail.
        bool readID;
    } cases[] = {
        {"<Top>0</Top><Width>1</Width><Height>1</Height>", false},
        {"<Left>abc</Left><Top>0</Top><Width>1</Width><Height>1</Height>", false},
        {"<Left>0</Left><Top>0</Top><Width>1</Width>", false},
        {"<Left>0</Left><Top>0</Top><Width>1</Width><Height>nan</Height>", false},
        {"<ID>nope</ID><Left>0</Left><Top>0</Top><Width>1</Width><Height>1</Height>", true},
    };
    for (const auto &c : cases) {
        // A new object for each row, so a load broken off halfway cannot influence the next one.
        auto obj = Make();
        EXPECT_THROW(obj->LoadFromXML(Control(QString::fromLatin1(c.children)), c.readID),
                     TMnemoObjectError)
            << c.children;
    }
    auto ok = Make();
    // The same element as the last row, but with the ID not read, so its bad text does no harm.
    EXPECT_NO_THROW(ok->LoadFromXML(
        Control("<ID>nope</ID><Left>0</Left><Top>0</Top><Width>1</Width><Height>1</Height>"),
        false));
}

TEST_F(MnemoObjectTest, ScalesWithHalvesToEvenAndAtLeastOnePixel)
{
    // At 1.5 the top 3 and the width 3 give 4.5, which goes to the even 4, while the height 5
    // gives 7.5 and goes to 8. A size of 0.2 would round to 0 and is raised to 1. Scales of zero
    // and below count as 1, both for the geometry and for the value told to the control.
    const struct
    {
        double scale, left, top, width, height;
        QRect geometry;
        const char *scaleCall;
    } cases[] = {
        {1.0, 0, 0, 0.2, 0.2, QRect(0, 0, 1, 1), "ScaleChanged(1)"},
        {1.5, 10, 3, 3, 5, QRect(15, 4, 4, 8), "ScaleChanged(1.5)"},
        {0.0, 2, 2, 3, 3, QRect(2, 2, 3, 3), "ScaleChanged(1)"},
        {-2.0, 2, 2, 3, 3, QRect(2, 2, 3, 3), "ScaleChanged(1)"},
    };
    for (const auto &c : cases) {
        // Set before the object is made, so construction and load see the same scale.
        m_scale = c.scale;
        auto obj = Make();
        Fake(*obj)->calls.clear();
        obj->LoadFromXML(
            Control(QString("<Left>%1</Left><Top>%2</Top><Width>%3</Width><Height>%4</Height>")
                        .arg(c.left)
                        .arg(c.top)
                        .arg(c.width)
                        .arg(c.height)),
            false);
        EXPECT_EQ(Fake(*obj)->geometry(), c.geometry) << c.scale;
        EXPECT_TRUE(Fake(*obj)->calls.contains(QString::fromLatin1(c.scaleCall))) << c.scale;
    }
    // The loop ends with the scale at -2.
    m_scale = 1;
    auto half = Make();
    Fake(*half)->calls.clear();
    half->LoadFromXML(Control("<Left>0</Left><Top>0</Top><Width>2.5</Width><Height>3.5</Height>"),
                      false);
    // The base size is rounded to even too: height 3.5 becomes 4 and width 2.5 becomes 2.
    EXPECT_TRUE(Fake(*half)->calls.contains("BaseSizeChanged(4,2)"));
}

TEST_F(MnemoObjectTest, EmptyControlXmlIsLeftOutAndHandedEmptyOnLoad)
{
    auto obj = Make();
    QDomDocument doc;
    QDomElement parent = doc.createElement("P");
    ASSERT_TRUE(obj->SaveToXML(parent));
    const QDomElement ctl = parent.firstChildElement();
    // The gauge added nothing to its node, so no element is stored for it.
    EXPECT_TRUE(ctl.firstChildElement("ControlXML").isNull());
    EXPECT_EQ(ctl.firstChildElement("ControlData").attribute("Data"), "");
    EXPECT_FALSE(ctl.firstChildElement("Properties").isNull());

    Fake(*obj)->calls.clear();
    obj->LoadFromXML(ctl, true);
    // The missing element is replaced by an empty one of the same name, so the control gets its
    // call on each load and can reset itself.
    EXPECT_TRUE(Fake(*obj)->calls.contains("SetXMLControlData(ControlXML,)"));
    // Empty data is handed over as well, unlike data that cannot be read.
    EXPECT_TRUE(Fake(*obj)->calls.contains("SetControlData()"));

    // Bad hex in ControlData: the data is not handed over, the rest is loaded.
    Fake(*obj)->calls.clear();
    obj->LoadFromXML(Control("<Left>0</Left><Top>0</Top><Width>1</Width><Height>1</Height>"
                             "<ControlData Data=\"0G\"/>"),
                     false);
    // Searches the joined log because the argument is unknown. The name SetXMLControlData does not
    // contain this text and so cannot match.
    EXPECT_FALSE(Fake(*obj)->calls.join(' ').contains("SetControlData"));
    EXPECT_TRUE(Fake(*obj)->calls.contains("AfterRestoreProperties(false)"));
}

TEST_F(MnemoObjectTest, ControlWithoutInterfacesIsPlacedSavedAndLoaded)
{
    TMOClass &plain =
        WorkingMOClassList().AddClass(QUuid::createUuid(), &TPlainGauge::staticMetaObject,
                                      "TPlainGauge", "Plain", "", QIcon(), "Test", "", true);
    auto obj = std::make_unique<TMnemoObject>(plain, this);
    // Names each member of TMOInterfaces by hand; an interface added there has to be added here to
    // be checked.
    const void *held[] = {
        obj->Intf().Resize,           obj->Intf().Adjust,      obj->Intf().Scale,
        obj->Intf().Properties,       obj->Intf().Properties_, obj->Intf().SaveRestore,
        obj->Intf().FormTransparency, obj->Intf().ShowHide,    obj->Intf().Passp,
        obj->Intf().XMLSaveRestore,   obj->Intf().ChangePassp, obj->Intf().PollingControl,
        obj->Intf().Alarms,           obj->Intf().Print,       obj->Intf().Playback};
    for (const void *h : held)
        EXPECT_EQ(h, nullptr);
    obj->Name = "Plain 7";
    obj->Left = 2;
    obj->Top = 3;
    obj->Width = 40;
    obj->Height = 10;

    QDomDocument doc;
    QDomElement parent = doc.createElement("P");
    ASSERT_TRUE(obj->SaveToXML(parent));
    const QDomElement ctl = parent.firstChildElement();
    QStringList tags;
    for (const auto &[tag, text] : Children(ctl))
        tags << tag;
    // No ControlXML and no ControlData, since nothing answers for them, while Properties is
    // written even when empty.
    EXPECT_EQ(tags, (QStringList{"ID", "Left", "Top", "Width", "Height", "Name", "Properties"}));
    EXPECT_FALSE(ctl.firstChildElement("Properties").hasChildNodes());

    m_scale = 2;
    auto copy = std::make_unique<TMnemoObject>(plain, this);
    copy->LoadFromXML(ctl, true);
    EXPECT_EQ(copy->ID, obj->ID);
    EXPECT_EQ(copy->Name, "Plain 7");
    // Bounds 2, 3, 40 and 10 at scale 2.
    EXPECT_EQ(copy->Control()->geometry(), QRect(4, 6, 80, 20));
    EXPECT_EQ(copy->Control()->parentWidget(), &m_mnemo);
}

TEST_F(MnemoObjectTest, ControlThatFailsWhileSetUpIsFreed)
{
    // Two stages of failure: one gauge throws after it was built, the other while it is being
    // built.
    for (const QMetaObject *mo :
         {&TFailingGauge::staticMetaObject, &TThrowingGauge::staticMetaObject}) {
        TMOClass &cls = WorkingMOClassList().AddClass(QUuid::createUuid(), mo,
                                                      QString::fromLatin1(mo->className()), "F", "",
                                                      QIcon(), "Test", "", true);
        // The control's own runtime_error must come out as TMnemoObjectError, the one type callers
        // have to catch.
        EXPECT_THROW(std::make_unique<TMnemoObject>(cls, this), TMnemoObjectError)
            << mo->className();
        // Nothing is left on the mnemo whose tag would point at a freed object.
        EXPECT_TRUE(m_mnemo.findChildren<QWidget *>().isEmpty()) << mo->className();
    }
}

TEST_F(MnemoObjectTest, ObjectOfAnUnlistedClassIsNotSaved)
{
    auto obj = Make();
    // Cleared only after the object was made, so it is the save that finds the class missing.
    WorkingMOClassList().Clear();
    QDomDocument doc;
    QDomElement parent = doc.createElement("P");
    EXPECT_FALSE(obj->SaveToXML(parent));
    // The refusal has to come before anything is appended, or the parent would keep half an
    // element.
    EXPECT_FALSE(parent.hasChildNodes());
}

TEST_F(MnemoObjectTest, ListFindsByIDAndControl)
{
    TMnemoObjectList list;
    TMnemoObject &a = list.Add(Make());
    TMnemoObject &b = list.Add(Make());
    EXPECT_EQ(list.FindByID(b.ID), &b);
    EXPECT_EQ(list.FindByID(QUuid::createUuid()), nullptr);
    EXPECT_EQ(list.ObjectByControl(a.Control()), &a);
    // A widget that belongs to no object gives null.
    QWidget plain;
    EXPECT_EQ(list.ObjectByControl(&plain), nullptr);
    a.Marked = b.Marked = true;
    list.ClearMarks();
    EXPECT_FALSE(a.Marked || b.Marked);
    // Becomes null by itself when the widget is deleted, which shows that Delete frees the control
    // together with its object.
    QPointer<QWidget> control = a.Control();
    list.Delete(0);
    EXPECT_TRUE(control.isNull());
    EXPECT_EQ(list.Count(), 1);
}

TEST(FontStyle, TextFormsBothWays)
{
    QFont f;
    EXPECT_EQ(FontStyleToText(f), "");
    ASSERT_TRUE(FontStyleFromText("fsUnderline,fsStrikeOut", f));
    EXPECT_EQ(FontStyleToText(f), "fsUnderline,fsStrikeOut");
    // fsBold is known but stands beside an unknown identifier; the next check shows that it was
    // not applied either.
    EXPECT_FALSE(FontStyleFromText("fsBold,fsWide", f));
    EXPECT_EQ(FontStyleToText(f), "fsUnderline,fsStrikeOut");
    QFont g = f;
    EXPECT_TRUE(SameFont(f, g));
    // The added letter makes the family differ even if the name were already in capitals.
    g.setFamily(f.family().toUpper() + "x");
    EXPECT_FALSE(SameFont(f, g));
}

} // namespace

#include "mnemoobject_test.moc"
