// The scheme viewer as a placed object: loaded from its package on demand,
// restored from a Control element, zoomed and printed like any other control.

#include "fakehost.h"
#include "mnemoobject.h"
#include "mobpl.h"
#include "moclasses.h"
#include "sxclasses.h"

#include "qtgtest.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace scopix;

namespace {

// Must equal the ClassID in the XML that Control() builds, because the class is added to the list
// under this id.
const QUuid SchemeWrapID = sx::Guid("{0E6680F6-E1FC-4C07-9FA4-7A63D239E2F4}");

// Supplies the parent widget and the scale for the placed object. As a fixture member it outlives
// the TMnemoObject that each test creates on its stack.
class Owner : public TMnemoObjectOwner
{
public:
    QWidget *ObjectsParent() override { return &mnemo; }
    double MnemoScale() const override { return scale; }
    QWidget mnemo;
    double scale = 1.0;
};

// Builds a 300x200 element at (10, 20). The properties text is spliced in as raw XML, so it must
// be well formed, and the tree is parsed into the caller's document.
QDomElement Control(QDomDocument &doc, const QString &properties)
{
    doc.setContent("<Control ClassID=\"{0E6680F6-E1FC-4C07-9FA4-7A63D239E2F4}\">"
                   "<ID>{0F0E0D0C-0B0A-0908-0706-050403020100}</ID>"
                   "<Left>10</Left><Top>20</Top><Width>300</Width><Height>200</Height>"
                   "<Name>Схема</Name><Properties>" +
                   properties + "</Properties></Control>");
    return doc.documentElement();
}

// Returns "tag=text" for each child of Properties in document order, so comparing two lists checks
// the order of the stored properties as well as their values.
QStringList PropertyNames(const QDomElement &control)
{
    QStringList names;
    const QDomElement props = control.firstChildElement("Properties");
    for (QDomElement e = props.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        names << e.tagName() + "=" + e.text();
    return names;
}

// Loads the real package through the class list, so the tests reach the object by its class entry
// and its Qt properties and don't include the viewer object's header.
class SchemeWrapControlElement : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString work = qEnvironmentVariable("SCOPIX_TEST_WORK");
        QDir().mkpath(work + "/Plant");
        QFile f(work + "/Plant/North.sde");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The green rectangle covers the whole 300x200 scheme, the same size as the Control
        // element, so at scale 1 the middle of the object must be green.
        f.write(R"(<scheme version="1" width="300" height="200">
            <rect x="0" y="0" width="300" height="200" stroke="none" fill="#00ff00"/></scheme>)");
        f.close();
        // The host is shared by all tests of this fixture, so whatever an earlier test changed
        // here has to be put back before the next one starts.
        host.projectFile = work + "/Plant/Plant.sop";
        host.loading = false;
        host.loadErrors.clear();
        // The package folder, the host and an emptied class list are in place before LoadBPL runs,
        // since loading works from this global state.
        SetMOPackageFolder(qEnvironmentVariable("SCHEMEWRAP_PACKAGE_DIR"));
        SetMOHostControl(&host);
        WorkingMOClassList().Clear();
        cls = &WorkingMOClassList().AddClass(SchemeWrapID, nullptr, "TSchemeWrap", "Modus Viewer",
                                             "Просмотрщик файлов формата Modus", QIcon(),
                                             "Дополнительные", "SchemeWrap.bpl", true);
        ASSERT_TRUE(cls->LoadBPL());
    }
    void TearDown() override
    {
        // The classes go while the host is still set; only then is the global host pointer
        // cleared.
        WorkingMOClassList().Clear();
        SetMOHostControl(nullptr);
    }

    // The package keeps the services it was given for its life, past one test.
    static FakeHost &Host()
    {
        static FakeHost h;
        return h;
    }
    FakeHost &host = Host();
    Owner owner;
    TMOClass *cls = nullptr;
};

} // namespace

TEST_F(SchemeWrapControlElement, OnlyTheFileNameStoredOpensWithBothBarsHidden)
{
    QDomDocument doc;
    TMnemoObject o(*cls, &owner);
    // While loading is true the fake host accepts load errors, so a file that could not be opened
    // would show up in loadErrors.
    host.loading = true;
    // The file on disk is North.sde. The empty error list below shows that the other spelling was
    // found, while the property keeps the name exactly as stored.
    o.LoadFromXML(Control(doc, "<SDE_FileName>north.SDE</SDE_FileName>"), true);
    QWidget *c = o.Control();
    EXPECT_EQ(c->property("SDE_FileName").toString(), "north.SDE");
    EXPECT_FALSE(c->property("SDE_StatusVisible").toBool());
    EXPECT_FALSE(c->property("SDE_ToolbarVisible").toBool());
    EXPECT_TRUE(host.loadErrors.isEmpty()) << host.loadErrors.join("; ").toStdString();
    EXPECT_EQ(c->geometry(), QRect(10, 20, 300, 200));
}

TEST_F(SchemeWrapControlElement, ShownBarsComeBackAndAreStoredAgain)
{
    // A bar is written back only when it is shown, so a stored False disappears on saving. The
    // file name is written even when empty, and it comes last.
    const struct
    {
        QString stored;
        QStringList saved;
    } cases[] = {
        {"<SDE_StatusVisible>True</SDE_StatusVisible><SDE_FileName>North.sde</SDE_FileName>",
         {"SDE_StatusVisible=True", "SDE_FileName=North.sde"}},
        {"<SDE_ToolbarVisible>True</SDE_ToolbarVisible><SDE_FileName></SDE_FileName>",
         {"SDE_ToolbarVisible=True", "SDE_FileName="}},
        {"<SDE_StatusVisible>True</SDE_StatusVisible><SDE_ToolbarVisible>True</"
         "SDE_ToolbarVisible><SDE_FileName>North.sde</SDE_FileName>",
         {"SDE_StatusVisible=True", "SDE_ToolbarVisible=True", "SDE_FileName=North.sde"}},
        {"<SDE_StatusVisible>False</SDE_StatusVisible><SDE_FileName>North.sde</SDE_FileName>",
         {"SDE_FileName=North.sde"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        QDomDocument doc;
        TMnemoObject o(*cls, &owner);
        o.LoadFromXML(Control(doc, c.stored), true);
        QDomDocument out;
        // SaveToXML adds its Control element below this root, where the check then looks for it.
        QDomElement root = out.createElement("Objects");
        out.appendChild(root);
        ASSERT_TRUE(o.SaveToXML(root));
        EXPECT_EQ(PropertyNames(root.firstChildElement("Control")), c.saved);
    }
}

TEST_F(SchemeWrapControlElement, ZoomedAndPrintedLikeOtherControls)
{
    QDomDocument doc;
    TMnemoObject o(*cls, &owner);
    o.LoadFromXML(Control(doc, "<SDE_FileName>North.sde</SDE_FileName>"), true);
    owner.mnemo.resize(800, 600);
    owner.mnemo.show();
    // Qt holds back the resize events of hidden widgets, so the window has to be on screen before
    // the sizes of the object and its viewer are compared.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner.mnemo));
    // 300x200 at scale 2 gives 600x400, for the object and for the viewer inside it.
    o.SetScale(2.0);
    EXPECT_EQ(o.Control()->size(), QSize(600, 400));
    QWidget *viewer = o.Control()->findChild<QWidget *>();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->size(), QSize(600, 400)) << "the viewer fills the object";

    // Printing renders the mnemo with its children, the viewer's canvas included.
    o.SetScale(1.0);
    QImage img(owner.mnemo.size(), QImage::Format_RGB32);
    // DrawChildren alone leaves out the mnemo's own background, so pixels not covered by a child
    // keep this black.
    img.fill(Qt::black);
    QPainter p(&img);
    owner.mnemo.render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
    // The painter has to let go of the image before its pixels are read.
    p.end();
    // The object starts at (10, 20) and measures 300x200, so (160, 120) is its centre; (5, 5) lies
    // above and to the left of it.
    EXPECT_EQ(img.pixelColor(10 + 150, 20 + 100), QColor(Qt::green));
    EXPECT_NE(img.pixelColor(5, 5), QColor(Qt::green)) << "nothing outside the object";
}
