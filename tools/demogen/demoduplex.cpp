/*
 * Places duplex histograms on a mnemo through the working class list. LoadDuplexHistClass has to
 * succeed first, because AddDuplexes looks the class up there by the same GUID. Each control is
 * then set up by property name.
 */
#include "demoduplex.h"

#include "demoproject.h"
#include "mnemobind.h"
#include "mnemoobject.h"
#include "moclasses.h"
#include "sxutils.h"

#include <QWidget>

using namespace scopix;

namespace scopix::demo {

namespace {

constexpr QUuid DuplexHistClassID = sx::Guid("{0C5592D3-F341-468F-A7A4-A3C6F3380A66}");

const char *const Styles[] = {"cs1Color", "cs2Colors", "cs3Colors"};

} // namespace

bool LoadDuplexHistClass(const QString &packageFolder, QString *error)
{
    return LoadPackageClass(
        packageFolder,
        {DuplexHistClassID, QStringLiteral("TJQHistogram"), QStringLiteral("Дуплекс-Гистограмма"),
         QStringLiteral("Отображение дуплекс-гистограммы"), QStringLiteral("DuplexHist.bpl")},
        nullptr, error);
}

bool AddDuplexes(scopix::TMnemoObjectsHost &host, const QList<Duplex> &duplexes, QString *error)
{
    // Returns before the class lookup, so a mnemo without duplexes needs no DuplexHist package.
    if (duplexes.isEmpty())
        return true;
    scopix::TMOClass *cls = scopix::WorkingMOClassList().FindByID(DuplexHistClassID);
    if (!cls || !cls->ClassRef) {
        if (error)
            *error = QStringLiteral("the DuplexHist class is not loaded");
        return false;
    }
    for (const Duplex &d : duplexes) {
        QWidget *c = PlaceObject(host, *cls, d.id, d.name, QRect(d.left, d.top, d.width, d.height))
                         .Control();
        // The head is passed as text here, not through a head object.
        c->setProperty("PasspHead", PasspHeadStr(d.head));
        c->setProperty("Midl", d.midl);
        c->setProperty("DMid", d.dMid);
        // The style is used directly as an index, so it must be 0 to 2; 2 gives "cs3Colors".
        c->setProperty("BarColorStyle", Styles[d.style]);
        c->setProperty("Direction", d.vertical ? "pdVertical" : "pdHorizont");
    }
    return true;
}

} // namespace scopix::demo
