#pragma once

// The project-level work of the other subsystems as the main window drives
// it when a project opens and closes. The program's implementation calls the
// real modules; tests record the calls.

#include <QString>

#include <functional>

namespace scopix {
class TMnemoTreeSink;

class TProjectSubsystems
{
public:
    virtual ~TProjectSubsystems() = default;
    // User-rights hook; false when it cannot be initialised. The hook reports
    // a change of user through userChanged while the project is open.
    virtual bool InitRights(const QString &projectFile,
                            std::function<void(const QString &name)> userChanged) = 0;
    virtual bool CheckRight(const QString &right) = 0;
    virtual QString UserName() = 0;
    // The rights hook's user dialog.
    virtual void SetupUserDialog() = 0;
    // Event journal and its six groups; false when the journal cannot start.
    virtual bool RegisterEventGroups(const QString &projectFile) = 0;
    virtual void Journal(const QString &group, const QString &text, const QString &user) = 0;
    // Passport store from the folder: 1, or a negative result for a missing
    // file; a file that cannot be read throws with the reason.
    virtual int LoadPassports(const QString &folder) = 0;
    virtual void LoadClassList() = 0;
    virtual void LoadMnemoList(const QString &projectFile, const QString &projectName,
                               TMnemoTreeSink &tree) = 0;
    // Extension packages: loaded, initialised and told codes 0 and 2; at close
    // de-initialised and unloaded.
    virtual void LoadExtensions() = 0;
    virtual void UnloadExtensions() = 0;
    // Every extension package that takes notifications is told code (1 entering
    // adjust mode, 0 leaving it, and the others the packages' codes give).
    virtual void NotifyExtensions(int code) = 0;
    // The host control object after a mode switch of the mnemos.
    virtual void ModeChanged() = 0;
    virtual void StartMonitoring() = 0;
    virtual void StopMonitoring() = 0;
    // Plug-in packages loaded for objects.
    virtual void ReleasePackages() = 0;
    // Polling groups and the passport store.
    virtual void FreePassports() = 0;
    virtual void DoneHooks() = 0;
    // A refused second copy tells the first instance.
    virtual void PostSingleInstanceMessage() = 0;
    virtual bool PasspWriteInProgress() = 0;
    // Applied when the options were read (write time-out, polling period).
    virtual void OptionsLoaded(int controlTimeOutSec) = 0;
};

// Harmless answers for tests, which override what they look at.
class TNullProjectSubsystems : public TProjectSubsystems
{
public:
    bool InitRights(const QString &, std::function<void(const QString &)>) override { return true; }
    bool CheckRight(const QString &) override { return true; }
    QString UserName() override { return QString(); }
    void SetupUserDialog() override {}
    bool RegisterEventGroups(const QString &) override { return true; }
    void Journal(const QString &, const QString &, const QString &) override {}
    int LoadPassports(const QString &) override { return 1; }
    void LoadClassList() override {}
    void LoadMnemoList(const QString &, const QString &, TMnemoTreeSink &) override {}
    void LoadExtensions() override {}
    void UnloadExtensions() override {}
    void NotifyExtensions(int) override {}
    void ModeChanged() override {}
    void StartMonitoring() override {}
    void StopMonitoring() override {}
    void ReleasePackages() override {}
    void FreePassports() override {}
    void DoneHooks() override {}
    void PostSingleInstanceMessage() override {}
    bool PasspWriteInProgress() override { return false; }
    void OptionsLoaded(int) override {}
};

// The real modules behind the border.
class TProgramSubsystems : public TProjectSubsystems
{
public:
    bool InitRights(const QString &projectFile,
                    std::function<void(const QString &name)> userChanged) override;
    bool CheckRight(const QString &right) override;
    QString UserName() override;
    void SetupUserDialog() override;
    bool RegisterEventGroups(const QString &projectFile) override;
    void Journal(const QString &group, const QString &text, const QString &user) override;
    int LoadPassports(const QString &folder) override;
    void LoadClassList() override;
    void LoadMnemoList(const QString &projectFile, const QString &projectName,
                       TMnemoTreeSink &tree) override;
    void LoadExtensions() override;
    void UnloadExtensions() override;
    void NotifyExtensions(int code) override;
    void ModeChanged() override;
    void StartMonitoring() override;
    void StopMonitoring() override;
    void ReleasePackages() override;
    void FreePassports() override;
    void DoneHooks() override;
    void PostSingleInstanceMessage() override;
    bool PasspWriteInProgress() override;
    void OptionsLoaded(int controlTimeOutSec) override;
};

} // namespace scopix
