// The settings file as the program reads it at start: every key of both hives
// opened, every value read as each type, then one setting written back (the
// whole file is rewritten from what was read).

#include "registry.h"

#include "fuzzsupport.h"

#include <QQueue>

namespace {
// Keys visited per input: enough for every key of a real settings file.
constexpr int MaxKeys = 200;
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    scopix::fuzz::Init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace scopix;
    const QString path = fuzz::WriteInput(QStringLiteral("user.reg"), data, size);
    Registry reg(path);
    int visited = 0;
    for (RegHive hive : {RegHive::CurrentUser, RegHive::ClassesRoot}) {
        QQueue<QString> keys;
        keys.enqueue(QString());
        while (!keys.isEmpty() && visited < MaxKeys) {
            const QString keyPath = keys.dequeue();
            ++visited;
            const RegKey key = reg.openKey(keyPath, RegOpen::ReadOnly, hive);
            if (!key.isOpen())
                continue;
            for (const QString &name : key.valueNames()) {
                (void)key.readInteger(name);
                (void)key.readString(name);
                (void)key.readBinary(name);
            }
            for (const QString &sub : key.subKeyNames())
                keys.enqueue(keyPath.isEmpty() ? sub : keyPath + QLatin1Char('\\') + sub);
        }
    }
    RegKey program =
        reg.openKey(QStringLiteral("Software\\QRM\\ScopixOPC\\Scopix"), RegOpen::Create);
    if (program.isOpen())
        (void)program.writeInteger(QStringLiteral("FuzzRuns"), quint32(size));
    scopix::fuzz::EndInput();
    return 0;
}
