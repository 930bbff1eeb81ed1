#pragma once

// A host's passport selection as the frame sees it: a scripted answer to
// SelectPassp, passport information from a small table, recorded calls.

#include "sxclasses.h"
#include "sxhostnull.h"

#include <QList>
#include <QMap>

class FakePasspSel : public NullPasspSel
{
public:
    // Heads the next SelectPassp returns; empty is a cancelled dialog.
    QList<TPasspHead> answer;
    // What SelectPassp was given, as the frame handed it.
    QList<TPasspHead> asked;
    QList<std::uint8_t> askedFilter;
    // When set, SelectPassp zeroes the head it is given, as the dialog does
    // for a deleted passport.
    bool zeroesCurrent = false;
    QList<TPasspHead> infoShown;
    int closeCount = 0;
    // Known passports by ID: cipher and name.
    QMap<int, std::pair<QString, QString>> passports;

    int QueryInterface(const QUuid &, void **obj) override
    {
        *obj = nullptr;
        return -1;
    }

    TPasspHeadPtrList *SelectPassp(std::uint8_t ValueType, const TPasspHead *Current, bool,
                                   int) override
    {
        askedFilter << ValueType;
        asked << (Current ? *Current : TPasspHead());
        if (zeroesCurrent && Current)
            *const_cast<TPasspHead *>(Current) = TPasspHead();
        m_list.Clear();
        for (const TPasspHead &h : answer)
            m_list.Add(h);
        return &m_list;
    }
    bool GetPasspInfo(const TPasspHead &Head, TPasspInfo *Info) override
    {
        if (!Info || Head.GroupID == 0)
            return false;
        Info->StationName = QStringLiteral("Имя станции неизвестно");
        Info->GroupName = QStringLiteral("Группа");
        const auto it = passports.find(Head.passpID());
        if (it == passports.end()) {
            Info->PasspTypeName = QStringLiteral("Тип параметра не известен");
            return true;
        }
        Info->PasspTypeName = QStringLiteral("аналоговый");
        Info->Cipher = it->first;
        Info->PasspName = it->second;
        return true;
    }
    std::uint8_t GetPasspValueType(const TPasspHead &Head) override { return Head.PasspType; }
    void ShowPasspInfo(const TPasspHead *Head, int, int) override
    {
        infoShown << (Head ? *Head : TPasspHead());
    }
    void ClosePasspInfo() override { ++closeCount; }
    TPasspHeadPtrList *SelectPassports(std::uint8_t ValueType, const TPasspHead *Current,
                                       bool MultiSelect, int Reserved) override
    {
        return SelectPassp(ValueType, Current, MultiSelect, Reserved);
    }

private:
    TPasspHeadPtrList m_list;
};
