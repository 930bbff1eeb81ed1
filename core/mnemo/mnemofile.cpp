/*
 * Converts one mnemo between its XML document and a TMnemoFileData holder, while the placed
 * objects are made and written through the host. A full load runs header, objects, then groups,
 * because the group reader asks about objects by ID, and that includes objects whose elements were
 * only kept. Elements the host rejects are copied aside with their index, and the full save
 * threads them back between the objects the host writes. The full save builds a new tree from the
 * holder, while the header save edits the stored tree, so the rest of that file survives.
 */
#include "mnemofile.h"

#include "messages.h"
#include "mnemoxml.h"
#include "sxutils.h"

#include <QFileInfo>
#include <QLocale>

#include <algorithm>

namespace scopix {

namespace {

// The whole-file save and the header-only save place AutoLoad differently;
// both orders are the stored forms of existing files.
const QStringList FullFileOrder = {
    "Name",        "Comments",  "BkColor",   "BkFileName",   "Engineering",  "Width",
    "Height",      "StretchBk", "Scaleable", "LastEditTime", "LastEditUser", "NeverStop",
    "NeverUnload", "PopUp",     "AutoLoad",  "ScreenCenter", "PopUpMax",     "TileBk"};

// Holds the same eighteen names as the list above; only AutoLoad moves, from before ScreenCenter
// to after PopUpMax. A field added to one list belongs in the other and in fieldText as well.
const QStringList HeaderOnlyOrder = {
    "Name",        "Comments",  "BkColor",      "BkFileName",   "Engineering",  "Width",
    "Height",      "StretchBk", "Scaleable",    "LastEditTime", "LastEditUser", "NeverStop",
    "NeverUnload", "PopUp",     "ScreenCenter", "PopUpMax",     "AutoLoad",     "TileBk"};

// Maps an element name to its stored text. The names must match those in the two order lists
// exactly, case included.
QString fieldText(const TMnemoHeader &h, const QString &name)
{
    if (name == "Name")
        return h.Name;
    if (name == "Comments")
        return h.Comments;
    if (name == "BkColor")
        return QString::number(h.BkColor);
    if (name == "BkFileName")
        return h.BkFileName;
    if (name == "Width")
        return QString::number(h.Width);
    if (name == "Height")
        return QString::number(h.Height);
    if (name == "LastEditTime")
        return sx::FormatReal(h.LastEditTime);
    if (name == "LastEditUser")
        return h.LastEditUser;
    // Pairs each flag's element name with its value in this header, so a new flag needs one more
    // row here and not another branch.
    const std::pair<const char *, bool> flags[] = {
        {"Engineering", h.Engineering},   {"StretchBk", h.StretchBk},
        {"Scaleable", h.Scaleable},       {"NeverStop", h.NeverStop},
        {"NeverUnload", h.NeverUnload},   {"PopUp", h.PopUp},
        {"ScreenCenter", h.ScreenCenter}, {"PopUpMax", h.PopUpMax},
        {"AutoLoad", h.AutoLoad},         {"TileBk", h.TileBk}};
    for (const auto &[n, v] : flags)
        if (name == QLatin1String(n))
            return sx::FormatBool(v);
    // A name that matches nothing gives a null string, so a misspelt entry in an order list is
    // written without a value and raises no error.
    return QString();
}

// A date and time in the system's text form first (older files), else the
// day number that this program writes; nullopt when neither.
std::optional<TDateTime> parseEditTime(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // The formats come from the machine's own locale, so one text can be read differently on
    // another machine. They are tried in turn and the first valid result wins: if neither system
    // format takes "05.03.2020 9:07", it misses the pattern with seconds and matches the last one.
    const QLocale sys = QLocale::system();
    for (const QString &format :
         {sys.dateTimeFormat(QLocale::ShortFormat), sys.dateTimeFormat(QLocale::LongFormat),
          QStringLiteral("dd.MM.yyyy H:mm:ss"), QStringLiteral("dd.MM.yyyy H:mm")}) {
        const QDateTime dt = sys.toDateTime(t, format);
        if (dt.isValid())
            return sx::QDateTimeToDateTime(dt);
    }
    return sx::ParseReal(t);
}

// Local time, converted to the same day-number type that parseEditTime returns.
TDateTime now()
{
    return sx::QDateTimeToDateTime(QDateTime::currentDateTime());
}

// The element is passed by value, but QDomElement is a handle to a shared node, so the changes
// reach the caller's document. With create the root must not hold these children yet, because
// appending to a stored root would put a second Name beside the first.
void writeHeaderInto(QDomElement root, const TMnemoFileData &data, const QStringList &order,
                     bool create)
{
    root.setAttribute(QStringLiteral("ID"), sx::GuidToString(data.ID));
    for (const QString &name : order) {
        if (create)
            mnxml::AppendText(root, name, fieldText(data.Header, name));
        else
            mnxml::SetChildText(root, name, fieldText(data.Header, name));
    }
}

// The host's objects, and the kept elements' IDs for the group members.
class KeptAwareObjects : public TMOGroupObjects
{
public:
    // Stores references only, so both arguments must outlive the adapter. LoadMnemo builds it as a
    // temporary that lasts just for the call reading the groups.
    KeptAwareObjects(const TMOGroupObjects &host, const TMnemoFileData &data)
        : m_host(host), m_data(data)
    {
    }
    QWidget *ControlByID(const QUuid &id) const override { return m_host.ControlByID(id); }
    std::optional<QUuid> IDOfControl(const QWidget *c) const override
    {
        return m_host.IDOfControl(c);
    }
    std::optional<QRectF> BoundsOfControl(const QWidget *c) const override
    {
        return m_host.BoundsOfControl(c);
    }
    // The one answer not forwarded to the host: a group member whose object failed to load is
    // still recognised through its kept element.
    bool IsKeptObject(const QUuid &id) const override { return m_data.IsKeptObject(id); }

private:
    const TMOGroupObjects &m_host;
    const TMnemoFileData &m_data;
};

// One bad object does not stop the rest. The index advances for each stored element, loaded or
// not: if the second of three fails, it is kept with Index 1 and the third is still loaded with
// index 2.
void loadObjects(const QDomElement &controls, TMnemoFileData &data, TMnemoObjectHost &host)
{
    int index = 0;
    for (QDomElement c = controls.firstChildElement(); !c.isNull();
         c = c.nextSiblingElement(), ++index) {
        host.ShowStatus(QString::number(index));
        // The element stays as stored and is written back in its place.
        const auto keep = [&](const QString &why) {
            data.LoadErrors << QStringLiteral("Не удалось создать объект '") +
                                   mnxml::ChildText(c, QStringLiteral("Name")) +
                                   QStringLiteral("' (") + why + QStringLiteral(")");
            TKeptControl kept;
            // A deep copy owned by KeptDocument, so the kept element does not depend on the parsed
            // document, which may be freed when LoadMnemo returns.
            kept.Element = data.KeptDocument.importNode(c, true).toElement();
            kept.Index = index;
            // An unreadable ID becomes null. The element is still written back on saving, but
            // IsKeptObject never matches it.
            kept.ID = sx::ParseGuid(mnxml::ChildText(c, QStringLiteral("ID"))).value_or(QUuid());
            data.KeptControls.append(kept);
        };
        try {
            // Thrown inside the try, so an element without ClassID is kept and reported in the
            // same way as one the host refuses.
            if (!c.hasAttribute(QStringLiteral("ClassID")))
                throw TMnemoError(QStringLiteral("Не найден ClassID объекта"));
            // If the host threw and still held the object, the next save would write it twice,
            // once from the host and once from the kept element.
            host.LoadObject(c, index);
        } catch (...) {
            keep(CurrentFaultText());
        }
    }
}

} // namespace

// Rethrows the current exception to find out its type. With no exception being handled, the bare
// throw ends the program through std::terminate.
QString CurrentFaultText()
{
    try {
        throw;
    } catch (const std::exception &e) {
        return ExceptionText(e);
    } catch (...) {
        return UnknownFaultText;
    }
}

// Null is ruled out first because kept elements with unreadable IDs all carry it, and a null query
// would match any of them.
bool TMnemoFileData::IsKeptObject(const QUuid &id) const
{
    return !id.isNull() && std::any_of(KeptControls.begin(), KeptControls.end(),
                                       [&](const TKeptControl &k) { return k.ID == id; });
}

QString MnemoFileName(const QUuid &id)
{
    return sx::GuidToPlainString(id) + QStringLiteral(".xml");
}

// completeBaseName cuts only the last extension, so a GUID followed by ".old.xml" leaves the GUID
// plus ".old", which is not a GUID and gives null.
QUuid MnemoIDFromFileName(const QString &fileName)
{
    return sx::ParseGuid(QFileInfo(fileName).completeBaseName()).value_or(QUuid());
}

// Fills data field by field, so a throw partway leaves what was read before it in place. A
// mismatch between the two IDs is only reported; reading fails on the ID when neither the file
// name nor the root gives a valid one.
void TMnemoFile::ReadHeader(const QDomElement &root, const QString &fileName, TMnemoFileData &data)
{
    // The file name is what the mnemo list refers to, so it wins over the root's ID.
    const QUuid byName = MnemoIDFromFileName(fileName);
    const QString rootText = root.attribute(QStringLiteral("ID"));
    const auto byRoot = sx::ParseGuid(rootText);
    if (!byName.isNull()) {
        data.ID = byName;
        if (byRoot && *byRoot != byName)
            data.LoadErrors << QStringLiteral("Идентификатор мнемосхемы %1 в файле \"%2\" не "
                                              "совпадает с именем файла; принят %3")
                                   .arg(sx::GuidToString(*byRoot), fileName,
                                        sx::GuidToString(byName));
    } else if (byRoot) {
        data.ID = *byRoot;
    } else {
        throw TMnemoError(
            QStringLiteral("Недопустимый идентификатор мнемосхемы \"%1\"").arg(rootText));
    }

    TMnemoHeader &h = data.Header;
    // A throw from any read in this block ends the whole header, the optional flags included,
    // since only PopUp, ScreenCenter, PopUpMax and AutoLoad have their own handlers below.
    h.Name = mnxml::RequiredText(root, QStringLiteral("Name"));
    h.Comments = mnxml::ChildText(root, QStringLiteral("Comments"));
    h.BkFileName = mnxml::ChildText(root, QStringLiteral("BkFileName"));
    h.LastEditUser = mnxml::ChildText(root, QStringLiteral("LastEditUser"));
    h.BkColor = mnxml::RequiredInt(root, QStringLiteral("BkColor"));
    h.Width = mnxml::RequiredInt(root, QStringLiteral("Width"));
    h.Height = mnxml::RequiredInt(root, QStringLiteral("Height"));
    h.Engineering = mnxml::RequiredBool(root, QStringLiteral("Engineering"));
    h.StretchBk = mnxml::OptionalBool(root, QStringLiteral("StretchBk"));
    h.Scaleable = mnxml::OptionalBool(root, QStringLiteral("Scaleable"));
    h.TileBk = mnxml::OptionalBool(root, QStringLiteral("TileBk"));
    h.NeverStop = mnxml::OptionalBool(root, QStringLiteral("NeverStop"));
    h.NeverUnload = mnxml::OptionalBool(root, QStringLiteral("NeverUnload"));
    // Missing or unreadable text leaves LastEditTime as it was, which in a fresh holder is the
    // time the holder was created.
    if (const auto t = parseEditTime(mnxml::ChildText(root, QStringLiteral("LastEditTime"))))
        h.LastEditTime = *t;
    // Older files lack these; a bad value leaves the rest of the three unread.
    h.PopUp = h.ScreenCenter = h.PopUpMax = false;
    // For example, with PopUp true and ScreenCenter malformed, PopUp stays true while ScreenCenter
    // and PopUpMax remain false, and loading goes on.
    try {
        h.PopUp = mnxml::OptionalBool(root, QStringLiteral("PopUp"));
        h.ScreenCenter = mnxml::OptionalBool(root, QStringLiteral("ScreenCenter"));
        h.PopUpMax = mnxml::OptionalBool(root, QStringLiteral("PopUpMax"));
    } catch (const TMnemoError &e) {
        mnxml::LogSkipped(fileName, e.text());
    }
    // Read apart from the three above, so a bad value among them does not cost AutoLoad.
    h.AutoLoad = false;
    try {
        h.AutoLoad = mnxml::OptionalBool(root, QStringLiteral("AutoLoad"));
    } catch (const TMnemoError &e) {
        mnxml::LogSkipped(fileName, e.text());
    }
    // Emptied first so that a holder used for a second read does not keep parameters from the
    // first.
    data.ParamList.Clear();
    mnxml::ReadParamList(root.firstChildElement(QStringLiteral("ParamList")), data.ParamList,
                         fileName);
}

bool TMnemoFile::LoadMnemo(const QString &fileName, TMnemoFileData &data, TMnemoObjectHost &host,
                           QDomDocument *parsed)
{
    host.ShowStatus(QStringLiteral("XML..."));
    // The kept elements live in KeptDocument, so the list and the document are reset together.
    data.KeptControls.clear();
    data.KeptDocument = QDomDocument();
    data.Groups.clear();
    try {
        if (!QFileInfo::exists(fileName))
            throw TMnemoError(QStringLiteral("Не найден файл \"%1\"").arg(fileName));
        const QDomDocument doc = mnxml::ReadDocument(fileName);
        // Handed over before the header is read, so the caller has the tree even when the header
        // then fails. The copy shares the same tree and does not duplicate it.
        if (parsed)
            *parsed = doc;
        const QDomElement root = doc.documentElement();
        ReadHeader(root, fileName, data);

        // Begin and End must stay paired. Faults of single objects are absorbed in loadObjects, so
        // the handler here is for what escapes it, such as a throw from the status display.
        host.BeginLoadObjects();
        try {
            loadObjects(root.firstChildElement(QStringLiteral("Controls")), data, host);
        } catch (...) {
            host.EndLoadObjects();
            throw;
        }
        host.EndLoadObjects();

        // Has to follow the objects: by now each stored element is either in the host or in
        // KeptControls, and the adapter answers for both.
        LoadMOGroupsFromXML(data.Groups, root.firstChildElement(QStringLiteral("Groups")),
                            KeptAwareObjects(host, data));
        host.ShowStatus(QString());
        // True does not mean that every object loaded; those that failed are listed in LoadErrors
        // and KeptControls.
        return true;
    } catch (const std::exception &e) {
        data.LoadErrors << ExceptionText(e);
        host.ShowStatus(QString());
        return false;
    }
}

// A false result can leave data partly filled, so the caller should use it only after true.
bool TMnemoFile::LoadHeader(const QString &fileName, TMnemoFileData &data)
{
    try {
        if (!QFileInfo::exists(fileName))
            return false;
        const QDomDocument doc = mnxml::ReadDocument(fileName);
        ReadHeader(doc.documentElement(), fileName, data);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

bool TMnemoFile::SaveMnemo(const QString &fileName, TMnemoFileData &data, TMnemoObjectHost &host)
{
    host.ShowStatus(QStringLiteral("XML..."));
    mnxml::BackupFile(fileName);
    try {
        // Starts from an empty document, so the result holds only what data and the host supply.
        QDomDocument doc = mnxml::NewDocument(QStringLiteral("Mnemo"));
        QDomElement root = doc.documentElement();
        // Stamped in data itself, so the header in memory shows the same time as the file.
        data.Header.LastEditTime = now();
        writeHeaderInto(root, data, FullFileOrder, true);
        mnxml::WriteParamList(mnxml::AppendText(root, QStringLiteral("ParamList"), QString()),
                              data.ParamList);

        QDomElement controls = mnxml::AppendText(root, QStringLiteral("Controls"), QString());
        host.SaveObjects(controls);
        QList<TKeptControl> kept = data.KeptControls;
        // Ascending order makes each stored index correct at the moment of insertion. Say elements
        // 0 and 2 of four were kept and the host wrote A and B: 0 goes in front of A, then 2 goes
        // before B, giving 0, A, 2, B. Placing 2 first would append it after B. Sorting a copy
        // leaves the order in data alone.
        std::stable_sort(
            kept.begin(), kept.end(),
            [](const TKeptControl &a, const TKeptControl &b) { return a.Index < b.Index; });
        for (const TKeptControl &k : kept) {
            // A copy goes into the file's tree, and the original stays in KeptDocument for the
            // next save.
            const QDomNode copy = doc.importNode(k.Element, true);
            const QDomNodeList present = controls.childNodes();
            // The count is taken again in each round because earlier insertions lengthen the list.
            // An index past the end, as after objects were deleted, falls back to appending.
            if (k.Index < present.count())
                controls.insertBefore(copy, present.at(k.Index));
            else
                controls.appendChild(copy);
        }

        QDomElement groups = mnxml::AppendText(root, QStringLiteral("Groups"), QString());
        SaveMOGroupsToXML(data.Groups, groups, host);

        QString error;
        // Turned into an exception so that a failed write reaches the same handler and error box
        // as a failure while building.
        if (!mnxml::SaveDocument(doc, fileName, &error))
            throw TMnemoError(error);
        host.ShowStatus(QString());
        return true;
    } catch (const std::exception &e) {
        host.ShowStatus(QString());
        scopix::ShowError(QStringLiteral("Не удалось сохранить изменения\n\r") + ExceptionText(e));
        return false;
    }
}

bool TMnemoFile::SaveHeader(const QString &fileName, bool newFile, TMnemoFileData &data)
{
    try {
        QDomDocument doc;
        if (newFile) {
            doc = mnxml::NewDocument(QStringLiteral("Mnemo"));
            // A new file over an old one of the same name: keep the old one too.
            mnxml::BackupFile(fileName);
        } else {
            // Parsed before the backup is taken, so a file that cannot be read ends the save
            // before either the file or its backup is touched.
            doc = mnxml::ReadDocument(fileName);
            mnxml::BackupFile(fileName);
        }
        QDomElement root = doc.documentElement();
        data.Header.LastEditTime = now();
        // Also used for a new file, whose root has none of these children yet, so SetChildText has
        // to cope with a missing child.
        writeHeaderInto(root, data, HeaderOnlyOrder, false);
        QDomElement params = root.firstChildElement(QStringLiteral("ParamList"));
        if (params.isNull())
            params = mnxml::AppendText(root, QStringLiteral("ParamList"), QString());
        // The element is emptied and refilled, not replaced, so ParamList keeps its place among
        // the root's children.
        while (params.hasChildNodes())
            params.removeChild(params.firstChild());
        mnxml::WriteParamList(params, data.ParamList);
        return mnxml::SaveDocument(doc, fileName, nullptr);
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace scopix
