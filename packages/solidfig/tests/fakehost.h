/*
 * Stands in for the host in tests: one object implements the services, hands them out through
 * QueryInterface and gives fixed or test-set answers. The constructor registers each interface
 * with the TSXControl base; a query is first logged, then refused or passed to that base. Tests
 * steer it through the public fields, such as projectFolder, colourChosen and chosenImage, and
 * read the logs asked, openedGroups, infoShown and imageTitles afterwards. The logs only grow, so
 * a test that needs a fresh count clears them itself or makes a new host.
 */
#pragma once

// A host object that answers the thirteen services the package asks for, any
// of which a test can refuse, and records what it was asked.

#include "sxcontrol.h"
#include "sxhostnull.h"

#include <QDomElement>
#include <QList>
#include <QStringList>

// NullPasspSel supplies the passport selection service, of which only ShowPasspInfo is overridden
// here; the other twelve services are implemented in this class directly.
class FakeHost : public TSXControl,
                 public ISXMnemoDialog,
                 public ISXColorDialog,
                 public ISXFontDialog,
                 public NullPasspSel,
                 public ISXProjectInfo,
                 public ISXPasspWrite,
                 public ISXOpenDialog,
                 public ISXEvents,
                 public ISXGardex,
                 public ISXMnemoLoadErrors,
                 public ISXTransparency,
                 public ISXMnemoObjectInformation,
                 public ISXExtensionsSettings
{
public:
    // Refused: the GUIDs the host answers with E_NOINTERFACE.
    explicit FakeHost(QList<QUuid> refused = {}) : m_refused(std::move(refused))
    {
        // One registration per interface base. Each base is a separate subobject with its own
        // address, and the package casts the void pointer it receives straight to the interface
        // type, so the interface must be named explicitly. A service added to QueryHostServices
        // needs a base and a line here too, or the query fails.
        addInterface<ISXMnemoDialog>(this);
        addInterface<ISXColorDialog>(this);
        addInterface<ISXFontDialog>(this);
        addInterface<ISXPasspSel>(this);
        addInterface<ISXProjectInfo>(this);
        addInterface<ISXPasspWrite>(this);
        addInterface<ISXOpenDialog>(this);
        addInterface<ISXEvents>(this);
        addInterface<ISXGardex>(this);
        addInterface<ISXMnemoLoadErrors>(this);
        addInterface<ISXTransparency>(this);
        addInterface<ISXMnemoObjectInformation>(this);
        addInterface<ISXExtensionsSettings>(this);
    }

    int QueryInterface(const QUuid &iid, void **obj) override
    {
        // Logged before the refusal check, so a refused GUID is in the list as well: with the
        // third service refused, QueryHostServices leaves three entries.
        asked.append(iid);
        if (m_refused.contains(iid)) {
            *obj = nullptr;
            // Both the null pointer and the code signal the refusal; the package accepts a service
            // only with S_OK and a pointer that is not null.
            return sx::E_NOINTERFACE;
        }
        return TSXControl::QueryInterface(iid, obj);
    }

    // The queried GUIDs in call order, repeats included.
    QList<QUuid> asked;
    // Ends with a slash because ModelFolder appends to it directly, giving
    // "/projects/one/Scopix/GLScene/".
    QString projectFolder = QStringLiteral("/projects/one/");
    QStringList openedGroups; // "name|description"
    // Returned for each opened group. It differs from 0, the initial DebugGroupHandle, so a stored
    // handle can be told from an unset one.
    int groupHandle = 17;
    QList<TPasspHead> infoShown;
    // The answers of the colour and picture dialogs.
    bool colourChosen = false;
    // Handed out only while colourChosen is true.
    TColor colour = 0;
    // Empty means that the picture dialog was cancelled.
    QString chosenImage;
    QStringList imageTitles;

    // ISXProjectInfo
    void GetProjectFileName(QString &Name) override { Name = projectFolder + "project.scp"; }
    void GetProjectName(QString &Name) override { Name = QStringLiteral("project"); }
    void GetProjectFolder(QString &Folder) override { Folder = projectFolder; }
    TColor GetAlarmColor(std::uint8_t) override { return 0; }
    // ISXEvents
    int OpenUserEventsGroup(const QString &Name, const QString &Description) override
    {
        openedGroups << Name + '|' + Description;
        return groupHandle;
    }
    // The event calls from here on record nothing and report 0 or false.
    int AddEventToDisControlGroup(const QString &) override { return 0; }
    int AddEventToAnalogControlGroup(const QString &) override { return 0; }
    int AddToUserEventsGroup(int, const QString &) override { return 0; }
    bool ClearUserEventsGroup(int) override { return false; }
    bool SelectEventsGroup(int) override { return false; }
    int AddEvent(int, const QString &, const QString &, int, int) override { return 0; }
    int AddAlarm(int, const QString &, const QString &, QUuid &, int, int) override { return 0; }
    int AckAlarm(const QUuid &, const QString &, int, int) override { return 0; }
    int AddEventToDisControlGroupUsr(const QString &, const QString &) override { return 0; }
    int AddEventToAnalogControlGroupUsr(const QString &, const QString &) override { return 0; }
    // ISXMnemoDialog
    bool SelectMnemo(QUuid &) override { return false; }
    // Output parameters are left as the caller passed them, here and in the other empty bodies.
    void GetMnemoName(const QUuid &, QString &) override {}
    void GetMnemoComments(const QUuid &, QString &) override {}
    bool MnemoExists(const QUuid &) override { return false; }
    void ParentMnemoID(QWidget *, QUuid &) override {}
    void GoToMnemo(const QUuid &) override {}
    void GetPrevMnemo(const QUuid &, QUuid &) override {}
    void GetNextMnemo(const QUuid &, QUuid &) override {}
    void GetCurrentMnemoID(QUuid &) override {}
    TParamAddrList *GetMnParamAddrList(const QUuid &) override { return nullptr; }
    bool IsPopUpMnemo(const QUuid &) override { return false; }
    void ClosePopUpMnemo(const QUuid &) override {}
    void CloseAllPopUpMnemosExcept(const QUuid &) override {}
    void GetFullMnemoName(const QUuid &, QString &) override {}
    bool IsMnemoVisible(const QUuid &) override { return false; }
    // ISXColorDialog, ISXFontDialog, ISXOpenDialog
    bool SelectColor(TColor &Color) override
    {
        // A cancelled choice leaves the caller's colour untouched.
        if (!colourChosen)
            return false;
        Color = colour;
        return true;
    }
    bool SelectFont(QFont &) override { return false; }
    bool SelectFontNoEffects(QFont &) override { return false; }
    bool SelectFile(QString &, const QString &, const QString &, const QString &) override
    {
        return false;
    }
    bool SelectImage(QString &FileName, const QString &, const QString &Title,
                     const QString &) override
    {
        // The title is kept even when the dialog counts as cancelled. FileName is overwritten in
        // that case too, with the empty text.
        imageTitles << Title;
        FileName = chosenImage;
        return !chosenImage.isEmpty();
    }
    // ISXPasspWrite
    bool WritePassport(PPassp, QString &) override { return false; }
    bool WritePasspWOPM(PPassp, QString &) override { return false; }
    bool WritePassportFromThread(PPassp) override { return false; }
    // ISXGardex
    void GardexGetUserName(QString &) override {}
    void GardexGetBaseUserName(QString &) override {}
    // Grants any action, so code behind a permission check runs in tests.
    bool GardexCheckAction(const QString &, int) override { return true; }
    void GardexSetupDialog() override {}
    bool GardexRegisterAction(const QString &, const QString &) override { return false; }
    bool GardexChangeUser() override { return false; }
    bool GardexIsActionRegistered(const QString &) override { return false; }
    // ISXMnemoLoadErrors
    bool IsMnemoLoading(QWidget *) override { return false; }
    bool AddMnemoLoadError(QWidget *, const QString &) override { return false; }
    // ISXTransparency
    bool GetCurrentAlphaBlend() override { return false; }
    // 255 is fully opaque, in step with blending being off.
    std::uint8_t GetCurrentAlphaBlendValue() override { return 255; }
    // ISXMnemoObjectInformation, ISXExtensionsSettings
    void GetMnemoObjectGUID(QWidget *, QUuid &) override {}
    void GetSettingsXMLNodeIntf(const QString &, QDomElement &Node) override
    {
        // A null node: code that reads settings from it finds no attributes or children.
        Node = QDomElement();
    }
    // ISXPasspSel: nothing selectable; the information requests are kept.
    void ShowPasspInfo(const TPasspHead *Head, int, int) override
    {
        // A null head is stored as a default one, so the list still grows by one entry per call.
        infoShown.append(Head ? *Head : TPasspHead{});
    }

private:
    // Fixed at construction, so a refusal holds for the whole life of the host.
    QList<QUuid> m_refused;
};
