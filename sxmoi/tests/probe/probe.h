/*
 * Declares a widget that stands in for a real mnemo object and exposes what it saw through Qt
 * properties and invokable methods. A test can therefore drive it through the meta-object alone,
 * without linking to the class. The host calls the interface methods, and the test then reads
 * Calls, clears it between steps and triggers the stored handler with fireMoving.
 */
#pragma once

// A mnemo-object control that implements all sixteen interfaces and records
// every call it receives, for testing the contract from the host's side.

#include "moiintf.h"
#include "sxclasses.h"

#include <QStringList>
#include <QWidget>

// The class ID the probe registers under.
inline constexpr QUuid ProbeClassID = sx::Guid("{5C0B1A7E-3D2F-4E61-9A8B-7C6D5E4F3A21}");

// QWidget has to stay the first base, because moc requires the QObject-derived class to come first
// in multiple inheritance.
class TMOProbe : public QWidget,
                 public TMOControlBase,
                 public IMOResize,
                 public IMOAdjust,
                 public IMOScale,
                 public IMOProperties,
                 public IMOProperties_,
                 public IMOSaveRestore,
                 public IMOFormTransparency,
                 public IMOMnemoShowHide,
                 public IMOMoving,
                 public IMOPassp,
                 public IMOXMLSaveRestore,
                 public IMOChangePassp,
                 public IMOPollingGroupsControl,
                 public IMOAlarms,
                 public IMOPrint,
                 public IMOPlayback
{
    Q_OBJECT
    Q_PROPERTY(QStringList Calls READ calls)
    Q_PROPERTY(QString Caption READ caption WRITE setCaption)
    Q_PROPERTY(TPasspHeadObject *PasspHead READ passpHead)
public:
    // Q_INVOKABLE lets QMetaObject::newInstance build the probe from its meta-object, which is all
    // that registration passes on.
    Q_INVOKABLE explicit TMOProbe(QWidget *parent = nullptr);
    ~TMOProbe() override;

    // Queries are not recorded, so they do not disturb the list of calls.
    int QueryInterface(const QUuid &iid, void **obj) override;

    // Returns a snapshot; calls that arrive later do not change a list already read.
    QStringList calls() const { return m_calls; }
    // Only the log is emptied. The head, the caption, the stored record and the handler survive.
    Q_INVOKABLE void clearCalls() { m_calls.clear(); }
    // Calls the handler that MovingObject handed over, if any.
    Q_INVOKABLE bool fireMoving();

    QString caption() const { return m_caption; }
    void setCaption(const QString &c) { m_caption = c; }
    // The property has no setter: the head is changed through the object it points to.
    TPasspHeadObject *passpHead() const { return m_head; }

    void BaseSizeChanged(int Height, int Width) override;
    void ScaleChanged(double Scale) override;
    void SetAdjustMode() override;
    bool ShowEditWindow(bool IsNew, int X, int Y) override;
    void SetWorkMode() override;
    void ApplyScale(double Scale) override;
    void GetPublishedMOPropList(TMOPropList &List) override;
    void GetStoredMOPropList(TMOPropList &List) override;
    void AfterRestoreProperties(bool Edited) override;
    void BeforeRestoreProperties() override;
    void GetControlData(QByteArray &Stream) override;
    void SetControlData(const QByteArray &Stream) override;
    void AlphaBlendChanged(bool AlphaBlend, std::uint8_t AlphaBlendValue) override;
    void MnemoShowHide(bool Visible) override;
    void MovingObject(TNotifyProc Handler) override;
    void AddAllPasspsToGroups(const TAddPasspFunc &AddProc) override;
    void PasspsChanged(TPasGroup Group, const TGetPasspFunc &GetPassp,
                       const TGetPasspErrorTextFunc &GetErrorText) override;
    void GetXMLControlData(QDomElement &Node) override;
    void SetXMLControlData(QDomElement &Node) override;
    // The pointer leads into m_head and is valid only as long as the probe exists.
    PPasspHead GetPassp() override;
    bool SetPassp(const TPasspHead &Head, std::uint8_t ValueType) override;
    bool CanStopPollingGroup(bool Fast) override;
    void CheckAlarms(const TGetAlarmFunc &GetAlarm) override;
    void BeforePrint() override;
    void AfterPrint() override;
    void PlaybackModeChanged(bool Playback) override;
    void PlaybackDateTimeChanged(TDateTime DateTime) override;

private:
    QStringList m_calls;
    QString m_caption;
    // Owned through the Qt parent link, so the destructor has nothing to delete.
    TPasspHeadObject *m_head;
    // Borrowed from the host: null until AddAllPasspsToGroups obtains a record, and the host must
    // keep it alive while it still calls PasspsChanged.
    TPassp *m_record = nullptr;
    TNotifyProc m_moving;
};
