#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QString>

namespace scopix {

// Appends <name>text</name> to parent (an empty element for empty text).
inline QDomElement AppendTextElement(QDomElement parent, const QString &name, const QString &text)
{
    QDomDocument doc = parent.ownerDocument();
    QDomElement e = doc.createElement(name);
    if (!text.isEmpty())
        e.appendChild(doc.createTextNode(text));
    parent.appendChild(e);
    return e;
}

} // namespace scopix
