// A duplex histogram loaded from its package on demand, saved into a Control
// element, loaded into a second object and saved again.

#include "fakehost.h"
#include "mnemoobject.h"
#include "mobpl.h"
#include "moclasses.h"
#include "sxclasses.h"

#include "qtgtest.h"

#include <QBuffer>
#include <QDomDocument>
#include <QImage>
#include <QTextStream>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace scopix;

namespace {

// SetUp registers the class under this id, and the tests make their objects from that one
// registration.
const QUuid DuplexHistID = sx::Guid("{0C5592D3-F341-468F-A7A4-A3C6F3380A66}");

// Gives the objects a plain widget as parent and a scale of 1.0, so zoom plays no part in what is
// saved. Objects are locals of the test bodies and are gone before this fixture member and its
// widget.
class Owner : public TMnemoObjectOwner
{
public:
    QWidget *ObjectsParent() override { return &mnemo; }
    double MnemoScale() const override { return 1.0; }
    QWidget mnemo;
};

// Turns an element into text with an indent of one. Comparing two QDomElement directly would ask
// whether they are the same node, which elements of two documents cannot be.
QString Text(const QDomElement &e)
{
    QString s;
    QTextStream ts(&s);
    e.save(ts, 1);
    return s;
}

// Keeps document order, so a comparison with a list checks the order of the properties as well as
// their names.
QStringList Children(const QDomElement &props)
{
    QStringList names;
    for (QDomElement e = props.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        names << e.tagName();
    return names;
}

class DuplexHistControlElement : public ::testing::Test
{
protected:
    // The class list outlives a test, so it is emptied before the class is added. Folder and host
    // are set before LoadBPL loads the package. If loading fails, the fatal assertion keeps the
    // test body from running with an unusable class.
    void SetUp() override
    {
        SetMOPackageFolder(qEnvironmentVariable("DUPLEXHIST_PACKAGE_DIR"));
        SetMOHostControl(&host);
        WorkingMOClassList().Clear();
        cls = &WorkingMOClassList().AddClass(
            DuplexHistID, nullptr, "TJQHistogram", "Дуплекс-Гистограмма",
            "Отображение дуплекс-гистограммы", QIcon(), "Дополнительные", "DuplexHist.bpl", true);
        ASSERT_TRUE(cls->LoadBPL());
    }
    // Runs after the test body's objects are destroyed, so the class is no longer in use when the
    // list is cleared. The host is a fixture member and must be unset before it goes.
    void TearDown() override
    {
        WorkingMOClassList().Clear();
        SetMOHostControl(nullptr);
    }
    // Needs a fresh document for each call, because a document takes just one root element. A
    // failed save is reported with EXPECT, since ASSERT cannot be used in a function that returns
    // a value.
    QDomElement save(TMnemoObject &o, QDomDocument &doc)
    {
        QDomElement root = doc.createElement("Objects");
        doc.appendChild(root);
        EXPECT_TRUE(o.SaveToXML(root));
        return root.firstChildElement("Control");
    }

    FakeHost host;
    Owner owner;
    TMOClass *cls = nullptr;
};

} // namespace

TEST_F(DuplexHistControlElement, DefaultObjectStoresItsFixedProperties)
{
    TMnemoObject o(*cls, &owner);
    QDomDocument doc;
    const QDomElement saved = save(o, doc);
    const QDomElement props = saved.firstChildElement("Properties");
    EXPECT_EQ(Children(props), QStringList({"BarColor1", "BorderColor1", "BorderColor2",
                                            "Font.Charset", "Font.Color", "Font.Name", "Font.Size",
                                            "Font.Style", "PasspHead", "Midl", "DMid"}));
    EXPECT_EQ(props.firstChildElement("Font.Name").text(), "Arial");
    EXPECT_EQ(props.firstChildElement("Font.Size").text(), "8");
    EXPECT_EQ(props.firstChildElement("PasspHead").text(), "$00$01$00$0000");
    EXPECT_EQ(props.firstChildElement("Midl").text(), "75");
    // The plain bar starts with a DMid of 57.0, so the 50 is set on top of it.
    EXPECT_EQ(props.firstChildElement("DMid").text(), "50");
    EXPECT_EQ(saved.firstChildElement("ControlData").attribute("Data"), "");
}

TEST_F(DuplexHistControlElement, NonDefaultSettingsAndThePictureSurviveAReload)
{
    auto first = std::make_unique<TMnemoObject>(*cls, &owner);
    QWidget *c = first->Control();
    c->setProperty("PasspHead", "$00$01$02$0007");
    // The control's header is not included here, so properties are reached by name and enum values
    // are given as their key text, the same text the element holds.
    c->setProperty("Direction", "pdVertical");
    c->setProperty("BarColorStyle", "cs3Colors");
    c->setProperty("BarColor2", 0x123456);
    c->setProperty("Text", "ptValue");
    c->setProperty("DPrecision", 5);
    c->setProperty("BaseShowPosText", false);
    c->setProperty("BorderColorStyle", "bcs1Color");
    c->setProperty("Midl", 40);
    c->setProperty("DMid", 12.5);
    first->Name = "Гистограмма 1";
    first->Width = 30;
    first->Height = 120;
    QDomDocument doc;
    const QDomElement saved = save(*first, doc);
    const QDomElement props = saved.firstChildElement("Properties");
    EXPECT_EQ(props.firstChildElement("Direction").text(), "pdVertical");
    EXPECT_EQ(props.firstChildElement("BarColorStyle").text(), "cs3Colors");
    EXPECT_EQ(props.firstChildElement("DPrecision").text(), "5");
    EXPECT_EQ(props.firstChildElement("BaseShowPosText").text(), "False");

    auto second = std::make_unique<TMnemoObject>(*cls, &owner);
    second->LoadFromXML(saved, true);
    QWidget *d = second->Control();
    for (const char *name :
         {"PasspHead", "Direction", "BarColorStyle", "BarColor2", "Text", "DPrecision",
          "BaseShowPosText", "ShowPosText", "BorderColorStyle", "Midl", "DMid"})
        EXPECT_EQ(d->property(name), c->property(name)) << name;
    // The loop would also pass if both objects showed text, so the value itself is checked.
    // ShowPosText was not set directly; it follows BaseShowPosText.
    EXPECT_FALSE(d->property("ShowPosText").toBool()) << "saved without text, loaded without";

    QDomDocument doc2;
    // Compares the whole element, so a change in order or in something the loop does not look at
    // fails here.
    EXPECT_EQ(Text(save(*second, doc2)), Text(saved));
}

TEST_F(DuplexHistControlElement, PictureTravelsInControlData)
{
    QImage pic(5, 4, QImage::Format_RGB32);
    pic.fill(QColor(10, 20, 30));
    QByteArray bmp;
    QBuffer b(&bmp);
    b.open(QIODevice::WriteOnly);
    pic.save(&b, "BMP");

    TMnemoObject first(*cls, &owner);
    first.Name = "Гистограмма 2";
    first.Control()->setProperty("BarBitmap", pic);
    QDomDocument doc;
    const QDomElement saved = save(first, doc);
    // The data is the bitmap file in upper-case hex, two digits a byte, so it begins with 424D for
    // the letters BM.
    EXPECT_EQ(saved.firstChildElement("ControlData").attribute("Data"),
              QString::fromLatin1(bmp.toHex().toUpper()));
    // With a picture the bar colour is left out, though a default object stores it.
    EXPECT_TRUE(saved.firstChildElement("Properties").firstChildElement("BarColor1").isNull());

    TMnemoObject second(*cls, &owner);
    second.LoadFromXML(saved, true);
    EXPECT_EQ(second.Control()->property("BarBitmap").value<QImage>().pixelColor(2, 2),
              QColor(10, 20, 30));
    QDomDocument doc2;
    EXPECT_EQ(Text(save(second, doc2)), Text(saved)) << "byte for byte";
}
