// The library's one export: a viewer control by class id.

#include "schemeviewabi.h"
#include "schemeviewer.h"

// Exceptions derived from std::exception end here as nullptr with their text, so they do not cross
// the C interface. The new control belongs to Parent if there is one, otherwise to the caller.
extern "C" __attribute__((visibility("default"))) schemeview::IViewerControl *
SchemeViewCreateControl(const char *ClassID, QWidget *Parent, QString *Error)
{
    try {
        // qstricmp ignores case, so the id matches in either case.
        if (!ClassID || qstricmp(ClassID, schemeview::ViewerClassID) != 0) {
            if (Error)
                *Error = QStringLiteral("Класс %1 не зарегистрирован")
                             .arg(QString::fromLatin1(ClassID ? ClassID : ""));
            return nullptr;
        }
        return new schemeview::SchemeViewer(Parent);
    } catch (const std::exception &e) {
        if (Error)
            *Error = QString::fromLocal8Bit(e.what());
        return nullptr;
    }
}
