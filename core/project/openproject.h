#pragma once

// The project open in the program, as a plain object: its file, name and
// passport folder, the user who opened it, the adjust-mode flag, its options,
// view settings and tree, its mnemos, the current one and which of them is
// reading its objects. One per process; the main window fills it while opening
// and closing, the host services answer from it.

#include "mnemo.h"
#include "projectsettings.h"
#include "projecttreemodel.h"

#include <QString>
#include <QUuid>

#include <optional>

class QWidget;

namespace scopix {

class TOpenProject
{
public:
    TOpenProject() = default;
    TOpenProject(const TOpenProject &) = delete;
    TOpenProject &operator=(const TOpenProject &) = delete;

    QString FileName; // empty while no project is open
    QString Name;
    QString PassportFolder;
    QString UserName;
    bool AdjustMode = false;

    // Kept from one opening to the next: a key missing from the next project
    // keeps the value of the one before.
    TProjectOptions Options;
    // Settings.xml of the open project, over the start-up's shared document.
    TViewSettings ViewSettings;
    // The whole tree of mnemos; the main window is its host while it lives.
    TProjectTreeModel Tree;

    // The folder of the project file; empty without one.
    QString Folder() const;

    // The mnemo shown in the main window; nullptr when none is.
    TMnemo *Current = nullptr;

    // The mnemos of the project; the main window owns the list and gives it here.
    void SetMnemos(TMnemoList *mnemos) { m_mnemos = mnemos; }
    TMnemoList *Mnemos() const { return m_mnemos; }
    // Handed to every mnemo of the project: set while a mnemo reads its objects.
    TMnemoLoadMark &LoadMark() { return m_loadMark; }
    TMnemo *LoadingMnemo() const { return m_loadMark.Mnemo; }

    // The mnemo whose list holds the control's object, whether the control is
    // shown or detached (a member of a hidden group).
    TMnemo *MnemoOfControl(const QWidget *control) const;
    // The object's GUID in its mnemo; nullopt for a control of no mnemo.
    std::optional<QUuid> ObjectGUID(const QWidget *control) const;
    // Whether the control belongs to the mnemo being read right now (made by
    // it, or already in its list).
    bool IsLoadingControl(const QWidget *control) const;
    // Adds the text to the load errors of the mnemo being read, when the
    // control is one of it; false otherwise.
    bool AddLoadError(const QWidget *control, const QString &text);

    // The loaded mnemo that is this widget's GUID; null for any other widget.
    QUuid LoadedMnemoID(const QWidget *widget) const;

    // Lookups by mnemo GUID. The tree knows every mnemo; a mnemo of the list
    // answers with its header as it is now. A GUID the tree does not know
    // gives NoSuchMnemo for the texts.
    static const QString NoSuchMnemo;
    QString MnemoName(const QUuid &id) const;
    QString MnemoComments(const QUuid &id) const;
    // The branches from below the root, "\\"-separated, then the name.
    QString FullMnemoName(const QUuid &id) const;
    bool MnemoExists(const QUuid &id) const;
    bool IsMnemoVisible(const QUuid &id) const;
    bool IsPopUpMnemo(const QUuid &id) const;
    // Owned by the mnemo; nullptr unless the tree and the list both hold it.
    TParamAddrList *MnParamAddrList(const QUuid &id) const;
    // The neighbours among the mnemos the tree shows now; null at the ends and
    // for a mnemo it does not show.
    QUuid PrevMnemo(const QUuid &id) const;
    QUuid NextMnemo(const QUuid &id) const;

    // Names, folder, user, mode, current mnemo and tree as with no project
    // (tests start afresh). The options stay, as between two openings.
    void Reset();

private:
    const TTreeNode *MnemoNode(const QUuid &id) const;
    TMnemo *ListedMnemo(const QUuid &id) const;
    QList<TTreeNode *> ShownMnemoNodes() const;

    TMnemoList *m_mnemos = nullptr;
    TMnemoLoadMark m_loadMark;
};

TOpenProject &OpenProject();

} // namespace scopix
