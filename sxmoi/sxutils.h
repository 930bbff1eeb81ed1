#pragma once

// Text forms shared by every file the system writes: GUIDs, hex blocks, reals,
// Booleans and Windows colour numbers; text elements of the XML files; file
// names looked up in any case. One implementation for all modules.

#include "sxmoiglobal.h"

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QUuid>

#include <optional>

class QDomElement;

namespace sx {

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case.
SXMOI_EXPORT QString GuidToString(const QUuid &id);
// Same without braces (file names of mnemos).
SXMOI_EXPORT QString GuidToPlainString(const QUuid &id);
// Strict: the braced or plain 36-character form, any case; nullopt otherwise.
SXMOI_EXPORT std::optional<QUuid> ParseGuid(const QString &text);

// Upper-case hex, two characters a byte, no separator.
SXMOI_EXPORT QString BytesToHex(const QByteArray &bytes);
// nullopt for odd length or a non-hex character.
SXMOI_EXPORT std::optional<QByteArray> HexToBytes(const QString &text);

// C locale, point as separator, no trailing zeros ("1.5", "20", "-0.25").
SXMOI_EXPORT QString FormatReal(double value);
// Shortest text that reads back to the same single-precision value.
SXMOI_EXPORT QString FormatReal(float value);
// C locale; accepts a comma as separator too (files written on a comma locale).
// Finite numbers only: "nan", "inf" and values beyond double give nullopt.
SXMOI_EXPORT std::optional<double> ParseReal(const QString &text);
// ParseReal that also takes "nan" and "inf" in any case (the "NAN", "INF" and
// "-INF" that FormatReal writes), for values that may hold them.
SXMOI_EXPORT std::optional<double> ParseRealOrSpecial(const QString &text);

SXMOI_EXPORT QString FormatBool(bool value);
// "true"/"false" in any case, or a number (nonzero is True).
SXMOI_EXPORT std::optional<bool> ParseBool(const QString &text);

// Windows colour integer (red in the low byte). System colours (high byte set)
// map to a fixed palette entry.
SXMOI_EXPORT QColor ColorFromWin(quint32 value);
SXMOI_EXPORT quint32 ColorToWin(const QColor &color);

// Halves go to the even neighbour. Values beyond int give its nearest end; NaN gives 0.
SXMOI_EXPORT int RoundHalfEven(double value);

// Fixed notation with digits decimals, rounded to at most precision significant
// digits; exponent notation ("1.2345679E+08") when the integer part needs more
// digits than that. Point as separator. Precision is taken from 1 to 18, digits
// from 0 to 18, as the old run-time library did.
SXMOI_EXPORT QString FormatFixed(double value, int precision, int digits);

// Appends <name>text</name> to parent (an empty element for empty text) and
// returns it.
SXMOI_EXPORT QDomElement AppendTextElement(QDomElement parent, const QString &name,
                                           const QString &text);
// What QDomElement::text() gives; an element holding one text node shares that
// node's string instead of building a copy.
SXMOI_EXPORT QString ElementText(const QDomElement &element);

// Elements nested deeper than this make an XML file damaged: the readers walk
// the nesting recursively.
inline constexpr int MaxXmlDepth = 256;
// False when an element of content lies deeper than maxDepth, with a message
// and the element's place as a parser gives them. Other faults are left to
// the parser.
SXMOI_EXPORT bool CheckXmlDepth(const QByteArray &content, QString *message, qint64 *line,
                                qint64 *column, int maxDepth = MaxXmlDepth);

// The entry of dir named like name in any case (projects copied from Windows
// may differ in case); dir/name when there is none.
SXMOI_EXPORT QString EntryIgnoringCase(const QString &dir, const QString &name);

} // namespace sx
