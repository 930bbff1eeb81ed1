/*
 * Carries out a write request in steps and stops at the first that fails, leaving its text in
 * resultText. WritePasspValue picks the analog or the discrete path by record type; either one
 * finds the passport, has WriteTarget check the permission and find the group, and then stores
 * into a local variable or converts the value and sends it through the client. A standard
 * exception on the way ends as the failure text. An unknown record type leaves the text untouched.
 */
#include "passpwrite.h"

#include "opcclient.h"
#include "opcconvert.h"
#include "passpstore.h"

#include <exception>

namespace scopix::opcclient {

using namespace scopix::opcda;

namespace {

QString ResultOfCode(int code)
{
    switch (code) {
    case WriteItemOk:
        return WriteResultOk;
    case WriteItemNoSyncIO:
        return WriteResultNoSyncIO;
    default:
        return WriteResultError;
    }
}

// The group a passport's write goes to, with its index; nullptr with the result
// set when the passport refuses writes or its group is gone.
const TConnectInfo *WriteTarget(const TPasspStore &store, int groupId, bool allowed,
                                int *groupIndex, QString *resultText)
{
    if (!allowed) {
        *resultText = WriteResultError;
        return nullptr;
    }
    *groupIndex = store.IndexOfConnectInfo(groupId);
    const TConnectInfo *group = store.GetConnectInfo(*groupIndex);
    if (!group)
        *resultText = WriteResultFailure;
    return group;
}

void WriteAnalog(TOPCClient &client, TPasspStore &store, const TPassp &record, int timeoutMs,
                 QString *resultText)
{
    const int groupId = record.Head.GroupID;
    TAnalogParamInfo *p = store.GetAnalogPassp(groupId, record.Head.passpID());
    if (!p)
        return;
    // With IsUse set, the rights reported by the server decide and the configured WriteAccess is
    // ignored; without it only the configured flag counts.
    const bool allowed =
        p->RequestServer.IsUse ? p->ServerWriteAccess : p->RequestServer.WriteAccess;
    int groupIndex = -1;
    const TConnectInfo *group = WriteTarget(store, groupId, allowed, &groupIndex, resultText);
    if (!group)
        return;
    const float v = record.analogValue();
    if (group->OPCServer == LocalGroupServer) {
        // A local variable holds what was written, in engineering units:
        // nothing is converted, so its scale does not matter.
        p->Value = v;
        *resultText = WriteResultOk;
        return;
    }
    // The client looks up the run-time conversion type by list index, not by passport ID. The
    // write has to use that type: if values are read unscaled because the server gave no range,
    // scaling by the configured type would send a different number from the one shown.
    const int passpIndex = store.IndexOfPassp(groupIndex, p->ID, PasspKindAnalog);
    const std::optional<float> raw =
        UnscaleValue(client.EffectiveProcessType(groupIndex, passpIndex), v, AnalogRawRange(*p),
                     p->DownBorder, p->UpBorder);
    if (!raw) {
        *resultText = WriteResultFailure;
        return;
    }
    *resultText = ResultOfCode(
        client.WriteItemValue(groupIndex, OpcVariant::fromR4(*raw), p->ServerHandle, timeoutMs));
}

void WriteDigit(TOPCClient &client, TPasspStore &store, const TPassp &record, int timeoutMs,
                QString *resultText)
{
    const int groupId = record.Head.GroupID;
    TDigitParamInfo *p = store.GetDigitPassp(groupId, record.Head.passpID());
    if (!p)
        return;
    // Mode 0 follows the rights reported by the server, modes 2 and 3 permit the write regardless
    // of them, and any other mode, 1 included, refuses it.
    bool allowed = false;
    switch (p->RequestServer) {
    case 0:
        allowed = p->ServerWriteAccess;
        break;
    case 2:
    case 3:
        allowed = true;
        break;
    default:
        allowed = false;
        break;
    }
    int groupIndex = -1;
    const TConnectInfo *group = WriteTarget(store, groupId, allowed, &groupIndex, resultText);
    if (!group)
        return;
    // For a server item the inversion is applied on sending: with InvertsOuts set, true goes out
    // as false and false as true.
    const bool value = record.digitValue();
    if (group->OPCServer == LocalGroupServer) {
        // The passport shows values as read, so it keeps the written one uninverted.
        p->Value = value ? 1 : 0;
        *resultText = WriteResultOk;
        return;
    }
    *resultText = ResultOfCode(client.WriteItemValue(
        groupIndex, OpcVariant::fromBool(value != p->InvertsOuts), p->ServerHandle, timeoutMs));
}

} // namespace

void WritePasspValue(TOPCClient &client, TPasspStore &store, const TPassp &record, int timeOutSec,
                     const std::function<void()> &, QString *resultText)
{
    // Group 0 means that no passport was chosen, so a zero-filled record ends here before any
    // lookup.
    if (record.Head.GroupID == 0) {
        *resultText = WriteResultNoPassport;
        return;
    }
    const int timeoutMs = timeOutSec > 0 ? timeOutSec * 1000 : 0;
    try {
        switch (record.Head.PasspType) {
        case PasspTypeAnalog:
            WriteAnalog(client, store, record, timeoutMs, resultText);
            break;
        case PasspTypeDigit:
            WriteDigit(client, store, record, timeoutMs, resultText);
            break;
        default:
            break;
        }
    } catch (const std::exception &) {
        *resultText = WriteResultFailure;
    }
}

void WritePasspValue(const TPassp &record, int timeOutSec, const std::function<void()> &messageProc,
                     QString *resultText)
{
    WritePasspValue(OPCClient(), PasspStore(), record, timeOutSec, messageProc, resultText);
}

} // namespace scopix::opcclient
