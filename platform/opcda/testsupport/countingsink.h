#pragma once

// A data callback for tests and benchmarks: it counts what reaches it and,
// given a list, keeps every change as it came; the other callbacks are not used.

#include "opcinterfaces.h"

#include <QList>

namespace scopix::opcda::test {

struct DataChange
{
    OPCHANDLE group;
    QList<OPCHANDLE> handles;
    QList<OpcVariant> values;
    QList<OPCQUALITY> qualities;
    QList<FILETIME> times;
};

class CountingSink : public NullDataCallback
{
public:
    // Keep: where the changes go; none: they are only counted.
    explicit CountingSink(QList<DataChange> *keep = nullptr) : m_keep(keep) {}

    qint64 items = 0;
    qint64 calls = 0;
    HRESULT OnDataChange(DWORD, OPCHANDLE group, HRESULT, HRESULT, const QList<OPCHANDLE> &h,
                         const QList<OpcVariant> &v, const QList<OPCQUALITY> &q,
                         const QList<FILETIME> &t, const QList<HRESULT> &) override
    {
        items += h.size();
        ++calls;
        if (m_keep)
            m_keep->append({group, h, v, q, t});
        return S_OK;
    }

private:
    QList<DataChange> *m_keep;
};

} // namespace scopix::opcda::test
