#pragma once

// A host object that answers the four services the package asks for, any of
// which a test can leave out, and records the GUIDs it was asked for.

#include "sxcontrol.h"
#include "sxhostintf.h"

#include <QList>

#include <map>
#include <utility>
#include <vector>

class FakeHost : public TSXControl,
                 public ISXPasspSel,
                 public ISXColorDialog,
                 public ISXAlarms,
                 public ISXTransparency
{
public:
    enum Service { PasspSel, ColorDialog, Alarms, Transparency };

    explicit FakeHost(QList<Service> missing = {})
    {
        if (!missing.contains(PasspSel))
            addInterface<ISXPasspSel>(this);
        if (!missing.contains(ColorDialog))
            addInterface<ISXColorDialog>(this);
        if (!missing.contains(Alarms))
            addInterface<ISXAlarms>(this);
        if (!missing.contains(Transparency))
            addInterface<ISXTransparency>(this);
    }

    int QueryInterface(const QUuid &iid, void **obj) override
    {
        asked.append(iid);
        return TSXControl::QueryInterface(iid, obj);
    }

    QList<QUuid> asked;

    // Alarm states by passport number; CheckBackAlarm calls in order.
    std::map<int, TAlarmState> alarms;
    std::vector<std::pair<int, int>> checkedBack;

    // ISXAlarms
    bool GetAlarm(const TPasspHead &Head, TAlarmState &State) override
    {
        const auto it = alarms.find(Head.passpID());
        if (it == alarms.end())
            return false;
        State = it->second;
        return true;
    }
    int SwitchAlarmCheckBack(const TPasspHead &) override { return 0; }
    int CheckBackAlarm(const TPasspHead &Head, int Value) override
    {
        checkedBack.emplace_back(Head.passpID(), Value);
        return 0;
    }
    bool IsMnemoAlarming(const QUuid &) override { return false; }

    // ISXColorDialog
    bool SelectColor(TColor &) override { return false; }

    // ISXTransparency
    bool GetCurrentAlphaBlend() override { return false; }
    std::uint8_t GetCurrentAlphaBlendValue() override { return 255; }

    // ISXPasspSel: nothing selectable.
    TPasspHeadPtrList *SelectPassp(std::uint8_t, const TPasspHead *, bool, int) override
    {
        return nullptr;
    }
    bool GetPasspInfo(const TPasspHead &, TPasspInfo *) override { return false; }
    std::uint8_t GetPasspValueType(const TPasspHead &) override { return 0; }
    void ShowPasspInfo(const TPasspHead *, int, int) override {}
    void ClosePasspInfo() override {}
    QString SelectPassportsGroup() override { return {}; }
    TPasspHeadPtrList *GetPassportsInGroup(const QString &) override { return nullptr; }
    int SelectFlowlet() override { return 0; }
    QString GetFlowletName(int) override { return {}; }
    int SelectFlowletTU() override { return 0; }
    QString GetFlowletTUName(int) override { return {}; }
    int GetPasspByFullPath(const QString &, TPasspHead &) override { return 0; }
    QString GetStringIdByFullPath(const QString &) override { return {}; }
    QString GetFullPathByStringId(const QString &) override { return {}; }
    int SelectTU() override { return 0; }
    int ChangeBrowsePos(int) override { return 0; }
    int EnumGroup(int) override { return 0; }
    int EnumPassp(int, int) override { return 0; }
    QString GetCurrentPoint() override { return {}; }
    int SetBrowsePos(const QString &) override { return 0; }
    QString GetStationName(int) override { return {}; }
    QString GetGroupName(int) override { return {}; }
    void *GetImageList() override { return nullptr; }
    TPasspHeadPtrList *SelectPassports(std::uint8_t, const TPasspHead *, bool, int) override
    {
        return nullptr;
    }
};
