// The package seen from the program: load SchemeWrap.bpl, register its class
// against a fake host, and the same package without the viewer beside it.

#include "classrecorder.h"
#include "fakehost.h"
#include "moiintf.h"
#include "packageabi.h"

#include "qtgtest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QLibrary>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QUuid SchemeWrapID = sx::Guid("{0E6680F6-E1FC-4C07-9FA4-7A63D239E2F4}");

class SchemeWrapPackage : public PackageTest
{
protected:
    SchemeWrapPackage() : PackageTest("SCHEMEWRAP_PACKAGE") {}
};

// The order is part of the check: it is the order in which QueryHostServices asks, and a refusal
// ends the asking there.
const QList<QUuid> ServiceOrder = {ISXOpenDialog::IID, ISXProjectInfo::IID, ISXMnemoLoadErrors::IID,
                                   ISXTransparency::IID};

} // namespace

TEST_F(SchemeWrapPackage, RegistersTheClassWithEveryServicePresent)
{
    ExpectRegistersWithEveryService(ServiceOrder, {SchemeWrapID, "TSchemeWrap", "Modus Viewer",
                                                   "Просмотрщик файлов формата Modus"});
    // A fatal failure inside the helper returns only from the helper, so the test has to stop here
    // before it uses g_reg.cls.
    if (HasFatalFailure())
        return;
    for (const char *name : {"SDE_FileName", "SDE_StatusVisible", "SDE_ToolbarVisible"})
        EXPECT_GE(g_reg.cls->indexOfProperty(name), 0) << name;
    // The symbol is exported data, not a function, so the resolved address is read as a pointer to
    // the id.
    const auto *guid = reinterpret_cast<const QUuid *>(lib.resolve("SchemeWrapGUID"));
    ASSERT_NE(guid, nullptr);
    EXPECT_EQ(*guid, SchemeWrapID);
}

TEST_F(SchemeWrapPackage, RefusesWhenAServiceIsMissing)
{
    // Each pass refuses the service at another position, so stopping is tried at the first, the
    // middle and the last one.
    for (int refused = 0; refused < ServiceOrder.size(); ++refused)
        ExpectRefusalStops(ServiceOrder, refused);
}

TEST_F(SchemeWrapPackage, RegistersWithoutHostDuringRebuild)
{
    // A null host skips the service query and still registers. A null callback, tried last, must
    // give false.
    EXPECT_TRUE(reg(&RecordClass, nullptr));
    EXPECT_EQ(g_reg.calls, 1);
    g_answer = false;
    EXPECT_FALSE(reg(&RecordClass, nullptr)) << "the callback's answer is the result";
    EXPECT_FALSE(reg(nullptr, nullptr));
}

TEST_F(SchemeWrapPackage, ObjectsComeFromTheRegisteredClass)
{
    ASSERT_TRUE(reg(&RecordClass, nullptr));
    // Created without a parent, so the test owns the widget and deletes it.
    std::unique_ptr<QWidget> control(CreateMOControl(g_reg.cls, nullptr));
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->size(), QSize(200, 200));
    EXPECT_NE(queryInterface<IMOAdjust>(control.get()), nullptr);
}

// Uses no package fixture, because it has to load its own copy from a folder without the viewer.
TEST(SchemeWrapPackageAlone, WithoutTheViewerNothingIsRegistered)
{
    // The package copied where no viewer lies beside it.
    const QString dir = qEnvironmentVariable("SCOPIX_TEST_WORK") + "/noviewer";
    // QFile::copy doesn't overwrite, so a copy left by an earlier run would make the next one
    // fail.
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    const QString copy = dir + "/SchemeWrap.bpl";
    ASSERT_TRUE(QFile::copy(qEnvironmentVariable("SCHEMEWRAP_PACKAGE"), copy));
    QLibrary lib;
    TRegisterAllMnemoClassesProc reg = LoadPackage(lib, copy);
    ASSERT_NE(reg, nullptr) << lib.errorString().toStdString();
    for (bool withHost : {true, false}) {
        SCOPED_TRACE(withHost);
        // Cleared in each pass, so that the zero calls below belong to this pass alone.
        g_reg = {};
        FakeHost host;
        EXPECT_FALSE(reg(&RecordClass, withHost ? &host : nullptr));
        EXPECT_EQ(g_reg.calls, 0);
        // Registration gives up before it asks the host for a single service.
        EXPECT_TRUE(host.asked.isEmpty());
    }
}
