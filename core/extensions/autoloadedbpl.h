#pragma once

// Extension packages: optional run-time packages listed in
// AutoLoadedBplList.xml in the package folder, loaded and initialised with the
// host object and the two extension menus when a project opens, notified of
// mode and mnemo changes, and unloaded when it closes. One of them may be the
// alarm provider, one the trend viewer.

#include "extensionabi.h"

#include <QDomElement>
#include <QLibrary>
#include <QList>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class QAction;

namespace scopix {

// What the extension list needs of the program. The main window implements
// every call; tests derive from TNullExtensionShell.
class TExtensionShell
{
public:
    virtual ~TExtensionShell() = default;
    virtual bool AdjustMode() = 0;
    virtual bool PlaybackMode() = 0;
    // Every visible mnemo hands the alarm routine to its objects.
    virtual void UpdateVisibleMnemoAlarms() = 0;
    // The main window's 60 s alarm timer.
    virtual void StopAlarmTimer() = 0;
    virtual void StartAlarmTimer() = 0;
    virtual void ShowStatus(const QString &text) = 0;
};

class TNullExtensionShell : public TExtensionShell
{
public:
    bool AdjustMode() override { return false; }
    bool PlaybackMode() override { return false; }
    void UpdateVisibleMnemoAlarms() override {}
    void StopAlarmTimer() override {}
    void StartAlarmTimer() override {}
    void ShowStatus(const QString &) override {}
};

class TAutoLoadedBPLList;

class TAutoLoadedBPL
{
public:
    explicit TAutoLoadedBPL(TAutoLoadedBPLList &owner) : m_owner(owner) {}
    ~TAutoLoadedBPL();

    QString FileName;
    QString Description;
    bool Enabled = false;
    // Set while loaded.
    std::unique_ptr<QLibrary> Module;
    // Set while initialised, when the package exports it.
    TNotifyAutoLoadedBPLProc NotifyProc = nullptr;

    bool Load();
    bool Init();
    void Notify(int Code);
    void Deinit();
    void Unload();

private:
    void *resolve(const char *name) const;
    void bindProvider();
    void removeMenuEntries();

    TAutoLoadedBPLList &m_owner;
    // The menu entries its Init added: deleted at Deinit, so that nothing
    // clickable calls into the unloaded package.
    QList<QPointer<QAction>> m_menuAdded;
};

class TAutoLoadedBPLList
{
public:
    TAutoLoadedBPLList();
    ~TAutoLoadedBPLList();
    TAutoLoadedBPLList(const TAutoLoadedBPLList &) = delete;
    TAutoLoadedBPLList &operator=(const TAutoLoadedBPLList &) = delete;

    static inline const QString ListFileName = QStringLiteral("AutoLoadedBplList.xml");

    // nullptr: harmless answers.
    void SetShell(TExtensionShell *shell);
    TExtensionShell &Shell() const { return *m_shell; }
    // The host object and the main window's two menus handed to Init.
    void SetHost(TSXControl *host) { m_host = host; }
    void SetMenus(QMenu *plugIns, QMenu *adjustPlugIns);
    TSXControl *Host() const { return m_host; }
    QMenu *PlugInsMenu() const { return m_plugIns; }
    QMenu *AdjustPlugInsMenu() const { return m_adjustPlugIns; }

    // Fills the list from folder/AutoLoadedBplList.xml, rebuilding the file
    // first when it is unusable or the RegAL switch is set.
    void LoadFromXML(const QString &Folder);
    // Appends an AutoLoadedBpl element under Root for every extension package of Folder.
    void RegisterAll(const QString &Folder, QDomElement Root);
    QString Folder() const { return m_folder; }

    int Count() const { return int(m_items.size()); }
    TAutoLoadedBPL *GetItem(int Index) const { return m_items.at(size_t(Index)).get(); }
    void Clear();

    // Project opening: the list read, every enabled package loaded,
    // initialised and told codes 0 and 2.
    void OpenAll(const QString &Folder);
    // Project closing: every package de-initialised and unloaded, the list emptied.
    void CloseAll();
    // Every package that takes notifications, in list order.
    void NotifyAll(int Code);

    // Alarm provider.
    bool HasAlarmProvider() const { return m_provider.Owner != nullptr; }
    const TAutoLoadedBPL *AlarmProvider() const { return m_provider.Owner; }
    // The provider's entry; may come on any thread.
    static void AlarmCallbackEntry(std::int32_t Arg);
    // On the main thread.
    void AlarmCallback(std::int32_t Arg);
    void GetAllAlarmsInitiation();
    bool GetAlarmByPassp(const TPasspHead &Head, TAlarmState &State);
    bool IsPasspAlarming(const TPasspHead &Head);
    int SwitchAlarmCheckBack(const TPasspHead &Head);
    int CheckBackAlarm(const TPasspHead &Head, int Value);

    // Trend viewer.
    bool CanShowTrend() const { return m_showTrend != nullptr; }
    void ShowTrend(const QVector<TPasspHead> &Heads, int A, int B, int C);

private:
    friend class TAutoLoadedBPL;
    struct TProvider
    {
        TAutoLoadedBPL *Owner = nullptr;
        TGetAllAlarmsInitiationProc GetAll = nullptr;
        TGetAlarmByPassportProc GetAlarm = nullptr;
        TSwitchCheckBackPassportProc SwitchCheckBack = nullptr;
        TCheckBackPassportProc CheckBack = nullptr;
    };
    const std::uint8_t *alarmRecord(const TPasspHead &Head);

    std::vector<std::unique_ptr<TAutoLoadedBPL>> m_items;
    QString m_folder;
    TNullExtensionShell m_nullShell;
    TExtensionShell *m_shell = &m_nullShell;
    TSXControl *m_host = nullptr;
    QPointer<QMenu> m_plugIns;
    QPointer<QMenu> m_adjustPlugIns;
    TProvider m_provider;
    TShowTrendProc m_showTrend = nullptr;
    // Lives on the main thread: carries callbacks from other threads there.
    std::unique_ptr<QObject> m_mainThread;
};

// The program's one list.
TAutoLoadedBPLList &AutoLoadedBPLList();

} // namespace scopix
