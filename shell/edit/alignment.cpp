/*
 * Computes new positions for the selected objects and applies them as one undoable step.
 * AlignActionExecute asks for the modes, records the old bounds, collects each object's bounds and
 * group, and then moves items and controls to what AlignedPositions returns. That function works
 * on copies of the coordinates and runs AlignAxis once for each axis, so the two modes do not
 * influence each other. Calculation is in unscaled units; the scale enters only when a control is
 * placed in pixels.
 */
#include "alignment.h"

#include "sxutils.h"
#include "undoreplay.h"

#include <QScopeGuard>
#include <QWidget>

#include <algorithm>
#include <limits>

namespace scopix::edit {

namespace {

// One axis of the objects: position and extent, by reference to the result.
struct TAxis
{
    // These point into vectors of the caller, which must not grow while the axis is in use.
    std::vector<double *> Pos;
    std::vector<double> Size;
    std::vector<int> Group; // -1 alone
    std::vector<double> GroupPos, GroupSize;
};

constexpr double MaxStart = std::numeric_limits<int>::max();
constexpr double MinStart = std::numeric_limits<int>::min();

void AlignAxis(TAxis &a, const std::map<int, QRectF> &groups, bool horizontal, int mode)
{
    const std::size_t n = a.Pos.size();
    // Only for grouped objects: at() throws for an index that has no bounds, such as -1.
    const auto gPos = [&](std::size_t i) {
        const QRectF &g = groups.at(a.Group[i]);
        return horizontal ? g.left() : g.top();
    };
    const auto gSize = [&](std::size_t i) {
        const QRectF &g = groups.at(a.Group[i]);
        return horizontal ? g.width() : g.height();
    };
    // The common span is taken from the selected objects alone, not from the group bounds, even
    // where those reach further.
    double lo = MaxStart, hi = MinStart;
    for (std::size_t i = 0; i < n; ++i) {
        lo = std::min(lo, *a.Pos[i]);
        hi = std::max(hi, *a.Pos[i] + a.Size[i]);
    }
    switch (mode) {
    case AlignLeftTop:
        for (std::size_t i = 0; i < n; ++i)
            *a.Pos[i] = a.Group[i] < 0 ? lo : *a.Pos[i] + lo - gPos(i);
        return;
    case AlignRightBottom:
        // A group member keeps its offset inside the group. With hi 100 and a group at 10 that is
        // 40 wide, a member at 15 goes to 15 + 100 - 40 - 10 = 65: the group starts at 60 and the
        // offset stays 5.
        for (std::size_t i = 0; i < n; ++i)
            *a.Pos[i] = a.Group[i] < 0 ? hi - a.Size[i] : *a.Pos[i] + hi - gSize(i) - gPos(i);
        return;
    case AlignCenter:
        for (std::size_t i = 0; i < n; ++i)
            *a.Pos[i] = a.Group[i] < 0 ? lo + (hi - lo - a.Size[i]) / 2
                                       : lo + (hi - lo - gSize(i)) / 2 + *a.Pos[i] - gPos(i);
        return;
    case AlignSpacing:
        break;
    default:
        return;
    }
    std::vector<bool> marked(n, false);
    int blocks = 0;
    double filled = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (a.Group[i] < 0) {
            ++blocks;
            filled += a.Size[i];
        } else if (!marked[i]) {
            ++blocks;
            filled += gSize(i);
            for (std::size_t j = i + 1; j < n; ++j)
                if (a.Group[j] == a.Group[i])
                    marked[j] = true;
        }
    }
    // The far edge starts at the lowest value, as mode 2 does, so blocks
    // that all lie before the origin keep their outer edges.
    const double start = lo, end = hi;
    std::fill(marked.begin(), marked.end(), false);
    // The outer blocks stay and the free space is shared out. Widths 10, 20 and 10 between 0 and
    // 100 fill 40, so the gap is 60 / 2 = 30 and the blocks start at 0, 40 and 90. When the blocks
    // do not fit, the gap is negative and they overlap evenly. A single block has no gap to divide
    // by.
    const double gap = blocks >= 2 ? (end - start - filled) / (blocks - 1) : 0;
    double cursor = start;
    for (int b = 0; b < blocks; ++b) {
        std::size_t best = n;
        // Takes the lowest block not placed yet. Placed ones are marked and skipped, so their new
        // positions cannot disturb the order; on a tie the earlier selected object goes first.
        for (std::size_t i = 0; i < n; ++i)
            if (!marked[i] && (best == n || *a.Pos[i] < *a.Pos[best]))
                best = i;
        if (best == n)
            break;
        if (a.Group[best] < 0) {
            *a.Pos[best] = cursor;
            marked[best] = true;
            cursor = *a.Pos[best] + a.Size[best] + gap;
        } else {
            const int g = a.Group[best];
            const double origin = gPos(best);
            // All selected members shift by the same cursor - origin, and are marked together so
            // that the group is placed once.
            for (std::size_t i = 0; i < n; ++i)
                if (!marked[i] && a.Group[i] == g) {
                    *a.Pos[i] = *a.Pos[i] + cursor - origin;
                    marked[i] = true;
                }
            cursor = gSize(best) + cursor + gap;
        }
    }
}

} // namespace

std::vector<QPointF> AlignedPositions(const std::vector<TAlignObject> &objects,
                                      const std::map<int, QRectF> &groupBounds, int horizontal,
                                      int vertical)
{
    std::vector<double> left, top;
    for (const TAlignObject &o : objects) {
        left.push_back(o.Bounds.left());
        top.push_back(o.Bounds.top());
    }
    // A group that holds the whole selection would be one rigid block with nothing to line up
    // against, so its members are then treated as ungrouped.
    const bool oneGroup = !objects.empty() && objects.front().Group >= 0 &&
                          std::all_of(objects.begin(), objects.end(), [&](const TAlignObject &o) {
                              return o.Group == objects.front().Group;
                          });
    TAxis h, v;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const int g = oneGroup ? -1 : objects[i].Group;
        h.Pos.push_back(&left[i]);
        h.Size.push_back(objects[i].Bounds.width());
        h.Group.push_back(g);
        v.Pos.push_back(&top[i]);
        v.Size.push_back(objects[i].Bounds.height());
        v.Group.push_back(g);
    }
    AlignAxis(v, groupBounds, false, vertical);
    AlignAxis(h, groupBounds, true, horizontal);
    std::vector<QPointF> out;
    for (std::size_t i = 0; i < objects.size(); ++i)
        out.emplace_back(left[i], top[i]);
    return out;
}

bool AlignActionExecute(TEditHost &host)
{
    TMnemo *m = AdjustedMnemo(host);
    const QList<QWidget *> selected = host.Selection().Controls();
    if (!m || selected.isEmpty())
        return false;
    int horizontal = 0, vertical = 0;
    if (!host.ShowAlignmentDialog(horizontal, vertical))
        return false;
    std::vector<TMnemoItem *> items;
    for (QWidget *c : selected)
        if (TMnemoItem *item = m->ObjectByControl(c))
            items.push_back(item);

    host.BeginBusy();
    // Runs when the function returns, after the controls have moved, so the frame and the position
    // editors show the new places.
    const auto done = qScopeGuard([&] {
        host.UpdateGroupFrame();
        host.RefreshObjectsTreePositions();
        host.ShowStatusInfo(QString());
        host.EndBusy();
    });
    {
        // The step must hold the old bounds, so it is committed before anything moves.
        TUndoRecording undo(m->UndoList(), TUndoKind::Geometry,
                            QStringLiteral("Выравнивание объектов"), QStringLiteral("Align"));
        for (TMnemoItem *item : items)
            AppendBounds(undo.element(), item->ID(), item->Bounds());
        undo.Commit();
    }
    m->SetModified(true);
    host.ShowStatusInfo(QStringLiteral("выравн"));

    TMOGroupList &groups = m->Groups();
    std::map<int, QRectF> groupBounds;
    std::vector<TAlignObject> objects;
    for (TMnemoItem *item : items) {
        const int g = FindControlGroup(item->Control(), groups);
        // Each group is measured once, while its objects are still at their old places.
        if (g >= 0 && !groupBounds.count(g)) {
            TMOGroup &group = *groups.GetItem(g);
            CalcMOGroupBounds(group, m->Document());
            groupBounds[g] = QRectF(group.Left, group.Top, group.Width, group.Height);
        }
        objects.push_back({item->Bounds(), g});
    }
    const std::vector<QPointF> moved = AlignedPositions(objects, groupBounds, horizontal, vertical);
    // Bounds are unscaled and controls are in pixels: a left of 10 at scale 1.5 puts the control
    // at 15. A scale of zero or less counts as 1.
    const double z = m->Scale() > 0 ? m->Scale() : 1.0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        TMnemoItem &item = *items[i];
        QRectF b = item.Bounds();
        b.moveTopLeft(moved[i]);
        item.SetBounds(b);
        item.Control()->move(sx::RoundHalfEven(b.left() * z), sx::RoundHalfEven(b.top() * z));
        if (IMOResize *r = item.Intf().Resize)
            r->BaseSizeChanged(sx::RoundHalfEven(b.height()), sx::RoundHalfEven(b.width()));
    }
    return true;
}

} // namespace scopix::edit
