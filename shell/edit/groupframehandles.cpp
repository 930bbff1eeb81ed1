/*
 * Shows the handles and runs a drag from press to release. A TFrameHandle only reports mouse
 * events as signals; TGroupFrame connects them to HandleMouseDown, HandleMouseMove and
 * HandleMouseUp. The press stores the start point, the handle's geometry and the current frame,
 * each move recomputes m_new and shifts the band, and the release removes the band before the
 * result is applied. Update has to run beforehand, because it sets m_frame, the base of the drag.
 */
#include "groupframehandles.h"

#include "groupresize.h"
#include "settings.h"

#include <QMouseEvent>
#include <QPainter>

namespace scopix::edit {

namespace {

const char *const HandleNames[8] = {"LeftTopPanel",     "CenterTopPanel",   "RightTopPanel",
                                    "RightCenterPanel", "RightBottomPanel", "CenterBottomPanel",
                                    "LeftBottomPanel",  "LeftCenterPanel"};

} // namespace

TFrameHandle::TFrameHandle(int tag, QWidget *parent) : QWidget(parent), m_tag(tag)
{
    setObjectName(QString::fromLatin1(HandleNames[tag - 1]));
    const THandleSpec spec = HandleSpec(tag);
    resize(spec.Size);
    setCursor(spec.Cursor);
}

void TFrameHandle::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    // A 1 pixel outline reaches one pixel beyond the rectangle's width and height, so the shrink
    // keeps the right and bottom lines inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TFrameHandle::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit pressed(this, event->position().toPoint());
}

void TFrameHandle::mouseMoveEvent(QMouseEvent *event)
{
    emit moved(this, event->position().toPoint(), event->modifiers() & Qt::AltModifier);
}

void TFrameHandle::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit released(this);
}

TGroupFrame::TGroupFrame(TEditHost &host, QWidget *clientArea) : QObject(clientArea), m_host(host)
{
    for (int tag = 1; tag <= 8; ++tag) {
        auto *h = new TFrameHandle(tag, clientArea);
        h->hide();
        m_handles[std::size_t(tag - 1)] = h;
        connect(h, &TFrameHandle::pressed, this,
                [this](TFrameHandle *s, const QPoint &p) { HandleMouseDown(s->Tag(), p); });
        connect(h, &TFrameHandle::moved, this,
                [this](TFrameHandle *, const QPoint &p, bool alt) { HandleMouseMove(p, alt); });
        connect(h, &TFrameHandle::released, this, [this](TFrameHandle *) { HandleMouseUp(false); });
    }
}

// The strips are children of the mnemo and not of this object, so they would outlive it.
TGroupFrame::~TGroupFrame()
{
    FreeBand();
}

void TGroupFrame::Update()
{
    TMnemo *m = AdjustedMnemo(m_host);
    m_frame = m ? SelectionFrame(m_host) : OffScreenFrame;
    const QPoint scroll = m_host.ScrollPosition();
    for (TFrameHandle *h : m_handles) {
        const THandlePlace place = PlaceHandle(h->Tag(), m_frame, scroll, m ? m->size() : QSize());
        h->setGeometry(place.Rect);
        // PlaceHandle sets no lower bound on the position, so its flag can be true for
        // OffScreenFrame; that case is tested here.
        h->setVisible(m && m_frame != OffScreenFrame && place.Visible);
        h->raise();
    }
}

void TGroupFrame::HandleMouseDown(int tag, const QPoint &point)
{
    TMnemo *m = AdjustedMnemo(m_host);
    // A second press would leave the first band behind on the mnemo.
    if (m_dragging || !m || tag < 1 || tag > 8)
        return;
    m_dragging = true;
    m_tag = tag;
    m_start = point;
    m_panel = Handle(tag)->geometry();
    // A release without a move then hands over an unchanged frame.
    m_new = m_frame;
    for (auto &strip : m_band) {
        auto *w = new QWidget(m);
        w->setObjectName(QStringLiteral("GroupFrameBand"));
        w->setAutoFillBackground(true);
        QPalette pal = w->palette();
        pal.setColor(QPalette::Window, Qt::white);
        w->setPalette(pal);
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
        strip = w;
    }
    PlaceBand();
    for (auto &strip : m_band) {
        strip->show();
        strip->raise();
    }
}

void TGroupFrame::HandleMouseMove(const QPoint &point, bool alt)
{
    // QPointer turns null when its widget is destroyed, so this also stops a drag whose mnemo has
    // gone and taken the strips with it.
    if (!m_dragging || !m_band[0])
        return;
    const TSettings &s = Settings();
    TDragInput in;
    in.Tag = m_tag;
    in.Start = m_start;
    in.Mouse = point;
    in.Panel = m_panel;
    in.Alt = alt;
    in.Snap = s.SnapToGrid;
    in.Grid = QSize(s.GridSizeX, s.GridSizeY);
    in.Client = m_host.ScrollClientSize();
    in.Scroll = m_host.ScrollPosition();
    // m_frame stays the reference for the ratio, while m_new carries over the edges this handle
    // does not move.
    m_new = DragFrame(m_frame, m_new, in);
    PlaceBand();
}

void TGroupFrame::HandleMouseUp(bool cancel)
{
    m_dragging = false;
    // Without a band there is nothing to apply. A button release that follows a cancelled drag
    // also ends here, so it cannot bring the dropped frame back.
    if (!m_band[0])
        return;
    FreeBand();
    if (!cancel)
        FinishFrameDrag(m_host, m_frame, m_new);
}

QList<QWidget *> TGroupFrame::Band() const
{
    QList<QWidget *> out;
    for (const auto &strip : m_band)
        if (strip)
            out << strip.data();
    return out;
}

void TGroupFrame::PlaceBand()
{
    const std::array<QRect, 4> rects = BandRects(m_new);
    for (std::size_t i = 0; i < m_band.size(); ++i)
        if (m_band[i])
            m_band[i]->setGeometry(rects[i]);
}

void TGroupFrame::FreeBand()
{
    for (auto &strip : m_band) {
        delete strip.data();
        strip = nullptr;
    }
}

} // namespace scopix::edit
