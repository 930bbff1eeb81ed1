/*
 * Encodes fields into one growing buffer and decodes them from a byte array. On the writing side
 * each field claims its bytes through grow() and take() hands over the finished buffer. On the
 * reading side the position moves only after a check that enough data is left, and the first
 * failure is remembered, so a caller can read a whole message and test ok() or atEnd() once at the
 * end.
 */
#include "wire.h"

#include <QtEndian>

#include <cstring>

namespace scopix::opcda::remote {

// Big-endian numbers as QDataStream writes them, texts as raw UTF-16 code
// units; written and read in place, which a stream per field made slow for
// the large notifications.
WireWriter::WireWriter() = default;

// Claims n bytes and returns where to write them. The pointer is good only until the next call,
// which may move the buffer.
char *WireWriter::grow(qsizetype n)
{
    // The buffer's size is its capacity and m_size the part in use. Doubling keeps many small
    // fields cheap: the first byte makes it 64 bytes, the 65th makes it 128.
    if (m_size + n > m_data.size())
        m_data.resize(qMax(m_size + n, qMax<qsizetype>(64, m_data.size() * 2)));
    char *at = m_data.data() + m_size;
    m_size += n;
    return at;
}

template <typename T> WireWriter &WireWriter::put(T v)
{
    qToBigEndian(v, grow(qsizetype(sizeof v)));
    return *this;
}

void WireWriter::reserve(qsizetype bytes)
{
    if (bytes > m_data.size())
        m_data.resize(bytes);
}

QByteArray WireWriter::take()
{
    // Cuts off the spare room, which would otherwise be sent as part of the message.
    m_data.resize(m_size);
    m_size = 0;
    return std::move(m_data);
}

WireWriter &WireWriter::u8(quint8 v)
{
    return put(v);
}
WireWriter &WireWriter::u16(quint16 v)
{
    return put(v);
}
WireWriter &WireWriter::u32(quint32 v)
{
    return put(v);
}
WireWriter &WireWriter::i32(qint32 v)
{
    return put(v);
}
WireWriter &WireWriter::u64(quint64 v)
{
    return put(v);
}
WireWriter &WireWriter::i64(qint64 v)
{
    return put(v);
}
WireWriter &WireWriter::f32(float v)
{
    quint32 bits;
    std::memcpy(&bits, &v, sizeof bits);
    return u32(bits);
}
WireWriter &WireWriter::f64(double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    return u64(bits);
}
WireWriter &WireWriter::boolean(bool v)
{
    return u8(v ? 1 : 0);
}
WireWriter &WireWriter::str(const QString &v)
{
    // The count is in UTF-16 code units, not bytes: a text of 5 units writes 5 and then 10 bytes.
    u32(quint32(v.size()));
    std::memcpy(grow(v.size() * 2), v.utf16(), std::size_t(v.size()) * 2);
    return *this;
}
WireWriter &WireWriter::bytes(const QByteArray &v)
{
    u32(quint32(v.size()));
    std::memcpy(grow(v.size()), v.constData(), std::size_t(v.size()));
    return *this;
}
WireWriter &WireWriter::uuid(const QUuid &v)
{
    const QByteArray raw = v.toRfc4122();
    std::memcpy(grow(16), raw.constData(), 16);
    return *this;
}

// Keeps a reference to data, which must outlive the reader; the limits are copied.
WireReader::WireReader(const QByteArray &data, const WireLimits &limits)
    : m_data(data), m_limits(limits)
{
    if (quint64(data.size()) > limits.maxFrameBytes)
        m_ok = false;
}

bool WireReader::atEnd() const
{
    return m_ok && m_pos == m_data.size();
}

bool WireReader::need(qint64 n)
{
    if (!m_ok)
        return false;
    // Compares against what is left instead of adding n to the position, so a huge n cannot
    // overflow the sum.
    if (n < 0 || m_data.size() - m_pos < n) {
        m_ok = false;
        return false;
    }
    return true;
}

template <typename T> T WireReader::take()
{
    if (!need(qint64(sizeof(T))))
        return 0;
    const T v = qFromBigEndian<T>(m_data.constData() + m_pos);
    m_pos += qsizetype(sizeof(T));
    return v;
}

quint8 WireReader::u8()
{
    return take<quint8>();
}
quint16 WireReader::u16()
{
    return take<quint16>();
}
quint32 WireReader::u32()
{
    return take<quint32>();
}
qint32 WireReader::i32()
{
    return take<qint32>();
}
quint64 WireReader::u64()
{
    return take<quint64>();
}
qint64 WireReader::i64()
{
    return take<qint64>();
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
    // Any byte but 0 or 1 fails the reader, so each boolean has a single valid encoding.
    if (v > 1)
        m_ok = false;
    return m_ok && v == 1;
}

QString WireReader::str()
{
    const quint32 n = u32();
    if (!m_ok)
        return {};
    // Both checks come before the string is allocated, so a false length costs no memory. The
    // doubling is done in 64 bits because n can be as large as 0xFFFFFFFF.
    if (n > m_limits.maxStringChars || !need(qint64(n) * 2)) {
        m_ok = false;
        return {};
    }
    QString s(qsizetype(n), Qt::Uninitialized);
    std::memcpy(s.data(), m_data.constData() + m_pos, std::size_t(n) * 2);
    m_pos += qsizetype(n) * 2;
    return s;
}

QByteArray WireReader::bytes()
{
    const quint32 n = u32();
    if (!m_ok)
        return {};
    // Byte arrays share the text limit, counted as two bytes per character: 8192 bytes with the
    // default of 4096.
    if (n > m_limits.maxStringChars * 2 || !need(n)) {
        m_ok = false;
        return {};
    }
    QByteArray b = m_data.mid(m_pos, qsizetype(n));
    m_pos += qsizetype(n);
    return b;
}

QUuid WireReader::uuid()
{
    if (!need(16))
        return {};
    const QUuid id = QUuid::fromRfc4122(QByteArrayView(m_data.constData() + m_pos, 16));
    m_pos += 16;
    return id;
}

quint32 WireReader::count(quint32 max, quint32 minElementBytes)
{
    const quint32 n = u32();
    if (!m_ok)
        return 0;
    // Bounds the count before a caller sizes a container by it. The elements themselves are not
    // consumed.
    if (n > max || m_data.size() - m_pos < qint64(n) * minElementBytes) {
        m_ok = false;
        return 0;
    }
    return n;
}

} // namespace scopix::opcda::remote
