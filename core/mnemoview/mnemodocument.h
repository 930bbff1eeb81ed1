#pragma once

// The document of a mnemo, without any widget: its file data (header,
// passport list, groups, elements kept as stored), its placed objects, its
// undo list and modified flag, and the file it is read from and written to.
// Objects enter through one add path and leave through one remove path,
// which keeps every group's members right. Editing commands work on this.

#include "mnemofile.h"
#include "mnemoseams.h"
#include "undolist.h"

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace scopix {

class TMnemoDocument : public TMnemoObjectHost
{
public:
    explicit TMnemoDocument(const QUuid &id);
    ~TMnemoDocument() override;
    TMnemoDocument(const TMnemoDocument &) = delete;
    TMnemoDocument &operator=(const TMnemoDocument &) = delete;

    QString FileName() const { return m_fileName; }
    void SetFileName(const QString &fileName) { m_fileName = fileName; }
    TMnemoFileData &Data() { return m_data; }
    const TMnemoFileData &Data() const { return m_data; }
    QUuid ID() const { return m_data.ID; }
    TUndoList &UndoList() { return m_undo; }
    bool Modified() const { return m_modified; }
    void SetModified(bool on) { m_modified = on; }

    int ObjectCount() const { return int(m_items.size()); }
    TMnemoItem *Object(int index) const { return m_items.at(size_t(index)).get(); }
    TMnemoItem *ObjectByControl(const QWidget *control) const;
    TMnemoItem *ObjectByID(const QUuid &id) const;
    const std::vector<std::unique_ptr<TMnemoItem>> &Objects() const { return m_items; }

    // The one add path: the object goes last in the list.
    TMnemoItem &AddObject(std::unique_ptr<TMnemoItem> item);
    // The one remove path: out of every group, onRemoving told, then freed
    // with its control.
    void RemoveObject(TMnemoItem *item);
    std::function<void(TMnemoItem &)> onRemoving;
    // Every object freed (unloading).
    void ClearObjects();

    // Reading and writing the whole file; the failures are in the load errors
    // or shown as the file format says. The parsed file of the last load is
    // held until ReleaseParsedFile.
    bool Load();
    bool Save();
    void ReleaseParsedFile() { m_parsed = QDomDocument(); }
    bool HoldsParsedFile() const { return !m_parsed.isNull(); }

    // What the document cannot do alone, given by the panel: making one object
    // from its element (and appending it through AddObject), the status line,
    // and the order of saving (the panel's stacking; without one, list order).
    std::function<void(const QDomElement &control, int index)> loadObject;
    std::function<void()> beginLoad;
    std::function<void(const QString &)> showStatus;
    std::function<std::vector<TMnemoItem *>()> stackingOrder;

    // TMnemoObjectHost
    void BeginLoadObjects() override;
    void LoadObject(const QDomElement &control, int index) override;
    void SaveObjects(QDomElement controls) override;
    void ShowStatus(const QString &text) override;
    QWidget *ControlByID(const QUuid &id) const override;
    std::optional<QUuid> IDOfControl(const QWidget *control) const override;
    std::optional<QRectF> BoundsOfControl(const QWidget *control) const override;
    bool IsKeptObject(const QUuid &id) const override { return m_data.IsKeptObject(id); }

private:
    QString m_fileName;
    TMnemoFileData m_data;
    QDomDocument m_parsed;
    TUndoList m_undo;
    std::vector<std::unique_ptr<TMnemoItem>> m_items;
    std::unordered_map<const QWidget *, TMnemoItem *> m_byControl;
    bool m_modified = false;
};

} // namespace scopix
