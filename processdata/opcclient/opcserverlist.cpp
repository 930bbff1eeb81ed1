/*
 * Builds a sorted list of OPC servers by asking the server list component of the host for the
 * classes of each category. Refresh empties the list, enumerates the class IDs, and passes each
 * one whose details can be read to AddServer, which drops duplicates. The accessors read the
 * sorted list by position, so an index holds only until the next addition or refresh.
 */
#include "opcserverlist.h"

#include "activation.h"
#include "opcinterfaces.h"

namespace scopix::opcclient {

using namespace scopix::opcda;

TOPCServerList::TOPCServerList(const QString &hostName, const QList<CATID> &categories)
    : m_hostName(hostName), m_categories(categories)
{
}

void TOPCServerList::AddServer(const QString &progId, const CLSID &clsid, const QString &vendor,
                               const QString &description)
{
    // The map is keyed by ProgID, so a repeated CLSID, such as a server listed under two
    // categories, has to be searched for.
    for (const auto &s : std::as_const(m_servers))
        if (s->CLSID == clsid)
            return;
    const QString key = progId.toCaseFolded();
    if (m_byKey.contains(key))
        return;
    auto info =
        std::make_shared<TOPCServerInfo>(TOPCServerInfo{progId, clsid, description, vendor});
    m_byKey.insert(key, info);
    m_servers = m_byKey.values();
}

void TOPCServerList::Refresh()
{
    m_byKey.clear();
    m_servers.clear();

    std::shared_ptr<IUnknown> component;
    if (Failed(CreateInstance(CLSID_OPCServerList, m_hostName, &component)) || !component)
        return;
    // The newer interface is preferred; the older one is requested only when it is absent.
    const auto list2 = Query<IOPCServerList2>(component);
    const auto list1 = list2 ? nullptr : Query<IOPCServerList>(component);
    if (!list2 && !list1)
        return;

    for (const CATID &category : std::as_const(m_categories)) {
        std::unique_ptr<IEnumGUID> classes;
        const HRESULT hr = list2 ? list2->EnumClassesOfCategories({category}, {}, &classes)
                                 : list1->EnumClassesOfCategories({category}, {}, &classes);
        if (Failed(hr) || !classes)
            continue;
        // Classes are fetched one at a time; anything but S_OK, the normal end included, finishes
        // this category only.
        for (;;) {
            QList<QUuid> one;
            if (classes->Next(1, &one) != S_OK || one.isEmpty())
                break;
            QString progId, userType, versionIndependent;
            const HRESULT details =
                list2 ? list2->GetClassDetails(one.first(), &progId, &userType, &versionIndependent)
                      : list1->GetClassDetails(one.first(), &progId, &userType);
            if (Succeeded(details))
                AddServer(progId, one.first(), QString(), userType);
        }
    }
}

QString TOPCServerList::GetProgID(int index) const
{
    return Server(index).ProgID;
}

CLSID TOPCServerList::GetCLSID(int index) const
{
    return Server(index).CLSID;
}

const TOPCServerInfo &TOPCServerList::Server(int index) const
{
    // The index must lie in 0..Count()-1; QList::at does not handle others.
    return *m_servers.at(index);
}

} // namespace scopix::opcclient
