/*
 * Keeps groups of mnemo widgets, stores them as XML and shows or hides their members by a passport
 * value. A group refers to its widgets through watched pointers and never owns them;
 * TMOGroupObjects translates between widgets and the IDs found in the XML. Loading fills the list,
 * BindMOGroup then attaches the value record and seeds LastValue and LastStatus, and
 * UpdateMOGroupVisibility compares each later poll with those two fields and re-parents members
 * only on a change. Designer operations work on the same list, and breaking up a group frees it,
 * so pointers to it must not be kept.
 */
#include "mogroups.h"

#include "mnemoxml.h"
#include "sxutils.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

namespace scopix {

// Each new group gets its own ID at once; loading overwrites it with the stored one.
TMOGroup::TMOGroup() : Name(QStringLiteral("Группа")), ID(QUuid::createUuid())
{
}

TMOGroup *TMOGroupList::append(std::unique_ptr<TMOGroup> group)
{
    m_items.push_back(std::move(group));
    // The pointer stays valid while the list grows, since the vector moves only the unique_ptrs
    // and not the groups. It ends with removeAt or clear.
    return m_items.back().get();
}

void TMOGroupList::removeAt(int index)
{
    // Frees the group but not its widgets. The index is not checked and must be within 0 to
    // count() - 1.
    m_items.erase(m_items.begin() + index);
}

int TMOGroupList::indexOf(const TMOGroup *group) const
{
    for (int i = 0; i < count(); ++i)
        if (m_items[i].get() == group)
            return i;
    return -1;
}

TMOGroupMembers &TMOGroupMembers::operator=(const QList<QWidget *> &controls)
{
    m_controls.clear();
    for (QWidget *c : controls)
        m_controls.append(c);
    return *this;
}

QList<QWidget *> TMOGroupMembers::Controls() const
{
    QList<QWidget *> out;
    // A widget that has been destroyed leaves a null QPointer in the list; it is skipped here but
    // stays stored until removeAll or a new assignment.
    for (const QPointer<QWidget> &c : m_controls)
        if (c)
            out.append(c.data());
    return out;
}

bool TMOGroupMembers::contains(const QWidget *control) const
{
    // The null test matters: a QPointer to a destroyed widget compares equal to nullptr, so a null
    // control would otherwise match a dead entry.
    return control && std::any_of(m_controls.begin(), m_controls.end(),
                                  [&](const QPointer<QWidget> &c) { return c == control; });
}

void TMOGroupMembers::append(QWidget *control)
{
    m_controls.append(control);
}

void TMOGroupMembers::removeAll(const QWidget *control)
{
    // Dead entries are swept out on the same pass, whichever control is asked for.
    m_controls.removeIf([&](const QPointer<QWidget> &c) { return !c || c == control; });
}

bool IsControlInGroup(const QWidget *control, const TMOGroup &group)
{
    return control && group.Members.contains(control);
}

int FindControlGroup(const QWidget *control, const TMOGroupList &groups)
{
    for (int i = 0; i < groups.count(); ++i)
        if (IsControlInGroup(control, *groups.GetItem(i)))
            return i;
    return -1;
}

bool ControlIsSelected(const QWidget *control, const TMOSelection &selection)
{
    return control && selection.contains(control);
}

bool SelectionInOneGroup(const TMOSelection &selection, const TMOGroupList &groups)
{
    for (int i = 0; i < groups.count(); ++i) {
        const TMOGroup &g = *groups.GetItem(i);
        // One group must hold the whole selection; controls spread over two groups do not count.
        // With an empty selection all_of is true, so the answer is then true as soon as one group
        // exists.
        if (std::all_of(selection.begin(), selection.end(),
                        [&](const QWidget *c) { return IsControlInGroup(c, g); }))
            return true;
    }
    return false;
}

bool AnyGroupFullySelected(const TMOSelection &selection, const TMOGroupList &groups)
{
    for (int i = 0; i < groups.count(); ++i) {
        const TMOGroup &g = *groups.GetItem(i);
        const QList<QWidget *> members = g.Members.Controls();
        // Without this test a group with no living widgets, such as one holding only
        // KeptMemberIDs, would count as fully selected, because all_of is true for an empty range.
        if (!members.isEmpty() &&
            std::all_of(members.begin(), members.end(),
                        [&](const QWidget *c) { return ControlIsSelected(c, selection); }))
            return true;
    }
    return false;
}

TMOGroup *GroupSelectedControls(const TMOSelection &selection, TMOGroupList &groups)
{
    if (selection.size() < 2)
        return nullptr;
    // Old groups go first, so a control never sits in two groups and the freed names can be used
    // again. With groups {A, B} and {C, D} and the selection B, C, both groups vanish, {B, C} is
    // new, and A and D end up ungrouped.
    UngroupSelectedControls(selection, groups);
    auto group = std::make_unique<TMOGroup>();
    group->Members = selection;
    TMOGroup *added = groups.append(std::move(group));
    MakeUniqueGroupName(groups, *added);
    return added;
}

void UngroupSelectedControls(const TMOSelection &selection, TMOGroupList &groups)
{
    // Going backwards keeps the indexes still to be visited valid after a removal. The reference g
    // dangles once removeAt has run and must not be used after it.
    for (int i = groups.count() - 1; i >= 0; --i) {
        const TMOGroup &g = *groups.GetItem(i);
        if (std::any_of(selection.begin(), selection.end(),
                        [&](const QWidget *c) { return IsControlInGroup(c, g); }))
            groups.removeAt(i);
    }
}

void MakeUniqueGroupName(const TMOGroupList &groups, TMOGroup &group)
{
    // The loop ends because the other groups are finite in number. With "Группа 1" and "Группа 3"
    // taken, the result is "Группа 2".
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("Группа %1").arg(n);
        bool taken = false;
        for (int i = 0; i < groups.count() && !taken; ++i) {
            const TMOGroup *other = groups.GetItem(i);
            // The group itself is left out of the comparison, so it may get the name it already
            // has.
            taken = other != &group && other->Name.compare(name, Qt::CaseInsensitive) == 0;
        }
        if (!taken) {
            group.Name = name;
            return;
        }
    }
}

void ClearMOGroupMarks(TMOGroupList &groups)
{
    for (int i = 0; i < groups.count(); ++i)
        groups.GetItem(i)->Marked = false;
}

void CalcMOGroupBounds(TMOGroup &group, const TMOGroupObjects &objects)
{
    std::optional<QRectF> box;
    for (const QWidget *c : group.Members.Controls()) {
        const auto r = objects.BoundsOfControl(c);
        if (!r)
            continue;
        if (!box) {
            box = *r;
            continue;
        }
        // The union is taken edge by edge, so a member of zero width and height still counts,
        // which QRectF::united would ignore. Bounds (10, 10, 20, 5) and (0, 12, 15, 10), as left,
        // top, width, height, give edges 0, 10, 30 and 22, hence (0, 10, 30, 12).
        const double left = std::min(box->left(), r->left());
        const double top = std::min(box->top(), r->top());
        const double right = std::max(box->left() + box->width(), r->left() + r->width());
        const double bottom = std::max(box->top() + box->height(), r->top() + r->height());
        box = QRectF(left, top, right - left, bottom - top);
    }
    // With no known member the group keeps the bounds it had.
    if (!box)
        return;
    group.Left = box->left();
    group.Top = box->top();
    group.Width = box->width();
    group.Height = box->height();
}

QString MOGroupPasspStr(const TMOGroup &group)
{
    // The value type follows the 14-character head as two upper-case hex digits, so type 1 adds
    // "$01".
    return PasspHeadStr(group.Passp) + QLatin1Char('$') +
           QStringLiteral("%1").arg(group.ValueType, 2, 16, QLatin1Char('0')).toUpper();
}

void WriteMOGroup(const TMOGroup &group, QDomElement parent, const TMOGroupObjects &objects)
{
    QDomElement g = parent.ownerDocument().createElement(QStringLiteral("Group"));
    g.setAttribute(QStringLiteral("ID"), sx::GuidToString(group.ID));
    mnxml::AppendText(g, QStringLiteral("Name"), group.Name);
    // The passport settings are stored only for a connected group; an unconnected one comes back
    // with their defaults.
    if (group.Connected) {
        mnxml::AppendText(g, QStringLiteral("Connected"), sx::FormatBool(true));
        mnxml::AppendText(g, QStringLiteral("Passp"), MOGroupPasspStr(group));
        mnxml::AppendText(g, QStringLiteral("VisibleWhen"), QString::number(group.VisibleWhen));
        mnxml::AppendText(g, QStringLiteral("DownAnValue"), sx::FormatReal(group.DownAnValue));
        mnxml::AppendText(g, QStringLiteral("UpAnValue"), sx::FormatReal(group.UpAnValue));
    }
    mnxml::AppendText(g, QStringLiteral("HideInDesign"), sx::FormatBool(group.HideInDesign));
    auto member = [&](const QUuid &id) {
        QDomElement c = parent.ownerDocument().createElement(QStringLiteral("Control"));
        c.setAttribute(QStringLiteral("ID"), sx::GuidToString(id));
        g.appendChild(c);
    };
    for (const QWidget *c : group.Members.Controls())
        if (const auto id = objects.IDOfControl(c))
            member(*id);
    // Members whose objects could not be loaded are written by ID after the living ones, so that
    // saving does not drop them from the group.
    for (const QUuid &id : group.KeptMemberIDs)
        member(id);
    // The element is attached only when complete: if something above throws, parent is left
    // without a half-written group.
    parent.appendChild(g);
}

namespace {

// One "$"-led hex field at a fixed position of the Passp text; 0 when malformed.
unsigned passpField(const QString &text, int pos, int digits)
{
    // The "$" must stand exactly at pos, so a shifted or shortened text gives 0 for the fields it
    // spoils without affecting the others.
    if (pos >= text.size() || text.at(pos) != QLatin1Char('$'))
        return 0;
    bool ok = false;
    const unsigned v = text.mid(pos + 1, digits).toUInt(&ok, 16);
    return ok ? v : 0;
}

float requiredReal(const QDomElement &e, const QString &name)
{
    const auto v = sx::ParseReal(mnxml::RequiredText(e, name));
    if (!v)
        throw TMnemoError(QStringLiteral("Недопустимое значение элемента %1").arg(name));
    return float(*v);
}

} // namespace

void ReadMOGroup(TMOGroup &group, const QDomElement &node, const TMOGroupObjects &objects)
{
    // A fault in the ID or in Connected throws before any member is read, so LoadMOGroupsFromXML
    // later drops that group as empty.
    const auto id = sx::ParseGuid(node.attribute(QStringLiteral("ID")));
    if (!id)
        throw TMnemoError(QStringLiteral("Недопустимый идентификатор группы"));
    group.ID = *id;
    group.Name = mnxml::ChildText(node, QStringLiteral("Name"));
    group.Connected = mnxml::OptionalBool(node, QStringLiteral("Connected"));
    if (group.Connected) {
        const QString p = mnxml::ChildText(node, QStringLiteral("Passp"));
        // In "$01$02$03$0004$01" the "$" signs stand at 0, 3, 6, 9 and 14, giving station 1, type
        // 2, group 3, passport 4 and value type 1. A text without the last field gives value type
        // 0.
        group.Passp =
            TPasspHead::make(std::uint8_t(passpField(p, 0, 2)), std::uint8_t(passpField(p, 3, 2)),
                             std::uint8_t(passpField(p, 6, 2)), std::uint16_t(passpField(p, 9, 4)));
        group.ValueType = std::uint8_t(passpField(p, 14, 2));
        try {
            // The first failure ends this block, so the values after it keep their defaults too;
            // the group itself is still loaded.
            group.VisibleWhen =
                std::uint8_t(mnxml::RequiredInt(node, QStringLiteral("VisibleWhen")));
            group.DownAnValue = requiredReal(node, QStringLiteral("DownAnValue"));
            group.UpAnValue = requiredReal(node, QStringLiteral("UpAnValue"));
        } catch (const std::exception &) {
            // An older element: what is missing stays 0.
        }
    }
    // A missing or malformed flag leaves HideInDesign at false and must not stop the members below
    // from being read.
    try {
        group.HideInDesign = mnxml::RequiredBool(node, QStringLiteral("HideInDesign"));
    } catch (const std::exception &) {
    }
    for (QDomElement c = node.firstChildElement(QStringLiteral("Control")); !c.isNull();
         c = c.nextSiblingElement(QStringLiteral("Control"))) {
        const auto memberID = sx::ParseGuid(c.attribute(QStringLiteral("ID")));
        if (!memberID)
            continue;
        // A living control is preferred; an ID kept as a stored element is remembered for the next
        // save, and an ID known to neither is dropped.
        if (QWidget *control = objects.ControlByID(*memberID))
            group.Members.append(control);
        else if (objects.IsKeptObject(*memberID))
            group.KeptMemberIDs.append(*memberID);
    }
}

void SaveMOGroupsToXML(const TMOGroupList &groups, QDomElement parent,
                       const TMOGroupObjects &objects)
{
    for (int i = 0; i < groups.count(); ++i) {
        // A group that cannot be written is left out and the rest are still saved.
        try {
            WriteMOGroup(*groups.GetItem(i), parent, objects);
        } catch (const std::exception &) {
        }
    }
}

void LoadMOGroupsFromXML(TMOGroupList &groups, const QDomElement &parent,
                         const TMOGroupObjects &objects)
{
    groups.clear();
    for (QDomElement e = parent.firstChildElement(QStringLiteral("Group")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("Group"))) {
        TMOGroup *g = groups.append(std::make_unique<TMOGroup>());
        // The constructor's default name is cleared so that an element without a Name can be told
        // apart and numbered below.
        g->Name.clear();
        try {
            ReadMOGroup(*g, e, objects);
        } catch (const std::exception &) {
        }
    }
    // Naming waits until every group has been read, so a generated name cannot clash with a stored
    // one further on. Since the pass runs backwards, of two unnamed groups the later gets "Группа
    // 1" and the earlier "Группа 2".
    for (int i = groups.count() - 1; i >= 0; --i) {
        TMOGroup *g = groups.GetItem(i);
        if (!g->HasMembers())
            groups.removeAt(i);
        else if (g->Name.isEmpty())
            MakeUniqueGroupName(groups, *g);
    }
}

void BindMOGroup(TMOGroup &group, const TRegisterPassp &registerPassp)
{
    if (group.Connected && registerPassp)
        group.Record = registerPassp(group.Passp, 0);
    // These seeds are what the first UpdateMOGroupVisibility call compares with: a first poll that
    // yields exactly this value and state counts as no change and leaves the members as they are.
    group.LastValue = group.ValueType == PasspTypeAnalog;
    group.LastStatus = PasspStateNotPolled;
}

bool MOGroupValue(const TMOGroup &group, const TPassp &record)
{
    if (group.ValueType != PasspTypeAnalog)
        return record.digitValue();
    const float v = record.analogValue();
    // The bounds may be stored in either order: 10 and 5 give the band 5 to 10, so 7 is inside and
    // 10 still is.
    const float low = std::min(group.DownAnValue, group.UpAnValue);
    const float high = std::max(group.DownAnValue, group.UpAnValue);
    return v >= low && v <= high; // NaN lies outside
}

namespace {

// A missing passport reads as an error beyond every valid state.
constexpr std::uint8_t MissingPasspState = 255;

// Shared by MOGroupVisibleFor and UpdateMOGroupVisibility so that both follow one rule. An invalid
// state hides the group for both value conditions, whatever the value, and an unknown VisibleWhen
// hides it always.
bool visibleFor(const TMOGroup &group, bool value, std::uint8_t state)
{
    const bool valid = state <= PasspStateLastValid;
    switch (group.VisibleWhen) {
    case GroupVisibleOnError:
        return !valid;
    case GroupVisibleWhenOne:
        return valid && value;
    case GroupVisibleWhenZero:
        return valid && !value;
    default:
        return false;
    }
}

} // namespace

bool MOGroupVisibleFor(const TMOGroup &group, const TPassp *record)
{
    if (!record)
        return visibleFor(group, false, MissingPasspState);
    return visibleFor(group, MOGroupValue(group, *record), record->State);
}

bool MOGroupShown(const TMOGroup &group, bool adjustMode, const TPassp *record)
{
    // Adjust mode looks neither at the connection nor at the record, so a group hidden at run time
    // can still be edited.
    if (adjustMode)
        return !group.HideInDesign;
    if (!group.Connected)
        return true;
    return MOGroupVisibleFor(group, record);
}

void SetMOGroupMembersShown(const TMOGroup &group, QWidget *mnemo, bool shown)
{
    for (QWidget *c : group.Members.Controls()) {
        if (shown) {
            // Qt hides a widget when its parent changes, so show() must come after setParent.
            // Members already under the mnemo are not re-parented, which spares them that hiding.
            if (c->parentWidget() != mnemo)
                c->setParent(mnemo);
            c->show();
        } else if (c->parentWidget()) {
            // A detached member is no longer a child of the mnemo, so Qt will not delete it along
            // with the mnemo; whoever owns the control has to.
            c->setParent(nullptr);
        }
    }
}

bool UpdateMOGroupVisibility(TMOGroup &group, QWidget *mnemo)
{
    if (!group.Connected)
        return false;
    // Without a record the value is False and the state 255, so once that has been noted, further
    // polls change nothing until a record appears.
    const bool value = group.Record && MOGroupValue(group, *group.Record);
    const std::uint8_t state = group.Record ? group.Record->State : MissingPasspState;
    if (value == group.LastValue && state == group.LastStatus)
        return false;
    group.LastValue = value;
    group.LastStatus = state;
    // This also runs when the change does not alter the visibility, for example when only the
    // state moves from one valid value to another.
    SetMOGroupMembersShown(group, mnemo, visibleFor(group, value, state));
    return true;
}

void ApplyHideInDesign(const TMOGroup &group, QWidget *mnemo)
{
    SetMOGroupMembersShown(group, mnemo, !group.HideInDesign);
}

void ApplyInitialRunVisibility(const TMOGroup &group, QWidget *mnemo)
{
    // Before the first poll a connected group with a record stays hidden until an update shows it.
    // One without a record is already in the error state, so it is shown at once if its condition
    // is the error.
    const bool shown =
        !group.Connected || (!group.Record && group.VisibleWhen == GroupVisibleOnError);
    SetMOGroupMembersShown(group, mnemo, shown);
}

} // namespace scopix
