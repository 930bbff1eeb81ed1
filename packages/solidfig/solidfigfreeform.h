#pragma once

// The imported 3D model: a model file of the model folder rendered off screen
// into the object's picture. It keeps a passport link and head but its picture
// does not follow the value.

#include "keyedimage.h"
#include "moiintf.h"
#include "scene.h"
#include "solidfigforms.h"

class TSolidFigFreeForm : public solidfig::TKeyedImage,
                          public TMOControlBase,
                          public IMOResize,
                          public IMOChangePassp,
                          public IMOPassp,
                          public IMOXMLSaveRestore,
                          public IMOAdjust
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSolidFigFreeForm(QWidget *parent = nullptr);
    ~TSolidFigFreeForm() override;

    int QueryInterface(const QUuid &iid, void **obj) override;

    // Renders the model with Props' scale and position into the picture.
    void RenderingToBitamap(const solidfig::TImportProps &Props);
    // Puts Camera back in front of a loaded Mesh; shared with the dialog.
    static void DoResetCamera(scene3d::DummyCube &Target, scene3d::Camera &Camera,
                              scene3d::DummyCube &Axis, scene3d::MeshObject &Mesh);

    // IMOAdjust
    void SetAdjustMode() override;
    bool ShowEditWindow(bool IsNew, int X, int Y) override;
    void SetWorkMode() override;
    // IMOResize
    void BaseSizeChanged(int Height, int Width) override;
    void ScaleChanged(double Scale) override;
    // IMOPassp
    void AddAllPasspsToGroups(const TAddPasspFunc &AddProc) override;
    void PasspsChanged(TPasGroup Group, const TGetPasspFunc &GetPassp,
                       const TGetPasspErrorTextFunc &GetErrorText) override;
    // IMOXMLSaveRestore
    void GetXMLControlData(QDomElement &Node) override;
    void SetXMLControlData(QDomElement &Node) override;
    // IMOChangePassp
    PPasspHead GetPassp() override;
    bool SetPassp(const TPasspHead &Head, std::uint8_t ValueType) override;

    solidfig::TImportProps Props;

    // Run-time state, for tests and the host's hints.
    const TPasspHead &head() const { return m_head; }
    void setHead(const TPasspHead &Head) { m_head = Head; }
    TPassp *passpRecord() const { return PasspRecord; }
    bool untouched() const { return Untouched; }
    bool needsRender() const { return NeedsRender; }
    const QString &modelFolder() const { return ModelFolder; }
    const QString &hintText() const { return m_hint; }
    bool hintShown() const { return m_showHint; }
    // The square of the last render and its dpi.
    int lastSide() const { return m_lastSide; }
    int lastDpi() const { return m_lastDpi; }
    int lastTriangles() const { return m_lastTriangles; }

private:
    void setHint(const QString &text, bool show);
    void modelError(const QString &path);
    bool linked() const { return Props.PasspLink != solidfig::plNone; }

    TPassp *PasspRecord = nullptr;
    std::uint32_t LastValue = 1;
    std::uint8_t LastState = PasspStateNotPolled;
    TPasspHead m_head;
    bool Untouched = true;
    int ScaledWidth = 110;
    int ScaledHeight = 110;
    float Scale = 1.0f;
    bool NeedsRender = true;
    QString ModelFolder;
    QString m_hint;
    bool m_showHint = false;
    int m_lastSide = 0;
    int m_lastDpi = 0;
    int m_lastTriangles = 0;
};
