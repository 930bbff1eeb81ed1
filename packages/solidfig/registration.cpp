/*
 * Offers the primitive and the imported-object classes to the host through its callback, fetching
 * services and loading resources first because any early return must leave both classes
 * unregistered.
 */
#include "registration.h"

#include "solidfigbase.h"
#include "solidfigfreeform.h"
#include "solidfigobjects.h"
#include "solidfigservices.h"

#include <QIcon>

namespace solidfig {

bool RegisterAllMnemoClasses(TRegisterMOClassFunc RegisterProc, TSXControl *Host)
{
    bool registered = false;
    sx::Guarded([&] {
        if (Host) {
            // The return leaves only the guarded lambda, so the function then answers false.
            if (!QueryHostServices(Host))
                return;
            HostServices().DebugGroupHandle =
                HostServices().SXEvents->OpenUserEventsGroup(QStringLiteral("Tarnis_Debug"), {});
        }
        if (!RegisterProc)
            return;
        InitResources();
        const char *page = "Трехмерные фигуры";
        const char *comments = "Базовые трехмерные фигуры";
        const QIcon primitive(QStringLiteral(":/solidfig/SolidFigPRIMITIVE"));
        registered = RegisterProc(SolidFigBaseID, &TSolidFigBase::staticMetaObject,
                                  "Трехмерный примитив", comments, &primitive, page);
        const QIcon model(QStringLiteral(":/solidfig/SolidFigCntrl"));
        // The call stands left of || so that it runs even when the first class was taken; the
        // other way round, a true result would skip it.
        registered = RegisterProc(SolidFigFreeFormID, &TSolidFigFreeForm::staticMetaObject,
                                  "Импортируемый объект", comments, &model, page) ||
                     registered;
        if (Host)
            CreateGLRenderClass();
    });
    return registered;
}

} // namespace solidfig
