// One package source, four faults chosen by FAULT_KIND:
// 1 no registration export, 2 answers False after registering (True when
// OBJTEST_ANSWER_TRUE is set),
// 3 registers a class that is no control, 4 throws after registering.
#include "testcontrol.h"

#include <QObject>

#include <stdexcept>

TEST_CONTROL(FAULT_CLASS)

class TNotAControl : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TNotAControl(QObject *parent = nullptr) : QObject(parent) {}
};

#if FAULT_KIND == 1
SX_PACKAGE_EXPORT int SOMETHINGELSE()
{
    return 1;
}
#else
SX_PACKAGE_EXPORT bool REGISTERALLMNEMOCLASSES(TRegisterMOClassFunc RegisterProc, TSXControl *)
{
#if FAULT_KIND == 2
    RegisterProc(sx::Guid("{F2000000-0000-0000-0000-000000000001}"), &FAULT_CLASS::staticMetaObject,
                 "False", "", nullptr, "Faulty");
    // Lets a test see that a package that failed once is loaded again later.
    return qEnvironmentVariableIsSet("OBJTEST_ANSWER_TRUE");
#elif FAULT_KIND == 3
    return RegisterProc(sx::Guid("{F3000000-0000-0000-0000-000000000001}"),
                        &TNotAControl::staticMetaObject, "NotAControl", "", nullptr, "Faulty");
#else
    // Breaks the contract on purpose: the host must survive it.
    RegisterProc(sx::Guid("{F4000000-0000-0000-0000-000000000001}"), &FAULT_CLASS::staticMetaObject,
                 "Throws", "", nullptr, "Faulty");
    throw std::runtime_error("registration failed");
#endif
}
#endif

#include "faulty.moc"
