/*
 * Keeps the placed objects in an owning list with a map from control to object beside it, and
 * adding, removing and clearing change both together. Load and Save give TMnemoFile the file data
 * and this object as its host. The host methods answer from the list and map or pass the work to
 * callbacks, which may be unset.
 */
#include "mnemodocument.h"

#include "mnemoxml.h"

#include <algorithm>

namespace scopix {

TMnemoDocument::TMnemoDocument(const QUuid &id)
{
    m_data.ID = id;
}

TMnemoDocument::~TMnemoDocument()
{
    // Groups hold the controls the objects free.
    m_data.Groups.clear();
    m_items.clear();
}

TMnemoItem *TMnemoDocument::ObjectByControl(const QWidget *control) const
{
    if (!control)
        return nullptr;
    const auto it = m_byControl.find(control);
    return it == m_byControl.end() ? nullptr : it->second;
}

TMnemoItem *TMnemoDocument::ObjectByID(const QUuid &id) const
{
    for (const auto &item : m_items)
        if (item->ID() == id)
            return item.get();
    return nullptr;
}

TMnemoItem &TMnemoDocument::AddObject(std::unique_ptr<TMnemoItem> item)
{
    // The reference is taken before the move, since item is empty afterwards. An object without a
    // control is still listed, but ObjectByControl cannot find it.
    TMnemoItem &added = *item;
    if (QWidget *c = added.Control())
        m_byControl[c] = &added;
    m_items.push_back(std::move(item));
    return added;
}

void TMnemoDocument::RemoveObject(TMnemoItem *item)
{
    const auto it = std::find_if(m_items.begin(), m_items.end(),
                                 [&](const auto &p) { return p.get() == item; });
    // An item that is not in the list leaves everything unchanged, onRemoving included.
    if (it == m_items.end())
        return;
    // No group may keep a member whose object is gone.
    for (int i = 0; i < m_data.Groups.count(); ++i)
        m_data.Groups.GetItem(i)->Members.removeAll(item->Control());
    // The item is still alive and listed here, so the callback can use it and its control.
    if (onRemoving)
        onRemoving(*item);
    // The map entry goes first, because erasing the list entry frees the item that Control() is
    // asked of.
    m_byControl.erase(item->Control());
    m_items.erase(it);
}

void TMnemoDocument::ClearObjects()
{
    // Neither onRemoving nor the groups are touched here, unlike in RemoveObject, so other holders
    // of item pointers have to drop them separately.
    m_byControl.clear();
    m_items.clear();
}

bool TMnemoDocument::Load()
{
    // Drops the previous tree before the new file is parsed into m_parsed.
    ReleaseParsedFile();
    return TMnemoFile::LoadMnemo(m_fileName, m_data, *this, &m_parsed);
}

bool TMnemoDocument::Save()
{
    // A failed write keeps the modified flag and the undo list as they were.
    if (!TMnemoFile::SaveMnemo(m_fileName, m_data, *this))
        return false;
    m_modified = false;
    m_undo.Clear();
    return true;
}

void TMnemoDocument::BeginLoadObjects()
{
    if (beginLoad)
        beginLoad();
}

void TMnemoDocument::LoadObject(const QDomElement &control, int index)
{
    // Unlike the other callbacks this one is required: without it no object can be made, so
    // loading it throws.
    if (!loadObject)
        throw TMnemoError(QStringLiteral("Нет списка классов"));
    loadObject(control, index);
}

void TMnemoDocument::SaveObjects(QDomElement controls)
{
    // Marked makes sure each object is written once. With A, B, C listed and a stacking order of
    // C, A, the file gets C, A, then B.
    for (const auto &item : m_items)
        item->Marked = false;
    int index = 0;
    if (stackingOrder) {
        // The panel's stacking order, bottom-most first.
        for (TMnemoItem *item : stackingOrder()) {
            if (item->Marked)
                continue;
            item->Marked = true;
            ShowStatus(QString::number(index++) + QStringLiteral("..."));
            item->SaveToXML(controls);
        }
    }
    // Then every object not on the panel (members of hidden groups are
    // detached), in list order.
    for (const auto &item : m_items)
        if (!item->Marked) {
            item->Marked = true;
            item->SaveToXML(controls);
        }
}

void TMnemoDocument::ShowStatus(const QString &text)
{
    if (showStatus)
        showStatus(text);
}

QWidget *TMnemoDocument::ControlByID(const QUuid &id) const
{
    TMnemoItem *item = ObjectByID(id);
    return item ? item->Control() : nullptr;
}

std::optional<QUuid> TMnemoDocument::IDOfControl(const QWidget *control) const
{
    if (TMnemoItem *item = ObjectByControl(control))
        return item->ID();
    return std::nullopt;
}

std::optional<QRectF> TMnemoDocument::BoundsOfControl(const QWidget *control) const
{
    if (TMnemoItem *item = ObjectByControl(control))
        return item->Bounds();
    return std::nullopt;
}

} // namespace scopix
