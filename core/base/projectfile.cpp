/*
 * Recognises project files by their first line and keeps what the program remembers about them
 * under its registry key: the default project, the last dialog folder and the recent list. A file
 * picked in the dialog passes through AcceptChosenProjectFile, which checks it before it touches
 * the caller's name, the stored folder or the shared ChosenProjectState. The recent list is loaded
 * and saved as numbered values, without the default project when saving. Registering the file type
 * writes registry values and then two files in the user's data folder, and carries on after a
 * single failed write so that as much as possible gets registered.
 */
#include "projectfile.h"

#include "inifile.h"
#include "messages.h"
#include "registry.h"
#include "savefile.h"
#include "settings.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <exception>

namespace scopix {

namespace {

const QString DesktopFileName = QStringLiteral("scopixopc.desktop");
const QString MimeFileName = QStringLiteral("scopixopc.xml");
const QString MimeType = QStringLiteral("application/x-scopixopc-project");

QString Quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString RecentName(int i)
{
    return QStringLiteral("Project") + QString::number(i);
}

// A desktop entry's Exec argument in double quotes, its reserved characters escaped.
QString DesktopExecArgument(const QString &arg)
{
    QString out;
    for (const QChar c : arg) {
        // A dollar sign becomes \$ here and \\$ after the doubling below; one backslash ends up as
        // four.
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    // Escapes of the quoted argument are themselves escaped in the string value.
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    // A single percent sign would start a field code such as %f, so literal ones are doubled. The
    // caller fills both markers of its template with one arg() call, so percent signs in the path
    // are not taken for markers.
    out.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return Quoted(out);
}

// Writes the file only when its text differs, so that a start changes nothing on disk.
bool WriteIfChanged(const QString &path, const QByteArray &text, bool *changed)
{
    // A file that does not exist yet fails to open and is simply written. The flag is only ever
    // set to true, after a successful save, so the caller must start it at false.
    QFile old(path);
    if (old.open(QIODevice::ReadOnly) && old.readAll() == text)
        return true;
    old.close();
    // The folders may be absent in a fresh home; mkpath also succeeds when they already exist.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    if (!SaveFileAtomically(path, text))
        return false;
    *changed = true;
    return true;
}

} // namespace

int CheckProjectFile(const QString &fileName)
{
    if (fileName.isEmpty())
        return -5;
    try {
        QFile f(fileName);
        // A directory gets the same answer as a file that cannot be opened.
        if (QFileInfo(fileName).isDir() || !f.open(QIODevice::ReadOnly))
            return -1;
        // The length limit keeps a large file without line breaks from being read whole. An empty
        // file gives an empty line and so -2.
        QByteArray line = f.readLine(4096);
        if (line.endsWith('\n'))
            line.chop(1);
        // The line feed has to go first: only then is the carriage return of a CR LF ending the
        // last byte.
        if (line.endsWith('\r'))
            line.chop(1);
        return QString::fromUtf8(line) == ProjectFileHeader ? 0 : -2;
    } catch (const std::exception &) {
        return -4;
    }
}

QString GetProjectName(const QString &fileName)
{
    try {
        IniFile ini(fileName);
        if (!ini.load())
            return QString();
        return ini.readString(QStringLiteral("Info"), QStringLiteral("ProjectName"));
    } catch (const std::exception &) {
        return QString();
    }
}

QString GetDefaultProject(Registry &registry)
{
    const RegKey key = registry.openKey(ProgramKeyPath, RegOpen::ReadOnly);
    if (!key.isOpen())
        return QString();
    // A value that is missing or of another type reads as no default project.
    const auto value = key.readString(QStringLiteral("DefaultProject"));
    return value.ok() ? value.value : QString();
}

bool SetDefaultProject(Registry &registry, const QString &fileName)
{
    RegKey key = registry.openKey(ProgramKeyPath, RegOpen::Create);
    return key.isOpen() && key.writeString(QStringLiteral("DefaultProject"), fileName);
}

ChosenProject &ChosenProjectState()
{
    // One state for the whole process, created on first use; callers get a reference and see each
    // other's changes.
    static ChosenProject state;
    return state;
}

bool ChooseProjectFile(Registry &registry, QWidget *owner, QString &fileName)
{
    RegKey key = registry.openKey(ProgramKeyPath, RegOpen::Create);
    const auto dir = key.readString(QStringLiteral("ChooseProjectInitialDir"));
    const QString system = Quoted(QStringLiteral("ScopixOPC"));
    QFileDialog dialog(
        owner, QStringLiteral(" Открыть новый проект. Выберите файл проекта системы ") + system,
        dir.ok() ? dir.value : QString(),
        QStringLiteral("Файлы проектов системы ") + system + QStringLiteral(" (*.sop)"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(ProjectFileExtension);
    // On entry the name is the file to preselect, on success the chosen one; cancelling leaves it
    // as it was.
    if (!fileName.isEmpty())
        dialog.selectFile(fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    return AcceptChosenProjectFile(registry, dialog.selectedFiles().constFirst(), fileName);
}

bool AcceptChosenProjectFile(Registry &registry, const QString &chosen, QString &fileName)
{
    const QString system = Quoted(QStringLiteral("ScopixOPC"));
    // All the negative codes lead to the same box, whether the file could not be opened or has
    // another first line.
    if (CheckProjectFile(chosen) < 0) {
        Ask(QStringLiteral(" Ошибка !"),
            QStringLiteral("Файл ") + Quoted(chosen) +
                QStringLiteral(" не является файлом проекта системы ") + system,
            QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Critical);
        return false;
    }
    // Nothing is changed before this point, so a rejected file leaves the caller's name, the
    // stored folder and the chosen project alone.
    fileName = chosen;
    const QString folder = QFileInfo(chosen).absolutePath();
    RegKey key = registry.openKey(ProgramKeyPath, RegOpen::Create);
    // The folder is only a convenience for the next dialog; the project is accepted even if it
    // cannot be stored.
    if (key.isOpen())
        key.writeString(QStringLiteral("ChooseProjectInitialDir"), folder);
    // For /data/plant/main.sop the passport folder is /data/plant/Pasports. Both fields are set
    // together so that they belong to the same project.
    ChosenProjectState().passportFolder = folder + QStringLiteral("/Pasports");
    ChosenProjectState().projectFile = chosen;
    return true;
}

void RecentProjects::add(const QString &fileName)
{
    // Removing before prepending moves a known name up instead of listing it twice: adding C to A,
    // B, C gives C, A, B.
    m_names.removeAll(fileName);
    m_names.prepend(fileName);
    while (m_names.size() > MaxCount)
        m_names.removeLast();
}

bool LoadRecentProjects(Registry &registry, RecentProjects &list)
{
    const RegKey key = registry.openKey(ProgramKeyPath, RegOpen::ReadOnly);
    // No key means nothing has been saved yet, which counts as a successful load.
    if (!key.isOpen())
        return true;
    // The slots are read from the last to the first because add() puts each name on top; Project0
    // comes last and ends up first. The list is not cleared, so names it already holds slip below
    // the loaded ones.
    for (int i = RecentProjects::MaxCount - 1; i >= 0; --i) {
        const auto value = key.readString(RecentName(i));
        if (value.ok() && !value.value.isEmpty())
            list.add(value.value);
    }
    return true;
}

bool SaveRecentProjects(Registry &registry, const RecentProjects &list)
{
    RegKey key = registry.openKey(ProgramKeyPath, RegOpen::Create);
    if (!key.isOpen())
        return false;
    const QString defaultProject = GetDefaultProject(registry);
    bool ok = true;
    int slot = 0;
    for (const QString &name : list.names()) {
        // The default project uses up no slot: with A, D, B and D as the default, A goes to
        // Project0, B to Project1, and Project2 to Project4 are deleted.
        if (name == defaultProject)
            continue;
        // The write stands to the left of ok so that one failure does not stop the remaining names
        // from being written.
        ok = key.writeString(RecentName(slot++), name) && ok;
    }
    for (; slot < RecentProjects::MaxCount; ++slot)
        ok = key.deleteValue(RecentName(slot)) && ok;
    return ok;
}

QString DesktopDataHome()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

bool RegisterProjectFileType(Registry &registry, const QString &exe)
{
    struct Value
    {
        QString key;
        QString text;
    };
    const Value values[] = {
        {QStringLiteral("\\.sop"), QStringLiteral("ScopixOPC")},
        {QStringLiteral("\\ScopixOPC"), QStringLiteral("ScopixOPC-")},
        // Both quoted: a path with blanks stays one argument.
        {QStringLiteral("\\ScopixOPC\\Shell\\Open\\Command"),
         Quoted(exe) + QStringLiteral(" \"%1\"")},
        {QStringLiteral("\\ScopixOPC\\DefaultIcon"), exe + QStringLiteral(", 1")},
    };
    bool ok = true;
    for (const Value &v : values) {
        RegKey key = registry.openKey(v.key, RegOpen::Create, RegHive::ClassesRoot);
        // Each value has a key of its own, and a key that fails only turns the result false while
        // the loop goes on.
        ok = key.isOpen() && key.writeString(QString(), v.text) && ok;
    }

    const QString home = DesktopDataHome();
    // Without a data folder there is nowhere to put the two files; the registry values above are
    // already written by then.
    if (home.isEmpty())
        return false;
    // %f hands the launcher's file over as one argument, blanks and all.
    const QByteArray desktop = QStringLiteral("[Desktop Entry]\n"
                                              "Type=Application\n"
                                              "Name=ScopixOPC\n"
                                              "Exec=%1 %f\n"
                                              "MimeType=%2;\n"
                                              "Terminal=false\n"
                                              "NoDisplay=true\n")
                                   .arg(DesktopExecArgument(exe), MimeType)
                                   .toUtf8();
    // The glob ties the extension to the type that the desktop entry lists under MimeType, so both
    // texts must use the same type name.
    const QByteArray mime =
        QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
            "  <mime-type type=\"%1\">\n"
            "    <comment>ScopixOPC project</comment>\n"
            "    <glob pattern=\"*.sop\"/>\n"
            "  </mime-type>\n"
            "</mime-info>\n")
            .arg(MimeType)
            .toUtf8();
    bool desktopChanged = false;
    bool mimeChanged = false;
    // The call comes before ok, so the MIME file is still attempted after an earlier failure and
    // the result covers all the steps.
    ok = WriteIfChanged(home + QStringLiteral("/applications/") + DesktopFileName, desktop,
                        &desktopChanged) &&
         ok;
    ok = WriteIfChanged(home + QStringLiteral("/mime/packages/") + MimeFileName, mime,
                        &mimeChanged) &&
         ok;
    // The desktop's caches pick the new files up; best effort, fixed arguments.
    if (mimeChanged) {
        // A tool that is not installed does not count as a failure, and the detached start does
        // not hold up the program.
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
        if (!tool.isEmpty())
            QProcess::startDetached(tool, {home + QStringLiteral("/mime")});
    }
    if (desktopChanged) {
        const QString tool =
            QStandardPaths::findExecutable(QStringLiteral("update-desktop-database"));
        if (!tool.isEmpty())
            QProcess::startDetached(tool, {home + QStringLiteral("/applications")});
    }
    return ok;
}

} // namespace scopix
