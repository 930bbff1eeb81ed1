/*
 * Holds the passport groups in memory, each with one analog and one digital list sorted by ID. The
 * file-local templates do the searching, inserting, renumbering and deleting for both kinds, and
 * the store's methods pick the group and list for them. InitPasspStore must run before groups can
 * be added, and FreePasspStore closes the store again. Operations that change groups or passports
 * advance a shared generation counter, by which a holder of pointers or indexes can notice that
 * they may be out of date.
 */
#include "passpstore.h"

#include <algorithm>
#include <utility>

namespace scopix {

namespace {

// One counter serves all stores, so a change in any of them moves it. Fields written directly
// through a pointer from a getter do not.
std::uint64_t generation = 0;

void bumpGeneration()
{
    ++generation;
}

// Lists are kept sorted by ascending, unique ID, so a passport is found by
// binary search.
template <typename List> int indexById(const List &list, int id)
{
    // IDs are 16 bits wide, so a number outside 0 to 65535 cannot be in the list and is answered
    // without a search.
    if (id < 0 || id > 0xFFFF)
        return -1;
    const auto it = std::lower_bound(list.begin(), list.end(), id,
                                     [](const auto &p, int v) { return p->ID < v; });
    if (it == list.end() || (*it)->ID != id)
        return -1;
    return int(it - list.begin());
}

template <typename List>
auto findById(const List &list, int id) -> typename List::value_type::pointer
{
    const int i = indexById(list, id);
    return i < 0 ? nullptr : list[i].get();
}

// The start itself is not tested: with 5 and 6 in use, a start of 4 gives 7.
template <typename List> int nextFree(const List &list, int start)
{
    int candidate = start + 1;
    while (findById(list, candidate))
        ++candidate;
    return candidate;
}

// Looks for the nearest unused ID above or below the current one, which need not be in the list
// itself. p is the position of the first ID not less than current, from which both directions
// begin.
template <typename List> int findFree(const List &list, int current, TFindDirection direction)
{
    const int count = int(list.size());
    int p = 0;
    while (p < count && list[p]->ID < current)
        ++p;
    int last = current;
    if (direction == TFindDirection::Up) {
        // The loop follows the unbroken run upwards: with 3, 4, 6 and current 3, last becomes 4
        // and the result is 5. The comparison also lets the current ID itself pass.
        for (int i = p; i < count && list[i]->ID <= last + 1; ++i)
            last = list[i]->ID;
        return last + 1;
    }
    // With 3, 4, 5 and current 5, last goes down to 3 and the result is 2. With 1, 2, 3 and
    // current 3 it reaches 1, and 3 is returned.
    for (int i = p - 1; i >= 0 && list[i]->ID == last - 1; --i)
        last = list[i]->ID;
    // Every ID from 1 to the current one is used: stay where we are.
    return last > 1 ? last - 1 : current;
}

// Gives a passport a new ID and moves it by neighbour swaps to its sorted place: in 2, 5, 9,
// changing 2 to 7 gives 5, 7, 9. Only the owning pointers are swapped, so passp stays valid. The
// caller must choose an ID that is free in this list, as the walk only orders.
template <typename List, typename T>
bool resort(List &list, int index, int oldID, T *passp, int newID)
{
    // The index and pointer must name the same passport; if the list has changed since the caller
    // took them, nothing is touched.
    if (index < 0 || index >= int(list.size()) || list[index].get() != passp)
        return false;
    bumpGeneration();
    passp->ID = static_cast<std::uint16_t>(newID);
    int i = index;
    if (newID <= oldID) {
        while (i > 0 && list[i]->ID < list[i - 1]->ID) {
            std::swap(list[i], list[i - 1]);
            --i;
        }
    } else {
        while (i + 1 < int(list.size()) && list[i]->ID > list[i + 1]->ID) {
            std::swap(list[i], list[i + 1]);
            ++i;
        }
    }
    return true;
}

template <typename List, typename T> bool setByIndex(List &list, int index, const T &passp)
{
    if (index < 0 || index >= int(list.size()))
        return false;
    T *stored = list[index].get();
    // When the caller edited the stored object in place, there is nothing to copy and the
    // generation stays as it is.
    if (stored != &passp) {
        // The copy may carry another ID.
        bumpGeneration();
        *stored = passp;
    }
    return true;
}

// Returns the new position, or -1 for a null passport or an ID already in use. Inserting 7 into 2,
// 5, 9 returns 2. The passport is taken by value, so a refused one is destroyed here.
template <typename List, typename Ptr> int insertSorted(List &list, Ptr passp)
{
    if (!passp || indexById(list, passp->ID) >= 0)
        return -1;
    bumpGeneration();
    const auto it = std::lower_bound(list.begin(), list.end(), passp->ID,
                                     [](const auto &p, int v) { return p->ID < v; });
    return int(list.insert(it, std::move(passp)) - list.begin());
}

template <typename List> bool eraseById(List &list, int id)
{
    const int i = indexById(list, id);
    if (i < 0)
        return false;
    // Out of the list first, as the group delete does.
    bumpGeneration();
    auto passp = std::move(list[i]);
    list.erase(list.begin() + i);
    return true;
}

} // namespace

std::uint64_t TPasspStore::Generation()
{
    return generation;
}

void TPasspStore::InitPasspStore()
{
    bumpGeneration();
    m_groups.clear();
    m_measureList.clear();
    m_exists = true;
}

void TPasspStore::FreePasspStore()
{
    // Groups are deleted from the back, so no remaining group has to move.
    while (!m_groups.empty())
        DeleteConnectInfo(int(m_groups.size()) - 1);
    m_measureList.clear();
    m_exists = false;
    bumpGeneration();
}

// Groups stay in the order they were added, not sorted by number. A refused group is destroyed, as
// the caller has already given it up.
int TPasspStore::AddConnectInfo(std::unique_ptr<TConnectInfo> group)
{
    if (!m_exists || !group || group->Id < MinGroupID || group->Id > MaxGroupID ||
        IndexOfConnectInfo(group->Id) >= 0)
        return -1;
    bumpGeneration();
    m_groups.push_back(std::move(group));
    return int(m_groups.size()) - 1;
}

bool TPasspStore::DeleteConnectInfo(int index)
{
    if (index < 0 || index >= int(m_groups.size()))
        return false;
    bumpGeneration();
    // The group is taken out of the list before it is destroyed, so the list never holds one that
    // is half gone. Groups behind it move down by one index.
    std::unique_ptr<TConnectInfo> group = std::move(m_groups[index]);
    m_groups.erase(m_groups.begin() + index);
    group.reset();
    return true;
}

int TPasspStore::ConnectInfoCount() const
{
    // The group lookups go through this count, so a store that is not open looks empty to them.
    return m_exists ? int(m_groups.size()) : 0;
}

TConnectInfo *TPasspStore::GetConnectInfo(int index) const
{
    if (index < 0 || index >= ConnectInfoCount())
        return nullptr;
    // The store keeps ownership; the pointer is good until this group is deleted or the store is
    // emptied.
    return m_groups[index].get();
}

TConnectInfo *TPasspStore::GetConnectInfoByID(int id) const
{
    // An unknown ID gives index -1, which GetConnectInfo turns into null.
    return GetConnectInfo(IndexOfConnectInfo(id));
}

int TPasspStore::IndexOfConnectInfo(int id) const
{
    for (int i = 0; i < ConnectInfoCount(); ++i)
        if (m_groups[i]->Id == id)
            return i;
    return -1;
}

int TPasspStore::NextFreeGroupID() const
{
    // Gives the lowest unused number: with groups 1, 2 and 4 it returns 3.
    int id = 1;
    while (IndexOfConnectInfo(id) >= 0)
        ++id;
    return id;
}

TAnalogParamInfo *TPasspStore::GetAnalogPassp(int groupId, int passpId) const
{
    const TConnectInfo *g = GetConnectInfoByID(groupId);
    return g ? findById(g->AnalogPassportsList, passpId) : nullptr;
}

TDigitParamInfo *TPasspStore::GetDigitPassp(int groupId, int passpId) const
{
    const TConnectInfo *g = GetConnectInfoByID(groupId);
    return g ? findById(g->DigitPassportsList, passpId) : nullptr;
}

TAnalogParamInfo *TPasspStore::GetAnalogPasspByIndex(int groupId, int index) const
{
    const TConnectInfo *g = GetConnectInfoByID(groupId);
    if (!g || index < 0 || index >= int(g->AnalogPassportsList.size()))
        return nullptr;
    return g->AnalogPassportsList[index].get();
}

TDigitParamInfo *TPasspStore::GetDigitPasspByIndex(int groupId, int index) const
{
    const TConnectInfo *g = GetConnectInfoByID(groupId);
    if (!g || index < 0 || index >= int(g->DigitPassportsList.size()))
        return nullptr;
    return g->DigitPassportsList[index].get();
}

bool TPasspStore::SetAnalogPasspByIndex(TConnectInfo *group, int index,
                                        const TAnalogParamInfo &passp)
{
    return group && setByIndex(group->AnalogPassportsList, index, passp);
}

bool TPasspStore::SetDigitPasspByIndex(TConnectInfo *group, int index, const TDigitParamInfo &passp)
{
    return group && setByIndex(group->DigitPassportsList, index, passp);
}

bool TPasspStore::PasspExists(int groupId, int passpId, int kind) const
{
    switch (kind) {
    case PasspKindAnalog:
        return GetAnalogPassp(groupId, passpId) != nullptr;
    case PasspKindDigit:
        return GetDigitPassp(groupId, passpId) != nullptr;
    default:
        return false;
    }
}

// Takes the position of the group, not its ID, unlike PasspExists.
int TPasspStore::IndexOfPassp(int groupIndex, int passpId, int kind) const
{
    const TConnectInfo *g = GetConnectInfo(groupIndex);
    if (!g)
        return -1;
    switch (kind) {
    case PasspKindAnalog:
        return indexById(g->AnalogPassportsList, passpId);
    case PasspKindDigit:
        return indexById(g->DigitPassportsList, passpId);
    default:
        return -1;
    }
}

std::optional<int> TPasspStore::NextFreePasspID(int groupId, int start, int kind) const
{
    const TConnectInfo *g = GetConnectInfoByID(groupId);
    // No value means an unknown group or kind, which keeps it apart from any real ID.
    if (!g)
        return std::nullopt;
    switch (kind) {
    case PasspKindAnalog:
        return nextFree(g->AnalogPassportsList, start);
    case PasspKindDigit:
        return nextFree(g->DigitPassportsList, start);
    default:
        return std::nullopt;
    }
}

std::optional<int> TPasspStore::FindFreePasspID(int groupId, int currentId, int kind,
                                                TFindDirection direction) const
{
    const TConnectInfo *g = GetConnectInfoByID(groupId);
    if (!g)
        return std::nullopt;
    switch (kind) {
    case PasspKindAnalog:
        return findFree(g->AnalogPassportsList, currentId, direction);
    case PasspKindDigit:
        return findFree(g->DigitPassportsList, currentId, direction);
    default:
        return std::nullopt;
    }
}

bool TPasspStore::ResortAnalogPassp(TConnectInfo *group, int index, int oldID,
                                    TAnalogParamInfo *passp, int newID)
{
    return group && resort(group->AnalogPassportsList, index, oldID, passp, newID);
}

bool TPasspStore::ResortDigitPassp(TConnectInfo *group, int index, int oldID,
                                   TDigitParamInfo *passp, int newID)
{
    return group && resort(group->DigitPassportsList, index, oldID, passp, newID);
}

int TPasspStore::InsertAnalogPassp(TConnectInfo *group, std::unique_ptr<TAnalogParamInfo> passp)
{
    return group ? insertSorted(group->AnalogPassportsList, std::move(passp)) : -1;
}

int TPasspStore::InsertDigitPassp(TConnectInfo *group, std::unique_ptr<TDigitParamInfo> passp)
{
    return group ? insertSorted(group->DigitPassportsList, std::move(passp)) : -1;
}

bool TPasspStore::DeleteAnalogPassp(TConnectInfo *group, int passpId)
{
    return group && eraseById(group->AnalogPassportsList, passpId);
}

bool TPasspStore::DeleteDigitPassp(TConnectInfo *group, int passpId)
{
    return group && eraseById(group->DigitPassportsList, passpId);
}

// Measures are kept once each in the order first seen. Deleting passports does not remove them;
// only opening or freeing the store does.
void TPasspStore::AddMeasure(const QString &measure)
{
    if (!m_measureList.contains(measure))
        m_measureList.append(measure);
}

// The program-wide store, built on the first call. It accepts no groups until InitPasspStore has
// run, which LoadPassportFile does for it.
TPasspStore &PasspStore()
{
    static TPasspStore store;
    return store;
}

} // namespace scopix
