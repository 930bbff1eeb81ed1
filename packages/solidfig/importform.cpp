/*
 * Lets the user pick a model and texture, place the model in a live preview and store the result
 * in the edited object. InitForm copies the object's properties into Work and fills the lists;
 * FormShow then prepares the scene and replays the stored state through the same handlers that
 * serve the user. While the dialog is open, Mesh holds the scale, position and orientation, and
 * the two frames reach it through frameChanged. Only ApplyClick writes to the object.
 */
#include "importform.h"

#include "framexyz.h"
#include "model.h"
#include "packageabi.h"
#include "selectpasspframe.h"
#include "solidfigfreeform.h"
#include "solidfigmisc.h"
#include "solidfigservices.h"
#include "sxforms.h"
#include "sxutils.h"
#include "texturepanel.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

using namespace solidfig;
using namespace scene3d;

namespace solidfig {

QStringList GetProxyInFolder(const QString &Folder)
{
    QDir dir(Folder);
    dir.setNameFilters(
        {QStringLiteral("*.3ds"), QStringLiteral("*.md2"), QStringLiteral("*.glsm")});
    dir.setFilter(QDir::Files | QDir::Hidden);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    // The blank first entry means no model, so real files start at index 1.
    return QStringList{QString()} + dir.entryList();
}

QString ModelFilter()
{
    QStringList patterns;
    // An extension ".3ds" gives the pattern "*.3ds" and the entry "3DS (*.3ds)". The first entry
    // joins all the patterns, and ";;" is Qt's separator between filters.
    for (const QString &ext : ModelExtensions())
        patterns << QLatin1Char('*') + ext;
    QStringList filters{QStringLiteral("Все модели (%1)").arg(patterns.join(QLatin1Char(' ')))};
    for (const QString &p : patterns)
        filters << QStringLiteral("%1 (%2)").arg(p.mid(2).toUpper(), p);
    return filters.join(QStringLiteral(";;"));
}

} // namespace solidfig

TFmImport::TFmImport(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Импортирование объекта"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setMinimumSize(493, 362);
    resize(760, 500);

    // The preview scene.
    Light = m_scene.root().add<scene3d::Light>();
    Light->name = QStringLiteral("Light");
    Mesh = m_scene.root().add<MeshObject>();
    Mesh->name = QStringLiteral("FreeForm");
    // Hanging below Mesh, the box follows the model when it is moved, turned or scaled.
    Bounds = Mesh->add<Cube>();
    Bounds->name = QStringLiteral("Bounds");
    Target = m_scene.root().add<DummyCube>();
    Target->name = QStringLiteral("Target");
    Camera = Target->add<scene3d::Camera>();
    Camera->name = QStringLiteral("Camera");
    Camera->depthOfView = 100;
    Camera->focalLength = 50;
    Axis = m_scene.root().add<DummyCube>();
    Axis->name = QStringLiteral("Axis");

    auto *main = new QVBoxLayout(this);
    auto *body = new QHBoxLayout;
    main->addLayout(body, 1);
    auto *left = new QVBoxLayout;
    body->addLayout(left, 1);
    auto *bar = new QToolBar(this);
    left->addWidget(bar);
    ScaleUp = ToolButton(bar, QStringLiteral("Пропорциональное \r\nувеличение масштаба"),
                         QStringLiteral("+"), false);
    ScaleDown = ToolButton(bar, QStringLiteral("Пропорциональное\r\nуменьшение масштаба"),
                           QStringLiteral("−"), false);
    Home = ToolButton(bar, QStringLiteral("Востановление первоначальных \r\nразмеров и положения"),
                      QStringLiteral("⌂"), false);
    AxesButton = ToolButton(bar, QStringLiteral("Показывать оси"), QStringLiteral("⊹"), true);
    FillButton = ToolButton(bar, QStringLiteral("Модель заполнения"), QStringLiteral("▦"), true);
    MoveButton = ToolButton(bar, QStringLiteral("Перемещение"), QStringLiteral("✥"), true);
    RotateButton = ToolButton(bar, QStringLiteral("Вращение"), QStringLiteral("↻"), true);
    for (QToolButton *b :
         {ScaleUp, ScaleDown, Home, AxesButton, FillButton, MoveButton, RotateButton})
        bar->addWidget(b);
    PreviewBox = new QScrollArea(this);
    PreviewBox->setWidgetResizable(true);
    Preview = new TPreviewView;
    Preview->resize(200, 200);
    Preview->setMinimumSize(100, 100);
    Preview->setScene(&m_scene, &m_scene.root(), Camera);
    PreviewBox->setWidget(Preview);
    PreviewBox->setMinimumSize(220, 220);
    left->addWidget(PreviewBox, 1);

    auto *rightPane = new QWidget(this);
    rightPane->setFixedWidth(330);
    auto *right = new QVBoxLayout(rightPane);
    right->setContentsMargins(0, 0, 0, 0);
    body->addWidget(rightPane);
    auto *linkBox = new QGroupBox(QStringLiteral(" Привязка к параметру "), this);
    auto *linkLayout = new QVBoxLayout(linkBox);
    LinkCombo = new QComboBox(linkBox);
    // The position of an item is the PasspLink value it stands for, because FormShow uses that
    // value as the index. Reordering the items would show stored links wrongly.
    LinkCombo->addItems({QStringLiteral("Нет"), QStringLiteral("Фигура видна при 0"),
                         QStringLiteral("Фигура видна при 1"),
                         QStringLiteral("Фигура видна при ошибке")});
    LinkCombo->setEnabled(false);
    linkLayout->addWidget(LinkCombo);
    PasspFrame = new TSelectPassp_Frame(HostServices().SXPasspSel, linkBox);
    PasspFrame->setEnabled(false);
    linkLayout->addWidget(PasspFrame);
    right->addWidget(linkBox);

    Pages = new QTabWidget(this);
    auto *propsPage = new QWidget;
    auto *propsLayout = new QVBoxLayout(propsPage);
    auto *modelRow = new QHBoxLayout;
    ModelList = new QComboBox(propsPage);
    ChooseModelButton = new QPushButton(QStringLiteral("Выбрать"), propsPage);
    modelRow->addWidget(ModelList, 1);
    modelRow->addWidget(ChooseModelButton);
    propsLayout->addLayout(modelRow);
    ScaleFrame = new TFrameXYZ(propsPage);
    PositionFrame = new TFrameXYZ(propsPage);
    propsLayout->addWidget(ScaleFrame);
    propsLayout->addWidget(PositionFrame);
    propsLayout->addStretch();
    Pages->addTab(propsPage, QStringLiteral("Свойства"));
    Texture = new TTexturePanel;
    Pages->addTab(Texture, QStringLiteral("Текстура"));
    right->addWidget(Pages, 1);

    auto *bottom = new QHBoxLayout;
    main->addLayout(bottom);
    auto *status = new QStatusBar(this);
    status->setSizeGripEnabled(true);
    TrisPanel = new QLabel(status);
    TrisPanel->setFixedWidth(75);
    TrisPanel->setAlignment(Qt::AlignCenter);
    PathPanel = new QLabel(status);
    status->addWidget(TrisPanel);
    status->addWidget(PathPanel, 1);
    bottom->addWidget(status, 1);
    AddDialogButtons(this, bottom, OKBitBtn, CancelBitBtn, ApplyBitBtn);

    OpenDialog = new QFileDialog(this);
    OpenDialog->setFileMode(QFileDialog::ExistingFile);
    OpenDialog->setOption(QFileDialog::ReadOnly, false);
    OpenDialog->setAcceptMode(QFileDialog::AcceptOpen);
    OpenDialog->setSizeGripEnabled(true);
    // An empty answer means that nothing was chosen, and ChooseModelClick then leaves everything
    // alone.
    RunOpenDialog = [](QFileDialog *d) {
        return d->exec() == QDialog::Accepted && !d->selectedFiles().isEmpty()
                   ? d->selectedFiles().constFirst()
                   : QString();
    };

    // activated fires only for a choice made by the user, not for setCurrentIndex. Code that sets
    // a list therefore calls the handler itself, and handlers can reset lists without being
    // entered again.
    connect(ModelList, &QComboBox::activated, this, [this] { ModelListChange(); });
    connect(ChooseModelButton, &QPushButton::clicked, this, [this] { ChooseModelClick(); });
    connect(Texture->List, &QComboBox::activated, this, [this] { TextureChange(); });
    connect(Texture->ChooseButton, &QPushButton::clicked, this, [this] { ChooseTextureClick(); });
    connect(ScaleUp, &QToolButton::clicked, this, [this] { ScaleStepClick(0.1f); });
    connect(ScaleDown, &QToolButton::clicked, this, [this] { ScaleStepClick(-0.1f); });
    connect(Home, &QToolButton::clicked, this, [this] { HomeClick(); });
    connect(FillButton, &QToolButton::clicked, this, [this] { FillModeClick(); });
    connect(MoveButton, &QToolButton::clicked, this, [this] { ModeClick(MoveButton); });
    connect(RotateButton, &QToolButton::clicked, this, [this] { ModeClick(RotateButton); });
    Preview->OnMouseMoved = [this](QPoint d, bool dragging) { PreviewMouseMoved(d, dragging); };
    connect(OKBitBtn, &QPushButton::clicked, this, [this] { OKClick(); });
    // Cancel only closes the dialog; whatever Apply has already written to the object stays there.
    connect(CancelBitBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(ApplyBitBtn, &QPushButton::clicked, this, [this] { ApplyClick(); });
}

TFmImport::~TFmImport() = default;

// The two numbers are not used: the form is centred on the primary screen. Obj is kept as a
// pointer and must outlive the dialog's use of it. FormShow comes last because it selects from the
// lists filled here.
void TFmImport::InitForm(int, int, TSolidFigFreeForm *Obj)
{
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    BringFormToDisplay(this);
    EditedObject = Obj;
    // A working copy, so the object's own properties stay untouched until ApplyClick.
    Work = Obj->Props;
    PasspFrame->SetKindFilter(2);
    PasspFrame->SetPasspHead(Obj->head());
    // Attached after the stored head is set, so that showing it cannot enable Apply.
    PasspFrame->SetOnPassportChange(
        [this](TSelectPassp_Frame *) { ApplyBitBtn->setEnabled(true); });
    QStringList models = GetProxyInFolder(Obj->modelFolder());
    // A model of another format the reader takes stays choosable, so it previews.
    if (!Work.ImportFile.isEmpty() && !models.contains(Work.ImportFile))
        models << Work.ImportFile;
    ModelList->addItems(models);
    Texture->fill(Obj->modelFolder());
    if (QWidget *mnemo = Obj->parentWidget())
        Preview->setBackground(mnemo->palette().color(mnemo->backgroundRole()));
    FormShow();
}

void TFmImport::FormShow()
{
    Axis->direction = {0, 0, 1};
    Axis->up = {0, 1, 0};
    Axis->showAxes = true;
    Camera->position = {0, 0, 7};
    Camera->target = Target;
    Camera->sceneScale = 2;

    Mesh->data = {};
    // The mesh refers to the form's library, so materials changed through Materials show in the
    // preview.
    Mesh->materialLibrary = &Materials;
    Bounds->parts = 0;
    Bounds->size = {2, 2, 2};
    Light->style = scene3d::Light::Style::Parallel;
    // The rays come from the viewer's side.
    Light->spotDirection = {-0.57f, -0.57f, -0.57f};
    Light->diffuse = Qt::white;

    OpenDialog->setNameFilter(ModelFilter());
    // The scale keeps the frame's range of 0 to 99, while a position may be negative and loses its
    // limits.
    ScaleFrame->SetPropertes(QStringLiteral(" Масштаб "), false);
    PositionFrame->SetPropertes(QStringLiteral(" Положение "), true);
    ScaleFrame->SetOnParamChange([this](TFrameXYZ *f) { frameChanged(f); });
    PositionFrame->SetOnParamChange([this](TFrameXYZ *f) { frameChanged(f); });
    // The handlers are attached by now, so this also sets the scale of Mesh. A new object needs
    // nothing more.
    ScaleFrame->SetParams(1, 1, 1);

    if (Work.NewObject)
        return;
    sx::Guarded([&] {
        Pages->setCurrentIndex(0);
        if (!Work.ImportFile.isEmpty()) {
            // The four items take links 0 to 3; a larger value selects nothing.
            LinkCombo->setCurrentIndex(Work.PasspLink < LinkCombo->count() ? Work.PasspLink : -1);
            const int at = ModelList->findText(Work.ImportFile);
            ModelList->setCurrentIndex(at);
            if (at >= 0)
                ModelListChange();
        }
        // Read from the object, not from Work, and only after the model is loaded: ModelListChange
        // has just reset position, scale and texture, so restoring them any earlier would be
        // undone.
        const TImportProps stored = EditedObject->Props;
        Mesh->up = ToQVector(stored.Up);
        Mesh->direction = ToQVector(stored.Direction);
        PositionFrame->SetPropertes(stored.Position);
        ScaleFrame->SetPropertes(stored.Scale);
        if (!stored.TextureFile.isEmpty()) {
            // Selecting the name does not trigger the handler, so the texture is loaded by the
            // call that follows.
            Texture->select(stored.TextureFile);
            TextureChange();
        }
    });
}

void TFmImport::ModelListChange()
{
    // Index 0 means no texture, so a newly chosen model does not inherit the picture of the one
    // before.
    Texture->List->setCurrentIndex(0);
    TextureChange();
    ReapplyTextures();
    const QString name = ModelList->currentText();
    if (LoadModelFile(name)) {
        Work.ImportFile = name;
        // Cleared only once a model has really loaded. After a failed load Work holds no model
        // name instead.
        Work.NewObject = false;
    } else {
        Work.ImportFile.clear();
    }
    QApplication::restoreOverrideCursor();
    // Position and scale start afresh for each chosen model, also when loading failed; the frames
    // pass the values on to Mesh.
    PositionFrame->SetParams(0, 0, 0);
    ScaleFrame->SetParams(1, 1, 1);
}

bool TFmImport::LoadModelFile(const QString &Name)
{
    // The folder and the name are joined without a separator, so the folder has to end with one.
    const QString path = EditedObject->modelFolder() + Name;
    TrisPanel->clear();
    PathPanel->clear();
    // No name or a missing file just empties the preview. A file that exists but does not load
    // also puts a message into PathPanel.
    if (Name.isEmpty() || !QFileInfo(path).isFile()) {
        Mesh->visible = false;
        Mesh->data = {};
        Preview->update();
        return false;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Mesh->visible = true;
    // Emptied before loading, so that a failure leaves nothing of the previous model behind.
    Mesh->data = {};
    QString error;
    ModelInfo info;
    const bool loaded = LoadModel(*Mesh, path, true, &error, &info);
    QApplication::restoreOverrideCursor();
    if (!loaded) {
        // The object's own hint for a model that does not load.
        Mesh->visible = false;
        PathPanel->setText(QStringLiteral("Ошибка при загрузке модели из файла '") + path +
                           QLatin1Char('\''));
        Preview->update();
        return false;
    }
    // A model that brings no materials gets one, because textures and the fill mode work on the
    // library and would otherwise have nothing to act on.
    if (Materials.count() == 0) {
        Material &m = Materials.add();
        SetMaterialToFigure(Mesh, Materials, m);
    }
    ReapplyTextures();
    // Corners (-1, 0, -1) and (1, 4, 1) give a box of size (2, 4, 2) centred on (0, 2, 0).
    Bounds->size = info.maximum - info.minimum;
    Bounds->position = (info.maximum + info.minimum) / 2;
    TrisPanel->setText(QString::number(info.triangles) + QStringLiteral(" tris"));
    PathPanel->setText(path);
    // Comes after the new data is in Mesh, which is passed along for the reset.
    TSolidFigFreeForm::DoResetCamera(*Target, *Camera, *Axis, *Mesh);
    Preview->update();
    return true;
}

void TFmImport::ReapplyTextures()
{
    for (int i = 0; i < Materials.count(); ++i) {
        Material &m = Materials.at(i);
        // Only switches textures on. To keep one off, its picture has to be dropped as well, which
        // is what TextureChange does when no texture is chosen.
        m.textureEnabled = m.textureEnabled || !m.texture.isNull();
    }
}

void TFmImport::ChooseModelClick()
{
    const QString chosen = RunOpenDialog ? RunOpenDialog(OpenDialog) : QString();
    if (chosen.isEmpty())
        return;
    // After success the list is taken as it stands, and ModelListChange loads whatever it shows.
    if (TakeIntoFolder(chosen, EditedObject->modelFolder(), ModelList, true))
        ModelListChange();
}

void TFmImport::TextureChange()
{
    ApplyBitBtn->setEnabled(true);
    Texture->clearPicture();
    // Both the blank entry and an empty selection, index 0 or -1, count as no texture.
    const QString name = Texture->List->currentIndex() > 0 ? Texture->text() : QString();
    if (name.isEmpty()) {
        // An empty library has no last material to clear.
        if (Materials.count() > 0) {
            DoTextureClear(Materials);
            // Dropped, so that re-applying the textures leaves it off.
            Materials.last().texture = QImage();
        }
        Preview->update();
        return;
    }
    const QString path = EditedObject->modelFolder() + name;
    QImage picture;
    if (DoLoadTexture(Materials, path, &picture)) {
        Texture->showPicture(picture);
        ReapplyTextures();
        Work.TextureFile = name;
    } else if (ModelList->currentText().isEmpty()) {
        // Without a model the failure is put down to the missing object and not to the picture.
        Texture->showError(QStringLiteral("Нет объекта для текстуры"));
    } else {
        Texture->showError(QStringLiteral("Ошибка при загрузке изображения\n\r(") + path +
                           QLatin1Char(')'));
    }
    Preview->update();
}

void TFmImport::ChooseTextureClick()
{
    if (Texture->choose(EditedObject->modelFolder()))
        TextureChange();
}

void TFmImport::frameChanged(TFrameXYZ *Frame)
{
    QVector3D &into = Frame == ScaleFrame ? Mesh->scale : Mesh->position;
    // Starts from the present value, so that TakeChange replaces only the axis that changed. With
    // a position of (0.123, 0, 0), entering 2 for Y leaves X at 0.123 and does not round it to
    // 0.12.
    Vector3 v = ToVector3(into);
    if (!Frame->TakeChange(v))
        return;
    into = ToQVector(v);
    Preview->update();
}

void TFmImport::ScaleStepClick(float Step)
{
    const QVector3D s = Mesh->scale;
    // The same amount is added to each axis, so (1, 2, 1) becomes (1.1, 2.1, 1.1). Going through
    // the frame keeps fields and mesh in step, and its range stops the scale at 0 and 99.
    ScaleFrame->SetParams(s.x() + Step, s.y() + Step, s.z() + Step);
}

void TFmImport::HomeClick()
{
    Pages->setCurrentIndex(0);
    TSolidFigFreeForm::DoResetCamera(*Target, *Camera, *Axis, *Mesh);
    ScaleFrame->SetParams(1, 1, 1);
}

void TFmImport::FillModeClick()
{
    const bool lines = FillButton->isChecked();
    // Lighting is off while the model is drawn as lines and comes back with the filled mode.
    for (int i = 0; i < Materials.count(); ++i)
        Materials.at(i).lighting = !lines;
    SetWireFillFrame(lines ? 1 : 0, Materials);
    Preview->update();
}

void TFmImport::ModeClick(QToolButton *Sender)
{
    QToolButton *other = Sender == MoveButton ? RotateButton : MoveButton;
    // The two modes exclude each other, but both may be off. setChecked does not send clicked, so
    // this handler is not entered again for the other button.
    if (Sender->isChecked())
        other->setChecked(false);
    Preview->setModeCursor(MoveButton->isChecked(), RotateButton->isChecked());
}

void TFmImport::PreviewMouseMoved(QPoint Delta, bool Dragging)
{
    ApplyBitBtn->setEnabled(true);
    if (!Dragging)
        return;
    if (RotateButton->isChecked()) {
        // The rotation goes straight to the mesh, as no field shows it; ApplyClick reads it back
        // from the mesh's up and direction.
        RotateAbsolute(*Mesh, float(Delta.y()), float(Delta.x()), 0);
        Preview->update();
    } else if (MoveButton->isChecked()) {
        // A hundred pixels make one unit, so a Delta of (50, 20) changes X by -0.5 and Y by +0.2.
        PositionFrame->SetParams(PositionFrame->GetParamX() - float(Delta.x()) / 100.f,
                                 PositionFrame->GetParamY() + float(Delta.y()) / 100.f, 0);
    }
}

void TFmImport::wheelEvent(QWheelEvent *event)
{
    // With no model on view there is nothing to zoom, and the event goes to the base class.
    if (!Mesh->visible || Mesh->data.empty()) {
        QDialog::wheelEvent(event);
        return;
    }
    // One wheel notch is 120, so it multiplies the distance by 1.05, and a notch back divides it
    // by the same factor.
    Camera->scaleTargetDistance(float(std::pow(1.05, event->angleDelta().y() / 120.0)));
    // The viewing depth grows with the distance so that the far side of the model is not cut off:
    // distance 7 and radius 1 give 16.
    Camera->depthOfView = 2 * Camera->targetDistance() + 2 * Mesh->data.boundingRadius();
    Preview->update();
    event->accept();
}

void TFmImport::ApplyClick()
{
    // Taken from the mesh and not from the frames, because the orientation exists only there. The
    // model name is already in Work, put there by ModelListChange.
    Work.Scale = ToVector3(Mesh->scale);
    Work.Position = ToVector3(Mesh->position);
    Work.Up = ToVector3(Mesh->up);
    Work.Direction = ToVector3(Mesh->direction);
    Work.TextureFile = Texture->List->currentIndex() > 0 ? Texture->text() : QString();
    EditedObject->setHead(PasspFrame->PasspHead());
    // Stored before the object is asked to draw, so that its properties and its picture agree.
    // Work stays in use, and Apply can be pressed again after further edits.
    EditedObject->Props = Work;
    ApplyBitBtn->setEnabled(false);
    // The Apply button has just been disabled, so the focus moves on to OK.
    OKBitBtn->setFocus();
    EditedObject->RenderingToBitamap(Work);
}

void TFmImport::OKClick()
{
    // OK applies in any case, even when Apply was pressed just before or nothing has changed.
    ApplyClick();
    accept();
}
