#pragma once

// Per-user typed settings store kept in one text file in the .reg export syntax.
//
// Key paths are given as the program names them ("Software\QRM\ScopixOPC\Scopix"),
// relative to a hive, and matched without regard to case. Every write takes the
// file lock, reads the file afresh, applies the one change and saves atomically,
// so several instances writing the same file lose nothing.

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

namespace scopix {

enum class RegHive { CurrentUser, ClassesRoot };

// Other: a type this layer does not interpret (kept as text so it survives a rewrite).
enum class RegType { None, Integer, String, Binary, Other };

enum class RegStatus { Ok, Missing, WrongType };

enum class RegOpen {
    ReadOnly,  // fails when the key does not exist; writes are refused
    ReadWrite, // fails when the key does not exist
    Create     // creates the key (and its parents) when missing
};

template <typename T> struct RegRead
{
    RegStatus status = RegStatus::Missing;
    T value{};
    bool ok() const { return status == RegStatus::Ok; }
};

struct RegValue
{
    QString name; // empty: the key's default value ("@")
    RegType type = RegType::None;
    quint32 integer = 0;
    QString text; // String; for Other the raw text after '='
    QByteArray bytes;
};

class Registry;

// A handle to one opened key. Cheap to copy; valid while its Registry lives.
class RegKey
{
public:
    RegKey() = default;

    bool isOpen() const { return m_reg != nullptr; }
    bool isReadOnly() const { return m_readOnly; }
    QString path() const { return m_path; } // hive-qualified, as first spelled

    RegRead<quint32> readInteger(const QString &name) const;
    RegRead<QString> readString(const QString &name) const;
    RegRead<QByteArray> readBinary(const QString &name) const;
    RegType valueType(const QString &name) const; // None when missing
    bool valueExists(const QString &name) const { return valueType(name) != RegType::None; }

    bool writeInteger(const QString &name, quint32 value);
    bool writeString(const QString &name, const QString &value);
    bool writeBinary(const QString &name, const QByteArray &value);
    bool deleteValue(const QString &name); // true also when it was not there

    QStringList valueNames() const; // in file order; "" for the default value
    QStringList subKeyNames() const;

private:
    friend class Registry;
    bool write(const RegValue &value);
    Registry *m_reg = nullptr;
    QString m_path;
    bool m_readOnly = true;
};

class Registry
{
public:
    // $SCOPIX_REGISTRY when set, else $XDG_CONFIG_HOME/ScopixOPC/registry.reg.
    static QString defaultFilePath();

    explicit Registry(const QString &filePath = defaultFilePath());
    ~Registry();
    Registry(const Registry &) = delete;
    Registry &operator=(const Registry &) = delete;

    QString filePath() const { return m_filePath; }

    // Re-reads the file (a missing file is an empty registry). Opening a key reloads too.
    void reload();

    RegKey openKey(const QString &path, RegOpen mode = RegOpen::ReadOnly,
                   RegHive hive = RegHive::CurrentUser);
    bool keyExists(const QString &path, RegHive hive = RegHive::CurrentUser);
    // Deletes the key with all its sub-keys; true also when it was not there.
    bool deleteKey(const QString &path, RegHive hive = RegHive::CurrentUser);

    // Why the last failed write failed (lock, file), for the caller's log.
    QString lastError() const { return m_lastError; }

    // Key paths deeper than this (below the hive) are not taken from the file.
    static constexpr int MaxKeyDepth = 512;

    // The file's text as this layer reads it and writes it back: what the reader
    // does not take (a line it cannot parse, a deletion entry, a key too deep,
    // a comment) stays verbatim where it was. Each such line, but comments, is
    // reported once per instance with its line number (the "scopix.registry"
    // log category). For tests and tools.
    static QString rewrite(const QString &text);
    static QString hiveName(RegHive hive);

    struct Node;

private:
    friend class RegKey;
    QString qualify(const QString &path, RegHive hive) const;
    const Node *findKey(const QString &qualifiedPath) const;
    // Locks, reloads, applies change to the fresh tree, saves. False when change returns
    // false or the save fails; the tree is then read again from the file.
    template <typename F> bool modify(F change);
    bool save();

    QString m_filePath;
    std::unique_ptr<Node> m_tree;
    QSet<QString> m_reported; // lines not taken that were logged already
    QString m_lastError;
};

} // namespace scopix
