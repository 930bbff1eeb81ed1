#pragma once

// The mnemo file: one XML document per mnemo ("<Mnemo ID=...>" with the header
// elements, ParamList, Controls and Groups). Reading fills a plain holder that
// the mnemo owns; the placed objects are created and written by the mnemo
// through TMnemoObjectHost, so this file knows only their elements.

#include "mogroups.h"
#include "sxclasses.h"
#include "sxdatetime.h"

#include <QDateTime>
#include <QDomDocument>
#include <QDomElement>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

namespace scopix {

struct TMnemoHeader
{
    QString Name = QStringLiteral("Мнемосхема");
    QString Comments;
    qint32 BkColor = 12632256; // silver
    QString BkFileName;
    bool Engineering = false;
    int Width = 800;
    int Height = 600;
    bool StretchBk = false;
    bool Scaleable = true;
    TDateTime LastEditTime = sx::QDateTimeToDateTime(QDateTime::currentDateTime()); // creation
    QString LastEditUser = QStringLiteral("Unknown");
    bool NeverStop = false;
    bool NeverUnload = false;
    bool PopUp = false;
    bool ScreenCenter = false;
    bool PopUpMax = false;
    bool AutoLoad = false;
    bool TileBk = false;
};

// An object whose Control element did not load: the element is kept as stored
// and written back in its place, so a missing package loses nothing.
struct TKeptControl
{
    QDomElement Element; // in TMnemoFileData::KeptDocument
    int Index = 0;       // position among the stored Control elements
    QUuid ID;            // from its ID child; null when unreadable
};

struct TMnemoFileData
{
    TMnemoFileData() = default;
    TMnemoFileData(const TMnemoFileData &) = delete;
    TMnemoFileData &operator=(const TMnemoFileData &) = delete;

    QUuid ID;
    TMnemoHeader Header;
    TParamAddrList ParamList;
    TMOGroupList Groups;
    QDomDocument KeptDocument;
    QList<TKeptControl> KeptControls;
    QStringList LoadErrors;

    bool IsKeptObject(const QUuid &id) const;
};

// What the mnemo file needs of the mnemo's placed objects.
class TMnemoObjectHost : public TMOGroupObjects
{
public:
    // Before the first object: the mnemo becomes the one being loaded and the
    // classes' name counters start again.
    virtual void BeginLoadObjects() {}
    // Creates, reads and appends one object. Throws TMnemoError (or any
    // std::exception) when it cannot; then no object may stay in the mnemo.
    virtual void LoadObject(const QDomElement &control, int index) = 0;
    virtual void EndLoadObjects() {}
    // Appends one Control element per object under controls, in save order.
    virtual void SaveObjects(QDomElement controls) = 0;
    virtual void ShowStatus(const QString &text) { Q_UNUSED(text); }
};

// The text of a fault that carries none: an object threw something that is
// no std::exception.
inline const QString UnknownFaultText = QStringLiteral("Неизвестная ошибка");
// Inside a catch block: the text of whatever is being handled.
QString CurrentFaultText();

// "<Name>.xml" of a mnemo: its GUID without braces.
QString MnemoFileName(const QUuid &id);
// The GUID a file name stands for: the name without extension, with or without
// braces; null for other names.
QUuid MnemoIDFromFileName(const QString &fileName);

class TMnemoFile
{
public:
    // Header, passport list, objects and groups. Every failure becomes a line in
    // data.LoadErrors; False when the file, its XML, header or passport list
    // could not be read (what was read stays in data). With parsed, the parsed
    // file is handed over instead of freed: freeing a large tree costs about a
    // tenth of building it, and its freed pieces slow the allocations that
    // follow, so a caller that shows the mnemo drops it once the mnemo is up.
    static bool LoadMnemo(const QString &fileName, TMnemoFileData &data, TMnemoObjectHost &host,
                          QDomDocument *parsed = nullptr);
    // Header and passport list only; no messages.
    static bool LoadHeader(const QString &fileName, TMnemoFileData &data);
    // The whole file, after copying the old one to ".~xml". LastEditTime becomes
    // now. A failure is shown in the error box and gives False.
    static bool SaveMnemo(const QString &fileName, TMnemoFileData &data, TMnemoObjectHost &host);
    // Header and passport list into the existing file (kept as ".~xml" first),
    // or into a new one; Controls and Groups stay as they are. No messages.
    static bool SaveHeader(const QString &fileName, bool newFile, TMnemoFileData &data);

    // Reads ID, header and passport list from a root element; throws TMnemoError.
    static void ReadHeader(const QDomElement &root, const QString &fileName, TMnemoFileData &data);
};

} // namespace scopix
