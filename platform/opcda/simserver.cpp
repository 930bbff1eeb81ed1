#include "simserver.h"

namespace scopix::opcda {

HRESULT CreateSimulationServer(const QJsonObject &, const QString &, std::shared_ptr<IUnknown> *,
                               QString *error)
{
    if (error)
        *error = QStringLiteral("not yet");
    return E_NOTIMPL;
}

int SimulationCallTimeoutMs()
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue("SCOPIX_OPC_CALL_TIMEOUT_MS", &ok);
    return ok && v > 0 ? v : 5000;
}

} // namespace scopix::opcda
