/*
 * Writes the boiler house scheme file and places the viewer objects that show it on a mnemo. One
 * SchemeHost, made on first use, answers the package's questions about the project.
 * LoadSchemeWrapClass must succeed before AddViewers gets a non-empty list, because AddViewers
 * looks the class up in the working class list. SetSchemeProjectFile changes the path the host
 * gives out, so it belongs before any step that has to resolve a relative scheme name.
 */
#include "demoscheme.h"

#include "demoproject.h"

#include "mnemobind.h"
#include "mnemoobject.h"
#include "moclasses.h"
#include "savefile.h"
#include "sxcontrol.h"
#include "sxhostintf.h"
#include "sxutils.h"

#include <QDir>
#include <QWidget>

using namespace scopix;

namespace scopix::demo {

namespace {

// LoadSchemeWrapClass registers the class under this identity and AddViewers finds it by the same
// one, so both must keep using this constant.
constexpr QUuid SchemeWrapClassID = sx::Guid("{0E6680F6-E1FC-4C07-9FA4-7A63D239E2F4}");

// The services the package asks for: only the project file is answered; no
// mnemo is loading, so a scheme that cannot be opened would show a box.
class SchemeHost : public TSXControl,
                   public ISXOpenDialog,
                   public ISXProjectInfo,
                   public ISXMnemoLoadErrors,
                   public ISXTransparency
{
public:
    SchemeHost()
    {
        addInterface<ISXOpenDialog>(this);
        addInterface<ISXProjectInfo>(this);
        addInterface<ISXMnemoLoadErrors>(this);
        addInterface<ISXTransparency>(this);
    }
    // Queries go to TSXControl's lookup, so an interface has to be added in the constructor to be
    // found; inheriting from it is not enough.
    int QueryInterface(const QUuid &iid, void **obj) override
    {
        return TSXControl::QueryInterface(iid, obj);
    }

    // Empty until SetSchemeProjectFile is called. The getters read it at each call, so a new path
    // counts from the next query on.
    QString projectFile;

    bool SelectFile(QString &, const QString &, const QString &, const QString &) override
    {
        return false; // demogen chooses no files
    }
    bool SelectImage(QString &, const QString &, const QString &, const QString &) override
    {
        return false; // demogen chooses no pictures
    }
    void GetProjectFileName(QString &Name) override { Name = projectFile; }
    void GetProjectName(QString &Name) override { Name.clear(); }
    void GetProjectFolder(QString &Folder) override
    {
        // absolutePath() drops the file name and leaves no slash at the end, so one is added:
        // /work/Demo.sop gives /work/.
        Folder = QFileInfo(projectFile).absolutePath() + QLatin1Char('/');
    }
    TColor GetAlarmColor(std::uint8_t) override { return 0; }
    bool IsMnemoLoading(QWidget *) override { return false; }
    bool AddMnemoLoadError(QWidget *, const QString &) override { return false; }
    bool GetCurrentAlphaBlend() override { return false; }
    std::uint8_t GetCurrentAlphaBlendValue() override { return 255; }
};

// The package keeps the services for its life.
SchemeHost &Host()
{
    // Built at the first call, so SetSchemeProjectFile and LoadSchemeWrapClass share one object
    // whichever of them runs first.
    static SchemeHost host;
    return host;
}

// The result is false in every case, so a caller can store the text and leave in one return
// statement. A null error just drops the text.
bool Fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// A boiler house: boiler with burner, pump, tank and the pipes between them.
const char SchemeText[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- The demo's boiler house, drawn for the scheme viewer. -->
<scheme version="1" width="720" height="420" background="#f4f7fb">
  <text x="20" y="34" size="20" color="#1e3a5f">Котельная: тепловая схема</text>
  <group dx="60" dy="80">
    <rect x="0" y="0" width="160" height="220" stroke="#1e3a5f" stroke-width="3" fill="#dfe8f3"/>
    <rect x="20" y="150" width="120" height="50" stroke="#a04010" stroke-width="2" fill="#f0a060"/>
    <polyline points="40,150 55,120 70,150 85,115 100,150 115,125 120,150" stroke="#d03010" stroke-width="2" fill="#ffd040" closed="1"/>
    <text x="40" y="40" size="16">Котёл</text>
    <text x="34" y="190" size="13">Горелка</text>
  </group>
  <polyline points="220,110 400,110" stroke="#d03010" stroke-width="6"/>
  <polyline points="400,250 220,250" stroke="#1e60c0" stroke-width="6"/>
  <group dx="400" dy="60">
    <rect x="0" y="0" width="120" height="230" stroke="#1e3a5f" stroke-width="3" fill="#e8eef5"/>
    <text x="22" y="30" size="14">Потребитель</text>
    <line x1="20" y1="60" x2="100" y2="60" stroke="#d03010" stroke-width="2"/>
    <line x1="20" y1="100" x2="100" y2="100" stroke="#d03010" stroke-width="2"/>
    <line x1="20" y1="140" x2="100" y2="140" stroke="#1e60c0" stroke-width="2"/>
    <line x1="20" y1="180" x2="100" y2="180" stroke="#1e60c0" stroke-width="2"/>
  </group>
  <group dx="350" dy="250">
    <ellipse cx="0" cy="0" rx="26" ry="26" stroke="#1e3a5f" stroke-width="3" fill="#ffffff"/>
    <polyline points="-12,-14 16,0 -12,14" stroke="#1e3a5f" stroke-width="2" fill="#1e60c0" closed="1"/>
    <text x="-24" y="50" size="14">Насос</text>
  </group>
  <group dx="580" dy="200">
    <rect x="0" y="0" width="90" height="150" stroke="#1e3a5f" stroke-width="3" fill="#ffffff"/>
    <rect x="3" y="60" width="84" height="87" stroke="none" fill="#7fb2e5"/>
    <text x="4" y="-10" size="14">Бак подпитки</text>
  </group>
  <polyline points="580,320 560,320 560,250 520,250" stroke="#1e60c0" stroke-width="4"/>
  <text x="228" y="100" size="11" color="#d03010">прямая, 95 °C</text>
  <text x="228" y="240" size="11" color="#1e60c0">обратная, 70 °C</text>
</scheme>
)";

} // namespace

void SetSchemeProjectFile(const QString &projectFile)
{
    Host().projectFile = projectFile;
}

bool LoadSchemeWrapClass(const QString &packageFolder, QString *error)
{
    // Only this package gets the host: the others register without one.
    return LoadPackageClass(
        packageFolder,
        {SchemeWrapClassID, QStringLiteral("TSchemeWrap"), QStringLiteral("Modus Viewer"),
         QStringLiteral("Просмотрщик файлов формата Modus"), QStringLiteral("SchemeWrap.bpl")},
        &Host(), error);
}

bool WriteSchemeFile(const QString &folder, QString *error)
{
    const QString fileName = QDir(folder).filePath(SchemeFile);
    // SchemeFile has a folder part, so the parent must exist before the save: for folder demo this
    // makes demo/Schemes, and demo too if needed. A folder that already exists counts as success.
    if (!QDir().mkpath(QFileInfo(fileName).absolutePath()))
        return Fail(error, QStringLiteral("Cannot create the folder of %1").arg(fileName));
    QString saveError;
    // sizeof counts the zero that ends the literal, and the 1 taken off keeps that byte out of the
    // file. The XML header promises UTF-8, so the literal must be compiled as UTF-8.
    if (!scopix::SaveFileAtomically(fileName, QByteArray(SchemeText, sizeof SchemeText - 1),
                                    &saveError))
        return Fail(error, saveError);
    return true;
}

bool AddViewers(scopix::TMnemoObjectsHost &host, const QList<Viewer> &viewers, QString *error)
{
    // Tested before the class lookup, so a mnemo without viewers succeeds even when SchemeWrap is
    // not loaded.
    if (viewers.isEmpty())
        return true;
    scopix::TMOClass *cls = scopix::WorkingMOClassList().FindByID(SchemeWrapClassID);
    // The list can hold an entry whose ClassRef is still null, so finding the entry alone does not
    // prove that objects can be made from it.
    if (!cls || !cls->ClassRef)
        return Fail(error, QStringLiteral("the SchemeWrap class is not loaded"));
    for (const Viewer &v : viewers) {
        QWidget *c = PlaceObject(host, *cls, v.id, v.name, QRect(v.left, v.top, v.width, v.height))
                         .Control();
        // The properties are set by name. Qt turns a name the class does not declare into a
        // dynamic property without an error, so these spellings must match the class exactly.
        c->setProperty("SDE_StatusVisible", v.statusVisible);
        c->setProperty("SDE_ToolbarVisible", v.toolbarVisible);
        c->setProperty("SDE_FileName", v.fileName);
    }
    return true;
}

} // namespace scopix::demo
