/*
 * Keeps the program-wide link hooks in one function-local static, which stays null until
 * SetServerLinkHooks installs a set.
 */
#include "opclink.h"

namespace scopix::opcclient {

namespace {
std::shared_ptr<TServerLinkHooks> &Hooks()
{
    static std::shared_ptr<TServerLinkHooks> hooks;
    return hooks;
}
} // namespace

void SetServerLinkHooks(std::shared_ptr<TServerLinkHooks> hooks)
{
    Hooks() = std::move(hooks);
}

std::shared_ptr<TServerLinkHooks> ServerLinkHooks()
{
    return Hooks();
}

} // namespace scopix::opcclient
