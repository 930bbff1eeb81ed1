#pragma once

// Base of the host-services object that packages receive. It answers
// QueryInterface from a table that the derived class fills in its constructor,
// one chain of GUIDs per service interface, every GUID of a chain giving the
// same pointer:
//
//   class T_SXControl : public TSXControl, public ISXAdjustMode, public ISXPasspSel, ...
//   {
//   public:
//       T_SXControl() { addInterface<ISXAdjustMode>(this); addInterface<ISXPasspSel>(this); }
//       // The services' own slot 0 reaches the same table.
//       int QueryInterface(const QUuid &iid, void **obj) override
//       {
//           return TSXControl::QueryInterface(iid, obj);
//       }
//   };

#include "sxintf.h"
#include "sxmoiglobal.h"

#include <QList>
#include <QObject>
#include <QUuid>

class SXMOI_EXPORT TSXInterfaceTable
{
public:
    struct Entry
    {
        QUuid iid;
        void *intf = nullptr;
    };

    // Adds every GUID of T's chain (T::IIDs, oldest first), all for intf.
    template <class T> void addChain(T *intf)
    {
        for (const QUuid &g : T::IIDs)
            add(g, static_cast<void *>(intf));
    }
    // One GUID; a GUID already present keeps its first entry.
    void add(const QUuid &iid, void *intf);
    // 0 and the entry's pointer, else E_NOINTERFACE and nullptr.
    int lookup(const QUuid &iid, void **obj) const;

    const QList<Entry> &entries() const { return m_entries; }

private:
    QList<Entry> m_entries;
};

class SXMOI_EXPORT TSXControl : public QObject, public IInterface
{
    Q_OBJECT
public:
    explicit TSXControl(QObject *owner = nullptr);
    ~TSXControl() override;

    // Every GUID of the table with 0, anything else with a nonzero code and nullptr.
    int QueryInterface(const QUuid &iid, void **obj) override;

protected:
    template <class T> void addInterface(T *intf) { m_table.addChain(intf); }
    TSXInterfaceTable &interfaceTable() { return m_table; }

private:
    TSXInterfaceTable m_table;
};
