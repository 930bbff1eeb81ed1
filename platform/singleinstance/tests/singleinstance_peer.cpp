// Second instance in a process of its own: <dir> <mutex> <message>.
// Exit 0: took the lock (first); 3: found it taken and delivered (29, 29); 4: taken, not delivered.
#include "singleinstance.h"

#include <QCoreApplication>
#include <QStringList>

using namespace scopix;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 2;
    scopix::SingleInstance instance(args[2], args[3], args[1]);
    if (instance.acquire() != scopix::SingleInstance::LockResult::AlreadyExists)
        return 0;
    return instance.sendMessage() ? 3 : 4;
}
