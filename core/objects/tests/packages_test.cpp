/*
 * Drives the package loader, and the objects made from package classes, against real package
 * modules copied into a fresh folder. A fixture points the loader at that folder and rebuilds the
 * working class list. A test then typically loads a package through a class entry and checks the
 * class reference, the package's use count and the calls the package recorded about itself. A
 * class has to be loaded before an object is made from it, and the object gives that use back when
 * it is destroyed.
 */
#include "classregistry.h"
#include "mnemoobject.h"
#include "mobpl.h"
#include "moclasses.h"
#include "objtestutil.h"
#include "probe.h"
#include "qtgtest.h"
#include "settings.h"

#include <QFileInfo>

using namespace scopix;

namespace {

// Returns a copy of the call log kept inside the package. A missing package or export gives a
// one-item marker list, so the comparison fails with readable text instead of a crash.
QStringList PackageCalls(const QString &fileName, const char *exportName)
{
    TMOBPL *bpl = MOBPLList().Find(fileName);
    if (!bpl || !bpl->Handle)
        return {"not loaded"};
    using CallsProc = const QStringList *(*)();
    // The resolved address carries no type, so CallsProc must match the signature of the export
    // exactly.
    auto calls = reinterpret_cast<CallsProc>(bpl->Handle->resolve(exportName));
    return calls ? *calls() : QStringList{"no calls export"};
}

// The working list as the class list file of alpha's folder gives it.
class PackageLoading : public objtest::ObjectsTest
{
protected:
    void SetUp() override
    {
        ObjectsTest::SetUp();
        // The folder takes the name of the running test, so tests do not see each other's
        // packages.
        m_folder = objtest::FreshFolder(
            QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        objtest::CopyPackages(m_folder, {"alpha.bpl", "answersfalse.bpl"});
        SetMOPackageFolder(m_folder);
        LoadMOClassList(false);
        // Only alpha's classes are listed, in registration order: answersfalse.bpl lies in the
        // same folder but answers False, so its class is left out.
        ASSERT_EQ(objtest::ClassNames(WorkingMOClassList()),
                  (QStringList{"TAlphaGauge", "TAlphaLamp"}));
    }
    QString m_folder;
};

// The use count is followed through 1, 2 and back to 0, with one release too many.
TEST_F(PackageLoading, UseCountsAcrossTwoClassesOfOnePackage)
{
    TSXControl host;
    // Has to precede the first load, otherwise the package would log register(nil).
    SetMOHostControl(&host);
    TMOClass *gauge = WorkingMOClassList().GetItem(0);
    TMOClass *lamp = WorkingMOClassList().GetItem(1);

    ASSERT_TRUE(gauge->LoadBPL());
    ASSERT_NE(gauge->ClassRef, nullptr);
    EXPECT_STREQ(gauge->ClassRef->className(), "TAlphaGauge");
    // The upper-case name finds the entry for alpha.bpl, so the lookup ignores case.
    TMOBPL *bpl = MOBPLList().Find("ALPHA.BPL");
    ASSERT_NE(bpl, nullptr);
    EXPECT_EQ(bpl->RefCount, 1);

    ASSERT_TRUE(lamp->LoadBPL());
    EXPECT_EQ(bpl->RefCount, 2);
    EXPECT_EQ(FindMOClassByName("talphalamp"), lamp->ClassRef);
    // Registered once with the host, initialised once.
    EXPECT_EQ(PackageCalls("alpha.bpl", "TESTPACKAGECALLS"),
              (QStringList{"register(host)", "init"}));

    gauge->ReleaseBPL();
    lamp->ReleaseBPL();
    // The surplus release leaves the count at 0, not -1.
    lamp->ReleaseBPL();
    EXPECT_EQ(bpl->RefCount, 0);
    // A count of 0 does not unload the package; the handle stays until ReleaseAllMOBPLs.
    EXPECT_TRUE(bpl->Handle != nullptr);

    const QLibrary probe(bpl->Handle->fileName());
    EXPECT_TRUE(ReleaseAllMOBPLs());
    EXPECT_EQ(MOBPLList().Count(), 0);
    EXPECT_EQ(FindMOClassByName("TAlphaGauge"), nullptr);

    // The next project loads and registers it again; the module never left.
    ASSERT_TRUE(gauge->LoadBPL());
    // The log is a static inside the module. Had the module been unmapped, only the last two
    // entries would be here; "deinit" comes from ReleaseAllMOBPLs.
    EXPECT_EQ(PackageCalls("alpha.bpl", "TESTPACKAGECALLS"),
              (QStringList{"register(host)", "init", "deinit", "register(host)", "init"}));
}

TEST_F(PackageLoading, FailedRegistrationUnloadsAndRetriesNextTime)
{
    // Added by hand, since the rebuilt list left this class out. It lands at index 2, after
    // alpha's two.
    WorkingMOClassList().AddClass(sx::Guid("{F2000000-0000-0000-0000-000000000001}"), nullptr,
                                  "TFalseGauge", "False", "", QIcon(), "", "answersfalse.bpl",
                                  true);
    TMOClass *c = WorkingMOClassList().GetItem(2);
    // The second pass shows that the first failure left nothing behind that changes the outcome:
    // the list entry remains, but without handle or uses.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_FALSE(c->LoadBPL());
        EXPECT_EQ(c->ClassRef, nullptr);
        TMOBPL *bpl = MOBPLList().Find("answersfalse.bpl");
        ASSERT_NE(bpl, nullptr);
        EXPECT_FALSE(bpl->Handle);
        EXPECT_EQ(bpl->RefCount, 0);
        // What it registered before answering False is gone with it.
        EXPECT_EQ(FindMOClassByName("TFalseGauge"), nullptr);
    }
    // A failure is not remembered: once the package answers True it loads.
    qputenv("OBJTEST_ANSWER_TRUE", "1");
    // The result is kept so that the variable is cleared before the assertion can leave the test.
    // Left set, it would make later fixtures list TFalseGauge too.
    const bool loaded = c->LoadBPL();
    qunsetenv("OBJTEST_ANSWER_TRUE");
    ASSERT_TRUE(loaded);
    EXPECT_STREQ(c->ClassRef->className(), "TFalseGauge");
    EXPECT_EQ(MOBPLList().Find("answersfalse.bpl")->RefCount, 1);
}

TEST_F(PackageLoading, ClassUnknownToTheListIsNotTaken)
{
    // The list knows the lamp under another ID: the package's lamp is refused.
    TMOClass *lamp = WorkingMOClassList().GetItem(1);
    // The name still matches, so the ID alone decides the refusal.
    lamp->ID = QUuid::createUuid();
    EXPECT_FALSE(lamp->LoadBPL());
    EXPECT_EQ(lamp->ClassRef, nullptr);
    EXPECT_EQ(FindMOClassByName("TAlphaLamp"), nullptr);
    // The package itself loaded (the gauge was taken), but the failed class
    // holds no use of it.
    TMOBPL *bpl = MOBPLList().Find("alpha.bpl");
    ASSERT_NE(bpl, nullptr);
    EXPECT_TRUE(bpl->Handle != nullptr);
    EXPECT_EQ(bpl->RefCount, 0);
}

TEST_F(PackageLoading, RefusesNamesOutsideThePackageFolder)
{
    // A real package beside the folder, so "../outside.bpl" would lead to an existing file and its
    // refusal is due to the name.
    const QString outside = QFileInfo(m_folder).dir().filePath("outside.bpl");
    // QFile::copy does not overwrite, so a leftover from an earlier run would fail the copy.
    QFile::remove(outside);
    ASSERT_TRUE(QFile::copy(m_folder + "/alpha.bpl", outside));
    for (const QString &name : {QString("../outside.bpl"), QString("sub/alpha.bpl"),
                                QString("..\\outside.bpl"), QString(".."), QString(), outside}) {
        EXPECT_FALSE(LoadMOBPL(name)) << name.toStdString();
        EXPECT_FALSE(IsPlainPackageFileName(name)) << name.toStdString();
    }
    // Refused names leave no entry in the package list.
    EXPECT_EQ(MOBPLList().Count(), 0);
    // This name is plain but has no file, so it fails for a different reason than those above.
    EXPECT_FALSE(LoadMOBPL("missing.bpl"));
    EXPECT_TRUE(IsPlainPackageFileName("alpha.bpl"));
}

TEST_F(PackageLoading, ReleasingNothingSucceeds)
{
    EXPECT_TRUE(ReleaseAllMOBPLs());
    ReleaseMOBPL("never.bpl");
    EXPECT_EQ(MOBPLList().Count(), 0);
}

// Loads the probe package the way the program does: class list rebuilt from
// its folder, package loaded on demand, object made from the class reference.
class ProbeHost : public objtest::ObjectsTest, public TMnemoObjectOwner
{
protected:
    void SetUp() override
    {
        ObjectsTest::SetUp();
        const QString folder = objtest::FreshFolder("probe");
        ASSERT_TRUE(QFile::copy(qEnvironmentVariable("OBJTEST_PROBE"), folder + "/MOProbe.bpl"));
        SetMOPackageFolder(folder);
        LoadMOClassList(false);
        m_class = WorkingMOClassList().FindByID(ProbeClassID);
        ASSERT_NE(m_class, nullptr);
        EXPECT_EQ(m_class->FileName, "MOProbe.bpl");
    }
    // Controls become children of this fixture member, which outlives the objects made in a test
    // body.
    QWidget *ObjectsParent() override { return &m_mnemo; }
    double MnemoScale() const override { return 1.0; }

    QWidget m_mnemo;
    TMOClass *m_class = nullptr;
};

TEST_F(ProbeHost, CreatesTheObjectAndGetsEverySixteenInterfaces)
{
    TSXControl host;
    SetMOHostControl(&host);
    // Set before the object is made, because the control is told these values during creation, as
    // AlphaBlendChanged(true,200) shows.
    Settings().AlphaBlend = true;
    Settings().AlphaBlendValue = 200;
    ASSERT_TRUE(m_class->LoadBPL());
    // Only the first two calls are compared, so later entries in the log do not matter.
    EXPECT_EQ(PackageCalls("MOProbe.bpl", "PROBEPACKAGECALLS").mid(0, 2),
              (QStringList{"REGISTERALLMNEMOCLASSES(host)", "INITMOBPL"}));

    {
        TMnemoObject obj(*m_class, this);
        QWidget *control = obj.Control();
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->parentWidget(), &m_mnemo);
        EXPECT_EQ(TMnemoObject::FromControl(control), &obj);

        for (const QUuid &iid : MOInterfaceQueryOrder) {
            void *p = nullptr;
            EXPECT_EQ(MOControlOf(control)->QueryInterface(iid, &p), sx::S_OK)
                << iid.toString().toStdString();
            EXPECT_NE(p, nullptr);
        }
        // Starts non-null, so the check below proves that an unknown ID clears the pointer.
        void *p = reinterpret_cast<void *>(1);
        EXPECT_NE(MOControlOf(control)->QueryInterface(QUuid::createUuid(), &p), sx::S_OK);
        EXPECT_EQ(p, nullptr);

        // Held as plain addresses so that differing interface types fit one loop.
        const void *held[] = {
            obj.Intf().Resize,           obj.Intf().Adjust,      obj.Intf().Scale,
            obj.Intf().Properties,       obj.Intf().Properties_, obj.Intf().SaveRestore,
            obj.Intf().FormTransparency, obj.Intf().ShowHide,    obj.Intf().Passp,
            obj.Intf().XMLSaveRestore,   obj.Intf().ChangePassp, obj.Intf().PollingControl,
            obj.Intf().Alarms,           obj.Intf().Print,       obj.Intf().Playback};
        for (const void *h : held)
            EXPECT_NE(h, nullptr);
        EXPECT_EQ(control->property("Calls").toStringList(),
                  (QStringList{"MovingObject", "AlphaBlendChanged(true,200)"}));

        // A moving object reports its new bounds through the handler it was given.
        control->setGeometry(30, 40, 50, 60);
        // Called by name through the meta-object, as the control's class lives in the package. The
        // new bounds then reach obj, giving Left 30 and Height 60.
        ASSERT_TRUE(QMetaObject::invokeMethod(control, "fireMoving"));
        EXPECT_EQ(obj.Left, 30);
        EXPECT_EQ(obj.Height, 60);
        // The object took over the use counted by LoadBPL and added none of its own.
        EXPECT_EQ(MOBPLList().Find("MOProbe.bpl")->RefCount, 1);
    }
    // Freeing the object releases its use of the package.
    EXPECT_EQ(MOBPLList().Find("MOProbe.bpl")->RefCount, 0);
    // The settings outlast this fixture, so blending is switched off again for later tests.
    Settings().AlphaBlend = false;
}

TEST_F(ProbeHost, ReleasesThePackageWhenTheMnemoFreedTheControlFirst)
{
    ASSERT_TRUE(m_class->LoadBPL());
    {
        TMnemoObject obj(*m_class, this);
        // The object notices the deletion and its pointer becomes null, so its destructor does not
        // free the control twice.
        delete obj.Control();
        EXPECT_EQ(obj.Control(), nullptr);
        EXPECT_THROW(obj.LoadFromXML(QDomElement(), false), TMnemoObjectError);
    }
    // The use is given back even though the control was already gone.
    EXPECT_EQ(MOBPLList().Find("MOProbe.bpl")->RefCount, 0);
}

TEST_F(ProbeHost, ControlElementRoundTripThroughThePackage)
{
    ASSERT_TRUE(m_class->LoadBPL());
    QDomDocument doc;
    QDomElement parent = doc.createElement("Controls");
    doc.appendChild(parent);
    QUuid id;
    {
        TMnemoObject obj(*m_class, this);
        obj.Name = "Проба";
        obj.Width = 20;
        obj.Height = 10;
        obj.Control()->setProperty("Caption", "подпись");
        // Kept outside the block, as obj is destroyed before the copy is compared with it.
        id = obj.ID;
        ASSERT_TRUE(obj.SaveToXML(parent));
    }
    const QDomElement ctl = parent.firstChildElement("Control");
    const QDomElement props = ctl.firstChildElement("Properties");
    EXPECT_EQ(props.firstChildElement("Caption").text(), "подпись");
    EXPECT_EQ(props.firstChildElement("PasspHead").text(), "$00$01$02$000A");
    EXPECT_EQ(ctl.firstChildElement("ControlXML").firstChildElement("Probe").attribute("Value"),
              "подпись");
    // The same text returns below as the argument of SetControlData.
    EXPECT_EQ(ctl.firstChildElement("ControlData").attribute("Data"), "50524F4245");

    // The first object gave back its use when the block ended, so the copy needs one of its own.
    ASSERT_TRUE(m_class->LoadBPL());
    TMnemoObject copy(*m_class, this);
    // Drops the calls made during construction, leaving only those caused by the load.
    QMetaObject::invokeMethod(copy.Control(), "clearCalls");
    copy.LoadFromXML(ctl, true);
    EXPECT_EQ(copy.ID, id);
    EXPECT_EQ(copy.Name, "Проба");
    EXPECT_EQ(copy.Control()->property("Caption").toString(), "подпись");
    // The order is part of the check: scale and base size arrive before the control's own XML and
    // data, and AfterRestoreProperties closes the sequence. With Width 20 and Height 10 saved,
    // BaseSizeChanged(10,20) shows the height first; the scale of 1 is what MnemoScale returns.
    EXPECT_EQ(
        copy.Control()->property("Calls").toStringList(),
        (QStringList{"BeforeRestoreProperties", "ApplyScale(1)", "ScaleChanged(1)",
                     "BaseSizeChanged(10,20)", "GetStoredMOPropList", "SetXMLControlData(подпись)",
                     "SetControlData(50524F4245)", "AfterRestoreProperties(false)"}));
}

} // namespace
