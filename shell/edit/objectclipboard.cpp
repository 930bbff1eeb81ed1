/*
 * Writes selected objects and their groups as marked XML text, and builds new objects from such
 * text. A paste loads the elements one by one; each new object gets a fresh ID, name, caption and
 * position and joins the selection. The groups come last, because they find their members through
 * the map from clipboard IDs to fresh IDs that the object loop fills. An error in the middle ends
 * the paste, but the objects already pasted stay and their undo step is still committed.
 */
#include "objectclipboard.h"

#include "deletezorder.h"
#include "messages.h"
#include "mnemoxml.h"
#include "sxutils.h"
#include "undoreplay.h"

#include <QClipboard>
#include <QDomDocument>
#include <QGuiApplication>

#include <cmath>
#include <limits>
#include <map>

namespace scopix::edit {

namespace {

const QString ControlTag = QStringLiteral("Control");

// Pairs BeginBusy with EndBusy on every way out of a command, early returns and exceptions
// included.
struct BusyScope
{
    explicit BusyScope(TEditHost &h) : host(h) { host.BeginBusy(); }
    ~BusyScope() { host.EndBusy(); }
    TEditHost &host;
};

struct SelectionBracket
{
    explicit SelectionBracket(TEditSelection &s) : sel(s) { sel.BeginUpdate(); }
    ~SelectionBracket() { sel.EndUpdate(); }
    TEditSelection &sel;
};

// Group members as the clipboard names them: only the objects of this paste.
class PastedObjects : public TMOGroupObjects
{
public:
    // Keeps references only: the mnemo and the map must outlive this object.
    PastedObjects(TMnemo &mnemo, const std::map<QUuid, QUuid> &map) : m_mnemo(mnemo), m_map(map) {}
    QWidget *ControlByID(const QUuid &id) const override
    {
        // The map is asked first, so a clipboard ID that was not pasted gives nullptr even when
        // the mnemo holds an object with that very ID. Pasting into the mnemo the text was copied
        // from therefore groups the copies and leaves the originals out.
        const auto it = m_map.find(id);
        TMnemoItem *item = it == m_map.end() ? nullptr : m_mnemo.ObjectByID(it->second);
        return item ? item->Control() : nullptr;
    }
    std::optional<QUuid> IDOfControl(const QWidget *control) const override
    {
        return m_mnemo.Document().IDOfControl(control);
    }
    std::optional<QRectF> BoundsOfControl(const QWidget *control) const override
    {
        return m_mnemo.Document().BoundsOfControl(control);
    }

private:
    TMnemo &m_mnemo;
    const std::map<QUuid, QUuid> &m_map;
};

// Runs after the objects are in place. An exception outside the reading of a group ends the
// remaining groups quietly, and the pasted objects are kept.
void PasteGroups(TMnemo &mnemo, const QDomElement &groups, const std::map<QUuid, QUuid> &map)
{
    const PastedObjects objects(mnemo, map);
    try {
        for (QDomElement e = groups.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            auto group = std::make_unique<TMOGroup>();
            try {
                ReadMOGroup(*group, e, objects);
            } catch (const std::exception &) {
                // What was read stays; the members are read last.
            }
            if (group->Members.isEmpty())
                continue; // as the group loader drops empty groups
            // The ID read from the clipboard may still belong to the copied group in this same
            // mnemo, so the new group gets its own.
            group->ID = QUuid::createUuid();
            group->HideInDesign = false;
            group->Record = nullptr;
            // The list takes ownership here; from now on the group is reached through the returned
            // pointer, as the unique_ptr is empty.
            TMOGroup *g = mnemo.Groups().append(std::move(group));
            MakeUniqueGroupName(mnemo.Groups(), *g);
            ApplyHideInDesign(*g, &mnemo);
        }
    } catch (const std::exception &) {
    }
}

} // namespace

TSystemClipboard::TSystemClipboard(QObject *parent) : TTextClipboard(parent)
{
    if (QClipboard *c = QGuiApplication::clipboard())
        connect(c, &QClipboard::dataChanged, this, &TTextClipboard::Changed);
}

QString TSystemClipboard::Text() const
{
    QClipboard *c = QGuiApplication::clipboard();
    return c ? c->text() : QString();
}

void TSystemClipboard::SetText(const QString &text)
{
    if (QClipboard *c = QGuiApplication::clipboard())
        c->setText(text);
}

bool IsObjectText(const QString &text)
{
    // Looks at the prefix only. Text with the marker and broken XML enables the paste command and
    // fails later, in the parser.
    return text.startsWith(MnemoObjectsMarker, Qt::CaseSensitive);
}

QString MakeObjectText(TMnemo &mnemo, const QList<QWidget *> &selected)
{
    if (selected.isEmpty())
        return {};
    QDomDocument doc = mnxml::NewDocument(QStringLiteral("ScopixMnemoObjects"));
    QDomElement controls = doc.createElement(QStringLiteral("Controls"));
    doc.documentElement().appendChild(controls);
    // Walks the z-order and not the selection: a paste loads the elements in the order written,
    // each behind the last in the object list, so the copies keep their relative order.
    for (TMnemoItem *item : ZOrderOf(mnemo))
        if (selected.contains(item->Control()))
            item->SaveToXML(controls);
    // A failure while writing groups is swallowed, so that the objects already saved above still
    // reach the clipboard.
    try {
        TMOGroupList &groups = mnemo.Groups();
        // The marks live in the groups themselves, so those left from earlier use must go first.
        // One selected member is enough to mark its group; members that were not copied are
        // dropped at paste, when PastedObjects fails to find them.
        ClearMOGroupMarks(groups);
        for (QWidget *c : selected) {
            const int g = FindControlGroup(c, groups);
            if (g >= 0)
                groups.GetItem(g)->Marked = true;
        }
        QDomElement groupsNode = doc.createElement(QStringLiteral("Groups"));
        doc.documentElement().appendChild(groupsNode);
        for (int i = 0; i < groups.count(); ++i)
            if (groups.GetItem(i)->Marked)
                WriteMOGroup(*groups.GetItem(i), groupsNode, mnemo.Document());
    } catch (const std::exception &) {
    }
    // The marker has the form of an XML comment, so a paste can give the parser the whole text
    // without cutting it off. Indent -1 adds no whitespace between the elements.
    return MnemoObjectsMarker + doc.toString(-1);
}

bool PasteActionUpdate(const TEditHost &host, const TTextClipboard &clipboard)
{
    return host.CurrentMnemo() && IsObjectText(clipboard.Text());
}

bool CopyActionExecute(TEditHost &host, TTextClipboard &clipboard)
{
    TMnemo *mnemo = host.CurrentMnemo();
    const QList<QWidget *> selected = host.Selection().Controls();
    if (!mnemo || selected.isEmpty())
        return false;
    BusyScope busy(host);
    clipboard.SetText(MakeObjectText(*mnemo, selected));
    return true;
}

void CutActionExecute(TEditHost &host, TTextClipboard &clipboard)
{
    // Nothing is deleted unless the copy reports success.
    if (CopyActionExecute(host, clipboard))
        DeleteActionExecute(host);
}

int PasteMenuItemClick(TEditHost &host, const TTextClipboard &clipboard)
{
    if (!AdjustedMnemo(host))
        return 0;
    return PasteActionExecute(host, clipboard, TPastePlacement::Popup);
}

int PasteActionExecute(TEditHost &host, const TTextClipboard &clipboard, TPastePlacement placement)
{
    TMnemo *m = AdjustedMnemo(host);
    const QString text = clipboard.Text();
    if (!m || !IsObjectText(text))
        return 0;
    TMnemo &mnemo = *m;
    BusyScope busy(host);
    TUndoRecording undo(mnemo.UndoList(), TUndoKind::Insertion, QStringLiteral("Вставка объектов"),
                        QStringLiteral("Ins"));
    int pasted = 0;
    // True while a BeginUpdate of the selection is waiting for its EndUpdate. The return for a
    // text without objects comes before the bracket opens and so needs no closing.
    bool opened = false;
    std::map<QUuid, QUuid> map; // clipboard ID -> new ID
    try {
        QDomDocument doc;
        QString error;
        int line = 0, column = 0;
        if (!doc.setContent(text, &error, &line, &column))
            throw TMnemoError(
                QStringLiteral("%1 (строка %2, позиция %3)").arg(error).arg(line).arg(column));
        const QDomElement root = doc.documentElement();
        const QDomElement controls = root.firstChildElement(QStringLiteral("Controls"));
        if (controls.firstChildElement().isNull())
            return 0;

        host.Selection().BeginUpdate();
        opened = true;
        host.Selection().Clear();

        // The scale is a divisor further down, so a mnemo without a positive one counts as
        // unscaled.
        const double scale = mnemo.Scale() > 0 ? mnemo.Scale() : 1.0;
        QPointF minCorner;
        QPoint popup;
        if (placement == TPastePlacement::Popup) {
            popup = mnemo.mapFromGlobal(host.PopupPoint());
            double minLeft = std::numeric_limits<double>::max();
            // Starts at the largest double so that the first element replaces it. A missing or
            // unreadable coordinate counts as 0.
            double minTop = minLeft;
            for (QDomElement c = controls.firstChildElement(); !c.isNull();
                 c = c.nextSiblingElement()) {
                minLeft = std::min(
                    minLeft,
                    sx::ParseReal(mnxml::ChildText(c, QStringLiteral("Left"))).value_or(0));
                minTop = std::min(
                    minTop, sx::ParseReal(mnxml::ChildText(c, QStringLiteral("Top"))).value_or(0));
            }
            minCorner = QPointF(minLeft, minTop);
        }

        for (QDomElement c = controls.firstChildElement(); !c.isNull();
             c = c.nextSiblingElement()) {
            const QUuid classID =
                sx::ParseGuid(c.attribute(QStringLiteral("ClassID"))).value_or(QUuid());
            const std::optional<TMnemoClassInfo> cls = host.ClassInfo(classID);
            if (!cls)
                throw TMnemoError(QStringLiteral("Не найден класс с идентификатором ") +
                                  sx::GuidToString(classID));
            // A failed load leaves no object behind and records no ID.
            const int before = mnemo.ObjectCount();
            mnemo.Document().LoadObject(c, before);
            if (mnemo.ObjectCount() != before + 1)
                throw TMnemoError(QStringLiteral("Объект не создан"));
            // The object was loaded at the old count, which is therefore its index.
            TMnemoItem &item = *mnemo.Object(before);
            QWidget *control = item.Control();
            const QUuid fresh = QUuid::createUuid();
            // Must come before SetID, while the item still carries its clipboard ID; PasteGroups
            // looks members up by it.
            map.emplace(item.ID(), fresh);
            item.SetID(fresh);
            AppendIdentifier(undo.element(), fresh);
            mnemo.MakeObjectName(control,
                                 cls->ClassName.isEmpty()
                                     ? QString::fromLatin1(control->metaObject()->className())
                                     : cls->ClassName);
            mnemo.MakeObjectCaption(item, cls->Name);

            QRectF b = item.Bounds();
            QPoint pos = control->pos();
            if (placement == TPastePlacement::Popup) {
                // The whole block moves by one offset, so distances inside it survive. With the
                // block's left edge at 20, scale 2 and the pop-up point at 300, a control loaded
                // at 40 goes to 300 - 40 + 40 = 300 and one at 100 to 360.
                pos = QPoint(sx::RoundHalfEven(popup.x() - minCorner.x() * scale + pos.x()),
                             sx::RoundHalfEven(popup.y() - minCorner.y() * scale + pos.y()));
            } else {
                // Identical means the same widget class at the same pixel position; size is not
                // compared. The shift accumulates during the pass: at scale 1, with such objects
                // at (10,10) and (15,15) listed in that order, a paste at (10,10) ends at (20,20).
                const int step = sx::RoundHalfEven(5 * scale);
                const QString cn = QString::fromLatin1(control->metaObject()->className());
                for (const auto &other : mnemo.Document().Objects()) {
                    if (other.get() == &item)
                        continue;
                    QWidget *oc = other->Control();
                    if (QString::fromLatin1(oc->metaObject()->className())
                                .compare(cn, Qt::CaseInsensitive) == 0 &&
                        oc->pos() == pos)
                        pos += QPoint(step, step);
                }
            }
            // Pulls the control back from the right and bottom edges: in a mnemo 800 wide, a
            // control 50 wide at 780 moves to 750.
            if (mnemo.width() < pos.x() + control->width())
                pos.setX(mnemo.width() - control->width());
            if (mnemo.height() < pos.y() + control->height())
                pos.setY(mnemo.height() - control->height());
            control->move(pos);
            // Children made after the mnemo was shown start hidden.
            control->show();
            // Adds only the pixel displacement, divided by the scale, so the fraction of the
            // stored value is not lost. A left of 10.3 at scale 2 stands at pixel 21; moved to 31
            // it becomes (31 - 21) / 2 + 10.3 = 15.3, and unmoved it stays 10.3.
            b.moveLeft((pos.x() - sx::RoundHalfEven(b.left() * scale)) / scale + b.left());
            b.moveTop((pos.y() - sx::RoundHalfEven(b.top() * scale)) / scale + b.top());
            item.SetBounds(b);
            // Takes the height first, then the width, both unscaled.
            if (IMOResize *r = item.Intf().Resize)
                r->BaseSizeChanged(sx::RoundHalfEven(b.height()), sx::RoundHalfEven(b.width()));
            if (IMOMnemoShowHide *s = item.Intf().ShowHide)
                s->MnemoShowHide(true);
            host.Selection().Select(control);
            mnemo.SetModified(true);
            ++pasted;
        }
        PasteGroups(mnemo, root.firstChildElement(QStringLiteral("Groups")), map);
    } catch (const std::exception &e) {
        // The selection is closed and the tree refreshed before the message appears; clearing the
        // flag keeps the block below from closing the selection twice.
        if (opened)
            host.Selection().EndUpdate();
        opened = false;
        host.RefreshObjectsTree();
        ShowError(QStringLiteral("Ошибка при вставке объектов !\n\r") + ExceptionText(e));
    }
    if (opened) {
        host.Selection().EndUpdate();
        host.RefreshObjectsTree();
    }
    // The step is committed after a failed paste too, provided at least one object was completed.
    if (pasted > 0)
        undo.Commit();
    return pasted;
}

} // namespace scopix::edit
