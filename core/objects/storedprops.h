#pragma once

// Stored properties of mnemo objects over the meta-object system: the children
// of a Control element's Properties. Enum and set values are kept as their
// identifiers ("taCenter", "fsBold,fsItalic"), Booleans as "True"/"False",
// colours as Windows colour numbers, passport heads as their 14-character text.
//
// A QFont property P is stored as P.Charset, P.Color, P.Name, P.Size and
// P.Style. Qt fonts have no colour and no character set: the colour is the
// widget's text colour (palette WindowText), and the character set read from a
// file is kept on the object so that it is written back unchanged.

#include <QDomElement>
#include <QFont>
#include <QString>
#include <QStringList>

class QObject;

namespace scopix {

// Appends the elements of the properties named by names, in that order, to
// props. A name that is no property, holds another object or cannot be read
// writes nothing.
void WriteStoredProperties(QObject *obj, const QStringList &names, QDomElement props);

// Applies one element of Properties. An element "A.B" sets B of the object or
// font held by A. Only properties whose (first) name is in stored are touched;
// false when the element was skipped (unknown, not stored, malformed value).
bool ApplyStoredProperty(QObject *obj, const QStringList &stored, const QString &elementName,
                         const QString &text);

// The font style as set identifiers ("fsBold,fsUnderline"; empty for none).
QString FontStyleToText(const QFont &font);
// False for an unknown identifier.
bool FontStyleFromText(const QString &text, QFont &font);

// Same face (with case), size and style.
bool SameFont(const QFont &a, const QFont &b);

} // namespace scopix
