#pragma once

// The settings' view of a registry key, and the process's read and write-back
// of its settings.

#include "registry.h"
#include "settings.h"

namespace scopix {

class RegistryValueKey : public ValueKey
{
public:
    explicit RegistryValueKey(RegKey key) : m_key(std::move(key)) {}

    Read readNumber(const QString &name, quint32 &value) override;
    Read readString(const QString &name, QString &value) override;
    Read readBinary(const QString &name, QByteArray &value) override;
    bool hasValue(const QString &name) override { return m_key.valueExists(name); }
    bool writeNumber(const QString &name, quint32 value) override
    {
        return m_key.writeInteger(name, value);
    }
    bool writeString(const QString &name, const QString &value) override
    {
        return m_key.writeString(name, value);
    }
    bool writeBinary(const QString &name, const QByteArray &value) override
    {
        return m_key.writeBinary(name, value);
    }

private:
    RegKey m_key;
};

// The store that remembers what the process read, for its write-back.
SettingsStore &ProcessSettingsStore();

// Settings() from and to the settings key; a key that cannot be opened keeps
// the defaults (reading) or loses the values (writing).
void ReadProgramSettings(Registry &registry);
void WriteProgramSettings(Registry &registry);
void ReadLogSettings(Registry &registry);
void WriteLogSettings(Registry &registry);

} // namespace scopix
