#pragma once

// Copy, cut and paste of mnemo objects as plain text: a marker, then an XML
// document of the objects' Control elements in z-order and their groups.

#include "editseams.h"

#include <QObject>
#include <QString>

namespace scopix::edit {

// The system clipboard's text, replaceable in tests.
class TTextClipboard : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QString Text() const = 0;
    virtual void SetText(const QString &text) = 0;
signals:
    void Changed();
};

// The application's QClipboard.
class TSystemClipboard : public TTextClipboard
{
    Q_OBJECT
public:
    explicit TSystemClipboard(QObject *parent = nullptr);
    QString Text() const override;
    void SetText(const QString &text) override;
};

inline const QString MnemoObjectsMarker = QStringLiteral("<!-- Scopix Mnemo Objects -->");

bool IsObjectText(const QString &text);
// The object text of the selected controls; empty when none is selected.
QString MakeObjectText(TMnemo &mnemo, const QList<QWidget *> &selected);

// Enabled with a current mnemo and object text on the clipboard.
bool PasteActionUpdate(const TEditHost &host, const TTextClipboard &clipboard);

// False when nothing was put on the clipboard.
bool CopyActionExecute(TEditHost &host, TTextClipboard &clipboard);
// Copies, then deletes with the delete command's question and step.
void CutActionExecute(TEditHost &host, TTextClipboard &clipboard);

enum class TPastePlacement {
    Stored, // at the stored positions, moved off identical objects
    Popup,  // the block's top-left corner at the pop-up point
};
// The number of objects pasted. Pop-up placement takes the host's pop-up point.
int PasteActionExecute(TEditHost &host, const TTextClipboard &clipboard, TPastePlacement placement);
// The pop-up menu's paste item.
int PasteMenuItemClick(TEditHost &host, const TTextClipboard &clipboard);

} // namespace scopix::edit
