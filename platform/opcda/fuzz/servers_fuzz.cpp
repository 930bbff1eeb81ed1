// The OPC server registration file as the program and the daemon read it,
// beside the demo's simulation config it names.

#include "opcfuzz.h"
#include "serverregistry.h"

#include "fuzzsupport.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    scopix::fuzz::Init(argc, argv);
    // A write configured to hang would wait this long on every input.
    qputenv("SCOPIX_OPC_CALL_TIMEOUT_MS", "1");
    scopix::fuzz::CopyDemoFile(QStringLiteral("opc/simulation.json"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace scopix::opcda;
    const QString path = scopix::fuzz::WriteInput(QStringLiteral("opc/servers.json"), data, size);
    ServerRegistry registry;
    if (registry.load(path))
        fuzz::DriveServers(registry);
    scopix::fuzz::EndInput();
    return 0;
}
