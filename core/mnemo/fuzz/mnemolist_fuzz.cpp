// The mnemo list as the project opening reads it, beside the demo's mnemo
// files (a list that cannot be used is rebuilt from them).

#include "mnemolist.h"

#include "fuzzsupport.h"

namespace {

const QString Mnemos = QStringLiteral("Scopix/Mnemos/");

class CountingSink : public TMnemoTreeSink
{
public:
    void Clear(const QString &) override { nodes = 0; }
    int AddBranch(int, const QString &) override { return ++nodes; }
    void AddMnemo(int, const TMnemoListEntry &) override { ++nodes; }
    int nodes = 0;
};

QString g_project;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    scopix::fuzz::Init(argc, argv);
    g_project = scopix::fuzz::CopyDemoFile(QStringLiteral("Demo.sop"));
    for (const char *id :
         {"5B1C2D3E-0A01-4D6E-9F10-2A3B4C5D6E01", "5B1C2D3E-0A02-4D6E-9F10-2A3B4C5D6E02",
          "5B1C2D3E-0A03-4D6E-9F10-2A3B4C5D6E03"})
        scopix::fuzz::CopyDemoFile(Mnemos + QLatin1String(id) + QStringLiteral(".xml"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    scopix::fuzz::WriteInput(Mnemos + TMnemoListFile::ListFileName, data, size);
    CountingSink sink;
    (void)TMnemoListFile::LoadMnemoList(g_project, QStringLiteral("Demo"), sink);
    scopix::fuzz::EndInput();
    return 0;
}
