/*
 * Registers the viewer class after proving that a viewer can be created, by building a control and
 * discarding it at once. Any exception ends as a false result.
 */
#include "registration.h"

#include "messages.h"
#include "schemewrap.h"
#include "schemewrapservices.h"

#include <QIcon>

#include <memory>

namespace schemewrap {

bool RegisterAllClasses(TRegisterMOClassFunc RegisterProc, TSXControl *Host)
{
    try {
        try {
            std::make_unique<THTSDEForm>(nullptr).reset();
        } catch (const TViewerError &e) {
            scopix::Ask(ProbeErrorCaption,
                        QStringLiteral("Ошибка при работе с Modus\n\r(%1)").arg(e.text()),
                        QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Critical);
            return false;
        }
        if (Host && !QueryHostServices(Host))
            return false;
        // Checked after the probe, so a missing viewer shows its box even when no callback was
        // given.
        if (!RegisterProc)
            return false;
        // A local icon: the pointer passed below is valid only during the callback.
        const QIcon icon(QStringLiteral(":/schemewrap/SchemeWrapIcon"));
        return RegisterProc(ClassID, &TSchemeWrap::staticMetaObject, "Modus Viewer",
                            "Просмотрщик файлов формата Modus", &icon, "Дополнительные");
    } catch (...) {
        return false;
    }
}

} // namespace schemewrap
