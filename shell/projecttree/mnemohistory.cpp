/*
 * Keeps the shown mnemos as a list with a position. Record cuts and extends the list, while the
 * steps only move the position and leave the showing to the caller.
 */
#include "mnemohistory.h"

namespace scopix {

QString TMnemoHistory::GuidText(const QUuid &id)
{
    return id.toString(QUuid::WithBraces).toUpper();
}

void TMnemoHistory::Record(const QUuid &id)
{
    if (m_navigating)
        return;
    // With 5 entries and position 2, entries 3 and 4 go.
    while (m_entries.size() - 1 > m_index)
        m_entries.removeLast();
    m_entries.append(GuidText(id));
    ++m_index;
    // The 26th entry puts the position at 25; dropping the oldest makes 24 the same mnemo.
    if (m_index == MaxEntries) {
        m_index = MaxEntries - 1;
        m_entries.removeFirst();
    }
}

void TMnemoHistory::Reset(const QUuid &current)
{
    m_entries.clear();
    m_index = -1;
    if (!current.isNull()) {
        m_entries.append(GuidText(current));
        m_index = 0;
    }
}

void TMnemoHistory::Clear()
{
    m_entries.clear();
    m_index = -1;
}

std::optional<QUuid> TMnemoHistory::StepBack()
{
    if (!CanBack())
        return std::nullopt;
    --m_index;
    return EntryAt(m_index);
}

std::optional<QUuid> TMnemoHistory::StepForward()
{
    if (!CanForward())
        return std::nullopt;
    ++m_index;
    return EntryAt(m_index);
}

QUuid TMnemoHistory::EntryAt(int index) const
{
    return index >= 0 && index < m_entries.size() ? QUuid(m_entries.at(index)) : QUuid();
}

} // namespace scopix
