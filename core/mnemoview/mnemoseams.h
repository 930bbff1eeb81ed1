#pragma once

// What a mnemo needs of the world around it, as small interfaces the mnemo
// owns: its placed objects and their factory (the class list and package
// loader), the main window and designer, the project options and the history
// playback worker.

#include "moiintf.h"
#include "mointerfaces.h"
#include "passprecords.h"
#include "sxdatetime.h"

#include <QDomElement>
#include <QPoint>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>

class QScrollArea;
class QWidget;
namespace scopix {

class TMnemo;

using scopix::TMOInterfaces;

// One placed object as the mnemo sees it. It owns its control: destroying the
// item frees the control and releases the class's package use.
class TMnemoItem
{
public:
    virtual ~TMnemoItem() = default;
    virtual QWidget *Control() const = 0;
    virtual const TMOInterfaces &Intf() const = 0;
    virtual QUuid ID() const = 0;
    virtual QString Name() const = 0;
    virtual void SetName(const QString &name) = 0;
    // Bounds at scale 1.
    virtual QRectF Bounds() const = 0;
    virtual void SetBounds(const QRectF &bounds) = 0;
    // Sizes the control for the scale (a scale not above 0 counts as 1).
    virtual void SetScale(double scale) = 0;
    // Appends the object's Control element; false when nothing was written.
    virtual bool SaveToXML(QDomElement parent) = 0;
    // Reads the object back from its Control element (ID and name only when
    // asked) and places it for the mnemo's scale; throws on a bad element.
    virtual void LoadFromXML(const QDomElement &control, bool readIDAndName) = 0;
    // A pasted copy takes a fresh identity.
    virtual void SetID(const QUuid &id) = 0;

    bool Marked = false;
};

// A class from the working class list, as insertion needs it.
struct TMnemoClassInfo
{
    QUuid ID;
    QString Name;      // caption, e.g. "Гистограмма"
    QString ClassName; // e.g. "TPhaseHist"
    QString PackageFile;
};

// Creates placed objects: the class list and package loader behind them.
class TMnemoObjectFactory
{
public:
    virtual ~TMnemoObjectFactory() = default;
    // Before the first object of a file: the class name counters start again.
    virtual void BeginLoad() {}
    // An object read from its stored Control element, its control a child of
    // mnemo placed for mnemo's scale. Throws (TMnemoError or std::exception) with
    // the user's text when the class or its package is missing.
    virtual std::unique_ptr<TMnemoItem> LoadObject(const QDomElement &control, int index,
                                                   TMnemo &mnemo) = 0;
    // Takes one use of the class's package; false when it cannot be loaded.
    virtual bool AcquirePackage(const TMnemoClassInfo &cls) = 0;
    virtual void ReleasePackage(const TMnemoClassInfo &cls) = 0;
    // A new object of the class whose package use was taken by AcquirePackage;
    // that use passes to the object. Throws when the control cannot be made.
    virtual std::unique_ptr<TMnemoItem> CreateObject(const TMnemoClassInfo &cls, TMnemo &mnemo) = 0;
};

// Options of the open project that the mnemo reads.
struct TMnemoProjectOptions
{
    QString ProjectFolder; // the folder of the project file
    int PollingPeriod = 500;
    bool DefaultBestFit = false;
    bool ChangeBkColorToPrint = false;
};

// The main window, the designer and the trees, as far as a mnemo reaches them.
// The program implements every call; tests derive from TNullMnemoShell.
class TMnemoShell
{
public:
    enum class ModeGlyph { Busy, Run, Adjust, Error };

    virtual ~TMnemoShell() = default;

    virtual TMnemoProjectOptions Options() const = 0;
    // The process-wide adjust-mode flag.
    virtual bool AdjustMode() const = 0;
    virtual bool IsCurrent(const TMnemo *mnemo) const = 0;
    // The scroll box holding the current mnemo; nullptr when there is none.
    virtual QScrollArea *ScrollBox() const = 0;

    virtual void ShowStatus(const QString &text) = 0;
    // Short progress texts of loading and zoom, beside the status text.
    virtual void ShowStatusInfo(const QString &text) = 0;
    virtual void ShowModeGlyph(ModeGlyph glyph) = 0;
    virtual void BeginBusy() = 0;
    virtual void EndBusy() = 0;
    virtual void ShowScaleLabel(const QString &text) = 0;
    virtual void SetZoomMenu(bool on) = 0;
    virtual void SetPanning(bool on) = 0;

    // Designer: given the mnemo (on) or nullptr (off).
    virtual void SetDesignerMnemo(TMnemo *mnemo) = 0;
    virtual void SetDesignerGrid(bool snap, int stepX, int stepY) = 0;
    virtual void ResizeDesignPanel(const QSize &size) = 0;
    // Hidden while a zoom rearranges the mnemo; shown again with the focus.
    virtual void ShowDesignPanel(bool visible) = 0;
    virtual void ClearSelection() = 0;
    virtual void Select(QWidget *control) = 0;
    virtual void UpdateGroupFrame() = 0;
    virtual void RefreshObjectsTree() = 0;
    // The property dialog of a new object at a screen point; true when applied.
    virtual bool ShowNewObjectEditWindow(IMOAdjust *adjust, const QPoint &screen) = 0;

    virtual void ClosePasspInfoWindow() = 0;
    // The mnemo's load errors, each once; the mnemo forgets them afterwards.
    virtual void ShowLoadErrors(const TMnemo &mnemo, const QStringList &errors) = 0;
    // A mnemo file was written: the mnemo list is to be written again.
    virtual void MnemoListChanged() = 0;
    // The view settings' Mnemos element, created when missing; null when there
    // are no view settings.
    virtual QDomElement MnemosSettingsNode() = 0;
    // The alarm provider's state routine.
    virtual TGetAlarmFunc AlarmRoutine() const = 0;
    virtual TDateTime PlaybackTime() const = 0;
};

// Harmless answers for tests, which override what they look at.
class TNullMnemoShell : public TMnemoShell
{
public:
    TMnemoProjectOptions Options() const override { return {}; }
    bool AdjustMode() const override { return false; }
    bool IsCurrent(const TMnemo *) const override { return false; }
    QScrollArea *ScrollBox() const override { return nullptr; }
    void ShowStatus(const QString &) override {}
    void ShowStatusInfo(const QString &) override {}
    void ShowModeGlyph(ModeGlyph) override {}
    void BeginBusy() override {}
    void EndBusy() override {}
    void ShowScaleLabel(const QString &) override {}
    void SetZoomMenu(bool) override {}
    void SetPanning(bool) override {}
    void SetDesignerMnemo(TMnemo *) override {}
    void SetDesignerGrid(bool, int, int) override {}
    void ResizeDesignPanel(const QSize &) override {}
    void ShowDesignPanel(bool) override {}
    void ClearSelection() override {}
    void Select(QWidget *) override {}
    void UpdateGroupFrame() override {}
    void RefreshObjectsTree() override {}
    bool ShowNewObjectEditWindow(IMOAdjust *adjust, const QPoint &screen) override
    {
        return adjust->ShowEditWindow(true, screen.x(), screen.y());
    }
    void ClosePasspInfoWindow() override {}
    void ShowLoadErrors(const TMnemo &, const QStringList &) override {}
    void MnemoListChanged() override {}
    QDomElement MnemosSettingsNode() override { return {}; }
    TGetAlarmFunc AlarmRoutine() const override
    {
        return [](const TPasspHead &, TAlarmState &) { return false; };
    }
    TDateTime PlaybackTime() const override { return 0; }
};

// The history playback worker of one mnemo. Its thread never touches the
// mnemo: the values of each pass are copied into the records, and the
// new-data flags set, on the main thread.
//
// Ownership: the mnemo creates the worker and is its only owner. Whatever ends
// playback, frees the records (entering adjust mode, unloading) or destroys
// the mnemo first calls Terminate(), SetTime() to wake it, and Wait(), and only
// then frees the worker and afterwards the records. So a worker may rely on
// every record it was given staying valid while it exists; what it had queued
// for the main thread is dropped with it.
class TPlaybackWorker
{
public:
    virtual ~TPlaybackWorker() = default;
    virtual void SetTime(TDateTime time) = 0;
    virtual void Terminate() = 0;
    // Returns once the worker's thread has ended.
    virtual void Wait() = 0;
};
using TPlaybackWorkerFactory = std::function<std::unique_ptr<TPlaybackWorker>(TMnemo &)>;

} // namespace scopix
