// The passport file as the project opening reads it, then written back as the
// configuration window saves it.

#include "fuzzsupport.h"
#include "passpfile.h"
#include "passpstore.h"

using namespace scopix;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    scopix::fuzz::Init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = scopix::fuzz::WriteInput(PasspFileName, data, size);
    TPasspStore store;
    // What was read before a fault stays in the store and can be saved.
    (void)LoadPassportFile(store, path);
    (void)PassportFileContent(store);
    scopix::fuzz::EndInput();
    return 0;
}
