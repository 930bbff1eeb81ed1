/*
 * Makes the placed objects of a mnemo from the classes of the working class list, either from
 * saved XML or new from a class description. Each object is wrapped in a TPlacedItem, which passes
 * the mnemo's calls on to it and, as its owner, answers its questions about parent widget and
 * scale. LoadObject loads the class's package itself, while for CreateObject that is done
 * separately through AcquirePackage. Object errors leave here as TMnemoError.
 */
#include "objectfactory.h"

#include "mnemo.h"
#include "mnemoobject.h"
#include "mnemoxml.h"
#include "moclasses.h"
#include "sxutils.h"

namespace scopix {

namespace {

class TPlacedItem : public TMnemoItem, public TMnemoObjectOwner
{
public:
    explicit TPlacedItem(TMnemo &mnemo) : m_mnemo(mnemo) {}
    // Must run before the other calls on the item, as they use m_object unchecked. The object's
    // constructor already receives this as owner; ObjectsParent and MnemoScale need just m_mnemo,
    // so they can answer while m_object is still null.
    void Create(TMOClass &cls)
    {
        m_object = std::make_unique<TMnemoObject>(cls, this);
        m_intf.Query(m_object->Control());
    }
    TMnemoObject &Object() { return *m_object; }

    QWidget *Control() const override { return m_object->Control(); }
    const TMOInterfaces &Intf() const override { return m_intf; }
    QUuid ID() const override { return m_object->ID; }
    QString Name() const override { return m_object->Name; }
    void SetName(const QString &name) override { m_object->Name = name; }
    QRectF Bounds() const override
    {
        return QRectF(m_object->Left, m_object->Top, m_object->Width, m_object->Height);
    }
    void SetBounds(const QRectF &b) override
    {
        m_object->Left = b.left();
        m_object->Top = b.top();
        m_object->Width = b.width();
        m_object->Height = b.height();
    }
    void SetScale(double scale) override
    {
        m_object->SetScale(scale);
        if (QWidget *c = m_object->Control()) {
            // Left and Top stay unscaled and the widget gets the product: Left 100 at scale 1.5
            // puts it at 150. A scale of zero or less counts as 1 for the position.
            const double s = scale > 0 ? scale : 1;
            c->move(sx::RoundHalfEven(m_object->Left * s), sx::RoundHalfEven(m_object->Top * s));
        }
    }
    bool SaveToXML(QDomElement parent) override { return m_object->SaveToXML(parent); }

private:
    QWidget *ObjectsParent() override { return &m_mnemo; }
    double MnemoScale() const override { return m_mnemo.Scale() > 0 ? m_mnemo.Scale() : 1; }

    TMnemo &m_mnemo;
    std::unique_ptr<TMnemoObject> m_object;
    TMOInterfaces m_intf;
};

// Looks by ID first and falls back to the class name; throws when neither is found, so the
// reference is valid.
TMOClass &ClassOf(const TMnemoClassInfo &info)
{
    TMOClassList &list = WorkingMOClassList();
    TMOClass *cls = list.FindByID(info.ID);
    if (!cls)
        cls = list.FindByClassName(info.ClassName);
    if (!cls)
        throw TMnemoError(QStringLiteral("Не найден класс ") + info.ClassName);
    return *cls;
}

} // namespace

void TClassListObjectFactory::BeginLoad()
{
    WorkingMOClassList().ResetCounters();
}

std::unique_ptr<TMnemoItem> TClassListObjectFactory::LoadObject(const QDomElement &control, int,
                                                                TMnemo &mnemo)
{
    const QString classID = control.attribute(QStringLiteral("ClassID"));
    const std::optional<QUuid> id = sx::ParseGuid(classID);
    // An attribute that is no GUID ends in the same error as an unknown class, with its raw text
    // in the message.
    TMOClass *cls = id ? WorkingMOClassList().FindByID(*id) : nullptr;
    if (!cls)
        throw TMnemoError(QStringLiteral("Не найден класс с идентификатором ") + classID);
    if (!cls->LoadBPL())
        throw TMnemoError(QStringLiteral("Не удалось загрузить библиотеку ") + cls->FileName);
    auto item = std::make_unique<TPlacedItem>(mnemo);
    try {
        item->Create(*cls); // the package use passes to the object
    } catch (const TMnemoObjectError &e) {
        // No object took over the package use, so the one gained by LoadBPL is given back here.
        cls->ReleaseBPL();
        throw TMnemoError(e.text());
    }
    try {
        item->Object().LoadFromXML(control, true);
    } catch (const TMnemoObjectError &e) {
        // No release here: the object already holds the package use, and a second release would
        // count it twice.
        throw TMnemoError(e.text());
    }
    // Comes after the XML is read, because the position is computed from the loaded Left and Top.
    item->SetScale(mnemo.Scale());
    item->Control()->show();
    return item;
}

// An unknown class and a failed load both come back as false; no exception gets out.
bool TClassListObjectFactory::AcquirePackage(const TMnemoClassInfo &cls)
{
    try {
        return ClassOf(cls).LoadBPL();
    } catch (...) {
        return false;
    }
}

void TClassListObjectFactory::ReleasePackage(const TMnemoClassInfo &cls)
{
    try {
        ClassOf(cls).ReleaseBPL();
    } catch (...) {
    }
}

std::unique_ptr<TMnemoItem> TClassListObjectFactory::CreateObject(const TMnemoClassInfo &info,
                                                                  TMnemo &mnemo)
{
    // Neither loads nor releases the package; AcquirePackage and ReleasePackage do that.
    TMOClass &cls = ClassOf(info);
    auto item = std::make_unique<TPlacedItem>(mnemo);
    try {
        item->Create(cls);
    } catch (const TMnemoObjectError &e) {
        throw TMnemoError(e.text());
    }
    return item;
}

} // namespace scopix
