// Refused registrations: a class name that differs from an earlier one only in
// case, and an ID that the alpha package already took.
#include "testcontrol.h"

TEST_CONTROL(TBetaCase)
TEST_CONTROL(TBETACASE)
TEST_CONTROL(TBetaDupID)
TEST_CONTROL(TBetaOwn)

SX_PACKAGE_EXPORT bool REGISTERALLMNEMOCLASSES(TRegisterMOClassFunc RegisterProc, TSXControl *)
{
    return sx::Guarded(false, [&] {
        RegisterProc(sx::Guid("{B1000000-0000-0000-0000-000000000001}"),
                     &TBetaCase::staticMetaObject, "Case", "", nullptr, "Beta");
        RegisterProc(sx::Guid("{B1000000-0000-0000-0000-000000000002}"),
                     &TBETACASE::staticMetaObject, "CASE", "", nullptr, "Beta");
        RegisterProc(sx::Guid("{A1000000-0000-0000-0000-000000000001}"),
                     &TBetaDupID::staticMetaObject, "Dup", "", nullptr, "Beta");
        RegisterProc(sx::Guid("{B1000000-0000-0000-0000-000000000004}"),
                     &TBetaOwn::staticMetaObject, "Own", "", nullptr, "Beta");
        return true;
    });
}

#include "beta.moc"
