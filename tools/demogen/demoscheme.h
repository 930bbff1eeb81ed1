#pragma once

// The scheme viewer part of the demo: its scheme file, the viewer objects of a
// mnemo, and the SchemeWrap class loaded with the few host services it takes.

#include <QList>
#include <QString>
#include <QUuid>

namespace scopix {
class TMnemoObjectsHost;
}

namespace scopix::demo {

// One scheme viewer on a mnemo.
struct Viewer
{
    QUuid id;
    QString name;
    int left, top, width, height;
    QString fileName; // as stored: relative to the project file's folder
    bool statusVisible, toolbarVisible;
};

// The scheme file the demo's viewer shows, relative to the project folder.
inline const QString SchemeFile = QStringLiteral("Schemes/BoilerHouse.sde");

// Puts the SchemeWrap class into the working class list with its package (and
// the viewer beside it) loaded from packageFolder. False with error set.
bool LoadSchemeWrapClass(const QString &packageFolder, QString *error);

// Names the project file that relative scheme names are resolved against.
void SetSchemeProjectFile(const QString &projectFile);

bool WriteSchemeFile(const QString &folder, QString *error);

// Adds the viewers to host; false with error set when the class is not loaded.
bool AddViewers(scopix::TMnemoObjectsHost &host, const QList<Viewer> &viewers, QString *error);

} // namespace scopix::demo
