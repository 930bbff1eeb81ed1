/*
 * Parses and writes small XML documents, turning a fault in a required value into a TMnemoError
 * with readable text. Raw bytes first pass a depth check and then the DOM parser; the element
 * readers pick the first child of a given name, the Required ones throwing where ChildText and
 * HasChild stay quiet. Passport addresses go in and out as fixed-position head texts. Backup and
 * save are separate steps: SaveDocument makes no copy itself, so a caller that wants the old
 * content kept must call BackupFile first.
 */
#include "mnemoxml.h"

#include "log.h"
#include "savefile.h"
#include "sxutils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace scopix {

QString ExceptionText(const std::exception &e)
{
    // TMnemoError stores UTF-8 in what(), which the local 8-bit decoding below could garble for
    // Cyrillic, so its own QString is returned instead.
    if (const auto *me = dynamic_cast<const TMnemoError *>(&e))
        return me->text();
    return QString::fromLocal8Bit(e.what());
}

namespace mnxml {

namespace {

[[noreturn]] void missing(const QString &name)
{
    throw TMnemoError(QStringLiteral("Не найден элемент %1").arg(name));
}

// Callers rely on this not returning: RequiredBool and ReadParamList dereference their optional
// right after the check that leads here.
[[noreturn]] void malformed(const QString &name, const QString &text)
{
    throw TMnemoError(QStringLiteral("Недопустимое значение элемента %1: \"%2\"").arg(name, text));
}

} // namespace

QString ChildText(const QDomElement &parent, const QString &name)
{
    // A missing child gives a null element whose text() is empty, so missing and empty look the
    // same here; HasChild tells them apart.
    return parent.firstChildElement(name).text();
}

bool HasChild(const QDomElement &parent, const QString &name)
{
    return !parent.firstChildElement(name).isNull();
}

QString RequiredText(const QDomElement &parent, const QString &name)
{
    const QDomElement e = parent.firstChildElement(name);
    if (e.isNull())
        missing(name);
    return e.text();
}

int RequiredInt(const QDomElement &parent, const QString &name)
{
    const QString t = RequiredText(parent, name);
    bool ok = false;
    // An empty element fails here as well, because toInt reports no success for empty text.
    const int v = t.trimmed().toInt(&ok);
    if (!ok)
        malformed(name, t);
    return v;
}

bool RequiredBool(const QDomElement &parent, const QString &name)
{
    const QString t = RequiredText(parent, name);
    const auto v = sx::ParseBool(t);
    if (!v)
        malformed(name, t);
    return *v;
}

bool OptionalBool(const QDomElement &parent, const QString &name)
{
    // HasChild has to come first, since RequiredBool throws for a missing element. An element that
    // is present but empty still goes through the parser and is not taken as False.
    return HasChild(parent, name) && RequiredBool(parent, name);
}

QDomElement AppendText(QDomElement parent, const QString &name, const QString &text)
{
    return sx::AppendTextElement(parent, name, text);
}

void SetChildText(QDomElement parent, const QString &name, const QString &text)
{
    QDomElement e = parent.firstChildElement(name);
    if (e.isNull()) {
        AppendText(parent, name, text);
        return;
    }
    // Everything inside the element goes, nested elements included, while its attributes and its
    // place among the siblings stay.
    while (e.hasChildNodes())
        e.removeChild(e.firstChild());
    if (!text.isEmpty())
        e.appendChild(parent.ownerDocument().createTextNode(text));
}

std::optional<TPasspHead> ParseLegacyParamID(const QString &text)
{
    // The shortest usable text is "$SS$TT$NNNN", 3 + 3 + 5 = 11 characters; anything after that is
    // ignored. For example "$01$02$0003" is split after "$02" and becomes "$01$02$00$0003", which
    // the full head parser accepts.
    if (text.size() < 11)
        return std::nullopt;
    // Same fixed positions as the full head text, without the group field.
    const auto st = ParsePasspHeadStr(text.left(6) + QStringLiteral("$00") + text.mid(6, 5));
    if (!st)
        return std::nullopt;
    return st;
}

void LogSkipped(const QString &fileName, const QString &what)
{
    WriteLog(QStringLiteral("Файл \"%1\": %2").arg(fileName, what));
}

void ReadParamList(const QDomElement &paramList, TParamAddrList &list, const QString &fileName)
{
    // The first pass only looks for content to report, so the log line is written once and even
    // when the second pass throws at a malformed entry. Blank text and XML comments do not count
    // as foreign.
    bool foreign = false;
    for (QDomNode n = paramList.firstChild(); !n.isNull(); n = n.nextSibling())
        foreign = foreign || (n.isText() && !n.nodeValue().trimmed().isEmpty()) ||
                  (n.isElement() && n.nodeName() != QLatin1String("FlowletPar") &&
                   n.nodeName() != QLatin1String("Param"));
    if (foreign)
        LogSkipped(fileName, QStringLiteral("в элементе ParamList пропущено то, что не "
                                            "является FlowletPar или Param"));
    // Both entry kinds share one loop, so list keeps their order in the file even when they are
    // mixed.
    for (QDomElement e = paramList.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.tagName() == QLatin1String("FlowletPar")) {
            const auto head = ParsePasspHeadStr(e.text());
            if (!head)
                malformed(e.tagName(), e.text());
            list.AddParamAddr(head->StationID, head->PasspType, head->GroupID, head->passpID());
        } else if (e.tagName() == QLatin1String("Param")) {
            const QString id = e.attribute(QStringLiteral("ID"));
            const auto head = ParseLegacyParamID(id);
            if (!head)
                malformed(e.tagName(), id);
            list.AddParamAddr(head->StationID, head->PasspType, head->GroupID, head->passpID());
        }
    }
}

void WriteParamList(QDomElement paramList, const TParamAddrList &list)
{
    for (int i = 0; i < list.Count(); ++i) {
        const TParamAddr &a = list.GetItem(i);
        AppendText(paramList, QStringLiteral("FlowletPar"),
                   PasspHeadStr(TPasspHead::make(a.StationID, a.PasspType, a.GroupID, a.PasspID)));
    }
}

QDomDocument NewDocument(const QString &rootName)
{
    QDomDocument doc;
    doc.appendChild(doc.createElement(rootName));
    return doc;
}

QDomDocument ParseDocument(const QByteArray &content, const QString &fileName)
{
    auto fail = [&](const QString &msg, qint64 line, qint64 column) {
        return TMnemoError(QStringLiteral("Ошибка XML в файле \"%1\": %2 (строка %3, позиция %4)")
                               .arg(fileName, msg)
                               .arg(line)
                               .arg(column));
    };
    QString msg;
    qint64 deepLine = 0, deepColumn = 0;
    // The depth is checked on the raw bytes before a DOM tree exists, so that too deep a nesting
    // never reaches the parser or the recursive readers.
    if (!sx::CheckXmlDepth(content, &msg, &deepLine, &deepColumn))
        throw fail(msg, deepLine, deepColumn);
    QDomDocument doc;
    int line = 0;
    int column = 0;
    if (!doc.setContent(content, &msg, &line, &column))
        throw fail(msg, line, column);
    return doc;
}

QDomDocument ReadDocument(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw TMnemoError(QStringLiteral("Не удалось открыть файл \"%1\"").arg(fileName));
    return ParseDocument(f.readAll(), fileName);
}

QString BackupName(const QString &fileName)
{
    const QFileInfo fi(fileName);
    // completeBaseName cuts only the last extension: "a.b.xml" gives "a.b.~xml". Files in one
    // folder that differ only in that extension share a backup name.
    return fi.dir().filePath(fi.completeBaseName() + QStringLiteral(".~xml"));
}

bool BackupFile(const QString &fileName)
{
    if (!QFileInfo::exists(fileName))
        return false;
    // The old backup goes only when the new one is complete.
    return scopix::CopyFileAtomically(fileName, BackupName(fileName));
}

bool SaveDocument(const QDomDocument &doc, const QString &fileName, QString *error)
{
    // Our own declaration in place of any read one: a file from elsewhere may
    // declare another encoding, and we always write UTF-8.
    QString body = doc.toString(2);
    const QDomNode first = doc.firstChild();
    if (first.isProcessingInstruction() && first.nodeName() == QLatin1String("xml")) {
        // The first "?>" ends the declaration because it is the first node. The newlines after it
        // go too, so no blank line follows the new declaration.
        const qsizetype end = body.indexOf(QLatin1String("?>"));
        body.remove(0, end + 2);
        while (body.startsWith(QLatin1Char('\n')))
            body.remove(0, 1);
    }
    const QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + body;
    return scopix::SaveFileAtomically(fileName, text.toUtf8(), error);
}

} // namespace mnxml

} // namespace scopix
