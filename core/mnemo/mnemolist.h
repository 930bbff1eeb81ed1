#pragma once

// The mnemo list file Scopix/Mnemos/MnemoList.xml: the project's tree of
// branches and mnemos, each mnemo with the header fields the tree needs and its
// passport list. Reading hands the tree to a sink (the project tree); a list
// that is missing or unusable is rebuilt from the mnemo files of the folder.

#include "sxclasses.h"

#include <QDomDocument>
#include <QDomElement>
#include <QSet>
#include <QString>
#include <QUuid>

namespace scopix {

struct TMnemoListEntry
{
    QUuid ID;
    QString FileName; // full path; the list's ID is its name without extension
    QString Name;
    QString Comments;
    bool Engineering = false;
    bool PopUp = false;
    bool AutoLoad = false;
    TParamAddrList ParamList;
};

// Receives what the list holds. Node handles are the sink's own; the root is
// MnemoTreeRoot.
class TMnemoTreeSink
{
public:
    virtual ~TMnemoTreeSink() = default;
    // The mnemo list and the tree emptied; a root node with the project's name.
    virtual void Clear(const QString &projectName) = 0;
    // A folder node under parent; its handle.
    virtual int AddBranch(int parent, const QString &name) = 0;
    // A mnemo appended to the mnemo list (unloaded) and its node under parent.
    virtual void AddMnemo(int parent, const TMnemoListEntry &entry) = 0;
};
constexpr int MnemoTreeRoot = 0;

struct TNodeImages
{
    int image;
    int selected;
    friend bool operator==(const TNodeImages &, const TNodeImages &) = default;
};
constexpr TNodeImages RootNodeImages{0, 1};
constexpr TNodeImages BranchNodeImages{2, 3};
TNodeImages MnemoNodeImages(bool engineering, bool popUp);

class TMnemoListFile
{
public:
    static const QString ListFileName; // "MnemoList.xml"

    // <folder of the project file>/Scopix/Mnemos, matching existing folders in any case.
    static QString MnemoFolder(const QString &projectFile);

    struct Result
    {
        QString fileName;
        bool rebuilt = false;
        bool written = false; // the rebuilt list reached the file
    };
    // Fills the sink from the list, rebuilding it when it is missing, empty,
    // foreign or malformed. A malformed one is reported; a list with content is
    // copied to "MnemoList.~xml" before it is overwritten.
    static Result LoadMnemoList(const QString &projectFile, const QString &projectName,
                                TMnemoTreeSink &sink);

    // doc becomes a list of every mnemo file of folder, all under the root.
    static void BuildMnemoListFromFolder(const QString &folder, QDomDocument &doc);
    // Mnemo files of folder whose GUID is not in held go under the root; held grows.
    static void AddUnlistedMnemos(const QString &folder, QSet<QUuid> &held, TMnemoTreeSink &sink);
    // The children of node under treeNode, recursively; held as above.
    static void LoadMnemoListBranch(const QDomElement &node, int treeNode, const QString &folder,
                                    QSet<QUuid> &held, TMnemoTreeSink &sink);

    // The elements as the list stores them, for the tree's writer too.
    static QDomElement AppendBranch(QDomElement parent, const QString &name);
    static void AppendMnemo(QDomElement parent, const TMnemoListEntry &entry);
    // The mnemo files' own header as a list entry; false when it cannot be read.
    static bool ReadEntryFromMnemoFile(const QString &fileName, TMnemoListEntry &entry);
};

} // namespace scopix
