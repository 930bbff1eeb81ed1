/*
 * Builds the surroundings a TMnemo needs and records what the mnemo does with them. A World makes
 * the project folder, a passport store with polling groups, a shell and a factory, and joins the
 * last three in the env that each mnemo is made with. A test writes a mnemo file, makes the mnemo
 * and shows it; the factory turns the Control elements into items holding a TestGauge, whose calls
 * go to the World's log. Behaviours are looked up by object name and copied at that moment, so
 * they must be set before the load. The World has to outlive its mnemos, because env, log and
 * counters are reached by plain pointers.
 */
#pragma once

// A small world for mnemo tests: a test control class with every interface the
// mnemo calls, a factory that makes it from Control elements, a recording
// shell, a passport store with its own polling groups, and a project folder
// with mnemo files written on demand.

#include "messages.h"
#include "mnemo.h"
#include "mnemoxml.h"
#include "passpstore.h"
#include "pollinggroups.h"
#include "settings.h"
#include "sxutils.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QScrollArea>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace scopix;

namespace mtest {

inline const QUuid TestClassID = sx::Guid("{7E57C1A5-0000-4000-8000-000000000001}");

using Log = std::vector<QString>;

// A parameter the control asks for and the polling group it asks for it in; AddAllPasspsToGroups
// hands both to the mnemo.
struct Passp
{
    TPasspHead head;
    TPasGroup group = 0;
};

// What one test control does; set per object name by the test.
struct Behaviour
{
    std::vector<Passp> passps;
    bool canStopFast = true;
    bool canStopNormal = true;
    bool throwInChanged = false;
    bool throwInAddPassps = false;
    bool throwInBeforePrint = false;
    bool throwInAdjust = false;
    bool acceptEdit = true;
    // Runs at every call the control notes ("Work", "Passps", ...), with the control.
    std::function<void(const QString &call, QWidget *self)> onCall;
};

// A control that answers for all the listed interfaces and notes most calls as "tag:call" in the
// shared log. Tests compare these entries, so changing a text here changes what they must look
// for.
class TestGauge : public QWidget,
                  public TMOControlBase,
                  public IMOResize,
                  public IMOAdjust,
                  public IMOMnemoShowHide,
                  public IMOPassp,
                  public IMOPollingGroupsControl,
                  public IMOAlarms,
                  public IMOPrint,
                  public IMOPlayback
{
public:
    // In the initialisers the name inside the brackets is the parameter and the one outside is the
    // member. The log may be null, in which case nothing is recorded but the callback still runs.
    TestGauge(QString tag, Behaviour b, Log *log)
        : m_tag(std::move(tag)), b(std::move(b)), m_log(log)
    {
        resize(20, 10);
    }
    int QueryInterface(const QUuid &iid, void **obj) override
    {
        return sx::AnswerInterfaces<IMOResize, IMOAdjust, IMOMnemoShowHide, IMOPassp,
                                    IMOPollingGroupsControl, IMOAlarms, IMOPrint, IMOPlayback>(
            this, iid, obj);
    }

    void BaseSizeChanged(int h, int w) override
    {
        // The height comes first, in the log text as in the call.
        note(QStringLiteral("BaseSize(%1,%2)").arg(h).arg(w));
    }
    void ScaleChanged(double) override {}
    void SetAdjustMode() override
    {
        // The throw comes before the note, so a failed switch leaves no Adjust entry. BeforePrint
        // and PasspsChanged work the other way round: their entry is there even when they throw.
        if (b.throwInAdjust)
            throw std::runtime_error("bad state");
        note(QStringLiteral("Adjust"));
    }
    bool ShowEditWindow(bool, int, int) override
    {
        note(QStringLiteral("Edit"));
        return b.acceptEdit;
    }
    void SetWorkMode() override { note(QStringLiteral("Work")); }
    void MnemoShowHide(bool v) override
    {
        note(v ? QStringLiteral("Shown") : QStringLiteral("Hidden"));
    }
    void AddAllPasspsToGroups(const TAddPasspFunc &add) override
    {
        // The old records are dropped before anything can throw, so after a fault the control
        // holds none instead of pointers from an earlier registration. This call goes to the
        // callback only and never appears in the log.
        records.clear();
        if (b.onCall)
            b.onCall(QStringLiteral("Passps"), this);
        if (b.throwInAddPassps)
            throw std::runtime_error("passport fault");
        // The returned records are kept in the order of the behaviour's list but are not owned.
        // PasspsChanged later reads the values through them.
        for (const Passp &p : b.passps)
            records.push_back(add(p.head, p.group));
    }
    void PasspsChanged(TPasGroup group, const TGetPasspFunc &get,
                       const TGetPasspErrorTextFunc &text) override
    {
        note(QStringLiteral("Changed(%1)").arg(group));
        if (b.throwInChanged)
            throw std::runtime_error("object fault");
        // The results are rebuilt on each successful call, one for each record in the same order,
        // with -1 where no value could be had. A throw above leaves the results of the previous
        // call in place, and with no records lastText keeps its old value.
        seen.clear();
        for (TPassp *r : records) {
            TPassp copy{};
            seen.push_back(get(r, copy) ? copy.State : -1);
            lastText = text(r);
        }
        // As a real object does: new values, new look.
        update();
    }
    bool CanStopPollingGroup(bool fast) override
    {
        note(fast ? QStringLiteral("CanStop(fast)") : QStringLiteral("CanStop(normal)"));
        return fast ? b.canStopFast : b.canStopNormal;
    }
    void CheckAlarms(const TGetAlarmFunc &) override { note(QStringLiteral("Alarms")); }
    void BeforePrint() override
    {
        note(QStringLiteral("BeforePrint"));
        if (b.throwInBeforePrint)
            throw std::runtime_error("printer fault");
    }
    void AfterPrint() override { note(QStringLiteral("AfterPrint")); }
    void PlaybackModeChanged(bool on) override { note(QStringLiteral("Playback(%1)").arg(on)); }
    void PlaybackDateTimeChanged(TDateTime) override {}

    std::vector<TPassp *> records;
    std::vector<int> seen;
    QString lastText;
    int paints = 0;

protected:
    // Only counts, and draws nothing. Tests compare the count before and after an action to see
    // whether Qt painted the control.
    void paintEvent(QPaintEvent *) override { ++paints; }

private:
    // The callback runs before the entry is written, so it sees the log as it was before this
    // call, and a callback that throws leaves no entry.
    void note(const QString &what)
    {
        if (b.onCall)
            b.onCall(what, this);
        if (m_log)
            m_log->push_back(m_tag + QLatin1Char(':') + what);
    }
    QString m_tag;

public:
    // Public, so that a test can change a control that already exists. It is declared between the
    // tag and the log to match the order of the constructor's initialisers.
    Behaviour b;

private:
    Log *m_log;
};

// The four bounds elements of a saved control, unscaled.
inline QRectF ReadBounds(const QDomElement &c)
{
    // A bound that is absent or unreadable counts as 0.
    const auto num = [&](const char *n) {
        return sx::ParseReal(mnxml::ChildText(c, QString::fromLatin1(n))).value_or(0);
    };
    return QRectF(num("Left"), num("Top"), num("Width"), num("Height"));
}

// What every placed test object keeps of itself: identity, name and unscaled
// bounds, saved and read back as the program's objects do.
class StoredTestItem : public TMnemoItem
{
public:
    QUuid ID() const override { return m_id; }
    void SetID(const QUuid &id) override { m_id = id; }
    QString Name() const override { return m_name; }
    void SetName(const QString &name) override { m_name = name; }
    QRectF Bounds() const override { return m_bounds; }
    void SetBounds(const QRectF &b) override { m_bounds = b; }

protected:
    // A Control element of classID holding the ID and the name.
    QDomElement NewControlElement(QDomElement parent, const QUuid &classID) const
    {
        // The element is made by the parent's document but not attached; the caller appends it
        // when it is complete.
        QDomElement c = parent.ownerDocument().createElement(QStringLiteral("Control"));
        c.setAttribute(QStringLiteral("ClassID"), sx::GuidToString(classID));
        mnxml::AppendText(c, QStringLiteral("ID"), sx::GuidToString(m_id));
        mnxml::AppendText(c, QStringLiteral("Name"), m_name);
        return c;
    }
    void LoadIdentity(const QDomElement &c, bool readIDAndName)
    {
        // When the flag is false the object keeps the ID and name it has, so an element can be
        // read into another object without giving two objects the same ID. An unreadable ID
        // becomes the null one.
        if (readIDAndName) {
            m_id = sx::ParseGuid(mnxml::ChildText(c, QStringLiteral("ID"))).value_or(QUuid());
            m_name = mnxml::ChildText(c, QStringLiteral("Name"));
        }
    }

    // A new object has an ID of its own from the start; loading replaces it.
    QUuid m_id = QUuid::createUuid();
    QString m_name;
    QRectF m_bounds;
};

// Owns the control, which is also a Qt child of the mnemo. The item must therefore go before the
// mnemo's widget part deletes its children, or the control would be deleted twice.
class TestItem : public StoredTestItem
{
public:
    TestItem(std::unique_ptr<TestGauge> control, int *released)
        : m_control(std::move(control)), m_released(released)
    {
        // The parameter has been moved from by now, so the pointer is taken from the member. Each
        // assignment converts it to another base of the same control, and all of them are valid as
        // long as the control lives.
        TestGauge *g = m_control.get();
        m_intf.Resize = g;
        m_intf.Adjust = g;
        m_intf.ShowHide = g;
        m_intf.Passp = g;
        m_intf.PollingControl = g;
        m_intf.Alarms = g;
        m_intf.Print = g;
        m_intf.Playback = g;
    }
    ~TestItem() override
    {
        // Destroying an item made by CreateObject counts as giving its package use back. Loaded
        // items have a null pointer here and are not counted.
        if (m_released)
            ++*m_released;
    }
    QWidget *Control() const override { return m_control.get(); }
    TestGauge *Gauge() const { return m_control.get(); }
    const TMOInterfaces &Intf() const override { return m_intf; }
    void SetScale(double scale) override
    {
        // A scale that is not positive is taken as 1. Only the size is set; the position is left
        // to the caller. Halves go to the even number, so 10 x 1.25 = 12.5 becomes 12, and a side
        // never drops below 1 pixel: 10 x 0.01 = 0.1 would round to 0.
        if (scale <= 0)
            scale = 1;
        m_control->resize(std::max(1, sx::RoundHalfEven(m_bounds.width() * scale)),
                          std::max(1, sx::RoundHalfEven(m_bounds.height() * scale)));
    }
    bool SaveToXML(QDomElement parent) override
    {
        parent.appendChild(NewControlElement(parent, TestClassID));
        return true;
    }
    void LoadFromXML(const QDomElement &c, bool readIDAndName) override
    {
        LoadIdentity(c, readIDAndName);
    }

private:
    std::unique_ptr<TestGauge> m_control;
    TMOInterfaces m_intf;
    int *m_released;
};

class TestFactory : public TMnemoObjectFactory
{
public:
    std::map<QString, Behaviour> behaviours; // by object name
    // Copied into each inserted object, so it too must be set before the insertion.
    Behaviour newObject;                     // for insertions
    Log *log = nullptr;
    int loads = 0;
    // Compare with released to see whether each package use was given back; a refused
    // AcquirePackage changes neither.
    int acquired = 0;
    int released = 0; // package uses given back, by items or directly
    bool packageFails = false;
    // In the order of creation, loaded and inserted together. The mnemo gets the ownership, so an
    // entry must not be used once its object has been removed.
    std::vector<TestItem *> made;

    std::unique_ptr<TMnemoItem> LoadObject(const QDomElement &c, int, TMnemo &mnemo) override
    {
        // A class ID that cannot be read differs from the test class too and ends here. The throw
        // comes before the counter, so loads holds only accepted objects.
        if (sx::ParseGuid(c.attribute(QStringLiteral("ClassID"))) != TestClassID)
            throw TMnemoError(QStringLiteral("Не найден класс с идентификатором ") +
                              c.attribute(QStringLiteral("ClassID")));
        ++loads;
        const QString name = mnxml::ChildText(c, QStringLiteral("Name"));
        // A name without a behaviour gets a default one, because the map creates the missing
        // entry.
        auto item = std::make_unique<TestItem>(
            std::make_unique<TestGauge>(name, behaviours[name], log), nullptr);
        item->SetName(name);
        item->SetID(sx::ParseGuid(mnxml::ChildText(c, QStringLiteral("ID"))).value_or(QUuid()));
        item->SetBounds(ReadBounds(c));
        // The mnemo's scale may not be set yet at this point, and 0 would put every object in the
        // corner.
        const double scale = mnemo.Scale() > 0 ? mnemo.Scale() : 1;
        // Setting a parent hides a widget, so show has to follow. The position is relative to the
        // parent, and SetScale needs the bounds stored above.
        item->Control()->setParent(&mnemo);
        item->Control()->move(sx::RoundHalfEven(item->Bounds().left() * scale),
                              sx::RoundHalfEven(item->Bounds().top() * scale));
        item->SetScale(scale);
        item->Control()->show();
        made.push_back(item.get());
        return item;
    }
    bool AcquirePackage(const TMnemoClassInfo &) override
    {
        if (packageFails)
            return false;
        ++acquired;
        return true;
    }
    void ReleasePackage(const TMnemoClassInfo &) override { ++released; }
    std::unique_ptr<TMnemoItem> CreateObject(const TMnemoClassInfo &, TMnemo &mnemo) override
    {
        // The object is neither placed, sized to a scale nor shown here; that is left to the
        // caller. The pointer to the counter means the factory must live longer than the item.
        auto item = std::make_unique<TestItem>(
            std::make_unique<TestGauge>(QStringLiteral("new"), newObject, log), &released);
        item->Control()->setParent(&mnemo);
        made.push_back(item.get());
        return item;
    }
};

// Records what the mnemo tells its surroundings and answers from plain fields. A test can change a
// field at any time and the next question gets the new answer.
class TestShell : public TNullMnemoShell
{
public:
    TMnemoProjectOptions options;
    bool adjust = false;
    // This and the box are not owned. The test sets them and keeps them valid while the mnemo is
    // in use.
    const TMnemo *current = nullptr;
    QScrollArea *box = nullptr;
    QStringList statuses;
    QStringList infos; // short information beside the status text
    QStringList scaleLabels;
    QStringList loadErrorsShown;
    QDomDocument settings;
    bool editAnswer = true;
    // Counts selections since the last ClearSelection, which sets it back to 0.
    int selected = 0;
    int treeRefreshes = 0;
    TDateTime playbackTime = 45000.5;

    // The root must exist before MnemosSettingsNode is called, because the Mnemos element is
    // appended to it.
    TestShell() { settings.appendChild(settings.createElement(QStringLiteral("Settings"))); }

    TMnemoProjectOptions Options() const override { return options; }
    bool AdjustMode() const override { return adjust; }
    bool IsCurrent(const TMnemo *m) const override { return m == current; }
    QScrollArea *ScrollBox() const override { return box; }
    void ShowStatus(const QString &t) override { statuses << t; }
    void ShowStatusInfo(const QString &t) override { infos << t; }
    void ShowScaleLabel(const QString &t) override { scaleLabels << t; }
    void Select(QWidget *) override { ++selected; }
    void ClearSelection() override { selected = 0; }
    void RefreshObjectsTree() override { ++treeRefreshes; }
    void ShowDesignPanel(bool on) override { designPanel << on; }
    QList<bool> designPanel;
    void ShowLoadErrors(const TMnemo &, const QStringList &e) override { loadErrorsShown << e; }
    QDomElement MnemosSettingsNode() override
    {
        QDomElement root = settings.documentElement();
        QDomElement m = root.firstChildElement(QStringLiteral("Mnemos"));
        // Created at the first question and found again afterwards. The returned handle shares its
        // node with the document, so what the mnemo writes through it stays here for the test to
        // read.
        if (m.isNull()) {
            m = settings.createElement(QStringLiteral("Mnemos"));
            root.appendChild(m);
        }
        return m;
    }
    TDateTime PlaybackTime() const override { return playbackTime; }
};

// One object as WriteMnemo puts it into the file. Each gets its own ID unless the test gives one,
// so objects in a file do not clash.
struct StoredObject
{
    QString name;
    double left = 0, top = 0, width = 20, height = 10;
    QUuid id = QUuid::createUuid();
};

// One project with a passport store and its polling groups.
class World
{
public:
    // Polling works on the store, so the store must be declared before it in the class and is
    // destroyed after it. The folder is wiped first, so nothing from an earlier run can be loaded
    // by mistake.
    explicit World(const QString &folder) : polling(store)
    {
        project = folder;
        QDir(folder).removeRecursively();
        QDir().mkpath(folder + QStringLiteral("/Scopix/Mnemos"));
        QDir().mkpath(folder + QStringLiteral("/Scopix/Backgrounds"));
        shell.options.ProjectFolder = folder;
        factory.log = &log;
        store.InitPasspStore();
        // Connection groups 1 and 2 each get analogue and digital passports 1 to 3. Analog(1, 1)
        // therefore names a parameter that exists, while Analog(3, 1) would not.
        for (int gid : {1, 2}) {
            auto g = std::make_unique<TConnectInfo>();
            g->Id = gid;
            g->OPCServer = QStringLiteral("Нет");
            for (int id = 1; id <= 3; ++id) {
                auto a = std::make_unique<TAnalogParamInfo>();
                a->ID = std::uint16_t(id);
                g->AnalogPassportsList.push_back(std::move(a));
                auto d = std::make_unique<TDigitParamInfo>();
                d->ID = std::uint16_t(id);
                g->DigitPassportsList.push_back(std::move(d));
            }
            store.AddConnectInfo(std::move(g));
        }
        polling.create();
        // These point into this World, so it must not be moved or copied once mnemos have been
        // made with the env.
        env.Shell = &shell;
        env.Factory = &factory;
        env.Polling = &polling;
    }

    static TPasspHead Analog(int group, int id)
    {
        return TPasspHead::make(0, PasspTypeAnalog, std::uint8_t(group), std::uint16_t(id));
    }

    // Writes the mnemo's file; extra goes into the root element as XML text.
    void WriteMnemo(const QUuid &id, const std::vector<StoredObject> &objects, int width = 200,
                    int height = 100, const QString &extra = QString())
    {
        // Extra and the object names go in as they are, without escaping, so they must be valid
        // XML text. Extra is the last to be filled in and the object's fields are filled in one
        // pass, so a percent sign followed by a digit in them is not taken for a placeholder.
        QString xml = QStringLiteral("<Mnemo ID=\"%1\"><Name>Схема</Name><BkColor>0</BkColor>"
                                     "<Width>%2</Width><Height>%3</Height>"
                                     "<Engineering>false</Engineering><Scaleable>true</Scaleable>%4"
                                     "<Controls>")
                          .arg(sx::GuidToString(id))
                          .arg(width)
                          .arg(height)
                          .arg(extra);
        for (const StoredObject &o : objects)
            xml += QStringLiteral("<Control ClassID=\"%1\"><ID>%2</ID><Left>%3</Left><Top>%4</Top>"
                                  "<Width>%5</Width><Height>%6</Height><Name>%7</Name>"
                                  "<Properties/></Control>")
                       .arg(sx::GuidToString(TestClassID), sx::GuidToString(o.id),
                            sx::FormatReal(o.left), sx::FormatReal(o.top), sx::FormatReal(o.width),
                            sx::FormatReal(o.height), o.name);
        xml += QStringLiteral("</Controls><Groups/></Mnemo>");
        QFile f(project + QStringLiteral("/Scopix/Mnemos/") + MnemoFileName(id));
        if (f.open(QIODevice::WriteOnly))
            f.write(xml.toUtf8());
    }

    std::unique_ptr<TMnemo> MakeMnemo(const QUuid &id) { return std::make_unique<TMnemo>(id, env); }
    // The mnemo made current, shown and switched to adjust mode at zoom.
    std::unique_ptr<TMnemo> AdjustedMnemo(const QUuid &id, double zoom = 1.0)
    {
        // The shell must call the mnemo current and be in adjust mode before it is shown. The zoom
        // comes last, through SetScale, so no limit of a scroll box is involved; 1.0 skips the
        // call.
        auto mnemo = MakeMnemo(id);
        shell.current = mnemo.get();
        shell.adjust = true;
        EXPECT_TRUE(mnemo->ShowMnemo());
        EXPECT_TRUE(mnemo->SetAdjustMode(true));
        if (zoom != 1.0)
            mnemo->SetScale(zoom);
        return mnemo;
    }

    // The group's tick, as its timer would run it.
    void Poll(int handle)
    {
        // An unknown handle does nothing here. Running answers false for it and Params -1, which
        // tells a missing group from an existing one with no records.
        if (TPollingGroup *g = polling.group(handle))
            g->Poll();
    }
    bool Running(int handle) const
    {
        TPollingGroup *g = polling.group(handle);
        return g && g->Timer->isActive();
    }
    int Params(int handle) const
    {
        TPollingGroup *g = polling.group(handle);
        return g ? int(g->Records.size()) : -1;
    }

    QString project;
    TPasspStore store;
    TPollingGroupList polling;
    TestShell shell;
    TestFactory factory;
    Log log;
    TMnemoEnv env;
};

inline QString WorkFolder(const QString &name)
{
    // The temporary folder is used when the variable is not set. World wipes the folder it is
    // given, so the name must not be empty.
    return qEnvironmentVariable("SCOPIX_TEST_WORK", QDir::tempPath()) + QLatin1Char('/') + name;
}

// A world for the running test in a folder of its name after prefix, with no
// message box recorded and the default settings.
inline std::unique_ptr<World> FreshWorld(const QString &prefix = {})
{
    // Messages and settings are shared by the whole process, so without these two lines a test
    // would see what the one before it left.
    scopix::MessageScript::clear();
    scopix::Settings() = scopix::TSettings();
    // The test name is known only while a test runs, so this belongs in SetUp or in the test body.
    // The name does not include the suite, so equal test names in different suites share a folder
    // unless they pass different prefixes.
    return std::make_unique<World>(WorkFolder(
        prefix +
        QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name())));
}

} // namespace mtest
