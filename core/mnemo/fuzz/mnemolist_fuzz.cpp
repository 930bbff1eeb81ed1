// The mnemo list as the project opening reads it, beside the demo's mnemo
// files (a list that cannot be used is rebuilt from them).

#include "mnemolist.h"

#include "fuzzsupport.h"

#include <QDir>

using namespace scopix;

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
    const QDir demo(scopix::fuzz::DemoDir() + QLatin1Char('/') + Mnemos);
    for (const QString &name : demo.entryList({QStringLiteral("5*.xml")}, QDir::Files))
        scopix::fuzz::CopyDemoFile(Mnemos + name);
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
