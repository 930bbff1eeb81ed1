// The contract seen from the host: load the probe package, register its class,
// create an object from the class reference and ask it for every interface.

#include "moiintf.h"
#include "packageabi.h"
#include "probe.h"
#include "sxclasses.h"
#include "sxcontrol.h"

#include "qtgtest.h"

#include <QLibrary>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

// What the package handed over in its latest registration. The callback has no context argument,
// so the data has to travel through a global.
struct Registered
{
    QUuid id;
    TMOClassRef cls = nullptr;
    QString name, comments, page;
    // Shows a second registration, which the other fields would hide by keeping only the last one.
    int calls = 0;
};
Registered g_registered;

// Passed to the package as its registration callback. The texts are copied into QStrings, so the
// record does not depend on how long the package keeps its buffers; the icon is ignored.
bool RecordClass(QUuid ID, TMOClassRef Class, const char *Name, const char *Comments, const QIcon *,
                 const char *PalettePage)
{
    ++g_registered.calls;
    g_registered.id = ID;
    g_registered.cls = Class;
    g_registered.name = QString::fromUtf8(Name);
    g_registered.comments = QString::fromUtf8(Comments);
    g_registered.page = QString::fromUtf8(PalettePage);
    return true;
}

// Takes the host's path anew for each test: load the library, resolve its export, let it register,
// create the control. The assertions are fatal, so a broken step ends SetUp and the test body does
// not run.
class ProbePackage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        lib.setFileName(qEnvironmentVariable("SXMOI_PROBE_PACKAGE"));
        ASSERT_TRUE(lib.load()) << lib.errorString().toStdString();
        // resolve gives an untyped address; the cast holds only as long as the package's export
        // has exactly this signature.
        auto reg = reinterpret_cast<TRegisterAllMnemoClassesProc>(
            lib.resolve(RegisterAllMnemoClassesExport));
        ASSERT_NE(reg, nullptr);
        // The global outlives each fixture; without the reset, a second test in the same process
        // would see calls at 2.
        g_registered = {};
        ASSERT_TRUE(reg(&RecordClass, nullptr));
        ASSERT_EQ(g_registered.calls, 1);
        ASSERT_TRUE(IsMOControlClass(g_registered.cls));
        control.reset(CreateMOControl(g_registered.cls, nullptr));
        ASSERT_NE(control, nullptr);
    }

    // Reads the probe's log by property name, so the calls can be checked without casting the
    // widget to the probe class.
    QStringList calls() const { return control->property("Calls").toStringList(); }

    QLibrary lib;
    // Declared after lib and so destroyed before it, because the control's code lives in the
    // loaded package.
    std::unique_ptr<QWidget> control;
};

} // namespace

TEST_F(ProbePackage, RegistersOneControlClass)
{
    EXPECT_EQ(g_registered.id, ProbeClassID);
    EXPECT_STREQ(g_registered.cls->className(), "TMOProbe");
    EXPECT_EQ(g_registered.name, "Probe");
    EXPECT_EQ(g_registered.page, "Tests");
    auto packageCalls =
        reinterpret_cast<const QStringList *(*)()>(lib.resolve("PROBEPACKAGECALLS"));
    ASSERT_NE(packageCalls, nullptr);
    // The nil stands for the nullptr that SetUp passes as second argument. Only the last entry is
    // read, since the list may hold calls from earlier tests: destroying a QLibrary does not
    // unload it.
    EXPECT_EQ(packageCalls()->last(), "REGISTERALLMNEMOCLASSES(nil)");
    EXPECT_NE(lib.resolve(InitMOBPLExport), nullptr);
    EXPECT_NE(lib.resolve(DeinitMOBPLExport), nullptr);
}

TEST_F(ProbePackage, AnswersEachObjectInterfaceAndNothingElse)
{
    IInterface *root = MOControlOf(control.get());
    ASSERT_NE(root, nullptr);
    // An interface added to this list has to be answered by the probe as well, or the test fails
    // with its GUID.
    for (const QUuid &iid : MOInterfaceQueryOrder) {
        void *p = reinterpret_cast<void *>(1);
        EXPECT_EQ(root->QueryInterface(iid, &p), sx::S_OK) << iid.toString().toStdString();
        EXPECT_NE(p, nullptr);
    }
    // Preset to a non-null value, so that the check after the refusal shows QueryInterface itself
    // clearing the pointer.
    void *p = reinterpret_cast<void *>(1);
    EXPECT_NE(root->QueryInterface(QUuid::createUuid(), &p), sx::S_OK);
    EXPECT_EQ(p, nullptr);
    EXPECT_NE(root->QueryInterface(QUuid(), &p), sx::S_OK);
    EXPECT_EQ(root->_AddRef(), -1);
    EXPECT_EQ(root->_Release(), -1);
}

// Each interface pointer reaches the right object through the right slots; a
// wrong cast or a slot out of order would record another call.
TEST_F(ProbePackage, CallsArriveThroughEachInterface)
{
    QWidget *w = control.get();
    queryInterface<IMOResize>(w)->BaseSizeChanged(10, 20);
    queryInterface<IMOResize>(w)->ScaleChanged(1.5);
    queryInterface<IMOAdjust>(w)->SetAdjustMode();
    EXPECT_TRUE(queryInterface<IMOAdjust>(w)->ShowEditWindow(true, 3, 4));
    queryInterface<IMOAdjust>(w)->SetWorkMode();
    queryInterface<IMOScale>(w)->ApplyScale(2);
    TMOPropList props;
    queryInterface<IMOProperties>(w)->GetStoredMOPropList(props);
    queryInterface<IMOProperties>(w)->AfterRestoreProperties(false);
    queryInterface<IMOProperties_>(w)->BeforeRestoreProperties();
    QByteArray data;
    // Fills data with PROBE, which the next call hands back; that is why SetControlData is logged
    // with the hex bytes 50524F4245.
    queryInterface<IMOSaveRestore>(w)->GetControlData(data);
    queryInterface<IMOSaveRestore>(w)->SetControlData(data);
    queryInterface<IMOFormTransparency>(w)->AlphaBlendChanged(true, 200);
    queryInterface<IMOMnemoShowHide>(w)->MnemoShowHide(false);
    int moved = 0;
    // Only hands over the callback. It runs when fireMoving is invoked further down, so moved has
    // to stay alive until then.
    queryInterface<IMOMoving>(w)->MovingObject([&] { ++moved; });
    TPassp record{};
    record.State = PasspStateNotPolled;
    queryInterface<IMOPassp>(w)->AddAllPasspsToGroups(
        [&](const TPasspHead &, TPasGroup) { return &record; });
    // The first callback copies the record out, the second supplies the text that must turn up in
    // the log.
    queryInterface<IMOPassp>(w)->PasspsChanged(
        1,
        [](const TPassp *p, TPassp &out) {
            out = *p;
            return true;
        },
        [](const TPassp *) { return QStringLiteral("Параметр еще не опрошен"); });
    // 15 is 0x0F and 300 is 0x012C, which gives the $00$02$0F$012C expected both from GetPassp and
    // in the log.
    queryInterface<IMOChangePassp>(w)->SetPassp(TPasspHead::make(0, 2, 15, 300), 2);
    EXPECT_EQ(PasspHeadStr(*queryInterface<IMOChangePassp>(w)->GetPassp()), "$00$02$0F$012C");
    EXPECT_TRUE(queryInterface<IMOPollingGroupsControl>(w)->CanStopPollingGroup(true));
    queryInterface<IMOAlarms>(w)->CheckAlarms([](const TPasspHead &, TAlarmState &s) {
        s.Active = true;
        return true;
    });
    queryInterface<IMOPrint>(w)->BeforePrint();
    queryInterface<IMOPrint>(w)->AfterPrint();
    queryInterface<IMOPlayback>(w)->PlaybackModeChanged(true);
    queryInterface<IMOPlayback>(w)->PlaybackDateTimeChanged(45000.5);

    EXPECT_EQ(props.Names(), (QStringList{"Caption", "PasspHead"}));
    EXPECT_EQ(data, QByteArray("PROBE"));
    // Invoked by name through the meta-object. It must add nothing to the log: the expected list
    // ends with the playback call before it.
    EXPECT_TRUE(control->metaObject()->invokeMethod(control.get(), "fireMoving"));
    EXPECT_EQ(moved, 1);
    // The whole list is compared, so order, number and arguments all count: a new call above needs
    // its line at the same place here.
    EXPECT_EQ(calls(), (QStringList{
                           "BaseSizeChanged(10,20)",
                           "ScaleChanged(1.5)",
                           "SetAdjustMode",
                           "ShowEditWindow(true,3,4)",
                           "SetWorkMode",
                           "ApplyScale(2)",
                           "GetStoredMOPropList",
                           "AfterRestoreProperties(false)",
                           "BeforeRestoreProperties",
                           "GetControlData",
                           "SetControlData(50524F4245)",
                           "AlphaBlendChanged(true,200)",
                           "MnemoShowHide(false)",
                           "MovingObject",
                           "AddAllPasspsToGroups(record)",
                           "PasspsChanged(1,Параметр еще не опрошен)",
                           "SetPassp($00$02$0F$012C,2)",
                           "GetPassp",
                           "CanStopPollingGroup(true)",
                           "CheckAlarms(true,true,false)",
                           "BeforePrint",
                           "AfterPrint",
                           "PlaybackModeChanged(true)",
                           "PlaybackDateTimeChanged(45000.5)",
                       }));
}

TEST(MOControl, PlainWidgetsAndNonControlClassesAreRefused)
{
    QWidget plain;
    EXPECT_EQ(MOControlOf(&plain), nullptr);
    // The null root from MOControlOf makes queryInterface return nullptr without calling anything.
    EXPECT_EQ(queryInterface<IMOAdjust>(&plain), nullptr);
    EXPECT_FALSE(IsMOControlClass(nullptr));
    EXPECT_FALSE(IsMOControlClass(&QObject::staticMetaObject));
    // QWidget itself has no invokable constructor.
    EXPECT_FALSE(IsMOControlClass(&QWidget::staticMetaObject));
    EXPECT_EQ(CreateMOControl(&QWidget::staticMetaObject, nullptr), nullptr);
}

// The GUIDs are the binary contract with packages built elsewhere: pinned as text.
TEST(MOInterfaces, GuidsInQueryOrder)
{
    const char *expected[] = {
        "{A5B9288F-2396-4BAE-8679-E3B30F700C39}", "{A984E67A-8EB7-4642-9FD5-CB227C6E3643}",
        "{82600665-608E-4453-B28B-2D9D6BE76FA2}", "{45E8C2F7-2812-4C4E-8F76-819AA58DA958}",
        "{C13E2C83-77AF-4675-A01F-300EA371794C}", "{A9A8B7AE-6D84-4F17-AE68-CCED8D089381}",
        "{359AA83D-2352-42D0-85FC-378296185414}", "{BEFB5CCB-3A77-46CE-8ECF-3F08D739B99E}",
        "{8460F3EE-5048-425D-98B5-DBF6D7F565A4}", "{F36A25C1-3775-49D1-BF4A-C4ACA3F7F2E8}",
        "{DC8C8EB3-5531-44C4-8007-5001D87F1789}", "{6CEF1E77-528E-4509-BC15-318D6493DBA9}",
        "{9833D2DD-AE5F-47F5-8262-D039D269A9B8}", "{68781315-BDB6-4E09-9593-F5162F010FB2}",
        "{B66EDE99-7716-427B-A0C6-4EFAA1C130ED}", "{3D0B06B9-7086-4070-8300-E0A1B2FB1DE4}",
    };
    // Fatal, because the loop indexes expected up to the size of the other list.
    ASSERT_EQ(std::size(expected), MOInterfaceQueryOrder.size());
    for (size_t i = 0; i < MOInterfaceQueryOrder.size(); ++i)
        EXPECT_EQ(MOInterfaceQueryOrder[i], QUuid::fromString(QLatin1String(expected[i]))) << i;
}

// What package exports wrap their bodies in: nothing may leave them.
TEST(PackageExports, GuardedSwallowsEveryException)
{
    // The first argument is the answer for a body that throws; getting true shows that a normal
    // result passes through unchanged.
    EXPECT_TRUE(sx::Guarded(false, [] { return true; }));
    EXPECT_FALSE(sx::Guarded(false, []() -> bool { throw std::runtime_error("x"); }));
    // An int is not derived from std::exception, so a handler for that type alone would let it
    // out.
    EXPECT_FALSE(sx::Guarded(false, []() -> bool { throw 42; }));
    int ran = 0;
    // The form for bodies that return nothing takes no fallback. ran shows that the body was
    // entered exactly once before the throw.
    sx::Guarded([&] {
        ++ran;
        throw "text";
    });
    EXPECT_EQ(ran, 1);
}
