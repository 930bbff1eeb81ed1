#pragma once

// XML pieces shared by the mnemo file, the mnemo list, the groups and the undo
// list: null-safe readers, the passport-list element and the one way these
// files are written (backup copy first, then an atomic UTF-8 write).

#include "passprecords.h"
#include "sxclasses.h"
#include "sxutils.h"

#include <QDomDocument>
#include <QDomElement>
#include <QList>
#include <QString>

#include <stdexcept>

namespace scopix {

// A fault in a stored form; its text is what the user sees in the load errors.
class TMnemoError : public std::runtime_error
{
public:
    explicit TMnemoError(const QString &text) : std::runtime_error(text.toStdString()), m_text(text)
    {
    }
    QString text() const { return m_text; }

private:
    QString m_text;
};

// The text of an exception for the load-error list.
QString ExceptionText(const std::exception &e);

namespace mnxml {

// Text of the first child element called name; empty when there is none.
QString ChildText(const QDomElement &parent, const QString &name);
bool HasChild(const QDomElement &parent, const QString &name);
// Throws TMnemoError when the element is missing or its text is not of the type.
QString RequiredText(const QDomElement &parent, const QString &name);
int RequiredInt(const QDomElement &parent, const QString &name);
bool RequiredBool(const QDomElement &parent, const QString &name);
// Missing gives False; a value that is no Boolean throws.
bool OptionalBool(const QDomElement &parent, const QString &name);

// Appends <name>text</name> to parent and returns it.
QDomElement AppendText(QDomElement parent, const QString &name, const QString &text);
// Sets the text of the first child called name, appending the element when missing.
void SetChildText(QDomElement parent, const QString &name, const QString &text);

// "$SS$TT$NNNN" of the legacy Param entry; group 0.
std::optional<TPasspHead> ParseLegacyParamID(const QString &text);
// Fills list from the FlowletPar and Param children of paramList in order.
// Throws at the first malformed entry; the entries before it stay in list.
// Other content (swapped or foreign tags, text) is skipped with one log line.
void ReadParamList(const QDomElement &paramList, TParamAddrList &list, const QString &fileName);
// One log line for a part of fileName that the lenient reading passed over.
void LogSkipped(const QString &fileName, const QString &what);
// One FlowletPar per address, in list order.
void WriteParamList(QDomElement paramList, const TParamAddrList &list);

// An empty document whose root element is called rootName.
QDomDocument NewDocument(const QString &rootName);
// Parses the file; throws TMnemoError with the parser's message and position, also
// for nesting deeper than the readers walk.
QDomDocument ReadDocument(const QString &fileName);
QDomDocument ParseDocument(const QByteArray &content, const QString &fileName);

// The same name with the extension ".~xml".
QString BackupName(const QString &fileName);
// Copies an existing file to its ".~xml" name, replacing an older copy.
bool BackupFile(const QString &fileName);
// UTF-8 with an XML declaration, written atomically. False with error set on failure.
bool SaveDocument(const QDomDocument &doc, const QString &fileName, QString *error);

// Kept under this name too: the mnemo view looks its folders up through it.
using sx::EntryIgnoringCase;

} // namespace mnxml

} // namespace scopix
