/*
 * Ties an on-screen control, created from a registered class, to the data a mnemo stores about it.
 * The constructor makes the control, tags it with the object's address and asks it once for its
 * optional interfaces; later calls test those pointers and skip what the control lacks. Left, Top,
 * Width and Height are held unscaled: loading multiplies them by the owner's scale to place the
 * control, and BoundsChanged divides by it when the control moves. SaveToXML and LoadFromXML
 * mirror each other section by section. TMnemoObjectList owns the objects, and destroying one
 * destroys its control.
 */
#include "mnemoobject.h"

#include "hexstr.h"
#include "moclasses.h"
#include "settings.h"
#include "storedprops.h"
#include "sxclasses.h"
#include "sxutils.h"

#include <QDomDocument>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace scopix {

namespace {

// The control's tag: the address of its object.
constexpr char TagProperty[] = "MOObjectTag";

// The first child element of each name that a Control element is read for,
// found in one pass (a mnemo reads thousands of them).
struct ControlParts
{
    // ControlData is left out on purpose of this set: LoadFromXML looks it up itself, and only for
    // an object that has SaveRestore.
    QDomElement ID, Left, Top, Width, Height, Name, Properties, ControlXML;

    explicit ControlParts(const QDomElement &node)
    {
        const std::pair<QLatin1String, QDomElement *> wanted[] = {
            {QLatin1String("ID"), &ID},
            {QLatin1String("Left"), &Left},
            {QLatin1String("Top"), &Top},
            {QLatin1String("Width"), &Width},
            {QLatin1String("Height"), &Height},
            {QLatin1String("Name"), &Name},
            {QLatin1String("Properties"), &Properties},
            {QLatin1String("ControlXML"), &ControlXML},
        };
        for (QDomElement e = node.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            const QString tag = e.tagName();
            for (const auto &[name, slot] : wanted) {
                if (tag == name) {
                    // A repeated element is ignored; the slot is filled only while it is still
                    // null.
                    if (slot->isNull())
                        *slot = e;
                    break;
                }
            }
        }
    }
};

// Throws for a missing element, for text that is no number and for an infinity or NaN, so no such
// value reaches the geometry. The name serves the message only.
double RequiredReal(const QDomElement &e, const char *name)
{
    const std::optional<double> v = e.isNull() ? std::nullopt : sx::ParseReal(sx::ElementText(e));
    if (!v || !std::isfinite(*v))
        throw TMnemoObjectError(
            QStringLiteral("Неверное значение элемента %1").arg(QLatin1String(name)));
    return *v;
}

// A random (version 4) ID. IDs must be unique, not unguessable: the program's
// generator, seeded from the system's, costs a fraction of the system one that
// QUuid::createUuid() asks, and a loaded object replaces its ID at once.
QUuid NewObjectID()
{
    // The masks set the fixed bits of a version 4 ID. An upper half of 0xABCD in w[1] becomes
    // 0x0BCD and then 0x4BCD, and the first byte from w[2] is forced into 0x80 to 0xBF.
    quint32 w[4];
    QRandomGenerator::global()->fillRange(w);
    return QUuid(w[0], quint16(w[1]), quint16((w[1] >> 16 & 0x0FFF) | 0x4000),
                 uchar((w[2] & 0x3F) | 0x80), uchar(w[2] >> 8), uchar(w[2] >> 16),
                 uchar(w[2] >> 24), uchar(w[3]), uchar(w[3] >> 8), uchar(w[3] >> 16),
                 uchar(w[3] >> 24));
}

} // namespace

// The caller must already hold a use of the class's package; a finished object gives it back in
// its destructor. A failure after this point leaves as TMnemoObjectError, with the control deleted
// if there was one.
TMnemoObject::TMnemoObject(TMOClass &Class, TMnemoObjectOwner *Owner)
    : ID(NewObjectID()), m_owner(Owner)
{
    // Built only on failure: a mnemo makes thousands of objects.
    const auto failed = [&Class] {
        return TMnemoObjectError(
            QStringLiteral("Не удалось создать объект класса %1").arg(Class.ClassName));
    };
    try {
        m_control = CreateMOControl(Class.ClassRef, Owner ? Owner->ObjectsParent() : nullptr);
    } catch (...) {
        throw failed();
    }
    // Creation can fail by returning nothing as well as by throwing.
    if (!m_control)
        throw failed();
    // Taken from the control that was really made, as FindClass later searches by this name.
    m_className = QString::fromLatin1(m_control->metaObject()->className());
    m_control->setProperty(TagProperty, QVariant::fromValue(reinterpret_cast<quintptr>(this)));
    try {
        QueryInterfaces();
        if (m_intf.FormTransparency) {
            const TSettings &s = Settings();
            // Clamped before the narrowing cast, because 300 would otherwise wrap round to 44.
            m_intf.FormTransparency->AlphaBlendChanged(
                s.AlphaBlend, static_cast<std::uint8_t>(std::clamp(s.AlphaBlendValue, 0, 255)));
        }
    } catch (...) {
        // No destructor runs for this object: the control must not outlive it
        // on the mnemo with a tag pointing here. The caller keeps the package use.
        ClearInterfaces();
        delete m_control.data();
        throw failed();
    }
}

// The order is essential. The interface pointers go first because they belong to the control, and
// the package use is given back last because the control's own destructor needs the package's
// code.
TMnemoObject::~TMnemoObject()
{
    ClearInterfaces();
    TMOClass *cls = FindClass();
    if (m_control) {
        // Without the tag, FromControl answers null for a control that is being destroyed instead
        // of returning this half-destroyed object.
        m_control->setProperty(TagProperty, QVariant());
        delete m_control.data();
    }
    if (cls)
        cls->ReleaseBPL();
}

// Asks for each optional interface and stores null where the control has no root interface,
// refuses or throws. The answer arrives as void * and is cast straight to the interface type, so
// the control must return a pointer to exactly that interface, not to its own class.
void TMnemoObject::QueryInterfaces()
{
    IInterface *root = MOControlOf(m_control);
    auto ask = [root](const QUuid &iid) -> void * {
        void *p = nullptr;
        try {
            if (root && root->QueryInterface(iid, &p) == sx::S_OK)
                return p;
        } catch (...) {
        }
        return nullptr;
    };
    m_intf.Resize = static_cast<IMOResize *>(ask(IMOResize::IID));
    m_intf.Adjust = static_cast<IMOAdjust *>(ask(IMOAdjust::IID));
    m_intf.Scale = static_cast<IMOScale *>(ask(IMOScale::IID));
    m_intf.Properties = static_cast<IMOProperties *>(ask(IMOProperties::IID));
    m_intf.Properties_ = static_cast<IMOProperties_ *>(ask(IMOProperties_::IID));
    m_intf.SaveRestore = static_cast<IMOSaveRestore *>(ask(IMOSaveRestore::IID));
    m_intf.FormTransparency = static_cast<IMOFormTransparency *>(ask(IMOFormTransparency::IID));
    m_intf.ShowHide = static_cast<IMOMnemoShowHide *>(ask(IMOMnemoShowHide::IID));
    // Handed the callback at once; the object keeps no reference to it.
    if (auto *moving = static_cast<IMOMoving *>(ask(IMOMoving::IID)))
        moving->MovingObject([this] { BoundsChanged(); });
    m_intf.Passp = static_cast<IMOPassp *>(ask(IMOPassp::IID));
    m_intf.XMLSaveRestore = static_cast<IMOXMLSaveRestore *>(ask(IMOXMLSaveRestore::IID));
    m_intf.ChangePassp = static_cast<IMOChangePassp *>(ask(IMOChangePassp::IID));
    m_intf.PollingControl =
        static_cast<IMOPollingGroupsControl *>(ask(IMOPollingGroupsControl::IID));
    m_intf.Alarms = static_cast<IMOAlarms *>(ask(IMOAlarms::IID));
    m_intf.Print = static_cast<IMOPrint *>(ask(IMOPrint::IID));
    m_intf.Playback = static_cast<IMOPlayback *>(ask(IMOPlayback::IID));
}

// Only forgets the pointers; nothing is released through them.
void TMnemoObject::ClearInterfaces()
{
    m_intf = TMOInterfaces();
}

// Searched anew on each call and null when the class is not in the list, so callers have to test
// the result.
TMOClass *TMnemoObject::FindClass() const
{
    return WorkingMOClassList().FindByClassName(m_className);
}

// Falls back to 1 without an owner and for a zero, negative or NaN scale, which lets BoundsChanged
// divide by the result.
double TMnemoObject::OwnerScale() const
{
    const double s = m_owner ? m_owner->MnemoScale() : 1.0;
    return s > 0 ? s : 1.0;
}

// A control without the tag yields an empty variant, hence 0 and a null result. The pointer is not
// owned by the caller.
TMnemoObject *TMnemoObject::FromControl(const QWidget *Control)
{
    if (!Control)
        return nullptr;
    return reinterpret_cast<TMnemoObject *>(Control->property(TagProperty).value<quintptr>());
}

// An unknown class returns false before anything is added to Parent. Once the basic fields are
// written the answer is true: the three optional sections that follow each swallow their own
// errors, so a failing control loses only that section.
bool TMnemoObject::SaveToXML(QDomElement Parent)
{
    QDomElement ctl;
    try {
        const TMOClass *cls = FindClass();
        if (!cls)
            return false;
        QDomDocument doc = Parent.ownerDocument();
        ctl = doc.createElement(QStringLiteral("Control"));
        ctl.setAttribute(QStringLiteral("ClassID"), sx::GuidToString(cls->ID));
        Parent.appendChild(ctl);
        sx::AppendTextElement(ctl, QStringLiteral("ID"), sx::GuidToString(ID));
        // The unscaled fields are written, not the control's pixels, so the file does not depend
        // on the zoom in force.
        sx::AppendTextElement(ctl, QStringLiteral("Left"), sx::FormatReal(Left));
        sx::AppendTextElement(ctl, QStringLiteral("Top"), sx::FormatReal(Top));
        sx::AppendTextElement(ctl, QStringLiteral("Width"), sx::FormatReal(Width));
        sx::AppendTextElement(ctl, QStringLiteral("Height"), sx::FormatReal(Height));
        sx::AppendTextElement(ctl, QStringLiteral("Name"), Name);
        // Written even if it stays empty; the stored properties are put into it further down.
        ctl.appendChild(doc.createElement(QStringLiteral("Properties")));
    } catch (...) {
        return false;
    }
    QDomDocument doc = Parent.ownerDocument();
    if (m_intf.Properties) {
        try {
            TMOPropList list;
            m_intf.Properties->GetStoredMOPropList(list);
            WriteStoredProperties(m_control, list.Names(),
                                  ctl.firstChildElement(QStringLiteral("Properties")));
        } catch (...) {
        }
    }
    if (m_intf.XMLSaveRestore) {
        QDomElement xml = doc.createElement(QStringLiteral("ControlXML"));
        ctl.appendChild(xml);
        try {
            m_intf.XMLSaveRestore->GetXMLControlData(xml);
        } catch (...) {
        }
        // A control that wrote nothing leaves no empty element behind. ControlData below is kept
        // in any case.
        if (!xml.hasChildNodes() && !xml.hasAttributes())
            ctl.removeChild(xml);
    }
    if (m_intf.SaveRestore) {
        QDomElement data = doc.createElement(QStringLiteral("ControlData"));
        ctl.appendChild(data);
        try {
            QByteArray stream;
            m_intf.SaveRestore->GetControlData(stream);
            data.setAttribute(QStringLiteral("Data"), StreamToHexStr(stream));
        } catch (...) {
        }
    }
    return true;
}

// Errors in the ID or the geometry throw and end the load, while errors in properties or the
// control's own data are swallowed one by one. The geometry is applied before the properties and
// control data, so those are restored on a control that already has its place and scale.
void TMnemoObject::LoadFromXML(const QDomElement &Node, bool ReadIDAndName)
{
    if (!m_control)
        throw TMnemoObjectError(QStringLiteral("Объект класса %1 уже удалён").arg(m_className));
    // Called before anything is read, so it also happens for a load that then throws on a bad
    // element.
    if (m_intf.Properties_)
        m_intf.Properties_->BeforeRestoreProperties();
    const ControlParts parts(Node);
    // With false the object keeps the ID and Name it has, whatever the element says.
    if (ReadIDAndName) {
        const std::optional<QUuid> id = sx::ParseGuid(sx::ElementText(parts.ID));
        if (!id)
            throw TMnemoObjectError(QStringLiteral("Неверное значение элемента ID"));
        ID = *id;
    }
    double left = RequiredReal(parts.Left, "Left");
    // Half-even rounding turns 12.5 into 12, whereas 12.50001 gives 13 at scale 1. A negative tie
    // is untouched: modf returns -0.5 for -12.5.
    double whole = 0;
    // A stored tie is moved off it so that it rounds up, as it always has.
    if (std::modf(left, &whole) == 0.5)
        left += 0.00001;
    // All four numbers are checked in locals first, so a bad one leaves the old geometry whole.
    const double top = RequiredReal(parts.Top, "Top");
    const double width = RequiredReal(parts.Width, "Width");
    const double height = RequiredReal(parts.Height, "Height");
    Left = left;
    Top = top;
    Width = width;
    Height = height;
    if (ReadIDAndName)
        Name = sx::ElementText(parts.Name);
    // Covers both an empty name in the file and a new object that did not read one. The class name
    // is followed by its next number; if the class is not found, the name stays empty.
    if (Name.isEmpty()) {
        if (TMOClass *cls = FindClass())
            Name = cls->Name + QLatin1Char(' ') + QString::number(cls->NextNumber());
    }

    const double scale = OwnerScale();
    m_control->move(sx::RoundHalfEven(Left * scale), sx::RoundHalfEven(Top * scale));
    SetScale(scale);
    // The base size is the unscaled one, and height comes before width.
    if (m_intf.Resize)
        m_intf.Resize->BaseSizeChanged(sx::RoundHalfEven(Height), sx::RoundHalfEven(Width));
    // Changing the parent hides a widget: only when it really changes.
    QWidget *parent = m_owner ? m_owner->ObjectsParent() : nullptr;
    if (m_control->parentWidget() != parent)
        m_control->setParent(parent);

    if (m_intf.Properties) {
        // Only what the object stores may be set from a file; an object that
        // cannot tell gets none, and the rest of it is still loaded.
        TMOPropList list;
        try {
            m_intf.Properties->GetStoredMOPropList(list);
        } catch (...) {
            list.Clear();
        }
        const QStringList stored = list.Names();
        const QDomElement props = parts.Properties;
        for (QDomElement e = props.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            // A property that cannot be set is skipped and the loop goes on with the next.
            try {
                ApplyStoredProperty(m_control, stored, e.tagName(), sx::ElementText(e));
            } catch (...) {
            }
        }
    }
    if (m_intf.XMLSaveRestore) {
        QDomElement xml = parts.ControlXML;
        // SetXMLControlData gets an empty element rather than a null one when the file has no such
        // section.
        if (xml.isNull())
            xml = QDomDocument().createElement(QStringLiteral("ControlXML"));
        try {
            m_intf.XMLSaveRestore->SetXMLControlData(xml);
        } catch (...) {
        }
    }
    if (m_intf.SaveRestore) {
        try {
            // A bad pair throws in HexStrToStream, so SetControlData is not called with part of
            // the data. A missing element or attribute gives an empty stream, which is passed on.
            const QByteArray stream =
                HexStrToStream(Node.firstChildElement(QStringLiteral("ControlData"))
                                   .attribute(QStringLiteral("Data")));
            m_intf.SaveRestore->SetControlData(stream);
        } catch (...) {
        }
    }
    // Last, when properties and control data are in place. The opening call belongs to Properties_
    // and this one to Properties, so an object with only one of the two gets only that call.
    if (m_intf.Properties)
        m_intf.Properties->AfterRestoreProperties(false);
}

void TMnemoObject::SetScale(double Scale)
{
    // Written as a negation so that NaN is caught too.
    if (!(Scale > 0))
        Scale = 1.0;
    if (m_intf.Scale) {
        // A control with its own Scale interface sizes itself; the others are resized here, to at
        // least one pixel: width 40 at scale 0.01 is 0.4, rounds to 0 and becomes 1.
        m_intf.Scale->ApplyScale(Scale);
    } else if (m_control) {
        m_control->resize(std::max(1, sx::RoundHalfEven(Width * Scale)),
                          std::max(1, sx::RoundHalfEven(Height * Scale)));
    }
    // Told after the size has been dealt with, whichever way that was done.
    if (m_intf.Resize)
        m_intf.Resize->ScaleChanged(Scale);
}

// Runs as the callback given to the control's IMOMoving interface. It takes the pixels back to
// unscaled values, so x = 30 at scale 1.5 becomes Left = 20, and keeps fractions: x = 10 becomes
// about 6.67. The owner hears of it after the fields are up to date.
void TMnemoObject::BoundsChanged()
{
    if (!m_control)
        return;
    const double scale = OwnerScale();
    Left = m_control->x() / scale;
    Top = m_control->y() / scale;
    Width = m_control->width() / scale;
    Height = m_control->height() / scale;
    if (m_owner)
        m_owner->ObjectBoundsChanged(*this);
}

// The list takes ownership. The reference outlives later growth of the vector, since only the
// pointers move. Object must not be null.
TMnemoObject &TMnemoObjectList::Add(std::unique_ptr<TMnemoObject> Object)
{
    m_items.push_back(std::move(Object));
    return *m_items.back();
}

int TMnemoObjectList::IndexOf(const TMnemoObject *Object) const
{
    for (int i = 0; i < Count(); ++i) {
        if (m_items[static_cast<size_t>(i)].get() == Object)
            return i;
    }
    return -1;
}

// Destroys the object and with it the control. Index is not checked and must lie in 0 to Count() -
// 1.
void TMnemoObjectList::Delete(int Index)
{
    m_items.erase(m_items.begin() + Index);
}

// The object and its control stay alive and pass to the caller. An index out of range throws
// std::out_of_range from at() before the list is changed.
std::unique_ptr<TMnemoObject> TMnemoObjectList::Extract(int Index)
{
    std::unique_ptr<TMnemoObject> o = std::move(m_items.at(static_cast<size_t>(Index)));
    m_items.erase(m_items.begin() + Index);
    return o;
}

TMnemoObject *TMnemoObjectList::FindByID(const QUuid &ID) const
{
    for (const auto &o : m_items) {
        if (o->ID == ID)
            return o.get();
    }
    return nullptr;
}

// Reads the control's tag and does not search this list, so an object held elsewhere is returned
// as well.
TMnemoObject *TMnemoObjectList::ObjectByControl(const QWidget *Control) const
{
    return TMnemoObject::FromControl(Control);
}

void TMnemoObjectList::ClearMarks()
{
    for (const auto &o : m_items)
        o->Marked = false;
}

} // namespace scopix
