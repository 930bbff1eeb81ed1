/*
 * Makes the files of a new project and asks the user for a line of text. CheckNewProjectFile only
 * looks at the disk, while CreateProjectFiles changes it and stops at the first step that fails.
 * InputBox tries three sources in order: the installed function, the default in a scripted run,
 * then a dialog.
 */
#include "projectoptions.h"

#include "messages.h"
#include "savefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>

namespace scopix {

// Only the last suffix is replaced: "a.b.sop" gives "a.b.BAK" in the same folder.
QString BakFileName(const QString &fileName)
{
    QFileInfo fi(fileName);
    return fi.path() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral(".BAK");
}

QString CheckNewProjectFile(const QString &fileName)
{
    // A ".BAK" without the project file is no obstacle, since nothing will be renamed onto it.
    if (QFileInfo::exists(fileName) && QFileInfo::exists(BakFileName(fileName)))
        return QStringLiteral("BAK файл уже существует !");
    return QString();
}

QByteArray ProjectStub(const QString &projectName)
{
    return (QStringLiteral("ScopixOPC project file\r\n\r\n[Info]\r\nProjectName=") + projectName +
            QStringLiteral("\r\n\r\n"))
        .toUtf8();
}

bool CreateProjectFiles(const TNewProject &project, QString *error)
{
    const QString &file = project.FileName;
    // QFile::rename does not overwrite, so an older backup survives and the creation stops here.
    if (QFileInfo::exists(file) && !QFile::rename(file, BakFileName(file))) {
        *error = QStringLiteral("BAK файл уже существует !");
        return false;
    }
    if (!SaveFileAtomically(file, ProjectStub(project.ProjectName))) {
        *error = QStringLiteral("Не удалось создать файл ") + file;
        return false;
    }
    const QString folder = QFileInfo(file).absolutePath() + QStringLiteral("/Pasports");
    if (!QFileInfo(folder).isDir()) {
        if (!QDir().mkpath(folder)) {
            *error = QStringLiteral("Cannot create ") + folder;
            return false;
        }
        const QString passports = folder + QStringLiteral("/PasspsOPC.xml");
        QString reason;
        if (!SaveFileAtomically(passports, QByteArrayLiteral("<GroupsList/>"), &reason)) {
            *error = QStringLiteral("Не удалось создать файл ") + passports +
                     QStringLiteral("\n\r") + reason;
            return false;
        }
    }
    return true;
}

namespace {
InputQueryFunc &InputQuery()
{
    // Built on first use, so a function can be installed at any point of start-up.
    static InputQueryFunc f;
    return f;
}
} // namespace

void SetInputQuery(InputQueryFunc f)
{
    InputQuery() = std::move(f);
}

QString InputBox(const QString &caption, const QString &prompt, const QString &defaultValue)
{
    if (InputQuery())
        return InputQuery()(caption, prompt, defaultValue);
    if (MessageScript::enabled())
        return defaultValue;
    bool ok = false;
    const QString text =
        QInputDialog::getText(nullptr, caption, prompt, QLineEdit::Normal, defaultValue, &ok);
    // Cancel gives the default too; the caller cannot tell it from an accepted default.
    return ok ? text : defaultValue;
}

} // namespace scopix
