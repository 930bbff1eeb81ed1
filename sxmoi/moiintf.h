#pragma once

// The sixteen interfaces a mnemo-object control may implement, in any
// combination. The host asks a control for each once, right after creating it
// (MOInterfaceQueryOrder), and keeps the answers for the object's life.

#include "passprecords.h"
#include "sxdatetime.h"
#include "sxintf.h"

#include <QByteArray>
#include <QDomElement>
#include <QString>

#include <array>
#include <functional>

class TMOPropList;

// Host callbacks handed to objects. They are valid only during the call that
// passes them unless a method says otherwise.

// Registers one passport for polling; the record, or nullptr when that fails.
using TAddPasspFunc = std::function<TPassp *(const TPasspHead &Head, TPasGroup Group)>;
// Copies the 24 bytes of record P into Passp; false when P is no record of this mnemo.
using TGetPasspFunc = std::function<bool(const TPassp *P, TPassp &Passp)>;
// Status text of record P.
using TGetPasspErrorTextFunc = std::function<QString(const TPassp *P)>;
// Alarm state of a passport from the alarm provider.
using TGetAlarmFunc = std::function<bool(const TPasspHead &Head, TAlarmState &State)>;
// A handler without arguments (the host's bounds-changed handler).
using TNotifyProc = std::function<void()>;

class IMOResize : public IInterface
{
public:
    static constexpr QUuid IID = sx::Guid("{A5B9288F-2396-4BAE-8679-E3B30F700C39}");
    virtual void BaseSizeChanged(int Height, int Width) = 0;
    virtual void ScaleChanged(double Scale) = 0;

protected:
    ~IMOResize() = default;
};

class IMOAdjust : public IInterface
{
public:
    static constexpr QUuid IID = sx::Guid("{A984E67A-8EB7-4642-9FD5-CB227C6E3643}");
    virtual void SetAdjustMode() = 0;
    // Shows the object's property dialog at screen point (X, Y); true when applied.
    virtual bool ShowEditWindow(bool IsNew, int X, int Y) = 0;
    virtual void SetWorkMode() = 0;

protected:
    ~IMOAdjust() = default;
};

class IMOScale : public IInterface
{
public:
    static constexpr QUuid IID = sx::Guid("{82600665-608E-4453-B28B-2D9D6BE76FA2}");
    virtual void ApplyScale(double Scale) = 0;

protected:
    ~IMOScale() = default;
};

class IMOProperties : public IInterface
{
public:
    static constexpr QUuid IID = sx::Guid("{45E8C2F7-2812-4C4E-8F76-819AA58DA958}");
    // Appends the properties the multi-object dialog may edit.
    virtual void GetPublishedMOPropList(TMOPropList &List) = 0;
    // Appends the properties stored in the object's XML element.
    virtual void GetStoredMOPropList(TMOPropList &List) = 0;
    virtual void AfterRestoreProperties(bool Edited) = 0;

protected:
    ~IMOProperties() = default;
};

class IMOProperties_ : public IInterface
{
public:
    static constexpr QUuid IID = sx::Guid("{C13E2C83-77AF-4675-A01F-300EA371794C}");
    virtual void BeforeRestoreProperties() = 0;

protected:
    ~IMOProperties_() = default;
};

class IMOSaveRestore : public IInterface
{
public:
    static constexpr QUuid IID = sx::Guid("{A9A8B7AE-6D84-4F17-AE68-CCED8D089381}");
    // The object appends its binary data to Stream.
    virtual void GetControlData(QByteArray &Stream) = 0;
    // Stream holds the data from its start.
    virtual void SetControlData(const QByteArray &Stream) = 0;

protected:
    ~IMOSaveRestore() = default;
};

class IMOFormTransparency : public IInterface
{
public:
    static constexpr QUuid IID = sx::Guid("{359AA83D-2352-42D0-85FC-378296185414}");
    virtual void AlphaBlendChanged(bool AlphaBlend, std::uint8_t AlphaBlendValue) = 0;

protected:
    ~IMOFormTransparency() = default;
};

class IMOMnemoShowHide : public IInterface
{
public:
    static constexpr QUuid IID = sx::Guid("{BEFB5CCB-3A77-46CE-8ECF-3F08D739B99E}");
    virtual void MnemoShowHide(bool Visible) = 0;

protected:
    ~IMOMnemoShowHide() = default;
};

class IMOMoving : public IInterface
{
public:
    static constexpr QUuid IID = sx::Guid("{8460F3EE-5048-425D-98B5-DBF6D7F565A4}");
    // The object keeps Handler and calls it when it changes its own bounds.
    virtual void MovingObject(TNotifyProc Handler) = 0;

protected:
    ~IMOMoving() = default;
};

class IMOPassp : public IInterface
{
public:
    static constexpr QUuid IID = sx::Guid("{F36A25C1-3775-49D1-BF4A-C4ACA3F7F2E8}");
    // The object calls AddProc once per passport it shows and keeps the records.
    virtual void AddAllPasspsToGroups(const TAddPasspFunc &AddProc) = 0;
    // New values arrived in Group (1 fast, 0 normal). Every object gets it,
    // on screen or not, and keeps its state and hint current. In work mode
    // the mnemo turns updates off (QWidget::setUpdatesEnabled) for a control
    // that lies outside the visible part of the scroll box, so its update()
    // costs nothing there; turning them back on when it comes into view
    // repaints it. A control therefore just calls update() when its look
    // changes, never sets updatesEnabled itself and never paints from
    // anything but paintEvent.
    virtual void PasspsChanged(TPasGroup Group, const TGetPasspFunc &GetPassp,
                               const TGetPasspErrorTextFunc &GetErrorText) = 0;

protected:
    ~IMOPassp() = default;
};

class IMOXMLSaveRestore : public IInterface
{
public:
    static constexpr QUuid IID = sx::Guid("{DC8C8EB3-5531-44C4-8007-5001D87F1789}");
    // Node is the object's ControlXML element.
    virtual void GetXMLControlData(QDomElement &Node) = 0;
    virtual void SetXMLControlData(QDomElement &Node) = 0;

protected:
    ~IMOXMLSaveRestore() = default;
};

class IMOChangePassp : public IInterface
{
public:
    static constexpr QUuid IID = sx::Guid("{6CEF1E77-528E-4509-BC15-318D6493DBA9}");
    // The object's main passport head, or nullptr when it has none.
    virtual PPasspHead GetPassp() = 0;
    virtual bool SetPassp(const TPasspHead &Head, std::uint8_t ValueType) = 0;

protected:
    ~IMOChangePassp() = default;
};

class IMOPollingGroupsControl : public IInterface
{
public:
    static constexpr QUuid IID = sx::Guid("{9833D2DD-AE5F-47F5-8262-D039D269A9B8}");
    virtual bool CanStopPollingGroup(bool Fast) = 0;

protected:
    ~IMOPollingGroupsControl() = default;
};

class IMOAlarms : public IInterface
{
public:
    static constexpr QUuid IID = sx::Guid("{68781315-BDB6-4E09-9593-F5162F010FB2}");
    virtual void CheckAlarms(const TGetAlarmFunc &GetAlarm) = 0;

protected:
    ~IMOAlarms() = default;
};

class IMOPrint : public IInterface
{
public:
    static constexpr QUuid IID = sx::Guid("{B66EDE99-7716-427B-A0C6-4EFAA1C130ED}");
    virtual void BeforePrint() = 0;
    virtual void AfterPrint() = 0;

protected:
    ~IMOPrint() = default;
};

class IMOPlayback : public IInterface
{
public:
    static constexpr QUuid IID = sx::Guid("{3D0B06B9-7086-4070-8300-E0A1B2FB1DE4}");
    virtual void PlaybackModeChanged(bool Playback) = 0;
    virtual void PlaybackDateTimeChanged(TDateTime DateTime) = 0;

protected:
    ~IMOPlayback() = default;
};

// The order in which the host asks a new control for its interfaces.
inline constexpr std::array<QUuid, 16> MOInterfaceQueryOrder = {
    IMOResize::IID,
    IMOAdjust::IID,
    IMOScale::IID,
    IMOProperties::IID,
    IMOProperties_::IID,
    IMOSaveRestore::IID,
    IMOFormTransparency::IID,
    IMOMnemoShowHide::IID,
    IMOMoving::IID,
    IMOPassp::IID,
    IMOXMLSaveRestore::IID,
    IMOChangePassp::IID,
    IMOPollingGroupsControl::IID,
    IMOAlarms::IID,
    IMOPrint::IID,
    IMOPlayback::IID,
};
