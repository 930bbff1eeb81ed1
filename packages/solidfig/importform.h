#pragma once

// The dialog of the imported model: the model file (copied into the model
// folder when it lies elsewhere), its place and scale in a live preview, and
// a texture picture. Apply writes the settings back and renders the object.

#include "previewview.h"
#include "scene.h"
#include "solidfigforms.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QFileDialog;
class QLabel;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QToolButton;
class TFrameXYZ;
class TSelectPassp_Frame;
class TSolidFigFreeForm;

namespace solidfig {
class TTexturePanel;

// The model files of Folder: an empty entry, then every file ending with
// ".3ds", ".md2" or ".glsm" (any case), by name.
QStringList GetProxyInFolder(const QString &Folder);
// The file dialog's filter: every format the model reader takes.
QString ModelFilter();
} // namespace solidfig

class TFmImport : public QDialog
{
    Q_OBJECT
public:
    explicit TFmImport(QWidget *parent = nullptr);
    ~TFmImport() override;

    void InitForm(int X, int Y, TSolidFigFreeForm *Obj);

    void ModelListChange();
    // Loads the model folder's file Name into the preview; false when it does
    // not exist or does not load.
    bool LoadModelFile(const QString &Name);
    void ReapplyTextures();
    void ChooseModelClick();
    void TextureChange();
    void ChooseTextureClick();
    void ScaleStepClick(float Step);
    void HomeClick();
    void FillModeClick();
    void ModeClick(QToolButton *Sender);
    void PreviewMouseMoved(QPoint Delta, bool Dragging);
    void ApplyClick();
    void OKClick();

    // Runs the file dialog; the chosen file or empty. Tests answer in its place.
    std::function<QString(QFileDialog *)> RunOpenDialog;

    TSolidFigFreeForm *EditedObject = nullptr;
    solidfig::TImportProps Work;

    // The preview's scene, for tests.
    scene3d::Light *Light = nullptr;
    scene3d::MeshObject *Mesh = nullptr;
    scene3d::Cube *Bounds = nullptr;
    scene3d::DummyCube *Target = nullptr;
    scene3d::Camera *Camera = nullptr;
    scene3d::DummyCube *Axis = nullptr;
    scene3d::MaterialLibrary Materials;
    solidfig::TPreviewView *Preview;
    QScrollArea *PreviewBox;

    QToolButton *ScaleUp, *ScaleDown, *Home, *AxesButton, *FillButton, *MoveButton, *RotateButton;
    QComboBox *LinkCombo;
    TSelectPassp_Frame *PasspFrame;
    QTabWidget *Pages;
    QComboBox *ModelList;
    QPushButton *ChooseModelButton;
    TFrameXYZ *ScaleFrame, *PositionFrame;
    solidfig::TTexturePanel *Texture;
    QLabel *TrisPanel, *PathPanel;
    QPushButton *OKBitBtn, *CancelBitBtn, *ApplyBitBtn;
    QFileDialog *OpenDialog;

protected:
    void wheelEvent(QWheelEvent *event) override;

private:
    void frameChanged(TFrameXYZ *Frame);
    void FormShow();

    scene3d::Scene m_scene;
};
