#pragma once

// THTSDEForm: the scheme viewer control hosted as a child window of its own,
// created through the viewer library by class id. Every call that the viewer
// refuses raises TViewerError with the viewer's message.

#include "schemeviewabi.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <stdexcept>

namespace schemewrap {

class TViewerError : public std::runtime_error
{
public:
    explicit TViewerError(const QString &text)
        : std::runtime_error(text.toStdString()), m_text(text)
    {
    }
    QString text() const { return m_text; }

private:
    QString m_text;
};

// Where the viewer library is looked for: beside the package file, unless a
// test has pointed elsewhere.
QString ViewerLibraryPath();
void SetViewerLibraryPath(const QString &path);

// The library's factory, loaded once and kept loaded (its widgets live in it);
// throws TViewerError when it cannot be opened.
schemeview::CreateControlFunc ViewerFactory();

} // namespace schemewrap

class THTSDEForm : public QWidget
{
    Q_OBJECT
public:
    // Throws TViewerError when the viewer cannot be created.
    explicit THTSDEForm(QWidget *parent = nullptr);
    ~THTSDEForm() override;

    void SetAxBorderStyle(int v) { set(schemeview::DispAxBorderStyle, v); }
    QString FileName() const { return get(schemeview::DispFileName).toString(); }
    void SetFileName(const QString &v) { set(schemeview::DispFileName, v); }
    int Scale() const { return get(schemeview::DispScale).toInt(); }
    void SetScale(int v) { set(schemeview::DispScale, v); }
    bool ToolbarVisible() const { return get(schemeview::DispToolbarVisible).toBool(); }
    void SetToolbarVisible(bool v) { set(schemeview::DispToolbarVisible, v); }
    bool StatusVisible() const { return get(schemeview::DispStatusVisible).toBool(); }
    void SetStatusVisible(bool v) { set(schemeview::DispStatusVisible, v); }
    // Dispatch id 38, only ever cleared here.
    void SetProperty38(bool v) { set(schemeview::DispWheelZoom, v); }
    bool Property38() const { return get(schemeview::DispWheelZoom).toBool(); }
    void FitToWindow();

    std::function<void()> OnRightClick;

    QWidget *ViewerWidget() const;

private:
    void set(int id, const QVariant &v);
    QVariant get(int id) const;

    schemeview::IViewerControl *m_viewer = nullptr;
};
