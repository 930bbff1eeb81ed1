/*
 * Carries out the services that plug-in code asks of the host object, mostly by passing each call
 * to the open project, the host environment, the rights and journal functions or the history
 * backend. Live values take a longer path: AddPasspToGroup() creates a polling group on first use,
 * its callback raises m_newData, and the timer tick turns that flag into a notification to the
 * extensions. The write variants meet in DoWritePassport(), which checks playback and rights,
 * writes through the environment and journals the outcome. ModeChanged() and ProjectClosed()
 * release the polled records, so pointers handed out earlier are dead after them.
 */
#include "sxcontrolhost.h"

#include "alertbinding.h"
#include "errstrings.h"
#include "hooks.h"
#include "openproject.h"
#include "passpstore.h"
#include "pollinggroups.h"
#include "settings.h"
#include "sxutils.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>
#include <QWidget>

#include <algorithm>

namespace scopix {
namespace {
// Raised by DoWritePassport() around the environment's write. With pumping on, events run during
// that time, so other code can see it set through PasspWriteInProgress().
bool g_writeInProgress = false;
bool g_playbackMode = false;
T_SXControl *g_host = nullptr;

THostEnvironment &builtInEnvironment()
{
    static TNullHostEnvironment env;
    return env;
}

const QString UnknownStation = QStringLiteral("Имя станции неизвестно");
} // namespace

bool PasspWriteInProgress()
{
    return g_writeInProgress;
}

bool PlaybackMode()
{
    return g_playbackMode;
}

void SetPlaybackMode(bool on)
{
    g_playbackMode = on;
}

T_SXControl *CreateHostControl()
{
    if (!g_host) {
        LoadErrStrings();
        g_host = new T_SXControl();
    }
    return g_host;
}

void FreeHostControl()
{
    // Deleting a null pointer is a no-op, so this may be called without a host. Resetting the
    // pointer lets a later CreateHostControl() build a new object instead of returning a dangling
    // one.
    delete g_host;
    g_host = nullptr;
    ClearErrStrings();
}

T_SXControl *HostControl()
{
    return g_host;
}

QString PictureFilesFilter()
{
    // Builds the per-format entries and the joined pattern in one pass, then puts the joint entry
    // in front. With the formats bmp and png the result is "All (*.bmp;*.png)|*.bmp;*.png|BMP
    // (*.bmp)|*.bmp|PNG (*.png)|*.png".
    QStringList patterns;
    QStringList entries;
    for (const QByteArray &format : QImageReader::supportedImageFormats()) {
        const QString ext = QString::fromLatin1(format).toLower();
        const QString pattern = QStringLiteral("*.") + ext;
        patterns << pattern;
        entries << ext.toUpper() + QStringLiteral(" (") + pattern + QStringLiteral(")|") + pattern;
    }
    const QString all = patterns.join(QLatin1Char(';'));
    entries.prepend(QStringLiteral("All (") + all + QStringLiteral(")|") + all);
    return entries.join(QLatin1Char('|'));
}

using namespace scopix;

// m_env starts at the built-in environment, so the methods can use it without a null check even
// before SetEnvironment() is called. An empty library path is replaced by the default one before
// the link is built.
T_SXControl::T_SXControl(const QString &alertLinkPath, QObject *owner)
    : TSXControl(owner), m_alertLink(std::make_unique<TAlertLink>(
                             alertLinkPath.isEmpty() ? TAlertLink::DefaultPath() : alertLinkPath)),
      m_env(&builtInEnvironment())
{
    sx::AddHostInterfaces(interfaceTable(), this);
    m_pollTimer.setInterval(10);
    connect(&m_pollTimer, &QTimer::timeout, this, &T_SXControl::PollTimerTick);
    // The timer runs from the start, although no polling group exists yet. Until the group's
    // callback raises m_newData, each tick returns at its first test.
    m_pollTimer.start();
}

T_SXControl::~T_SXControl()
{
    // The group goes before the records and before the object itself: its callback captures this
    // and writes m_newData, so it must not be left able to fire on a destroyed host.
    m_pollTimer.stop();
    if (m_pollHandle >= 0) {
        // An exception leaving a destructor ends the program, so a failure to free the group is
        // swallowed and the records are still released.
        try {
            FreePollingGroup(m_pollHandle);
        } catch (...) {
        }
    }
    freeRecords();
}

int T_SXControl::QueryInterface(const QUuid &iid, void **obj)
{
    return TSXControl::QueryInterface(iid, obj);
}

void T_SXControl::SetEnvironment(THostEnvironment *env)
{
    m_env = env ? env : &builtInEnvironment();
}

void T_SXControl::freeRecords()
{
    // After this the pointers that AddPasspToGroup() returned are stale. GetPasspState() guards
    // against them by asking the set before it reads a record.
    m_records.Clear();
}

// ---- host polling group ----

PPassp T_SXControl::AddPasspToGroup(const TPasspHead &Head)
{
    if (OpenProject().AdjustMode)
        return nullptr;
    try {
        // The group is created by the first passport asked for, not by the constructor, so it
        // takes the polling period of the project open at that time. Later passports join the same
        // group.
        if (m_pollHandle < 0) {
            const int handle = CreatePollingGroup(OpenProject().Options.PollingPeriod, 0, nullptr,
                                                  [this](quintptr) { m_newData = true; });
            if (handle < 0)
                return nullptr;
            // The handle is stored before the start, so that a group whose start throws can still
            // be freed by ProjectClosed() or the destructor.
            m_pollHandle = handle;
            StartPollingGroup(m_pollHandle);
        }
        // A passport the store lacks stays in the set unpolled (state 40).
        return m_records.Register(PollingGroups(), m_pollHandle, Head).Record;
    } catch (...) {
        return nullptr;
    }
}

bool T_SXControl::GetPasspState(const TPassp *P, TPassp &Passp)
{
    // The membership test must come before the copy: P may be a pointer kept since before a mode
    // change or project close, whose record has been freed.
    if (OpenProject().AdjustMode || !P || !m_records.Contains(P))
        return false;
    Passp = *P;
    return true;
}

void T_SXControl::PollTimerTick()
{
    // However many values arrive between two ticks, the flag is simply true, so the extensions get
    // one notification for them, at most one in about 10 ms.
    if (!m_newData)
        return;
    // Cleared before the notification, so that data arriving while the extensions run raises the
    // flag again and is reported by a later tick.
    m_newData = false;
    if (OpenProject().AdjustMode)
        return;
    try {
        m_env->NotifyExtensions(7);
    } catch (...) {
    }
}

void T_SXControl::ModeChanged()
{
    if (OpenProject().AdjustMode) {
        // The order matters: polling stops and the group is emptied before the records it was
        // filling are released. The handle is kept, so leaving adjust mode restarts the same
        // group, now empty, and passports have to be added again.
        m_pollTimer.stop();
        if (m_pollHandle >= 0) {
            StopPollingGroup(m_pollHandle);
            ClearPollingGroup(m_pollHandle);
        }
        freeRecords();
    } else {
        if (m_pollHandle >= 0)
            StartPollingGroup(m_pollHandle);
        m_pollTimer.start();
    }
}

void T_SXControl::PollPeriodChanged()
{
    // No group means nothing to update, because the period is read again from the options when the
    // group is created.
    if (m_pollHandle < 0)
        return;
    try {
        SetPollingGroupInterval(m_pollHandle, OpenProject().Options.PollingPeriod);
        RefreshGroupStub(m_pollHandle);
    } catch (...) {
    }
}

void T_SXControl::ProjectClosed()
{
    if (m_pollHandle >= 0) {
        try {
            // Normally freed with every group already; harmless when it was.
            FreePollingGroup(m_pollHandle);
        } catch (...) {
        }
    }
    // Dropping the handle makes the next AddPasspToGroup() create a fresh group; with the old
    // value it would register passports in a group that no longer exists.
    m_pollHandle = -1;
    m_newData = false;
    freeRecords();
    // The mnemos and the extension package that started playback are gone; a
    // flag left set would refuse every write of the next project.
    SetPlaybackMode(false);
}

// ---- passport write ----

bool T_SXControl::DoWritePassport(PPassp Passp, QString &ErrText, bool Pump, bool RightsMode,
                                  bool SkipRights)
{
    // The refusals come before the write flag is raised and before journaling, so a refused write
    // leaves neither trace. A null passport returns false with ErrText empty, whereas the playback
    // and rights refusals fill it.
    ErrText.clear();
    if (PlaybackMode()) {
        ErrText = QStringLiteral("В режиме просмотра истории управление запрещено");
        return false;
    }
    if (!Passp)
        return false;
    // There are two cases only: a value that is not digital is checked and formatted as analog.
    const bool digit = Passp->ValueKind == PasspTypeDigit;
    if (!SkipRights && !RightsCheckAction(digit ? QStringLiteral("DC") : QStringLiteral("AC"),
                                          nullptr, RightsMode ? 0 : -1)) {
        ErrText = QStringLiteral("Аутентификация - Управление запрещено");
        return false;
    }
    // From here up to the reset there is no early return, and an exception from the environment is
    // turned into an error text, so the flag does not stay raised after a failed write.
    g_writeInProgress = true;
    // The text is taken before the write, so the journal shows the value that was asked for: "1"
    // or "0" in quotes for a digital passport, the formatted number for an analog one.
    const QString valueText =
        digit ? (Passp->digitValue() ? QStringLiteral("\"1\"") : QStringLiteral("\"0\""))
              : sx::FormatReal(Passp->analogValue());
    Passp->State = 0;
    // An empty function means that the environment gets nothing to call while waiting. With
    // pumping, events are processed during the write, so other handlers can run in the middle of
    // this method, and Passp must survive them because its Head is read afterwards.
    std::function<void()> pump;
    if (Pump)
        pump = [] { QCoreApplication::processEvents(); };
    try {
        // The returned text is the whole result: exactly "OK" is success and anything else is the
        // reason of failure. ControlTimeOut is scaled by 1000, so 5 is passed as 5000.
        ErrText = m_env->WritePasspValue(*Passp, OpenProject().Options.ControlTimeOut * 1000, pump);
    } catch (...) {
        ErrText = QStringLiteral("03h - Ошибка записи !");
    }
    g_writeInProgress = false;
    const bool ok = ErrText == QLatin1String("OK");

    TPasspInfo info;
    // When the group is not found, GetPasspInfo() still fills the names with placeholder texts, so
    // the journal texts below can be built either way.
    const bool haveInfo = GetPasspInfo(Passp->Head, &info);
    const QString quote = QStringLiteral("\"");
    const QString where = QStringLiteral(" (") + info.StationName + QLatin1Char('/') +
                          info.PasspTypeName + QLatin1Char('/') +
                          QString::number(Passp->Head.passpID()) + QLatin1Char(')');
    const QString user = RightsGetUserName();
    if (ok) {
        if (const TMnemo *current = OpenProject().Current) {
            RefreshGroupStub(current->FastGroup());
            RefreshGroupStub(current->NormalGroup());
        }
        JournalAddEvent(EventGroup(EventGroupControl),
                        QStringLiteral("В паспорт ") + quote + info.Cipher + quote +
                            QStringLiteral(" записано значение ") + valueText + where,
                        user);
    } else if (haveInfo) {
        // Failures go to the debug group, successes to the control group. This branch has names to
        // show; the next one prints the raw station, type and identifier numbers, because
        // placeholders would not tell which passport was meant.
        JournalAddEvent(EventGroup(EventGroupDebug),
                        QStringLiteral("В паспорт ") + quote + info.Cipher + quote + where +
                            QStringLiteral(" не удалось записать ") + valueText +
                            QStringLiteral(" (") + ErrText + QLatin1Char(')'),
                        user);
    } else {
        JournalAddEvent(
            EventGroup(EventGroupDebug),
            QStringLiteral("В паспорт (Станция ") + QString::number(Passp->Head.StationID) +
                QStringLiteral("/Тип ") + QString::number(Passp->Head.PasspType) +
                QStringLiteral("/Идентификатор ") + QString::number(Passp->Head.passpID()) +
                QStringLiteral(") не удалось записать ") + valueText + QStringLiteral(" (") +
                ErrText + QLatin1Char(')'),
            user);
    }
    return ok;
}

bool T_SXControl::WritePassport(PPassp Passp, QString &ErrText)
{
    // The six public variants that write differ just in the flags: the WOPM names pass false for
    // Pump, and the Mode and Skip arguments are handed on where the signature has them, otherwise
    // false is used.
    return DoWritePassport(Passp, ErrText, true, false, false);
}

bool T_SXControl::WritePasspWOPM(PPassp Passp, QString &ErrText)
{
    return DoWritePassport(Passp, ErrText, false, false, false);
}

bool T_SXControl::WritePas(PPassp Passp, QString &ErrText, bool Mode)
{
    return DoWritePassport(Passp, ErrText, true, Mode, false);
}

bool T_SXControl::WritePasWOPM(PPassp Passp, QString &ErrText, bool Mode)
{
    return DoWritePassport(Passp, ErrText, false, Mode, false);
}

bool T_SXControl::WriteP(PPassp Passp, QString &ErrText, bool Mode, bool Skip)
{
    return DoWritePassport(Passp, ErrText, true, Mode, Skip);
}

bool T_SXControl::WritePWOPM(PPassp Passp, QString &ErrText, bool Mode, bool Skip)
{
    return DoWritePassport(Passp, ErrText, false, Mode, Skip);
}

// Callers on other threads: nothing is written, and the passport store (a
// main-thread structure) is not read from here.
bool T_SXControl::WritePassportFromThread(PPassp)
{
    RefreshNowStub();
    return false;
}

bool T_SXControl::WritePasFromThread(PPassp)
{
    RefreshNowStub();
    return false;
}

bool T_SXControl::WritePFromThread(PPassp, int)
{
    RefreshNowStub();
    return false;
}

// ---- passport selection and information ----

TPasspHeadPtrList *T_SXControl::SelectPassp(std::uint8_t ValueType, const TPasspHead *Current,
                                            bool MultiSelect, int)
{
    // One list object serves SelectPassp(), SelectPassports() and GetPassportsInGroup(), so the
    // returned pointer stays owned by the host and its contents last until the next such call. A
    // cancelled selection gives an empty list, not null.
    m_selList.Clear();
    const TPasspHead current = Current ? *Current : TPasspHead();
    // A set passport of another kind can only be shown with every kind offered;
    // an empty one keeps the caller's filter.
    const std::uint8_t filter =
        (!current.isUndefined() && current.PasspType != ValueType) ? 0 : ValueType;
    // A call for analog passports with a digital one current passes filter 0; with an analog or an
    // undefined one it passes the analog type unchanged.
    QList<TPasspHead> selected;
    if (m_env->RunPasspSelection(filter, current, MultiSelect, selected))
        for (const TPasspHead &head : selected)
            m_selList.Add(head);
    return &m_selList;
}

TPasspHeadPtrList *T_SXControl::SelectPassports(std::uint8_t ValueType, const TPasspHead *Current,
                                                bool MultiSelect, int Reserved)
{
    return SelectPassp(ValueType, Current, MultiSelect, Reserved);
}

bool T_SXControl::GetPasspInfo(const TPasspHead &Head, TPasspInfo *Info)
{
    if (!Info)
        return false;
    // True means that the group was found, not the passport: an identifier missing from a known
    // group still returns true, with the type name replaced by the unknown-type text.
    TPasspStore &store = PasspStore();
    TConnectInfo *group =
        (store.exists() && Head.GroupID != 0) ? store.GetConnectInfoByID(Head.GroupID) : nullptr;
    if (!group) {
        Info->StationName = UnknownStation;
        Info->StationOSName = QStringLiteral("Имя ОС станции неизвестно");
        Info->PasspTypeName = QStringLiteral("Название типа паспорта неизвестно");
        Info->Cipher = QStringLiteral("Шифр параметра неизвестен");
        Info->GroupName = QStringLiteral("Имя группы неизвестно");
        Info->PasspName = QStringLiteral("Наименование параметра неизвестно");
        Info->Measure = QStringLiteral("Единицы измерения неизвестны");
        return false;
    }
    Info->StationName = UnknownStation;
    bool found = false;
    if (Head.PasspType == PasspTypeAnalog) {
        Info->PasspTypeName = QStringLiteral("аналоговый");
        if (const TAnalogParamInfo *p = store.GetAnalogPassp(Head.GroupID, Head.passpID())) {
            found = true;
            Info->Cipher = p->PasspCipher;
            Info->PasspName = p->PasspName;
            Info->Measure = p->Measure;
            // The limits are written for analog passports only, so for a digital one the caller's
            // structure keeps what it held.
            Info->UpBorder = p->UpBorder;
            Info->DownBorder = p->DownBorder;
            Info->PreCrashUp = p->PreCrashBorder.UpBorder;
            Info->PreCrashDown = p->PreCrashBorder.DownBorder;
            Info->CrashUp = p->CrashBorder.UpBorder;
            Info->CrashDown = p->CrashBorder.DownBorder;
        }
    } else if (Head.PasspType == PasspTypeDigit) {
        Info->PasspTypeName = QStringLiteral("дискретный");
        if (const TDigitParamInfo *p = store.GetDigitPassp(Head.GroupID, Head.passpID())) {
            found = true;
            Info->Cipher = p->PasspCipher;
            Info->PasspName = p->PasspName;
        }
    }
    if (!found)
        Info->PasspTypeName = QStringLiteral("Тип параметра не известен");
    Info->GroupName = group->Name;
    return true;
}

std::uint8_t T_SXControl::GetPasspValueType(const TPasspHead &Head)
{
    return Head.PasspType;
}

void T_SXControl::ShowPasspInfo(const TPasspHead *Head, int X, int Y)
{
    // The hide setting counts only outside adjust mode; in adjust mode the window is shown
    // regardless.
    if (!Head || (!OpenProject().AdjustMode && Settings().HidePasspInfoForm))
        return;
    m_env->ClosePasspInfoWindow();
    m_env->ShowPasspInfoWindow(*Head, X, Y);
}

void T_SXControl::ClosePasspInfo()
{
    m_env->ClosePasspInfoWindow();
}

QString T_SXControl::SelectPassportsGroup()
{
    return QString();
}

TPasspHeadPtrList *T_SXControl::GetPassportsInGroup(const QString &)
{
    m_selList.Clear();
    return &m_selList;
}

int T_SXControl::SelectFlowlet()
{
    // This and the following browsing calls have no data behind them and return fixed answers: 0,
    // an empty string or null, and 1 for the two calls that set a position.
    return 0;
}
QString T_SXControl::GetFlowletName(int)
{
    return QString();
}
int T_SXControl::SelectFlowletTU()
{
    return 0;
}
QString T_SXControl::GetFlowletTUName(int)
{
    return QString();
}
int T_SXControl::GetPasspByFullPath(const QString &, TPasspHead &)
{
    return 0;
}
QString T_SXControl::GetStringIdByFullPath(const QString &)
{
    return QString();
}
QString T_SXControl::GetFullPathByStringId(const QString &)
{
    return QString();
}
int T_SXControl::SelectTU()
{
    return 0;
}
int T_SXControl::ChangeBrowsePos(int)
{
    return 1;
}
int T_SXControl::EnumGroup(int)
{
    return 0;
}
int T_SXControl::EnumPassp(int, int)
{
    return 0;
}
QString T_SXControl::GetCurrentPoint()
{
    return QString();
}
int T_SXControl::SetBrowsePos(const QString &)
{
    return 1;
}
QString T_SXControl::GetStationName(int)
{
    return QString();
}
QString T_SXControl::GetGroupName(int)
{
    return QString();
}
void *T_SXControl::GetImageList()
{
    return nullptr;
}

// ---- error strings ----

void T_SXControl::GetPasspErrorString(const TPassp *P, QString &Text)
{
    Text = PasspErrorString(P);
}

void T_SXControl::GetShortErrorString(std::uint8_t State, QString &Text)
{
    Text = ShortErrorString(State);
}

void T_SXControl::GetLongErrorString(std::uint8_t State, QString &Text)
{
    Text = LongErrorString(State);
}

// ---- mnemos ----

bool T_SXControl::SelectMnemo(QUuid &ID)
{
    // Works on a copy, so a cancelled dialog leaves the caller's ID untouched. The font and colour
    // dialogs below keep the same rule.
    QUuid chosen = ID;
    if (!m_env->SelectMnemo(chosen))
        return false;
    ID = chosen;
    return true;
}

void T_SXControl::GetMnemoName(const QUuid &ID, QString &Name)
{
    Name = OpenProject().MnemoName(ID);
}
void T_SXControl::GetMnemoComments(const QUuid &ID, QString &Text)
{
    Text = OpenProject().MnemoComments(ID);
}
bool T_SXControl::MnemoExists(const QUuid &ID)
{
    return OpenProject().MnemoExists(ID);
}

void T_SXControl::ParentMnemoID(QWidget *Control, QUuid &ID)
{
    QWidget *parent = Control ? Control->parentWidget() : nullptr;
    ID = OpenProject().LoadedMnemoID(parent);
}

void T_SXControl::GoToMnemo(const QUuid &ID)
{
    m_env->TryShowMnemo(ID);
}
void T_SXControl::GetPrevMnemo(const QUuid &ID, QUuid &PrevID)
{
    PrevID = OpenProject().PrevMnemo(ID);
}
void T_SXControl::GetNextMnemo(const QUuid &ID, QUuid &NextID)
{
    NextID = OpenProject().NextMnemo(ID);
}

void T_SXControl::GetCurrentMnemoID(QUuid &ID)
{
    ID = OpenProject().Current ? OpenProject().Current->ID() : QUuid();
}

TParamAddrList *T_SXControl::GetMnParamAddrList(const QUuid &ID)
{
    return OpenProject().MnParamAddrList(ID);
}

bool T_SXControl::IsPopUpMnemo(const QUuid &ID)
{
    return OpenProject().IsPopUpMnemo(ID);
}
void T_SXControl::ClosePopUpMnemo(const QUuid &ID)
{
    m_env->ClosePopUpMnemo(ID);
}
void T_SXControl::CloseAllPopUpMnemosExcept(const QUuid &ID)
{
    m_env->CloseAllPopUpMnemosExcept(ID);
}
void T_SXControl::GetFullMnemoName(const QUuid &ID, QString &Name)
{
    Name = OpenProject().FullMnemoName(ID);
}
bool T_SXControl::IsMnemoVisible(const QUuid &ID)
{
    return OpenProject().IsMnemoVisible(ID);
}

bool T_SXControl::IsMnemoLoading(QWidget *Control)
{
    return OpenProject().IsLoadingControl(Control);
}

bool T_SXControl::AddMnemoLoadError(QWidget *Control, const QString &Text)
{
    return OpenProject().AddLoadError(Control, Text);
}

// A control without an entry yields a null ID rather than leaving the caller's old value in place.
void T_SXControl::GetMnemoObjectGUID(QWidget *Control, QUuid &ID)
{
    // The owning mnemo's list answers, also for a member of a hidden group.
    ID = OpenProject().ObjectGUID(Control).value_or(QUuid());
}

// ---- project, settings, windows ----

void T_SXControl::GetProjectFileName(QString &Name)
{
    Name = OpenProject().FileName;
}
void T_SXControl::GetProjectName(QString &Name)
{
    Name = OpenProject().Name;
}

void T_SXControl::GetProjectFolder(QString &Folder)
{
    Folder = OpenProject().Folder();
    // The slash lets callers append a file name directly: "/srv/plant" becomes "/srv/plant/". An
    // empty folder stays empty, since adding the slash would turn it into the file system root.
    if (!Folder.isEmpty() && !Folder.endsWith(QLatin1Char('/')))
        Folder += QLatin1Char('/');
}

TColor T_SXControl::GetAlarmColor(std::uint8_t Status)
{
    const TProjectOptions &o = OpenProject().Options;
    switch (Status) {
    case 1:
        return TColor(o.PMIColor);
    case 2:
        return TColor(o.PMAColor);
    case 3:
        return TColor(o.AMIColor);
    case 4:
        return TColor(o.AMAColor);
    default:
        return TColor(o.NormalColor); // also for codes without a colour of their own
    }
}

bool T_SXControl::GetCurrentAlphaBlend()
{
    return Settings().AlphaBlend;
}

std::uint8_t T_SXControl::GetCurrentAlphaBlendValue()
{
    // Clamped before the narrowing cast, which would wrap: 300 becomes 255 here instead of 44, and
    // -5 becomes 0 instead of 251.
    return static_cast<std::uint8_t>(std::clamp(Settings().AlphaBlendValue, 0, 255));
}

bool T_SXControl::FloatFormHasTaskbarButton()
{
    return Settings().PopUpFormHasTaskbarButton;
}
ISXDockSite *T_SXControl::GetBottomDockSite()
{
    return m_env->BottomDockSite();
}
ISXDockSite *T_SXControl::GetTopDockSite()
{
    return m_env->TopDockSite();
}
QCoreApplication *T_SXControl::GetApplication()
{
    return QCoreApplication::instance();
}

void T_SXControl::GetSettingsXMLNodeIntf(const QString &Name, QDomElement &Node)
{
    // Reset first, so that each early return below, and an exception, answers with a null element
    // that the caller can test with isNull().
    Node = QDomElement();
    try {
        QDomDocument *doc = m_env->ViewSettings();
        // A name that is no XML name would make the saved settings unreadable.
        static const QRegularExpression xmlName(QStringLiteral("^[\\p{L}_][\\p{L}\\p{N}_.\\-]*$"));
        // Refuses a name with a space or a leading digit: "Trend.View" passes, "1st" and "my view"
        // do not.
        if (!doc || !xmlName.match(Name).hasMatch())
            return;
        QDomElement root = doc->documentElement();
        if (root.isNull())
            return;
        // The element is created on first request and found again later, so a package keeps one
        // section under its name. QDomElement copies refer to the same node, so what the caller
        // changes goes straight into the settings document.
        QDomElement child = root.firstChildElement(Name);
        if (child.isNull()) {
            child = doc->createElement(Name);
            root.appendChild(child);
        }
        Node = child;
    } catch (...) {
        Node = QDomElement();
    }
}

void T_SXControl::PrintActiveMnemo()
{
    m_env->PrintActiveMnemo();
}
void T_SXControl::RebootWindows()
{
    m_env->RebootOnExit();
}
int T_SXControl::GetLocalStationID()
{
    return m_env->LocalStationID();
}
void T_SXControl::FillStationList(QStringList &List)
{
    m_env->FillStationList(List);
}
bool T_SXControl::IsAdjustMode()
{
    return OpenProject().AdjustMode;
}
void *T_SXControl::GetIBCriticalSecton()
{
    return m_env->CriticalSection();
}

// ---- shared dialogs ----

bool T_SXControl::selectFile(THostOpenDialog &dialog, QString &FileName, const QString &Filter,
                             const QString &Title, const QString &InitialDir,
                             const QString &defaultFilter, const QString &defaultTitle,
                             bool picture)
{
    // Each dialog object lives as long as the host and is refilled here. An empty filter or title
    // takes the default, so a text from an earlier call does not carry over, but an empty
    // InitialDir keeps the folder already remembered.
    dialog.Filter = Filter.isEmpty() ? defaultFilter : Filter;
    dialog.Title = Title.isEmpty() ? defaultTitle : Title;
    if (!InitialDir.isEmpty())
        dialog.InitialDir = InitialDir;
    dialog.FileName = FileName;
    if (!m_env->RunOpenDialog(dialog, picture))
        return false;
    FileName = dialog.FileName;
    // Remembers the folder of the chosen file for the next call: after "/data/pics/a.png" the
    // dialog is given "/data/pics". A cancelled dialog returns earlier, skipping this step and
    // leaving the caller's FileName alone.
    dialog.InitialDir = QFileInfo(FileName).absolutePath();
    return true;
}

bool T_SXControl::SelectFile(QString &FileName, const QString &Filter, const QString &Title,
                             const QString &InitialDir)
{
    return selectFile(m_openDialog, FileName, Filter, Title, InitialDir,
                      QStringLiteral("All (*.*)|*.*"), QStringLiteral("Выберите файл"), false);
}

bool T_SXControl::SelectImage(QString &FileName, const QString &Filter, const QString &Title,
                              const QString &InitialDir)
{
    return selectFile(m_pictureDialog, FileName, Filter, Title, InitialDir, PictureFilesFilter(),
                      QStringLiteral("Выберите изображение"), true);
}

bool T_SXControl::SelectFont(QFont &Font)
{
    QFont font = Font;
    if (!m_env->RunFontDialog(font, true))
        return false;
    Font = font;
    return true;
}

bool T_SXControl::SelectFontNoEffects(QFont &Font)
{
    QFont font = Font;
    if (!m_env->RunFontDialog(font, false))
        return false;
    Font = font;
    return true;
}

bool T_SXControl::SelectColor(TColor &Color)
{
    quint32 color = Color;
    if (!m_env->RunColorDialog(color))
        return false;
    Color = color;
    return true;
}

// ---- rights and journal ----

void T_SXControl::GardexGetUserName(QString &Name)
{
    Name = RightsGetUserName();
}
void T_SXControl::GardexGetBaseUserName(QString &Name)
{
    Name = RightsGetBaseUserName();
}
bool T_SXControl::GardexCheckAction(const QString &Action, int Mode)
{
    return RightsCheckAction(Action, this, Mode);
}
void T_SXControl::GardexSetupDialog()
{
    RightsSetupDialog();
}
bool T_SXControl::GardexRegisterAction(const QString &, const QString &)
{
    return RightsRegisterAction();
}
bool T_SXControl::GardexChangeUser()
{
    return RightsChangeUser();
}
bool T_SXControl::GardexIsActionRegistered(const QString &)
{
    return RightsIsActionRegistered();
}

int T_SXControl::AddEventToDisControlGroup(const QString &Text)
{
    return JournalAddToGroup(EventGroup(EventGroupDControl), Text);
}

int T_SXControl::AddEventToAnalogControlGroup(const QString &Text)
{
    return JournalAddToGroup(EventGroup(EventGroupAControl), Text);
}

int T_SXControl::OpenUserEventsGroup(const QString &Name, const QString &Description)
{
    return JournalRegisterGroup(Name, Name, Description);
}

int T_SXControl::AddToUserEventsGroup(int Group, const QString &Text)
{
    return JournalAddToGroup(Group, Text);
}

bool T_SXControl::ClearUserEventsGroup(int)
{
    JournalClearUserGroup();
    return true;
}

bool T_SXControl::SelectEventsGroup(int)
{
    JournalSelectGroup();
    return true;
}

int T_SXControl::AddEvent(int Group, const QString &Text, const QString &User, int A, int B)
{
    return JournalAddEvent(Group, Text, User, A, B);
}

int T_SXControl::AddAlarm(int Group, const QString &Text, const QString &User, QUuid &ID, int A,
                          int B)
{
    const int result = JournalAddAlarm(ID, Group, Text, User, A, B);
    // The caller's ID is null afterwards whatever the journal put in it, so the return value is
    // the only answer.
    ID = QUuid();
    return result;
}

int T_SXControl::AckAlarm(const QUuid &, const QString &, int A, int B)
{
    return JournalAckAlarm(A, B);
}

int T_SXControl::AddEventToDisControlGroupUsr(const QString &Text, const QString &User)
{
    return JournalAddEvent(EventGroup(EventGroupDControl), Text, User);
}

int T_SXControl::AddEventToAnalogControlGroupUsr(const QString &Text, const QString &User)
{
    return JournalAddEvent(EventGroup(EventGroupAControl), Text, User);
}

// ---- alarms, trends, playback ----

bool T_SXControl::GetAlarm(const TPasspHead &Head, TAlarmState &State)
{
    // Callers reuse one state across calls: every answer sets it.
    State = TAlarmState();
    // Playback counts as an answer: the caller gets true with a default state, where a missing
    // provider gives false.
    if (PlaybackMode())
        return true; // history shows no live alarms
    if (m_env->HasAlarmProvider() && m_env->GetAlarm(Head, State))
        return true;
    // A provider that failed may have written part of the state, so it is reset again before false
    // is returned.
    State = TAlarmState();
    return false;
}

int T_SXControl::SwitchAlarmCheckBack(const TPasspHead &Head)
{
    if (PlaybackMode() || !m_env->HasAlarmProvider())
        return 0;
    return m_env->SwitchAlarmCheckBack(Head);
}

int T_SXControl::CheckBackAlarm(const TPasspHead &Head, int Value)
{
    if (PlaybackMode() || !m_env->HasAlarmProvider())
        return 0;
    return m_env->CheckBackAlarm(Head, Value);
}

bool T_SXControl::IsMnemoAlarming(const QUuid &ID)
{
    if (PlaybackMode() || !m_env->HasAlarmProvider())
        return false;
    const TParamAddrList *list = OpenProject().MnParamAddrList(ID);
    if (!list)
        return false;
    // The first alarm that is active and not checked back settles the answer, so the loop stops
    // there. One that is active but already checked back does not count, and an empty list gives
    // false.
    for (int i = 0; i < list->Count(); ++i) {
        const TParamAddr &a = list->GetItem(i);
        TAlarmState state;
        if (m_env->GetAlarm(TPasspHead::make(a.StationID, a.PasspType, a.GroupID, a.PasspID),
                            state) &&
            state.Active && !state.CheckedBack)
            return true;
    }
    return false;
}

int T_SXControl::AlarmsSubscribe(int A, int B, int C, int D)
{
    return m_alertLink->Subscribe(A, B, C, D);
}

int T_SXControl::AlarmsAckAlarm(int A, const TSXAlarmRecord *Alarm)
{
    return m_alertLink->AckAlarm(A, Alarm);
}

int T_SXControl::AlarmsUnsubscribe(int A, int B)
{
    return m_alertLink->Unsubscribe(A, B);
}

bool T_SXControl::CanShowTrend()
{
    return m_env->CanShowTrend();
}

void T_SXControl::ShowTrend(const TPasspHead &Head, int A, int B, int C)
{
    if (m_env->CanShowTrend())
        m_env->ShowTrends(TPasspHeadArray{Head}, A, B, C);
}

void T_SXControl::ShowTrends(const TPasspHeadArray &Heads, int A, int B, int C)
{
    if (m_env->CanShowTrend())
        m_env->ShowTrends(Heads, A, B, C);
}

bool T_SXControl::IsPlaybackMode()
{
    return PlaybackMode();
}
TDateTime T_SXControl::GetPlaybackDateTime()
{
    // This is the time set by SetProgramPlaybackDateTime(). SetPlaybackDateTime() goes to the
    // current mnemo instead and does not change it.
    return m_playbackDateTime;
}

void T_SXControl::StartPlaybackMode()
{
    // Without a current mnemo neither a mnemo nor the program flag changes, so playback is not
    // switched on with nothing to play.
    if (TMnemo *current = OpenProject().Current) {
        current->SetPlayback(true);
        SetPlaybackMode(true);
    }
}

void T_SXControl::StopPlaybackMode()
{
    // Playback is the program's: a mnemo that stopped being the current one
    // while it played back would otherwise keep its polling stopped.
    if (TMnemo *current = OpenProject().Current)
        current->SetPlayback(false);
    if (TMnemoList *mnemos = OpenProject().Mnemos())
        for (int i = 0; i < mnemos->count(); ++i)
            if (mnemos->GetItem(i)->InPlayback())
                mnemos->GetItem(i)->SetPlayback(false);
    // The flag falls last, so writes stay refused until the mnemos have left playback.
    SetPlaybackMode(false);
}

void T_SXControl::SetPlaybackDateTime(TDateTime DateTime)
{
    if (TMnemo *current = OpenProject().Current)
        current->SetPlaybackTime(DateTime);
}

// ---- history database: there is none ----

int T_SXControl::AddSampleUTC(const TPasspHead &, TDateTime, double)
{
    // Calls of the sample and history interfaces that return a code answer SXNoHistoryDB and leave
    // the output arguments untouched, apart from the two that ask the backend:
    // GetDBParamsOneSampleExUTC() and GetDBParamByPasspEx().
    return SXNoHistoryDB;
}
int T_SXControl::DeleteSampleUTC(const TPasspHead &, TDateTime)
{
    return SXNoHistoryDB;
}
QString T_SXControl::SelectDB()
{
    return QString();
}
int T_SXControl::GetDBInfo(const char *, void *)
{
    return SXNoHistoryDB;
}
int T_SXControl::SelectDBParams(const char *, void *)
{
    return SXNoHistoryDB;
}
int T_SXControl::SelectDBParamsEx(const char *, void *, int)
{
    return SXNoHistoryDB;
}
int T_SXControl::GetDBParamInfo(const char *, int, void *)
{
    return SXNoHistoryDB;
}
int T_SXControl::GetDBParamsData(const char *, int, const int *, TDateTime, TDateTime, void *)
{
    return SXNoHistoryDB;
}
int T_SXControl::GetDBParamsDataUTC(const char *, int, const int *, TDateTime, TDateTime, void *)
{
    return SXNoHistoryDB;
}
int T_SXControl::GetDBParamsIntegral(const char *, int, const int *, TDateTime, TDateTime, void *)
{
    return SXNoHistoryDB;
}
int T_SXControl::GetDBParamsIntegralUTC(const char *, int, const int *, TDateTime, TDateTime,
                                        void *)
{
    return SXNoHistoryDB;
}
int T_SXControl::GetDBParamTimeStat(const char *, int, TDateTime, TDateTime, void *)
{
    return SXNoHistoryDB;
}
int T_SXControl::GetDBParamTimeStatUTC(const char *, int, TDateTime, TDateTime, void *)
{
    return SXNoHistoryDB;
}
int T_SXControl::GetDBParamDerangeStat(const char *, int, TDateTime, TDateTime, void *)
{
    return SXNoHistoryDB;
}
int T_SXControl::GetDBParamDerangeStatUTC(const char *, int, TDateTime, TDateTime, void *)
{
    return SXNoHistoryDB;
}
TDateTime T_SXControl::LocalTimeToUTC(TDateTime)
{
    return 0.0;
}
TDateTime T_SXControl::UTCToLocalTime(TDateTime)
{
    return 0.0;
}
int T_SXControl::GetDBParamByPassp(const TPasspHead &, TSXDBParam &)
{
    return SXNoHistoryDB;
}
int T_SXControl::GetDBParamsOneSample(const char *, int, const int *, TDateTime, void *)
{
    return SXNoHistoryDB;
}
int T_SXControl::GetDBParamsOneSampleUTC(const char *, int, const int *, TDateTime, void *)
{
    return SXNoHistoryDB;
}
int T_SXControl::GetDBParamsOneSampleExUTC(const char *Source, int Count, const int *IDs,
                                           TDateTime TimeUTC, int Mode, int A, int B,
                                           TSXSampleCallback Callback, void *UserData)
{
    // The pointer is loaded once, so the whole call runs on one backend even if it is replaced
    // meanwhile. No null test is needed because SetHistoryBackend() does not store null.
    return m_history.load()->GetDBParamsOneSampleExUTC(Source, Count, IDs, TimeUTC, Mode, A, B,
                                                       Callback, UserData);
}
int T_SXControl::GetDBParamsLimitedData(const char *, int, const int *, TDateTime, TDateTime, int,
                                        void *)
{
    return SXNoHistoryDB;
}
int T_SXControl::GetDBParamsLimitedDataUTC(const char *, int, const int *, TDateTime, TDateTime,
                                           int, void *)
{
    return SXNoHistoryDB;
}
int T_SXControl::GetDBParamByPasspEx(const TPasspHead &Head, TSXDBParam &Param)
{
    return m_history.load()->GetDBParamByPasspEx(Head, Param);
}

void T_SXControl::SetHistoryBackend(THistoryBackend *backend)
{
    // The replaced backend may be destroyed only when no query is still running in it, since the
    // atomic pointer protects the exchange but not the object's lifetime.
    m_history = backend ? backend : &m_noHistory;
}

} // namespace scopix
