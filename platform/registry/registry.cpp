/*
 * Reads .reg text into a tree of keys, answers typed reads from that tree and writes the tree back
 * as text. parseText builds the nodes through ensureKey and setValue, formatText walks them out
 * again, and text the reader cannot interpret travels along as raw lines. Changes go through
 * Registry::modify, which locks, reloads, edits and saves, so an edit lands on the file's current
 * content and not on an older tree. A reload replaces the whole tree, so node pointers are
 * short-lived, and RegKey holds a path that is looked up again for each read or write.
 */
#include "registry.h"

#include "savefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QStringConverter>
#include <QStringDecoder>

#include <map>

namespace scopix {

// One key of the tree. A node owns its sub-keys through children, while parent is a plain back
// pointer that is null for the root. The levels are the root, the hives, then the keys below them.
struct Registry::Node
{
    // A value, or a line of the key's section that the reader did not take.
    struct Item
    {
        // Selects the member that counts: line when true, value when false. A raw item has an
        // empty value.name, just like the default value, so code that goes by name must test raw
        // first.
        bool raw = false;
        RegValue value;
        // Can hold several lines joined by line feeds when wrapped hex data was not taken.
        QString line;
    };

    QString name; // as first spelled; the hive's name at the top, empty for the root
    Node *parent = nullptr;
    std::map<QString, std::unique_ptr<Node>> children; // by case-folded name
    QList<Item> items;                                 // in file order
    // Holds positions in items, so removing an item makes it stale until indexValues runs.
    QHash<QString, qsizetype> byName;                  // value items by case-folded name
    QStringList after;     // a section not taken (its header first) that followed this one
    bool declared = false; // named by a header or created, not only implied by a sub-key
};

namespace {

Q_LOGGING_CATEGORY(lcRegistry, "scopix.registry")

using Node = Registry::Node;

// Dropped wherever the reader meets it and written once at the top by formatText, so rewriting
// does not pile up copies.
const QString kHeader = QStringLiteral("Windows Registry Editor Version 5.00");
// A write may block its caller for up to ten seconds while another instance holds the lock.
constexpr int kLockTimeoutMs = 10000;

// Keys of both children and byName are made with this, so lookups must fold too or they miss names
// stored in another case.
QString fold(const QString &s)
{
    return s.toCaseFolded();
}

// Strips surrounding and doubled backslashes: "\.sop" and ".sop" name the same key.
QString normalizePath(const QString &path)
{
    return path.split(QLatin1Char('\\'), Qt::SkipEmptyParts).join(QLatin1Char('\\'));
}

// Counterpart of readQuoted: C:\x becomes C:\\x. Line breaks are not handled here; formatValue
// writes text that has them in hex form.
QString escape(const QString &s)
{
    QString out;
    out.reserve(s.size() + 2);
    for (QChar c : s) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

// Reads a quoted string starting at pos (at the opening quote). Returns false when unterminated.
bool readQuoted(const QString &line, qsizetype &pos, QString &out)
{
    if (pos >= line.size() || line.at(pos) != QLatin1Char('"'))
        return false;
    out.clear();
    for (++pos; pos < line.size(); ++pos) {
        const QChar c = line.at(pos);
        // A backslash makes the next character literal, whatever it is, so an escaped quote does
        // not end the string.
        if (c == QLatin1Char('\\') && pos + 1 < line.size()) {
            out += line.at(++pos);
        } else if (c == QLatin1Char('"')) {
            // Leaves pos just behind the closing quote, where the callers go on to look for '=' or
            // for trailing text.
            ++pos;
            return true;
        } else {
            out += c;
        }
    }
    return false;
}

// Reads comma-separated hex bytes. Empty text is valid and gives no bytes, but an empty element is
// not: "01,,02" fails, as does a trailing comma. On failure out may hold the bytes read so far.
bool parseHexBytes(const QString &text, QByteArray &out)
{
    out.clear();
    const QString t = text.trimmed();
    if (t.isEmpty())
        return true;
    const QStringList parts = t.split(QLatin1Char(','));
    for (const QString &p : parts) {
        bool ok = false;
        const QString b = p.trimmed();
        const uint v = b.toUInt(&ok, 16);
        if (!ok || b.size() > 2 || v > 0xff)
            return false;
        out.append(char(v));
    }
    return true;
}

// Parses the part after '=' into value. False for text this layer cannot read.
bool parseData(const QString &data, RegValue &value)
{
    const QString d = data.trimmed();
    if (d.startsWith(QLatin1Char('"'))) {
        qsizetype pos = 0;
        QString s;
        // Anything but blanks behind the closing quote rejects the value, so the line is kept raw
        // and the extra text is not lost.
        if (!readQuoted(d, pos, s) || !d.mid(pos).trimmed().isEmpty())
            return false;
        value.type = RegType::String;
        value.text = s;
        return true;
    }
    const qsizetype colon = d.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return false;
    const QString kind = d.left(colon).trimmed().toLower();
    const QString rest = d.mid(colon + 1);
    if (kind == QLatin1String("dword")) {
        bool ok = false;
        const QString h = rest.trimmed();
        const uint v = h.toUInt(&ok, 16);
        // At most eight hex digits, the width of 32 bits: "0000001f" gives 31, while nine digits
        // are refused even if the first is zero.
        if (!ok || h.isEmpty() || h.size() > 8)
            return false;
        value.type = RegType::Integer;
        value.integer = v;
        return true;
    }
    QByteArray bytes;
    if (kind == QLatin1String("hex")) {
        if (!parseHexBytes(rest, bytes))
            return false;
        value.type = RegType::Binary;
        value.bytes = bytes;
        return true;
    }
    if (kind.startsWith(QLatin1String("hex(")) && kind.endsWith(QLatin1Char(')'))) {
        if (!parseHexBytes(rest, bytes))
            return false;
        // Takes the text between the parentheses: "hex(4)" has six characters, so one is taken
        // from position 4.
        const QString code = kind.mid(4, kind.size() - 5);
        if (code == QLatin1String("1") && bytes.size() % 2 == 0) {
            // A string written in hex form (it holds line breaks): UTF-16LE, NUL-terminated.
            QString s = QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()),
                                           bytes.size() / 2);
            if (s.endsWith(QChar(0)))
                s.chop(1);
            value.type = RegType::String;
            value.text = s;
            return true;
        }
        // The bytes are little-endian: 2a,01,00,00 gives 0x012a, which is 298. As an Integer it is
        // written back as dword:0000012a and no longer as hex.
        if (code == QLatin1String("4") && bytes.size() == 4) {
            value.type = RegType::Integer;
            value.integer = quint32(quint8(bytes[0])) | quint32(quint8(bytes[1])) << 8 |
                            quint32(quint8(bytes[2])) << 16 | quint32(quint8(bytes[3])) << 24;
            return true;
        }
        // Other type codes, and hex(1) or hex(4) data of an unsuitable length, end here. Wrapped
        // lines were joined before this point, so the text goes back out as one line.
        value.type = RegType::Other;
        value.text = d;
        return true;
    }
    return false;
}

// "hex:" lines wrapped like regedit does, continuation lines indented by two blanks.
QString formatHex(const QString &prefix, const QByteArray &bytes)
{
    QString out = prefix;
    // Counts the prefix too, so a long value name leaves room for fewer bytes on the first line.
    qsizetype lineLen = out.size();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const QString b = QStringLiteral("%1").arg(quint8(bytes[i]), 2, 16, QLatin1Char('0'));
        const bool last = i + 1 == bytes.size();
        out += b;
        lineLen += 2;
        if (!last) {
            out += QLatin1Char(',');
            ++lineLen;
            // Tested after a byte and its comma. A prefix of 8 characters takes 23 bytes (8 + 23 *
            // 3 = 77) before the break; a continuation line starts at 2 and takes 25. The last
            // byte has no comma and never causes a break.
            if (lineLen > 76) {
                out += QStringLiteral("\\\n  ");
                lineLen = 2;
            }
        }
    }
    return out;
}

// Produces the text that parseData reads back. A value of type None gives an empty string, which
// formatNode leaves out.
QString formatValue(const RegValue &v)
{
    const QString name = v.name.isEmpty() ? QStringLiteral("@")
                                          : QLatin1Char('"') + escape(v.name) + QLatin1Char('"');
    switch (v.type) {
    case RegType::Integer:
        return name + QStringLiteral("=dword:%1").arg(v.integer, 8, 16, QLatin1Char('0'));
    case RegType::String:
        if (v.text.contains(QLatin1Char('\n')) || v.text.contains(QLatin1Char('\r')) ||
            v.text.contains(QChar(0))) {
            // The reader works line by line, so such text cannot stand between quotes. One NUL is
            // appended here and parseData removes one, so text that itself ends in NUL survives.
            // "a", line feed, "b" becomes 61,00,0a,00,62,00,00,00.
            const QString z = v.text + QChar(0);
            QByteArray utf16;
            for (QChar c : z) {
                utf16.append(char(c.unicode() & 0xff));
                utf16.append(char(c.unicode() >> 8));
            }
            return formatHex(name + QStringLiteral("=hex(1):"), utf16);
        }
        return name + QStringLiteral("=\"") + escape(v.text) + QLatin1Char('"');
    case RegType::Binary:
        return formatHex(name + QStringLiteral("=hex:"), v.bytes);
    case RegType::Other:
        return name + QLatin1Char('=') + v.text;
    case RegType::None:
        break;
    }
    return QString();
}

// A byte order mark decides the encoding; without one the data is taken as UTF-8. Saving encodes
// as UTF-8, so a UTF-16 file changes encoding with the first write.
QString decodeFile(const QByteArray &data)
{
    if (auto enc = QStringConverter::encodingForData(data)) {
        QStringDecoder dec(*enc);
        return dec(data);
    }
    return QString::fromUtf8(data);
}

QStringList pathParts(const QString &qualified)
{
    return qualified.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

// The first part is the hive and does not count: a hive plus 512 keys passes, one more does not.
// The limit also bounds the recursion in formatNode and collectAfter, which go one call deeper per
// level.
bool tooDeep(const QStringList &parts)
{
    return parts.size() - 1 > Registry::MaxKeyDepth;
}

// The key and every missing parent, keeping the spelling already stored; one
// step a level, so reading stays linear in the path's length.
Node *ensureKey(Node &root, const QStringList &parts)
{
    Node *node = &root;
    for (const QString &p : parts) {
        // The reference refers to the map's own slot, so filling child below stores the new node
        // in the tree.
        std::unique_ptr<Node> &child = node->children[fold(p)];
        if (!child) {
            child = std::make_unique<Node>();
            child->name = p;
            child->parent = node;
        }
        node = child.get();
    }
    // Marks just the last key. Parents created on the way stay implied until a header or a later
    // call names them.
    node->declared = true;
    return node;
}

// Finds a key without creating anything. An empty path gives null and not the root, so the root
// cannot be opened or changed as a key.
const Node *lookUp(const Node &root, const QString &qualified)
{
    const Node *node = &root;
    for (const QString &p : pathParts(qualified)) {
        const auto it = node->children.find(fold(p));
        if (it == node->children.end())
            return nullptr;
        node = it->second.get();
    }
    return node == &root ? nullptr : node;
}

// Builds the path from the stored spellings and stops before the nameless root, so the result
// starts with the hive and can be passed to lookUp again.
QString pathOf(const Node *node)
{
    QStringList parts;
    for (; node && node->parent; node = node->parent)
        parts.prepend(node->name);
    return parts.join(QLatin1Char('\\'));
}

// Needed after items were removed, since the later ones move down. Raw lines get no entry.
void indexValues(Node &node)
{
    node.byName.clear();
    for (qsizetype i = 0; i < node.items.size(); ++i)
        if (!node.items[i].raw)
            node.byName.insert(fold(node.items[i].value.name), i);
}

// Adds or replaces a value while keeping names unique within the key. With "A"=dword:1 followed by
// "a"=dword:2, one item remains: spelled "A", at the first position, holding 2.
void setValue(Node &key, const RegValue &value)
{
    const QString f = fold(value.name);
    const auto it = key.byName.constFind(f);
    if (it != key.byName.constEnd()) {
        RegValue &v = key.items[*it].value;
        const QString keepName = v.name;
        v = value;
        v.name = keepName;
        return;
    }
    // Must come before the append, as the current size is the position the new item will get.
    key.byName.insert(f, key.items.size());
    key.items.append({false, value, QString()});
}

// The pointer leads into the key's items and is good until the tree is changed or reloaded. A null
// key counts as a missing value.
const RegValue *findValue(const Node *key, const QString &name)
{
    if (!key)
        return nullptr;
    const auto it = key->byName.constFind(fold(name));
    return it == key->byName.constEnd() ? nullptr : &key->items[*it].value;
}

// The result of one reading: reload keeps the tree and logs notTaken, while rewrite uses the tree
// alone.
struct Parsed
{
    std::unique_ptr<Node> root = std::make_unique<Node>();
    QList<QPair<qsizetype, QString>> notTaken; // line number from 1, text
};

// Works as a small state machine. Before the first header both section and loose are null and kept
// lines go to the root; in a taken section section is set; in one not taken loose is set instead.
// Blank lines are dropped.
Parsed parseText(const QString &text)
{
    Parsed out;
    Node *const root = out.root.get();
    const QStringList lines = text.split(QLatin1Char('\n'));
    Node *section = nullptr;      // the key whose values are taken
    Node *lastTaken = root;       // a section not taken is kept after this one
    QStringList *loose = nullptr; // where the lines of a section not taken go
    auto strip = [](QString l) {
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
        return l;
    };
    auto keep = [&](qsizetype lineNo, const QString &raw, bool report) {
        if (report)
            out.notTaken.append({lineNo, raw});
        if (section)
            section->items.append({true, RegValue(), raw});
        else if (loose)
            loose->append(raw);
        else
            root->items.append({true, RegValue(), raw});
    };
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const qsizetype lineNo = i + 1;
        QString line = strip(lines[i]);
        QString raw = line;
        // Joined continuation lines of wrapped hex data.
        if (line.contains(QLatin1String("=hex")) && !line.trimmed().startsWith(QLatin1Char('['))) {
            while (line.endsWith(QLatin1Char('\\')) && i + 1 < lines.size()) {
                line.chop(1);
                const QString next = strip(lines[++i]);
                // raw keeps the line breaks and indentation for the case that the data is not
                // taken, while line becomes one logical line for parsing. lineNo stays at the
                // first of the joined lines.
                raw += QLatin1Char('\n') + next;
                line += next.trimmed();
            }
        }
        const QString t = line.trimmed();
        if (t.isEmpty() || t == kHeader)
            continue;
        // Comments are kept at their place among the values but not reported as unread.
        if (t.startsWith(QLatin1Char(';'))) {
            keep(lineNo, raw, false);
            continue;
        }
        if (t.startsWith(QLatin1Char('['))) {
            // Empty parts stand for a header that is not taken. That covers a missing ']', a "[-"
            // entry and a header without any name, such as "[]".
            const QStringList parts =
                t.endsWith(QLatin1Char(']')) && !t.startsWith(QLatin1String("[-"))
                    ? pathParts(t.mid(1, t.size() - 2))
                    : QStringList();
            if (parts.isEmpty() || tooDeep(parts)) {
                // A malformed header, a deletion entry or a key too deep: kept
                // with every line up to the next header that is taken.
                section = nullptr;
                loose = &lastTaken->after;
                keep(lineNo, raw, true);
                continue;
            }
            // A key whose header appears twice gets the same node both times, so its sections
            // merge into one and later values replace earlier ones of the same name.
            section = lastTaken = ensureKey(*root, parts);
            loose = nullptr;
            continue;
        }
        // Without a taken key there is nowhere to store a value, so the line is kept as text.
        if (!section) {
            keep(lineNo, raw, true);
            continue;
        }
        RegValue value;
        qsizetype pos = 0;
        bool ok = true;
        // '@' leaves value.name empty, which is how the default value is named throughout.
        if (t.startsWith(QLatin1Char('@')))
            pos = 1;
        else
            ok = readQuoted(t, pos, value.name);
        while (ok && pos < t.size() && t.at(pos).isSpace())
            ++pos;
        ok = ok && pos < t.size() && t.at(pos) == QLatin1Char('=');
        // "=-" (a deletion in an import) is no data either: a line not taken.
        ok = ok && parseData(t.mid(pos + 1).trimmed(), value);
        if (ok)
            setValue(*section, value);
        else
            keep(lineNo, raw, true);
    }
    return out;
}

// Writes a node and then its sub-keys. path is one buffer shared by the recursion: each call
// appends its own name and cuts it off before returning, so siblings start from the same prefix.
// The root has no parent and so gets no header.
void formatNode(const Node &node, QString &path, QString &out)
{
    const qsizetype length = path.size();
    if (node.parent) {
        if (node.parent->parent)
            path += QLatin1Char('\\');
        path += node.name;
        // A key only implied by its sub-keys needs no header of its own.
        if (node.declared || !node.items.isEmpty() || !node.after.isEmpty() ||
            node.children.empty())
            out += QStringLiteral("\n[") + path + QStringLiteral("]\n");
    }
    // Own items, then after, then sub-keys: the order matters. The reader ties a section not taken
    // to the last key it took, so if after came behind the sub-keys, the next reading would hang
    // it on one of them.
    for (const Node::Item &item : node.items) {
        const QString line = item.raw ? item.line : formatValue(item.value);
        if (!line.isEmpty())
            out += line + QLatin1Char('\n');
    }
    for (const QString &line : node.after)
        out += line + QLatin1Char('\n');
    // The map is sorted by folded name, so sub-keys come out in that order and not in the order
    // the file had.
    for (const auto &[name, child] : node.children)
        formatNode(*child, path, out);
    path.truncate(length);
}

QString formatText(const Node &root)
{
    QString out = kHeader + QLatin1Char('\n');
    QString path;
    formatNode(root, path, out);
    return out;
}

// Gathers the kept sections of a whole subtree in the order formatNode writes them.
void collectAfter(const Node &node, QStringList &into)
{
    into += node.after;
    for (const auto &[name, child] : node.children)
        collectAfter(*child, into);
}

} // namespace

QString Registry::defaultFilePath()
{
    const QString env = qEnvironmentVariable("SCOPIX_REGISTRY");
    if (!env.isEmpty())
        return env;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/ScopixOPC/registry.reg");
}

Registry::Registry(const QString &filePath) : m_filePath(filePath), m_tree(std::make_unique<Node>())
{
    reload();
}

// Defined here because destroying m_tree needs the complete Node type, which the header merely
// declares.
Registry::~Registry() = default;

QString Registry::hiveName(RegHive hive)
{
    return hive == RegHive::ClassesRoot ? QStringLiteral("HKEY_CLASSES_ROOT")
                                        : QStringLiteral("HKEY_CURRENT_USER");
}

QString Registry::rewrite(const QString &text)
{
    return formatText(*parseText(text).root);
}

void Registry::reload()
{
    QFile f(m_filePath);
    if (!f.open(QIODevice::ReadOnly)) {
        m_tree = std::make_unique<Node>();
        return;
    }
    Parsed parsed = parseText(decodeFile(f.readAll()));
    // Frees the old tree, so pointers to its nodes or values must not be used after a reload.
    m_tree = std::move(parsed.root);
    for (const auto &[lineNo, text] : parsed.notTaken) {
        // Compared by text and not by line number, so a line that moves in a rewrite is not
        // reported again. Reloads are frequent, and the set keeps them from repeating the same
        // warnings.
        if (m_reported.contains(text))
            continue;
        m_reported.insert(text);
        qCWarning(lcRegistry).noquote() << QStringLiteral("%1, line %2 not read, kept as it is: %3")
                                               .arg(m_filePath)
                                               .arg(lineNo)
                                               .arg(text);
    }
}

// An empty path, or one of backslashes alone, addresses the hive's own top key.
QString Registry::qualify(const QString &path, RegHive hive) const
{
    const QString p = normalizePath(path);
    return p.isEmpty() ? hiveName(hive) : hiveName(hive) + QLatin1Char('\\') + p;
}

const Node *Registry::findKey(const QString &qualifiedPath) const
{
    return lookUp(*m_tree, qualifiedPath);
}

// Call with the file lock held, as modify does; the tree must come from a reload made under that
// same lock.
bool Registry::save()
{
    return SaveFileAtomically(m_filePath, formatText(*m_tree).toUtf8(), &m_lastError);
}

template <typename F> bool Registry::modify(F change)
{
    const QFileInfo info(m_filePath);
    // Comes before the lock because the lock file is placed in the same folder.
    if (!QDir().mkpath(info.absolutePath())) {
        m_lastError = QStringLiteral("cannot create folder %1").arg(info.absolutePath());
        return false;
    }
    QLockFile lock(m_filePath + QStringLiteral(".lock"));
    if (!lock.tryLock(kLockTimeoutMs)) {
        m_lastError =
            QStringLiteral("cannot lock %1 (error %2)").arg(m_filePath).arg(int(lock.error()));
        return false;
    }
    // Must follow the locking: a tree read earlier could miss what another instance saved in
    // between, and saving it would undo that write.
    reload();
    if (change(*m_tree) && save())
        return true;
    // Drops a change that did not reach the file, so later reads do not show it. The lock is
    // released when the function returns.
    reload();
    return false;
}

RegKey Registry::openKey(const QString &path, RegOpen mode, RegHive hive)
{
    const QString q = qualify(path, hive);
    // Refused for Create as well, since the reader would not take so deep a key back from the
    // file. The returned key is closed: isOpen() is false.
    if (tooDeep(pathParts(q)))
        return RegKey();
    reload();
    const Node *k = findKey(q);
    if (!k && mode == RegOpen::Create) {
        if (!modify([&](Node &t) {
                ensureKey(t, pathParts(q));
                return true;
            }))
            return RegKey();
        // modify has replaced the tree, so the new key has to be looked up in the current one.
        k = findKey(q);
    }
    if (!k)
        return RegKey();
    RegKey key;
    key.m_reg = this;
    key.m_path = pathOf(k);
    key.m_readOnly = mode == RegOpen::ReadOnly;
    return key;
}

bool Registry::keyExists(const QString &path, RegHive hive)
{
    reload();
    return findKey(qualify(path, hive)) != nullptr;
}

// A key that is not there still counts as success, and the file is saved all the same.
bool Registry::deleteKey(const QString &path, RegHive hive)
{
    if (normalizePath(path).isEmpty())
        return false; // never the whole hive
    const QString q = qualify(path, hive);
    return modify([&](Node &t) {
        // lookUp returns a const pointer, but the node belongs to the tree that modify hands over
        // for changing.
        Node *k = const_cast<Node *>(lookUp(t, q));
        if (!k)
            return true;
        // Sections not taken that followed the deleted ones stay in the file.
        Node *parent = k->parent;
        // Must precede the erase, which destroys the node and its sub-keys together with their
        // after lists.
        collectAfter(*k, parent->after);
        parent->children.erase(fold(k->name));
        return true;
    });
}

// ---- RegKey

RegType RegKey::valueType(const QString &name) const
{
    if (!m_reg)
        return RegType::None;
    const RegValue *v = findValue(m_reg->findKey(m_path), name);
    return v ? v->type : RegType::None;
}

namespace {
// Shared by the typed reads. A null v leaves the default status Missing; a different type gives
// WrongType and a default value, without conversion, so reading the string "5" as an integer gives
// 0 and not 5. get copies the data out, so the result outlives a reload.
template <typename T, typename Get> RegRead<T> readTyped(const RegValue *v, RegType type, Get get)
{
    RegRead<T> r;
    if (!v)
        return r;
    if (v->type != type) {
        r.status = RegStatus::WrongType;
        return r;
    }
    r.status = RegStatus::Ok;
    r.value = get(*v);
    return r;
}
} // namespace

RegRead<quint32> RegKey::readInteger(const QString &name) const
{
    return readTyped<quint32>(m_reg ? findValue(m_reg->findKey(m_path), name) : nullptr,
                              RegType::Integer, [](const RegValue &v) { return v.integer; });
}

RegRead<QString> RegKey::readString(const QString &name) const
{
    return readTyped<QString>(m_reg ? findValue(m_reg->findKey(m_path), name) : nullptr,
                              RegType::String, [](const RegValue &v) { return v.text; });
}

RegRead<QByteArray> RegKey::readBinary(const QString &name) const
{
    return readTyped<QByteArray>(m_reg ? findValue(m_reg->findKey(m_path), name) : nullptr,
                                 RegType::Binary, [](const RegValue &v) { return v.bytes; });
}

// The writers below end here. True means the value was saved; a closed or read-only key is refused
// before any lock is taken.
bool RegKey::write(const RegValue &value)
{
    if (!m_reg || m_readOnly)
        return false;
    const QStringList parts = pathParts(m_path);
    return m_reg->modify([&](Node &t) {
        // Another instance may have deleted the key meanwhile: writing recreates it.
        setValue(*ensureKey(t, parts), value);
        return true;
    });
}

// Fills the field that matches the type. setValue replaces the whole RegValue but for its name, so
// a string overwritten by an integer leaves no old text behind.
bool RegKey::writeInteger(const QString &name, quint32 value)
{
    RegValue v;
    v.name = name;
    v.type = RegType::Integer;
    v.integer = value;
    return write(v);
}

bool RegKey::writeString(const QString &name, const QString &value)
{
    RegValue v;
    v.name = name;
    v.type = RegType::String;
    v.text = value;
    return write(v);
}

bool RegKey::writeBinary(const QString &name, const QByteArray &value)
{
    RegValue v;
    v.name = name;
    v.type = RegType::Binary;
    v.bytes = value;
    return write(v);
}

bool RegKey::deleteValue(const QString &name)
{
    if (!m_reg || m_readOnly)
        return false;
    const QString n = fold(name);
    const QString path = m_path;
    return m_reg->modify([&](Node &t) {
        if (Node *k = const_cast<Node *>(lookUp(t, path))) {
            // The raw test protects kept lines: their empty name would otherwise match when the
            // default value is deleted.
            k->items.removeIf(
                [&](const Node::Item &i) { return !i.raw && fold(i.value.name) == n; });
            // Removing the first of three values moves the others from positions 1 and 2 to 0 and
            // 1, so the index is rebuilt.
            indexValues(*k);
        }
        return true;
    });
}

// Kept raw lines are skipped, as their empty name would look like the default value. A closed or
// deleted key gives an empty list.
QStringList RegKey::valueNames() const
{
    QStringList names;
    if (const Node *k = m_reg ? m_reg->findKey(m_path) : nullptr)
        for (const Node::Item &i : k->items)
            if (!i.raw)
                names << i.value.name;
    return names;
}

// Gives the direct sub-keys in their stored spelling, sorted by folded name, including those
// merely implied by deeper keys.
QStringList RegKey::subKeyNames() const
{
    QStringList names;
    if (const Node *k = m_reg ? m_reg->findKey(m_path) : nullptr)
        for (const auto &[name, child] : k->children)
            names << child->name;
    return names;
}

} // namespace scopix
