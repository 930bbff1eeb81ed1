#pragma once

// What the client needs from the OPC layer besides the DA interfaces: word
// that the connection behind a server object is gone, and a bound on the
// server's synchronous calls. The layer's remote proxy can give both; an
// in-process server needs neither, so without hooks nothing happens.

#include "opcinterfaces.h"

#include <functional>
#include <memory>

namespace scopix::opcclient {

class TServerLinkHooks
{
public:
    virtual ~TServerLinkHooks() = default;
    // Arranges for onLost to run once, from the event loop, when the
    // connection behind server is gone. False when server has no such
    // connection (it lives in this process).
    virtual bool WatchLost(const std::shared_ptr<opcda::IUnknown> &server,
                           std::function<void()> onLost) = 0;
    // Bounds the synchronous calls made on server from now on.
    virtual void SetCallTimeout(const std::shared_ptr<opcda::IUnknown> &server, int ms) = 0;
};

// Installs the hooks for the whole program (nullptr removes them).
void SetServerLinkHooks(std::shared_ptr<TServerLinkHooks> hooks);
std::shared_ptr<TServerLinkHooks> ServerLinkHooks();

} // namespace scopix::opcclient
