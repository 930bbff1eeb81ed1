/*
 * Stands in for a registry key by keeping values in a map. The read methods go through take() and
 * the write methods through put(), so type checks, forced failures and the write record each have
 * one place; tests may also fill the map directly.
 */
#pragma once

// An in-memory registry key for settings tests: typed values, a failing
// writer on demand.

#include "settings.h"

#include <QMap>
#include <QVariant>

using namespace scopix;

class MemoryKey : public scopix::ValueKey
{
public:
    QMap<QString, QVariant> values; // quint32, QString or QByteArray
    // A name written twice appears twice; failed writes are not listed.
    QStringList writes;             // names in write order
    QString failWriteOf;            // this name's write fails

    Read readNumber(const QString &name, quint32 &value) override
    {
        return take(name, QMetaType::UInt, [&](const QVariant &v) { value = v.toUInt(); });
    }
    Read readString(const QString &name, QString &value) override
    {
        return take(name, QMetaType::QString, [&](const QVariant &v) { value = v.toString(); });
    }
    Read readBinary(const QString &name, QByteArray &value) override
    {
        return take(name, QMetaType::QByteArray,
                    [&](const QVariant &v) { value = v.toByteArray(); });
    }
    bool hasValue(const QString &name) override { return values.contains(name); }
    bool writeNumber(const QString &name, quint32 value) override { return put(name, value); }
    bool writeString(const QString &name, const QString &value) override
    {
        return put(name, value);
    }
    bool writeBinary(const QString &name, const QByteArray &value) override
    {
        return put(name, value);
    }

private:
    // Calls set only on a match, so the caller's variable keeps its old value when the result is
    // Missing or WrongType.
    template <typename F> Read take(const QString &name, QMetaType::Type type, F set)
    {
        const auto it = values.constFind(name);
        if (it == values.constEnd())
            return Read::Missing;
        // The type must match exactly: a plain int put into values reads as WrongType through
        // readNumber, so tests must store a quint32.
        if (it->metaType().id() != type)
            return Read::WrongType;
        set(*it);
        return Read::Ok;
    }
    bool put(const QString &name, const QVariant &v)
    {
        // Fails before anything changes, so the old value stays in the map.
        if (name == failWriteOf)
            return false;
        values.insert(name, v);
        writes << name;
        return true;
    }
};
