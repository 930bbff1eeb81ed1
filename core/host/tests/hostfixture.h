/*
 * Stands in for what surrounds the host, so that a test can set the answers in public fields, call
 * the host, and then read what was recorded. The project helpers work on the single OpenProject()
 * and undo their changes in their destructors, so they are meant to be locals of a test. Those
 * that lend the project a pointer withdraw it before the object behind it is destroyed.
 */
#pragma once

// Fakes for the host's tests: an environment that records what the host asks
// of the program, and a journal and rights provider that record entries and
// can refuse rights.

#include "hooks.h"
#include "hostenv.h"
#include "openproject.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

using namespace scopix;

struct JournalEntry
{
    QString group; // name of the group the handle was registered for
    QString text;
    QString user;
};

class RecordingJournal : public scopix::JournalProvider
{
public:
    int RegisterGroup(const QString &name, const QString &, const QString &) override
    {
        // Handles run 100, 101, 102 and so on, which keeps them apart from the 0 that the built-in
        // provider returns. They stay unique as long as a test does not remove names.
        const int handle = 100 + int(names.size());
        names.insert(handle, name);
        return handle;
    }
    int AddEvent(int group, const QString &text, const QString &user, int, int) override
    {
        // A handle that was not registered here is recorded as its number, so an event for group 0
        // shows up under "0".
        entries.append({names.value(group, QString::number(group)), text, user});
        return 1;
    }
    int AddToGroup(int group, const QString &text) override
    {
        entries.append({names.value(group, QString::number(group)), text, QString()});
        return 1;
    }
    QHash<int, QString> names;
    QList<JournalEntry> entries;
};

class RecordingRights : public scopix::RightsProvider
{
public:
    bool CheckAction(const QString &action, QObject *, int mode) override
    {
        // Recorded as action/mode, for example "DC/-1". The refusal below looks at the action
        // alone, whatever the mode.
        asked.append(action + QLatin1Char('/') + QString::number(mode));
        return !refused.contains(action);
    }
    QString UserName() const override { return user; }
    QStringList asked;
    QStringList refused;
    QString user = QStringLiteral("оператор");
};

// The open project as a test starts it: no project, run mode, the options as
// made but for a polling period of 250 ms and a write time-out of 3 s.
class FreshProject
{
public:
    // Resetting on entry removes what an earlier test left, and resetting on exit keeps this
    // test's changes from the next one.
    FreshProject() { reset(); }
    ~FreshProject() { reset(); }

private:
    static void reset()
    {
        scopix::OpenProject().Reset();
        // The whole options record is replaced first; doing it after the two assignments below
        // would wipe them out.
        scopix::OpenProject().Options = scopix::TProjectOptions();
        scopix::OpenProject().Options.PollingPeriod = 250;
        scopix::OpenProject().Options.ControlTimeOut = 3;
    }
};

class FakeEnvironment : public TNullHostEnvironment
{
public:
    void NotifyExtensions(int code) override { notified.append(code); }
    bool HasAlarmProvider() override { return alarmProvider; }
    bool GetAlarm(const TPasspHead &head, TAlarmState &state) override
    {
        // The state is overwritten even for an unknown passport, which gets a default one together
        // with the answer false.
        state = alarms.value(head.passpID());
        return alarms.contains(head.passpID());
    }
    // The two check-back answers differ on purpose of use: this one is a constant, while
    // CheckBackAlarm hands back the value it was given.
    int SwitchAlarmCheckBack(const TPasspHead &) override { return 5; }
    int CheckBackAlarm(const TPasspHead &, int value) override { return value; }
    bool CanShowTrend() override { return trendViewer; }
    void ShowTrends(const TPasspHeadArray &heads, int, int, int) override { trends.append(heads); }
    bool RunOpenDialog(THostOpenDialog &dialog, bool picture) override
    {
        // Copied before FileName is filled in, so the record shows the dialog as the host prepared
        // it. An empty chooseFile then plays a cancelled dialog.
        shownDialogs.append(dialog);
        shownPicture.append(picture);
        if (chooseFile.isEmpty())
            return false;
        dialog.FileName = chooseFile;
        return true;
    }
    bool RunPasspSelection(std::uint8_t filter, const TPasspHead &current, bool multi,
                           QList<TPasspHead> &selected) override
    {
        selectionFilter = filter;
        selectionCurrent = current;
        selectionMulti = multi;
        // Filled in even when confirmSelection is false, so a caller has to go by the returned
        // value and not by the list.
        selected = chosenHeads;
        return confirmSelection;
    }
    QString WritePasspValue(TPassp &record, int timeoutMs,
                            const std::function<void()> &pump) override
    {
        writes.append(record);
        writeTimeout = timeoutMs;
        // Notes only whether a pump was supplied; the pump is not run here.
        writePumped = bool(pump);
        return writeResult;
    }
    // A document that is still null is reported as no settings at all. Otherwise the caller gets a
    // pointer into this object, valid only while it lives.
    QDomDocument *ViewSettings() override { return settings.isNull() ? nullptr : &settings; }
    void ShowPasspInfoWindow(const TPasspHead &head, int x, int y) override
    {
        // Passport 7 at 10,20 is recorded as "show 7 10,20", in the same list as "close", so the
        // order of showing and closing can be checked.
        infoWindow.append(QStringLiteral("show %1 %2,%3").arg(head.passpID()).arg(x).arg(y));
    }
    void ClosePasspInfoWindow() override { infoWindow.append(QStringLiteral("close")); }

    QList<int> notified;
    bool alarmProvider = false;
    QHash<int, TAlarmState> alarms;
    bool trendViewer = false;
    QList<TPasspHeadArray> trends;
    QString chooseFile;
    QList<THostOpenDialog> shownDialogs;
    QList<bool> shownPicture;
    // Stays 99 until a selection is requested.
    std::uint8_t selectionFilter = 99;
    TPasspHead selectionCurrent;
    bool selectionMulti = false;
    bool confirmSelection = false;
    QList<TPasspHead> chosenHeads;
    QList<TPassp> writes;
    int writeTimeout = 0;
    bool writePumped = false;
    QString writeResult = QStringLiteral("OK");
    QDomDocument settings;
    QStringList infoWindow;
};

// A mnemo made the open project's current one while it lives; its playback
// workers are counted.
class CurrentMnemo
{
public:
    CurrentMnemo() : mnemo(QUuid::createUuid(), env()) { scopix::OpenProject().Current = &mnemo; }
    // Runs before the members are destroyed, so the project does not point at a dying mnemo.
    ~CurrentMnemo() { scopix::OpenProject().Current = nullptr; }

    int workers = 0;

private:
    struct Worker : TPlaybackWorker
    {
        void SetTime(TDateTime) override {}
        void Terminate() override {}
        void Wait() override {}
    };
    TMnemoEnv env()
    {
        TMnemoEnv e;
        e.Shell = &shell;
        // Captures this, so the callback is usable only while this object stays at its address.
        // Each worker created adds one to the count, and its methods do nothing.
        e.PlaybackWorkers = [this](TMnemo &) {
            ++workers;
            return std::make_unique<Worker>();
        };
        return e;
    }
    TNullMnemoShell shell;

public:
    // Declared after the shell because members are built in order: the environment passed to it
    // holds the shell's address, and the shell must also outlive it.
    TMnemo mnemo;
};

// One mnemo in the open project's tree and list while it lives; the host
// finds its passport addresses there.
class ListedMnemo
{
public:
    ListedMnemo() : mnemos(env())
    {
        scopix::TOpenProject &p = scopix::OpenProject();
        // The same id goes into the tree and into the list, so lookups through either find the one
        // mnemo. The list is handed to the project only once it is filled.
        p.Tree.Clear(QStringLiteral("Проект"));
        TMnemoListEntry entry;
        entry.ID = id;
        entry.Name = QStringLiteral("Схема");
        p.Tree.AddMnemo(MnemoTreeRoot, entry);
        mnemos.AddMnemo(id);
        p.SetMnemos(&mnemos);
    }
    ~ListedMnemo()
    {
        // The list is a member, so the project must let go of it before it is destroyed.
        scopix::OpenProject().SetMnemos(nullptr);
        scopix::OpenProject().Tree.Reset();
    }
    // Refers into the mnemo's own data, so it holds only while the mnemo remains in the list.
    TParamAddrList &ParamList() { return mnemos.FindByGUID(id)->Data().ParamList; }

    const QUuid id = QUuid::createUuid();

private:
    TMnemoEnv env()
    {
        TMnemoEnv e;
        e.Shell = &shell;
        return e;
    }
    TNullMnemoShell shell;

public:
    TMnemoList mnemos;
};
