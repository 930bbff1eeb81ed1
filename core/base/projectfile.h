#pragma once

// The project file ("*.sop"): its check and name, the default project, the
// recent projects and the file type registration.

#include <QString>
#include <QStringList>

class QWidget;

namespace scopix {

class Registry;

inline const QString ProjectFileHeader = QStringLiteral("ScopixOPC project file");
inline const QString ProjectFileExtension = QStringLiteral("sop");

// 0 a project file; -1 cannot be opened; -2 the first line is missing or not
// the header (compared with case; CR LF or LF); -4 an exception; -5 an empty name.
int CheckProjectFile(const QString &fileName);
// [Info] ProjectName; empty when missing or unreadable.
QString GetProjectName(const QString &fileName);

QString GetDefaultProject(Registry &registry);
bool SetDefaultProject(Registry &registry, const QString &fileName);

// The project chosen for the next opening and its passport folder.
struct ChosenProject
{
    QString projectFile;
    QString passportFolder; // the project's folder followed by "Pasports"
};
ChosenProject &ChosenProjectState();

// The open dialog for project files. On a file that is no project file the
// error box is shown and nothing changes.
bool ChooseProjectFile(Registry &registry, QWidget *owner, QString &fileName);
// The part after the dialog: checks the chosen file and takes it.
bool AcceptChosenProjectFile(Registry &registry, const QString &chosen, QString &fileName);

// At most five names, the most recent first.
class RecentProjects
{
public:
    static constexpr int MaxCount = 5;

    // Removes an equal name (with case) and puts this one on top; the oldest drops out.
    void add(const QString &fileName);
    void clear() { m_names.clear(); }
    const QStringList &names() const { return m_names; }

private:
    QStringList m_names;
};

// Values "Project0" ... "Project4" under the program key; "Project0" the most recent.
bool LoadRecentProjects(Registry &registry, RecentProjects &list);
// Writes the list in order, leaving out the default project; slots left over are
// cleared so that stale names do not come back.
bool SaveRecentProjects(Registry &registry, const RecentProjects &list);

// Where the desktop entry and MIME type go; $XDG_DATA_HOME, else ~/.local/share.
QString DesktopDataHome();
// The registry values of the file type plus a desktop entry and a MIME type
// for "*.sop", the file argument passed whole.
bool RegisterProjectFileType(Registry &registry, const QString &exe);

} // namespace scopix
