// The package seen from the program: load PhaseHist.bpl, register its class
// against a fake host, create an object from the registered class.

#include "classrecorder.h"
#include "fakehost.h"
#include "moiintf.h"
#include "packageabi.h"

#include "qtgtest.h"

#include <QIcon>
#include <QLibrary>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The id the package has to hand to the registration callback; the tests compare the recorded id
// with it.
const QUuid PhaseHistID = sx::Guid("{39B3D45A-A153-4FB1-9747-75F8880D8871}");

class PhaseHistPackage : public PackageTest
{
protected:
    PhaseHistPackage() : PackageTest("PHASEHIST_PACKAGE") {}
};

// Expected order of the host service requests. The refusal test uses positions in this list, so
// reordering it changes which service is refused at each step.
const QList<QUuid> ServiceOrder = {ISXPasspSel::IID, ISXColorDialog::IID, ISXAlarms::IID,
                                   ISXTransparency::IID};

} // namespace

TEST_F(PhaseHistPackage, RegistersTheClassWithEveryServicePresent)
{
    ExpectRegistersWithEveryService(
        ServiceOrder,
        {PhaseHistID, "TPhaseHist", "Многофазная гистограмма", "Многофазная гистограмма"});
    if (HasFatalFailure())
        return;
}

TEST_F(PhaseHistPackage, RefusesWhenAServiceIsMissing)
{
    // One run per service, 0 to 3, so a refusal is tried at every position, not just the first.
    for (int refused = 0; refused < ServiceOrder.size(); ++refused)
        ExpectRefusalStops(ServiceOrder, refused);
}

TEST_F(PhaseHistPackage, RegistersWithoutHostDuringRebuild)
{
    // A null host must not block registration: there is nobody to ask for services, yet the
    // callback still has to be called once.
    EXPECT_TRUE(reg(&RecordClass, nullptr));
    EXPECT_EQ(g_reg.calls, 1);
    EXPECT_EQ(g_reg.id, PhaseHistID);
}

TEST_F(PhaseHistPackage, ACallbackRefusalIsAFailure)
{
    // The recorder is told to refuse. One recorded call together with a false result shows that
    // the callback was reached and its answer passed back. The null callback below must fail as
    // well.
    g_answer = false;
    FakeHost host;
    EXPECT_FALSE(reg(&RecordClass, &host));
    EXPECT_EQ(g_reg.calls, 1);
    EXPECT_FALSE(reg(nullptr, &host));
}

TEST_F(PhaseHistPackage, ObjectAnswersItsFourInterfacesOnly)
{
    // Registration fills g_reg.cls, which the object creation and the property lookups below
    // depend on, hence the fatal assertion.
    ASSERT_TRUE(reg(&RecordClass, nullptr));
    std::unique_ptr<QWidget> control(CreateMOControl(g_reg.cls, nullptr));
    ASSERT_NE(control, nullptr);
    IInterface *root = MOControlOf(control.get());
    ASSERT_NE(root, nullptr);
    const QList<QUuid> answered = {IMOAdjust::IID, IMOProperties::IID, IMOPassp::IID,
                                   IMOAlarms::IID};
    for (const QUuid &iid : MOInterfaceQueryOrder) {
        SCOPED_TRACE(iid.toString().toStdString());
        // Starts as a non-null dummy, so the null check in the refusal branch proves that
        // QueryInterface cleared the pointer itself.
        void *p = reinterpret_cast<void *>(1);
        const int rc = root->QueryInterface(iid, &p);
        if (answered.contains(iid)) {
            EXPECT_EQ(rc, sx::S_OK);
            EXPECT_NE(p, nullptr);
        } else {
            EXPECT_EQ(rc, sx::E_NOINTERFACE);
            EXPECT_EQ(p, nullptr);
        }
    }
    // Properties by the names the host stores.
    for (const char *name :
         {"Transparent", "BkColor", "Border", "BorderColor", "PasspQuan", "PasspHeadObj1",
          "PasspHeadObj4", "Color1", "Color4", "ShowAlarms", "MaxValue"})
        EXPECT_GE(g_reg.cls->indexOfProperty(name), 0) << name;
}
