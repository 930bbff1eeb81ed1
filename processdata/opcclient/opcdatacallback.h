#pragma once

// The data callback of one OPC group: stores the delivered values in the
// passports of its passport group. The passport is found from the client
// handle alone (analog list index, or discrete list index plus the number of
// analog passports) and must carry that handle.

#include "opcinterfaces.h"
#include "passpstore.h"

#include <cstdint>
#include <vector>

namespace scopix::opcclient {

class TOPCDataCallback : public opcda::IOPCDataCallback
{
public:
    // processTypes: the run-time conversion type of each analog passport by
    // list index; a passport without one uses its configured ProcessType.
    TOPCDataCallback(TConnectInfo *group, std::vector<std::uint8_t> processTypes);

    // After this no value reaches the group, whoever still holds the object.
    void Detach() { m_group = nullptr; }
    bool attached() const { return m_group != nullptr; }

    opcda::HRESULT OnDataChange(opcda::DWORD transactionId, opcda::OPCHANDLE clientGroup,
                                opcda::HRESULT masterQuality, opcda::HRESULT masterError,
                                const QList<opcda::OPCHANDLE> &clientItems,
                                const QList<opcda::OpcVariant> &values,
                                const QList<opcda::OPCQUALITY> &qualities,
                                const QList<opcda::FILETIME> &timestamps,
                                const QList<opcda::HRESULT> &errors) override;
    opcda::HRESULT OnReadComplete(opcda::DWORD transactionId, opcda::OPCHANDLE clientGroup,
                                  opcda::HRESULT masterQuality, opcda::HRESULT masterError,
                                  const QList<opcda::OPCHANDLE> &clientItems,
                                  const QList<opcda::OpcVariant> &values,
                                  const QList<opcda::OPCQUALITY> &qualities,
                                  const QList<opcda::FILETIME> &timestamps,
                                  const QList<opcda::HRESULT> &errors) override;
    opcda::HRESULT OnWriteComplete(opcda::DWORD, opcda::OPCHANDLE, opcda::HRESULT,
                                   const QList<opcda::OPCHANDLE> &,
                                   const QList<opcda::HRESULT> &) override
    {
        return opcda::S_OK;
    }
    opcda::HRESULT OnCancelComplete(opcda::DWORD, opcda::OPCHANDLE) override { return opcda::S_OK; }

private:
    void store(const QList<opcda::OPCHANDLE> &clientItems, const QList<opcda::OpcVariant> &values,
               const QList<opcda::OPCQUALITY> &qualities, const QList<opcda::FILETIME> &timestamps);

    TConnectInfo *m_group;
    std::vector<std::uint8_t> m_processTypes;
};

} // namespace scopix::opcclient
