#pragma once

// The host object of the packages' tests: it answers the services the packages
// ask for, any of which a test can refuse, records what it was asked and plays
// the user's picks in the host's choices; nothing picked: the choice is cancelled.

#include "sxcontrol.h"
#include "sxhostnull.h"

#include <QList>
#include <QStringList>

#include <map>
#include <optional>
#include <utility>
#include <vector>

class FakeHost : public TSXControl,
                 public NullMnemoDialog,
                 public NullColorDialog,
                 public NullFontDialog,
                 public NullPasspSel,
                 public NullProjectInfo,
                 public NullPasspWrite,
                 public NullOpenDialog,
                 public NullEvents,
                 public NullGardex,
                 public NullMnemoLoadErrors,
                 public NullTransparency,
                 public NullMnemoObjectInformation,
                 public NullExtensionsSettings,
                 public NullAlarms
{
public:
    // Refused: the GUIDs the host answers with E_NOINTERFACE.
    explicit FakeHost(QList<QUuid> refused = {}) : m_refused(std::move(refused))
    {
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
        addInterface<ISXAlarms>(this);
    }

    int QueryInterface(const QUuid &iid, void **obj) override
    {
        asked.append(iid);
        if (m_refused.contains(iid)) {
            *obj = nullptr;
            return sx::E_NOINTERFACE;
        }
        return TSXControl::QueryInterface(iid, obj);
    }

    QList<QUuid> asked;

    // ISXProjectInfo
    QString projectFolder = QStringLiteral("/projects/one/");
    QString projectFile;
    void GetProjectFileName(QString &Name) override { Name = projectFile; }
    void GetProjectName(QString &Name) override { Name = QStringLiteral("project"); }
    void GetProjectFolder(QString &Folder) override { Folder = projectFolder; }

    // ISXEvents: the groups opened, "name|description".
    QStringList openedGroups;
    int groupHandle = 17;
    int OpenUserEventsGroup(const QString &Name, const QString &Description) override
    {
        openedGroups << Name + '|' + Description;
        return groupHandle;
    }

    // ISXGardex: every action allowed.
    bool GardexCheckAction(const QString &, int) override { return true; }

    // ISXColorDialog: the colour each choice started at.
    std::optional<TColor> pickedColor;
    QList<TColor> colorStarts;
    bool SelectColor(TColor &Color) override
    {
        colorStarts << Color;
        if (!pickedColor)
            return false;
        Color = *pickedColor;
        return true;
    }

    // ISXOpenDialog: the arguments of each choice, "name|filter|title|folder".
    QString chosenFile; // empty: cancelled
    QStringList selectCalls;
    std::optional<QString> pickedImage;
    QStringList imageRequests;
    bool SelectFile(QString &FileName, const QString &Filter, const QString &Title,
                    const QString &InitialDir) override
    {
        selectCalls << FileName + '|' + Filter + '|' + Title + '|' + InitialDir;
        if (chosenFile.isEmpty())
            return false;
        FileName = chosenFile;
        return true;
    }
    bool SelectImage(QString &FileName, const QString &Filter, const QString &Title,
                     const QString &InitialDir) override
    {
        imageRequests << FileName + '|' + Filter + '|' + Title + '|' + InitialDir;
        if (!pickedImage)
            return false;
        FileName = *pickedImage;
        return true;
    }

    // ISXPasspSel: what the host knows of passports, by number; the
    // information windows asked for.
    std::optional<TPasspHead> pickedPassp;
    int selections = 0;
    std::map<int, TPasspInfo> infos;
    QList<TPasspHead> infoShown;
    TPasspHeadPtrList *SelectPassp(std::uint8_t, const TPasspHead *, bool, int) override
    {
        ++selections;
        m_picked.Clear();
        if (pickedPassp)
            m_picked.Add(*pickedPassp);
        return &m_picked;
    }
    bool GetPasspInfo(const TPasspHead &Head, TPasspInfo *Info) override
    {
        const auto it = infos.find(Head.passpID());
        if (!Info || it == infos.end())
            return false;
        *Info = it->second;
        return true;
    }
    void ShowPasspInfo(const TPasspHead *Head, int, int) override
    {
        infoShown.append(Head ? *Head : TPasspHead{});
    }

    // ISXMnemoLoadErrors: errors are taken only while a mnemo is loading.
    bool loading = false;
    QStringList loadErrors;
    bool IsMnemoLoading(QWidget *) override { return loading; }
    bool AddMnemoLoadError(QWidget *, const QString &Text) override
    {
        if (!loading)
            return false;
        loadErrors << Text;
        return true;
    }

    // ISXTransparency
    bool alphaBlend = false;
    std::uint8_t alphaBlendValue = 255;
    bool GetCurrentAlphaBlend() override { return alphaBlend; }
    std::uint8_t GetCurrentAlphaBlendValue() override { return alphaBlendValue; }

    // ISXAlarms: alarm states by passport number; CheckBackAlarm calls in order.
    std::map<int, TAlarmState> alarms;
    std::vector<std::pair<int, int>> checkedBack;
    bool GetAlarm(const TPasspHead &Head, TAlarmState &State) override
    {
        const auto it = alarms.find(Head.passpID());
        if (it == alarms.end())
            return false;
        State = it->second;
        return true;
    }
    int CheckBackAlarm(const TPasspHead &Head, int Value) override
    {
        checkedBack.emplace_back(Head.passpID(), Value);
        return 0;
    }

private:
    QList<QUuid> m_refused;
    TPasspHeadPtrList m_picked;
};
