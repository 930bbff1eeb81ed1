#include "wire.h"

#include <QIODevice>

#include <cstring>

namespace scopix::opcda::remote {

namespace {
constexpr auto kStreamVersion = QDataStream::Qt_6_4;
}

WireWriter::WireWriter() : m_out(&m_data, QIODevice::WriteOnly)
{
    m_out.setVersion(kStreamVersion);
    m_out.setFloatingPointPrecision(QDataStream::DoublePrecision);
}

WireWriter &WireWriter::u8(quint8 v)
{
    m_out << v;
    return *this;
}
WireWriter &WireWriter::u16(quint16 v)
{
    m_out << v;
    return *this;
}
WireWriter &WireWriter::u32(quint32 v)
{
    m_out << v;
    return *this;
}
WireWriter &WireWriter::i32(qint32 v)
{
    m_out << v;
    return *this;
}
WireWriter &WireWriter::u64(quint64 v)
{
    m_out << v;
    return *this;
}
WireWriter &WireWriter::i64(qint64 v)
{
    m_out << v;
    return *this;
}
WireWriter &WireWriter::f32(float v)
{
    quint32 bits;
    std::memcpy(&bits, &v, sizeof bits);
    m_out << bits;
    return *this;
}
WireWriter &WireWriter::f64(double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    m_out << bits;
    return *this;
}
WireWriter &WireWriter::boolean(bool v)
{
    m_out << quint8(v ? 1 : 0);
    return *this;
}
WireWriter &WireWriter::str(const QString &v)
{
    m_out << quint32(v.size());
    m_out.writeRawData(reinterpret_cast<const char *>(v.utf16()), int(v.size() * 2));
    return *this;
}
WireWriter &WireWriter::bytes(const QByteArray &v)
{
    m_out << quint32(v.size());
    m_out.writeRawData(v.constData(), int(v.size()));
    return *this;
}
WireWriter &WireWriter::uuid(const QUuid &v)
{
    const QByteArray raw = v.toRfc4122();
    m_out.writeRawData(raw.constData(), int(raw.size()));
    return *this;
}

WireReader::WireReader(const QByteArray &data, const WireLimits &limits)
    : m_data(data), m_limits(limits), m_in(data)
{
    m_in.setVersion(kStreamVersion);
    if (quint64(data.size()) > limits.maxFrameBytes)
        m_ok = false;
}

bool WireReader::atEnd() const
{
    return m_ok && m_in.atEnd();
}

bool WireReader::need(qint64 n)
{
    if (!m_ok)
        return false;
    if (n < 0 || m_in.device()->bytesAvailable() < n) {
        m_ok = false;
        return false;
    }
    return true;
}

template <typename T> static T readPlain(QDataStream &in)
{
    T v{};
    in >> v;
    return v;
}

quint8 WireReader::u8()
{
    return need(1) ? readPlain<quint8>(m_in) : 0;
}
quint16 WireReader::u16()
{
    return need(2) ? readPlain<quint16>(m_in) : 0;
}
quint32 WireReader::u32()
{
    return need(4) ? readPlain<quint32>(m_in) : 0;
}
qint32 WireReader::i32()
{
    return need(4) ? readPlain<qint32>(m_in) : 0;
}
quint64 WireReader::u64()
{
    return need(8) ? readPlain<quint64>(m_in) : 0;
}
qint64 WireReader::i64()
{
    return need(8) ? readPlain<qint64>(m_in) : 0;
}
float WireReader::f32()
{
    const quint32 bits = u32();
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}
double WireReader::f64()
{
    const quint64 bits = u64();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}
bool WireReader::boolean()
{
    const quint8 v = u8();
    if (v > 1)
        m_ok = false;
    return m_ok && v == 1;
}

QString WireReader::str()
{
    const quint32 n = u32();
    if (!m_ok)
        return {};
    if (n > m_limits.maxStringChars || !need(qint64(n) * 2)) {
        m_ok = false;
        return {};
    }
    QString s(qsizetype(n), Qt::Uninitialized);
    m_in.readRawData(reinterpret_cast<char *>(s.data()), int(n * 2));
    return s;
}

QByteArray WireReader::bytes()
{
    const quint32 n = u32();
    if (!m_ok)
        return {};
    if (n > m_limits.maxStringChars * 2 || !need(n)) {
        m_ok = false;
        return {};
    }
    QByteArray b(qsizetype(n), Qt::Uninitialized);
    m_in.readRawData(b.data(), int(n));
    return b;
}

QUuid WireReader::uuid()
{
    if (!need(16))
        return {};
    char raw[16];
    m_in.readRawData(raw, 16);
    return QUuid::fromRfc4122(QByteArrayView(raw, 16));
}

quint32 WireReader::count(quint32 max, quint32 minElementBytes)
{
    const quint32 n = u32();
    if (!m_ok)
        return 0;
    if (n > max || m_in.device()->bytesAvailable() < qint64(n) * minElementBytes) {
        m_ok = false;
        return 0;
    }
    return n;
}

} // namespace scopix::opcda::remote
