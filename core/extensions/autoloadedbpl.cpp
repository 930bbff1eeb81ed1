/*
 * Keeps the list of extension packages: reads it from an XML file, or rebuilds it by scanning the
 * folder, then takes each enabled package through load, init, notifications, deinit and unload.
 * Init may also bind two roles in the shared list, alarm provider and trend viewer, each going to
 * the first package that qualifies; alarm queries and trend requests then run through those
 * function pointers. Deinit has to come before Unload, because it drops pointers and menu entries
 * that lead into the package's code.
 */
#include "autoloadedbpl.h"

#include "log.h"
#include "messages.h"
#include "mobpl.h"
#include "packageabi.h"
#include "switches.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QMenu>
#include <QThread>

#include <stdexcept>

namespace scopix {

namespace {

const QString RootName = QStringLiteral("AutoLoadedBplList");
const QString ItemName = QStringLiteral("AutoLoadedBpl");

// Carries a Qt message as UTF-8 through std::runtime_error and back. The base class lets the outer
// handler in LoadFromXML catch it as a plain std::exception.
struct TListError : std::runtime_error
{
    explicit TListError(const QString &text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};

// Lists the top-level actions of both menus, a null menu adding nothing. Init compares two such
// lists to find what a package added; QPointer turns null once an action is deleted elsewhere.
QList<QPointer<QAction>> MenuEntries(QMenu *a, QMenu *b)
{
    QList<QPointer<QAction>> entries;
    for (QMenu *menu : {a, b})
        if (menu)
            for (QAction *action : menu->actions())
                entries << action;
    return entries;
}

} // namespace

// ---- one package ----

TAutoLoadedBPL::~TAutoLoadedBPL() = default;

// Null both when the package is not loaded and when it lacks the export, so callers need one test
// only.
void *TAutoLoadedBPL::resolve(const char *name) const
{
    return Module ? reinterpret_cast<void *>(Module->resolve(name)) : nullptr;
}

// A package already loaded counts as success. Module is set only after the library has loaded, so
// elsewhere in the class a non-null Module means that its code can be called.
bool TAutoLoadedBPL::Load()
{
    if (Module)
        return true;
    // A name from the list must not reach outside the package folder.
    if (!IsPlainPackageFileName(FileName)) {
        WriteLog(
            QStringLiteral("Автозагружаемая библиотека не загружена: недопустимое имя файла '") +
            FileName + QLatin1Char('\''));
        return false;
    }
    auto lib = std::make_unique<QLibrary>(QDir(m_owner.Folder()).filePath(FileName));
    if (lib->load())
        Module = std::move(lib);
    return Module != nullptr;
}

// Fails without a loaded module, without an init export, or when the package refuses. The added
// menu entries are recorded before the result is tested, so Deinit can remove those of a refusing
// package too. NotifyProc and the two roles are set only after success.
bool TAutoLoadedBPL::Init()
{
    if (!Module)
        return false;
    auto init = reinterpret_cast<TInitAutoLoadedBPLProc>(resolve(InitAutoLoadedBPLExport));
    if (!init)
        return false;
    const QList<QPointer<QAction>> before =
        MenuEntries(m_owner.PlugInsMenu(), m_owner.AdjustPlugInsMenu());
    // The call needs this buffer, but its content is dropped here: the list takes its descriptions
    // from the XML.
    TSXShortString description{};
    const bool ok = sx::Guarded(false, [&] {
        return init(m_owner.Host(), m_owner.PlugInsMenu(), m_owner.AdjustPlugInsMenu(),
                    &description);
    });
    // What this package added; entries of the packages after it are theirs.
    m_menuAdded.clear();
    for (const QPointer<QAction> &a :
         MenuEntries(m_owner.PlugInsMenu(), m_owner.AdjustPlugInsMenu()))
        if (!before.contains(a))
            m_menuAdded << a;
    if (!ok)
        return false;
    NotifyProc = reinterpret_cast<TNotifyAutoLoadedBPLProc>(resolve(NotifyAutoLoadedBPLExport));
    if (resolve(InitAlarmCBProcExport))
        bindProvider();
    // The first package exporting a trend viewer keeps the role; later ones leave the pointer
    // alone.
    if (!m_owner.m_showTrend)
        if (auto trend = reinterpret_cast<TShowTrendProc>(resolve(ShowTrendExport)))
            m_owner.m_showTrend = trend;
    return true;
}

// Binds all or nothing: the pointers are gathered in candidate and reach the shared provider only
// if every export resolves and the package accepts the callback. A package that falls short leaves
// the role open for the next one in the list. Once the role is taken, later packages are not
// handed the callback.
void TAutoLoadedBPL::bindProvider()
{
    TAutoLoadedBPLList::TProvider &p = m_owner.m_provider;
    if (p.Owner)
        return;
    auto initCb = reinterpret_cast<TInitAlarmCBProc>(resolve(InitAlarmCBProcExport));
    TAutoLoadedBPLList::TProvider candidate;
    candidate.Owner = this;
    candidate.GetAll =
        reinterpret_cast<TGetAllAlarmsInitiationProc>(resolve(GetAllAlarmsInitiationExport));
    candidate.GetAlarm =
        reinterpret_cast<TGetAlarmByPassportProc>(resolve(GetAlarmByPassportExport));
    candidate.SwitchCheckBack =
        reinterpret_cast<TSwitchCheckBackPassportProc>(resolve(SwitchCheckBackPassportExport));
    candidate.CheckBack =
        reinterpret_cast<TCheckBackPassportProc>(resolve(CheckBackPassportExport));
    if (!initCb || !candidate.GetAll || !candidate.GetAlarm || !candidate.SwitchCheckBack ||
        !candidate.CheckBack)
        return;
    // The provider is assigned after this call, so a callback raised on the main thread from
    // inside initCb finds none yet and skips the mnemo update.
    if (sx::Guarded(false, [&] { return initCb(&TAutoLoadedBPLList::AlarmCallbackEntry); }))
        p = candidate;
}

// NotifyProc is null for a package that is not loaded, has failed Init or lacks the export, so
// callers can loop over the items without checking.
void TAutoLoadedBPL::Notify(int Code)
{
    if (NotifyProc)
        sx::Guarded([&] { NotifyProc(Code); });
}

// Runs for each loaded package, even one whose Init returned false. The package's own deinit goes
// first, while its bindings and menu entries still exist.
void TAutoLoadedBPL::Deinit()
{
    if (!Module)
        return;
    if (auto deinit =
            reinterpret_cast<TDeinitAutoLoadedBPLProc>(resolve(DeinitAutoLoadedBPLExport)))
        sx::Guarded([&] { deinit(); });
    NotifyProc = nullptr;
    if (resolve(InitAlarmCBProcExport) && m_owner.m_provider.Owner == this)
        m_owner.m_provider = {};
    // The trend role records no owner, so the export is resolved again and the addresses compared.
    // This works only while the module is still loaded.
    if (m_owner.m_showTrend &&
        reinterpret_cast<TShowTrendProc>(resolve(ShowTrendExport)) == m_owner.m_showTrend)
        m_owner.m_showTrend = nullptr;
    removeMenuEntries();
}

// Deleting an action also takes it out of its menu. Entries the package has deleted itself read as
// null here, and deleting null does nothing.
void TAutoLoadedBPL::removeMenuEntries()
{
    // Entries left behind would call into unloaded code when clicked.
    for (const QPointer<QAction> &action : std::as_const(m_menuAdded))
        delete action.data();
    m_menuAdded.clear();
}

// Destroying a QLibrary does not unload it, hence the explicit call. Deinit must have run before:
// it needs Module to resolve exports, and NotifyProc is not cleared here.
void TAutoLoadedBPL::Unload()
{
    if (Module)
        Module->unload();
    Module.reset();
}

// ---- the list ----

TAutoLoadedBPLList::TAutoLoadedBPLList() : m_mainThread(std::make_unique<QObject>())
{
}

TAutoLoadedBPLList::~TAutoLoadedBPLList() = default;

// Keeps m_shell non-null, so the other methods use it without a test.
void TAutoLoadedBPLList::SetShell(TExtensionShell *shell)
{
    m_shell = shell ? shell : &m_nullShell;
}

void TAutoLoadedBPLList::SetMenus(QMenu *plugIns, QMenu *adjustPlugIns)
{
    m_plugIns = plugIns;
    m_adjustPlugIns = adjustPlugIns;
}

// Forgets the items without deinitialising or unloading them; that is the work of CloseAll. The
// provider goes first because its Owner points at one of the items.
void TAutoLoadedBPLList::Clear()
{
    m_provider = {};
    m_showTrend = nullptr;
    m_items.clear();
}

// Appends to the list, so callers clear it first. Unusable content and the regAL switch both throw
// into the inner handler, which rebuilds the document; the items are then read from whichever
// document resulted. A folder or file that cannot be opened ends in the outer handler, with a
// message and no items.
void TAutoLoadedBPLList::LoadFromXML(const QString &Folder)
{
    m_folder = Folder;
    const QString fileName = QDir(Folder).filePath(ListFileName);
    try {
        if (!QDir().mkpath(Folder))
            throw TListError(QStringLiteral("Не удалось создать папку ") + Folder);
        QFile file(fileName);
        // ReadWrite creates a missing file, which then reads as empty and is rebuilt. The ReadOnly
        // fallback still lets a good write-protected list be used.
        if (!file.open(QIODevice::ReadWrite) && !file.open(QIODevice::ReadOnly))
            throw TListError(QStringLiteral("Не удалось открыть файл ") + fileName +
                             QStringLiteral(" (") + file.errorString() + QLatin1Char(')'));
        QDomDocument doc;
        try {
            const QByteArray data = file.readAll();
            if (data.trimmed().isEmpty() || !doc.setContent(data) ||
                doc.documentElement().tagName() != RootName)
                throw TListError(QStringLiteral("Неправильный формат файла"));
            if (ProcessSwitches().regAL)
                throw TListError(QStringLiteral("Надо зарегистрировать автозагружаемые BPL-ки"));
        } catch (const TListError &) {
            // Whatever was parsed is discarded here. A package switched off in the old file comes
            // back enabled, since RegisterAll writes true for each entry.
            doc.setContent(QStringLiteral("<AutoLoadedBplList/>"));
            RegisterAll(Folder, doc.documentElement());
            const QByteArray out = doc.toByteArray(2);
            // The new text overwrites the old in place, so the file must be cut afterwards: 300
            // bytes written over 500 would otherwise leave 200 old ones behind. The flush brings
            // out write errors, such as a full disk, while they can still be reported.
            const bool written = file.isWritable() && file.seek(0) &&
                                 file.write(out) == out.size() && file.resize(out.size()) &&
                                 file.flush();
            if (!written)
                LogAndShowError(QStringLiteral("Не удалось произвести запись в файл ") + fileName);
        }
        // Child elements count as entries whatever their tag. A missing Enabled element gives
        // empty text, which differs from "true", so the entry is disabled.
        for (QDomElement e = doc.documentElement().firstChildElement(); !e.isNull();
             e = e.nextSiblingElement()) {
            auto item = std::make_unique<TAutoLoadedBPL>(*this);
            item->FileName = e.attribute(QStringLiteral("FileName"));
            item->Description = e.firstChildElement(QStringLiteral("Description")).text();
            item->Enabled = e.firstChildElement(QStringLiteral("Enabled"))
                                .text()
                                .compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
            m_items.push_back(std::move(item));
        }
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("Ошибка при составлении списка автозагружаемых BPL-ок\n\r(") +
                  QString::fromStdString(e.what()) + QLatin1Char(')'));
    }
}

// Loads the .bpl files in name order and asks each for its description by a trial init with null
// host and menus. A file that fails to load or refuses gets a warning and the scan goes on.
void TAutoLoadedBPLList::RegisterAll(const QString &Folder, QDomElement Root)
{
    QDomDocument doc = Root.ownerDocument();
    std::vector<std::unique_ptr<QLibrary>> loaded;
    const QStringList files = QDir(Folder).entryList(QDir::Files, QDir::Name);
    for (const QString &name : files) {
        if (!name.endsWith(QStringLiteral(".bpl"), Qt::CaseInsensitive))
            continue;
        try {
            auto lib = std::make_unique<QLibrary>(QDir(Folder).filePath(name));
            if (!lib->load())
                throw TListError(lib->errorString());
            // Moving the unique_ptr leaves the QLibrary where it is, so the reference stays valid.
            // Storing it before init means that a refusing package is unloaded at the end as well.
            QLibrary &module = *lib;
            loaded.push_back(std::move(lib));
            auto init =
                reinterpret_cast<TInitAutoLoadedBPLProc>(module.resolve(InitAutoLoadedBPLExport));
            if (!init)
                continue; // a plug-in package, not an extension
            TSXShortString description{};
            if (!sx::Guarded(false, [&] { return init(nullptr, nullptr, nullptr, &description); }))
                throw TListError(QStringLiteral("Функция инициализации возвратила ошибку"));
            QDomElement e = doc.createElement(ItemName);
            e.setAttribute(QStringLiteral("FileName"), name);
            QDomElement d = doc.createElement(QStringLiteral("Description"));
            d.appendChild(doc.createTextNode(description.text()));
            e.appendChild(d);
            QDomElement en = doc.createElement(QStringLiteral("Enabled"));
            en.appendChild(doc.createTextNode(QStringLiteral("true")));
            e.appendChild(en);
            Root.appendChild(e);
            if (auto deinit = reinterpret_cast<TDeinitAutoLoadedBPLProc>(
                    module.resolve(DeinitAutoLoadedBPLExport)))
                sx::Guarded([&] { deinit(); });
        } catch (const TListError &e) {
            ShowWarning(QStringLiteral("Ошибка при регистрации автозагружаемой библиотеки ") +
                        name + QStringLiteral(" : \n\r") + e.text());
        }
    }
    // The package loaded last is unloaded first. Popping alone would leave the code loaded.
    while (!loaded.empty()) {
        loaded.back()->unload();
        loaded.pop_back();
    }
}

// Packages still open must go through CloseAll first, as Clear does not unload them. A package
// that fails to load or initialise stays in the list, and its two notifications do nothing. Each
// package gets its codes before the next one is loaded.
void TAutoLoadedBPLList::OpenAll(const QString &Folder)
{
    Clear();
    LoadFromXML(Folder);
    for (const auto &item : m_items) {
        if (!item->Enabled)
            continue;
        m_shell->ShowStatus(QStringLiteral("Инициализация автозагружаемой библиотеки ") +
                            item->FileName + QStringLiteral("..."));
        if (item->Load())
            item->Init();
        item->Notify(ExtNotifyRunMode);
        item->Notify(ExtNotifyTransparency);
    }
}

// Disabled and unloaded items have no Module, so both calls pass over them.
void TAutoLoadedBPLList::CloseAll()
{
    for (const auto &item : m_items) {
        item->Deinit();
        item->Unload();
    }
    Clear();
}

void TAutoLoadedBPLList::NotifyAll(int Code)
{
    for (const auto &item : m_items)
        item->Notify(Code);
}

// A plain function pointer carries no object, so the list is fetched here. A call on the main
// thread is handled at once; from another thread it is queued, and the provider continues before
// it is handled.
void TAutoLoadedBPLList::AlarmCallbackEntry(std::int32_t Arg)
{
    TAutoLoadedBPLList &list = AutoLoadedBPLList();
    QObject *context = list.m_mainThread.get();
    if (QThread::currentThread() == context->thread())
        list.AlarmCallback(Arg);
    else
        QMetaObject::invokeMethod(
            context, [Arg] { AutoLoadedBPLList().AlarmCallback(Arg); }, Qt::QueuedConnection);
}

// Stopping and restarting the timer makes its interval count anew from this callback. Without a
// provider, or in adjust mode, the packages are still notified.
void TAutoLoadedBPLList::AlarmCallback(std::int32_t)
{
    m_shell->StopAlarmTimer();
    if (HasAlarmProvider() && !m_shell->AdjustMode())
        m_shell->UpdateVisibleMnemoAlarms();
    NotifyAll(ExtNotifyAlarms);
    m_shell->StartAlarmTimer();
}

void TAutoLoadedBPLList::GetAllAlarmsInitiation()
{
    if (m_provider.Owner)
        sx::Guarded([&] { m_provider.GetAll(); });
}

const std::uint8_t *TAutoLoadedBPLList::alarmRecord(const TPasspHead &Head)
{
    if (!m_provider.Owner)
        return nullptr;
    const TPasspHead copy = Head; // the provider gets a packed copy
    return sx::Guarded<const std::uint8_t *>(nullptr, [&] { return m_provider.GetAlarm(&copy); });
}

// State is cleared first, so old values never survive. Playback answers true with both flags
// clear, while false means that no record was found. Record bytes 1 and 0 give Active without
// CheckedBack.
bool TAutoLoadedBPLList::GetAlarmByPassp(const TPasspHead &Head, TAlarmState &State)
{
    State = TAlarmState();
    if (m_shell->PlaybackMode())
        return true;
    const std::uint8_t *record = alarmRecord(Head);
    if (!record)
        return false;
    State.Active = record[AlarmRecordActiveByte] != 0;
    State.CheckedBack = record[AlarmRecordAckedByte] != 0;
    return true;
}

// True only for an alarm that is active and not acknowledged: bytes 1 and 0 give true, 1 and 1
// give false.
bool TAutoLoadedBPLList::IsPasspAlarming(const TPasspHead &Head)
{
    if (m_shell->PlaybackMode())
        return false;
    const std::uint8_t *record = alarmRecord(Head);
    return record && record[AlarmRecordActiveByte] != 0 && record[AlarmRecordAckedByte] == 0;
}

int TAutoLoadedBPLList::SwitchAlarmCheckBack(const TPasspHead &Head)
{
    if (m_shell->PlaybackMode() || !m_provider.Owner)
        return 0;
    const TPasspHead copy = Head;
    return sx::Guarded(0, [&] { return m_provider.SwitchCheckBack(&copy); });
}

int TAutoLoadedBPLList::CheckBackAlarm(const TPasspHead &Head, int Value)
{
    if (m_shell->PlaybackMode() || !m_provider.Owner)
        return 0;
    const TPasspHead copy = Head;
    return sx::Guarded(0, [&] { return m_provider.CheckBack(&copy, Value); });
}

// The viewer gets a pointer into the caller's vector, which this method does not keep alive after
// the call.
void TAutoLoadedBPLList::ShowTrend(const QVector<TPasspHead> &Heads, int A, int B, int C)
{
    if (m_showTrend)
        sx::Guarded([&] { m_showTrend(Heads.constData(), int(Heads.size()), A, B, C); });
}

// Built on first use. The first call must come from the main thread, because the object that
// receives queued callbacks belongs to the thread that creates it.
TAutoLoadedBPLList &AutoLoadedBPLList()
{
    static TAutoLoadedBPLList list;
    return list;
}

} // namespace scopix
