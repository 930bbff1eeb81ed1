#pragma once

// The passport file Pasports/PasspsOPC.xml beside the project file: reading it
// into a store and writing a store to it.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace scopix {

class TPasspStore;

inline const QString PasspFolderName = QStringLiteral("Pasports");
inline const QString PasspFileName = QStringLiteral("PasspsOPC.xml");

// Group periods are kept in the range the group dialog offers: a period of 0 or
// less would reach the OPC group as a busy loop.
constexpr int MinGroupPeriod = 100;
constexpr int MaxGroupPeriod = 32767;

struct TPasspLoadResult
{
    // 1 read, -1 no file (empty store), 0 unreadable (Error says why; the store
    // holds the groups read before the fault).
    int Result = 0;
    QString Error;
    // Groups and passports skipped because they would break the store's rules.
    QStringList Warnings;
    // Passports read (the configuration window's total).
    int PasspCount = 0;
};

// The file in the given passport folder. A project copied from Windows may spell
// the folder or the file in another case; an existing one is found regardless.
QString PasspFilePath(const QString &passpFolder);

// A new, empty store, then the file's groups.
TPasspLoadResult LoadPassportFile(TPasspStore &store, const QString &filePath);

// The file's bytes for a store: UTF-8 with a declaration, elements in the fixed order.
QByteArray PassportFileContent(const TPasspStore &store);

// Creates the folder when needed and replaces the file atomically; on failure
// the old file stays whole and error says why.
bool SavePassportFile(const TPasspStore &store, const QString &passpFolder, QString *error);

// Program-wide load at project opening and when the configuration window
// discards its changes: runs the load hook, creates the polling-group list
// when none exists, reads the program's store from the folder, and reports
// skipped groups and passports. Returns the load result (1, -1 or 0).
int LoadPassports(const QString &passpFolder, TPasspLoadResult *details = nullptr);

// The configuration window's save of the program's store: on failure the error
// is logged and "Не удалось сохранить!" is shown.
bool SavePassports(const QString &passpFolder);

// Run at the start of every LoadPassports; the passport windows reset their
// remembered sizes there.
void SetPassportsLoadHook(std::function<void()> hook);

} // namespace scopix
