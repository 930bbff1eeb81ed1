/*
 * Turns each interface call from the host into a line of text, so that a test can compare names,
 * arguments and order. Object calls go to m_calls, while the package routines write to one list
 * shared by the whole library. A few calls also keep state for later ones: MovingObject stores the
 * handler that fireMoving runs, and AddAllPasspsToGroups stores the record that PasspsChanged
 * reads. Registration hands the host the meta-object of the class.
 */
#include "probe.h"

#include "packageabi.h"
#include "sxutils.h"

namespace {

// The package routines run without a probe object, so their record lives in a function-local
// static, built on first use.
QStringList &PackageCalls()
{
    static QStringList calls;
    return calls;
}

QString B(bool v)
{
    return sx::FormatBool(v);
}

} // namespace

// The head object is a child of the widget, so Qt deletes it together with the probe. It starts
// with a defined head, which gives the host something to register before SetPassp is called.
TMOProbe::TMOProbe(QWidget *parent) : QWidget(parent), m_head(new TPasspHeadObject(this))
{
    m_head->SetHead(TPasspHead::make(0, PasspTypeAnalog, 2, 10));
}

TMOProbe::~TMOProbe() = default;

int TMOProbe::QueryInterface(const QUuid &iid, void **obj)
{
    // This list names the same sixteen interfaces as the bases of the class. An interface added
    // there must be added here too, or the query will not consider it.
    return sx::AnswerInterfaces<IMOResize, IMOAdjust, IMOScale, IMOProperties, IMOProperties_,
                                IMOSaveRestore, IMOFormTransparency, IMOMnemoShowHide, IMOMoving,
                                IMOPassp, IMOXMLSaveRestore, IMOChangePassp,
                                IMOPollingGroupsControl, IMOAlarms, IMOPrint, IMOPlayback>(
        this, iid, obj);
}

bool TMOProbe::fireMoving()
{
    // The result tells the test whether a handler was there to run. The call itself leaves no line
    // in m_calls.
    if (!m_moving)
        return false;
    m_moving();
    return true;
}

void TMOProbe::BaseSizeChanged(int Height, int Width)
{
    // Height comes before width: a height of 40 and a width of 100 give BaseSizeChanged(40,100).
    m_calls << QStringLiteral("BaseSizeChanged(%1,%2)").arg(Height).arg(Width);
}

void TMOProbe::ScaleChanged(double Scale)
{
    // FormatReal writes a point whatever the locale, so 1.5 is recorded as ScaleChanged(1.5) on
    // every machine.
    m_calls << QStringLiteral("ScaleChanged(%1)").arg(sx::FormatReal(Scale));
}

void TMOProbe::SetAdjustMode()
{
    m_calls << QStringLiteral("SetAdjustMode");
}

bool TMOProbe::ShowEditWindow(bool IsNew, int X, int Y)
{
    m_calls << QStringLiteral("ShowEditWindow(%1,%2,%3)").arg(B(IsNew)).arg(X).arg(Y);
    // No window is opened; the host is just told that the edit was accepted.
    return true;
}

void TMOProbe::SetWorkMode()
{
    m_calls << QStringLiteral("SetWorkMode");
}

void TMOProbe::ApplyScale(double Scale)
{
    m_calls << QStringLiteral("ApplyScale(%1)").arg(sx::FormatReal(Scale));
}

void TMOProbe::GetPublishedMOPropList(TMOPropList &List)
{
    m_calls << QStringLiteral("GetPublishedMOPropList");
    List.AddProp(QStringLiteral("Caption"), QStringLiteral("Подпись"));
}

void TMOProbe::GetStoredMOPropList(TMOPropList &List)
{
    m_calls << QStringLiteral("GetStoredMOPropList");
    // The stored list holds one property more than the published one, so a test can tell which of
    // the two the host used.
    List.AddProp(QStringLiteral("Caption"), QStringLiteral("Подпись"));
    List.AddProp(QStringLiteral("PasspHead"), QStringLiteral("Паспорт"));
}

void TMOProbe::AfterRestoreProperties(bool Edited)
{
    m_calls << QStringLiteral("AfterRestoreProperties(%1)").arg(B(Edited));
}

void TMOProbe::BeforeRestoreProperties()
{
    m_calls << QStringLiteral("BeforeRestoreProperties");
}

void TMOProbe::GetControlData(QByteArray &Stream)
{
    m_calls << QStringLiteral("GetControlData");
    // The bytes are appended, so whatever the host already put in the stream stays in front of
    // them.
    Stream.append("PROBE");
}

void TMOProbe::SetControlData(const QByteArray &Stream)
{
    // Hex keeps binary data readable in the log: the five bytes written by GetControlData come
    // back as 50524F4245. The data is recorded but not applied.
    m_calls << QStringLiteral("SetControlData(%1)").arg(sx::BytesToHex(Stream));
}

void TMOProbe::AlphaBlendChanged(bool AlphaBlend, std::uint8_t AlphaBlendValue)
{
    m_calls << QStringLiteral("AlphaBlendChanged(%1,%2)").arg(B(AlphaBlend)).arg(AlphaBlendValue);
}

void TMOProbe::MnemoShowHide(bool Visible)
{
    m_calls << QStringLiteral("MnemoShowHide(%1)").arg(B(Visible));
}

void TMOProbe::MovingObject(TNotifyProc Handler)
{
    m_calls << QStringLiteral("MovingObject");
    // A later handler replaces the earlier one, and an empty one makes fireMoving return false
    // again.
    m_moving = std::move(Handler);
}

void TMOProbe::AddAllPasspsToGroups(const TAddPasspFunc &AddProc)
{
    // The host's function returns the record for this head, and the pointer is kept for
    // PasspsChanged. The probe does not delete it. Without a function the pointer becomes null,
    // which also drops a record from an earlier call.
    m_record = AddProc ? AddProc(m_head->Head(), 0) : nullptr;
    m_calls << QStringLiteral("AddAllPasspsToGroups(%1)")
                   .arg(m_record ? QStringLiteral("record") : QStringLiteral("nil"));
}

void TMOProbe::PasspsChanged(TPasGroup Group, const TGetPasspFunc &GetPassp,
                             const TGetPasspErrorTextFunc &GetErrorText)
{
    QString what = QStringLiteral("nil");
    TPassp copy;
    // The text stays nil when there is no record, no getter, or the getter returns false; copy is
    // read only after it succeeds.
    if (m_record && GetPassp && GetPassp(m_record, copy)) {
        // A state above PasspStateLastValid is logged as the host's error text. If no text
        // function was given, its number is logged like that of a valid state.
        what = copy.State > PasspStateLastValid && GetErrorText ? GetErrorText(m_record)
                                                                : QString::number(copy.State);
    }
    m_calls << QStringLiteral("PasspsChanged(%1,%2)").arg(Group).arg(what);
}

void TMOProbe::GetXMLControlData(QDomElement &Node)
{
    m_calls << QStringLiteral("GetXMLControlData");
    // A DOM element has to be created by the document it will live in, so the document is taken
    // from the node.
    QDomElement e = Node.ownerDocument().createElement(QStringLiteral("Probe"));
    e.setAttribute(QStringLiteral("Value"), m_caption);
    Node.appendChild(e);
}

void TMOProbe::SetXMLControlData(QDomElement &Node)
{
    // If the Probe element is absent, the null element yields an empty attribute and the log shows
    // empty brackets. The caption is left as it was.
    const QString v = Node.firstChildElement(QStringLiteral("Probe")).attribute("Value");
    m_calls << QStringLiteral("SetXMLControlData(%1)").arg(v);
}

PPasspHead TMOProbe::GetPassp()
{
    m_calls << QStringLiteral("GetPassp");
    // The host gets the address of the live head, not a copy, so a write through it changes what
    // the PasspHead property shows.
    return m_head->HeadPtr();
}

bool TMOProbe::SetPassp(const TPasspHead &Head, std::uint8_t ValueType)
{
    m_calls << QStringLiteral("SetPassp(%1,%2)").arg(PasspHeadStr(Head)).arg(ValueType);
    // The value type is only logged; the new head is used by later AddAllPasspsToGroups and
    // CheckAlarms calls.
    m_head->SetHead(Head);
    return true;
}

bool TMOProbe::CanStopPollingGroup(bool Fast)
{
    m_calls << QStringLiteral("CanStopPollingGroup(%1)").arg(B(Fast));
    return true;
}

void TMOProbe::CheckAlarms(const TGetAlarmFunc &GetAlarm)
{
    TAlarmState st;
    // Without a function the first value is false and the other two show the initial state of st.
    const bool ok = GetAlarm && GetAlarm(m_head->Head(), st);
    m_calls << QStringLiteral("CheckAlarms(%1,%2,%3)").arg(B(ok), B(st.Active), B(st.CheckedBack));
}

void TMOProbe::BeforePrint()
{
    m_calls << QStringLiteral("BeforePrint");
}

void TMOProbe::AfterPrint()
{
    m_calls << QStringLiteral("AfterPrint");
}

void TMOProbe::PlaybackModeChanged(bool Playback)
{
    m_calls << QStringLiteral("PlaybackModeChanged(%1)").arg(B(Playback));
}

void TMOProbe::PlaybackDateTimeChanged(TDateTime DateTime)
{
    m_calls << QStringLiteral("PlaybackDateTimeChanged(%1)").arg(sx::FormatReal(DateTime));
}

SX_PACKAGE_EXPORT bool REGISTERALLMNEMOCLASSES(TRegisterMOClassFunc RegisterProc, TSXControl *Host)
{
    return sx::Guarded(false, [&] {
        // The call is recorded before RegisterProc is checked, so a registration attempt without a
        // procedure still leaves a trace.
        PackageCalls() << QStringLiteral("REGISTERALLMNEMOCLASSES(%1)")
                              .arg(Host ? QStringLiteral("host") : QStringLiteral("nil"));
        if (!RegisterProc)
            return false;
        return RegisterProc(ProbeClassID, &TMOProbe::staticMetaObject, "Probe",
                            "Records every call", nullptr, "Tests");
    });
}

SX_PACKAGE_EXPORT void INITMOBPL()
{
    sx::Guarded([] { PackageCalls() << QStringLiteral("INITMOBPL"); });
}

SX_PACKAGE_EXPORT void DEINITMOBPL()
{
    sx::Guarded([] { PackageCalls() << QStringLiteral("DEINITMOBPL"); });
}

// Test access: the calls of the three package routines, in order.
SX_PACKAGE_EXPORT const QStringList *PROBEPACKAGECALLS()
{
    // The pointer refers to the live list: calls made later show up through it, and it is valid
    // only while the library stays loaded.
    return &PackageCalls();
}
