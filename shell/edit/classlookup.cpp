/*
 * Looks up registered classes by ID or by a control's class name, giving an empty result when
 * nothing matches.
 */
#include "classlookup.h"

#include "mnemobind.h"
#include "moclasses.h"

#include <QWidget>

namespace scopix::edit {

std::optional<TMnemoClassInfo> RegisteredClassInfo(const QUuid &classID)
{
    const TMOClass *cls = WorkingMOClassList().FindByID(classID);
    if (!cls)
        return std::nullopt;
    return MnemoClassInfo(*cls);
}

QString RegisteredPackageFileOf(const QWidget *control)
{
    if (!control)
        return {};
    // The meta-object gives the name of the runtime class, not of QWidget.
    const TMOClass *cls = WorkingMOClassList().FindByClassName(
        QString::fromLatin1(control->metaObject()->className()));
    return cls ? cls->FileName : QString();
}

} // namespace scopix::edit
