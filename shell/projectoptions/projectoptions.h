#pragma once

// The new-project rules and the program's input box. The options and view
// settings of the open project are the project object's (projectsettings.h).

#include "projectsettings.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace scopix {

// A new project file. The steps before the user's last say ask only; the
// file system is touched by CreateProjectFiles once the switch was agreed.
struct TNewProject
{
    QString FileName;
    QString ProjectName;
};
// Why the new file cannot replace an existing one: its ".BAK" exists already.
// Empty when the new project can be made.
QString CheckNewProjectFile(const QString &fileName);
// Renames an existing file to ".BAK", writes the stub file and creates the
// passport folder with an empty passport file when the folder is missing.
// False with the user's text in error.
bool CreateProjectFiles(const TNewProject &project, QString *error);
QString BakFileName(const QString &fileName);
QByteArray ProjectStub(const QString &projectName);

// The input box of the program; in scripted runs it answers the default.
using InputQueryFunc = std::function<QString(const QString &caption, const QString &prompt,
                                             const QString &defaultValue)>;
void SetInputQuery(InputQueryFunc f);
QString InputBox(const QString &caption, const QString &prompt, const QString &defaultValue);

} // namespace scopix
