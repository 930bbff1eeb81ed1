#pragma once

// The live preview of the 3D dialogs: draws a subtree of the dialog's own
// scene off screen on every paint and reports the mouse to the dialog.

#include "scene.h"

#include <QColor>
#include <QImage>
#include <QWidget>

#include <functional>

namespace solidfig {

class TPreviewView : public QWidget
{
    Q_OBJECT
public:
    // Delta: the mouse movement since the last event; Dragging: a button is
    // down since a press in the preview.
    using TMouseMoved = std::function<void(QPoint Delta, bool Dragging)>;

    explicit TPreviewView(QWidget *parent = nullptr);

    // What is drawn; none is owned. Without them the preview shows the background.
    void setScene(const scene3d::Scene *Scene, const scene3d::Node *From, scene3d::Camera *Camera);
    void setBackground(const QColor &Colour);
    const QColor &background() const { return m_background; }
    // The camera's scene scale for a picture of side pixels (at 96 dpi).
    void setSceneScale(std::function<float(int side)> Rule) { m_scaleRule = std::move(Rule); }

    // The side of the square picture: the smaller of width and height.
    int side() const { return std::min(width(), height()); }
    // Draws the picture now; the paint event draws through here.
    QImage renderNow();
    const QImage &lastPicture() const { return m_last; }
    const QString &lastError() const { return m_error; }

    // The size-all cursor while moving, the hand while rotating, else the default.
    void setModeCursor(bool Moving, bool Rotating);

    TMouseMoved OnMouseMoved;
    bool dragging() const { return m_dragging; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    const scene3d::Scene *m_scene = nullptr;
    const scene3d::Node *m_from = nullptr;
    scene3d::Camera *m_camera = nullptr;
    QColor m_background = Qt::black;
    std::function<float(int)> m_scaleRule;
    QImage m_last;
    QString m_error;
    bool m_dragging = false;
    QPoint m_lastPoint;
};

// Turns Node about the axes of its parent: X degrees about X, then Y about Y,
// then Z about Z.
void RotateAbsolute(scene3d::Node &Node, float X, float Y, float Z);

} // namespace solidfig
