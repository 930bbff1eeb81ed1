#pragma once

// The address space of an OPC server as a tree of branches and leaves, read
// through the server's browse and item-properties interfaces.

#include "opcinterfaces.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace scopix::opcclient {
class TOPCClient;
}

namespace scopix {

// Images of the browser's image list.
enum : int {
    TagImageTopBranch = 1,
    TagImageBranch = 2,
    TagImageNumber = 4,
    TagImageBoolean = 5,
    TagImageOther = 6,
};

struct TTagNode
{
    QString Text;
    bool Branch = false;
    QString ItemID; // leaves: at most 250 characters
    int TypeCode = 0;
    int Image = TagImageOther;
    QString TypeText;
    std::vector<TTagNode> Children;
};

// Image and second-column text of a leaf of that type code.
int TagTypeImage(int typeCode);
QString TagTypeText(int typeCode, bool flat);
// The type groups of the browser's toggle buttons.
bool IsAnalogTagType(int typeCode);
bool IsBooleanTagType(int typeCode);

int CountLeaves(const std::vector<TTagNode> &nodes);

class TTagBrowse
{
public:
    // A server whose branches nest deeper than this is taken as looping.
    static constexpr int MaxDepth = 64;

    TTagBrowse(std::shared_ptr<scopix::opcda::IOPCBrowseServerAddressSpace> browse,
               std::shared_ptr<scopix::opcda::IOPCItemProperties> properties);

    // From the current position; false when the browse failed (the nodes
    // read before the fault stay in roots).
    bool BrowseHierarchical(std::vector<TTagNode> *roots);
    // Every item under one node "Device".
    bool BrowseFlat(std::vector<TTagNode> *roots);

private:
    bool browseLevel(std::vector<TTagNode> *into, int depth);
    void addLeaves(std::vector<TTagNode> *into);
    std::optional<int> hierarchicalTypeCode(const QString &itemId) const;
    int flatTypeCode(const QString &itemId) const;
    TTagNode leaf(const QString &name, const QString &itemId, int code, bool flat) const;

    std::shared_ptr<scopix::opcda::IOPCBrowseServerAddressSpace> m_browse;
    std::shared_ptr<scopix::opcda::IOPCItemProperties> m_properties;
};

// What the browser shows for a server.
struct TTagBrowseResult
{
    bool Connected = false;
    bool Ok = false; // connected and browsed
    std::vector<TTagNode> Roots;
};

// The header text of the browser for a server.
QString TagBrowserHeader(const QString &serverText);
// Connects for browsing (the log tells why when that fails), browses
// hierarchically unless the server is flat or the header names "LIMACO",
// and drops the connection.
TTagBrowseResult BrowseServerTags(scopix::opcclient::TOPCClient &client, const QString &serverText,
                                  QStringList *log);

} // namespace scopix
