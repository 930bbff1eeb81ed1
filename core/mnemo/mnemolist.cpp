/*
 * Fills the mnemo tree of a project from its list file and falls back on the mnemo files
 * themselves when that list is unusable. Loading parses the list or rebuilds a flat one, then
 * walks its branches recursively into the sink, and after an intact list adds the mnemos found
 * only in the folder. One set of GUIDs runs through the walk and the folder scan, so a mnemo
 * enters the tree once, at the first place that yields a usable entry.
 */
#include "mnemolist.h"

#include "log.h"
#include "messages.h"
#include "mnemofile.h"
#include "mnemoxml.h"
#include "sxutils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace scopix {

const QString TMnemoListFile::ListFileName = QStringLiteral("MnemoList.xml");

// The combined case has to come first, otherwise an engineering pop-up would stop at the
// engineering test and get 12 and 13 in place of 19 and 20.
TNodeImages MnemoNodeImages(bool engineering, bool popUp)
{
    if (engineering && popUp)
        return {19, 20};
    if (engineering)
        return {12, 13};
    if (popUp)
        return {17, 18};
    return {4, 5};
}

namespace {

// Sorted by name, so a rebuilt list has a repeatable order. Backups ending in ".~xml" drop out
// because their suffix is "~xml", but the list file itself passes and is left for the callers to
// reject by its name.
QStringList mnemoFileNames(const QString &folder)
{
    QStringList out;
    const QStringList entries = QDir(folder).entryList(QDir::Files, QDir::Name);
    for (const QString &e : entries)
        if (QFileInfo(e).suffix().compare(QLatin1String("xml"), Qt::CaseInsensitive) == 0)
            out << e;
    return out;
}

} // namespace

// Each folder level is looked up separately, since either may be stored with different letter
// case.
QString TMnemoListFile::MnemoFolder(const QString &projectFile)
{
    const QString scopix =
        sx::EntryIgnoringCase(QFileInfo(projectFile).absolutePath(), QStringLiteral("Scopix"));
    return sx::EntryIgnoringCase(scopix, QStringLiteral("Mnemos"));
}

// Parses the whole mnemo file although only the header is used, so callers rule a file out by its
// name first. On false the entry is untouched, and load messages are dropped with the local
// holder.
bool TMnemoListFile::ReadEntryFromMnemoFile(const QString &fileName, TMnemoListEntry &entry)
{
    TMnemoFileData data;
    if (!TMnemoFile::LoadHeader(fileName, data))
        return false;
    entry.ID = data.ID;
    entry.FileName = fileName;
    entry.Name = data.Header.Name;
    entry.Comments = data.Header.Comments;
    entry.Engineering = data.Header.Engineering;
    entry.PopUp = data.Header.PopUp;
    entry.AutoLoad = data.Header.AutoLoad;
    entry.ParamList = data.ParamList;
    return true;
}

// A branch carries its name as an attribute, while a mnemo has a Name child; LoadMnemoListBranch
// relies on that difference.
QDomElement TMnemoListFile::AppendBranch(QDomElement parent, const QString &name)
{
    QDomElement b = parent.ownerDocument().createElement(QStringLiteral("Branch"));
    b.setAttribute(QStringLiteral("Name"), name);
    parent.appendChild(b);
    return b;
}

void TMnemoListFile::AppendMnemo(QDomElement parent, const TMnemoListEntry &entry)
{
    QDomElement m = parent.ownerDocument().createElement(QStringLiteral("Mnemo"));
    // Takes the file's base name and not entry.ID, because the loader forms the file name again as
    // this text plus ".xml". A file named with braces must keep them here or it would not be
    // found.
    m.setAttribute(QStringLiteral("ID"), QFileInfo(entry.FileName).completeBaseName());
    mnxml::AppendText(m, QStringLiteral("Name"), entry.Name);
    mnxml::AppendText(m, QStringLiteral("Comments"), entry.Comments);
    mnxml::AppendText(m, QStringLiteral("Engineering"), sx::FormatBool(entry.Engineering));
    mnxml::AppendText(m, QStringLiteral("PopUp"), sx::FormatBool(entry.PopUp));
    mnxml::AppendText(m, QStringLiteral("AutoLoad"), sx::FormatBool(entry.AutoLoad));
    mnxml::WriteParamList(mnxml::AppendText(m, QStringLiteral("ParamList"), QString()),
                          entry.ParamList);
    parent.appendChild(m);
}

// The result is flat, with every mnemo directly under the root, since the mnemo files do not
// record branches. A file that cannot be read is left out and the others still go in.
void TMnemoListFile::BuildMnemoListFromFolder(const QString &folder, QDomDocument &doc)
{
    doc = mnxml::NewDocument(QStringLiteral("MnemoList"));
    QDomElement root = doc.documentElement();
    for (const QString &name : mnemoFileNames(folder)) {
        try {
            // Names that are no GUID are passed over, MnemoList.xml among them.
            if (MnemoIDFromFileName(name).isNull())
                continue;
            TMnemoListEntry entry;
            if (ReadEntryFromMnemoFile(QDir(folder).filePath(name), entry))
                AppendMnemo(root, entry);
        } catch (const std::exception &) {
        }
    }
}

void TMnemoListFile::AddUnlistedMnemos(const QString &folder, QSet<QUuid> &held,
                                       TMnemoTreeSink &sink)
{
    for (const QString &name : mnemoFileNames(folder)) {
        try {
            const QUuid id = MnemoIDFromFileName(name);
            // Decided from the file name alone, so mnemos already in the tree are not opened.
            if (id.isNull() || held.contains(id))
                continue;
            TMnemoListEntry entry;
            if (!ReadEntryFromMnemoFile(QDir(folder).filePath(name), entry))
                continue;
            entry.ID = id;
            sink.AddMnemo(MnemoTreeRoot, entry);
            // Marked only after the sink has taken it. A second file for the same GUID, one with
            // braces and one without, is then skipped.
            held.insert(id);
        } catch (const std::exception &) {
        }
    }
}

// Recurses with the node number the sink returned for each branch, and the same held set goes down
// every level. A fault is caught per element, so its later siblings are still read.
void TMnemoListFile::LoadMnemoListBranch(const QDomElement &node, int treeNode,
                                         const QString &folder, QSet<QUuid> &held,
                                         TMnemoTreeSink &sink)
{
    // Entries the reading passes over are logged, so a vanished mnemo can be traced.
    auto skipped = [&](const QDomElement &at, const std::exception &ex) {
        mnxml::LogSkipped(
            sx::EntryIgnoringCase(folder, ListFileName),
            QStringLiteral("%1 %2: %3")
                .arg(at.tagName(), at.attribute(QStringLiteral("ID")), ExceptionText(ex)));
    };
    for (QDomElement e = node.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        try {
            if (e.tagName() == QLatin1String("Branch")) {
                // Passing over a nameless branch passes over its contents too. Those mnemos are
                // not marked as held, so the folder scan can still add them at the root.
                if (!e.hasAttribute(QStringLiteral("Name")))
                    continue;
                const int branch = sink.AddBranch(treeNode, e.attribute(QStringLiteral("Name")));
                LoadMnemoListBranch(e, branch, folder, held, sink);
            } else if (e.tagName() == QLatin1String("Mnemo")) {
                const QString idText = e.attribute(QStringLiteral("ID"));
                const auto id = sx::ParseGuid(idText);
                // The first entry for a GUID wins. One without a Name is not marked, which leaves
                // its mnemo to be taken from its own file.
                if (!id || held.contains(*id) || !mnxml::HasChild(e, QStringLiteral("Name")))
                    continue;
                TMnemoListEntry entry;
                entry.ID = *id;
                // Uses the ID text as written, not the parsed GUID, so that braces in the file
                // name are preserved.
                entry.FileName = sx::EntryIgnoringCase(folder, idText + QStringLiteral(".xml"));
                entry.Name = mnxml::ChildText(e, QStringLiteral("Name"));
                entry.Comments = mnxml::ChildText(e, QStringLiteral("Comments"));
                // A bad Engineering or PopUp drops the entry, so the mnemo is taken up
                // from its own file: guessing False would show an engineering mnemo to
                // everybody. AutoLoad and the passports lose only themselves.
                entry.Engineering = mnxml::OptionalBool(e, QStringLiteral("Engineering"));
                entry.PopUp = mnxml::OptionalBool(e, QStringLiteral("PopUp"));
                // A separate try for each of these two, so a fault is logged and the entry still
                // reaches the sink with what could be read.
                try {
                    entry.AutoLoad = mnxml::OptionalBool(e, QStringLiteral("AutoLoad"));
                } catch (const std::exception &ex) {
                    skipped(e, ex);
                }
                try {
                    mnxml::ReadParamList(e.firstChildElement(QStringLiteral("ParamList")),
                                         entry.ParamList,
                                         sx::EntryIgnoringCase(folder, ListFileName));
                } catch (const std::exception &ex) {
                    skipped(e, ex);
                }
                sink.AddMnemo(treeNode, entry);
                // Comes last on purpose: if anything above throws, the ID stays free for a later
                // entry or for AddUnlistedMnemos.
                held.insert(*id);
            }
        } catch (const std::exception &ex) {
            skipped(e, ex);
        }
    }
}

TMnemoListFile::Result TMnemoListFile::LoadMnemoList(const QString &projectFile,
                                                     const QString &projectName,
                                                     TMnemoTreeSink &sink)
{
    // Done before any reading, so the sink holds nothing from an earlier project even when the
    // list turns out empty.
    sink.Clear(projectName);
    const QString folder = MnemoFolder(projectFile);
    // Creates the folder when it is absent, so that a project without mnemos can still have its
    // list written.
    QDir().mkpath(folder);
    Result result;
    result.fileName = sx::EntryIgnoringCase(folder, ListFileName);

    QByteArray content;
    {
        // The inner block closes the file before the backup and the save below work on the same
        // path.
        QFile f(result.fileName);
        if (f.open(QIODevice::ReadOnly))
            content = f.readAll();
    }
    QDomDocument doc;
    bool usable = false;
    QString parseError;
    // A missing, unopened or blank file leaves parseError empty, so the list is rebuilt without
    // the parse warning.
    if (!content.trimmed().isEmpty()) {
        try {
            doc = mnxml::ParseDocument(content, result.fileName);
            const QDomElement root = doc.documentElement();
            // A root without child elements counts as unusable too, which sends loading to the
            // mnemo files instead of showing an empty tree.
            usable =
                root.tagName() == QLatin1String("MnemoList") && !root.firstChildElement().isNull();
        } catch (const TMnemoError &e) {
            parseError = e.text();
        }
    }

    if (!usable) {
        result.rebuilt = true;
        // Changes only the document in memory, so it can run before the old file has been backed
        // up.
        BuildMnemoListFromFolder(folder, doc);
        // The old list holds the branches; keep it before it is overwritten. A
        // file that exists but could not be read is not overwritten either.
        const bool hadContent = QFileInfo(result.fileName).size() > 0;
        const bool keptCopy = !hadContent || mnxml::BackupFile(result.fileName);
        // Without the copy the old file stays as it is, so the warning would
        // be untrue; the parse error is then only logged beside the error box.
        if (!parseError.isEmpty())
            WriteLog(parseError);
        if (!parseError.isEmpty() && keptCopy) {
            scopix::ShowWarning(parseError +
                                QStringLiteral("\n\rСписок мнемосхем построен заново "
                                               "по файлам мнемосхем; прежний файл "
                                               "сохранён как \"") +
                                mnxml::BackupName(result.fileName) + QLatin1Char('"'));
        }
        // Whether or not the file gets written, the rebuilt document is still used below, so the
        // tree is filled even in a folder that cannot be written to.
        if (!keptCopy) {
            LogAndShowError(QStringLiteral("Не удалось произвести запись в файл ") +
                            mnxml::BackupName(result.fileName));
        } else if (mnxml::SaveDocument(doc, result.fileName, nullptr)) {
            result.written = true;
        } else {
            LogAndShowError(QStringLiteral("Не удалось произвести запись в файл ") +
                            QFileInfo(result.fileName).absoluteFilePath());
        }
    }

    QSet<QUuid> held;
    const QDomElement root = doc.documentElement();
    // Reached only after a rebuild that found no usable mnemo file, since a list read from disk
    // must have a child element to be accepted.
    if (root.firstChildElement().isNull())
        return result;
    LoadMnemoListBranch(root, MnemoTreeRoot, folder, held, sink);
    // A rebuilt list has just been made from this same folder, so a second scan is needed only for
    // a list that was read as stored.
    if (!result.rebuilt)
        AddUnlistedMnemos(folder, held, sink);
    return result;
}

} // namespace scopix
