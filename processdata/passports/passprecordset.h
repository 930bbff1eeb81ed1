#pragma once

// The value records one owner (a mnemo, the host's own polling) keeps for the
// passports its objects asked for: one record per passport, all five bytes of
// the head counting, each offered once to every polling group it is put in.

#include "passprecords.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace scopix {

class TPollingGroupList;

class TPasspRecordSet
{
public:
    struct TRegistration
    {
        TPassp *Record = nullptr;
        // False when the polling group refused the record (no such passport in
        // the store, group 0): it reads "no connection" and never gets data.
        bool Polled = false;
    };

    TPasspRecordSet() = default;
    TPasspRecordSet(const TPasspRecordSet &) = delete;
    TPasspRecordSet &operator=(const TPasspRecordSet &) = delete;

    // The head's record, made on first use (state "not polled"), and offered to
    // the group of handle unless it was offered there before.
    TRegistration Register(TPollingGroupList &polling, int handle, const TPasspHead &head);

    bool Contains(const TPassp *record) const { return m_byRecord.count(record) != 0; }
    // Whether some polling group took the record.
    bool Polled(const TPassp *record) const;
    int Count() const { return int(m_records.size()); }
    // Every record in registration order.
    std::vector<TPassp *> Records() const;
    void SetStates(std::uint8_t state);
    // Every record freed; the groups holding them must be cleared first.
    void Clear();

private:
    struct TEntry
    {
        std::unique_ptr<TPassp> Record;
        std::vector<int> Offered; // handles the record was offered to
        bool Polled = false;
    };
    std::vector<std::unique_ptr<TEntry>> m_records;
    std::unordered_map<quint64, TEntry *> m_byHead;
    std::unordered_map<const TPassp *, TEntry *> m_byRecord;
};

} // namespace scopix
