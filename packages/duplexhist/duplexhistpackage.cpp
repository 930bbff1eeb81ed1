// The package's export: registers the duplex histogram class.

#include "duplexhistservices.h"
#include "jqhistogram.h"
#include "packageabi.h"

#include <QIcon>

// The package's description and file version, kept in a section of their own
// so that they can be read from the file without loading it
// (readelf -p .scopix.package DuplexHist.bpl).
[[gnu::used, gnu::section(".scopix.package")]] static const char PackageInfo[] =
    "Description=Дуплекс-гистограмма мнемо-объект для Scopix\n"
    "FileVersion=1.0.2.104\n";

SX_PACKAGE_EXPORT bool REGISTERALLMNEMOCLASSES(TRegisterMOClassFunc RegisterProc, TSXControl *Host)
{
    return sx::Guarded(false, [&] {
        // No host while the class list is rebuilt: register without services.
        if (Host && !duplexhist::QueryHostServices(Host))
            return false;
        if (!RegisterProc)
            return false;
        const QIcon icon(QStringLiteral(":/duplexhist/JQHistogram"));
        return RegisterProc(duplexhist::ClassID, &TJQHistogram::staticMetaObject,
                            "Дуплекс-Гистограмма", "Отображение дуплекс-гистограммы", &icon,
                            "Дополнительные");
    });
}
