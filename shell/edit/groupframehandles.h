#pragma once

// The group frame on screen: eight small handles in the scroll box's client
// area and, while one is dragged, a rubber band of four white strips on the
// mnemo. The widgets only feed the frame maths (groupframe.h) and hand a
// finished drag to FinishFrameDrag.

#include "editseams.h"
#include "groupframe.h"

#include <QPointer>
#include <QWidget>

#include <array>

namespace scopix::edit {

// One handle: a white square with a black outline that carries its Tag.
class TFrameHandle : public QWidget
{
    Q_OBJECT
public:
    TFrameHandle(int tag, QWidget *parent);
    int Tag() const { return m_tag; }

signals:
    void pressed(TFrameHandle *handle, const QPoint &point);
    void moved(TFrameHandle *handle, const QPoint &point, bool alt);
    void released(TFrameHandle *handle);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int m_tag;
};

class TGroupFrame : public QObject
{
    Q_OBJECT
public:
    // The handles become children of clientArea (the scroll box's viewport).
    TGroupFrame(TEditHost &host, QWidget *clientArea);
    ~TGroupFrame() override;

    // The frame of the selection and the handles placed for the scroll
    // position; all hidden without a mnemo in adjust mode.
    void Update();
    const TFrame &Frame() const { return m_frame; }
    TFrameHandle *Handle(int tag) const { return m_handles.at(std::size_t(tag - 1)); }

    // The drag of a handle; a second press during a drag is ignored.
    void HandleMouseDown(int tag, const QPoint &point);
    void HandleMouseMove(const QPoint &point, bool alt);
    // cancel: Escape; nothing changes. The band goes in every case.
    void HandleMouseUp(bool cancel);
    bool Dragging() const { return m_dragging; }
    const TFrame &NewFrame() const { return m_new; }
    // The band's strips while a drag lasts, else none.
    QList<QWidget *> Band() const;

private:
    void PlaceBand();
    void FreeBand();

    TEditHost &m_host;
    std::array<TFrameHandle *, 8> m_handles{};
    TFrame m_frame = OffScreenFrame;
    bool m_dragging = false;
    int m_tag = 0;
    QPoint m_start;
    QRect m_panel;
    TFrame m_new;
    std::array<QPointer<QWidget>, 4> m_band;
};

} // namespace scopix::edit
