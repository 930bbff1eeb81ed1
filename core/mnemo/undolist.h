#pragma once

// The bounded list of a mnemo's edit steps. Each step keeps its data in one
// element under the root of the list's own document ("<UndoList/>").

#include <QDomDocument>
#include <QDomElement>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace scopix {

// What a step did; the numbers are those the replay reads.
enum class TUndoKind : std::uint8_t {
    ObjectProperties = 0, // properties of one object
    Properties = 1,       // passport or property changes of several objects
    Deletion = 2,
    Insertion = 3,
    Geometry = 4, // move and resize, alignment
    Grouping = 5, // grouping or ungrouping
    ZOrder = 6,
};

struct TUndo
{
    TUndoKind Kind = TUndoKind::ObjectProperties;
    QString Caption;
    QDomElement Node; // the step's element in the list's document
};

class TUndoList
{
public:
    // Read at each addition; without one, the program setting UndoDepth.
    using DepthSource = std::function<int()>;
    static constexpr int MinDepth = 5;

    explicit TUndoList(DepthSource depth = {});
    TUndoList(const TUndoList &) = delete;
    TUndoList &operator=(const TUndoList &) = delete;

    QDomDocument &document() { return m_doc; }
    QDomElement root() const { return m_doc.documentElement(); }

    int count() const { return int(m_steps.size()); }
    bool isEmpty() const { return m_steps.empty(); }
    TUndo *GetItem(int index) const { return m_steps.at(index).get(); }
    int depth() const;

    // The step's element must already hang under root(). True when older steps
    // were dropped to keep within the depth.
    bool AddUndo(std::unique_ptr<TUndo> step);
    // Drops the oldest steps until the list is within the depth, so a lowered
    // depth takes effect at once. True when a step was dropped.
    bool TrimToDepth();
    // The newest step, taken out of the list; its element is removed from the
    // document but stays readable through the step for the replay.
    std::unique_ptr<TUndo> TakeLast();
    // Every step and every element of the document go; used by save, unload and
    // reload, since steps of an earlier state would bring back stale objects.
    void Clear();

    // Steps were dropped by the depth limit since the last Clear.
    bool Trimmed() const { return m_trimmed; }
    // An edit that records no step (group properties, renames, hiding groups)
    // happened since the last Clear.
    void MarkUnrecordedChange() { m_unrecorded = true; }
    bool HasUnrecordedChange() const { return m_unrecorded; }
    // Undoing every step brings the mnemo back to its saved state only when no
    // step was lost and every change since the save was recorded.
    bool BackAtSavedState() const { return m_steps.empty() && !m_trimmed && !m_unrecorded; }

private:
    DepthSource m_depth;
    QDomDocument m_doc;
    std::vector<std::unique_ptr<TUndo>> m_steps;
    bool m_trimmed = false;
    bool m_unrecorded = false;
};

// Records one step: the step's element is made under the list's root at
// once, the caller fills it, and Commit() adds the step. A recording that is
// not committed (the command failed or threw) leaves no element behind.
class TUndoRecording
{
public:
    TUndoRecording(TUndoList &list, TUndoKind kind, const QString &caption,
                   const QString &elementName);
    ~TUndoRecording();
    TUndoRecording(const TUndoRecording &) = delete;
    TUndoRecording &operator=(const TUndoRecording &) = delete;

    QDomDocument &document() { return m_list.document(); }
    QDomElement element() const { return m_step ? m_step->Node : QDomElement(); }
    // Adds the step through TUndoList::AddUndo; its result.
    bool Commit();

private:
    TUndoList &m_list;
    std::unique_ptr<TUndo> m_step;
};

} // namespace scopix
