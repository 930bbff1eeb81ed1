// A mnemo file as a mnemo reads it, its objects made by the real packages:
// the demo's passports and the class list built from a package folder that
// holds PhaseHist. The objects read are then written back as adjust mode saves.

#include "mnemobind.h"
#include "mnemofile.h"
#include "mobpl.h"
#include "moclasses.h"
#include "passpfile.h"
#include "passpstore.h"
#include "sxcontrolhost.h"

#include "fuzzsupport.h"

#include <QFile>

#include <cstdio>
#include <cstdlib>

#include <dlfcn.h>

namespace {

const QString MnemoPath = QStringLiteral("Scopix/Mnemos/5B1C2D3E-0A01-4D6E-9F10-2A3B4C5D6E01.xml");
const QString SavedPath =
    QStringLiteral("Saved/Scopix/Mnemos/5B1C2D3E-0A01-4D6E-9F10-2A3B4C5D6E01.xml");

T_SXControl *g_host = nullptr;

[[noreturn]] void Fail(const char *what)
{
    std::fprintf(stderr, "mnemofile_fuzz: %s\n", what);
    std::exit(1);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    using namespace scopix;
    fuzz::Init(argc, argv, true);
    const QString package =
        qEnvironmentVariable("SCOPIX_FUZZ_PHASEHIST", QStringLiteral(SCOPIX_FUZZ_PHASEHIST));
    QFile source(package);
    if (!source.open(QIODevice::ReadOnly))
        Fail("no PhaseHist package");
    const QString copy = fuzz::WriteFile(QStringLiteral("Scopix/PhaseHist.bpl"), source.readAll());
    // The class list rebuild loads and unloads every package; held open here,
    // the package's coverage counters stay mapped for the whole run.
    if (!dlopen(QFile::encodeName(copy).constData(), RTLD_NOW))
        Fail(dlerror());

    fuzz::CopyDemoFile(QStringLiteral("Demo.sop"));
    const QString passports = fuzz::CopyDemoFile(QStringLiteral("Pasports/PasspsOPC.xml"));
    if (LoadPassportFile(PasspStore(), passports).Result != 1)
        Fail("the demo's passports do not load");

    g_host = new T_SXControl;
    SetMOPackageFolder(fuzz::WorkDir() + QStringLiteral("/Scopix"));
    SetMOHostControl(g_host);
    LoadMOClassList(false);
    if (!WorkingMOClassList().FindByClassName(QStringLiteral("TPhaseHist")))
        Fail("PhaseHist did not register its class");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace scopix;
    const QString path = fuzz::WriteInput(MnemoPath, data, size);
    TMnemoObjectsHost objects;
    TMnemoFileData file;
    if (TMnemoFile::LoadMnemo(path, file, objects))
        (void)TMnemoFile::SaveMnemo(fuzz::WorkDir() + QLatin1Char('/') + SavedPath, file, objects);
    scopix::fuzz::EndInput();
    return 0;
}
