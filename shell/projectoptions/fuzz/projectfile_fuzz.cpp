// The project file as the project opening reads it (the header check, the
// project's name, the option sections) and as closing writes the options back.

#include "projectfile.h"
#include "projectoptions.h"

#include "fuzzsupport.h"

using namespace scopix;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    scopix::fuzz::Init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = scopix::fuzz::WriteInput(QStringLiteral("Demo.sop"), data, size);
    if (scopix::CheckProjectFile(path) >= 0) {
        (void)scopix::GetProjectName(path);
        scopix::TProjectOptions options;
        scopix::LoadOptions(path, options);
        // Closing the project writes the options back into the same file.
        (void)scopix::SaveOptions(path, options, true);
    }
    scopix::fuzz::EndInput();
    return 0;
}
