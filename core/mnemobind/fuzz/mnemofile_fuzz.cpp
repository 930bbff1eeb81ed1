// A mnemo file as a mnemo reads it, its objects made by the real packages the
// demo uses (PhaseHist, SchemeWrap with its viewer): the demo's passports and
// scheme, and the class list built from a package folder that holds them. The
// objects read are then written back as adjust mode saves.

#include "mnemobind.h"
#include "mnemofile.h"
#include "mobpl.h"
#include "moclasses.h"
#include "openproject.h"
#include "passpfile.h"
#include "passpstore.h"
#include "sxcontrolhost.h"

#include "fuzzsupport.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>

#include <dlfcn.h>

namespace {

const QString MnemoPath = QStringLiteral("Scopix/Mnemos/5B1C2D3E-0A01-4D6E-9F10-2A3B4C5D6E01.xml");
const QString SavedPath =
    QStringLiteral("Saved/Scopix/Mnemos/5B1C2D3E-0A01-4D6E-9F10-2A3B4C5D6E01.xml");
// What the package folder holds: the demo's packages and the viewer one opens.
const char *const Packages[] = {"PhaseHist.bpl", "SchemeWrap.bpl", "SchemeView.so"};
const char *const DemoClasses[] = {"{39B3D45A-A153-4FB1-9747-75F8880D8871}",
                                   "{0E6680F6-E1FC-4C07-9FA4-7A63D239E2F4}"};

scopix::T_SXControl *g_host = nullptr;

[[noreturn]] void Fail(const QString &what)
{
    std::fprintf(stderr, "mnemofile_fuzz: %s\n", qPrintable(what));
    std::exit(1);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    using namespace scopix;
    fuzz::Init(argc, argv, true);
    const QDir built(
        qEnvironmentVariable("SCOPIX_FUZZ_PACKAGE_DIR", QStringLiteral(SCOPIX_FUZZ_PACKAGE_DIR)));
    for (const char *name : Packages) {
        QFile source(built.filePath(QLatin1String(name)));
        if (!source.open(QIODevice::ReadOnly))
            Fail(QStringLiteral("no package ") + source.fileName());
        const QString copy =
            fuzz::WriteFile(QStringLiteral("Scopix/") + QLatin1String(name), source.readAll());
        // The class list rebuild and the objects load and unload the packages;
        // held open here, their coverage counters stay mapped for the whole run.
        if (!dlopen(QFile::encodeName(copy).constData(), RTLD_NOW))
            Fail(QString::fromLocal8Bit(dlerror()));
    }

    // The project the objects ask for: their relative file names resolve in it.
    OpenProject().FileName = fuzz::CopyDemoFile(QStringLiteral("Demo.sop"));
    OpenProject().Name = QStringLiteral("Demo");
    fuzz::CopyDemoFile(QStringLiteral("Schemes/BoilerHouse.sde"));
    const QString passports = fuzz::CopyDemoFile(QStringLiteral("Pasports/PasspsOPC.xml"));
    if (LoadPassportFile(PasspStore(), passports).Result != 1)
        Fail(QStringLiteral("the demo's passports do not load"));

    g_host = new T_SXControl;
    SetMOPackageFolder(fuzz::WorkDir() + QStringLiteral("/Scopix"));
    SetMOHostControl(g_host);
    LoadMOClassList(false);
    for (const char *id : DemoClasses)
        if (!WorkingMOClassList().FindByID(QUuid::fromString(QLatin1String(id))))
            Fail(QStringLiteral("no class ") + QLatin1String(id) + QStringLiteral(" in the list"));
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
