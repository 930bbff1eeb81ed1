#pragma once

// The scheme viewer control: a tool bar (zoom out, zoom in, fit), the scheme
// on a scrolled canvas, and a status bar (zoom, file name), driven through the
// dispatch ids of schemeviewabi.h.

#include "schemefile.h"
#include "schemeviewabi.h"

#include <QFrame>
#include <QWidget>

class QAction;
class QLabel;
class QScrollArea;
class QStatusBar;
class QToolBar;

namespace schemeview {

// The scheme drawn at a zoom factor; its size follows the zoom.
class SchemeCanvas : public QWidget
{
    Q_OBJECT
public:
    explicit SchemeCanvas(QWidget *parent = nullptr);
    void setScheme(const Scheme &scheme);
    const Scheme &scheme() const { return m_scheme; }
    bool hasScheme() const { return m_hasScheme; }
    void clear();
    void setZoom(double zoom);
    double zoom() const { return m_zoom; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void updateSize();

    Scheme m_scheme;
    bool m_hasScheme = false;
    double m_zoom = 1.0;
};

class SchemeViewer : public QFrame, public IViewerControl
{
    Q_OBJECT
public:
    explicit SchemeViewer(QWidget *parent = nullptr);

    // IViewerControl
    QWidget *Widget() override { return this; }
    bool SetProperty(int DispId, const QVariant &Value, QString &Error) override;
    QVariant Property(int DispId) const override;
    bool Invoke(const QString &Method, QString &Error) override;
    void SetEventHandler(std::function<void(int DispId)> Handler) override;

    void FitToWindow();
    void setScale(int step);

    // For tests and the package's own checks.
    QToolBar *toolBar() const { return m_toolBar; }
    QStatusBar *statusBar() const { return m_statusBar; }
    SchemeCanvas *canvas() const { return m_canvas; }
    QScrollArea *scrollArea() const { return m_area; }
    QString zoomText() const;
    QString fileText() const;
    bool fitted() const { return m_fitted; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool openFile(const QString &name, QString &error);
    void showZoom();

    QToolBar *m_toolBar;
    QScrollArea *m_area;
    SchemeCanvas *m_canvas;
    QStatusBar *m_statusBar;
    QLabel *m_zoomLabel;
    QLabel *m_fileLabel;
    QAction *m_zoomOut;
    QAction *m_zoomIn;

    QString m_fileName;
    int m_scale = 0;
    bool m_fitted = false;
    int m_border = 1;
    bool m_toolbarVisible = true;
    bool m_statusVisible = true;
    bool m_wheelZoom = true;
    std::function<void(int)> m_events;
};

// Zoom factor of a step (clamped to the range).
double ScaleFactor(int step);

} // namespace schemeview
