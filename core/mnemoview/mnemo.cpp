/*
 * Runs one mnemo panel: a widget that loads its objects from a file, has their data polled, scales
 * and paints them, and switches them between adjust and run mode. The document lives in m_doc, the
 * live records in m_polling, and the shell, factory and playback workers come through m_env.
 * ShowMnemo drives a load, during which m_doc calls back into loadObject, and UnloadMnemo undoes
 * it. m_loadAge tells whether a document is loaded, m_loadedMode which mode its objects were put
 * into. Groups hold raw pointers to records, so they let go of them before the records are
 * released, and a playback worker is stopped earlier still.
 */
#include "mnemo.h"

#include "cursors.h"
#include "messages.h"
#include "mnemoxml.h"
#include "packageabi.h"
#include "pollinggroups.h"
#include "settings.h"
#include "sxutils.h"
#include "viewrules.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cstring>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace scopix {

namespace {

// One shared record that stands in for real ones during a collecting pass. It gives the callback
// something other than null to return while nothing is registered for polling.
TPassp g_placeholder{};

QString exceptionMessage(const std::exception &e)
{
    return ExceptionText(e);
}

// Pairs BeginBusy with EndBusy through the destructor, so early returns and exceptions in
// ShowMnemo, RenderBackground and ZoomAt still end the busy state. Scopes nest: ZoomAt holds one
// while RenderBackground opens another.
class BusyScope
{
public:
    explicit BusyScope(TMnemoShell &shell) : m_shell(shell) { m_shell.BeginBusy(); }
    ~BusyScope() { m_shell.EndBusy(); }

private:
    TMnemoShell &m_shell;
};

} // namespace

void SetUpMnemoPainting()
{
    // A value already in the environment wins. Qt reads the variable once, when it first needs it,
    // so this has to run before any widget is painted.
    if (!qEnvironmentVariableIsSet("QT_NO_SUBTRACTOPAQUESIBLINGS"))
        qputenv("QT_NO_SUBTRACTOPAQUESIBLINGS", "1");
}

const TPassp *ParamAddrPlaceholder()
{
    return &g_placeholder;
}

// ---------------------------------------------------------------------------

TMnemo::TMnemo(const QUuid &id, TMnemoEnv env, QWidget *parent)
    : QWidget(parent), m_env(std::move(env)), m_doc(id),
      m_polling([this]() -> TPollingGroupList & { return polling(); },
                [this] { return shell().Options().PollingPeriod; })
{
    // The shell is the one required member of the environment. Factory, Polling, LoadMark and
    // PlaybackWorkers may be null and are tested before use.
    Q_ASSERT(m_env.Shell);
    m_doc.beginLoad = [this] {
        if (m_env.Factory)
            m_env.Factory->BeginLoad();
    };
    m_doc.loadObject = [this](const QDomElement &c, int index) { loadObject(c, index); };
    // Loading's progress is short information; saving's stays the status text.
    m_doc.showStatus = [this](const QString &text) {
        if (m_fileLoading)
            shell().ShowStatusInfo(text);
        else
            shell().ShowStatus(text);
    };
    m_doc.stackingOrder = [this] { return stackingOrder(); };
    // Polling keeps pointers to its subscribers, so an item has to be struck off before it is
    // destroyed.
    m_doc.onRemoving = [this](TMnemoItem &item) { m_polling.RemoveSubscriber(&item); };
    const QString folder = mnxml::EntryIgnoringCase(
        mnxml::EntryIgnoringCase(shell().Options().ProjectFolder, QStringLiteral("Scopix")),
        QStringLiteral("Mnemos"));
    m_doc.SetFileName(folder + QLatin1Char('/') + MnemoFileName(id));
    // Qt no longer clears the background before painting, so paintEvent must fill the whole
    // exposed rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    hide();
    // The panel filters its own events too: its moves, resizes and parent changes then arrive in
    // eventFilter beside those of its controls and ancestors.
    installEventFilter(this);
    watchGeometry();
    // Single shot and restarted by each load, so a series of quick loads trims once, after the
    // last of them.
    m_trimMemory.setSingleShot(true);
    m_trimMemory.setInterval(MemoryTrimDelay);
    connect(&m_trimMemory, &QTimer::timeout, this, [this] {
        m_doc.ReleaseParsedFile();
#ifdef __GLIBC__
        malloc_trim(0);
#endif
    });
    m_polling.onNormalData = [this] {
        // Guarded per group, so a fault while one group is updated leaves the remaining groups to
        // get their visibility.
        for (int i = 0; i < m_doc.Data().Groups.count(); ++i)
            sx::Guarded([&] { UpdateMOGroupVisibility(*m_doc.Data().Groups.GetItem(i), this); });
    };
}

TMnemo::~TMnemo()
{
    // UnloadMnemo covers only a finished load; the calls after it repeat the essential steps for
    // one that failed halfway. Objects are cleared here, while the panel is still whole, because
    // their controls are also its children and the QWidget destructor would delete those by
    // itself.
    if (m_loadAge > 0)
        UnloadMnemo();
    // A mnemo that never finished loading may still have groups polling its records.
    stopPlaybackWorker();
    releasePolling();
    m_doc.Data().Groups.clear();
    m_doc.ClearObjects();
}

TPollingGroupList &TMnemo::polling() const
{
    // A list given in the environment replaces the shared one, so a mnemo can poll through groups
    // of its own.
    return m_env.Polling ? *m_env.Polling : PollingGroups();
}

void TMnemo::RemoveObject(TMnemoItem *item)
{
    m_doc.RemoveObject(item);
}

// --- passports and polling --------------------------------------------------

TPassp *TMnemo::RegisterPassp(const TPasspHead &head, bool fast)
{
    // Returns the record even if its polling group refused it. bindGroups makes the other choice
    // and returns null in that case.
    return m_polling.Register(head, fast).Record;
}

bool TMnemo::GetPasspValue(const TPassp *record, TPassp &destination) const
{
    return m_polling.GetValue(record, destination);
}

QString TMnemo::GetPasspErrorText(const TPassp *record) const
{
    return m_polling.ErrorText(record);
}

// Collecting counterpart of RegisterPassp: it notes the address once and registers nothing. The
// scan compares all four parts, so two heads that differ only in GroupID, say 0 and 1, give two
// entries, while a repeated head gives one.
TPassp *TMnemo::CollectParamAddr(const TPasspHead &head)
{
    // Every byte of the head counts: passports of two groups are two passports.
    bool present = false;
    for (int i = 0; i < m_doc.Data().ParamList.Count() && !present; ++i) {
        const TParamAddr &a = m_doc.Data().ParamList.GetItem(i);
        present = a.StationID == head.StationID && a.PasspType == head.PasspType &&
                  a.GroupID == head.GroupID && a.PasspID == head.passpID();
    }
    if (!present)
        m_doc.Data().ParamList.AddParamAddr(head.StationID, head.PasspType, head.GroupID,
                                            head.passpID());
    return &g_placeholder;
}

void TMnemo::RebuildParamList()
{
    // With no document loaded there are no objects to ask, and clearing would just lose the list
    // that is there. SaveHeader depends on this when it is called for such a mnemo.
    if (m_loadAge <= 0)
        return;
    m_doc.Data().ParamList.Clear();
    // Objects and groups are asked through the same calls as for real registration, only with
    // another callback. The list therefore names exactly what they would register, but they are
    // handed the placeholder, so real records must be registered after this pass and not before
    // it.
    const TAddPasspFunc collect = [this](const TPasspHead &h, TPasGroup) {
        return CollectParamAddr(h);
    };
    for (const auto &item : m_doc.Objects())
        if (IMOPassp *p = item->Intf().Passp)
            sx::Guarded([&] { p->AddAllPasspsToGroups(collect); });
    for (int i = 0; i < m_doc.Data().Groups.count(); ++i)
        BindMOGroup(*m_doc.Data().Groups.GetItem(i), collect);
}

void TMnemo::registerObjectPassports(TMnemoItem &item)
{
    IMOPassp *p = item.Intf().Passp;
    if (!p)
        return;
    // The binding tells m_polling which item the running registrations belong to. The destructor
    // clears it even if the object throws; otherwise later registrations, such as those of
    // bindGroups, would be credited to this item.
    struct Binding
    {
        TMnemoPolling &polling;
        ~Binding() { polling.SetBinding(nullptr); }
    } binding{m_polling};
    m_polling.SetBinding(&item);
    // A group value of 0 means the normal polling group and any other value the fast one: 0
    // registers with fast false, 3 with fast true.
    p->AddAllPasspsToGroups(
        [this](const TPasspHead &h, TPasGroup group) { return RegisterPassp(h, group != 0); });
}

void TMnemo::bindGroups()
{
    // A record its polling group refused never gets data: the group reads it
    // as missing, an error state, rather than as a value not polled yet.
    const TRegisterPassp reg = [this](const TPasspHead &h, TPasGroup) -> TPassp * {
        // Groups register with fast false whatever TPasGroup says, which is why their visibility
        // is updated from onNormalData.
        const TPasspRecordSet::TRegistration r = m_polling.Register(h, false);
        return r.Polled ? r.Record : nullptr;
    };
    for (int i = 0; i < m_doc.Data().Groups.count(); ++i)
        BindMOGroup(*m_doc.Data().Groups.GetItem(i), reg);
}

// Adjust mode applies the design-time hiding, run mode the starting state that holds until the
// first normal data arrives.
void TMnemo::applyGroupVisibility(bool adjust)
{
    for (int i = 0; i < m_doc.Data().Groups.count(); ++i) {
        const TMOGroup &g = *m_doc.Data().Groups.GetItem(i);
        if (adjust)
            ApplyHideInDesign(g, this);
        else
            ApplyInitialRunVisibility(g, this);
    }
}

// Frees no memory: it only takes the record pointers out of the groups. The records belong to
// m_polling, so this has to come before they are released or cleared there.
void TMnemo::freeRecords()
{
    for (int i = 0; i < m_doc.Data().Groups.count(); ++i)
        m_doc.Data().Groups.GetItem(i)->Record = nullptr;
}

void TMnemo::releasePolling()
{
    freeRecords();
    m_polling.Release();
}

std::vector<TPassp *> TMnemo::Records() const
{
    return m_polling.Records();
}

void TMnemo::RefreshTick()
{
    m_polling.Tick();
}

// Also called when playback is switched on or off. The guard keeps one failing object from leaving
// the rest with stale alarms.
void TMnemo::UpdateAlarms()
{
    const TGetAlarmFunc alarm = shell().AlarmRoutine();
    for (const auto &item : m_doc.Objects())
        if (IMOAlarms *a = item->Intf().Alarms)
            sx::Guarded([&] { a->CheckAlarms(alarm); });
}

// --- loading: the mnemo file's object host ------------------------------------

void TMnemo::loadObject(const QDomElement &control, int index)
{
    // Failures leave by exception, since the callback has no result through which it could report
    // them to the loader.
    if (!m_env.Factory)
        throw TMnemoError(QStringLiteral("Нет списка классов"));
    std::unique_ptr<TMnemoItem> loaded = m_env.Factory->LoadObject(control, index, *this);
    if (!loaded)
        throw TMnemoError(QStringLiteral("Объект не создан"));
    TMnemoItem *item = loaded.get();
    QWidget *c = item->Control();
    // The name is the class name without its first letter, followed by the index: TThrowOnLoad at
    // index 3 becomes ThrowOnLoad3.
    c->setObjectName(QString::fromLatin1(c->metaObject()->className()).mid(1) +
                     QString::number(index));
    // Makes the control's moves and resizes reach eventFilter, which decides again whether the
    // control may paint.
    c->installEventFilter(this);
    // Listed before its passports are registered, so that the handler below can take it out
    // through RemoveObject. The raw pointer stays valid because only ownership moves, not the
    // item.
    m_doc.AddObject(std::move(loaded));
    try {
        // In adjust mode nothing is registered; SetAdjustMode(false) does it when the mnemo goes
        // to run mode. m_loadedMode must therefore be set before the load begins.
        if (!m_loadedMode)
            registerObjectPassports(*item);
        if (IMOAdjust *a = item->Intf().Adjust) {
            if (m_loadedMode)
                a->SetAdjustMode();
            else
                a->SetWorkMode();
        }
    } catch (...) {
        // The file keeps the element; the half-made object must not stay.
        m_doc.RemoveObject(item);
        throw;
    }
}

std::vector<TMnemoItem *> TMnemo::stackingOrder() const
{
    // Qt keeps child widgets in stacking order, lowest first, and raise() moves a widget to the
    // end. Walking children() thus yields the order on screen; children that belong to no item are
    // skipped.
    std::vector<TMnemoItem *> order;
    for (QObject *child : children()) {
        auto *w = qobject_cast<QWidget *>(child);
        if (TMnemoItem *item = w ? ObjectByControl(w) : nullptr)
            order.push_back(item);
    }
    return order;
}

// --- life cycle ---------------------------------------------------------------

QDomElement TMnemo::viewSettingsElement(bool create)
{
    QDomElement mnemos = shell().MnemosSettingsNode();
    // Null comes back when the shell has no settings node, even with create set, and when the
    // entry is missing without create. Callers have to test for it.
    if (mnemos.isNull())
        return {};
    // An XML element name may not begin with a digit, as a GUID can, hence the prefix.
    const QString name = QStringLiteral("GUID_") + sx::GuidToPlainString(ID());
    QDomElement e = mnemos.firstChildElement(name);
    if (e.isNull() && create) {
        e = mnemos.ownerDocument().createElement(name);
        mnemos.appendChild(e);
    }
    return e;
}

// Loads the document if needed, sets scale and scroll position, shows the objects and starts
// polling in run mode. On failure the panel is hidden, the text is left in LoadErrors and the
// result is false. A load that threw leaves m_loadAge at -1, so the next call tries it again from
// the beginning.
bool TMnemo::ShowMnemo(bool hidden)
{
    TMnemoShell &sh = shell();
    BusyScope busy(sh);
    sh.ShowModeGlyph(TMnemoShell::ModeGlyph::Busy);
    const auto modeGlyph = [&] {
        sh.ShowModeGlyph(sh.AdjustMode() ? TMnemoShell::ModeGlyph::Adjust
                                         : TMnemoShell::ModeGlyph::Run);
    };
    try {
        if (m_loadAge < 0) {
            sh.ShowStatus(QStringLiteral("Подождите, идёт загрузка мнемосхемы \"") + Header().Name +
                          QStringLiteral("\"..."));
            // Clears what an earlier failed attempt left behind, including its error lines, so
            // that they are not mixed with those of this load.
            UnloadMnemo();
            // Set before Load, because loadObject reads it to choose between registering passports
            // and adjust mode.
            m_loadedMode = sh.AdjustMode();
            bool read;
            {
                // The mark stays whatever an object throws.
                struct Mark
                {
                    TMnemoLoadMark *mark;
                    // Put back rather than cleared, so a load started inside another one returns
                    // the mark to the outer mnemo.
                    TMnemo *previous;
                    ~Mark()
                    {
                        if (mark)
                            mark->Mnemo = previous;
                    }
                } mark{m_env.LoadMark, m_env.LoadMark ? m_env.LoadMark->Mnemo : nullptr};
                if (mark.mark)
                    mark.mark->Mnemo = this;
                // Sends the document's progress texts to the short information line for the length
                // of the load and goes back by itself if the load throws.
                const QScopedValueRollback<bool> loading(m_fileLoading, true);
                read = m_doc.Load();
            }
            // The parsed file goes once the mnemo is up, out of the call-up's
            // way, and the allocator gives its pages (as much again as the
            // mnemo holds) back to the system then.
            m_trimMemory.start();
            if (!read)
                throw TMnemoError(QString()); // its lines are in the load errors already
            // Groups arrive with the file, so their records can be bound only after Load.
            // Visibility follows, as it acts on the controls just created.
            bindGroups();
            applyGroupVisibility(m_loadedMode);
            LoadBackground();
        }
        m_loadAge = 1;
        // Makes the scale differ from whatever ZoomAt computes. Without it, showing the mnemo
        // again at its former scale would skip RenderBackground and leave the buffer that
        // HideMnemo dropped empty.
        m_scale = -1;
        m_restoreScroll = QPoint(0, 0);

        const TMnemoProjectOptions opt = sh.Options();
        const scopix::TSettings &set = scopix::Settings();
        // Best fit comes first and is asked for with 0, then the stored view, then plain scale 1.
        // The stored view is left out for pop-ups, matching HideMnemo, which does not save it for
        // them.
        if (opt.DefaultBestFit && Header().Scaleable) {
            SetScale(0);
        } else if (Header().Scaleable && set.StoreMnemoScalePos && !Header().PopUp) {
            double scale = 1;
            try {
                const QDomElement e = viewSettingsElement(false);
                if (!e.isNull()) {
                    bool okX = false, okY = false;
                    const int x = mnxml::ChildText(e, QStringLiteral("X")).toInt(&okX);
                    const int y = mnxml::ChildText(e, QStringLiteral("Y")).toInt(&okY);
                    const auto s = sx::ParseReal(mnxml::ChildText(e, QStringLiteral("Scale")));
                    // All three values must parse or none is used. With X 120, an unreadable Y and
                    // Scale 2, the mnemo opens at scale 1 and scroll position 0, 0.
                    if (okX && okY && s) {
                        m_restoreScroll = QPoint(x, y);
                        scale = *s;
                    }
                }
            } catch (...) {
                scale = 1;
            }
            SetScale(scale);
        } else {
            SetScale(1);
        }

        // Runs from the last object to the first, and without a guard: a throw here goes to the
        // handler below, which hides the mnemo and reports failure.
        for (auto it = m_doc.Objects().rbegin(); it != m_doc.Objects().rend(); ++it)
            if (IMOMnemoShowHide *s = (*it)->Intf().ShowHide)
                s->MnemoShowHide(true);
        // eventFilter ignores geometry changes while the panel is hidden, so the controls are
        // sorted out here, before show() can paint the ones that are out of view.
        holdBackOffScreen();
        if (!hidden)
            show();
        // A pop-up leaves the shell's box and its scroll position alone.
        if (!Header().PopUp) {
            if (QScrollArea *box = sh.ScrollBox()) {
                box->horizontalScrollBar()->setValue(m_restoreScroll.x());
                box->verticalScrollBar()->setValue(m_restoreScroll.y());
            }
        }
        sh.ShowStatus(QString());
        sh.ShowStatusInfo(QString());
        modeGlyph();
        if (!sh.AdjustMode()) {
            m_polling.Start();
            if (!Header().PopUp)
                sh.SetZoomMenu(Header().Scaleable);
            UpdateAlarms();
        }
        // Reached on success too: the load can finish with lines noted about single objects, and
        // the mnemo then stays up with the rest.
        if (!m_doc.Data().LoadErrors.isEmpty())
            ShowLoadErrors();
        return true;
    } catch (...) {
        // Catches thrown values that are no std::exception as well. The empty TMnemoError from a
        // failed read adds no line, since its reasons are already listed.
        const QString text = CurrentFaultText();
        if (!text.isEmpty())
            m_doc.Data().LoadErrors << text;
        hide();
        sh.ShowStatus(QStringLiteral("Не удалось загрузить мнемосхему '") + Header().Name +
                      QStringLiteral("'"));
        modeGlyph();
        return false;
    }
}

void TMnemo::ShowLoadErrors()
{
    shell().ShowLoadErrors(*this, m_doc.Data().LoadErrors);
    // Emptied once shown, so the next call-up does not repeat old lines.
    m_doc.Data().LoadErrors.clear();
}

void TMnemo::HideMnemo()
{
    TMnemoShell &sh = shell();
    const TMnemoHeader &h = Header();
    // Only a panel that is not hidden saves its view. UnloadMnemo hides again, and by then the
    // box's scroll bars may no longer speak for this mnemo.
    if (!isHidden() && scopix::Settings().StoreMnemoScalePos && !sh.Options().DefaultBestFit &&
        h.Scaleable && !h.PopUp) {
        // A failure to write settings must not keep the mnemo from being hidden.
        sx::Guarded([&] {
            QDomElement e = viewSettingsElement(true);
            if (e.isNull())
                return;
            QPoint pos;
            if (QScrollArea *box = sh.ScrollBox())
                pos =
                    QPoint(box->horizontalScrollBar()->value(), box->verticalScrollBar()->value());
            mnxml::SetChildText(e, QStringLiteral("Scale"), sx::FormatReal(m_scale));
            mnxml::SetChildText(e, QStringLiteral("X"), QString::number(pos.x()));
            mnxml::SetChildText(e, QStringLiteral("Y"), QString::number(pos.y()));
        });
    }
    sh.ClosePasspInfoWindow();
    hide();
    // The buffer can be as large as the scaled panel, so it is not kept while hidden. ShowMnemo
    // sets m_scale to -1, which makes ZoomAt render it anew.
    m_backBuffer = QImage();
    for (const auto &item : m_doc.Objects())
        if (IMOMnemoShowHide *s = item->Intf().ShowHide)
            s->MnemoShowHide(false);
    // Such a mnemo keeps its polling groups and refresh running in the background, and its objects
    // are not asked.
    if (h.NeverStop)
        return;

    // Every object is asked, so each one learns that the mnemo goes away.
    bool fastYes = true;
    // A negative handle means that the group is not running; its answer then stays true and cannot
    // hold up the other one.
    if (m_polling.Handle(true) >= 0) {
        // The call stands before && on purpose. If the first object says no and the second yes,
        // the second is still asked and the result stays false; in the other order it would be
        // skipped.
        for (const auto &item : m_doc.Objects())
            if (IMOPollingGroupsControl *c = item->Intf().PollingControl)
                fastYes = c->CanStopPollingGroup(true) && fastYes;
        if (fastYes)
            m_polling.StopGroup(true);
    }
    bool normalYes = true;
    if (m_polling.Handle(false) >= 0) {
        for (const auto &item : m_doc.Objects())
            if (IMOPollingGroupsControl *c = item->Intf().PollingControl)
                normalYes = c->CanStopPollingGroup(false) && normalYes;
        // A refusal for the fast group keeps the normal one going too, while a refusal for the
        // normal group does not hold the fast one, which has been stopped by now.
        if (normalYes && fastYes)
            m_polling.StopGroup(false);
    }
    // Refresh goes on as long as either group was refused, since its records still receive data
    // that has to be handed out.
    if (fastYes && normalYes)
        m_polling.StopRefresh();
}

void TMnemo::UnloadMnemo()
{
    // The worker writes the records: it ends before anything is freed.
    stopPlaybackWorker();
    // Hiding comes first because it still needs the objects, to tell them and to ask about
    // polling. Groups are cleared before the release, as they point into the records.
    HideMnemo();
    m_picture = QImage();
    m_doc.Data().Groups.clear();
    m_polling.Release();
    m_doc.ClearObjects();
    releasePolling();
    m_doc.Data().LoadErrors.clear();
    m_doc.Data().KeptControls.clear();
    m_doc.ReleaseParsedFile();
    // Stale steps would bring back objects whose IDs a reload hands out again.
    m_doc.UndoList().Clear();
    // Unsaved changes are dropped without a question; a caller that wants to keep them saves
    // first.
    m_doc.SetModified(false);
    // Makes the next ShowMnemo read the file again.
    m_loadAge = -1;
}

// Switches a loaded mnemo in place, without reading the file again, and returns false if none is
// loaded. When the mode already matches, only the designer link and the display are renewed.
bool TMnemo::SetAdjustMode(bool adjust)
{
    if (m_loadAge <= 0)
        return false;
    TMnemoShell &sh = shell();
    hide();
    const bool current = sh.IsCurrent(this);
    if (current) {
        // The designer is detached in both directions and attached again only for adjust mode, so
        // it does not work on the panel while the objects change over.
        sh.SetDesignerMnemo(nullptr);
        if (adjust)
            sh.SetDesignerMnemo(this);
    }
    if (m_loadedMode != adjust) {
        if (adjust) {
            // The worker writes into the records that are cleared below, so it ends first. Objects
            // are then told that playback is over, guarded one by one.
            if (InPlayback()) {
                stopPlaybackWorker();
                for (const auto &item : m_doc.Objects())
                    if (IMOPlayback *p = item->Intf().Playback)
                        sx::Guarded([&] { p->PlaybackModeChanged(false); });
            }
            // Group pointers go before the records they point to.
            freeRecords();
            m_polling.Clear();
        } else {
            // Must precede the registrations: the collecting pass hands out the placeholder, and
            // the real records given afterwards replace it.
            RebuildParamList();
            // One object's fault must not leave the others without records.
            for (const auto &item : m_doc.Objects())
                sx::Guarded([&] { registerObjectPassports(*item); });
            bindGroups();
            // A mnemo that is not current starts polling only if it is one that never stops.
            if (current || Header().NeverStop)
                m_polling.Start();
        }
        applyGroupVisibility(adjust);
        for (const auto &item : m_doc.Objects()) {
            IMOAdjust *a = item->Intf().Adjust;
            if (!a)
                continue;
            // A fault is shown with the object's name and the loop goes on, so one object cannot
            // leave the mnemo half switched.
            try {
                if (adjust)
                    a->SetAdjustMode();
                else
                    a->SetWorkMode();
            } catch (...) {
                scopix::Ask(QStringLiteral("Ошибка !"),
                            item->Name() + QStringLiteral(" : ") +
                                QStringLiteral("Exception при смене режима работы") +
                                QStringLiteral("\n\r") + QStringLiteral("(") + CurrentFaultText() +
                                QStringLiteral(")"),
                            QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Critical);
            }
        }
        // Set after the objects have switched but before the redraw below, which uses it to decide
        // on the grid and on which controls may paint.
        m_loadedMode = adjust;
    }
    move(0, 0);
    if (current) {
        RenderBackground();
        holdBackOffScreen();
        show();
        update();
    }
    return true;
}

// --- inserting ----------------------------------------------------------------

void TMnemo::MakeObjectCaption(TMnemoItem &item, const QString &classCaption)
{
    // Takes the lowest free number, ignoring case and the item itself. With "Pump 1" and "pump 2"
    // present, class caption "Pump" gives "Pump 3".
    for (int n = 1;; ++n) {
        const QString name = classCaption + QLatin1Char(' ') + QString::number(n);
        const bool taken =
            std::any_of(m_doc.Objects().begin(), m_doc.Objects().end(), [&](const auto &o) {
                return o.get() != &item && o->Name().compare(name, Qt::CaseInsensitive) == 0;
            });
        if (!taken) {
            item.SetName(name);
            return;
        }
    }
}

void TMnemo::MakeObjectName(QWidget *control, const QString &className)
{
    // Looks at all children, not just listed objects, and compares in lower case. The control
    // itself is left out because it is already a child when it gets its name.
    QSet<QString> used;
    for (QObject *child : children())
        if (child != control)
            used.insert(child->objectName().toLower());
    // Counting starts at the number of objects, which is usually free at once; the loop steps over
    // names left by earlier insertions and removals.
    for (int n = ObjectCount();; ++n) {
        const QString name = className + QString::number(n);
        if (!used.contains(name.toLower())) {
            control->setObjectName(name);
            return;
        }
    }
}

// Creates an object at a point given in panel pixels, lets the user set it up and records the
// insertion for undo. Works only in adjust mode; false means that nothing was inserted.
bool TMnemo::InsertMnemoObject(const TMnemoClassInfo &cls, int x, int y)
{
    if (!m_loadedMode || !m_env.Factory)
        return false;
    TMnemoShell &sh = shell();
    // Takes a use of the package that passes to the item once it is created, and freeing the item
    // gives it back. If creation fails there is no item to do so, and the handler releases the
    // package itself.
    if (!m_env.Factory->AcquirePackage(cls)) {
        scopix::ShowError(QStringLiteral("Не удалось загрузить пакет '") + cls.PackageFile +
                          QStringLiteral("'"));
        return false;
    }
    std::unique_ptr<TMnemoItem> item;
    try {
        item = m_env.Factory->CreateObject(cls, *this);
        if (!item)
            throw TMnemoError(QStringLiteral("Объект не создан"));
        QWidget *c = item->Control();
        // m_scale can be -1 before the first zoom, which would turn the position negative.
        const double scale = m_scale > 0 ? m_scale : 1;
        // The position is stored unscaled: x 300 at scale 1.5 gives left 200. Width and height are
        // taken as they are, since the new control has not been scaled yet.
        item->SetBounds(QRectF(x / scale, y / scale, c->width(), c->height()));
        c->setParent(this);
        c->installEventFilter(this);
        c->move(x, y);
        item->SetScale(scale);
        // Height goes first and width second, rounded to whole pixels.
        if (IMOResize *r = item->Intf().Resize)
            r->BaseSizeChanged(sx::RoundHalfEven(item->Bounds().height()),
                               sx::RoundHalfEven(item->Bounds().width()));
        MakeObjectName(c, cls.ClassName.isEmpty()
                              ? QString::fromLatin1(c->metaObject()->className())
                              : cls.ClassName);
        MakeObjectCaption(*item, cls.Name);
        c->show();

        sh.ClearSelection();
        m_newControl = c;
        // Clears the mark on every way out, including a cancelled edit window and an exception.
        const auto unmark = qScopeGuard([this] { m_newControl = nullptr; });
        if (IMOAdjust *a = item->Intf().Adjust) {
            a->SetAdjustMode();
            sh.Select(c);
            // Refusing the edit window undoes the insertion before the object is listed, so
            // neither the undo list nor the modified flag is touched.
            if (!sh.ShowNewObjectEditWindow(a, mapToGlobal(QPoint(x + 2, y + 2)))) {
                sh.ClearSelection();
                item.reset(); // frees the control and its package use
                return false;
            }
        } else {
            sh.Select(c);
        }

        // Read before the move, after which item is empty.
        const QUuid id = item->ID();
        m_doc.AddObject(std::move(item));
        // Selected again now that it is listed, so the selection counts it.
        sh.ClearSelection();
        sh.Select(c);
        TUndoRecording undo(m_doc.UndoList(), TUndoKind::Insertion,
                            QStringLiteral("Вставка нового объекта"), QStringLiteral("Ins"));
        // The step records only the object's ID, enough to find the inserted object again.
        QDomElement control = undo.document().createElement(QStringLiteral("Control"));
        undo.element().appendChild(control);
        mnxml::AppendText(control, QStringLiteral("ID"), sx::GuidToString(id));
        undo.Commit();
        sh.RefreshObjectsTree();
        m_doc.SetModified(true);
        return true;
    } catch (const std::exception &e) {
        scopix::ShowError(QStringLiteral("Ошибка при создании объекта (") + exceptionMessage(e) +
                          QStringLiteral(")"));
        if (item)
            item.reset();
        else
            m_env.Factory->ReleasePackage(cls);
        return false;
    }
}

bool TMnemo::SaveMnemo()
{
    // In run mode the list stays as it is: collecting would answer the objects with the
    // placeholder while they work with live records.
    if (m_loadedMode)
        RebuildParamList();
    if (!m_doc.Save())
        return false;
    shell().MnemoListChanged();
    return true;
}

bool TMnemo::SaveHeader(bool newFile)
{
    RebuildParamList();
    if (!TMnemoFile::SaveHeader(m_doc.FileName(), newFile, m_doc.Data()))
        return false;
    shell().MnemoListChanged();
    return true;
}

// --- playback -----------------------------------------------------------------

void TMnemo::stopPlaybackWorker()
{
    // Does nothing outside playback, so teardown code can call it without asking first.
    if (InPlayback())
        m_polling.StopWorker(shell().PlaybackTime());
}

void TMnemo::SetPlayback(bool on)
{
    const TDateTime time = shell().PlaybackTime();
    if (on) {
        // Live groups are stopped before a worker is made, so the records have one writer at a
        // time. Pending new-data marks go too, or the next tick could pass live values off as
        // replayed ones.
        m_polling.StopGroup(true);
        m_polling.StopGroup(false);
        m_polling.ClearNewData();
        // A second call with on set keeps the running worker and only moves its time.
        if (!InPlayback() && m_env.PlaybackWorkers)
            m_polling.SetWorker(m_env.PlaybackWorkers(*this));
        if (TPlaybackWorker *w = m_polling.Worker())
            w->SetTime(time);
    } else {
        // The way back in reverse: worker ended, records marked unpolled so that replayed values
        // do not pass for live ones, new data flagged for both groups so that objects redraw, and
        // only then the groups started.
        stopPlaybackWorker();
        m_polling.MarkRecordsUnpolled();
        m_polling.SetNewData(true);
        m_polling.SetNewData(false);
        m_polling.StartGroups();
    }
    UpdateAlarms();
    for (const auto &item : m_doc.Objects())
        if (IMOPlayback *p = item->Intf().Playback) {
            // The mode is announced before the time, so an object already knows that playback is
            // on when the time arrives.
            p->PlaybackModeChanged(on);
            p->PlaybackDateTimeChanged(time);
        }
}

void TMnemo::SetPlaybackTime(TDateTime time)
{
    TPlaybackWorker *worker = m_polling.Worker();
    // Without a worker there is no playback, and the time is ignored.
    if (!worker)
        return;
    worker->SetTime(time);
    for (const auto &item : m_doc.Objects())
        if (IMOPlayback *p = item->Intf().Playback)
            p->PlaybackDateTimeChanged(time);
}

// --- view ---------------------------------------------------------------------

bool TMnemo::LoadBackground()
{
    TMnemoShell &sh = shell();
    sh.ShowStatusInfo(QStringLiteral("фон..."));
    // A mnemo without a background file counts as success and leaves m_picture null. ShowMnemo
    // does not look at the result, so a missing picture is reported but does not fail the load.
    bool ok = true;
    try {
        m_picture = QImage();
        const TMnemoHeader &h = Header();
        if (!h.BkFileName.isEmpty()) {
            const QString folder = mnxml::EntryIgnoringCase(
                mnxml::EntryIgnoringCase(sh.Options().ProjectFolder, QStringLiteral("Scopix")),
                QStringLiteral("Backgrounds"));
            QString name = h.BkFileName;
            // Names may be stored with backslashes: "Plant\main.png" becomes "Plant/main.png",
            // which opens on every platform.
            name.replace(QLatin1Char('\\'), QLatin1Char('/'));
            const QString path = folder + QLatin1Char('/') + name;
            QImage picture;
            if (!picture.load(path))
                throw TMnemoError(QStringLiteral("Не удалось прочитать файл \"") + path +
                                  QStringLiteral("\""));
            m_picture = picture.convertToFormat(QImage::Format_RGB32);
        }
        // Tiles are laid once here, at the unscaled mnemo size, so zooming scales a finished
        // picture instead of tiling again.
        if (h.TileBk && !m_picture.isNull())
            m_picture = TileBackground(QSize(h.Width, h.Height),
                                       sx::ColorFromWin(quint32(h.BkColor)), m_picture);
    } catch (const std::exception &e) {
        scopix::ShowError(QStringLiteral("Ошибка при загрузке фонового изображения (") +
                          exceptionMessage(e) + QStringLiteral(")"));
        m_picture = QImage();
        ok = false;
    }
    sh.ShowStatusInfo(QString());
    return ok;
}

// Draws the background for the current scale and also resizes the panel and the design panel to
// match. Callers rely on it for the size, not just for the image.
bool TMnemo::RenderBackground()
{
    BusyScope busy(shell());
    try {
        const TMnemoHeader &h = Header();
        const scopix::TSettings &set = scopix::Settings();
        m_backBuffer = QImage();
        TBackgroundLook look;
        look.Mnemo = QSize(h.Width, h.Height);
        look.Scale = m_scale > 0 ? m_scale : 1;
        look.Color = sx::ColorFromWin(quint32(h.BkColor));
        // The picture counts only while the header names a file, so one left in m_picture is not
        // drawn after the name is removed.
        if (!h.BkFileName.isEmpty())
            look.Picture = m_picture;
        look.Stretch = h.StretchBk;
        look.Grid = m_loadedMode && set.DisplayGrid;
        look.GridX = set.GridSizeX;
        look.GridY = set.GridSizeY;
        const QSize size = ScaledMnemoSize(look.Mnemo, look.Scale);
        resize(size);
        shell().ResizeDesignPanel(size);
        // A plain colour is painted straight from the header.
        if (BackgroundNeedsBuffer(look))
            m_backBuffer = RenderBackgroundImage(look);
        return true;
    } catch (const std::exception &e) {
        scopix::ShowError(exceptionMessage(e));
        return false;
    }
}

bool TMnemo::RefreshBackground()
{
    // If the picture cannot be loaded, rendering is skipped and the earlier buffer stays on
    // screen.
    const bool ok = LoadBackground() && RenderBackground();
    update();
    return ok;
}

void TMnemo::paintEvent(QPaintEvent *event)
{
    // Set by ZoomAt while size, buffer and positions do not match each other yet.
    if (m_paintSuspended)
        return;
    // Exceptions must not pass through Qt's event dispatch, so they end here.
    sx::Guarded([&] {
        QPainter p(this);
        if (m_backBuffer.isNull())
            p.fillRect(event->rect(), sx::ColorFromWin(quint32(Header().BkColor)));
        else
            p.drawImage(event->rect(), m_backBuffer, event->rect());
    });
}

void TMnemo::SetScale(double scale)
{
    int cw = width(), ch = height();
    if (QScrollArea *box = shell().ScrollBox()) {
        cw = box->viewport()->width();
        ch = box->viewport()->height();
    }
    // Zooms about the middle of the part in view. With a viewport 800 wide and a mnemo 600 wide, x
    // is 300, not 400, which would lie off the mnemo's centre.
    ZoomAt(std::min(cw, width()) / 2, std::min(ch, height()) / 2, false, scale);
}

void TMnemo::placeObjects()
{
    const double s = m_scale;
    for (auto it = m_doc.Objects().rbegin(); it != m_doc.Objects().rend(); ++it) {
        TMnemoItem &item = **it;
        const QRectF b = item.Bounds();
        // Computed from the unscaled bounds each time, so rounding errors do not add up over many
        // zooms. Halves go to the even number: left 101 at scale 0.5 is 50.5 and lands at 50.
        item.Control()->move(sx::RoundHalfEven(b.left() * s), sx::RoundHalfEven(b.top() * s));
        item.SetScale(s);
    }
}

// Changes the scale and brings the given point to the middle of the box. The current mnemo is
// hidden with painting suspended meanwhile, so no half-placed state shows; another mnemo is only
// rescaled.
void TMnemo::ZoomAt(int x, int y, bool noUpperLimit, double scale)
{
    TMnemoShell &sh = shell();
    BusyScope busy(sh);
    const bool current = sh.IsCurrent(this);
    QScrollArea *box = sh.ScrollBox();
    const double old = m_scale;
    QPointF centre;
    if (current) {
        m_paintSuspended = true;
        sh.ShowStatusInfo(QStringLiteral("масшт"));
        const double from = old > 0 ? old : 1;
        const QPoint scroll =
            box ? QPoint(box->horizontalScrollBar()->value(), box->verticalScrollBar()->value())
                : QPoint();
        // The point in unscaled mnemo units. With x 400, scroll 200 and scale 1 it is 600; at
        // scale 2 in a viewport 800 wide, the bar below is set to 600 * 2 - 400 = 800.
        centre = QPointF(sx::RoundHalfEven((x + scroll.x()) / from),
                         sx::RoundHalfEven((y + scroll.y()) / from));
        if (sh.AdjustMode())
            sh.ShowDesignPanel(false);
        hide();
    }

    TZoomRequest request;
    request.Scale = scale;
    request.NoUpperLimit = noUpperLimit;
    request.Mnemo = QSize(Header().Width, Header().Height);
    request.Box = box ? box->size() : request.Mnemo;
    request.PopUp = Header().PopUp;
    request.MaxScale = scopix::Settings().MaxMnemoScale;
    m_scale = ZoomScale(request);

    const auto percent = [this] {
        return QString::number(sx::RoundHalfEven(m_scale * 100)) + QStringLiteral("%");
    };
    // At an unchanged scale the buffer and positions still fit, and only the scrolling below is
    // done.
    if (m_scale != old) {
        if (RenderBackground()) {
            sh.ShowScaleLabel(percent());
            const scopix::TSettings &set = scopix::Settings();
            sh.SetDesignerGrid(set.SnapToGrid, ClampGridStep(set.GridSizeX),
                               ClampGridStep(set.GridSizeY));
            placeObjects();
        } else {
            // If rendering fails, the old scale comes back and is rendered again, so the panel
            // matches the objects, which have not been moved.
            m_scale = old;
            RenderBackground();
        }
        if (m_loadedMode) {
            sh.UpdateGroupFrame();
            sh.RefreshObjectsTree();
        }
    }

    if (current) {
        sh.ShowStatusInfo(percent());
        holdBackOffScreen();
        show();
        // The panel follows the mnemo: shown and focused once the mnemo is.
        if (sh.AdjustMode())
            sh.ShowDesignPanel(true);
        if (box) {
            const QSize client = box->viewport()->size();
            // Done after the panel has its new size and is shown, as setValue limits the value to
            // the bar's current range.
            box->verticalScrollBar()->setValue(
                sx::RoundHalfEven(centre.y() * m_scale - client.height() / 2.0));
            box->horizontalScrollBar()->setValue(
                sx::RoundHalfEven(centre.x() * m_scale - client.width() / 2.0));
        }
        m_paintSuspended = false;
        update();
    }
}

// Paints the whole panel with its objects into an image of the panel's size. The local structs
// undo their changes in reverse order: controls are held back again, then objects get AfterPrint,
// and the screen colour returns last.
void TMnemo::PaintToBitmap(QImage &target)
{
    // An empty panel still gets one pixel, as a QImage without size cannot be painted on.
    target = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    TMnemoHeader &h = Header();
    const qint32 white = 0xFFFFFF;
    const bool swap = shell().Options().ChangeBkColorToPrint && h.BkColor != white;
    const qint32 saved = h.BkColor;
    // The screen colour comes back whatever an object does while printing.
    struct Restore
    {
        TMnemo &m;
        bool swap;
        qint32 color;
        ~Restore()
        {
            if (swap) {
                m.Header().BkColor = color;
                m.RenderBackground();
            }
        }
    } restore{*this, swap, saved};
    if (swap) {
        h.BkColor = white;
        RenderBackground();
    }
    std::vector<IMOPrint *> told;
    struct After
    {
        std::vector<IMOPrint *> &told;
        ~After()
        {
            // Guarded because an exception leaving a destructor during unwinding ends the program.
            for (IMOPrint *p : told)
                sx::Guarded([&] { p->AfterPrint(); });
        }
    } after{told};
    for (const auto &item : m_doc.Objects())
        if (IMOPrint *p = item->Intf().Print) {
            // Noted before the call, so an object that throws from BeforePrint still gets its
            // AfterPrint.
            told.push_back(p);
            p->BeforePrint();
        }
    // The whole panel goes to paper, not only what the box shows.
    struct Printing
    {
        TMnemo &m;
        Printing(TMnemo &mnemo) : m(mnemo)
        {
            // Lifts the hold on off-screen controls: with the flag set, holdBack lets all of them
            // paint, and the destructor brings the hold back.
            m.m_printing = true;
            m.holdBackOffScreen();
        }
        ~Printing()
        {
            m.m_printing = false;
            m.holdBackOffScreen();
        }
    } printing{*this};
    QPainter painter(&target);
    render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
}

QRect TMnemo::VisibleArea() const
{
    // Clipped by every parent up to the window, visible or not yet.
    QRect area = rect();
    QPoint origin;
    // origin is the panel's position in the current parent, so the parent's area in panel
    // coordinates starts at -origin. A panel at -300, 0 in a viewport of 800 by 600 is limited to
    // x from 300 to 1099.
    for (const QWidget *w = this; !w->isWindow() && w->parentWidget(); w = w->parentWidget()) {
        origin += w->pos();
        area &= QRect(-origin, w->parentWidget()->size());
    }
    return area;
}

// Switches off painting for a control out of view. Adjust mode and printing let all of them paint.
// The area must be in panel coordinates, like the control's geometry.
void TMnemo::holdBack(QWidget *control, const QRect &area)
{
    const bool paints = m_loadedMode || m_printing || control->geometry().intersects(area);
    // Turning updates back on repaints the control.
    if (control->updatesEnabled() != paints)
        control->setUpdatesEnabled(paints);
}

void TMnemo::holdBackOffScreen()
{
    const QRect area = VisibleArea();
    for (const auto &item : m_doc.Objects())
        holdBack(item->Control(), area);
}

void TMnemo::watchGeometry()
{
    // Scrolling moves the box's widget, which need not be this panel.
    for (const QPointer<QWidget> &w : m_watchedAncestors)
        if (w)
            w->removeEventFilter(this);
    m_watchedAncestors.clear();
    // Goes up to and including the window, where moves stop changing what is visible of the panel.
    for (QWidget *w = parentWidget(); w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        w->installEventFilter(this);
        m_watchedAncestors.emplace_back(w);
    }
}

bool TMnemo::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
        // While hidden nothing paints, and the code that shows the panel calls holdBackOffScreen
        // itself.
        if (isHidden())
            break;
        // A moved control affects only itself; a move of the panel or an ancestor shifts the
        // visible area and thus concerns all objects.
        if (watched != this && watched->parent() == this)
            holdBack(static_cast<QWidget *>(watched), VisibleArea());
        else
            holdBackOffScreen();
        break;
    case QEvent::ParentChange:
        if (watched == this)
            watchGeometry();
        break;
    default:
        break;
    }
    // The event is only observed here and still goes on to its receiver.
    return QWidget::eventFilter(watched, event);
}

void TMnemo::mousePressEvent(QMouseEvent *event)
{
    QScrollArea *box = shell().ScrollBox();
    // Panning needs the left button and something to scroll; other presses get Qt's usual
    // handling.
    if (event->button() != Qt::LeftButton || !box ||
        !(box->horizontalScrollBar()->isVisible() || box->verticalScrollBar()->isVisible())) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Override cursors form a stack, so this one has to be matched by the restore in
    // mouseReleaseEvent.
    QApplication::setOverrideCursor(sx::ScreenCursor(sx::PanCursor));
    shell().SetPanning(true);
    m_panning = true;
    m_panPoint = event->position().toPoint();
}

void TMnemo::mouseMoveEvent(QMouseEvent *event)
{
    QScrollArea *box = shell().ScrollBox();
    if (!m_panning || !box) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPoint mouse = event->position().toPoint();
    if (QScrollBar *v = box->verticalScrollBar(); v->isVisible()) {
        // Mouse positions are relative to the panel, which moves as it scrolls. With value 100,
        // grab point 50 and mouse 40, the bar goes to 110, the panel moves up by 10 and the mouse
        // is over 50 again.
        const int wanted = v->value() + m_panPoint.y() - mouse.y();
        v->setValue(wanted);
        // Corrects for the bar's limit. If it stops at 105 instead of 110, the grab point becomes
        // 45, the spot now under the mouse, so dragging back responds at once.
        m_panPoint.ry() += v->value() - wanted;
    }
    if (QScrollBar *hbar = box->horizontalScrollBar(); hbar->isVisible()) {
        const int wanted = hbar->value() + m_panPoint.x() - mouse.x();
        hbar->setValue(wanted);
        m_panPoint.rx() += hbar->value() - wanted;
    }
}

void TMnemo::mouseReleaseEvent(QMouseEvent *event)
{
    // Only a pan begun in mousePressEvent is undone here, which keeps the cursor stack balanced.
    if (!m_panning) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_panning = false;
    shell().SetPanning(false);
    QApplication::restoreOverrideCursor();
}

// ---------------------------------------------------------------------------

int TMnemoList::AddMnemo(const QUuid &id, QWidget *parent)
{
    // Held by pointer, so a mnemo keeps its address as the vector grows. IDs are not compared: for
    // a duplicate, FindByGUID returns the entry added first.
    m_items.push_back(std::make_unique<TMnemo>(id, m_env, parent));
    return int(m_items.size()) - 1;
}

TMnemo *TMnemoList::FindByGUID(const QUuid &id) const
{
    for (const auto &m : m_items)
        if (m->ID() == id)
            return m.get();
    // Null means that no mnemo with this ID has been added; callers have to test for it.
    return nullptr;
}

} // namespace scopix
