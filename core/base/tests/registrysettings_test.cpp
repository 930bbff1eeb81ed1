/*
 * Program and log settings are written to a registry file on disk, then checked both as text and
 * as values read back. One Registry prepares the file in its own block, a second reads and writes
 * it, and a third reads it again. The settings and their store belong to the process, so both are
 * reset before each round of reading; otherwise values left in memory could pass for values from
 * the file.
 */
#include "qtgtest.h"
#include "registry.h"
#include "registrykey.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace scopix;

// The settings through the real registry file: types, binary doubles, the key.
TEST(RegistrySettings, WrittenUnderTheProgramKeyAndReadBack)
{
    const QString path =
        qEnvironmentVariable("SCOPIX_TEST_WORK", QDir::tempPath()) + "/settings.reg";
    QFile::remove(path);
    {
        Registry reg(path);
        RegKey key = reg.openKey(SettingsKeyPath, RegOpen::Create);
        key.writeString("GridSizeX", "16"); // a wrong type the user left there
        key.writeInteger("DisplayGrid", 0);
    }
    Settings() = TSettings();
    ProcessSettingsStore() = SettingsStore();
    Registry reg(path);
    ReadProgramSettings(reg);
    ReadLogSettings(reg);
    EXPECT_FALSE(Settings().DisplayGrid);
    // The stored text is no number, which leaves the default of 8.
    EXPECT_EQ(Settings().GridSizeX, 8);

    Settings().MaxMnemoScale = 3.75;
    Settings().LastLoadedMnemoID = QUuid("{6f1e0a22-3c4d-4e5f-8a9b-0c1d2e3f4a5b}");
    Settings().Log = true;
    WriteProgramSettings(reg);
    WriteLogSettings(reg);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains("[HKEY_CURRENT_USER\\Software\\QRM\\ScopixOPC\\Scopix]"));
    EXPECT_TRUE(text.contains("\"GridSizeX\"=\"16\"")); // left alone
    // 3.75 is 0x400E000000000000 as a double, and the file lists its eight bytes lowest first.
    EXPECT_TRUE(text.contains("\"MaxMnemoScale\"=hex:00,00,00,00,00,00,0e,40"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("\"LastLoadedMnemoID\"=\"{6F1E0A22-3C4D-4E5F-8A9B-0C1D2E3F4A5B}\""));
    EXPECT_TRUE(text.contains("\"Log\"=dword:00000001"));

    const TSettings written = Settings();
    Settings() = TSettings();
    ProcessSettingsStore() = SettingsStore();
    Registry again(path);
    ReadProgramSettings(again);
    ReadLogSettings(again);
    EXPECT_DOUBLE_EQ(Settings().MaxMnemoScale, 3.75);
    EXPECT_EQ(Settings().LastLoadedMnemoID, written.LastLoadedMnemoID);
    EXPECT_TRUE(Settings().Log);
}
