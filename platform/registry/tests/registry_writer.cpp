// Writes <count> integer values "<prefix><i>" = i under <key> of <file>, one write each.
#include "registry.h"

#include <QCoreApplication>
#include <QStringList>

using namespace scopix;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5)
        return 2;
    scopix::Registry reg(args[1]);
    scopix::RegKey key = reg.openKey(args[2], scopix::RegOpen::Create);
    if (!key.isOpen())
        return 3;
    const int count = args[4].toInt();
    for (int i = 0; i < count; ++i)
        if (!key.writeInteger(args[3] + QString::number(i), quint32(i)))
            return 4;
    return 0;
}
