#pragma once

// The back/forward history of shown mnemos: GUID texts with braces, oldest
// first, at most 25, and the position of the entry of the mnemo shown.

#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace scopix {

class TMnemoHistory
{
public:
    static constexpr int MaxEntries = 25;

    const QStringList &MnemoHistory() const { return m_entries; }
    // -1 while the history is empty.
    int MnemoHistoryIndex() const { return m_index; }
    // Set while Back or Forward shows an entry: that show records nothing.
    bool HistoryNavigating() const { return m_navigating; }

    // A show: the entries after the position go, the mnemo is appended and
    // the oldest one dropped beyond the limit. Nothing while navigating.
    void Record(const QUuid &id);
    // The current mnemo (when there is one) becomes the only entry.
    void Reset(const QUuid &current);
    void Clear();

    bool CanBack() const { return m_index > 0; }
    bool CanForward() const { return m_index >= 0 && m_index < m_entries.size() - 1; }
    // The position moves one step; the entry there, or nullopt when the step
    // is not possible. The entry need not name a mnemo that still exists.
    std::optional<QUuid> StepBack();
    std::optional<QUuid> StepForward();
    // The entry at index as a GUID; null outside the list.
    QUuid EntryAt(int index) const;

    // HistoryNavigating for one Back or Forward, cleared however it ends.
    class Navigating
    {
    public:
        explicit Navigating(TMnemoHistory &h) : m_h(h) { m_h.m_navigating = true; }
        ~Navigating() { m_h.m_navigating = false; }
        Navigating(const Navigating &) = delete;
        Navigating &operator=(const Navigating &) = delete;

    private:
        TMnemoHistory &m_h;
    };

    static QString GuidText(const QUuid &id);

private:
    QStringList m_entries;
    int m_index = -1;
    bool m_navigating = false;
};

} // namespace scopix
