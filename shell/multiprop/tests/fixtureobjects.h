/*
 * Builds a small mnemo on disk and in memory so that the property windows can be tested without a
 * real host. Open writes XML, the world loads it through FixtureFactory, and a FixtureItem wraps
 * each widget, keeping unscaled bounds while the widget's pixels follow the zoom. The windows
 * reach all this through services, which points at EditHost for selection and mnemo and at Dialogs
 * for colour, font and passport choices. Both log calls as strings that tests compare in order.
 * SetUp must register the classes and set the factory before Open, and Open must run before Item,
 * Fixture, Objects or Select.
 */
#pragma once

// Two object classes that publish one property of every kind (some shared by
// name and caption, some only by name, one under another type), a class that
// answers no IMOProperties, their placed items and factory, scripted host
// dialogs and an edit host over a loaded mnemo in adjust mode.

#include "editseams.h"
#include "listselection.h"
#include "messages.h"
#include "mnemofile.h"
#include "mnemofixture.h"
#include "moclasses.h"
#include "multipropform.h"
#include "settings.h"
#include "storedprops.h"
#include "sxclasses.h"
#include "sxhostnull.h"

#include <QApplication>
#include <QColor>
#include <QFile>
#include <QFont>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using namespace scopix;

namespace mptest {

// Subclasses fill published in their constructors. The published list, the stored list and the XML
// written by FixtureItem all come from it, so a pair added there reaches the form and the file
// together. Values are public fields bound by MEMBER, so a test can set or read them directly.
class TFixtureBase : public QWidget, public TMOControlBase, public IMOProperties
{
    Q_OBJECT
public:
    enum TAlign { taLeftJustify = 0, taRightJustify = 1, taCenter = 2 };
    Q_ENUM(TAlign)

    Q_PROPERTY(QColor Color MEMBER Color)
    Q_PROPERTY(bool Flag MEMBER Flag)
    Q_PROPERTY(int Count MEMBER Count)
    Q_PROPERTY(qint16 Small MEMBER Small)
    Q_PROPERTY(uchar Level MEMBER Level)
    Q_PROPERTY(uint Mask MEMBER Mask)
    Q_PROPERTY(qlonglong Big MEMBER Big)
    Q_PROPERTY(QFont TextFont MEMBER TextFont)
    Q_PROPERTY(QString Caption MEMBER Caption)
    Q_PROPERTY(TAlign Align MEMBER Align)
    Q_PROPERTY(TPasspHeadObject *PasspHead READ passpHead)
    Q_PROPERTY(QStringList Lines MEMBER Lines)
    Q_PROPERTY(QString Fixed READ fixed)

    TFixtureBase()
    {
        resize(20, 10);
        // Both settings show up in the logged passport call: an A object with an undefined head
        // gives "passp 2 $00$00$00$0000 0 1", where 2 is this filter and the last 1 this
        // parameter.
        PasspHeadObj.ValueTypeFilter = 2;
        PasspHeadObj.SelectParam = 1;
    }
    int QueryInterface(const QUuid &iid, void **obj) override
    {
        return sx::AnswerInterfaces<IMOProperties>(this, iid, obj);
    }
    void GetPublishedMOPropList(TMOPropList &list) override
    {
        for (const auto &[name, caption] : published)
            list.AddProp(name, caption);
    }
    void GetStoredMOPropList(TMOPropList &list) override { GetPublishedMOPropList(list); }
    // Each call is logged with its flag, so a test can tell a write that ran (one true) from
    // values refused beforehand (empty list).
    void AfterRestoreProperties(bool edited) override { afterRestore << edited; }
    TPasspHeadObject *passpHead() { return &PasspHeadObj; }
    QString fixed() const { return QStringLiteral("fixed"); }

    QStringList PublishedNames() const
    {
        QStringList out;
        for (const auto &p : published)
            out << p.first;
        return out;
    }

    QColor Color = Qt::red;
    bool Flag = false;
    int Count = 0;
    qint16 Small = 0;
    uchar Level = 0;
    uint Mask = 0;
    qlonglong Big = 0;
    QFont TextFont{QStringLiteral("Sans"), 10};
    QString Caption;
    TAlign Align = taLeftJustify;
    TPasspHeadObject PasspHeadObj;
    QStringList Lines;
    QList<bool> afterRestore;

protected:
    QList<std::pair<QString, QString>> published;
};

// Publishes every kind.
class TFixtureA : public TFixtureBase
{
    Q_OBJECT
public:
    Q_PROPERTY(double Ratio MEMBER Ratio)

    TFixtureA()
    {
        // The form gives a row to each of these 15 pairs, even to Missing, which names no declared
        // property, and to Fixed, which has a reader and no writer. The shared rows of a mixed
        // selection also follow this order.
        published = {
            {"Color", "Цвет"},         {"Flag", "Флаг"},         {"Count", "Число"},
            {"Small", "Малое"},        {"Level", "Уровень"},     {"Mask", "Маска"},
            {"Big", "Большое"},        {"TextFont", "Шрифт"},    {"Caption", "Надпись"},
            {"Align", "Выравнивание"}, {"PasspHead", "Паспорт"}, {"Ratio", "Доля"},
            {"Lines", "Строки"},       {"Fixed", "Постоянное"},  {"Missing", "Нет такого"}};
    }
    double Ratio = 0;
};

// Shares Color, Count, Caption and PasspHead by name and caption (the last
// with other selection settings), Flag by name only, Ratio under another type.
class TFixtureB : public TFixtureBase
{
    Q_OBJECT
public:
    Q_PROPERTY(int Ratio MEMBER Ratio)

    TFixtureB()
    {
        // The lower-case "число" still pairs with A's "Число", so caption matching ignores case.
        // Level matches as well and gets a shared row.
        published = {{"Count", "число"},     {"Color", "Цвет"}, {"Flag", "Признак"},
                     {"Caption", "Надпись"}, {"Ratio", "Доля"}, {"PasspHead", "Паспорт"},
                     {"Level", "Уровень"}};
        // Runs after the base constructor, which set 1. This difference alone keeps PasspHead out
        // of the shared rows.
        PasspHeadObj.SelectParam = 0;
    }
    int Ratio = 0;
};

// Answers no IMOProperties.
class TFixtureBare : public QWidget, public TMOControlBase
{
    Q_OBJECT
public:
    TFixtureBare() { resize(20, 10); }
    int QueryInterface(const QUuid &, void **obj) override
    {
        if (obj)
            *obj = nullptr;
        return -1;
    }
};

inline const QUuid ClassA = sx::Guid("{3A000000-0000-4000-8000-00000000000A}");
inline const QUuid ClassB = sx::Guid("{3A000000-0000-4000-8000-00000000000B}");
inline const QUuid ClassBare = sx::Guid("{3A000000-0000-4000-8000-0000000000BA}");

// A placed fixture object; its element carries its bounds and its published
// properties through the stored-property codec.
class FixtureItem : public mtest::StoredTestItem
{
public:
    FixtureItem(std::unique_ptr<QWidget> control, QUuid cls, TMnemo &mnemo)
        : m_control(std::move(control)), m_class(cls), m_mnemo(mnemo)
    {
        // A bare widget fails the cast, so Properties is not set for it. Fixture() returns null
        // for the same reason, and saving and loading rely on that null to skip the property
        // values.
        if (auto *f = dynamic_cast<TFixtureBase *>(m_control.get()))
            m_intf.Properties = f;
    }
    QWidget *Control() const override { return m_control.get(); }
    TFixtureBase *Fixture() const { return dynamic_cast<TFixtureBase *>(m_control.get()); }
    const TMOInterfaces &Intf() const override { return m_intf; }
    // Derives pixels from the unscaled bounds and leaves those bounds alone. At 1.5 a left of 40
    // becomes 60 and a width of 10 becomes 15. Halves go to the even neighbour, so 22.5 gives 22,
    // and a width or height that rounds to 0 is raised to 1.
    void SetScale(double scale) override
    {
        if (scale <= 0)
            scale = 1;
        m_control->setGeometry(sx::RoundHalfEven(m_bounds.left() * scale),
                               sx::RoundHalfEven(m_bounds.top() * scale),
                               std::max(1, sx::RoundHalfEven(m_bounds.width() * scale)),
                               std::max(1, sx::RoundHalfEven(m_bounds.height() * scale)));
    }
    bool SaveToXML(QDomElement parent) override
    {
        QDomElement c = NewControlElement(parent, m_class);
        mnxml::AppendText(c, QStringLiteral("Left"), sx::FormatReal(m_bounds.left()));
        mnxml::AppendText(c, QStringLiteral("Top"), sx::FormatReal(m_bounds.top()));
        mnxml::AppendText(c, QStringLiteral("Width"), sx::FormatReal(m_bounds.width()));
        mnxml::AppendText(c, QStringLiteral("Height"), sx::FormatReal(m_bounds.height()));
        QDomElement props = parent.ownerDocument().createElement(QStringLiteral("Properties"));
        c.appendChild(props);
        if (TFixtureBase *f = Fixture())
            scopix::WriteStoredProperties(f, f->PublishedNames(), props);
        parent.appendChild(c);
        return true;
    }
    // SetScale works from m_bounds, so the bounds have to be read before the widget is placed.
    // Changing a widget's parent hides it, so show() comes last.
    void LoadFromXML(const QDomElement &c, bool readIDAndName) override
    {
        LoadIdentity(c, readIDAndName);
        m_bounds = mtest::ReadBounds(c);
        if (TFixtureBase *f = Fixture()) {
            const QStringList names = f->PublishedNames();
            for (QDomElement e =
                     c.firstChildElement(QStringLiteral("Properties")).firstChildElement();
                 !e.isNull(); e = e.nextSiblingElement())
                scopix::ApplyStoredProperty(f, names, e.tagName(), e.text());
        }
        if (m_control->parentWidget() != &m_mnemo)
            m_control->setParent(&m_mnemo);
        SetScale(m_mnemo.Scale());
        m_control->show();
    }

private:
    // Owned here although the widget is also a Qt child of the mnemo. The item must be destroyed
    // before the mnemo's widget part deletes its children, or the control would be deleted twice;
    // deleting it here detaches it from the parent.
    std::unique_ptr<QWidget> m_control;
    TMOInterfaces m_intf;
    QUuid m_class;
    TMnemo &m_mnemo;
};

class FixtureFactory : public TMnemoObjectFactory
{
public:
    // A ClassID that does not parse becomes the null QUuid, matches no class and ends in the same
    // TMnemoError as an unknown one. The item is fully loaded before it is returned, so it comes
    // back already placed on the mnemo.
    std::unique_ptr<TMnemoItem> LoadObject(const QDomElement &c, int, TMnemo &mnemo) override
    {
        const QUuid cls = sx::ParseGuid(c.attribute(QStringLiteral("ClassID"))).value_or(QUuid());
        std::unique_ptr<QWidget> control;
        if (cls == ClassA)
            control = std::make_unique<TFixtureA>();
        else if (cls == ClassB)
            control = std::make_unique<TFixtureB>();
        else if (cls == ClassBare)
            control = std::make_unique<TFixtureBare>();
        else
            throw TMnemoError(QStringLiteral("Не найден класс"));
        auto item = std::make_unique<FixtureItem>(std::move(control), cls, mnemo);
        item->LoadFromXML(c, true);
        return item;
    }
    bool AcquirePackage(const TMnemoClassInfo &) override { return true; }
    void ReleasePackage(const TMnemoClassInfo &) override {}
    std::unique_ptr<TMnemoItem> CreateObject(const TMnemoClassInfo &, TMnemo &) override
    {
        throw std::runtime_error("no insertion here");
    }
};

// mnemo is a borrowed pointer that the test class sets in Open and clears in TearDown. log keeps
// the order of calls, so tests can require "bounds" before "rules".
class EditHost : public scopix::edit::TNullEditHost
{
public:
    TMnemo *mnemo = nullptr;
    etest::ListSelection selection;
    QStringList log;

    TMnemo *CurrentMnemo() const override { return mnemo; }
    bool AdjustMode() const override { return true; }
    scopix::edit::TEditSelection &Selection() override { return selection; }
    // As the designer does: the unscaled bounds follow the pixels.
    void TakeSelectedBounds() override
    {
        log << QStringLiteral("bounds");
        // Pixels are divided by the zoom: a control 40 pixels wide at 1.5 gets a stored width of
        // about 26.67. The scale is read before the loop, so mnemo must be set even when nothing
        // is selected.
        const double scale = mnemo->Scale() > 0 ? mnemo->Scale() : 1;
        for (QWidget *c : selection.Controls())
            if (TMnemoItem *item = mnemo->ObjectByControl(c)) {
                const QRect g = c->geometry();
                item->SetBounds(
                    QRectF(g.x() / scale, g.y() / scale, g.width() / scale, g.height() / scale));
            }
    }
    void DesignerChangeSelection() override { log << QStringLiteral("rules"); }
};

// Scripted host dialogs.
class Dialogs : public NullColorDialog, public NullFontDialog, public NullPasspSel
{
public:
    int QueryInterface(const QUuid &, void **obj) override
    {
        if (obj)
            *obj = nullptr;
        return -1;
    }
    // An unset color plays the user's cancel: the call is still logged, c is left as it was and
    // false comes back. SelectFont works the same way.
    bool SelectColor(TColor &c) override
    {
        calls << QStringLiteral("color");
        if (!color)
            return false;
        c = *color;
        return true;
    }
    bool SelectFont(QFont &f) override
    {
        calls << QStringLiteral("font");
        if (!font)
            return false;
        f = *font;
        return true;
    }
    // Logs the type, the current head ("-" for none), the multi flag and the parameter, then
    // answers from passp. An empty list stands for a cancelled choice. The returned pointer is to
    // this object's own list, which the next call clears, so callers must not delete it.
    TPasspHeadPtrList *SelectPassp(std::uint8_t type, const TPasspHead *current, bool multi,
                                   int param) override
    {
        calls << QStringLiteral("passp %1 %2 %3 %4")
                     .arg(type)
                     .arg(current ? PasspHeadStr(*current) : QStringLiteral("-"))
                     .arg(multi)
                     .arg(param);
        result.Clear();
        if (passp)
            result.Add(*passp);
        return &result;
    }
    // The cipher is made from the head's passport ID, so TPasspHead::make(0, 2, 1, 7) shows as
    // "P7". A null info or an undefined head fails without writing anything.
    bool GetPasspInfo(const TPasspHead &head, TPasspInfo *info) override
    {
        if (!info || head.isUndefined())
            return false;
        info->Cipher = QStringLiteral("P%1").arg(head.passpID());
        return true;
    }
    std::uint8_t GetPasspValueType(const TPasspHead &head) override
    {
        return head.isUndefined() ? 0 : 2;
    }

    std::optional<TColor> color;
    std::optional<QFont> font;
    std::optional<TPasspHead> passp;
    TPasspHeadPtrList result;
    QStringList calls;
};

struct Placed
{
    QUuid cls;
    QString name;
    double left = 0, top = 0, width = 20, height = 10;
};

// Runs run, which shows a modal Form, and hands the open window to script;
// a window script leaves open is cancelled.
template <class Form>
bool WithOpenDialog(const std::function<void(Form &)> &script, const std::function<bool()> &run)
{
    // The timer cannot fire until an event loop runs, and that is the modal loop started by run(),
    // so it must be queued first. ASSERT_NE returns from the lambda only, not from the test.
    QTimer::singleShot(0, [script] {
        auto *form = qobject_cast<Form *>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        script(*form);
        if (form->isVisible())
            form->CancelBitBtnClick();
    });
    return run();
}

inline const QUuid MnemoID = sx::Guid("{3A000000-1111-4222-8333-444455556666}");

// A mnemo of fixture objects, loaded and in adjust mode, with the classes
// registered in the working class list.
class MultiPropTest : public ::testing::Test
{
protected:
    // Registration order gives A index 0, B index 1 and the bare class index 2; one test cuts the
    // list from index 1 to leave B unregistered.
    void SetUp() override
    {
        scopix::MessageScript::enable();
        auto &classes = scopix::WorkingMOClassList();
        classes.Clear();
        classes.AddClass(ClassA, &TFixtureA::staticMetaObject, QStringLiteral("mptest::TFixtureA"),
                         QStringLiteral("A"), {}, {}, {}, QStringLiteral("A.bpl"), true);
        classes.AddClass(ClassB, &TFixtureB::staticMetaObject, QStringLiteral("mptest::TFixtureB"),
                         QStringLiteral("B"), {}, {}, {}, QStringLiteral("B.bpl"), true);
        classes.AddClass(ClassBare, &TFixtureBare::staticMetaObject,
                         QStringLiteral("mptest::TFixtureBare"), QStringLiteral("Голый"), {}, {},
                         {}, QStringLiteral("Bare.bpl"), true);
        world = mtest::FreshWorld(QStringLiteral("multiprop_"));
        world->env.Factory = &factory;
        services.Edit = &host;
        services.Colors = &dialogs;
        services.Fonts = &dialogs;
        services.Passports = &dialogs;
    }
    void TearDown() override
    {
        // Order matters: the host drops its borrowed pointer, the mnemo goes while its world still
        // exists, and the classes are cleared after the objects that use them.
        host.mnemo = nullptr;
        mnemo.reset();
        world.reset();
        scopix::WorkingMOClassList().Clear();
    }

    // Loads the XML at the given zoom and keeps the result in mnemo. Each object gets a new ID and
    // an empty Properties element, so its properties start at their constructor values. Names go
    // into the XML unescaped, so they must not contain markup characters.
    TMnemo &Open(const std::vector<Placed> &objects, double zoom = 1.0)
    {
        QString xml = QStringLiteral("<Mnemo ID=\"%1\"><Name>Схема</Name><BkColor>0</BkColor>"
                                     "<Width>400</Width><Height>300</Height>"
                                     "<Engineering>false</Engineering><Scaleable>true</Scaleable>"
                                     "<Controls>")
                          .arg(sx::GuidToString(MnemoID));
        for (const Placed &o : objects)
            xml += QStringLiteral("<Control ClassID=\"%1\"><ID>%2</ID><Left>%3</Left><Top>%4</Top>"
                                  "<Width>%5</Width><Height>%6</Height><Name>%7</Name>"
                                  "<Properties/></Control>")
                       .arg(sx::GuidToString(o.cls), sx::GuidToString(QUuid::createUuid()),
                            sx::FormatReal(o.left), sx::FormatReal(o.top), sx::FormatReal(o.width),
                            sx::FormatReal(o.height), o.name);
        xml += QStringLiteral("</Controls><Groups/></Mnemo>");
        QFile f(world->project + QStringLiteral("/Scopix/Mnemos/") + MnemoFileName(MnemoID));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(xml.toUtf8());
        f.close();
        mnemo = world->AdjustedMnemo(MnemoID, zoom);
        host.mnemo = mnemo.get();
        return *mnemo;
    }
    // Two A objects and one B.
    TMnemo &OpenAAB(double zoom = 1.0)
    {
        // A1 is 10 wide and A2 is 20, so their Width row has no common value, while all heights
        // are 10.
        return Open({{ClassA, QStringLiteral("A1"), 10, 10, 10, 10},
                     {ClassA, QStringLiteral("A2"), 40, 10, 20, 10},
                     {ClassB, QStringLiteral("B1"), 80, 10, 20, 10}},
                    zoom);
    }

    // The static_cast holds because FixtureFactory creates nothing but FixtureItem. An unknown
    // name gives null, and Fixture and Select dereference the result, so names must exist on the
    // open mnemo.
    FixtureItem *Item(const QString &name) const
    {
        for (int i = 0; i < mnemo->ObjectCount(); ++i)
            if (mnemo->Object(i)->Name() == name)
                return static_cast<FixtureItem *>(mnemo->Object(i));
        return nullptr;
    }
    TFixtureBase *Fixture(const QString &name) const { return Item(name)->Fixture(); }
    QList<TMnemoItem *> Objects(std::initializer_list<QString> names)
    {
        QList<TMnemoItem *> out;
        for (const QString &n : names)
            out << Item(n);
        return out;
    }
    // Sets the host's selection only; the objects for a form's Setup are passed separately. A test
    // that checks stored bounds needs both, since TakeSelectedBounds walks this selection.
    void Select(std::initializer_list<QString> names)
    {
        host.selection.items.clear();
        for (const QString &n : names)
            host.selection.items << Item(n)->Control();
    }

    std::unique_ptr<mtest::World> world;
    FixtureFactory factory;
    EditHost host;
    Dialogs dialogs;
    scopix::multiprop::TMultiPropServices services;
    std::unique_ptr<TMnemo> mnemo;
};

} // namespace mptest
