/*
 * Reads an OPC server's address space into a tree of plain nodes that stays usable after the
 * connection is gone. BrowseServerTags connects, picks the hierarchical or the flat walk and
 * returns the tree with two success flags. The hierarchical walk moves the server's single browse
 * position down and up, so its calls depend on order: names are resolved while the position is
 * still at their level. Each leaf gets a type code from the item's properties, and its image and
 * type text follow from that code.
 */
#include "tagbrowse.h"

#include "opcclient.h"

namespace scopix {

using namespace scopix::opcda;

namespace {

constexpr int MaxItemIDLength = 250;
constexpr int MaxLeafTextLength = 255;

// All names an enumerator gives.
QStringList ReadAll(IEnumString &names)
{
    QStringList out;
    for (;;) {
        QStringList batch;
        const HRESULT hr = names.Next(100, &batch);
        out += batch;
        // Anything but S_OK ends the list, and names read so far are kept even on a failure. For
        // 250 names the batches are 100, 100 and 50, the last with S_FALSE. The empty-batch test
        // stops a server that keeps answering S_OK with nothing.
        if (hr != S_OK || batch.isEmpty())
            return out;
    }
}

// The property 1 value of an item, when the server answers it.
std::optional<OpcVariant> CanonicalType(IOPCItemProperties &props, const QString &itemId)
{
    QList<OpcVariant> data;
    QList<HRESULT> errors;
    // Success is reported on two levels, for the call and for the single property, so both are
    // checked before the first value is read.
    if (Failed(props.GetItemProperties(itemId, {OPC_PROP_CDT}, &data, &errors)) ||
        errors.isEmpty() || Failed(errors.first()) || data.isEmpty())
        return std::nullopt;
    return data.first();
}

} // namespace

int TagTypeImage(int typeCode)
{
    if (IsAnalogTagType(typeCode))
        return TagImageNumber;
    if (IsBooleanTagType(typeCode))
        return TagImageBoolean;
    return TagImageOther;
}

bool IsAnalogTagType(int typeCode)
{
    // Codes 6 to 15 stay outside both ranges, so a string (8) or a boolean (11) is not analog.
    return (typeCode >= 2 && typeCode <= 5) || (typeCode >= 16 && typeCode <= 23);
}

bool IsBooleanTagType(int typeCode)
{
    return typeCode == 11;
}

QString TagTypeText(int typeCode, bool flat)
{
    switch (typeCode) {
    case 2:
        return QStringLiteral("2 byte signed int");
    case 3:
        return QStringLiteral("4 byte signed int");
    case 4:
        return QStringLiteral("4 byte real");
    case 5:
        return QStringLiteral("8 byte real");
    case 8:
        // In a flat list code 8 falls through to the unknown-type text at the end.
        if (!flat)
            return QStringLiteral("binary string");
        break;
    case 11:
        return QStringLiteral("boolean (0/-1)");
    case 16:
        return QStringLiteral("signed char");
    case 17:
        return QStringLiteral("unsigned char");
    case 18:
        return QStringLiteral("unsigned short");
    case 19:
        return QStringLiteral("unsigned long");
    case 20:
        return QStringLiteral("signed 64-bit int");
    case 21:
        return QStringLiteral("unsigned 64-bit int");
    case 22:
        return QStringLiteral("signed machine int");
    case 23:
        return QStringLiteral("unsigned machine int");
    default:
        break;
    }
    return QStringLiteral("неизвестный тип тега");
}

int CountLeaves(const std::vector<TTagNode> &nodes)
{
    int n = 0;
    // A branch adds only what its children hold: two leaves beside an empty branch give 2.
    for (const TTagNode &node : nodes)
        n += node.Branch ? CountLeaves(node.Children) : 1;
    return n;
}

TTagBrowse::TTagBrowse(std::shared_ptr<IOPCBrowseServerAddressSpace> browse,
                       std::shared_ptr<IOPCItemProperties> properties)
    : m_browse(std::move(browse)), m_properties(std::move(properties))
{
}

TTagNode TTagBrowse::leaf(const QString &name, const QString &itemId, int code, bool flat) const
{
    TTagNode node;
    node.Text = name.left(MaxLeafTextLength);
    node.ItemID = itemId.left(MaxItemIDLength);
    node.TypeCode = code;
    node.Image = TagTypeImage(code);
    node.TypeText = TagTypeText(code, flat);
    return node;
}

// The three outcomes differ for the caller: no value means there is no properties interface and
// the leaf is dropped, 0 means the server gave no type and the leaf is kept as unknown, and any
// other number is the type code.
std::optional<int> TTagBrowse::hierarchicalTypeCode(const QString &itemId) const
{
    if (!m_properties)
        return std::nullopt;
    const auto value = CanonicalType(*m_properties, itemId);
    if (!value)
        return 0;
    // The type may arrive as a word instead of a number: "double" becomes 5, for example. Any
    // other word becomes 13, which is shown as an unknown type.
    if (value->vt() == VT_BSTR) {
        const QString text = value->toString();
        if (text == QLatin1String("string"))
            return 8;
        if (text == QLatin1String("double"))
            return 5;
        if (text == QLatin1String("integer"))
            return 3;
        return 13;
    }
    return int(value->toInt64().value_or(0));
}

// Unlike the hierarchical variant, a missing properties interface gives 0 here, so the flat list
// still shows the tag.
int TTagBrowse::flatTypeCode(const QString &itemId) const
{
    if (!m_properties)
        return 0;
    const auto value = CanonicalType(*m_properties, itemId);
    // A value that is not a number counts as an unknown type.
    if (!value || value->vt() == VT_BSTR)
        return 0;
    return int(value->toInt64().value_or(0));
}

void TTagBrowse::addLeaves(std::vector<TTagNode> *into)
{
    std::unique_ptr<IEnumString> names;
    // A failure here is not passed on: the level simply gets no leaves and the walk continues with
    // its branches.
    if (Failed(m_browse->BrowseOPCItemIDs(OPC_LEAF, QStringLiteral("*"), VT_EMPTY, 0, &names)) ||
        !names)
        return;
    for (const QString &name : ReadAll(*names)) {
        QString itemId;
        if (Failed(m_browse->GetItemID(name, &itemId)) || itemId.isEmpty())
            continue;
        const auto code = hierarchicalTypeCode(itemId);
        if (!code)
            continue;
        into->push_back(leaf(name, itemId, *code, false));
    }
}

bool TTagBrowse::browseLevel(std::vector<TTagNode> *into, int depth)
{
    // The roots are depth 1, so levels 1 to 64 are read; level 65 returns false, which ends the
    // whole walk.
    if (depth > MaxDepth)
        return false;
    addLeaves(into);
    std::unique_ptr<IEnumString> names;
    const HRESULT hr =
        m_browse->BrowseOPCItemIDs(OPC_BRANCH, QStringLiteral("*"), VT_EMPTY, 0, &names);
    if ((hr != S_OK && hr != S_FALSE) || !names)
        return false;
    // S_FALSE means that there are no branches here, the normal end of a path and not an error.
    if (hr == S_FALSE)
        return true;
    // All names are collected before the loop moves the browse position.
    for (const QString &name : ReadAll(*names)) {
        TTagNode branch;
        branch.Text = name;
        branch.Branch = true;
        branch.Image = depth == 1 ? TagImageTopBranch : TagImageBranch;
        if (Failed(m_browse->ChangeBrowsePosition(OPC_BROWSE_DOWN, name))) {
            into->push_back(std::move(branch));
            return false;
        }
        const bool ok = browseLevel(&branch.Children, depth + 1);
        // Stored before ok is tested, so a partly read branch stays in the tree.
        into->push_back(std::move(branch));
        // Without a successful step up, the next sibling would be looked for inside this branch.
        // After a failed child no step up is tried, so the position stays where the walk stopped.
        if (!ok || Failed(m_browse->ChangeBrowsePosition(OPC_BROWSE_UP, QString())))
            return false;
    }
    return true;
}

bool TTagBrowse::BrowseHierarchical(std::vector<TTagNode> *roots)
{
    return browseLevel(roots, 1);
}

bool TTagBrowse::BrowseFlat(std::vector<TTagNode> *roots)
{
    std::unique_ptr<IEnumString> names;
    const HRESULT hr =
        m_browse->BrowseOPCItemIDs(OPC_FLAT, QStringLiteral("*"), VT_EMPTY, 0, &names);
    // S_FALSE is accepted, so an empty server gives a "Device" node without children and counts as
    // success.
    if ((hr != S_OK && hr != S_FALSE) || !names)
        return false;
    TTagNode device;
    device.Text = QStringLiteral("Device");
    device.Branch = true;
    device.Image = TagImageTopBranch;
    for (const QString &name : ReadAll(*names)) {
        QString itemId;
        if (Failed(m_browse->GetItemID(name, &itemId)) || itemId.isEmpty())
            continue;
        device.Children.push_back(leaf(name, itemId, flatTypeCode(itemId), true));
    }
    roots->push_back(std::move(device));
    return true;
}

QString TagBrowserHeader(const QString &serverText)
{
    return QStringLiteral("OPC-сервер:  ") + serverText;
}

TTagBrowseResult BrowseServerTags(scopix::opcclient::TOPCClient &client, const QString &serverText,
                                  QStringList *log)
{
    TTagBrowseResult result;
    // These pointers are local and let go of the interfaces on return; the result holds only
    // copied text and numbers.
    std::shared_ptr<IOPCServer> server;
    std::shared_ptr<IOPCBrowseServerAddressSpace> browse;
    std::shared_ptr<IOPCItemProperties> properties;
    OPCNAMESPACETYPE organization{};
    if (!client.ConnectOPCServerBrowse(serverText, &server, &browse, log, &organization,
                                       &properties))
        return result;
    // Set before browsing, so a caller can tell a failed connection from a failed browse, where
    // Roots may hold a partial tree.
    result.Connected = true;
    TTagBrowse browser(browse, properties);
    // The search is case-sensitive, and the header's fixed prefix cannot match, so serverText
    // decides.
    const bool hierarchical = organization == OPC_NS_HIERARCHIAL &&
                              !TagBrowserHeader(serverText).contains(QLatin1String("LIMACO"));
    result.Ok = hierarchical ? browser.BrowseHierarchical(&result.Roots)
                             : browser.BrowseFlat(&result.Roots);
    return result;
}

} // namespace scopix
