#pragma once

// One table of behaviour every way of reaching a server must show: the
// in-process simulation server and the daemon alike.
//
// To run it against another server factory: compile conformance.cpp into
// your test executable, derive from ConformanceFactory (start() gets the path
// of the registration file the cases wrote; make that machine reachable, for
// example by starting a daemon on it) and add
//
//   INSTANTIATE_TEST_SUITE_P(Daemon, OpcConformance,
//       ::testing::Values(ConformanceParam{"Daemon", [] { return std::make_unique<MyFactory>();
//       }}), ConformanceParamName);
//
// A hanging write is configured to hang far longer than any call time-out;
// the case expects RPC_E_TIMEOUT within 10 s. In-process that time-out is
// SCOPIX_OPC_CALL_TIMEOUT_MS (the in-process test sets it low).

#include "opcinterfaces.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace scopix::opcda::testing {

class ConformanceFactory
{
public:
    virtual ~ConformanceFactory() = default;
    // Makes the servers of the registration file reachable; false on failure.
    virtual bool start(const QString &registrationPath) = 0;
    // Creates an object (a server or CLSID_OPCServerList) on that machine.
    virtual HRESULT create(const CLSID &clsid, std::shared_ptr<IUnknown> *object) = 0;
};

struct ConformanceParam
{
    std::string name;
    std::function<std::unique_ptr<ConformanceFactory>()> make;
};

inline std::string ConformanceParamName(const ::testing::TestParamInfo<ConformanceParam> &info)
{
    return info.param.name;
}

class OpcConformance : public ::testing::TestWithParam<ConformanceParam>
{
protected:
    // Writes the standard registration (list2 = whether IOPCServerList2 is
    // offered) and starts the factory on it.
    // largeItems > 0 adds "Sim.Large.1", a flat space of that many items
    // I0, I1, ... with the value of their number.
    void startMachine(bool list2 = true, int largeItems = 0);
    std::shared_ptr<IUnknown> createServer(const CLSID &clsid);

    std::unique_ptr<ConformanceFactory> m_factory;
};

// CLSIDs of the standard registration.
extern const CLSID kMainClsid;   // "Sim.Main.1": hierarchical, min rate 200
extern const CLSID kFlatClsid;   // "Sim.Flat.1": flat address space
extern const CLSID kFaultyClsid; // "Sim.Faulty.1": server-level faults
extern const CLSID kCaseClsid;   // "sim.main.1": a ProgID differing only in case
extern const CLSID kQuietClsid;  // "Sim.Quiet.1": no first callback, bare interfaces
extern const CLSID kLargeClsid;  // "Sim.Large.1": see startMachine()

} // namespace scopix::opcda::testing
