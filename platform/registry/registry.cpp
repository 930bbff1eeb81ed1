#include "registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringConverter>
#include <QStringDecoder>

namespace scopix {

namespace {

const QString kHeader = QStringLiteral("Windows Registry Editor Version 5.00");
constexpr int kLockTimeoutMs = 10000;

QString fold(const QString &s)
{
    return s.toCaseFolded();
}

// Strips surrounding and doubled backslashes: "\.sop" and ".sop" name the same key.
QString normalizePath(const QString &path)
{
    return path.split(QLatin1Char('\\'), Qt::SkipEmptyParts).join(QLatin1Char('\\'));
}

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
        if (c == QLatin1Char('\\') && pos + 1 < line.size()) {
            out += line.at(++pos);
        } else if (c == QLatin1Char('"')) {
            ++pos;
            return true;
        } else {
            out += c;
        }
    }
    return false;
}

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
        if (code == QLatin1String("4") && bytes.size() == 4) {
            value.type = RegType::Integer;
            value.integer = quint32(quint8(bytes[0])) | quint32(quint8(bytes[1])) << 8 |
                            quint32(quint8(bytes[2])) << 16 | quint32(quint8(bytes[3])) << 24;
            return true;
        }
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
    qsizetype lineLen = out.size();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const QString b = QStringLiteral("%1").arg(quint8(bytes[i]), 2, 16, QLatin1Char('0'));
        const bool last = i + 1 == bytes.size();
        out += b;
        lineLen += 2;
        if (!last) {
            out += QLatin1Char(',');
            ++lineLen;
            if (lineLen > 76) {
                out += QStringLiteral("\\\n  ");
                lineLen = 2;
            }
        }
    }
    return out;
}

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

QString decodeFile(const QByteArray &data)
{
    if (auto enc = QStringConverter::encodingForData(data)) {
        QStringDecoder dec(*enc);
        return dec(data);
    }
    return QString::fromUtf8(data);
}

// Creates the key and every missing parent, keeping the spelling already stored.
void ensureKey(Registry::Tree &tree, const QString &qualified)
{
    const QStringList parts = qualified.split(QLatin1Char('\\'));
    QString path;
    for (const QString &p : parts) {
        if (!path.isEmpty())
            path += QLatin1Char('\\');
        path += p;
        const QString f = fold(path);
        auto it = tree.find(f);
        if (it == tree.end())
            tree.insert(f, Registry::Key{path, {}});
        else
            path = it->path;
    }
}

void setValue(Registry::Key &key, const RegValue &value)
{
    const QString f = fold(value.name);
    for (RegValue &v : key.values) {
        if (fold(v.name) == f) {
            const QString keepName = v.name;
            v = value;
            v.name = keepName;
            return;
        }
    }
    key.values.append(value);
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

Registry::Registry(const QString &filePath) : m_filePath(filePath)
{
    reload();
}

Registry::~Registry() = default;

QString Registry::hiveName(RegHive hive)
{
    return hive == RegHive::ClassesRoot ? QStringLiteral("HKEY_CLASSES_ROOT")
                                        : QStringLiteral("HKEY_CURRENT_USER");
}

Registry::Tree Registry::parse(const QString &text)
{
    Tree tree;
    QStringList lines = text.split(QLatin1Char('\n'));
    Key *current = nullptr;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Joined continuation lines of wrapped hex data.
        while (line.endsWith(QLatin1Char('\\')) && !line.trimmed().startsWith(QLatin1Char('[')) &&
               i + 1 < lines.size() && line.contains(QLatin1String("=hex"))) {
            line.chop(1);
            QString next = lines[++i];
            if (next.endsWith(QLatin1Char('\r')))
                next.chop(1);
            line += next.trimmed();
        }
        const QString t = line.trimmed();
        if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t == kHeader)
            continue;
        if (t.startsWith(QLatin1Char('['))) {
            current = nullptr;
            if (!t.endsWith(QLatin1Char(']')) || t.startsWith(QLatin1String("[-")))
                continue; // malformed or a deletion entry: its values are skipped too
            const QString path = normalizePath(t.mid(1, t.size() - 2));
            if (path.isEmpty())
                continue;
            ensureKey(tree, path);
            current = &tree[fold(path)];
            continue;
        }
        if (!current)
            continue;
        RegValue value;
        qsizetype pos = 0;
        if (t.startsWith(QLatin1Char('@'))) {
            pos = 1;
        } else if (!readQuoted(t, pos, value.name)) {
            continue;
        }
        while (pos < t.size() && t.at(pos).isSpace())
            ++pos;
        if (pos >= t.size() || t.at(pos) != QLatin1Char('='))
            continue;
        const QString data = t.mid(pos + 1).trimmed();
        if (data == QLatin1String("-")) {
            continue;
        }
        if (!parseData(data, value))
            continue;
        setValue(*current, value);
    }
    return tree;
}

QString Registry::format(const Tree &tree)
{
    QString out = kHeader + QLatin1Char('\n');
    for (const Key &key : tree) {
        out += QStringLiteral("\n[") + key.path + QStringLiteral("]\n");
        for (const RegValue &v : key.values) {
            const QString line = formatValue(v);
            if (!line.isEmpty())
                out += line + QLatin1Char('\n');
        }
    }
    return out;
}

void Registry::reload()
{
    QFile f(m_filePath);
    if (!f.open(QIODevice::ReadOnly)) {
        m_tree.clear();
        return;
    }
    m_tree = parse(decodeFile(f.readAll()));
}

QString Registry::qualify(const QString &path, RegHive hive) const
{
    const QString p = normalizePath(path);
    return p.isEmpty() ? hiveName(hive) : hiveName(hive) + QLatin1Char('\\') + p;
}

const Registry::Key *Registry::findKey(const QString &qualifiedPath) const
{
    auto it = m_tree.constFind(fold(qualifiedPath));
    return it == m_tree.constEnd() ? nullptr : &*it;
}

bool Registry::save(const Tree &tree)
{
    QSaveFile f(m_filePath);
    if (!f.open(QIODevice::WriteOnly)) {
        m_lastError = f.errorString();
        return false;
    }
    f.write(format(tree).toUtf8());
    if (!f.commit()) {
        m_lastError = f.errorString();
        return false;
    }
    return true;
}

template <typename F> bool Registry::modify(F change)
{
    const QFileInfo info(m_filePath);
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
    reload();
    Tree tree = m_tree;
    if (!change(tree))
        return false;
    if (!save(tree))
        return false;
    m_tree = std::move(tree);
    return true;
}

RegKey Registry::openKey(const QString &path, RegOpen mode, RegHive hive)
{
    const QString q = qualify(path, hive);
    reload();
    const Key *k = findKey(q);
    if (!k && mode == RegOpen::Create) {
        if (!modify([&](Tree &t) {
                ensureKey(t, q);
                return true;
            }))
            return RegKey();
        k = findKey(q);
    }
    if (!k)
        return RegKey();
    RegKey key;
    key.m_reg = this;
    key.m_path = k->path;
    key.m_readOnly = mode == RegOpen::ReadOnly;
    return key;
}

bool Registry::keyExists(const QString &path, RegHive hive)
{
    reload();
    return findKey(qualify(path, hive)) != nullptr;
}

bool Registry::deleteKey(const QString &path, RegHive hive)
{
    const QString f = fold(qualify(path, hive));
    if (normalizePath(path).isEmpty())
        return false; // never the whole hive
    return modify([&](Tree &t) {
        const QString prefix = f + QLatin1Char('\\');
        for (auto it = t.begin(); it != t.end();) {
            if (it.key() == f || it.key().startsWith(prefix))
                it = t.erase(it);
            else
                ++it;
        }
        return true;
    });
}

// ---- RegKey

namespace {
const RegValue *findValue(const Registry::Key *key, const QString &name)
{
    if (!key)
        return nullptr;
    const QString f = fold(name);
    for (const RegValue &v : key->values)
        if (fold(v.name) == f)
            return &v;
    return nullptr;
}
} // namespace

RegType RegKey::valueType(const QString &name) const
{
    if (!m_reg)
        return RegType::None;
    const RegValue *v = findValue(m_reg->findKey(m_path), name);
    return v ? v->type : RegType::None;
}

namespace {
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

bool RegKey::write(const RegValue &value)
{
    if (!m_reg || m_readOnly)
        return false;
    const QString path = m_path;
    return m_reg->modify([&](Registry::Tree &t) {
        // Another instance may have deleted the key meanwhile: writing recreates it.
        ensureKey(t, path);
        setValue(t[fold(path)], value);
        return true;
    });
}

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
    const QString f = fold(m_path);
    const QString n = fold(name);
    return m_reg->modify([&](Registry::Tree &t) {
        auto it = t.find(f);
        if (it != t.end())
            it->values.removeIf([&](const RegValue &v) { return fold(v.name) == n; });
        return true;
    });
}

QStringList RegKey::valueNames() const
{
    QStringList names;
    if (const Registry::Key *k = m_reg ? m_reg->findKey(m_path) : nullptr)
        for (const RegValue &v : k->values)
            names << v.name;
    return names;
}

QStringList RegKey::subKeyNames() const
{
    QStringList names;
    if (!m_reg)
        return names;
    const QString prefix = fold(m_path) + QLatin1Char('\\');
    for (auto it = m_reg->m_tree.constBegin(); it != m_reg->m_tree.constEnd(); ++it) {
        if (!it.key().startsWith(prefix))
            continue;
        const QString rest = it->path.mid(prefix.size());
        if (!rest.contains(QLatin1Char('\\')))
            names << rest;
    }
    return names;
}

} // namespace scopix
