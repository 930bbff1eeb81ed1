/*
 * Turns the same properties of several mnemo objects into one list of editable rows and writes the
 * changed ones back. FillRows gives each row a kind taken from the first object's control, and
 * ComputeCommonValue then reads the objects through ReadValue and SameValue. The kind picks the
 * TPropValue field in use, so reading, comparing, showing, parsing and writing must agree on it.
 * Typed numbers enter a row through ParseNumberCell, and WriteChangedRows passes rows marked
 * Changed to WriteOne for each object. The bounds names are tested before a property lookup,
 * because they go through the widget's geometry.
 */
#include "multipropmodel.h"

#include "mnemoseams.h"
#include "moiintf.h"
#include "storedprops.h"

#include <QMetaEnum>
#include <QMetaProperty>
#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <exception>
#include <limits>
#include <map>

namespace scopix::multiprop {

namespace {

const char *const BoundsNames[] = {"Left", "Top", "Width", "Height"};

// The lookup is exact and case-sensitive, so "width" and "Width" are different names here. A null
// object, an empty name and an undeclared property all give nullopt.
std::optional<QMetaProperty> Declared(const QObject *obj, const QString &name)
{
    if (!obj || name.isEmpty())
        return std::nullopt;
    const QMetaObject *mo = obj->metaObject();
    const int i = mo->indexOfProperty(name.toLatin1().constData());
    if (i < 0)
        return std::nullopt;
    return mo->property(i);
}

bool IsPasspHeadType(const QMetaProperty &p)
{
    // Spaces are dropped first, so "TPasspHeadObject *" and "TPasspHeadObject*" both match.
    return QByteArray(p.typeName()).replace(' ', "") == "TPasspHeadObject*";
}

std::uint8_t KindOfType(const QMetaProperty &p)
{
    // Must come before the enum test, since Qt reports a flag type as an enum type too. A
    // combination of flags has no single key to show or pick.
    if (p.isFlagType())
        return KindOther;
    if (p.isEnumType())
        return KindEnum;
    if (IsPasspHeadType(p))
        return KindPasspHead;
    switch (p.metaType().id()) {
    case QMetaType::QColor:
        return KindColor;
    case QMetaType::Bool:
        return KindBool;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::Char:
        return KindInt;
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::UInt:
        return KindUInt;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return KindInt64;
    case QMetaType::Long:
    case QMetaType::ULong:
        // The width of long depends on the platform, so its kind follows sizeof: 8 bytes need the
        // Int64 field.
        return sizeof(long) == 8 ? KindInt64 : KindInt;
    case QMetaType::QFont:
        return KindFont;
    case QMetaType::QString:
        return KindString;
    case QMetaType::Double:
    case QMetaType::Float:
        return KindFloat;
    default:
        return KindOther;
    }
}

// The range a number row's property can hold.
struct TRange
{
    qint64 Min;
    qint64 Max;
};

// Works from the declared type rather than the row's kind, because one kind covers several widths:
// a quint8 and a quint32 property are both KindUInt, but the first stops at 255. Bounds rows and
// undeclared names get the signed 32-bit range.
TRange RangeOf(const QWidget *control, const QString &name)
{
    constexpr qint64 i64min = std::numeric_limits<qint64>::min();
    constexpr qint64 i64max = std::numeric_limits<qint64>::max();
    const auto p = IsBoundsProp(name) ? std::nullopt : Declared(control, name);
    switch (p ? p->metaType().id() : QMetaType::Int) {
    case QMetaType::Short:
        return {std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max()};
    case QMetaType::SChar:
    case QMetaType::Char:
        return {std::numeric_limits<qint8>::min(), std::numeric_limits<qint8>::max()};
    case QMetaType::UChar:
        return {0, std::numeric_limits<quint8>::max()};
    case QMetaType::UShort:
        return {0, std::numeric_limits<quint16>::max()};
    case QMetaType::UInt:
        return {0, std::numeric_limits<quint32>::max()};
    case QMetaType::LongLong:
        return {i64min, i64max};
    case QMetaType::ULongLong:
        // The upper end is the signed 64-bit maximum, because typed text is parsed into a qint64
        // and the row stores one.
        return {0, i64max};
    case QMetaType::Long:
        return sizeof(long) == 8
                   ? TRange{i64min, i64max}
                   : TRange{std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()};
    case QMetaType::ULong:
        return {0, sizeof(long) == 8 ? i64max : qint64(std::numeric_limits<quint32>::max())};
    default:
        return {std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()};
    }
}

int BoundsValue(const QWidget *w, const QString &name)
{
    if (name == QLatin1String("Left"))
        return w->x();
    if (name == QLatin1String("Top"))
        return w->y();
    if (name == QLatin1String("Width"))
        return w->width();
    // Any name other than the first three ends up as the height, so callers test IsBoundsProp
    // first.
    return w->height();
}

void SetBoundsValue(QWidget *w, const QString &name, int v)
{
    // Changes one part of a copy of the rectangle and sets it whole. The move calls keep the size:
    // with x 10 and width 100, Left = 30 gives x 30 and still width 100, where setLeft would have
    // shrunk the width to 80.
    QRect g = w->geometry();
    if (name == QLatin1String("Left"))
        g.moveLeft(v);
    else if (name == QLatin1String("Top"))
        g.moveTop(v);
    else if (name == QLatin1String("Width"))
        g.setWidth(v);
    else
        g.setHeight(v);
    w->setGeometry(g);
}

QColor TextColour(const QWidget *w)
{
    // The same palette role that WriteOne sets, so a colour written to a row's objects is the one
    // read back.
    return w->palette().color(QPalette::WindowText);
}

int Charset(const QObject *obj, const QString &name)
{
    // The character set is looked up under the property's name plus ".Charset", for example
    // "Font.Charset" for a property "Font". Without such a property the result is 1, the default
    // of FontCharset.
    const QVariant cs = obj->property((name + QStringLiteral(".Charset")).toUtf8().constData());
    return cs.isValid() ? cs.toInt() : 1;
}

TPasspHeadObject *HeadOf(const QMetaProperty &p, const QObject *obj)
{
    // Gives null when the property holds no object or one of another class, so callers check the
    // result.
    return qobject_cast<TPasspHeadObject *>(qvariant_cast<QObject *>(p.read(obj)));
}

// Leaves ReadValue at any depth of its switch. ComputeCommonValue catches it and gives the row up,
// so it does not reach the callers of this model.
struct TReadError
{
};

// One object's value of the row, into v; throws TReadError when it cannot be read.
void ReadValue(const TMultiProp &row, const QWidget *control, TPropValue &v)
{
    if (IsBoundsProp(row.Name)) {
        v.Int = BoundsValue(control, row.Name);
        return;
    }
    const auto p = Declared(control, row.Name);
    if (!p || !p->isReadable())
        throw TReadError{};
    // An invalid variant is a failed read, except for a passport head, whose null test comes in
    // its own case below.
    const QVariant value = p->read(control);
    if (row.Kind != KindPasspHead && !value.isValid())
        throw TReadError{};
    switch (row.Kind) {
    case KindColor:
        v.Color = value.value<QColor>();
        break;
    case KindBool:
        v.Bool = value.toBool();
        break;
    case KindInt:
        v.Int = qint32(value.toLongLong());
        break;
    case KindUInt:
        v.UInt = quint32(value.toULongLong());
        break;
    case KindInt64:
        v.Int64 = value.toLongLong();
        break;
    case KindFont:
        v.Font = value.value<QFont>();
        v.FontColor = TextColour(control);
        v.FontCharset = Charset(control, row.Name);
        break;
    case KindString:
        v.Str = value.toString();
        break;
    case KindEnum: {
        // An enum travels as its key text, not its number. A value that matches no key cannot be
        // shown or picked, so it counts as unreadable.
        const char *key = p->enumerator().valueToKey(value.toInt());
        if (!key)
            throw TReadError{};
        v.Str = QString::fromLatin1(key);
        break;
    }
    case KindPasspHead: {
        TPasspHeadObject *head = HeadOf(*p, control);
        if (!head)
            throw TReadError{};
        // The row gets its own head object with the head, filter and select parameter copied in.
        // Editing the row therefore leaves the control's object alone until WriteOne runs.
        v.PasspHead = std::make_unique<TPasspHeadObject>();
        v.PasspHead->SetHead(head->Head());
        v.PasspHead->ValueTypeFilter = head->ValueTypeFilter;
        v.PasspHead->SelectParam = head->SelectParam;
        break;
    }
    case KindFloat:
        v.Float = value.toDouble();
        break;
    default:
        break;
    }
}

// Compares only the field that belongs to the kind and ignores Undefined. Kinds without a field
// are never the same.
bool SameValue(std::uint8_t kind, const TPropValue &a, const TPropValue &b)
{
    switch (kind) {
    case KindColor:
        return a.Color == b.Color;
    case KindBool:
        return a.Bool == b.Bool;
    case KindInt:
        return a.Int == b.Int;
    // Two objects that both hold 3000000000 count as different, because that value becomes
    // -1294967296 as a qint32. A single object is not compared at all, so its value still shows.
    case KindUInt:
        // A value past the signed 32-bit range never counts as shared.
        return qint32(b.UInt) >= 0 && a.UInt == b.UInt;
    case KindInt64:
        return a.Int64 == b.Int64;
    case KindFont:
        return SameFont(a.Font, b.Font) && a.FontColor == b.FontColor &&
               a.FontCharset == b.FontCharset;
    case KindString:
    case KindEnum:
        return a.Str == b.Str;
    case KindPasspHead:
        // The filter and select parameter are left out here; SharedByAll compares those when the
        // common list is built.
        return a.PasspHead && b.PasspHead && a.PasspHead->Head() == b.PasspHead->Head();
    case KindFloat:
        // The comparison is exact while the cell shows three decimals: 1.0001 and 1.0002 would
        // both read "1.000", yet the row is undefined.
        return a.Float == b.Float;
    default:
        return false;
    }
}

bool SameType(const QMetaProperty &a, const QMetaProperty &b)
{
    return QString::fromLatin1(a.typeName())
                   .compare(QString::fromLatin1(b.typeName()), Qt::CaseInsensitive) == 0 &&
           KindOfType(a) == KindOfType(b) && a.isEnumType() == b.isEnumType();
}

// Name and caption must both match, ignoring case. The same name under another caption is a
// different entry.
bool HasEntry(const TMOPropList &list, const TMOPropList::Item &e)
{
    for (int i = 0; i < list.Count(); ++i) {
        const TMOPropList::Item &o = list.GetItem(i);
        if (o.Name.compare(e.Name, Qt::CaseInsensitive) == 0 &&
            o.Caption.compare(e.Caption, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Needs a non-empty list. Each control must declare the property under the first object's exact
// spelling, so an entry that HasEntry matched only by ignoring case can still drop out here.
bool SharedByAll(const TMOPropList::Item &e, const TObjectList &objects)
{
    const auto first = Declared(objects.first()->Control(), e.Name);
    if (!first)
        return false;
    // Stays null for other kinds and for a first object without a head. The filter comparison is
    // then skipped, and a missing head shows up later as a read error.
    const TPasspHeadObject *firstHead =
        KindOfType(*first) == KindPasspHead ? HeadOf(*first, objects.first()->Control()) : nullptr;
    for (TMnemoItem *o : objects) {
        const auto p = Declared(o->Control(), e.Name);
        if (!p || !SameType(*first, *p))
            return false;
        if (firstHead) {
            const TPasspHeadObject *head = HeadOf(*p, o->Control());
            if (!head || head->ValueTypeFilter != firstHead->ValueTypeFilter ||
                head->SelectParam != firstHead->SelectParam)
                return false;
        }
    }
    return true;
}

TMOPropList Published(TMnemoItem *o)
{
    TMOPropList list;
    if (IMOProperties *p = o->Intf().Properties)
        p->GetPublishedMOPropList(list);
    return list;
}

QString ErrText(const char *utf8, const QString &arg)
{
    return QString::fromUtf8(utf8).arg(arg);
}

// Returns false when the control refuses the value. It does not look at Undefined or Changed, so
// the caller decides whether the value is meant to be written.
bool WriteOne(const TMultiProp &row, QWidget *control)
{
    if (IsBoundsProp(row.Name)) {
        // Reported as taken in any case, since setGeometry returns nothing, even when the widget's
        // minimum or maximum size limits the result.
        SetBoundsValue(control, row.Name, row.Value.Int);
        return true;
    }
    const auto p = Declared(control, row.Name);
    if (!p)
        return false;
    const TPropValue &v = row.Value;
    switch (row.Kind) {
    case KindColor:
        return p->write(control, v.Color);
    case KindBool:
        return p->write(control, v.Bool);
    case KindInt:
        return p->write(control, v.Int);
    case KindUInt:
        return p->write(control, v.UInt);
    case KindInt64:
        return p->write(control, v.Int64);
    case KindFont: {
        if (!p->write(control, v.Font))
            return false;
        // The colour is no part of QFont, so it goes into the palette once the font is accepted. A
        // refused font leaves the colour as it was.
        QPalette pal = control->palette();
        pal.setColor(QPalette::WindowText, v.FontColor);
        pal.setColor(QPalette::Text, v.FontColor);
        control->setPalette(pal);
        return true;
    }
    case KindString:
        return p->write(control, v.Str);
    case KindEnum: {
        bool ok = false;
        // The key is turned back into a number with this control's own enumerator. A key it does
        // not know is a refusal.
        const int n = p->enumerator().keyToValue(v.Str.toLatin1().constData(), &ok);
        return ok && p->write(control, n);
    }
    case KindPasspHead: {
        TPasspHeadObject *head = HeadOf(*p, control);
        if (!head || !v.PasspHead)
            return false;
        // Updates the object the control already has; the pointer property itself is not written.
        head->Assign(v.PasspHead.get());
        return true;
    }
    case KindFloat:
        return p->write(control, v.Float);
    default:
        // Kinds the editor does not edit count as written, so they raise no error line.
        return true;
    }
}

} // namespace

TPropValue::TPropValue() = default;

// Written by hand because the unique_ptr member rules out an implicit copy. The members take their
// defaults first, then the assignment fills them.
TPropValue::TPropValue(const TPropValue &other)
{
    *this = other;
}

// Copies field by field and makes a new head object, so two values never share one. A field added
// to TPropValue must be added here too, or it is silently lost on each copy.
TPropValue &TPropValue::operator=(const TPropValue &other)
{
    // Without this test, self-assignment would destroy the head at the reset below before it could
    // be copied.
    if (this == &other)
        return *this;
    Undefined = other.Undefined;
    Color = other.Color;
    Bool = other.Bool;
    Int = other.Int;
    UInt = other.UInt;
    Int64 = other.Int64;
    Font = other.Font;
    FontColor = other.FontColor;
    FontCharset = other.FontCharset;
    Str = other.Str;
    PasspHead.reset();
    if (other.PasspHead) {
        PasspHead = std::make_unique<TPasspHeadObject>();
        PasspHead->SetHead(other.PasspHead->Head());
        PasspHead->ValueTypeFilter = other.PasspHead->ValueTypeFilter;
        PasspHead->SelectParam = other.PasspHead->SelectParam;
    }
    Float = other.Float;
    return *this;
}

// Rows live on the heap, so the returned reference stays valid while more rows are added, until
// Clear. Duplicate names are not checked.
TMultiProp &TMultiPropList::Add(const QString &name, const QString &caption)
{
    auto row = std::make_unique<TMultiProp>();
    row->Name = name;
    row->Caption = caption;
    m_items.push_back(std::move(row));
    return *m_items.back();
}

// Case-sensitive, first match wins. The list keeps ownership, so the pointer dies with Clear.
TMultiProp *TMultiPropList::Find(const QString &name) const
{
    for (const auto &r : m_items)
        if (r->Name == name)
            return r.get();
    return nullptr;
}

bool IsBoundsProp(const QString &name)
{
    return std::any_of(std::begin(BoundsNames), std::end(BoundsNames),
                       [&](const char *b) { return name == QLatin1String(b); });
}

std::uint8_t PropKindOf(const QWidget *control, const QString &name)
{
    if (!control)
        return KindNone;
    if (IsBoundsProp(name))
        return KindInt;
    const auto p = Declared(control, name);
    return p ? KindOfType(*p) : std::uint8_t(KindNone);
}

// Narrows in two passes, first by entry and then by type. If the first object publishes A, B, C
// and the second B, C, D, then B and C remain; if C is an int on one and a double on the other,
// only B is returned. Order and spelling are those of the first object. Without common, its list
// is returned with no type check.
TMOPropList PublishedProps(const TObjectList &objects, bool common)
{
    if (objects.isEmpty() || !objects.first()->Intf().Properties)
        return {};
    TMOPropList list = Published(objects.first());
    if (!common)
        return list;
    for (TMnemoItem *o : objects) {
        if (list.Count() == 0)
            break;
        // One object without published properties leaves nothing in common.
        if (!o->Intf().Properties)
            return {};
        const TMOPropList own = Published(o);
        TMOPropList kept;
        for (int i = 0; i < list.Count(); ++i)
            if (HasEntry(own, list.GetItem(i)))
                kept.AddProp(list.GetItem(i).Name, list.GetItem(i).Caption);
        list = kept;
    }
    TMOPropList shared;
    for (int i = 0; i < list.Count(); ++i)
        if (SharedByAll(list.GetItem(i), objects))
            shared.AddProp(list.GetItem(i).Name, list.GetItem(i).Caption);
    return shared;
}

// Replaces all rows, so row pointers taken earlier are invalid afterwards. The bounds rows come
// last, after the published ones.
void FillRows(TMultiPropList &rows, const TMOPropList &props, const TObjectList &objects)
{
    rows.Clear();
    if (objects.isEmpty())
        return;
    TMOPropList all = props;
    all.AddProp(QStringLiteral("Left"), QStringLiteral("Координата Х"));
    all.AddProp(QStringLiteral("Top"), QStringLiteral("Координата Y"));
    all.AddProp(QStringLiteral("Width"), QStringLiteral("Ширина"));
    all.AddProp(QStringLiteral("Height"), QStringLiteral("Высота"));
    for (int i = 0; i < all.Count(); ++i) {
        TMultiProp &row = rows.Add(all.GetItem(i).Name, all.GetItem(i).Caption);
        row.Kind = PropKindOf(objects.first()->Control(), row.Name);
        ComputeCommonValue(row, objects);
    }
}

void ComputeCommonValue(TMultiProp &row, const TObjectList &objects)
{
    // A fresh value is Undefined, so rows that leave early below show an empty cell.
    row.Value = TPropValue();
    if (row.Kind == KindNone || row.Kind == KindOther || objects.isEmpty())
        return;
    try {
        TPropValue first;
        ReadValue(row, objects.first()->Control(), first);
        // An undefined passport head in the first object makes the whole row undefined, and the
        // others are not read.
        bool same = row.Kind != KindPasspHead || !first.PasspHead->GetUndefined();
        // Stops at the first difference, so a read failure in a later object goes unnoticed then.
        for (int i = 1; same && i < objects.size(); ++i) {
            TPropValue other;
            ReadValue(row, objects.at(i)->Control(), other);
            same = SameValue(row.Kind, first, other);
        }
        // The first object's value is kept even when they differ: 5, 5, 7 gives Int = 5 with
        // Undefined set. Undefined must therefore be checked before the value is used.
        row.Value = first;
        row.Value.Undefined = !same;
    } catch (const TReadError &) {
        // Once the kind is KindNone, computing the row again returns at once; only FillRows finds
        // the kind anew.
        row.Kind = KindNone;
        row.Value = TPropValue();
    } catch (const std::exception &) {
        row.Kind = KindNone;
        row.Value = TPropValue();
    }
}

QString ValueText(const TMultiProp &row, const TPasspTextSource *passports)
{
    const TPropValue &v = row.Value;
    if (v.Undefined)
        return {};
    switch (row.Kind) {
    case KindBool:
        return v.Bool ? QStringLiteral("Да") : QStringLiteral("Нет");
    case KindInt:
        return QString::number(v.Int);
    case KindUInt:
        return QString::number(v.UInt);
    case KindInt64:
        return QString::number(v.Int64);
    case KindFont:
        // pointSize is -1 for a font whose size was set in pixels, and the cell then shows -1.
        return v.Font.family() + QStringLiteral(", ") + QString::number(v.Font.pointSize());
    case KindString:
    case KindEnum:
        return v.Str;
    case KindPasspHead:
        if (!v.PasspHead)
            return {};
        return passports ? passports->PasspText(v.PasspHead->Head())
                         : v.PasspHead->GetPasspHeadStr();
    case KindFloat:
        // Shows a rounded value: 0.12345 appears as "0.123", so the cell text is not a full copy
        // of the stored number.
        return QString::number(v.Float, 'f', 3);
    default:
        return {};
    }
}

// For a Boolean the first entry is the one that changes the value: true lists "Нет" first, while
// false or undefined lists "Да" first. Other kinds than Boolean and enum get an empty list.
QStringList PickList(const TMultiProp &row, const QWidget *control)
{
    if (row.Kind == KindBool) {
        if (row.Value.Undefined || !row.Value.Bool)
            return {QStringLiteral("Да"), QStringLiteral("Нет")};
        return {QStringLiteral("Нет"), QStringLiteral("Да")};
    }
    if (row.Kind != KindEnum)
        return {};
    const auto p = Declared(control, row.Name);
    if (!p)
        return {};
    const QMetaEnum e = p->enumerator();
    // Sorts the keys by number rather than by declaration. A multimap keeps two keys with the same
    // number, in their declared order.
    std::multimap<int, QString> byValue;
    for (int i = 0; i < e.keyCount(); ++i)
        byValue.emplace(e.value(i), QString::fromLatin1(e.key(i)));
    QStringList out;
    for (const auto &[value, key] : byValue)
        out << key;
    return out;
}

// On an error the row's value stays as it was. Changed and Undefined are not touched here, and
// rows that hold no number pass without being parsed.
std::optional<TInputError> ParseNumberCell(TMultiProp &row, const QWidget *control,
                                           const QString &text)
{
    if (row.Kind == KindFloat) {
        bool ok = false;
        const double d = text.trimmed().toDouble(&ok);
        if (!ok)
            return TInputError{true, ErrText("'%1' не является числом с плавающей точкой", text)};
        row.Value.Float = d;
        return std::nullopt;
    }
    if (row.Kind != KindInt && row.Kind != KindInt64 && row.Kind != KindUInt)
        return std::nullopt;
    bool ok = false;
    // Text beyond 64 bits fails here too and is reported as not being an integer, not as out of
    // range.
    const qint64 n = text.trimmed().toLongLong(&ok);
    if (!ok)
        return TInputError{false, ErrText("'%1' не является целым числом", text)};
    const TRange r = RangeOf(control, row.Name);
    // Comes before the general range test to give unsigned properties a shorter message. For a
    // quint8 property "-5" gets this one, while "300" gets the one with 0 and 255.
    if (r.Min == 0 && n < 0)
        return TInputError{false, QStringLiteral("Значение должно быть >= 0")};
    if (n < r.Min || n > r.Max)
        return TInputError{false, QStringLiteral("Значение должно быть от %1 до %2")
                                      .arg(QString::number(r.Min), QString::number(r.Max))};
    if (row.Kind == KindInt)
        row.Value.Int = qint32(n);
    else if (row.Kind == KindInt64)
        row.Value.Int64 = n;
    else
        row.Value.UInt = quint32(n);
    return std::nullopt;
}

// Looks at one character without its position, so "1-2" can be typed and is caught only by
// ParseNumberCell. Bounds rows refuse the minus sign.
bool KeyAllowed(const TMultiProp &row, QChar key)
{
    if (key == QLatin1Char('\r') || key == QLatin1Char('\n') || key == QLatin1Char('\b'))
        return true;
    const bool digit = key >= QLatin1Char('0') && key <= QLatin1Char('9');
    switch (row.Kind) {
    case KindInt:
    case KindInt64:
        return digit || (key == QLatin1Char('-') && !IsBoundsProp(row.Name));
    case KindUInt:
        return digit;
    case KindFloat:
        return digit || QStringLiteral("-eE.").contains(key);
    default:
        return true;
    }
}

QString InputErrorMessage(const TInputError &error)
{
    return (error.Float ? QStringLiteral("Неверное значение c плавающей точкой")
                        : QStringLiteral("Неверное целочисленное значение")) +
           QStringLiteral("\n\r(") + error.Text + QStringLiteral(")");
}

TApplyResult WriteChangedRows(TMultiPropList &rows, const TObjectList &objects)
{
    TApplyResult result;
    QStringList errors;
    for (int i = 0; i < rows.Count(); ++i) {
        TMultiProp &row = *rows.GetItem(i);
        // Undefined is not tested, so a row must have its new value before it is marked. Marking a
        // row whose objects hold 5 and 7 without one would write 5 to both.
        if (!row.Changed)
            continue;
        // The row itself is corrected, before the first write, so it holds the same 1 that the
        // objects get.
        if ((row.Name == QLatin1String("Width") || row.Name == QLatin1String("Height")) &&
            row.Value.Int < 1)
            row.Value.Int = 1;
        if (IsBoundsProp(row.Name))
            result.BoundsChanged = true;
        bool all = true;
        for (TMnemoItem *o : objects) {
            bool written = false;
            // An exception counts as a refusal by this one object; the remaining objects and rows
            // still get their turn.
            try {
                written = WriteOne(row, o->Control());
            } catch (const std::exception &) {
                written = false;
            }
            if (!written) {
                errors << QStringLiteral("Объект '%1' не принял значение свойства '%2'")
                              .arg(o->Name(), row.Caption);
                all = false;
            }
        }
        // A refused row stays changed, so Apply can try it again.
        row.Changed = !all;
    }
    // Runs after all rows are written, so each object is notified once and not per property.
    for (TMnemoItem *o : objects)
        if (IMOProperties *p = o->Intf().Properties)
            p->AfterRestoreProperties(true);
    result.Error = errors.join(QLatin1Char('\n'));
    return result;
}

} // namespace scopix::multiprop
