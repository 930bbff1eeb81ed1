#pragma once

// A mnemo at run time: a panel holding its placed objects and groups, loaded
// on demand from its file, polled through two polling groups whose new values
// a 10 ms timer hands to the objects, switched between run and adjust mode,
// and drawn from a back buffer with zoom and panning.

#include "mnemodocument.h"
#include "mnemofile.h"
#include "mnemopolling.h"
#include "mnemoseams.h"
#include "undolist.h"

#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace scopix {

class TPollingGroupList;

// How long after a mnemo file is read its parsed tree is freed and the freed
// memory goes back to the system.
constexpr int MemoryTrimDelay = 1000;

// Which mnemo of a project is reading its objects right now: set for the
// whole object loop of loading (creation, passport registration, mode calls).
struct TMnemoLoadMark
{
    TMnemo *Mnemo = nullptr;
};

// What every mnemo of a project shares.
struct TMnemoEnv
{
    TMnemoShell *Shell = nullptr;           // required
    TMnemoObjectFactory *Factory = nullptr; // required to load or insert
    TPollingGroupList *Polling = nullptr;   // nullptr: the program's list
    TPlaybackWorkerFactory PlaybackWorkers;
    TMnemoLoadMark *LoadMark = nullptr; // nullptr: nobody asks
};

class TMnemo : public QWidget
{
    Q_OBJECT
public:
    TMnemo(const QUuid &id, TMnemoEnv env, QWidget *parent = nullptr);
    ~TMnemo() override;

    // <project folder>/Scopix/Mnemos/<GUID>.xml
    QString FileName() const { return m_doc.FileName(); }
    void SetFileName(const QString &fileName) { m_doc.SetFileName(fileName); }

    // The document: what editing works on.
    TMnemoDocument &Document() { return m_doc; }
    TMnemoFileData &Data() { return m_doc.Data(); }
    const TMnemoHeader &Header() const { return m_doc.Data().Header; }
    TMnemoHeader &Header() { return m_doc.Data().Header; }
    QUuid ID() const { return m_doc.ID(); }
    QStringList &LoadErrors() { return m_doc.Data().LoadErrors; }
    TUndoList &UndoList() { return m_doc.UndoList(); }
    TMOGroupList &Groups() { return m_doc.Data().Groups; }

    double Scale() const { return m_scale; }
    int LoadAge() const { return m_loadAge; }
    void SetLoadAge(int age) { m_loadAge = age; }
    bool Loaded() const { return m_loadAge > 0; }
    bool Modified() const { return m_doc.Modified(); }
    void SetModified(bool on) { m_doc.SetModified(on); }
    bool LoadedMode() const { return m_loadedMode; }

    int ObjectCount() const { return m_doc.ObjectCount(); }
    TMnemoItem *Object(int index) const { return m_doc.Object(index); }
    TMnemoItem *ObjectByControl(const QWidget *control) const
    {
        return m_doc.ObjectByControl(control);
    }
    TMnemoItem *ObjectByID(const QUuid &id) const { return m_doc.ObjectByID(id); }
    // The one way an object leaves the mnemo: out of its groups, the polling
    // subscribers and the lists, then freed with its control.
    void RemoveObject(TMnemoItem *item);

    // Life cycle.
    bool ShowMnemo(bool hidden = false);
    void HideMnemo();
    void UnloadMnemo();
    bool SetAdjustMode(bool adjust);
    bool InsertMnemoObject(const TMnemoClassInfo &cls, int x, int y);
    // The control of the object being inserted while its first dialog runs:
    // selected, though not listed yet.
    const QWidget *NewControl() const { return m_newControl; }
    void MakeObjectCaption(TMnemoItem &item, const QString &classCaption);
    void MakeObjectName(QWidget *control, const QString &className);
    // The whole file; the mnemo list is marked changed.
    bool SaveMnemo();
    // Header and passport list only (into a new file when newFile); the mnemo
    // list is marked changed.
    bool SaveHeader(bool newFile);
    void ShowLoadErrors();

    // Passports and polling.
    TPassp *RegisterPassp(const TPasspHead &head, bool fast);
    bool GetPasspValue(const TPassp *record, TPassp &destination) const;
    QString GetPasspErrorText(const TPassp *record) const;
    TPassp *CollectParamAddr(const TPasspHead &head);
    void RebuildParamList();
    void UpdateAlarms();
    // One tick of the refresh timer.
    void RefreshTick();
    bool RefreshTimerActive() const { return m_polling.RefreshActive(); }
    int NormalGroup() const { return m_polling.Handle(false); }
    int FastGroup() const { return m_polling.Handle(true); }
    int RecordCount() const { return m_polling.RecordCount(); }
    const std::vector<TMnemoItem *> &Subscribers(bool fast) const
    {
        return m_polling.Subscribers(fast);
    }
    // The polling groups' after-poll callback, and the playback worker's way in.
    void SetNewData(bool fast) { m_polling.SetNewData(fast); }
    bool NewData(bool fast) const { return m_polling.NewData(fast); }
    TMnemoPolling &Polling() { return m_polling; }

    // Playback.
    void SetPlayback(bool on);
    void SetPlaybackTime(TDateTime time);
    bool InPlayback() const { return m_polling.Worker() != nullptr; }
    // Every record in registration order, for the playback worker.
    std::vector<TPassp *> Records() const;

    // View.
    bool LoadBackground();
    bool RenderBackground();
    bool RefreshBackground();
    void SetScale(double scale);
    void ZoomAt(int x, int y, bool noUpperLimit, double scale);
    void PaintToBitmap(QImage &target);
    const QImage &BackBuffer() const { return m_backBuffer; }
    const QImage &BackgroundPicture() const { return m_picture; }
    bool PaintingSuspended() const { return m_paintSuspended; }
    // The part of the panel its scroll box shows, in panel coordinates.
    QRect VisibleArea() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // The document's object loader: one object from its element.
    void loadObject(const QDomElement &control, int index);
    // The panel's stacking order of the objects, bottom-most first.
    std::vector<TMnemoItem *> stackingOrder() const;

    TPollingGroupList &polling() const;
    TMnemoShell &shell() const { return *m_env.Shell; }
    void registerObjectPassports(TMnemoItem &item);
    void bindGroups();
    void applyGroupVisibility(bool adjust);
    // Records freed and the groups' records with them.
    void freeRecords();
    // Polling groups freed, subscribers and records dropped.
    void releasePolling();
    void stopPlaybackWorker();
    QDomElement viewSettingsElement(bool create);
    void placeObjects();
    // In work mode a control outside the visible area has its updates held
    // back, so an object repainting itself from PasspsChanged costs nothing
    // there; in adjust mode and while printing every control paints.
    void holdBackOffScreen();
    void holdBack(QWidget *control, const QRect &area);
    void watchGeometry();

    TMnemoEnv m_env;
    TMnemoDocument m_doc;

    double m_scale = -1;
    int m_loadAge = -1;
    bool m_loadedMode = false;
    QPointer<QWidget> m_newControl;

    TMnemoPolling m_polling;

    QImage m_picture;
    QImage m_backBuffer;
    bool m_paintSuspended = false;
    bool m_fileLoading = false;
    bool m_printing = false;
    QTimer m_trimMemory;
    std::vector<QPointer<QWidget>> m_watchedAncestors;
    bool m_panning = false;
    QPoint m_panPoint;
    QPoint m_restoreScroll;
};

// All mnemos of the project; owns them.
class TMnemoList
{
public:
    explicit TMnemoList(TMnemoEnv env) : m_env(std::move(env)) {}
    int AddMnemo(const QUuid &id, QWidget *parent = nullptr);
    TMnemo *FindByGUID(const QUuid &id) const;
    TMnemo *GetItem(int index) const { return m_items.at(size_t(index)).get(); }
    int count() const { return int(m_items.size()); }
    void clear() { m_items.clear(); }

private:
    TMnemoEnv m_env;
    std::vector<std::unique_ptr<TMnemo>> m_items;
};

// Before the first window paints. A mnemo holds thousands of sibling
// controls, and for every one repainted Qt walks all the siblings above it
// to leave out what opaque ones cover; painting that part as well is the
// cheaper way. Set in the environment already, the choice stays.
void SetUpMnemoPainting();

// The one placeholder record handed out while the passport list is rebuilt.
const TPassp *ParamAddrPlaceholder();

} // namespace scopix
