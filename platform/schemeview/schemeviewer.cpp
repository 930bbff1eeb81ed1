/*
 * Shows one scheme file at a chosen zoom and lets a host drive the view through numbered
 * properties. SchemeViewer keeps the file name, the zoom step and the flags, while SchemeCanvas
 * keeps the parsed scheme and the factor it is drawn at. The zoom is either a fixed step set by
 * setScale or a factor computed by FitToWindow, and m_fitted tells which one is in force. Tool
 * bar, Ctrl + wheel and properties all change the zoom through these two methods. showZoom has to
 * follow each change of file or zoom, or the labels and buttons go stale.
 */
#include "schemeviewer.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace schemeview {

// The table starts at MinScale, so step 0 reads entry 8, which is 100, and gives 1.0; step -8
// gives 0.06 and step 7 gives 11. Clamping keeps the index inside the table.
double ScaleFactor(int step)
{
    step = std::clamp(step, MinScale, MaxScale);
    return ScalePercents[step - MinScale] / 100.0;
}

SchemeCanvas::SchemeCanvas(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    updateSize();
}

void SchemeCanvas::setScheme(const Scheme &scheme)
{
    m_scheme = scheme;
    m_hasScheme = true;
    updateSize();
    update();
}

// The zoom is kept, so the label goes on showing it while the view is empty.
void SchemeCanvas::clear()
{
    m_scheme = Scheme{};
    m_hasScheme = false;
    updateSize();
    update();
}

void SchemeCanvas::setZoom(double zoom)
{
    // Zero, negative and NaN factors all fail the comparison and become 1.0.
    m_zoom = zoom > 0 ? zoom : 1.0;
    updateSize();
    update();
}

void SchemeCanvas::updateSize()
{
    if (!m_hasScheme) {
        resize(0, 0);
        return;
    }
    // Rounded up so that a fractional last pixel is not cut off: a width of 199 at 0.35 is 69.65
    // and becomes 70. The scroll area does not resize the canvas, so this size sets the scroll
    // range.
    resize(std::max(1, static_cast<int>(std::ceil(m_scheme.size.width() * m_zoom))),
           std::max(1, static_cast<int>(std::ceil(m_scheme.size.height() * m_zoom))));
}

void SchemeCanvas::paintEvent(QPaintEvent *)
{
    if (!m_hasScheme)
        return;
    QPainter p(this);
    p.scale(m_zoom, m_zoom);
    PaintScheme(p, m_scheme);
}

SchemeViewer::SchemeViewer(QWidget *parent)
    : QFrame(parent), m_toolBar(new QToolBar(this)), m_area(new QScrollArea(this)),
      m_canvas(new SchemeCanvas), m_statusBar(new QStatusBar(this)), m_zoomLabel(new QLabel),
      m_fileLabel(new QLabel)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_toolBar->setIconSize(QSize(16, 16));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_zoomOut = m_toolBar->addAction(QStringLiteral("−"), this, [this] { setScale(m_scale - 1); });
    m_zoomOut->setToolTip(QStringLiteral("Уменьшить"));
    m_zoomIn = m_toolBar->addAction(QStringLiteral("+"), this, [this] { setScale(m_scale + 1); });
    m_zoomIn->setToolTip(QStringLiteral("Увеличить"));
    QAction *fit =
        m_toolBar->addAction(QStringLiteral("По размеру"), this, [this] { FitToWindow(); });
    fit->setToolTip(QStringLiteral("По размеру окна"));
    // The canvas is created without a parent; the scroll area takes ownership here.
    m_area->setWidget(m_canvas);
    m_area->setWidgetResizable(false);
    m_area->setAlignment(Qt::AlignCenter);
    m_area->setBackgroundRole(QPalette::Dark);
    m_statusBar->setSizeGripEnabled(false);
    m_statusBar->addWidget(m_zoomLabel);
    m_statusBar->addWidget(m_fileLabel, 1);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_area, 1);
    layout->addWidget(m_statusBar);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    // A window of its own: the bars do not show the mnemo through.
    setAutoFillBackground(true);
    // Both are watched because a small canvas leaves part of the viewport uncovered, and clicks
    // there go to the viewport.
    m_area->viewport()->installEventFilter(this);
    m_canvas->installEventFilter(this);
    // Needs both zoom actions and both labels, so it comes after they are made.
    showZoom();
}

void SchemeViewer::SetEventHandler(std::function<void(int)> Handler)
{
    m_events = std::move(Handler);
}

bool SchemeViewer::SetProperty(int DispId, const QVariant &Value, QString &Error)
{
    switch (DispId) {
    case DispAxBorderStyle: {
        const int v = Value.toInt();
        if (v != 0 && v != 1) {
            Error = QStringLiteral("Недопустимое значение AxBorderStyle: %1").arg(Value.toString());
            return false;
        }
        m_border = v;
        setFrameStyle(v ? QFrame::Box | QFrame::Plain : QFrame::NoFrame);
        return true;
    }
    case DispFileName:
        return openFile(Value.toString(), Error);
    case DispScale: {
        bool ok = false;
        const int v = Value.toInt(&ok);
        // setScale would clamp silently, as it does for the buttons, so a host asking for step 8
        // gets its error from this test.
        if (!ok || v < MinScale || v > MaxScale) {
            Error = QStringLiteral("Недопустимое значение Scale: %1 (допустимо от %2 до %3)")
                        .arg(Value.toString())
                        .arg(MinScale)
                        .arg(MaxScale);
            return false;
        }
        setScale(v);
        return true;
    }
    case DispToolbarVisible:
        // The requested state is stored because a widget's isVisible() is also false while its
        // window is hidden; Property() reports the stored value.
        m_toolbarVisible = Value.toBool();
        m_toolBar->setVisible(m_toolbarVisible);
        return true;
    case DispStatusVisible:
        m_statusVisible = Value.toBool();
        m_statusBar->setVisible(m_statusVisible);
        return true;
    case DispWheelZoom:
        m_wheelZoom = Value.toBool();
        return true;
    default:
        Error = QStringLiteral("Неизвестное свойство %1").arg(DispId);
        return false;
    }
}

QVariant SchemeViewer::Property(int DispId) const
{
    switch (DispId) {
    case DispAxBorderStyle:
        return m_border;
    case DispFileName:
        return m_fileName;
    case DispScale:
        // After a fit this is still the last fixed step, not the fitted zoom.
        return m_scale;
    case DispToolbarVisible:
        return m_toolbarVisible;
    case DispStatusVisible:
        return m_statusVisible;
    case DispWheelZoom:
        return m_wheelZoom;
    default:
        return {};
    }
}

bool SchemeViewer::Invoke(const QString &Method, QString &Error)
{
    if (Method == QLatin1String("FitToWindow")) {
        FitToWindow();
        return true;
    }
    Error = QStringLiteral("Неизвестный метод %1").arg(Method);
    return false;
}

bool SchemeViewer::openFile(const QString &name, QString &error)
{
    if (name.isEmpty()) {
        m_fileName.clear();
        m_canvas->clear();
        showZoom();
        return true;
    }
    Scheme scheme;
    if (!LoadSchemeFile(name, scheme, error)) {
        // A failed open leaves an empty view, never a part of the file.
        m_fileName.clear();
        m_canvas->clear();
        showZoom();
        return false;
    }
    m_fileName = name;
    m_canvas->setScheme(scheme);
    // In fitted mode the old factor stays only until FitToWindow computes one for the new sheet.
    // It reads the sheet size from the canvas, so setScheme has to come first.
    m_canvas->setZoom(m_fitted ? m_canvas->zoom() : ScaleFactor(m_scale));
    if (m_fitted)
        FitToWindow();
    showZoom();
    return true;
}

void SchemeViewer::setScale(int step)
{
    m_scale = std::clamp(step, MinScale, MaxScale);
    m_fitted = false;
    m_canvas->setZoom(ScaleFactor(m_scale));
    showZoom();
}

void SchemeViewer::FitToWindow()
{
    // Set even with no scheme loaded, so that the next file opened is fitted.
    m_fitted = true;
    const QSizeF sheet = m_canvas->scheme().size;
    // The two spare pixels leave room for updateSize rounding up. A 402 by 302 viewport leaves 400
    // by 300, so a 200 by 100 sheet gets the smaller of 2 and 3 and is drawn at 200 %.
    const QSize room = m_area->viewport()->size() - QSize(2, 2);
    if (m_canvas->hasScheme() && sheet.width() > 0 && sheet.height() > 0 && room.width() > 0 &&
        room.height() > 0) {
        const double z = std::min(room.width() / sheet.width(), room.height() / sheet.height());
        m_canvas->setZoom(std::clamp(z, ScaleFactor(MinScale), ScaleFactor(MaxScale)));
    }
    showZoom();
}

QString SchemeViewer::zoomText() const
{
    return QStringLiteral("%1 %").arg(std::lround(m_canvas->zoom() * 100));
}

QString SchemeViewer::fileText() const
{
    return m_fileName.isEmpty() ? QString() : QFileInfo(m_fileName).fileName();
}

void SchemeViewer::showZoom()
{
    m_zoomLabel->setText(zoomText());
    m_fileLabel->setText(fileText());
    m_fileLabel->setToolTip(m_fileName);
    // While fitted, both buttons work even at an end step: with step 7 stored, zooming in asks for
    // 8, setScale clamps it to 7 and leaves fitted mode.
    m_zoomOut->setEnabled(m_fitted || m_scale > MinScale);
    m_zoomIn->setEnabled(m_fitted || m_scale < MaxScale);
}

bool SchemeViewer::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
            // Calling an empty std::function would throw, and no handler is set at creation.
            if (m_events)
                m_events(EventRightClick);
            return true;
        }
        break;
    case QEvent::ContextMenu:
        return true;
    case QEvent::Wheel: {
        auto *w = static_cast<QWheelEvent *>(event);
        // A wheel event without Ctrl goes on to the scroll area and scrolls. With it, each event
        // moves one step, however large its delta.
        if (m_wheelZoom && (w->modifiers() & Qt::ControlModifier) && w->angleDelta().y() != 0) {
            setScale(m_scale + (w->angleDelta().y() > 0 ? 1 : -1));
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace schemeview
