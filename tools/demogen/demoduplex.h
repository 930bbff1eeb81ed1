#pragma once

// The duplex histograms of the demo and the DuplexHist class they need.

#include "passprecords.h"

#include <QList>
#include <QString>
#include <QUuid>

namespace scopix {
class TMnemoObjectsHost;
}

namespace scopix::demo {

// One duplex histogram on a mnemo: the bar runs from the middle value to the
// passport's value.
struct Duplex
{
    QUuid id;
    QString name;
    int left, top, width, height;
    TPasspHead head;
    int midl;    // the middle in percent of the scale
    double dMid; // the same middle in the passport's units
    int style;   // 0 one colour, 1 two colours, 2 three colours
    bool vertical;
};

// Puts the DuplexHist class into the working class list with its package
// loaded from packageFolder. False with error set.
bool LoadDuplexHistClass(const QString &packageFolder, QString *error);

// Adds the duplex histograms to host; false with error set when the class is not loaded.
bool AddDuplexes(scopix::TMnemoObjectsHost &host, const QList<Duplex> &duplexes, QString *error);

} // namespace scopix::demo
