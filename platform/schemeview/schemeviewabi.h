#pragma once

// Binary interface of the scheme viewer library SchemeView.so. A package opens
// the library by its file name at run time and asks its one export for a
// viewer control by class id; the control is then driven through dispatch ids,
// as the outside viewer control is.

#include <QString>
#include <QVariant>

#include <functional>

class QWidget;

namespace schemeview {

// The library's file name, beside the packages that use it.
inline constexpr const char *LibraryFileName = "SchemeView.so";
inline constexpr const char *CreateControlEntry = "SchemeViewCreateControl";
// The only class the library makes.
inline constexpr const char *ViewerClassID = "{91021E34-6222-11D1-A8DF-000001325083}";

// Property dispatch ids.
inline constexpr int DispAxBorderStyle = 2; // 0 no border, 1 a single frame
inline constexpr int DispFileName = 18;     // text; empty clears the view
inline constexpr int DispScale = 19;        // zoom step, MinScale .. MaxScale, 0 is 100 %
inline constexpr int DispToolbarVisible = 30;
inline constexpr int DispStatusVisible = 31;
inline constexpr int DispWheelZoom = 38; // Ctrl + mouse wheel zooms; on at creation
// Event dispatch ids.
inline constexpr int EventRightClick = 9;

inline constexpr int MinScale = -8;
inline constexpr int MaxScale = 7;
// Zoom of each step, in percent, from MinScale up.
inline constexpr int ScalePercents[] = {6,   9,   12,  18,  25,  35,  50,  70,
                                        100, 140, 200, 280, 400, 560, 800, 1100};

class IViewerControl
{
public:
    // The control's widget; deleting it frees the control.
    virtual QWidget *Widget() = 0;
    // False with Error set when the id is unknown, the value is refused or the
    // file cannot be shown; the view is never left half-loaded.
    virtual bool SetProperty(int DispId, const QVariant &Value, QString &Error) = 0;
    // An invalid value for an unknown id.
    virtual QVariant Property(int DispId) const = 0;
    // Methods by name: "FitToWindow". False with Error set for an unknown one.
    virtual bool Invoke(const QString &Method, QString &Error) = 0;
    // Handler gets the event's dispatch id; an empty handler drops events.
    virtual void SetEventHandler(std::function<void(int DispId)> Handler) = 0;

protected:
    ~IViewerControl() = default;
};

// The export: a new control whose widget has Parent (may be nullptr), or
// nullptr with Error set (an unknown class id).
using CreateControlFunc = IViewerControl *(*)(const char *ClassID, QWidget *Parent, QString *Error);

} // namespace schemeview
