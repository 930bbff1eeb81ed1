/*
 * Renders a subtree of a scene into a square picture and turns mouse events into movement steps
 * for a callback. The setters only store values and ask for a repaint; paintEvent then draws
 * through renderNow, which keeps the last picture and error.
 */
#include "previewview.h"

#include "renderer.h"

#include <QMouseEvent>
#include <QPainter>
#include <QQuaternion>

namespace solidfig {

TPreviewView::TPreviewView(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::ClickFocus);
    setMouseTracking(true);
}

void TPreviewView::setScene(const scene3d::Scene *Scene, const scene3d::Node *From,
                            scene3d::Camera *Camera)
{
    m_scene = Scene;
    m_from = From;
    m_camera = Camera;
    update();
}

void TPreviewView::setBackground(const QColor &Colour)
{
    m_background = Colour;
    update();
}

QImage TPreviewView::renderNow()
{
    const int s = side();
    // During a scene update the last picture is shown again; before the first render that is a
    // null image, so only the background appears.
    if (s < 1 || !m_scene || !m_from || !m_camera || m_scene->updating())
        return m_last;
    if (m_scaleRule)
        m_camera->sceneScale = m_scaleRule(s);
    const auto r = scene3d::Renderer::render(*m_scene, *m_from, *m_camera, s, 96, m_background);
    m_error = r.error;
    if (r.ok()) {
        m_last = r.image;
    } else {
        // A failed render replaces the old picture with a plain square, so no outdated figure
        // stays visible.
        m_last = QImage(s, s, QImage::Format_RGB32);
        m_last.fill(m_background);
    }
    return m_last;
}

void TPreviewView::setModeCursor(bool Moving, bool Rotating)
{
    if (Moving)
        setCursor(Qt::SizeAllCursor);
    else if (Rotating)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void TPreviewView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), m_background);
    p.drawImage(0, 0, renderNow());
}

void TPreviewView::mousePressEvent(QMouseEvent *event)
{
    m_dragging = true;
    m_lastPoint = event->position().toPoint();
}

void TPreviewView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    const QPoint delta = at - m_lastPoint;
    m_lastPoint = at;
    if (OnMouseMoved)
        OnMouseMoved(delta, m_dragging);
}

void TPreviewView::mouseReleaseEvent(QMouseEvent *)
{
    // Qt frees the mouse it grabbed at the press.
    m_dragging = false;
}

void TPreviewView::focusOutEvent(QFocusEvent *event)
{
    // A drag also ends here, since the release may go to another window.
    m_dragging = false;
    QWidget::focusOutEvent(event);
}

void RotateAbsolute(scene3d::Node &Node, float X, float Y, float Z)
{
    // The rightmost factor acts first: with X = 90, direction (0, 0, 1) becomes (0, -1, 0) before
    // Y and Z turn it.
    const QQuaternion q = QQuaternion::fromAxisAndAngle(0, 0, 1, Z) *
                          QQuaternion::fromAxisAndAngle(0, 1, 0, Y) *
                          QQuaternion::fromAxisAndAngle(1, 0, 0, X);
    Node.direction = q.rotatedVector(Node.direction).normalized();
    Node.up = q.rotatedVector(Node.up).normalized();
}

} // namespace solidfig
