/*
 * Turns stored Control elements and class descriptions into live mnemo objects and keeps the
 * package use count in step with them. A use is taken with LoadBPL before an object is made and
 * belongs to the object once it exists; until then, whoever took it must return it with
 * ReleaseBPL. TMOClassFactory wraps objects as items of a mnemo, while TMnemoObjectsHost holds
 * bare objects on its own sheet; both find a stored class through AcquireStoredClass. Insertion is
 * split in two: AcquirePackage has to succeed before CreateObject, which takes no use itself.
 */
#include "mnemobind.h"

#include "mnemoxml.h"
#include "openproject.h"
#include "sxutils.h"

namespace scopix {

TMOClass &AcquireStoredClass(const QDomElement &control, TMOClassList &classes)
{
    const QString classID = QStringLiteral("ClassID");
    if (!control.hasAttribute(classID))
        throw TMnemoError(QStringLiteral("Не найден ClassID объекта"));
    const QString text = control.attribute(classID);
    // A mnemo holds long runs of one class: its ClassID text is parsed once.
    thread_local QString lastText;
    thread_local std::optional<QUuid> lastId;
    // The null test marks a cache not yet filled: Qt compares a null and an empty string as equal,
    // so an empty ClassID coming first would otherwise skip parsing.
    if (text != lastText || lastText.isNull()) {
        // Set before lastText, so a throw here leaves the old text paired with its old id.
        lastId = sx::ParseGuid(text);
        lastText = text;
    }
    const std::optional<QUuid> id = lastId;
    TMOClass *cls = id ? classes.FindByID(*id) : nullptr;
    if (!cls)
        throw TMnemoError(QStringLiteral("Не найден класс с идентификатором ") + text);
    // Taken as the last step, so the errors above leave no use to give back.
    if (!cls->LoadBPL())
        throw TMnemoError(QStringLiteral("Не удалось загрузить ") + cls->FileName);
    return *cls;
}

TMnemoClassInfo MnemoClassInfo(const TMOClass &cls)
{
    TMnemoClassInfo info;
    info.ID = cls.ID;
    info.Name = cls.Name;
    info.ClassName = cls.ClassName;
    info.PackageFile = cls.FileName;
    return info;
}

// --- item ----------------------------------------------------------------------

TMnemoObjectItem::TMnemoObjectItem(TMOClass &cls, TMnemo &mnemo,
                                   std::function<void()> boundsChanged)
    : m_mnemo(&mnemo), m_boundsChanged(std::move(boundsChanged)),
      m_object(std::make_unique<TMnemoObject>(cls, static_cast<TMnemoObjectOwner *>(this)))
{
}

// m_object is declared last and so destroyed first, while the mnemo pointer and the handler behind
// its owner calls still exist.
TMnemoObjectItem::~TMnemoObjectItem() = default;

QRectF TMnemoObjectItem::Bounds() const
{
    return QRectF(m_object->Left, m_object->Top, m_object->Width, m_object->Height);
}

void TMnemoObjectItem::SetBounds(const QRectF &bounds)
{
    m_object->Left = bounds.left();
    m_object->Top = bounds.top();
    m_object->Width = bounds.width();
    m_object->Height = bounds.height();
}

// m_mnemo is a QPointer and turns null when the mnemo is destroyed; the scale then falls back to
// 1.
double TMnemoObjectItem::MnemoScale() const
{
    return m_mnemo ? m_mnemo->Scale() : 1.0;
}

// The handler is the copy passed in at construction, so a later SetBoundsChangedHandler on the
// factory does not reach items already made.
void TMnemoObjectItem::ObjectBoundsChanged(TMnemoObject &)
{
    if (m_boundsChanged)
        m_boundsChanged();
}

// --- factory -------------------------------------------------------------------

TMOClass *TMOClassFactory::find(const TMnemoClassInfo &cls) const
{
    // The ID decides; the class name is tried when no listed class has that ID, and an empty name
    // is not looked up.
    if (TMOClass *c = m_classes.FindByID(cls.ID))
        return c;
    return cls.ClassName.isEmpty() ? nullptr : m_classes.FindByClassName(cls.ClassName);
}

std::unique_ptr<TMnemoItem> TMOClassFactory::LoadObject(const QDomElement &control, int index,
                                                        TMnemo &mnemo)
{
    Q_UNUSED(index);
    TMOClass &cls = AcquireStoredClass(control, m_classes);
    std::unique_ptr<TMnemoObjectItem> item;
    try {
        // Until this returns, the use is still held here and the catch gives it back. Afterwards
        // the item holds it, so LoadFromXML stands outside the try: releasing there too would
        // count one use twice.
        item = std::make_unique<TMnemoObjectItem>(cls, mnemo, m_boundsChanged);
    } catch (...) {
        cls.ReleaseBPL();
        throw;
    }
    // A failure frees the item, its control and its package use: the mnemo
    // file keeps the element as stored.
    item->Object().LoadFromXML(control, true);
    return item;
}

bool TMOClassFactory::AcquirePackage(const TMnemoClassInfo &cls)
{
    TMOClass *c = find(cls);
    return c && c->LoadBPL();
}

void TMOClassFactory::ReleasePackage(const TMnemoClassInfo &cls)
{
    if (TMOClass *c = find(cls))
        c->ReleaseBPL();
}

// When this throws, the use from AcquirePackage is still the caller's, to be returned with
// ReleasePackage.
std::unique_ptr<TMnemoItem> TMOClassFactory::CreateObject(const TMnemoClassInfo &cls, TMnemo &mnemo)
{
    TMOClass *c = find(cls);
    if (!c || !c->ClassRef)
        throw TMnemoError(QStringLiteral("Не найден класс с идентификатором ") +
                          sx::GuidToString(cls.ID));
    return std::make_unique<TMnemoObjectItem>(*c, mnemo, m_boundsChanged);
}

// --- host without a mnemo ------------------------------------------------------

TMnemoObjectsHost::TMnemoObjectsHost(TMOClassList &classes) : m_classes(classes)
{
}

TMnemoObjectsHost::~TMnemoObjectsHost()
{
    // Objects free their controls before the sheet goes.
    m_objects.Clear();
}

std::unique_ptr<TMnemoObject> TMnemoObjectsHost::make(TMOClass &cls)
{
    try {
        return std::make_unique<TMnemoObject>(cls, this);
    } catch (...) {
        cls.ReleaseBPL();
        throw;
    }
}

TMnemoObject &TMnemoObjectsHost::AddObject(TMOClass &cls)
{
    if (!cls.LoadBPL())
        throw TMnemoError(QStringLiteral("Не удалось загрузить ") + cls.FileName);
    return m_objects.Add(make(cls));
}

void TMnemoObjectsHost::LoadObject(const QDomElement &control, int index)
{
    // make returns the use if it throws. Once o exists, a failing LoadFromXML frees it together
    // with its use, and the list is untouched because Add comes last.
    std::unique_ptr<TMnemoObject> o = make(AcquireStoredClass(control, m_classes));
    o->LoadFromXML(control, true);
    // Drops the first letter of the class name and appends the index: a control class TAbc at
    // index 0 is named Abc0.
    o->Control()->setObjectName(
        QString::fromLatin1(o->Control()->metaObject()->className()).mid(1) +
        QString::number(index));
    m_objects.Add(std::move(o));
}

// QDomElement is a handle, so the copy passed by value still appends to the caller's document.
void TMnemoObjectsHost::SaveObjects(QDomElement controls)
{
    for (int i = 0; i < m_objects.Count(); ++i)
        m_objects.GetItem(i)->SaveToXML(controls);
}

TMnemoObject *TMnemoObjectsHost::byControl(const QWidget *control) const
{
    for (int i = 0; i < m_objects.Count(); ++i)
        if (m_objects.GetItem(i)->Control() == control)
            return m_objects.GetItem(i);
    return nullptr;
}

QWidget *TMnemoObjectsHost::ControlByID(const QUuid &id) const
{
    TMnemoObject *o = m_objects.FindByID(id);
    return o ? o->Control() : nullptr;
}

std::optional<QUuid> TMnemoObjectsHost::IDOfControl(const QWidget *control) const
{
    if (TMnemoObject *o = byControl(control))
        return o->ID;
    return std::nullopt;
}

std::optional<QRectF> TMnemoObjectsHost::BoundsOfControl(const QWidget *control) const
{
    if (TMnemoObject *o = byControl(control))
        return QRectF(o->Left, o->Top, o->Width, o->Height);
    return std::nullopt;
}

// --- program-wide --------------------------------------------------------------

TMOClassFactory &ProgramMnemoObjectFactory()
{
    // Made on the first call and kept for the rest of the run, together with its bounds handler; a
    // handler must not outlive what it captures.
    static TMOClassFactory factory;
    return factory;
}

TMnemoEnv ProgramMnemoEnv(TMnemoShell &shell, TPlaybackWorkerFactory playback)
{
    TMnemoEnv env;
    env.Shell = &shell;
    env.Factory = &ProgramMnemoObjectFactory();
    // A caller with its own polling groups sets them here after the call, before making a mnemo
    // from the environment.
    env.Polling = nullptr;
    env.PlaybackWorkers = std::move(playback);
    env.LoadMark = &OpenProject().LoadMark();
    return env;
}

} // namespace scopix
