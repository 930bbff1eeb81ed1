#pragma once

// The property dialog of the 3D primitive: working copies of the object's
// three figures and options, edited on pages chosen by a tree, with a live
// preview of the figure being edited; Apply writes them back and renders.

#include "previewview.h"
#include "scene.h"
#include "solidfigtypes.h"

#include <QDialog>

#include <array>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTabBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TFrameXYZ;
class TSelectPassp_Frame;
class TSolidFigBase;

namespace solidfig {
class TTexturePanel;
}

class TSolidFigPrimitiveForm : public QDialog
{
    Q_OBJECT
public:
    explicit TSolidFigPrimitiveForm(QWidget *parent = nullptr);
    ~TSolidFigPrimitiveForm() override;

    // Places the dialog at X, Y (kept on the screen) for Obj and fills it.
    void InitForm(int X, int Y, TSolidFigBase *Obj);

    void ExposeCountFigures();
    void LinkComboChange();
    void FigureTabChange(int Tab);
    void ChooseFigure();
    void FigureTypeChange(int Type);
    void SetDefaultParams();
    void CreateFigure();
    void ComboBoxTextureChange();
    void ChooseTextureClick();
    void TorusPresetClick(int Button); // 1 to 5
    void ViewClick(float RollDegrees);
    void ScaleStepClick(float Step);
    void HomeSizeClick();
    void ColourClick(int Which); // 0, 1 material ambient, diffuse; 2, 3 light
    void ModeClick();
    void PreviewMouseMoved(QPoint Delta, bool Dragging);
    void ApplyClick();
    void OKClick();

    // The preview's scene, for tests.
    scene3d::DummyCube *Holder = nullptr;
    scene3d::Camera *Camera = nullptr;
    scene3d::Light *Light = nullptr;
    scene3d::MaterialLibrary Materials;
    solidfig::TPreviewView *Preview;

    QTabBar *FigureTabs;
    QTreeWidget *PageTree;
    QStackedWidget *Pages;
    solidfig::TTexturePanel *Texture;
    TSelectPassp_Frame *PasspFrame;
    QComboBox *LinkCombo;
    QComboBox *TypeCombo;
    QSpinBox *SlicesSpin, *StacksSpin;
    QLabel *Swatches[4]; // material ambient, diffuse, light ambient, diffuse
    QPushButton *ColourButtons[4];
    TFrameXYZ *ScaleFrame, *RotationFrame, *PositionFrame, *LightFrame, *CameraFrame;
    QDoubleSpinBox *BallonTopSpin, *BallonBottomSpin;
    QPushButton *TorusButtons[5];
    QSpinBox *RingsSpin, *SidesSpin;
    QDoubleSpinBox *MajorRadiusSpin, *MinorRadiusSpin;
    QDoubleSpinBox *TopRadiusSpin, *BottomRadiusSpin;
    QToolButton *UpView, *DownView, *LeftView, *RightView, *ScaleUp, *ScaleDown, *HomeSize;
    QToolButton *AxesButton, *FillButton, *MoveButton, *RotateButton;
    QPushButton *OKBitBtn, *CancelBitBtn, *ApplyBitBtn;

    TSolidFigBase *EditedObject = nullptr;
    std::array<solidfig::TFigureProps, 3> WorkFigures;
    solidfig::TFigureProps CurrentFigure;
    int CurrentTab = 0;
    solidfig::TAdditionalOptions WorkOptions;
    // The fixed children of the "Фигура" node.
    int FixedChildren = 3;
    // The tree nodes of the pages, for tests; the type node is in the tree
    // only while a vessel, torus or cylinder is shown.
    QTreeWidgetItem *FigureNode = nullptr;
    QTreeWidgetItem *TypeNodes[3] = {}; // "Ёмкость", "Тор", "Цилиндр"

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *addPage(QTreeWidgetItem *Node, QWidget *Page);
    void showPage(QTreeWidgetItem *Node);
    void removeTypePage();
    void figureEdited();
    void takeHolderIntoFigure();
    void placeHolder();
    void applyQuality();
    void frameChanged(TFrameXYZ *Frame);
    void setSwatch(int Which, solidfig::TColor Colour);
    scene3d::Node *figureTop() const;
    void layoutPreview();

    scene3d::Scene m_scene;
    scene3d::Cube *m_target = nullptr;
    QWidget *m_previewPanel = nullptr;
    bool m_showing = false;
};
