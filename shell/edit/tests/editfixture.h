/*
 * Gives the edit tests a world that runs without real dialogs or user input. EditTest::Open writes
 * a mnemo file, loads it through ProbeFactory, which builds a ProbeItem for each stored control,
 * and points TestHost at the result. Commands then act on the host, which answers from preset
 * fields and notes calls in its log, so a test sets the answers first and reads the log and the
 * mnemo afterwards. Host, factory and mnemo refer to each other by plain pointers, so Open and
 * TearDown keep those in step.
 */
#pragma once

// A small adjust-mode world for the edit commands: probe objects that store
// their bounds and one property, their factory, a scripted edit host with its
// own selection and clipboard, and a loaded mnemo in adjust mode.

#include "editcommands.h"
#include "listselection.h"
#include "messages.h"
#include "mnemofixture.h"
#include "settings.h"

#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <optional>

using namespace scopix;

namespace etest {

using mtest::TestGauge;

// LoadObject accepts these two classes and throws for others. Open stores its probes under
// ProbeClass, and OtherClass is there for tests that need a second class.
inline const QUuid ProbeClass = sx::Guid("{7E57C1A5-0000-4000-8000-0000000000A1}");
inline const QUuid OtherClass = sx::Guid("{7E57C1A5-0000-4000-8000-0000000000B2}");

// A probe: a test gauge whose element carries its bounds and one property;
// once made Bindable, also a main passport that its element keeps.
class ProbeItem : public mtest::TestItem, public IMOChangePassp
{
public:
    // The mnemo is held by reference and used when loading, so it must outlive the probe.
    ProbeItem(std::unique_ptr<TestGauge> control, TMnemo &mnemo, QUuid cls)
        : TestItem(std::move(control), nullptr), m_mnemo(mnemo), m_class(cls)
    {
    }
    // The table is copied from the base and completed on each call, so a test can switch Bindable
    // at any time. The returned reference is to a member that the next call writes again, which is
    // why that member is mutable.
    const TMOInterfaces &Intf() const override
    {
        m_intf = TestItem::Intf();
        m_intf.ChangePassp = Bindable ? const_cast<ProbeItem *>(this) : nullptr;
        return m_intf;
    }
    int QueryInterface(const QUuid &, void **) override { return -1; }
    // The pointer leads into Head itself and is null without a passport. It must not be kept past
    // a load, which resets Head.
    PPasspHead GetPassp() override { return Head ? &*Head : nullptr; }
    bool SetPassp(const TPasspHead &head, std::uint8_t valueType) override
    {
        // The refusal is asked before anything is stored, so a refused passport leaves Head and
        // ValueType as they were. An empty Refuses accepts every head.
        if (Refuses && Refuses(head))
            return false;
        Head = head;
        ValueType = valueType;
        return true;
    }

    bool Bindable = false;
    std::optional<TPasspHead> Head;
    std::uint8_t ValueType = 0;
    std::function<bool(const TPasspHead &)> Refuses;
    // Writes the fields that LoadFromXML reads back. ValueType is not among them, so it does not
    // survive saving and loading.
    bool SaveToXML(QDomElement parent) override
    {
        QDomElement c = parent.ownerDocument().createElement(QStringLiteral("Control"));
        // The factory reads this attribute to decide whether it can load the element.
        c.setAttribute(QStringLiteral("ClassID"), sx::GuidToString(m_class));
        mnxml::AppendText(c, QStringLiteral("ID"), sx::GuidToString(ID()));
        const QRectF b = Bounds();
        mnxml::AppendText(c, QStringLiteral("Left"), sx::FormatReal(b.left()));
        mnxml::AppendText(c, QStringLiteral("Top"), sx::FormatReal(b.top()));
        mnxml::AppendText(c, QStringLiteral("Width"), sx::FormatReal(b.width()));
        mnxml::AppendText(c, QStringLiteral("Height"), sx::FormatReal(b.height()));
        mnxml::AppendText(c, QStringLiteral("Name"), Name());
        QDomElement props = parent.ownerDocument().createElement(QStringLiteral("Properties"));
        c.appendChild(props);
        mnxml::AppendText(props, QStringLiteral("Value"), Value);
        // The passport is stored as the hex of its raw bytes, two digits a byte, and left out when
        // there is none. Such text can be read back only where the structure has the same layout.
        if (Head)
            mnxml::AppendText(props, QStringLiteral("Passp"),
                              QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(&*Head),
                                                             sizeof(TPasspHead))
                                                      .toHex()));
        parent.appendChild(c);
        return true;
    }
    void LoadFromXML(const QDomElement &c, bool readIDAndName) override
    {
        // A number that is missing or cannot be parsed ends the load with an exception instead of
        // passing for 0.
        const auto num = [&](const char *n) {
            const auto v = sx::ParseReal(mnxml::ChildText(c, QString::fromLatin1(n)));
            if (!v)
                throw TMnemoError(QStringLiteral("Неверное значение элемента ") +
                                  QString::fromLatin1(n));
            return *v;
        };
        // All four numbers are read before anything is changed, so a bad one leaves the probe's
        // ID, name, bounds and value untouched.
        const QRectF b(num("Left"), num("Top"), num("Width"), num("Height"));
        // Without readIDAndName the probe keeps the ID and name it already has. An ID that cannot
        // be parsed becomes a null one.
        if (readIDAndName) {
            SetID(sx::ParseGuid(mnxml::ChildText(c, QStringLiteral("ID"))).value_or(QUuid()));
            SetName(mnxml::ChildText(c, QStringLiteral("Name")));
        }
        SetBounds(b);
        const QDomElement props = c.firstChildElement(QStringLiteral("Properties"));
        Value = mnxml::ChildText(props, QStringLiteral("Value"));
        const QByteArray head =
            QByteArray::fromHex(mnxml::ChildText(props, QStringLiteral("Passp")).toLatin1());
        // Resetting first means that an element without a passport clears an old one. Bytes of any
        // other length than the structure's are ignored, which also keeps the copy below within
        // bounds.
        Head.reset();
        if (head.size() == int(sizeof(TPasspHead))) {
            Head.emplace();
            std::memcpy(&*Head, head.constData(), sizeof(TPasspHead));
        }
        // A scale that is zero or negative is taken as 1, so the widget still gets a usable
        // position.
        const double scale = m_mnemo.Scale() > 0 ? m_mnemo.Scale() : 1;
        QWidget *control = Control();
        // Setting a new parent hides a widget in Qt, so show() has to follow.
        if (control->parentWidget() != &m_mnemo)
            control->setParent(&m_mnemo);
        // The position is the stored one times the scale: left 10 at scale 2 is pixel 20. Exact
        // halves go to the even number, so 12.5 becomes 12.
        control->move(sx::RoundHalfEven(b.left() * scale), sx::RoundHalfEven(b.top() * scale));
        SetScale(scale);
        control->show();
    }

    QString Value;

private:
    TMnemo &m_mnemo;
    QUuid m_class;
    mutable TMOInterfaces m_intf;
};

class ProbeFactory : public TMnemoObjectFactory
{
public:
    // Gauges made by CreateObject behave this way, while loaded ones take their behaviour from the
    // map below.
    mtest::Behaviour newObject;
    std::map<QString, mtest::Behaviour> behaviours; // by stored name
    QRectF newBounds{0, 0, 20, 10};
    QUuid lastCreated;
    mtest::Log *log = nullptr;

    // The class is checked first, so an unknown one throws before a gauge is built. The name is
    // read ahead of the rest because the gauge needs it in its constructor. A name with no entry
    // in behaviours gets a default one, added by the lookup.
    std::unique_ptr<TMnemoItem> LoadObject(const QDomElement &c, int, TMnemo &mnemo) override
    {
        const QUuid cls = sx::ParseGuid(c.attribute(QStringLiteral("ClassID"))).value_or(QUuid());
        if (cls != ProbeClass && cls != OtherClass)
            throw TMnemoError(QStringLiteral("Не найден класс"));
        const QString name = mnxml::ChildText(c, QStringLiteral("Name"));
        auto item = std::make_unique<ProbeItem>(
            std::make_unique<TestGauge>(name, behaviours[name], log), mnemo, cls);
        item->LoadFromXML(c, true);
        return item;
    }
    bool AcquirePackage(const TMnemoClassInfo &) override { return true; }
    void ReleasePackage(const TMnemoClassInfo &) override {}
    // Only the size of newBounds is used here, cut to whole pixels. The item's own bounds and the
    // widget's parent are left to the caller, and lastCreated tells a test which class was asked
    // for.
    std::unique_ptr<TMnemoItem> CreateObject(const TMnemoClassInfo &cls, TMnemo &mnemo) override
    {
        auto item = std::make_unique<ProbeItem>(
            std::make_unique<TestGauge>(QStringLiteral("new"), newObject, log), mnemo, cls.ID);
        item->Control()->resize(int(newBounds.width()), int(newBounds.height()));
        lastCreated = cls.ID;
        return item;
    }
};

class MemoryClipboard : public scopix::edit::TTextClipboard
{
public:
    QString Text() const override { return text; }
    void SetText(const QString &t) override
    {
        // The text is stored before the signal, so a slot that reads the clipboard sees the new
        // content. Assigning the text field directly sends no signal.
        text = t;
        emit Changed();
    }
    QString text;
};

// Most overrides either return a field or add a word to log. Tests compare that log as a whole, so
// a new entry or a changed order here shows up in their expectations.
class TestHost : public scopix::edit::TNullEditHost
{
public:
    TMnemo *mnemo = nullptr;
    bool adjust = true;
    ListSelection selection;
    std::map<QUuid, TMnemoClassInfo> classes;
    std::map<const QWidget *, QString> packages;
    QSize box{100, 50};
    QPoint scroll;
    QPoint popup; // screen
    QStringList log;

    TMnemo *CurrentMnemo() const override { return mnemo; }
    bool AdjustMode() const override { return adjust; }
    scopix::edit::TEditSelection &Selection() override { return selection; }
    // An unregistered class gives no value. SetUp registers both probe classes, and a test can
    // erase one to play a missing class.
    std::optional<TMnemoClassInfo> ClassInfo(const QUuid &id) const override
    {
        const auto it = classes.find(id);
        if (it == classes.end())
            return std::nullopt;
        return it->second;
    }
    QString ClassPackageFileOf(const QWidget *c) const override
    {
        const auto it = packages.find(c);
        return it == packages.end() ? QString() : it->second;
    }
    void DesignerOff() override { log << QStringLiteral("off"); }
    void DesignerOn(TMnemo &) override { log << QStringLiteral("on"); }
    void TakeSelectedBounds() override { log << QStringLiteral("bounds"); }
    void DesignerChangeSelection() override { log << QStringLiteral("rules"); }
    void RefreshObjectsTree() override { log << QStringLiteral("tree"); }
    QSize ScrollBoxSize() const override { return box; }
    QPoint ScrollPosition() const override { return scroll; }
    void SetScrollPosition(const QPoint &p) override
    {
        scroll = p;
        log << QStringLiteral("scroll");
    }
    QPoint PopupPoint() const override { return popup; }
    void ShowStatusNow(const QString &t) override { log << QStringLiteral("status:") + t; }
    void AfterObjectDialog() override { log << QStringLiteral("activate"); }
    void UpdateGroupFrame() override { log << QStringLiteral("frame"); }
    void RefreshObjectsTreePositions() override { log << QStringLiteral("positions"); }
    QSize ScrollClientSize() const override { return client; }
    void ShowStatusInfo(const QString &t) override { log << QStringLiteral("info:") + t; }
    bool ShowAlignmentDialog(int &h, int &v) override
    {
        // Both modes are zeroed even for a cancelled dialog, so the caller's variables never keep
        // old values.
        h = v = 0;
        if (!alignModes)
            return false;
        h = alignModes->first;
        v = alignModes->second;
        return true;
    }
    int AskPasspNumber(scopix::edit::TPasspNumberAsk ask) override
    {
        // The question is noted, so a test can check which number was asked for as well as what
        // became of the answer.
        asked << int(ask);
        return number;
    }
    std::optional<TPasspHead> SelectPassp(const TPasspHead *current) override
    {
        // The head is copied because the caller's pointer need not stay valid after the call. An
        // empty preselected afterwards means that no current passport was passed.
        preselected = current ? std::optional<TPasspHead>(*current) : std::nullopt;
        ++selections;
        return chosen;
    }
    std::uint8_t PasspValueType(const TPasspHead &head) override
    {
        return head.PasspType == 2 ? 2 : 1;
    }

    QSize client{400, 300};
    // The alignment dialog's answer (horizontal, vertical); none: cancelled.
    std::optional<std::pair<int, int>> alignModes;
    int number = 0; // the number dialog's answer
    QList<int> asked;
    std::optional<TPasspHead> chosen; // the passport selection's answer
    std::optional<TPasspHead> preselected;
    int selections = 0;
};

// The edit time can differ between two saves of the same content, so it is cut out to make the
// bytes comparable. The pattern stops at the next tag and takes nothing beyond the element.
inline QByteArray WithoutEditTime(const QByteArray &text)
{
    return QString::fromUtf8(text)
        .remove(QRegularExpression(QStringLiteral("<LastEditTime>[^<]*</LastEditTime>")))
        .toUtf8();
}

inline const QUuid MnemoID = sx::Guid("{0A1B2C3D-2222-4222-8333-444455556666}");

// Three probes A, B, C, C over A and B; A and B form a group.
class EditTest : public ::testing::Test
{
protected:
    // The world has to exist before the factory is hooked into it, as the factory's log points
    // into that world.
    void SetUp() override
    {
        scopix::MessageScript::enable();
        world = mtest::FreshWorld(QStringLiteral("edit_"));
        world->env.Factory = &factory;
        factory.log = &world->log;
        host.classes[ProbeClass] = {ProbeClass, QStringLiteral("Проба"), QStringLiteral("TProbe"),
                                    QStringLiteral("Probe.bpl")};
        host.classes[OtherClass] = {OtherClass, QStringLiteral("Другой"), QStringLiteral("TOther"),
                                    QStringLiteral("Other.bpl")};
    }
    // The order matters: the host lets go of the mnemo, then the mnemo is destroyed while the
    // world it was opened from still exists, and the world goes last.
    void TearDown() override
    {
        host.mnemo = nullptr;
        mnemo.reset();
        world.reset();
    }

    // May be called again within a test. The new mnemo then replaces the old one, so widgets and
    // items taken from the earlier one are no longer valid.
    TMnemo &Open(const std::vector<mtest::StoredObject> &objects, bool group = true,
                 double zoom = 1.0)
    {
        world->WriteMnemo(MnemoID, objects);
        // The file writer names the test class; the probes take its ID.
        QFile f(world->project + QStringLiteral("/Scopix/Mnemos/") + MnemoFileName(MnemoID));
        f.open(QIODevice::ReadOnly);
        QByteArray text = f.readAll();
        f.close();
        // The ID is swapped in the file's bytes before loading, as the factory would refuse the
        // class the writer put there.
        text.replace(sx::GuidToString(mtest::TestClassID).toLatin1(),
                     sx::GuidToString(ProbeClass).toLatin1());
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(text);
        f.close();
        mnemo = world->AdjustedMnemo(MnemoID, zoom);
        // The host and its selection hold plain pointers, so they are set anew on every opening.
        host.mnemo = mnemo.get();
        host.selection.all = mnemo.get();
        // The first two objects form the group. With fewer than two the request is quietly
        // skipped, so an empty mnemo can be opened with the default arguments.
        if (group && mnemo->ObjectCount() >= 2) {
            auto g = std::make_unique<TMOGroup>();
            g->Members = {Control(0), Control(1)};
            MakeUniqueGroupName(mnemo->Groups(), *g);
            mnemo->Groups().append(std::move(g));
        }
        // Saving puts the group into the file as well, so tests that look at Modified() start from
        // a saved state.
        EXPECT_TRUE(mnemo->SaveMnemo());
        return *mnemo;
    }
    TMnemo &OpenABC(bool group = true, double zoom = 1.0)
    {
        return Open({{QStringLiteral("A"), 10, 10},
                     {QStringLiteral("B"), 40, 10},
                     {QStringLiteral("C"), 20, 15}},
                    group, zoom);
    }

public:
    QWidget *Control(int i) const { return mnemo->Object(i)->Control(); }
    // The cast holds because ProbeFactory makes nothing but ProbeItem objects.
    ProbeItem *Probe(int i) const { return static_cast<ProbeItem *>(mnemo->Object(i)); }
    ProbeItem *ByName(const QString &name) const
    {
        for (int i = 0; i < mnemo->ObjectCount(); ++i)
            if (mnemo->Object(i)->Name() == name)
                return Probe(i);
        return nullptr;
    }
    // Each name must exist, as the result of ByName is used without a check. The selection keeps
    // the order of the names given, which lets a test select against the stacking order.
    void Select(std::initializer_list<QString> names)
    {
        host.selection.items.clear();
        for (const QString &n : names)
            host.selection.items << ByName(n)->Control();
    }
    // Names from the bottom of the stack to the top: A, B, C after OpenABC.
    QStringList StackNames() const
    {
        QStringList out;
        for (TMnemoItem *i : scopix::edit::ZOrderOf(*mnemo))
            out << i->Name();
        return out;
    }

protected:
    // Saves first, so the bytes show the mnemo as it is now, and can be compared with those of an
    // earlier call.
    QByteArray SavedFile()
    {
        EXPECT_TRUE(mnemo->SaveMnemo());
        QFile f(mnemo->FileName());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return WithoutEditTime(f.readAll());
    }

    std::unique_ptr<mtest::World> world;
    ProbeFactory factory;
    TestHost host;
    MemoryClipboard clipboard;
    // Declared last, so it would also be destroyed ahead of the host, factory and world if
    // TearDown did not run.
    std::unique_ptr<TMnemo> mnemo;
};

} // namespace etest
