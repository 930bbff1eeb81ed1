/*
 * Turns an object's listed properties into child elements of a Properties element and back,
 * through Qt's meta-object system. Writing walks the name list and picks a form by property type:
 * five font parts, the text of a passport head, or one plain value. Reading takes one element at a
 * time, checks its first name against the stored list and then sets the property, one part of a
 * font, or a property of the object pointed to. ValueToText and TextToValue mirror each other and
 * have to change together, or files written earlier no longer load. A font's character set has no
 * place in QFont and is carried as a dynamic property on the object.
 */
#include "storedprops.h"

#include "passprecords.h"
#include "sxclasses.h"
#include "sxutils.h"

#include <QColor>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QObject>
#include <QPalette>
#include <QVarLengthArray>
#include <QWidget>

#include <cmath>
#include <limits>
#include <optional>

namespace scopix {

namespace {

// Written as the Charset part of a font when the object carries no value read from a file.
constexpr int DefaultCharset = 1;

// Name of the dynamic property that carries the character set, "Font.Charset" for Font. A C++
// identifier has no dot, so the key cannot meet a declared property. WriteFont and ApplyFontPart
// both build it here and so agree.
QByteArray CharsetKey(const QString &prop)
{
    return (prop + QStringLiteral(".Charset")).toUtf8();
}

// A property name for the meta-object lookups, built on the stack: every
// stored property of every object is looked up by name. A character outside
// ASCII becomes one no property name has.
QVarLengthArray<char, 64> PropertyName(QStringView name)
{
    // One place more than the name for the closing zero that the C-string lookup needs. Names of
    // up to 63 characters stay on the stack; longer ones go to the heap.
    QVarLengthArray<char, 64> b(name.size() + 1);
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        b[i] = c < 0x80 ? char(c) : '?';
    }
    b[name.size()] = '\0';
    return b;
}

// Such a property is never given another pointer here: only the object it points to is changed.
bool IsObjectPointer(const QMetaProperty &p)
{
    return p.metaType().flags().testFlag(QMetaType::PointerToQObject);
}

bool IsFont(const QMetaProperty &p)
{
    return p.metaType().id() == QMetaType::QFont;
}

// Null when the property points to nothing.
QObject *ObjectValue(const QMetaProperty &p, const QObject *obj)
{
    const QVariant v = p.read(obj);
    // A pointer to a QObject type reads as one without the conversion lookup,
    // as Qt's own conversion does; every passport head of a file comes here.
    if (v.metaType().flags().testFlag(QMetaType::PointerToQObject))
        return *static_cast<QObject *const *>(v.constData());
    return qvariant_cast<QObject *>(v);
}

// Null for an empty pointer as well as for an object of another class, so callers need one test to
// skip both.
TPasspHeadObject *PasspHeadValue(const QMetaProperty &p, const QObject *obj)
{
    return qobject_cast<TPasspHeadObject *>(ObjectValue(p, obj));
}

// No result means the value has no text form, and the writer then leaves the element out. Flags
// are tested before enums because isEnumType is true for flag properties too.
std::optional<QString> ValueToText(const QMetaProperty &p, const QVariant &v)
{
    if (p.isFlagType()) {
        const QMetaEnum e = p.enumerator();
        // Qt joins the identifiers with a bar and the file uses commas: "goBorder|goLabels"
        // becomes "goBorder,goLabels".
        return QString::fromLatin1(e.valueToKeys(v.toInt()))
            .replace(QLatin1Char('|'), QLatin1Char(','));
    }
    if (p.isEnumType()) {
        const char *key = p.enumerator().valueToKey(v.toInt());
        // The value matches no enumerator, so there is no identifier to store.
        if (!key)
            return std::nullopt;
        return QString::fromLatin1(key);
    }
    switch (p.metaType().id()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
        return sx::FormatReal(v.toDouble());
    case QMetaType::Float:
        return sx::FormatReal(v.toFloat());
    case QMetaType::QColor:
        // Written as a signed 32-bit number, so a colour number with its top bit set appears
        // negative. TextToValue casts it back to unsigned, which restores the same bits.
        return QString::number(static_cast<qint32>(sx::ColorToWin(v.value<QColor>())));
    case QMetaType::QString:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::ULong:
        return v.toString();
    default:
        if (v.canConvert<QString>())
            return v.toString();
        return std::nullopt;
    }
}

// No result means malformed text, and the property then keeps its value. Numbers and identifiers
// are trimmed first, while string properties keep their spaces as content.
std::optional<QVariant> TextToValue(const QMetaProperty &p, const QString &text)
{
    if (p.isFlagType()) {
        const QString t = text.trimmed();
        // Flags with no bit set are written as empty text unless an identifier stands for 0, so
        // empty text has to clear them and not fail.
        if (t.isEmpty())
            return QVariant(0);
        bool ok = false;
        QString keys = t;
        keys.replace(QLatin1Char(','), QLatin1Char('|')).remove(QLatin1Char(' '));
        // One unknown identifier fails the whole set: nothing of "goShadow,goNothing" is applied.
        const int v = p.enumerator().keysToValue(keys.toLatin1().constData(), &ok);
        return ok ? std::optional<QVariant>(v) : std::nullopt;
    }
    if (p.isEnumType()) {
        bool ok = false;
        const int v = p.enumerator().keyToValue(text.trimmed().toLatin1().constData(), &ok);
        return ok ? std::optional<QVariant>(v) : std::nullopt;
    }
    bool ok = false;
    switch (p.metaType().id()) {
    case QMetaType::Bool:
        if (auto b = sx::ParseBool(text.trimmed()))
            return QVariant(*b);
        return std::nullopt;
    case QMetaType::Double:
    case QMetaType::Float:
        if (auto d = sx::ParseRealOrSpecial(text.trimmed()))
            return QVariant(*d);
        return std::nullopt;
    case QMetaType::QString:
        return QVariant(text);
    case QMetaType::QColor: {
        const qint32 n = text.trimmed().toInt(&ok);
        if (!ok)
            return std::nullopt;
        return QVariant(sx::ColorFromWin(static_cast<quint32>(n)));
    }
    case QMetaType::Int: {
        // Most stored numbers are int (colours, counts): no generic conversion.
        const qlonglong n = text.trimmed().toLongLong(&ok);
        // Parsed as 64 bits first so that a number too large for int is refused: 99999999999 is
        // above 2147483647.
        if (!ok || n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
            return std::nullopt;
        return QVariant(int(n));
    }
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::Long:
    case QMetaType::LongLong: {
        const qlonglong n = text.trimmed().toLongLong(&ok);
        // A number the property cannot hold is malformed, not cut down.
        QVariant v(n);
        // Comparing with the parsed number catches a narrowing that changed it. Cut to 16 bits,
        // 40000 would read back as -25536.
        if (!ok || !v.convert(p.metaType()) || v.toLongLong() != n)
            return std::nullopt;
        return v;
    }
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong n = text.trimmed().toULongLong(&ok);
        QVariant v(n);
        // The same check for unsigned types: 300 cut to 8 bits would read back as 44. Text with a
        // minus sign already fails in toULongLong.
        if (!ok || !v.convert(p.metaType()) || v.toULongLong() != n)
            return std::nullopt;
        return v;
    }
    default: {
        QVariant v(text);
        if (!v.convert(p.metaType()))
            return std::nullopt;
        return v;
    }
    }
}

// Enum and flag values arrive as plain ints, which QMetaProperty::write accepts for them. Other
// values are converted here first, so a failed conversion is reported before anything is written.
bool WriteValue(QObject *obj, const QMetaProperty &p, const QVariant &value)
{
    QVariant v = value;
    if (!p.isEnumType() && !v.convert(p.metaType()))
        return false;
    return p.write(obj, v);
}

// Sets a whole property from its text; false leaves it unchanged. A font is refused because it is
// stored only in parts.
bool ApplyValue(QObject *obj, const QMetaProperty &p, const QString &text)
{
    // Comes before the writability test, since a head property may be read-only: the text goes
    // into the head object and the pointer stays.
    if (IsObjectPointer(p)) {
        TPasspHeadObject *head = PasspHeadValue(p, obj);
        return head && head->SetPasspHeadStr(text.trimmed());
    }
    if (!p.isWritable() || IsFont(p))
        return false;
    const std::optional<QVariant> v = TextToValue(p, text);
    return v && WriteValue(obj, p, *v);
}

// An object that is no widget has no palette and is written as black.
QColor TextColour(const QObject *obj)
{
    if (auto *w = qobject_cast<const QWidget *>(obj))
        return w->palette().color(QPalette::WindowText);
    return QColor(Qt::black);
}

// Whole points, 0 when the font has neither size. A font of 16 pixels gives 16 * 72 / 96 = 12, and
// 10.5 points round to the even 10.
int PointSize(const QFont &f)
{
    if (f.pointSizeF() > 0)
        return sx::RoundHalfEven(f.pointSizeF());
    // A pixel size comes from a 96-dpi layout.
    return f.pixelSize() > 0 ? sx::RoundHalfEven(f.pixelSize() * 72.0 / 96.0) : 0;
}

void WriteFont(QObject *obj, const QString &name, const QFont &f, QDomElement &props)
{
    const QVariant cs = obj->property(CharsetKey(name).constData());
    sx::AppendTextElement(props, name + QStringLiteral(".Charset"),
                          QString::number(cs.isValid() ? cs.toInt() : DefaultCharset));
    sx::AppendTextElement(props, name + QStringLiteral(".Color"),
                          QString::number(static_cast<qint32>(sx::ColorToWin(TextColour(obj)))));
    sx::AppendTextElement(props, name + QStringLiteral(".Name"), f.family());
    sx::AppendTextElement(props, name + QStringLiteral(".Size"), QString::number(PointSize(f)));
    sx::AppendTextElement(props, name + QStringLiteral(".Style"), FontStyleToText(f));
}

// Sets one part and leaves the others alone, so parts may come in any order and some may be
// missing. Charset and Color are handled before the writability test because they go to the object
// and its palette, not into the font property.
bool ApplyFontPart(QObject *obj, const QMetaProperty &p, QStringView part, const QString &text)
{
    const QString t = text.trimmed();
    bool ok = false;
    if (part == QLatin1String("Charset")) {
        const int cs = t.toInt(&ok);
        if (!ok || cs < 0 || cs > 255)
            return false;
        obj->setProperty(CharsetKey(QString::fromLatin1(p.name())).constData(), cs);
        return true;
    }
    if (part == QLatin1String("Color")) {
        auto *w = qobject_cast<QWidget *>(obj);
        const qint32 n = t.toInt(&ok);
        if (!w || !ok)
            return false;
        QPalette pal = w->palette();
        // WriteFont reads back WindowText only. Text is set as well because input widgets draw
        // their content with that role.
        pal.setColor(QPalette::WindowText, sx::ColorFromWin(static_cast<quint32>(n)));
        pal.setColor(QPalette::Text, sx::ColorFromWin(static_cast<quint32>(n)));
        w->setPalette(pal);
        return true;
    }
    if (!p.isWritable())
        return false;
    // Works on a copy of the current font, which reaches the object only through the final write;
    // a refused part changes nothing.
    QFont f = p.read(obj).value<QFont>();
    if (part == QLatin1String("Name")) {
        if (t.isEmpty())
            return false;
        f.setFamily(text);
    } else if (part == QLatin1String("Size")) {
        const int size = t.toInt(&ok);
        // QFont accepts only sizes above zero.
        if (!ok || size <= 0)
            return false;
        f.setPointSize(size);
    } else if (part == QLatin1String("Style")) {
        if (!FontStyleFromText(t, f))
            return false;
    } else {
        return false;
    }
    return p.write(obj, QVariant::fromValue(f));
}

// Members of the font style set, in set order.
const char *const StyleNames[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};

} // namespace

void WriteStoredProperties(QObject *obj, const QStringList &names, QDomElement props)
{
    if (!obj)
        return;
    const QMetaObject *mo = obj->metaObject();
    for (const QString &name : names) {
        // One property that cannot be read leaves out only its own element.
        try {
            const int index = mo->indexOfProperty(name.toLatin1().constData());
            if (index < 0)
                continue;
            const QMetaProperty p = mo->property(index);
            if (IsFont(p)) {
                WriteFont(obj, name, p.read(obj).value<QFont>(), props);
            } else if (IsObjectPointer(p)) {
                // A null pointer or an object that is no passport head writes nothing. It must not
                // fall through to ValueToText, which would try a general conversion to text.
                if (TPasspHeadObject *head = PasspHeadValue(p, obj))
                    sx::AppendTextElement(props, name, head->GetPasspHeadStr());
            } else if (auto text = ValueToText(p, p.read(obj))) {
                sx::AppendTextElement(props, name, *text);
            }
        } catch (...) {
        }
    }
}

bool ApplyStoredProperty(QObject *obj, const QStringList &stored, const QString &elementName,
                         const QString &text)
{
    if (!obj)
        return false;
    // Splits at the first dot: "Font.Size" gives base Font and part Size. Without a dot the whole
    // name is the base.
    const qsizetype dot = elementName.indexOf(QLatin1Char('.'));
    const QStringView base = QStringView(elementName).left(dot < 0 ? elementName.size() : dot);
    // Checked before any lookup, so an element cannot reach a property the object has but does not
    // list, such as objectName.
    if (!stored.contains(base))
        return false;
    const QMetaObject *mo = obj->metaObject();
    const int index = mo->indexOfProperty(PropertyName(base).constData());
    if (index < 0)
        return false;
    const QMetaProperty p = mo->property(index);
    if (dot < 0)
        return ApplyValue(obj, p, text);

    const QStringView part = QStringView(elementName).mid(dot + 1);
    if (IsFont(p))
        return ApplyFontPart(obj, p, part, text);
    if (!IsObjectPointer(p))
        return false;
    QObject *target = ObjectValue(p, obj);
    if (!target)
        return false;
    // Goes one level down only. In "A.B.C" the part is "B.C", which matches no declared property,
    // so the element is skipped.
    const int sub = target->metaObject()->indexOfProperty(PropertyName(part).constData());
    return sub >= 0 && ApplyValue(target, target->metaObject()->property(sub), text);
}

QString FontStyleToText(const QFont &font)
{
    // Same order as StyleNames, because the index links the two arrays.
    const bool set[] = {font.bold(), font.italic(), font.underline(), font.strikeOut()};
    QStringList parts;
    for (size_t i = 0; i < std::size(StyleNames); ++i) {
        if (set[i])
            parts << QString::fromLatin1(StyleNames[i]);
    }
    return parts.join(QLatin1Char(','));
}

// Gathers the whole set before touching the font, so an unknown identifier leaves it as it was.
// Empty text is valid and clears all four styles.
bool FontStyleFromText(const QString &text, QFont &font)
{
    bool set[std::size(StyleNames)] = {};
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString key = part.trimmed();
        bool known = false;
        for (size_t i = 0; i < std::size(StyleNames); ++i) {
            if (key.compare(QLatin1String(StyleNames[i]), Qt::CaseInsensitive) == 0)
                set[i] = known = true;
        }
        if (!known)
            return false;
    }
    font.setBold(set[0]);
    font.setItalic(set[1]);
    font.setUnderline(set[2]);
    font.setStrikeOut(set[3]);
    return true;
}

// Compares what would be stored, so 16 pixels and 12 points count as the same size. Colour and
// character set are not looked at.
bool SameFont(const QFont &a, const QFont &b)
{
    return a.family() == b.family() && PointSize(a) == PointSize(b) &&
           FontStyleToText(a) == FontStyleToText(b);
}

} // namespace scopix
