/*
 * Turns the passport XML file into groups of a TPasspStore, and a store back into XML.
 * LoadPassportFile empties the store and parses the file, then readGroups walks the elements and
 * completes a group before handing it to the store. Content faults travel as a PasspFileError from
 * fail up to LoadPassportFile, while groups with a bad or repeated number and repeated passports
 * only add warnings. Saving builds the bytes first and then replaces the file in one step.
 * LoadPassports and SavePassports do this for the program-wide store and report problems to the
 * user.
 */
#include "passpfile.h"

#include "log.h"
#include "messages.h"
#include "passpstore.h"
#include "pollinggroups.h"
#include "savefile.h"
#include "sxutils.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <limits>

namespace scopix {

namespace {

// A fault in the file's content; what was read before it stays in the store.
struct PasspFileError
{
    QString text;
};

// An existing or empty path comes back unchanged; otherwise the parent folder is searched for the
// last path component in another letter case. With /p/Pasports absent and /p/pasports present, the
// second is used. The components above the last are taken as they are spelled.
QString resolveFolder(const QString &passpFolder)
{
    const QFileInfo fi(passpFolder);
    if (fi.exists() || passpFolder.isEmpty())
        return passpFolder;
    return sx::EntryIgnoringCase(fi.path(), fi.fileName());
}

// Where a passport or group is in the file, for the error texts.
class Place
{
public:
    // Both are filled in as reading goes down: the group once its Id is read, the passport once
    // its ID is read. A fault in the Id itself is therefore reported without a place.
    QString group;
    QString passp;
    // Group 3, passport 7 and the item UpBorder give: группа 3, паспорт 7: "UpBorder". The colon
    // appears only when a group or passport is known.
    QString text(const QString &item) const
    {
        QString s;
        if (!group.isEmpty())
            s += QStringLiteral("группа %1").arg(group);
        if (!passp.isEmpty())
            s += QStringLiteral(", паспорт %1").arg(passp);
        if (!s.isEmpty())
            s += QStringLiteral(": ");
        return s + QStringLiteral("\"%1\"").arg(item);
    }
};

// Being noreturn, it lets callers use a value straight after its check, with no further branch.
// The reason is a UTF-8 literal in Russian, so it must be decoded with fromUtf8.
[[noreturn]] void fail(const Place &at, const QString &item, const char *what)
{
    throw PasspFileError{at.text(item) + QLatin1Char(' ') + QString::fromUtf8(what)};
}

// A missing child comes back as a null element, whose own children are null and whose attributes
// are absent. Callers can go on reading from it, and the first required number below it raises the
// fault.
QDomElement child(const QDomElement &e, const char *name)
{
    return e.firstChildElement(QLatin1String(name));
}

// Texts are read more leniently than numbers: a missing one becomes empty and one longer than
// maxLen is cut, both without a warning.
QString childText(const QDomElement &e, const char *name, int maxLen)
{
    return child(e, name).text().left(maxLen);
}

// The present flag separates a missing item from one whose text is unusable, so the two get
// different messages. Spaces around the digits are accepted.
qint64 parseInt(const QString &text, bool present, const Place &at, const QString &item)
{
    if (!present)
        fail(at, item, "отсутствует");
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    if (!ok)
        fail(at, item, "не целое число");
    return v;
}

qint64 intAttr(const QDomElement &e, const char *name, const Place &at)
{
    const QString n = QLatin1String(name);
    return parseInt(e.attribute(n), e.hasAttribute(n), at, n);
}

qint64 intChild(const QDomElement &e, const char *name, const Place &at)
{
    const QDomElement c = child(e, name);
    return parseInt(c.text(), !c.isNull(), at, QLatin1String(name));
}

// A number the field cannot hold is refused, never cut to the field's width.
template <typename T> T fitting(qint64 v, const Place &at, const char *name)
{
    // An ID of 70000 for a 16-bit field is a fault here; a plain cast would turn it into 4464,
    // which could be another passport's number.
    if (v < qint64(std::numeric_limits<T>::min()) || v > qint64(std::numeric_limits<T>::max()))
        fail(at, QLatin1String(name), "не целое число");
    return T(v);
}

// The prefix serves only the error text, so that a nested value is named with its parent, as in
// CrashBorder/UpBorder.
float realChild(const QDomElement &e, const char *name, const Place &at,
                const QString &prefix = QString())
{
    const QString item = prefix + QLatin1String(name);
    const QDomElement c = child(e, name);
    if (c.isNull())
        fail(at, item, "отсутствует");
    const std::optional<double> v = sx::ParseReal(c.text());
    // The range is checked while the value is still a double, because converting one beyond the
    // float range is undefined. For example 1e39 is refused.
    if (!v || std::fabs(*v) > double(std::numeric_limits<float>::max()))
        fail(at, item, "не число");
    return float(*v);
}

// A missing Boolean reads as false; a text that is neither a Boolean nor a number is a fault.
bool parseBool(const QString &text, bool present, const Place &at, const QString &item)
{
    if (!present || text.trimmed().isEmpty())
        return false;
    const std::optional<bool> v = sx::ParseBool(text.trimmed());
    if (!v)
        fail(at, item, "не логическое значение");
    return *v;
}

bool boolChild(const QDomElement &e, const char *name, const Place &at,
               const QString &prefix = QString())
{
    const QDomElement c = child(e, name);
    return parseBool(c.text(), !c.isNull(), at, prefix + QLatin1String(name));
}

// An attribute is marked with @ in the error text, as in RequestServer@IsUse, to tell it from a
// child element.
bool boolAttr(const QDomElement &e, const char *name, const Place &at, const QString &prefix)
{
    const QString n = QLatin1String(name);
    return parseBool(e.attribute(n), e.hasAttribute(n), at, prefix + QLatin1Char('@') + n);
}

// With the whole element missing, IsUse quietly reads as false, but the missing UpBorder is then a
// fault. The element is therefore required even for a border that is not in use.
TPasspBorder readBorder(const QDomElement &p, const char *name, const Place &at)
{
    const QString prefix = QLatin1String(name) + QLatin1Char('/');
    const QDomElement e = child(p, name);
    TPasspBorder b;
    b.IsUse = boolAttr(e, "IsUse", at, QLatin1String(name));
    b.UpBorder = realChild(e, "UpBorder", at, prefix);
    b.DownBorder = realChild(e, "DownBorder", at, prefix);
    return b;
}

// The place is taken by reference, so that the faults the caller finds later in this passport
// carry its number.
void readParent(const QDomElement &p, TParentPassp &passp, Place &at)
{
    // 16 bits, as the head carries it.
    passp.ID = fitting<std::uint16_t>(intAttr(p, "ID", at), at, "ID");
    at.passp = QString::number(passp.ID);
    passp.PasspCipher = childText(p, "PasspCipher", 16);
    passp.PasspName = childText(p, "PasspName", 250);
    passp.TagName = childText(p, "TagName", 250);
}

// The place is a copy: each passport starts from its group's place, and its number cannot leak
// into the error texts of the next one.
std::unique_ptr<TAnalogParamInfo> readAnalog(const QDomElement &p, Place at, TPasspStore &store)
{
    auto passp = std::make_unique<TAnalogParamInfo>();
    readParent(p, *passp, at);
    passp->Measure = childText(p, "Measure", 8);
    // The measure enters the store at once, before the group does. It stays in the list even if a
    // later field is a fault or the passport is dropped as a repeat.
    store.AddMeasure(passp->Measure);
    passp->UpBorder = realChild(p, "UpBorder", at);
    passp->DownBorder = realChild(p, "DownBorder", at);
    passp->CrashBorder = readBorder(p, "CrashBorder", at);
    passp->PreCrashBorder = readBorder(p, "PreCrashBorder", at);
    passp->ProcessType = fitting<std::uint8_t>(intChild(p, "ProcessType", at), at, "ProcessType");
    const QDomElement rs = child(p, "RequestServer");
    const QString prefix = QStringLiteral("RequestServer/");
    passp->RequestServer.IsUse = boolAttr(rs, "IsUse", at, QStringLiteral("RequestServer"));
    passp->RequestServer.WriteAccess = boolChild(rs, "WriteAccess", at, prefix);
    passp->RequestServer.ReadAccess = boolChild(rs, "ReadAccess", at, prefix);
    passp->RequestServer.TagUpBorder = realChild(rs, "TagUpBorder", at, prefix);
    passp->RequestServer.TagDownBorder = realChild(rs, "TagDownBorder", at, prefix);
    return passp;
}

// ValueInError and RequestServer must be present and fit 8 bits, while a missing InvertsOuts reads
// as false. RequestServer is a single number here, not the element with borders that an analog
// passport has.
std::unique_ptr<TDigitParamInfo> readDigit(const QDomElement &p, Place at)
{
    auto passp = std::make_unique<TDigitParamInfo>();
    readParent(p, *passp, at);
    passp->ValueInError =
        fitting<std::uint8_t>(intChild(p, "ValueInError", at), at, "ValueInError");
    passp->RequestServer =
        fitting<std::uint8_t>(intChild(p, "RequestServer", at), at, "RequestServer");
    passp->InvertsOuts = boolChild(p, "InvertsOuts", at);
    return passp;
}

// The store needs ascending, unique IDs: sort, keep the first of each ID in
// file order and report the others.
template <typename List>
void sortUnique(List &list, int groupId, const char *kindText, QStringList &warnings)
{
    // The sort must be stable for the first in the file to win: IDs 5, 3, 5 become 3, 5, 5 with
    // the two fives in file order, and the last one is dropped.
    std::stable_sort(list.begin(), list.end(),
                     [](const auto &a, const auto &b) { return a->ID < b->ID; });
    List kept;
    kept.reserve(list.size());
    for (auto &p : list) {
        // The comparison is with the kept list, because entries already moved out of the old list
        // are null pointers.
        if (!kept.empty() && kept.back()->ID == p->ID) {
            warnings << QStringLiteral("Группа %1: %2 паспорт %3 повторяется, повтор пропущен")
                            .arg(groupId)
                            .arg(QString::fromUtf8(kindText))
                            .arg(p->ID);
            continue;
        }
        kept.push_back(std::move(p));
    }
    list = std::move(kept);
}

void readGroups(TPasspStore &store, const QDomElement &root, TPasspLoadResult &res)
{
    // The names of the root's child elements are not checked: each is read as a group by its Id
    // attribute. A missing or non-numeric Id is a fault and ends the reading.
    for (QDomElement g = root.firstChildElement(); !g.isNull(); g = g.nextSiblingElement()) {
        Place at;
        const qint64 id = intAttr(g, "Id", at);
        at.group = QString::number(id);
        // The number is tested before the content is read, so faults inside a skipped group do not
        // stop the load. It is still 64 bits wide here and is narrowed to int only once it is
        // known to fit.
        if (id < MinGroupID || id > MaxGroupID) {
            res.Warnings << QStringLiteral("Группа с номером %1 пропущена: номер группы должен "
                                           "быть от %2 до %3")
                                .arg(id)
                                .arg(MinGroupID)
                                .arg(MaxGroupID);
            continue;
        }
        // The first group in file order keeps the number, and a later one with the same number is
        // skipped whole.
        if (store.IndexOfConnectInfo(int(id)) >= 0) {
            res.Warnings
                << QStringLiteral("Группа с номером %1 пропущена: номер уже занят").arg(id);
            continue;
        }
        auto group = std::make_unique<TConnectInfo>();
        group->Id = int(id);
        group->Name = childText(g, "Name", 250);
        group->OPCServer = childText(g, "OPCServer", 250);
        // An out-of-range period is moved to the nearest limit, not refused: 50 becomes 100 and
        // 40000 becomes 32767. A missing or non-numeric one is still a fault. The clamp works on
        // 64 bits, so the cast to int cannot overflow.
        group->Period =
            int(std::clamp<qint64>(intChild(g, "Period", at), MinGroupPeriod, MaxGroupPeriod));
        group->Connected = false;
        const QDomElement analog = child(g, "AnalogPassportsList");
        for (QDomElement p = analog.firstChildElement(); !p.isNull(); p = p.nextSiblingElement())
            group->AnalogPassportsList.push_back(readAnalog(p, at, store));
        const QDomElement digit = child(g, "DigitPassportsList");
        for (QDomElement p = digit.firstChildElement(); !p.isNull(); p = p.nextSiblingElement())
            group->DigitPassportsList.push_back(readDigit(p, at));
        // This must come before the group is handed over, since the store finds passports by
        // binary search and does not sort the lists of an added group.
        sortUnique(group->AnalogPassportsList, group->Id, "аналоговый", res.Warnings);
        sortUnique(group->DigitPassportsList, group->Id, "дискретный", res.Warnings);
        // Counted after the repeats are dropped, so the total matches what the store holds.
        res.PasspCount += int(group->AnalogPassportsList.size() + group->DigitPassportsList.size());
        // Adding the group is the last step: a fault anywhere in it discards the whole group,
        // while the groups before it stay. The store's reasons for refusing were ruled out above,
        // so the result is not looked at.
        store.AddConnectInfo(std::move(group));
    }
}

void appendText(QDomElement &parent, const char *name, const QString &text)
{
    sx::AppendTextElement(parent, QLatin1String(name), text);
}

void appendReal(QDomElement &parent, const char *name, float value)
{
    appendText(parent, name, sx::FormatReal(value));
}

void appendBorder(QDomElement &parent, const char *name, const TPasspBorder &b)
{
    QDomElement e = parent.ownerDocument().createElement(QLatin1String(name));
    e.setAttribute(QStringLiteral("IsUse"), sx::FormatBool(b.IsUse));
    appendReal(e, "UpBorder", b.UpBorder);
    appendReal(e, "DownBorder", b.DownBorder);
    parent.appendChild(e);
}

std::function<void()> &loadHook()
{
    // A static inside the function is built on first use, so a hook can be set even while other
    // files' static objects are still being initialised.
    static std::function<void()> hook;
    return hook;
}

} // namespace

QString PasspFilePath(const QString &passpFolder)
{
    // The folder is resolved first and the file then looked up inside it. Nothing is created, so
    // the path may name a file that does not exist; LoadPassportFile answers that with -1.
    return sx::EntryIgnoringCase(resolveFolder(passpFolder), PasspFileName);
}

TPasspLoadResult LoadPassportFile(TPasspStore &store, const QString &filePath)
{
    TPasspLoadResult res;
    // The store is emptied before the file is looked at, so a missing or unreadable file never
    // leaves the previous passports in it.
    store.InitPasspStore();
    QFile file(filePath);
    if (!file.exists()) {
        res.Result = -1;
        return res;
    }
    const QString where = QStringLiteral("Файл паспортов %1: ").arg(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        res.Error = where + file.errorString();
        return res;
    }
    const QByteArray content = file.readAll();
    QDomDocument doc;
    QString msg;
    qint64 line = 0, column = 0;
    int domLine = 0, domColumn = 0;
    // The depth check comes first, and the short circuit keeps a document that fails it away from
    // the DOM parser. The two report positions in different integer types, hence two pairs of
    // variables.
    if (!sx::CheckXmlDepth(content, &msg, &line, &column) ||
        !doc.setContent(content, &msg, &domLine, &domColumn)) {
        // domLine is still 0 when the depth check failed, and then the position from that check is
        // used.
        if (domLine)
            line = domLine, column = domColumn;
        res.Error =
            where + QStringLiteral("строка %1, столбец %2: %3").arg(line).arg(column).arg(msg);
        return res;
    }
    if (doc.documentElement().tagName() != QLatin1String("GroupsList")) {
        res.Error = where + QStringLiteral("корневой элемент не GroupsList");
        return res;
    }
    try {
        // Result stays 0 if this throws, because it is set to 1 only after all groups were read.
        readGroups(store, doc.documentElement(), res);
    } catch (const PasspFileError &e) {
        res.Error = where + e.text;
        return res;
    }
    res.Result = 1;
    return res;
}

QByteArray PassportFileContent(const TPasspStore &store)
{
    QDomDocument doc;
    // Parsing a minimal document creates the root; the declaration is then inserted ahead of it,
    // since XML allows it only at the very start.
    doc.setContent(QStringLiteral("<GroupsList/>"));
    QDomElement root = doc.documentElement();
    doc.insertBefore(doc.createProcessingInstruction(QStringLiteral("xml"),
                                                     QStringLiteral("version=\"1.0\" "
                                                                    "encoding=\"UTF-8\"")),
                     root);
    for (int gi = 0; gi < store.ConnectInfoCount(); ++gi) {
        const TConnectInfo &g = *store.GetConnectInfo(gi);
        QDomElement ge = doc.createElement(QStringLiteral("Group"));
        // Numbers that identify a group or passport are attributes, the other values mostly child
        // elements. The names must stay those that readGroups and the passport readers look up, or
        // a saved file will not load again.
        ge.setAttribute(QStringLiteral("Id"), QString::number(g.Id));
        appendText(ge, "Name", g.Name);
        appendText(ge, "OPCServer", g.OPCServer);
        appendText(ge, "Period", QString::number(g.Period));
        QDomElement al = doc.createElement(QStringLiteral("AnalogPassportsList"));
        for (const auto &p : g.AnalogPassportsList) {
            QDomElement pe = doc.createElement(QStringLiteral("Passp"));
            pe.setAttribute(QStringLiteral("ID"), QString::number(p->ID));
            appendText(pe, "PasspCipher", p->PasspCipher);
            appendText(pe, "PasspName", p->PasspName);
            appendText(pe, "Measure", p->Measure);
            appendText(pe, "TagName", p->TagName);
            appendReal(pe, "UpBorder", p->UpBorder);
            appendReal(pe, "DownBorder", p->DownBorder);
            appendBorder(pe, "CrashBorder", p->CrashBorder);
            appendBorder(pe, "PreCrashBorder", p->PreCrashBorder);
            appendText(pe, "ProcessType", QString::number(p->ProcessType));
            QDomElement rs = doc.createElement(QStringLiteral("RequestServer"));
            rs.setAttribute(QStringLiteral("IsUse"), sx::FormatBool(p->RequestServer.IsUse));
            appendText(rs, "WriteAccess", sx::FormatBool(p->RequestServer.WriteAccess));
            appendText(rs, "ReadAccess", sx::FormatBool(p->RequestServer.ReadAccess));
            appendReal(rs, "TagUpBorder", p->RequestServer.TagUpBorder);
            appendReal(rs, "TagDownBorder", p->RequestServer.TagDownBorder);
            pe.appendChild(rs);
            al.appendChild(pe);
        }
        ge.appendChild(al);
        QDomElement dl = doc.createElement(QStringLiteral("DigitPassportsList"));
        for (const auto &p : g.DigitPassportsList) {
            QDomElement pe = doc.createElement(QStringLiteral("Passp"));
            pe.setAttribute(QStringLiteral("ID"), QString::number(p->ID));
            appendText(pe, "PasspCipher", p->PasspCipher);
            appendText(pe, "PasspName", p->PasspName);
            appendText(pe, "TagName", p->TagName);
            appendText(pe, "ValueInError", QString::number(p->ValueInError));
            appendText(pe, "RequestServer", QString::number(p->RequestServer));
            appendText(pe, "InvertsOuts", sx::FormatBool(p->InvertsOuts));
            dl.appendChild(pe);
        }
        ge.appendChild(dl);
        root.appendChild(ge);
    }
    return doc.toByteArray(2);
}

bool SavePassportFile(const TPasspStore &store, const QString &passpFolder, QString *error)
{
    const QString folder = resolveFolder(passpFolder);
    // A plain file with the folder's name does not pass isDir. mkpath also creates missing parent
    // folders.
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("Cannot create ") + folder;
        return false;
    }
    // A crash or a full disk never leaves a truncated passport file.
    return scopix::SaveFileAtomically(sx::EntryIgnoringCase(folder, PasspFileName),
                                      PassportFileContent(store), error);
}

int LoadPassports(const QString &passpFolder, TPasspLoadResult *details)
{
    // The hook runs before the store is emptied, so it can still see the old content. The test is
    // needed because calling an empty std::function throws.
    if (loadHook())
        loadHook()();
    // Created only when absent, so a reload keeps the existing list.
    if (!PollingGroups().exists())
        PollingGroups().create();
    TPasspLoadResult res = LoadPassportFile(PasspStore(), PasspFilePath(passpFolder));
    if (!res.Warnings.isEmpty()) {
        // Warnings are logged one by one but shown together in a single message. A read error is
        // not shown here; the caller gets it through details.
        for (const QString &w : res.Warnings)
            LogError(w, QStringLiteral("Passports"));
        scopix::ShowWarning(res.Warnings.join(QStringLiteral("\n\r")));
    }
    // Taken before res is moved into details, so nothing is read from a moved-from object.
    const int result = res.Result;
    if (details)
        *details = std::move(res);
    return result;
}

bool SavePassports(const QString &passpFolder)
{
    // The user sees a fixed message, and the precise reason goes only to the log.
    QString error;
    if (SavePassportFile(PasspStore(), passpFolder, &error))
        return true;
    LogError(error, QStringLiteral("Passports"));
    scopix::Ask(QStringLiteral("Ошибка!"), QStringLiteral("Не удалось сохранить!"), QMessageBox::Ok,
                QMessageBox::Ok, QMessageBox::Critical);
    return false;
}

// There is one hook: a new one replaces the old, and an empty function removes it.
void SetPassportsLoadHook(std::function<void()> hook)
{
    loadHook() = std::move(hook);
}

} // namespace scopix
