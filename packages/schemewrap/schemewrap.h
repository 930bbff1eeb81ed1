#pragma once

// The scheme viewer object: the viewer control itself placed on a mnemo as a
// child window, with the scheme file named relative to the project, a zoom menu
// on the right mouse button, and the two bars the property dialog switches.

#include "htsdeform.h"
#include "moiintf.h"
#include "sxclasses.h"

#include <QMenu>
#include <QString>

#include <memory>

namespace schemewrap {

inline constexpr QUuid ClassID = sx::Guid("{0E6680F6-E1FC-4C07-9FA4-7A63D239E2F4}");
inline const QString ErrorCaption = QStringLiteral("'Modus' - Ошибка !");
inline const QString LoadErrorPrefix = QStringLiteral("Объект 'Modus' - ");
inline constexpr int ZoomMenuItems = 18;

} // namespace schemewrap

class TSchemeWrap : public THTSDEForm,
                    public TMOControlBase,
                    public IMOProperties_,
                    public IMOProperties,
                    public IMOAdjust
{
    Q_OBJECT
    Q_PROPERTY(QString SDE_FileName READ sdeFileName WRITE setSdeFileName)
    Q_PROPERTY(bool SDE_StatusVisible READ sdeStatusVisible WRITE setSdeStatusVisible)
    Q_PROPERTY(bool SDE_ToolbarVisible READ sdeToolbarVisible WRITE setSdeToolbarVisible)

public:
    // Throws schemewrap::TViewerError when the viewer cannot be created.
    Q_INVOKABLE explicit TSchemeWrap(QWidget *parent = nullptr);
    ~TSchemeWrap() override;

    int QueryInterface(const QUuid &iid, void **obj) override;

    // The name as given; setting it opens the file it names (see the .cpp).
    QString sdeFileName() const { return m_fileName; }
    void setSdeFileName(const QString &name);
    bool sdeStatusVisible() const { return StatusVisible(); }
    void setSdeStatusVisible(bool v) { SetStatusVisible(v); }
    bool sdeToolbarVisible() const { return ToolbarVisible(); }
    void setSdeToolbarVisible(bool v) { SetToolbarVisible(v); }

    // IMOProperties_
    void BeforeRestoreProperties() override;
    // IMOProperties
    void GetPublishedMOPropList(TMOPropList &List) override;
    void GetStoredMOPropList(TMOPropList &List) override;
    void AfterRestoreProperties(bool Edited) override;
    // IMOAdjust
    void SetAdjustMode() override;
    bool ShowEditWindow(bool IsNew, int X, int Y) override;
    void SetWorkMode() override;

    QMenu *ZoomMenu() const { return m_zoomMenu.get(); }
    // The zoom menu's item with Tag was chosen.
    void ZoomMenuClick(int Tag);
    // The right mouse button over the viewer.
    void RightClick();

    // The hint the file-name rule left.
    QString hintText() const { return m_hint; }
    bool hintShown() const { return m_showHint; }

private:
    void setHint(const QString &text, bool show);

    QString m_fileName;
    // Freed before the control, also when a later step of creation throws.
    std::unique_ptr<QMenu> m_zoomMenu;
    QString m_hint;
    bool m_showHint = false;
    // Between BeforeRestoreProperties and AfterRestoreProperties.
    bool m_restoring = false;
};
