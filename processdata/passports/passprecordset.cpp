/*
 * Keeps one value record per passport head and offers it to polling groups. Register finds or
 * creates the entry by a key made from the head's bytes, then offers its record once per group
 * handle. The entries own the records, and the two maps only point into them, one by head and one
 * by record address.
 */
#include "passprecordset.h"

#include "pollinggroups.h"

#include <algorithm>
#include <cstring>

namespace scopix {

namespace {

// The key starts at zero, so the bytes beyond the head's size are the same in every key.
quint64 headKey(const TPasspHead &head)
{
    static_assert(sizeof(TPasspHead) <= sizeof(quint64));
    quint64 key = 0;
    std::memcpy(&key, &head, sizeof head);
    return key;
}

} // namespace

TPasspRecordSet::TRegistration TPasspRecordSet::Register(TPollingGroupList &polling, int handle,
                                                         const TPasspHead &head)
{
    const quint64 key = headKey(head);
    TEntry *entry;
    if (const auto it = m_byHead.find(key); it != m_byHead.end()) {
        entry = it->second;
    } else {
        auto fresh = std::make_unique<TEntry>();
        fresh->Record = std::make_unique<TPassp>(); // value-initialised: all bytes 0
        fresh->Record->Head = head;
        fresh->Record->State = PasspStateNotPolled;
        entry = fresh.get();
        m_records.push_back(std::move(fresh));
        m_byHead.emplace(key, entry);
        m_byRecord.emplace(entry->Record.get(), entry);
    }
    // The handle is remembered even when the group refuses the record, so a refused offer is not
    // repeated. Polled stays true once any group accepts.
    if (std::find(entry->Offered.begin(), entry->Offered.end(), handle) == entry->Offered.end()) {
        entry->Offered.push_back(handle);
        // The group marks the record "no connection" until its first poll.
        if (polling.AddParamToPollingGroup(handle, entry->Record.get()) >= 0)
            entry->Polled = true;
    }
    return {entry->Record.get(), entry->Polled};
}

bool TPasspRecordSet::Polled(const TPassp *record) const
{
    const auto it = m_byRecord.find(record);
    return it != m_byRecord.end() && it->second->Polled;
}

std::vector<TPassp *> TPasspRecordSet::Records() const
{
    std::vector<TPassp *> out;
    out.reserve(m_records.size());
    for (const auto &e : m_records)
        out.push_back(e->Record.get());
    return out;
}

void TPasspRecordSet::SetStates(std::uint8_t state)
{
    for (const auto &e : m_records)
        e->Record->State = state;
}

void TPasspRecordSet::Clear()
{
    m_byHead.clear();
    m_byRecord.clear();
    m_records.clear();
}

} // namespace scopix
