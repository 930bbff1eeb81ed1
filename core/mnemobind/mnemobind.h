#pragma once

// The mnemo's placed objects made real: its item and factory seams over the
// placed mnemo object, the working class list and the on-demand package
// loader; and an object host for reading and writing a mnemo file's objects
// without a mnemo panel.

#include "mnemo.h"
#include "mnemofile.h"
#include "mnemoobject.h"
#include "mnemoseams.h"
#include "moclasses.h"

#include <QDomElement>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace scopix {

// The class of a stored Control element with one use of its package taken.
// Throws TMnemoError with the user's text when the element names no class,
// the class is not listed or its package cannot be loaded.
TMOClass &AcquireStoredClass(const QDomElement &control, TMOClassList &classes);

// What insertion needs of a class from the working list.
TMnemoClassInfo MnemoClassInfo(const TMOClass &cls);

// One placed object of a mnemo. The mnemo is its owner: controls are its
// children, placed for its scale.
class TMnemoObjectItem : public TMnemoItem, private TMnemoObjectOwner
{
public:
    // The package use taken for cls passes to the item once it is made; when
    // this throws (TMnemoObjectError) the use is still the caller's.
    TMnemoObjectItem(TMOClass &cls, TMnemo &mnemo, std::function<void()> boundsChanged = {});
    ~TMnemoObjectItem() override;

    TMnemoObject &Object() const { return *m_object; }

    QWidget *Control() const override { return m_object->Control(); }
    const TMOInterfaces &Intf() const override { return m_object->Intf(); }
    QUuid ID() const override { return m_object->ID; }
    QString Name() const override { return m_object->Name; }
    void SetName(const QString &name) override { m_object->Name = name; }
    QRectF Bounds() const override;
    void SetBounds(const QRectF &bounds) override;
    void SetScale(double scale) override { m_object->SetScale(scale); }
    bool SaveToXML(QDomElement parent) override { return m_object->SaveToXML(parent); }
    void LoadFromXML(const QDomElement &control, bool readIDAndName) override
    {
        m_object->LoadFromXML(control, readIDAndName);
    }
    void SetID(const QUuid &id) override { m_object->ID = id; }

private:
    QWidget *ObjectsParent() override { return m_mnemo; }
    double MnemoScale() const override;
    void ObjectBoundsChanged(TMnemoObject &) override;

    QPointer<TMnemo> m_mnemo;
    std::function<void()> m_boundsChanged;
    std::unique_ptr<TMnemoObject> m_object;
};

// Placed objects from the class list and the packages behind it.
class TMOClassFactory : public TMnemoObjectFactory
{
public:
    explicit TMOClassFactory(TMOClassList &classes = WorkingMOClassList()) : m_classes(classes) {}

    // Called when a placed object moved or sized itself (the objects tree).
    void SetBoundsChangedHandler(std::function<void()> handler)
    {
        m_boundsChanged = std::move(handler);
    }

    void BeginLoad() override { m_classes.ResetCounters(); }
    std::unique_ptr<TMnemoItem> LoadObject(const QDomElement &control, int index,
                                           TMnemo &mnemo) override;
    bool AcquirePackage(const TMnemoClassInfo &cls) override;
    void ReleasePackage(const TMnemoClassInfo &cls) override;
    std::unique_ptr<TMnemoItem> CreateObject(const TMnemoClassInfo &cls, TMnemo &mnemo) override;

private:
    TMOClass *find(const TMnemoClassInfo &cls) const;

    TMOClassList &m_classes;
    std::function<void()> m_boundsChanged;
};

// The objects of one mnemo file on a plain sheet widget, for reading and
// writing the file where no mnemo panel is shown. Objects are saved in the
// order they were loaded or added.
class TMnemoObjectsHost : public TMnemoObjectHost, public TMnemoObjectOwner
{
public:
    explicit TMnemoObjectsHost(TMOClassList &classes = WorkingMOClassList());
    ~TMnemoObjectsHost() override;

    QWidget &Sheet() { return m_sheet; }
    TMnemoObjectList &Objects() { return m_objects; }
    // A new object of cls whose package use the host takes; throws TMnemoError
    // when the package cannot be loaded or the control cannot be made.
    TMnemoObject &AddObject(TMOClass &cls);

    void BeginLoadObjects() override { m_classes.ResetCounters(); }
    void LoadObject(const QDomElement &control, int index) override;
    void SaveObjects(QDomElement controls) override;
    QWidget *ControlByID(const QUuid &id) const override;
    std::optional<QUuid> IDOfControl(const QWidget *control) const override;
    std::optional<QRectF> BoundsOfControl(const QWidget *control) const override;

    QWidget *ObjectsParent() override { return &m_sheet; }
    double MnemoScale() const override { return 1.0; }

private:
    // A new object of cls holding the package use already taken; the use is
    // given back when the control cannot be made.
    std::unique_ptr<TMnemoObject> make(TMOClass &cls);
    TMnemoObject *byControl(const QWidget *control) const;

    TMOClassList &m_classes;
    QWidget m_sheet;
    TMnemoObjectList m_objects;
};

// The program's factory over the working class list, for every mnemo.
TMOClassFactory &ProgramMnemoObjectFactory();
// What every mnemo of the project shares: the shell given, the program's
// factory, the program's polling groups, the playback workers given and the
// open project's load mark.
TMnemoEnv ProgramMnemoEnv(TMnemoShell &shell, TPlaybackWorkerFactory playback = {});

} // namespace scopix
