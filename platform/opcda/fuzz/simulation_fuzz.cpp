// A simulation server's config, named by the demo's registration file and
// read through it, then every server of the registration created and driven.

#include "opcfuzz.h"
#include "serverregistry.h"

#include "fuzzsupport.h"

namespace {
QString g_servers;
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    scopix::fuzz::Init(argc, argv);
    // A write configured to hang would wait this long on every input.
    qputenv("SCOPIX_OPC_CALL_TIMEOUT_MS", "1");
    g_servers = scopix::fuzz::CopyDemoFile(QStringLiteral("opc/servers.json"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace scopix::opcda;
    scopix::fuzz::WriteInput(QStringLiteral("opc/simulation.json"), data, size);
    ServerRegistry registry;
    if (registry.load(g_servers))
        fuzz::DriveServers(registry);
    scopix::fuzz::EndInput();
    return 0;
}
