#pragma once

// Groups of mnemo objects: the group record and its list, the Group element,
// making and breaking groups from the designer selection, the binding to a
// passport and the run-time visibility rule.

#include "passprecords.h"

#include <QDomElement>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace scopix {

// What the groups need of the mnemo's objects; the mnemo provides it.
class TMOGroupObjects
{
public:
    virtual ~TMOGroupObjects() = default;
    // The control of the object with this ID; nullptr when there is none.
    virtual QWidget *ControlByID(const QUuid &id) const = 0;
    // The ID of the object whose control this is; nullopt for an unknown control.
    virtual std::optional<QUuid> IDOfControl(const QWidget *control) const = 0;
    // The object's unscaled bounds; nullopt for an unknown control.
    virtual std::optional<QRectF> BoundsOfControl(const QWidget *control) const = 0;
    // An object whose stored element could not be loaded and is kept as stored.
    virtual bool IsKeptObject(const QUuid &id) const
    {
        Q_UNUSED(id);
        return false;
    }
};

enum : std::uint8_t {
    GroupVisibleWhenOne = 0,  // "единице"
    GroupVisibleWhenZero = 1, // "нуле"
    GroupVisibleOnError = 2,  // "ошибке"
};

// The controls of a group, each one watched: a control freed anywhere drops
// out of the group instead of being left behind dangling.
class TMOGroupMembers
{
public:
    TMOGroupMembers() = default;
    TMOGroupMembers &operator=(const QList<QWidget *> &controls);

    // The members still alive, in order.
    QList<QWidget *> Controls() const;
    bool isEmpty() const { return Controls().isEmpty(); }
    bool contains(const QWidget *control) const;
    void append(QWidget *control);
    void removeAll(const QWidget *control);
    void clear() { m_controls.clear(); }

    friend bool operator==(const TMOGroupMembers &a, const QList<QWidget *> &b)
    {
        return a.Controls() == b;
    }

private:
    QList<QPointer<QWidget>> m_controls;
};

class TMOGroup
{
public:
    TMOGroup();

    QString Name;
    QUuid ID;
    TMOGroupMembers Members; // not owned
    // Members whose objects are kept as stored elements; written back with the group.
    QList<QUuid> KeptMemberIDs;
    bool Marked = false;
    double Left = 0, Top = 0, Width = 0, Height = 0;
    bool Connected = false;
    TPasspHead Passp;
    std::uint8_t ValueType = 0; // 1 analog, 2 discrete
    TPassp *Record = nullptr;   // set by binding; not owned
    std::uint8_t VisibleWhen = GroupVisibleWhenOne;
    float DownAnValue = 0;
    float UpAnValue = 0;
    bool HideInDesign = false;
    bool LastValue = false;
    std::uint8_t LastStatus = 0;

    bool HasMembers() const { return !Members.isEmpty() || !KeptMemberIDs.isEmpty(); }
};

class TMOGroupList
{
public:
    int count() const { return int(m_items.size()); }
    bool isEmpty() const { return m_items.empty(); }
    TMOGroup *GetItem(int index) const { return m_items.at(index).get(); }
    TMOGroup *append(std::unique_ptr<TMOGroup> group);
    void removeAt(int index);
    int indexOf(const TMOGroup *group) const;
    void clear() { m_items.clear(); }

private:
    std::vector<std::unique_ptr<TMOGroup>> m_items;
};

using TMOSelection = QList<QWidget *>;

bool IsControlInGroup(const QWidget *control, const TMOGroup &group);
int FindControlGroup(const QWidget *control, const TMOGroupList &groups);
bool ControlIsSelected(const QWidget *control, const TMOSelection &selection);
bool SelectionInOneGroup(const TMOSelection &selection, const TMOGroupList &groups);
bool AnyGroupFullySelected(const TMOSelection &selection, const TMOGroupList &groups);
// With at least two controls selected: the groups holding any of them are freed
// and one new group of exactly the selection is appended. The new group or nullptr.
TMOGroup *GroupSelectedControls(const TMOSelection &selection, TMOGroupList &groups);
void UngroupSelectedControls(const TMOSelection &selection, TMOGroupList &groups);
// "Группа " + the smallest n from 1 that no other group has (case ignored).
void MakeUniqueGroupName(const TMOGroupList &groups, TMOGroup &group);
void ClearMOGroupMarks(TMOGroupList &groups);
void CalcMOGroupBounds(TMOGroup &group, const TMOGroupObjects &objects);

// "$SS$TT$GG$NNNN$VV" (17 characters).
QString MOGroupPasspStr(const TMOGroup &group);
void WriteMOGroup(const TMOGroup &group, QDomElement parent, const TMOGroupObjects &objects);
// Throws on a missing or malformed ID; what was read before stays in group.
void ReadMOGroup(TMOGroup &group, const QDomElement &node, const TMOGroupObjects &objects);
void SaveMOGroupsToXML(const TMOGroupList &groups, QDomElement parent,
                       const TMOGroupObjects &objects);
// Groups without members are dropped, unnamed ones named.
void LoadMOGroupsFromXML(TMOGroupList &groups, const QDomElement &parent,
                         const TMOGroupObjects &objects);

// The mnemo's passport registration: a value record for the head in the polling
// group selected, or nullptr when the passport cannot be registered.
using TRegisterPassp = std::function<TPassp *(const TPasspHead &head, TPasGroup group)>;
void BindMOGroup(TMOGroup &group, const TRegisterPassp &registerPassp);

// The Boolean a group reads from its record: a discrete passport by its value
// byte; an analog one is True while its value lies in the band between
// DownAnValue and UpAnValue (both ends included, in either order).
bool MOGroupValue(const TMOGroup &group, const TPassp &record);
// The run-time rule for a connected group; a missing record (no passport) is
// an error state.
bool MOGroupVisibleFor(const TMOGroup &group, const TPassp *record);
// Whether the members are shown: in adjust mode unless HideInDesign; in run
// mode always for an unconnected group, else by the rule above.
bool MOGroupShown(const TMOGroup &group, bool adjustMode, const TPassp *record);

// Members shown by making the mnemo their parent, hidden by detaching them.
void SetMOGroupMembersShown(const TMOGroup &group, QWidget *mnemo, bool shown);
// After a poll. True when value or status changed and the members were re-parented.
bool UpdateMOGroupVisibility(TMOGroup &group, QWidget *mnemo);
void ApplyHideInDesign(const TMOGroup &group, QWidget *mnemo);
void ApplyInitialRunVisibility(const TMOGroup &group, QWidget *mnemo);

} // namespace scopix
