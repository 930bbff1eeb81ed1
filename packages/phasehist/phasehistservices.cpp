#include "phasehistservices.h"

namespace phasehist {

namespace {

template <class T> bool Query(TSXControl *Host, T *&into)
{
    void *p = nullptr;
    if (Host->QueryInterface(T::IID, &p) != sx::S_OK || !p) {
        into = nullptr;
        return false;
    }
    into = static_cast<T *>(p);
    return true;
}

} // namespace

Services &HostServices()
{
    static Services services;
    return services;
}

bool QueryHostServices(TSXControl *Host)
{
    Services &s = HostServices();
    return Query(Host, s.SXPasspSel) && Query(Host, s.SXColorDialog) && Query(Host, s.SXAlarms) &&
           Query(Host, s.SXTransparency);
}

} // namespace phasehist
