#pragma once

// Hex text of the stored forms: two upper-case digits a byte, no separator.

#include <QByteArray>
#include <QString>

namespace scopix {

// Empty for a nil pointer.
QString BinToHexStr(const void *Data, int Count);
// Bytes written: half the text's length, or BufferSize when the buffer fills
// first; -1 when a pair is no hex number. Pairs are read without case.
int HexStrToBin(const QString &Text, void *Buffer, int BufferSize);
QString StreamToHexStr(const QByteArray &Stream);
// Half the text's length, pair by pair; a last odd character is ignored.
// Throws std::invalid_argument at a pair that is no hex number.
QByteArray HexStrToStream(const QString &Text);

} // namespace scopix
