#pragma once

// A host object that answers the four services the package asks for, any of
// which a test can leave out, and records the GUIDs it was asked for.

#include "sxcontrol.h"
#include "sxhostnull.h"
#include "userpicks.h"

#include <QList>

#include <map>
#include <optional>
#include <utility>
#include <vector>

class FakeHost : public TSXControl,
                 public NullPasspSel,
                 public ISXColorDialog,
                 public ISXAlarms,
                 public ISXTransparency,
                 public UserPicks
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
    bool SelectColor(TColor &Color) override { return PickColor(Color); }

    // ISXPasspSel: what the host knows of passports, by number.
    std::map<int, TPasspInfo> infos;
    bool GetPasspInfo(const TPasspHead &Head, TPasspInfo *Info) override
    {
        const auto it = infos.find(Head.passpID());
        if (!Info || it == infos.end())
            return false;
        *Info = it->second;
        return true;
    }
    TPasspHeadPtrList *SelectPassp(std::uint8_t, const TPasspHead *, bool, int) override
    {
        return PickPassp();
    }

    // ISXTransparency
    bool GetCurrentAlphaBlend() override { return false; }
    std::uint8_t GetCurrentAlphaBlendValue() override { return 255; }
};
