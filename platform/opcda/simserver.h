#pragma once

// The simulation OPC DA server. Its address space, values and faults come from
// a JSON config (see simconfig.h for the format). It runs on the thread that
// created it and sends its data callbacks through that thread's event loop.

#include "opcinterfaces.h"

#include <QJsonObject>

namespace scopix::opcda {

// Creates a simulation server from its config; progId names it in the call
// log. E_INVALIDARG (with *error) for a config that cannot be used.
HRESULT CreateSimulationServer(const QJsonObject &config, const QString &progId,
                               std::shared_ptr<IUnknown> *server, QString *error = nullptr);

// Time-out of a hanging call in this process: a write configured to hang
// returns RPC_E_TIMEOUT after this many milliseconds, as a remote call would.
// $SCOPIX_OPC_CALL_TIMEOUT_MS, else 5000.
int SimulationCallTimeoutMs();

} // namespace scopix::opcda
