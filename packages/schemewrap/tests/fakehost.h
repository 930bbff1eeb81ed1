#pragma once

// A host object that answers the four services the package asks for, any of
// which a test can leave out; it records what it was asked and lets a test say
// whether a mnemo is loading, where the project file is and what file is chosen.

#include "sxcontrol.h"
#include "sxhostintf.h"

#include <QList>
#include <QStringList>

class FakeHost : public TSXControl,
                 public ISXOpenDialog,
                 public ISXProjectInfo,
                 public ISXMnemoLoadErrors,
                 public ISXTransparency
{
public:
    enum Service { OpenDialog, ProjectInfo, MnemoLoadErrors, Transparency };

    explicit FakeHost(QList<Service> missing = {})
    {
        if (!missing.contains(OpenDialog))
            addInterface<ISXOpenDialog>(this);
        if (!missing.contains(ProjectInfo))
            addInterface<ISXProjectInfo>(this);
        if (!missing.contains(MnemoLoadErrors))
            addInterface<ISXMnemoLoadErrors>(this);
        if (!missing.contains(Transparency))
            addInterface<ISXTransparency>(this);
    }

    int QueryInterface(const QUuid &iid, void **obj) override
    {
        asked.append(iid);
        return TSXControl::QueryInterface(iid, obj);
    }

    QList<QUuid> asked;

    QString projectFile;
    bool loading = false;
    QStringList loadErrors;
    // Empty: the selection is cancelled.
    QString chosenFile;
    QStringList selectCalls;
    bool alphaBlend = false;
    std::uint8_t alphaBlendValue = 255;

    // ISXOpenDialog
    bool SelectFile(QString &FileName, const QString &Filter, const QString &Title,
                    const QString &InitialDir) override
    {
        selectCalls << QStringLiteral("%1|%2|%3|%4").arg(FileName, Filter, Title, InitialDir);
        if (chosenFile.isEmpty())
            return false;
        FileName = chosenFile;
        return true;
    }
    bool SelectImage(QString &, const QString &, const QString &, const QString &) override
    {
        return false;
    }
    // ISXProjectInfo
    void GetProjectFileName(QString &Name) override { Name = projectFile; }
    void GetProjectName(QString &Name) override { Name = QStringLiteral("Test"); }
    void GetProjectFolder(QString &Folder) override { Folder.clear(); }
    TColor GetAlarmColor(std::uint8_t) override { return 0; }
    // ISXMnemoLoadErrors
    bool IsMnemoLoading(QWidget *) override { return loading; }
    bool AddMnemoLoadError(QWidget *, const QString &Text) override
    {
        if (!loading)
            return false;
        loadErrors << Text;
        return true;
    }
    // ISXTransparency
    bool GetCurrentAlphaBlend() override { return alphaBlend; }
    std::uint8_t GetCurrentAlphaBlendValue() override { return alphaBlendValue; }
};
