#pragma once

// The multi-object property editor without its window: the rows of common
// published properties of several mnemo objects, their common values, the
// input check of typed numbers and the write-back of changed rows.
//
// Properties are read and written only as declared Q_PROPERTYs; the four
// bounds rows go through the control's geometry instead, since QWidget's own
// geometry properties are read-only.

#include "sxclasses.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QWidget;
namespace scopix {
class TMnemoItem;
}

namespace scopix::multiprop {

// Value kinds of a row.
enum : std::uint8_t {
    KindNone = 0,       // no such published property, or it could not be read
    KindOther = 1,      // a type the editor does not edit
    KindColor = 2,      // QColor
    KindBool = 3,       // bool
    KindInt = 4,        // signed integers up to 32 bits
    KindUInt = 5,       // unsigned integers up to 32 bits
    KindInt64 = 6,      // 64-bit integers
    KindFont = 7,       // QFont
    KindString = 8,     // QString
    KindEnum = 9,       // enumerations
    KindPasspHead = 10, // TPasspHeadObject *
    KindFloat = 11,     // float, double
};

struct TPropValue
{
    TPropValue();
    TPropValue(const TPropValue &other);
    TPropValue &operator=(const TPropValue &other);

    bool Undefined = true;
    QColor Color;
    bool Bool = false;
    qint32 Int = 0;
    quint32 UInt = 0;
    qint64 Int64 = 0;
    // The font with the two parts Qt keeps elsewhere: the widget's text
    // colour and the stored character set.
    QFont Font;
    QColor FontColor;
    int FontCharset = 1;
    QString Str;
    std::unique_ptr<TPasspHeadObject> PasspHead;
    double Float = 0;
};

struct TMultiProp
{
    QString Name;
    QString Caption;
    std::uint8_t Kind = KindNone;
    TPropValue Value;
    bool Changed = false;
};

class TMultiPropList
{
public:
    TMultiProp &Add(const QString &name, const QString &caption);
    int Count() const { return int(m_items.size()); }
    TMultiProp *GetItem(int index) const { return m_items.at(size_t(index)).get(); }
    TMultiProp *Find(const QString &name) const;
    void Clear() { m_items.clear(); }

private:
    std::vector<std::unique_ptr<TMultiProp>> m_items;
};

using TObjectList = QList<TMnemoItem *>;

// "Left", "Top", "Width", "Height".
bool IsBoundsProp(const QString &name);
// The kind of the property on the control (the bounds rows are integers).
std::uint8_t PropKindOf(const QWidget *control, const QString &name);

// The first object's published list; for the all-objects choice reduced to
// the entries every object publishes with the same name and caption and the
// same type. Empty when the first object has no IMOProperties.
TMOPropList PublishedProps(const TObjectList &objects, bool common);
// Rows of the list plus the four bounds rows, kinds and common values found.
void FillRows(TMultiPropList &rows, const TMOPropList &props, const TObjectList &objects);
// The value the objects share; Undefined when they differ. A read that fails
// turns the row into kind 0.
void ComputeCommonValue(TMultiProp &row, const TObjectList &objects);

// Passport names for the cells.
class TPasspTextSource
{
public:
    // Cipher, else name, else the head text.
    virtual QString PasspText(const TPasspHead &head) const = 0;

protected:
    ~TPasspTextSource() = default;
};

// The cell text of a defined value (empty for an undefined one); passports
// may be null (the head text then).
QString ValueText(const TMultiProp &row, const TPasspTextSource *passports);
// The pick list of a Boolean or enumeration row.
QStringList PickList(const TMultiProp &row, const QWidget *control);

struct TInputError
{
    bool Float = false;
    QString Text; // the bracketed part
};
// Parses a number row's cell text into its value; the error when it is no
// number of the row's kind or lies outside the property's range.
std::optional<TInputError> ParseNumberCell(TMultiProp &row, const QWidget *control,
                                           const QString &text);
// The in-place editor's key filter: whether the key may go into the row's
// text (Enter and Backspace always; every key for the kinds not filtered).
bool KeyAllowed(const TMultiProp &row, QChar key);
// The whole message box text for an input error.
QString InputErrorMessage(const TInputError &error);

struct TApplyResult
{
    bool BoundsChanged = false;
    // One line per refused write; empty when every write was taken.
    QString Error;
};
// Writes every changed row into every object (width and height at least 1).
// A write a control refuses is reported and its row stays changed; the other
// rows are written all the same. Afterwards each object with IMOProperties
// gets AfterRestoreProperties(true), whatever happened.
TApplyResult WriteChangedRows(TMultiPropList &rows, const TObjectList &objects);

} // namespace scopix::multiprop
