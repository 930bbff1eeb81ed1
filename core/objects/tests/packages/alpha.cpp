// Two classes, an icon for one of them, and the optional init and deinit exports.
#include "testcontrol.h"

#include <QIcon>
#include <QPixmap>
#include <QStringList>

TEST_CONTROL(TAlphaGauge)
TEST_CONTROL(TAlphaLamp)

namespace {
QStringList &Calls()
{
    static QStringList calls;
    return calls;
}
} // namespace

SX_PACKAGE_EXPORT bool REGISTERALLMNEMOCLASSES(TRegisterMOClassFunc RegisterProc, TSXControl *Host)
{
    return sx::Guarded(false, [&] {
        Calls() << (Host ? QStringLiteral("register(host)") : QStringLiteral("register(nil)"));
        QPixmap pix(16, 16);
        pix.fill(QColor(200, 0, 0));
        const QIcon icon(pix);
        // A class the program refuses does not make the package fail.
        RegisterProc(sx::Guid("{A1000000-0000-0000-0000-000000000001}"),
                     &TAlphaGauge::staticMetaObject, "Стрелка", "Стрелочный прибор", &icon,
                     "Приборы");
        RegisterProc(sx::Guid("{a1000000-0000-0000-0000-0000000000ff}"),
                     &TAlphaLamp::staticMetaObject, "Lamp", "A lamp", nullptr, "Lights");
        return true;
    });
}

SX_PACKAGE_EXPORT void INITMOBPL()
{
    sx::Guarded([] { Calls() << QStringLiteral("init"); });
}

SX_PACKAGE_EXPORT void DEINITMOBPL()
{
    sx::Guarded([] { Calls() << QStringLiteral("deinit"); });
}

SX_PACKAGE_EXPORT const QStringList *TESTPACKAGECALLS()
{
    return &Calls();
}

#include "alpha.moc"
