#pragma once

// Null answers of the host's service interfaces, for fakes in tests: a fake
// derives from the Null base and overrides only what it looks at.

#include "sxhostintf.h"

// Nothing selectable, nothing known, no window shown.
class NullPasspSel : public ISXPasspSel
{
public:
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
