#pragma once

// Base classes of the run-time library that objects, packages and the program
// share: property lists, the passport head object and passport address lists.

#include "passprecords.h"
#include "sxmoiglobal.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVector>

#include <memory>
#include <vector>

// Property name and caption pairs that objects hand to the host.
class SXMOI_EXPORT TMOPropList
{
public:
    struct Item
    {
        QString Name;
        QString Caption;
    };

    // Appends without a duplicate test.
    void AddProp(const QString &Name, const QString &Caption);
    const Item &GetItem(int Index) const { return m_items.at(Index); }
    int Count() const { return static_cast<int>(m_items.size()); }
    void Clear() { m_items.clear(); }
    // Names in list order.
    QStringList Names() const;

private:
    QList<Item> m_items;
};

// One passport head and its two selection bytes; the type of published
// passport properties of mnemo objects, declared as
//   Q_PROPERTY(TPasspHeadObject *PasspHead READ passpHead)
// The object owns the head object; the stored-property codec reads the pointer
// and goes through GetPasspHeadStr / SetPasspHeadStr in place.
class SXMOI_EXPORT TPasspHeadObject : public QObject
{
    Q_OBJECT
public:
    explicit TPasspHeadObject(QObject *parent = nullptr);

    // Copies the head (not the selection bytes).
    void Assign(const TPasspHeadObject *Source);
    bool GetUndefined() const { return m_head.isUndefined(); }
    QString GetPasspHeadStr() const;
    // Parses the 14-character form; false (head unchanged) when it is malformed.
    bool SetPasspHeadStr(const QString &Text);
    void SetPasspType(std::uint8_t Value) { m_head.PasspType = Value; }
    void SetStationID(std::uint8_t Value) { m_head.StationID = Value; }

    const TPasspHead &Head() const { return m_head; }
    // The address objects pass to the host.
    TPasspHead *HeadPtr() { return &m_head; }
    void SetHead(const TPasspHead &Head) { m_head = Head; }

    // Type filter for choosing a passport: 0 any, 1 analog, 2 discrete.
    std::uint8_t ValueTypeFilter = 0;
    // Passed on as the last argument of the host's SelectPassp.
    std::uint8_t SelectParam = 0;

private:
    TPasspHead m_head;
};

// A passport address: station, type, group and number.
struct TParamAddr
{
    std::uint8_t StationID = 0;
    std::uint8_t PasspType = 0;
    std::uint8_t GroupID = 0;
    std::uint16_t PasspID = 0;

    friend bool operator==(const TParamAddr &, const TParamAddr &) = default;
};

class SXMOI_EXPORT TParamAddrList
{
public:
    // Appends without a duplicate test.
    void AddParamAddr(std::uint8_t StationID, std::uint8_t PasspType, std::uint8_t GroupID,
                      std::uint16_t PasspID);
    const TParamAddr &GetItem(int Index) const { return m_items.at(Index); }
    int Count() const { return static_cast<int>(m_items.size()); }
    void Clear() { m_items.clear(); }

private:
    QList<TParamAddr> m_items;
};

// Heads handed out by the passport selection; callers read item 0. The list
// owns its blocks, so pointers stay valid until Clear or destruction.
class SXMOI_EXPORT TPasspHeadPtrList
{
public:
    // Appends a copy of head.
    void Add(const TPasspHead &head);
    TPasspHead *GetItem(int Index) const { return m_items.at(static_cast<size_t>(Index)).get(); }
    int Count() const { return static_cast<int>(m_items.size()); }
    void Clear() { m_items.clear(); }

private:
    std::vector<std::unique_ptr<TPasspHead>> m_items;
};

using TPasspHeadArray = QVector<TPasspHead>;
