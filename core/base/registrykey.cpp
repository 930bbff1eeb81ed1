/*
 * Connects the settings store to the registry. Each of the four entry points opens the settings
 * key, wraps it as a ValueKey and runs one pass of the shared store over Settings(). The store has
 * to be the same object for reading and writing, since it remembers which values could not be
 * read.
 */
#include "registrykey.h"

namespace scopix {

namespace {

// The target is assigned only on Ok, so a failed read leaves the caller's value as it was.
template <typename T> ValueKey::Read Convert(const RegRead<T> &r, T &value)
{
    switch (r.status) {
    case RegStatus::Ok:
        value = r.value;
        return ValueKey::Read::Ok;
    case RegStatus::WrongType:
        return ValueKey::Read::WrongType;
    case RegStatus::Missing:
        break;
    }
    return ValueKey::Read::Missing;
}

// The pass runs even without a key, with null in its place: a read still refreshes the store's
// snapshot, a write does nothing. The wrapper lives only for the duration of the call.
template <typename F> void WithKey(Registry &registry, RegOpen mode, F use)
{
    RegKey key = registry.openKey(SettingsKeyPath, mode);
    if (!key.isOpen()) {
        use(nullptr);
        return;
    }
    RegistryValueKey values(key);
    use(&values);
}

} // namespace

ValueKey::Read RegistryValueKey::readNumber(const QString &name, quint32 &value)
{
    return Convert(m_key.readInteger(name), value);
}

ValueKey::Read RegistryValueKey::readString(const QString &name, QString &value)
{
    return Convert(m_key.readString(name), value);
}

ValueKey::Read RegistryValueKey::readBinary(const QString &name, QByteArray &value)
{
    return Convert(m_key.readBinary(name), value);
}

SettingsStore &ProcessSettingsStore()
{
    static SettingsStore store;
    return store;
}

void ReadProgramSettings(Registry &registry)
{
    WithKey(registry, RegOpen::ReadOnly,
            [](ValueKey *key) { ProcessSettingsStore().read(Settings(), key); });
}

void WriteProgramSettings(Registry &registry)
{
    WithKey(registry, RegOpen::Create,
            [](ValueKey *key) { ProcessSettingsStore().write(Settings(), key); });
}

void ReadLogSettings(Registry &registry)
{
    WithKey(registry, RegOpen::ReadOnly,
            [](ValueKey *key) { ProcessSettingsStore().readLog(Settings(), key); });
}

void WriteLogSettings(Registry &registry)
{
    WithKey(registry, RegOpen::Create,
            [](ValueKey *key) { ProcessSettingsStore().writeLog(Settings(), key); });
}

} // namespace scopix
