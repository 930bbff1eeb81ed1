/*
 * Edits up to three figures of one object, with their light and camera, on working copies shown in
 * a live preview. InitForm must run first: it copies the object's figures and options, and
 * ChooseFigure builds the current figure under Holder. Controls then change CurrentFigure and the
 * scene nodes together, and figureEdited stores CurrentFigure in WorkFigures under CurrentTab.
 * Setting a control from code can run the same handlers, so much of the order here serves to keep
 * half-loaded values out of the copies. Only ApplyClick writes to the object and renders it.
 */
#include "primitiveform.h"

#include "figures.h"
#include "framexyz.h"
#include "selectpasspframe.h"
#include "solidfigbase.h"
#include "solidfigmisc.h"
#include "solidfigobjects.h"
#include "solidfigservices.h"
#include "sxforms.h"
#include "sxutils.h"
#include "texturepanel.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

using namespace solidfig;
using namespace scene3d;

namespace {

constexpr double ScaleStep = 0.1, PositionStep = 0.01, RotationStep = 1, CameraStep = 1,
                 LightStep = 0.1;
// Grey marks rotation numbers that do not describe the figure's present orientation, as after a
// mouse turn; frameChanged makes them black again when a rotation is entered.
const QColor Silver(0xC0, 0xC0, 0xC0);

// The scale the home view gives each figure type.
Vector3 HomeScale(std::uint8_t type)
{
    switch (type) {
    case tfBallon:
        return {1.3f, 0.9f, 1.3f};
    case tfTrube:
        return {1.3f, 1.4f, 1.4f};
    case tfTorus:
        return {1.3f, 1.3f, 1.3f};
    case tfSphere:
        return {1.2f, 1.2f, 1.2f};
    case tfCone:
    case tfCylinder:
        return {1.2f, 1.1f, 1.2f};
    case tfBotka1:
        return {1, 1.1f, 1};
    case tfBotka2:
        return {1.2f, 1.5f, 1.2f};
    case tfTeapot:
        return {1.2f, 2.3f, 1.2f};
    // The cube and any unknown type code keep their natural size.
    default:
        return {1, 1, 1};
    }
}

// The field keeps two decimals, so a value set from code is rounded and its handler receives the
// rounded one: 0.456 arrives as 0.46. Values outside the range are clamped to its ends.
QDoubleSpinBox *RealSpin(QWidget *parent, double low, double high, double step)
{
    auto *s = new QDoubleSpinBox(parent);
    s->setRange(low, high);
    s->setSingleStep(step);
    s->setDecimals(2);
    return s;
}

QSpinBox *IntSpin(QWidget *parent, int low, int high)
{
    auto *s = new QSpinBox(parent);
    s->setRange(low, high);
    return s;
}

// SetParams can lead to frameChanged just as typing does, so a caller must have CurrentFigure and
// CurrentTab in a consistent state before using this.
void Set(TFrameXYZ *frame, const Vector3 &v)
{
    frame->SetParams(v[0], v[1], v[2]);
}

} // namespace

// Builds the scene, the pages and the handlers once, without any object. The handlers that reach
// for EditedObject rely on InitForm having set it.
TSolidFigPrimitiveForm::TSolidFigPrimitiveForm(QWidget *parent) : QDialog(parent)
{
    // The window icon below comes from the compiled-in resources, which must be registered before
    // the path is looked up.
    InitResources();
    setWindowTitle(QStringLiteral("Свойства трехмерного примитива"));
    setWindowIcon(QIcon(QStringLiteral(":/solidfig/SolidFigPRIMITIVE")));
    setMinimumSize(400, 505);
    resize(440, 540);
    setSizeGripEnabled(true);

    // The preview scene.
    m_target = m_scene.root().add<Cube>();
    m_target->name = QStringLiteral("Target");
    m_target->parts = 0;
    auto *dummy = m_target->add<DummyCube>();
    dummy->name = QStringLiteral("DummyCube");
    // A dummy cube: nothing of its own is drawn, and it can show its axes.
    Holder = m_target->add<DummyCube>();
    Holder->name = QStringLiteral("FigureHolder");
    Camera = m_scene.cameras().add<scene3d::Camera>();
    Camera->name = QStringLiteral("Camera");
    Camera->depthOfView = 100;
    Camera->focalLength = 50;
    Camera->target = m_target;
    // The light is a child of the camera, so its position is relative to the camera and it moves
    // along when the camera moves.
    Light = Camera->add<scene3d::Light>();
    Light->name = QStringLiteral("Light");

    auto *main = new QVBoxLayout(this);
    auto *upper = new QHBoxLayout;
    main->addLayout(upper, 1);
    auto *tools = new QVBoxLayout;
    upper->addLayout(tools);
    UpView = ToolButton(this, QStringLiteral("Вид сверху"), QStringLiteral("↑"), false);
    DownView = ToolButton(this, QStringLiteral("Вид снизу"), QStringLiteral("↓"), false);
    LeftView = ToolButton(this, QStringLiteral("Вид слева"), QStringLiteral("←"), false);
    RightView = ToolButton(this, QStringLiteral("Вид справа"), QStringLiteral("→"), false);
    ScaleUp =
        ToolButton(this, QStringLiteral("Пропорциональное увеличение"), QStringLiteral("+"), false);
    ScaleDown =
        ToolButton(this, QStringLiteral("Пропорциональное уменьшение"), QStringLiteral("−"), false);
    HomeSize = ToolButton(this, QStringLiteral("Востановление первоначальных размеров"),
                          QStringLiteral("⌂"), false);
    AxesButton = ToolButton(this, QStringLiteral("Показывать оси"), QStringLiteral("⊹"), true);
    FillButton = ToolButton(this, QStringLiteral("Модель заполнения"), QStringLiteral("▦"), true);
    MoveButton = ToolButton(this, QStringLiteral("Перемещение"), QStringLiteral("✥"), true);
    RotateButton = ToolButton(this, QStringLiteral("Вращение"), QStringLiteral("↻"), true);
    for (QToolButton *b : {UpView, DownView, LeftView, RightView, ScaleUp, ScaleDown, HomeSize,
                           AxesButton, FillButton, MoveButton, RotateButton}) {
        b->setFixedSize(26, 26);
        tools->addWidget(b);
    }
    tools->addStretch();

    auto *right = new QVBoxLayout;
    upper->addLayout(right, 1);
    FigureTabs = new QTabBar(this);
    FigureTabs->setExpanding(false);
    right->addWidget(FigureTabs);
    m_previewPanel = new QWidget(this);
    m_previewPanel->setMinimumSize(120, 120);
    right->addWidget(m_previewPanel, 1);
    // The preview is a plain child of the panel with no layout, because layoutPreview sets its
    // geometry by hand to keep it square.
    Preview = new TPreviewView(m_previewPanel);
    Preview->setScene(&m_scene, m_target, Camera);
    // As the mnemo picture: the figure keeps its share at every side.
    Preview->setSceneScale([](int side) { return float(side) / 100.f; });

    auto *lower = new QHBoxLayout;
    main->addLayout(lower, 1);
    PageTree = new QTreeWidget(this);
    PageTree->header()->hide();
    // The user cannot fold or unfold nodes, so InitForm expands the figure node from code;
    // otherwise its child pages could not be reached by mouse.
    PageTree->setItemsExpandable(false);
    PageTree->setRootIsDecorated(false);
    PageTree->setFixedWidth(110);
    lower->addWidget(PageTree);
    Pages = new QStackedWidget(this);
    lower->addWidget(Pages, 1);

    // "Паспорт"
    auto *passpPage = new QWidget;
    auto *passpLayout = new QVBoxLayout(passpPage);
    PasspFrame = new TSelectPassp_Frame(HostServices().SXPasspSel, passpPage);
    passpLayout->addWidget(PasspFrame);
    passpLayout->addWidget(new QLabel(QStringLiteral("Привязка к паспорту :"), passpPage));
    LinkCombo = new QComboBox(passpPage);
    // The position of an item is the stored PasspLink value and also the row of the tab table in
    // ExposeCountFigures, so the order here and there must stay the same.
    LinkCombo->addItems({QStringLiteral("Нет привязки"), QStringLiteral("Фигура видна при 0"),
                         QStringLiteral("Фигура видна при 1"), QStringLiteral("Две фигуры "),
                         QStringLiteral("Три фигуры")});
    passpLayout->addWidget(LinkCombo);
    passpLayout->addStretch();
    auto *passpNode = new QTreeWidgetItem(PageTree, {QStringLiteral("Паспорт")});
    addPage(passpNode, passpPage);

    // "Фигура"
    auto *figurePage = new QWidget;
    auto *figureLayout = new QFormLayout(figurePage);
    TypeCombo = new QComboBox(figurePage);
    // The item index is the type code: FigureTypeChange casts it to FigureType and ChooseFigure
    // uses the code as the index. Reordering the items would turn stored figures into other
    // shapes.
    TypeCombo->addItems({QStringLiteral("Емкость"), QStringLiteral("Труба"), QStringLiteral("Тор"),
                         QStringLiteral("Сфера"), QStringLiteral("Конус"),
                         QStringLiteral("Цилиндр"), QStringLiteral("Куб"), QStringLiteral("Бочка1"),
                         QStringLiteral("Бочка2"), QStringLiteral("Чайник")});
    SlicesSpin = IntSpin(figurePage, 3, 100);
    StacksSpin = IntSpin(figurePage, 2, 100);
    SlicesSpin->setValue(16);
    StacksSpin->setValue(16);
    figureLayout->addRow(QStringLiteral("Тип фигуры :"), TypeCombo);
    figureLayout->addRow(QStringLiteral("Slices :"), SlicesSpin);
    figureLayout->addRow(QStringLiteral("Stacks :"), StacksSpin);
    FigureNode = new QTreeWidgetItem(PageTree, {QStringLiteral("Фигура")});
    addPage(FigureNode, figurePage);

    // "Материал"
    auto *materialPage = new QWidget;
    // The argument first is the slot of the upper row in Swatches and ColourButtons. The material
    // page takes 0 and 1, the light page 2 and 3, and ColourClick uses the same four numbers to
    // find the colour to change.
    const auto colourGroup = [this](QWidget *page, int first, const QString &ambHint,
                                    const QString &difHint) {
        auto *box = new QGroupBox(QStringLiteral("Цвет "), page);
        auto *grid = new QGridLayout(box);
        const QString labels[2] = {QStringLiteral("Рассеяный :"), QStringLiteral("Диффузный :")};
        const QString hints[2] = {ambHint, difHint};
        for (int i = 0; i < 2; ++i) {
            grid->addWidget(new QLabel(labels[i], box), i, 0);
            Swatches[first + i] = new QLabel(box);
            Swatches[first + i]->setFixedSize(40, 20);
            Swatches[first + i]->setAutoFillBackground(true);
            Swatches[first + i]->setFrameShape(QFrame::Box);
            grid->addWidget(Swatches[first + i], i, 1);
            ColourButtons[first + i] = new QPushButton(QStringLiteral("..."), box);
            ColourButtons[first + i]->setToolTip(hints[i]);
            grid->addWidget(ColourButtons[first + i], i, 2);
        }
        return box;
    };
    auto *materialLayout = new QVBoxLayout(materialPage);
    materialLayout->addWidget(colourGroup(materialPage, 0, QStringLiteral("Выбрать рассеяный цвет"),
                                          QStringLiteral("Выбрать диффузный цвет")));
    materialLayout->addStretch();
    addPage(new QTreeWidgetItem(FigureNode, {QStringLiteral("Материал")}), materialPage);

    // "Текстура"
    Texture = new TTexturePanel;
    // The panel is created without a parent; adding it to the page stack gives it one, and with
    // that an owner.
    addPage(new QTreeWidgetItem(FigureNode, {QStringLiteral("Текстура")}), Texture);

    // "Параметры"
    auto *scalePage = new QWidget;
    auto *scaleLayout = new QVBoxLayout(scalePage);
    auto *scaleCaption = new QLabel(QStringLiteral("Масштаб"), scalePage);
    scaleLayout->addWidget(scaleCaption);
    ScaleFrame = new TFrameXYZ(scalePage);
    RotationFrame = new TFrameXYZ(scalePage);
    PositionFrame = new TFrameXYZ(scalePage);
    for (TFrameXYZ *f : {ScaleFrame, RotationFrame, PositionFrame})
        scaleLayout->addWidget(f);
    scaleLayout->addStretch();
    addPage(new QTreeWidgetItem(FigureNode, {QStringLiteral("Параметры")}), scalePage);

    // The type pages.
    auto *vesselPage = new QWidget;
    auto *vesselLayout = new QVBoxLayout(vesselPage);
    auto *capBox = new QGroupBox(QStringLiteral(" Крышка "), vesselPage);
    auto *capForm = new QFormLayout(capBox);
    BallonTopSpin = RealSpin(capBox, 0, 10, 0.1);
    BallonBottomSpin = RealSpin(capBox, 0, 10, 0.1);
    capForm->addRow(QStringLiteral("Верхняя часть :"), BallonTopSpin);
    capForm->addRow(QStringLiteral("Нижняя часть :"), BallonBottomSpin);
    vesselLayout->addWidget(capBox);
    vesselLayout->addStretch();
    // The type nodes start outside the tree, but their pages join the stack at once, so the page
    // index stored in the node stays valid however often CreateFigure attaches it and
    // removeTypePage takes it out.
    TypeNodes[0] = new QTreeWidgetItem({QStringLiteral("Ёмкость")});
    addPage(TypeNodes[0], vesselPage);

    auto *torusPage = new QWidget;
    auto *torusLayout = new QVBoxLayout(torusPage);
    auto *viewBox = new QGroupBox(QStringLiteral(" Вид "), torusPage);
    auto *viewRow = new QHBoxLayout(viewBox);
    const QString presetGlyphs[5] = {QStringLiteral("◝"), QStringLiteral("◜"), QStringLiteral("◞"),
                                     QStringLiteral("◟"), QStringLiteral("○")};
    for (int i = 0; i < 5; ++i) {
        TorusButtons[i] = new QPushButton(presetGlyphs[i], viewBox);
        viewRow->addWidget(TorusButtons[i]);
    }
    torusLayout->addWidget(viewBox);
    auto *torusForm = new QFormLayout;
    RingsSpin = IntSpin(torusPage, 3, 99);
    SidesSpin = IntSpin(torusPage, 3, 99);
    MajorRadiusSpin = RealSpin(torusPage, 0, 1000, 0.05);
    MinorRadiusSpin = RealSpin(torusPage, 0, 1000, 0.05);
    torusForm->addRow(QStringLiteral("Кол-во колец :"), RingsSpin);
    torusForm->addRow(QStringLiteral("Sides :"), SidesSpin);
    torusForm->addRow(QStringLiteral("Радиус :"), MajorRadiusSpin);
    torusForm->addRow(QStringLiteral("Толщина :"), MinorRadiusSpin);
    torusLayout->addLayout(torusForm);
    torusLayout->addStretch();
    TypeNodes[1] = new QTreeWidgetItem({QStringLiteral("Тор")});
    addPage(TypeNodes[1], torusPage);

    auto *cylinderPage = new QWidget;
    auto *cylinderForm = new QFormLayout(cylinderPage);
    TopRadiusSpin = RealSpin(cylinderPage, 0, 1000, 0.1);
    BottomRadiusSpin = RealSpin(cylinderPage, 0, 1000, 0.1);
    cylinderForm->addRow(QStringLiteral("Верхнее основание :"), TopRadiusSpin);
    cylinderForm->addRow(QStringLiteral("Нижнее основание :"), BottomRadiusSpin);
    TypeNodes[2] = new QTreeWidgetItem({QStringLiteral("Цилиндр")});
    addPage(TypeNodes[2], cylinderPage);

    // "Освещение"
    auto *lightPage = new QWidget;
    auto *lightLayout = new QVBoxLayout(lightPage);
    auto *lightColours = colourGroup(lightPage, 2, QString(), QString());
    lightColours->setTitle(QStringLiteral(" Цвет "));
    lightLayout->addWidget(lightColours);
    LightFrame = new TFrameXYZ(lightPage);
    lightLayout->addWidget(LightFrame);
    lightLayout->addStretch();
    addPage(new QTreeWidgetItem(PageTree, {QStringLiteral("Освещение")}), lightPage);

    // "Камера"
    auto *cameraPage = new QWidget;
    auto *cameraLayout = new QVBoxLayout(cameraPage);
    CameraFrame = new TFrameXYZ(cameraPage);
    cameraLayout->addWidget(CameraFrame);
    cameraLayout->addStretch();
    addPage(new QTreeWidgetItem(PageTree, {QStringLiteral("Камера")}), cameraPage);

    auto *buttons = new QHBoxLayout;
    main->addLayout(buttons);
    buttons->addStretch();
    AddDialogButtons(this, buttons, OKBitBtn, CancelBitBtn, ApplyBitBtn);

    // Handlers. Lists answer the user's choice only; fields also programmatic settings.
    connect(PageTree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *node) { showPage(node); });
    // The tab bar also reports changes while tabs are removed or added, with -1 once the last one
    // is gone. The m_showing flag keeps those from storing or loading a figure.
    connect(FigureTabs, &QTabBar::currentChanged, this, [this](int tab) {
        if (!m_showing && tab >= 0)
            FigureTabChange(tab);
    });
    connect(LinkCombo, &QComboBox::activated, this, [this] { LinkComboChange(); });
    connect(TypeCombo, &QComboBox::activated, this, [this](int i) { FigureTypeChange(i); });
    connect(Texture->List, &QComboBox::activated, this, [this] { ComboBoxTextureChange(); });
    connect(Texture->ChooseButton, &QPushButton::clicked, this, [this] { ChooseTextureClick(); });
    PasspFrame->SetOnPassportChange(
        [this](TSelectPassp_Frame *) { ApplyBitBtn->setEnabled(true); });
    // One handler serves both fields, since applyQuality reads the two of them together.
    for (QSpinBox *s : {SlicesSpin, StacksSpin})
        connect(s, &QSpinBox::valueChanged, this, [this] {
            applyQuality();
            figureEdited();
        });
    connect(BallonTopSpin, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        // The upper value is the Y scale of the top node's first child, and the lower value that
        // of the second. When the figure has no such child, the number is still stored.
        CurrentFigure.BallonTop = float(v);
        if (Node *top = figureTop(); top && top->childCount() > 0)
            top->child(0)->scale.setY(float(v));
        figureEdited();
    });
    connect(BallonBottomSpin, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        CurrentFigure.BallonBottom = float(v);
        if (Node *top = figureTop(); top && top->childCount() > 1)
            top->child(1)->scale.setY(float(v));
        figureEdited();
    });
    // Ties a field to one figure property and one member of the shape. The member pointers are
    // captured by value because the connection outlives this call.
    const auto cylinderRadius = [this](QDoubleSpinBox *spin, float TFigureProps::*field,
                                       float Cylinder::*radius) {
        connect(spin, &QDoubleSpinBox::valueChanged, this, [=, this](double v) {
            // CreateFigure fills these fields for every figure type, so the type test makes the
            // handler ignore a figure that is not a cylinder. The torus fields below use the same
            // test.
            if (CurrentFigure.FigureType != tfCylinder)
                return;
            // The cast gives null both for another shape and for an empty Holder; the property is
            // stored in either case.
            if (auto *c = dynamic_cast<Cylinder *>(figureTop()))
                c->*radius = float(v);
            CurrentFigure.*field = float(v);
            figureEdited();
        });
    };
    cylinderRadius(TopRadiusSpin, &TFigureProps::TopRadius, &Cylinder::topRadius);
    cylinderRadius(BottomRadiusSpin, &TFigureProps::BottomRadius, &Cylinder::bottomRadius);
    const auto torusCount = [this](QSpinBox *spin, int TFigureProps::*field, int Torus::*count) {
        connect(spin, &QSpinBox::valueChanged, this, [=, this](int v) {
            if (CurrentFigure.FigureType != tfTorus)
                return;
            if (auto *t = dynamic_cast<Torus *>(figureTop()))
                t->*count = v;
            CurrentFigure.*field = v;
            figureEdited();
        });
    };
    torusCount(RingsSpin, &TFigureProps::Rings, &Torus::rings);
    torusCount(SidesSpin, &TFigureProps::Sides, &Torus::sides);
    const auto torusRadius = [this](QDoubleSpinBox *spin, float TFigureProps::*field,
                                    float Torus::*radius) {
        connect(spin, &QDoubleSpinBox::valueChanged, this, [=, this](double v) {
            if (CurrentFigure.FigureType != tfTorus)
                return;
            if (auto *t = dynamic_cast<Torus *>(figureTop()))
                t->*radius = float(v);
            CurrentFigure.*field = float(v);
            figureEdited();
        });
    };
    torusRadius(MajorRadiusSpin, &TFigureProps::MajorRadius, &Torus::majorRadius);
    torusRadius(MinorRadiusSpin, &TFigureProps::MinorRadius, &Torus::minorRadius);
    // The presets are numbered from 1, so the fifth button passes 5, the value TorusPresetClick
    // treats apart.
    for (int i = 0; i < 5; ++i)
        connect(TorusButtons[i], &QPushButton::clicked, this,
                [this, i] { TorusPresetClick(i + 1); });
    for (int i = 0; i < 4; ++i)
        connect(ColourButtons[i], &QPushButton::clicked, this, [this, i] { ColourClick(i); });
    // All five frames share one handler, which finds out by comparing pointers which frame has
    // changed.
    for (TFrameXYZ *f : {ScaleFrame, RotationFrame, PositionFrame, LightFrame, CameraFrame})
        f->SetOnParamChange([this](TFrameXYZ *frame) { frameChanged(frame); });

    connect(UpView, &QToolButton::clicked, this, [this] { ViewClick(0); });
    connect(LeftView, &QToolButton::clicked, this, [this] { ViewClick(90); });
    connect(RightView, &QToolButton::clicked, this, [this] { ViewClick(-90); });
    connect(DownView, &QToolButton::clicked, this, [this] { ViewClick(180); });
    connect(ScaleUp, &QToolButton::clicked, this, [this] { ScaleStepClick(0.1f); });
    connect(ScaleDown, &QToolButton::clicked, this, [this] { ScaleStepClick(-0.1f); });
    connect(HomeSize, &QToolButton::clicked, this, [this] { HomeSizeClick(); });
    // The axes flag belongs to Holder and not to the figure's properties, so figureEdited is not
    // called here.
    connect(AxesButton, &QToolButton::clicked, this, [this] {
        Holder->showAxes = AxesButton->isChecked();
        ApplyBitBtn->setEnabled(true);
        Preview->update();
    });
    connect(FillButton, &QToolButton::clicked, this, [this] {
        CurrentFigure.PolygonMode = FillButton->isChecked() ? 1 : 0;
        SetWireFillFrame(CurrentFigure.PolygonMode, Materials);
        figureEdited();
    });
    // Moving and rotating exclude each other, yet both buttons can be up, in which case a drag
    // changes nothing in the scene.
    connect(MoveButton, &QToolButton::clicked, this, [this] {
        if (MoveButton->isChecked())
            RotateButton->setChecked(false);
        ModeClick();
    });
    connect(RotateButton, &QToolButton::clicked, this, [this] {
        if (RotateButton->isChecked()) {
            MoveButton->setChecked(false);
            // Turning by mouse changes Holder directly, so from here on the numbers in the frame
            // no longer tell its orientation.
            RotationFrame->SetNewFontColor(Silver);
        }
        ModeClick();
    });
    Preview->OnMouseMoved = [this](QPoint d, bool dragging) { PreviewMouseMoved(d, dragging); };
    connect(OKBitBtn, &QPushButton::clicked, this, [this] { OKClick(); });
    connect(CancelBitBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(ApplyBitBtn, &QPushButton::clicked, this, [this] { ApplyClick(); });
}

// A type node under the figure node is deleted by the tree, while one without a parent has no
// other owner. The child widgets still exist while this body runs, so asking for the parent is
// valid.
TSolidFigPrimitiveForm::~TSolidFigPrimitiveForm()
{
    // The type nodes out of the tree are ours.
    for (QTreeWidgetItem *n : TypeNodes)
        if (!n->parent())
            delete n;
}

// Stores the page's index in the stack in the node's user data, where showPage reads it back.
// Pages must not be removed from the stack, as the later indices would shift.
QWidget *TSolidFigPrimitiveForm::addPage(QTreeWidgetItem *Node, QWidget *Page)
{
    Node->setData(0, Qt::UserRole, Pages->addWidget(Page));
    return Page;
}

void TSolidFigPrimitiveForm::showPage(QTreeWidgetItem *Node)
{
    if (Node)
        Pages->setCurrentIndex(Node->data(0, Qt::UserRole).toInt());
}

void TSolidFigPrimitiveForm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    layoutPreview();
}

// Makes the preview the largest square that fits at the panel's top left: a panel of 300 by 200
// pixels gives 200 by 200.
void TSolidFigPrimitiveForm::layoutPreview()
{
    const int s = std::min(m_previewPanel->width(), m_previewPanel->height());
    Preview->setGeometry(0, 0, s, s);
}

// The figure is the first child of Holder. The result is null before a figure is built and just
// after Holder is cleared, so callers test it.
Node *TSolidFigPrimitiveForm::figureTop() const
{
    return Holder->childCount() > 0 ? Holder->child(0) : nullptr;
}

// Ends nearly every edit. CurrentFigure is the copy being worked on, and the slot under CurrentTab
// must follow it, because ApplyClick writes the whole WorkFigures array to the object.
void TSolidFigPrimitiveForm::figureEdited()
{
    WorkFigures[size_t(CurrentTab)] = CurrentFigure;
    ApplyBitBtn->setEnabled(true);
    Preview->update();
}

void TSolidFigPrimitiveForm::InitForm(int X, int Y, TSolidFigBase *Obj)
{
    move(X, Y);
    BringFormToDisplay(this);
    EditedObject = Obj;
    // The figure node has three lasting children: material, texture and parameters. CreateFigure
    // compares the child count with this number to see whether a type node is already attached, so
    // a new lasting page there means raising it.
    FixedChildren = 3;
    layoutPreview();

    // Showing the dialog.
    m_showing = true;
    PageTree->expandItem(FigureNode);
    PageTree->setCurrentItem(PageTree->topLevelItem(0));
    // These are copies, so leaving by Cancel drops the edits without touching the object.
    WorkFigures = Obj->Figures;
    WorkOptions = Obj->Options;
    Light->ambient = sx::ColorFromWin(WorkOptions.LightAmb);
    Light->diffuse = sx::ColorFromWin(WorkOptions.LightDif);
    Light->position = ToQVector(WorkOptions.LigthPosition);
    Camera->position = ToQVector(WorkOptions.CameraPosition);
    // CreateFigure takes the last material of the library, so there must be at least one. The test
    // keeps a second InitForm from adding another.
    if (Materials.count() == 0)
        Materials.add();
    // Must come before the frames are filled below: their handler ends in figureEdited, which
    // would otherwise store the figure of an earlier session in the fresh WorkFigures.
    CurrentFigure = WorkFigures[0];
    CurrentTab = 0;
    // Setting the index from code does not emit the signal LinkComboChange listens to, so the tabs
    // are rebuilt by the explicit call that follows.
    LinkCombo->setCurrentIndex(WorkOptions.PasspLink);
    ExposeCountFigures();
    // Takes the background of the widget that holds the object, so the figure is judged against
    // the colour it will stand on.
    if (QWidget *mnemo = Obj->parentWidget())
        Preview->setBackground(mnemo->palette().color(mnemo->backgroundRole()));
    PasspFrame->SetKindFilter(2);

    ScaleFrame->SetPropertes(QStringLiteral(" Масштаб "), true);
    ScaleFrame->SetNewIncrement(ScaleStep);
    RotationFrame->SetPropertes(QStringLiteral(" Вращение "), true);
    RotationFrame->SetNewIncrement(RotationStep);
    PositionFrame->SetPropertes(QStringLiteral(" Положение "), true);
    PositionFrame->SetNewIncrement(PositionStep);
    LightFrame->SetPropertes(QStringLiteral(" Положение источника "), true);
    LightFrame->SetNewIncrement(LightStep);
    CameraFrame->SetPropertes(QStringLiteral(" Положение камеры"), true);
    CameraFrame->SetNewIncrement(CameraStep);
    Set(CameraFrame, WorkOptions.CameraPosition);
    Set(LightFrame, WorkOptions.LigthPosition);
    RotationFrame->SetNewFontColor(Silver);

    Texture->fill(EditedObject->modelFolder());
    // Still under m_showing, so selecting the first tab does not start FigureTabChange; the figure
    // is loaded by the calls below.
    FigureTabs->setCurrentIndex(0);
    m_showing = false;
    // ComboBoxTextureChange takes the texture name from the list, not from the figure. The
    // figure's own texture must therefore be selected before it runs, or the name would be
    // overwritten.
    Texture->select(CurrentFigure.TextureName);
    ChooseFigure();
    PasspFrame->SetPasspHead(Obj->passpHead()->Head());
    setSwatch(2, WorkOptions.LightAmb);
    setSwatch(3, WorkOptions.LightDif);
    ApplyBitBtn->setEnabled(false);
    ComboBoxTextureChange();
}

void TSolidFigPrimitiveForm::ExposeCountFigures()
{
    // Each row has room for three captions, and the missing ones are null and skipped. Link 3
    // gives two tabs and link 4 gives three; the first three links give one.
    static const char *const Tabs[][3] = {{"Фигура"},
                                          {"Фигура при 0"},
                                          {"Фигура при 1"},
                                          {"При 0", "При 1"},
                                          {"При 0", "При 1", "При ошибке"}};
    // An index of -1, when the list has no current item, falls back to the single plain tab.
    const int link = std::clamp(LinkCombo->currentIndex(), 0, 4);
    // InitForm calls this with the flag already set and needs it to stay set afterwards, so the
    // old value is restored instead of simply clearing it.
    const bool showing = m_showing;
    m_showing = true;
    while (FigureTabs->count() > 0)
        FigureTabs->removeTab(0);
    for (const char *t : Tabs[link])
        if (t)
            FigureTabs->addTab(QString::fromUtf8(t));
    m_showing = showing;
    // The rebuilt bar starts at its first tab. If another figure was being edited, the change is
    // made by hand, which first saves that figure and then loads the first one.
    if (!m_showing && CurrentTab != 0)
        FigureTabChange(0);
}

// Figures whose tabs disappear stay in WorkFigures, so choosing the wider link again brings their
// tabs back with the settings kept.
void TSolidFigPrimitiveForm::LinkComboChange()
{
    ExposeCountFigures();
    WorkOptions.PasspLink = std::uint8_t(LinkCombo->currentIndex());
    ApplyBitBtn->setEnabled(true);
}

void TSolidFigPrimitiveForm::removeTypePage()
{
    for (QTreeWidgetItem *n : TypeNodes)
        if (n->parent()) {
            // The selection moves to the figure node first, so that the page on show is not left
            // belonging to a node that is out of the tree.
            if (PageTree->currentItem() == n)
                PageTree->setCurrentItem(FigureNode);
            // Taking the child out does not delete it: the node is without a parent again, ready
            // for CreateFigure or the destructor.
            n->parent()->removeChild(n);
        }
}

// Reads the state back from the scene, because mouse turns, view buttons and torus presets change
// Holder's orientation without writing it to CurrentFigure. It has to run while the old figure's
// nodes still exist.
void TSolidFigPrimitiveForm::takeHolderIntoFigure()
{
    CurrentFigure.Position = ToVector3(Holder->position);
    CurrentFigure.Up = ToVector3(Holder->up);
    CurrentFigure.Direction = ToVector3(Holder->direction);
    if (Node *top = figureTop())
        CurrentFigure.Scale = ToVector3(top->scale);
    CurrentFigure.TextureName = Texture->text();
}

// The reverse of takeHolderIntoFigure. Scale goes to the figure's own node, while position and
// orientation go to Holder, so Holder itself stays unscaled.
void TSolidFigPrimitiveForm::placeHolder()
{
    if (Node *top = figureTop())
        top->scale = ToQVector(CurrentFigure.Scale);
    Holder->position = ToQVector(CurrentFigure.Position);
    Holder->up = ToQVector(CurrentFigure.Up);
    Holder->direction = ToQVector(CurrentFigure.Direction);
    Preview->update();
}

// Saves the outgoing figure before anything of the new one is loaded: with tab 0 open and tab 2
// clicked, slot 0 receives the old figure before slot 2 is read.
void TSolidFigPrimitiveForm::FigureTabChange(int Tab)
{
    removeTypePage();
    takeHolderIntoFigure();
    WorkFigures[size_t(CurrentTab)] = CurrentFigure;
    // CurrentTab and CurrentFigure change together with no handler between them, since
    // figureEdited would store a figure in the wrong slot if they disagreed. The clamp keeps the
    // index within the three slots.
    CurrentTab = std::clamp(Tab, 0, 2);
    CurrentFigure = WorkFigures[size_t(CurrentTab)];
    ChooseFigure();
    Texture->select(CurrentFigure.TextureName);
    ComboBoxTextureChange();
    placeHolder();
}

// Builds the current figure in one of two ways: a new one gets default values through
// SetDefaultParams, which calls CreateFigure itself, and an existing one is built from its stored
// values.
void TSolidFigPrimitiveForm::ChooseFigure()
{
    Holder->clear();
    // A type code outside the known range leaves the list without a selection instead of pointing
    // at a wrong item.
    TypeCombo->setCurrentIndex(CurrentFigure.FigureType < FigureTypeCount ? CurrentFigure.FigureType
                                                                          : -1);
    removeTypePage();
    if (CurrentFigure.NewFigure) {
        SetDefaultParams();
        // SetDefaultParams ends with the home view, which takes the orientation and position from
        // the object's applied figure. A new figure must not inherit them, so they are set to
        // upright and centred here.
        Holder->up = {0, 1, 0};
        Holder->direction = {0, 0, 1};
        PositionFrame->SetParams(0, 0, 0);
    } else {
        CreateFigure();
    }
    Preview->update();
}

void TSolidFigPrimitiveForm::FigureTypeChange(int Type)
{
    removeTypePage();
    CurrentFigure.FigureType = std::uint8_t(Type);
    // A texture is not carried over to another type. The list has to be reset before the call
    // below, which reads the name from it.
    Texture->List->setCurrentIndex(0);
    ComboBoxTextureChange();
    // Sends ChooseFigure down the path that fills in defaults, so the sizes of the former type are
    // not used for the new one.
    CurrentFigure.NewFigure = true;
    Holder->direction = {0, 0, 1};
    Holder->up = {0, 1, 0};
    ChooseFigure();
}

void TSolidFigPrimitiveForm::SetDefaultParams()
{
    Texture->List->setCurrentIndex(0);
    ApplyBitBtn->setEnabled(false);
    SlicesSpin->setValue(16);
    StacksSpin->setValue(16);
    // Set by hand as well, because a field that already shows 16 emits no signal and CurrentFigure
    // would keep its old counts, which CreateFigure then copies back into the fields.
    CurrentFigure.Slices = CurrentFigure.Stacks = 16;
    removeTypePage();
    CreateFigure();
    // The figure must already be built, since the radius handlers write to the torus node as well
    // as to CurrentFigure.
    if (CurrentFigure.FigureType == tfTorus) {
        MajorRadiusSpin->setValue(0.4);
        MinorRadiusSpin->setValue(0.1);
    }
    HomeSizeClick();
    // Taken from the frames once more, so that CurrentFigure holds exactly what they show even if
    // a frame found no change to report.
    CurrentFigure.Scale = ScaleFrame->Values();
    CurrentFigure.Position = PositionFrame->Values();
    WorkFigures[size_t(CurrentTab)] = CurrentFigure;
    ApplyBitBtn->setEnabled(true);
    TypeCombo->setCurrentIndex(CurrentFigure.FigureType < FigureTypeCount ? CurrentFigure.FigureType
                                                                          : -1);
}

// Replaces the node under Holder by one built from CurrentFigure, then brings the fields,
// material, texture and placement in line with it. The library must already hold a material.
void TSolidFigPrimitiveForm::CreateFigure()
{
    Holder->clear();
    Material &material = Materials.last();
    TSolidFigBase::CreateFigure(CurrentFigure, m_scene, *Holder, Materials, material);

    // Picks the node in TypeNodes; -1 stands for a type without a page of its own.
    const int typePage = CurrentFigure.FigureType == tfBallon     ? 0
                         : CurrentFigure.FigureType == tfTorus    ? 1
                         : CurrentFigure.FigureType == tfCylinder ? 2
                                                                  : -1;
    // A count equal to FixedChildren means no type node is attached. With 3 lasting children, a
    // count of 4 shows that one is already there, and nothing is added.
    if (typePage >= 0 && FigureNode->childCount() == FixedChildren)
        FigureNode->addChild(TypeNodes[typePage]);
    // The fields show the figure's own values (their handlers write them back).
    const TFigureProps shown = CurrentFigure;
    // Values come from the copy because each setting can run a handler that changes CurrentFigure.
    // Example: the figure has 20 slices and 24 stacks and both fields show 16. Setting the slices
    // runs applyQuality, which stores the 16 still shown for stacks, but the copy gives 24 when
    // its turn comes.
    BallonTopSpin->setValue(shown.BallonTop);
    BallonBottomSpin->setValue(shown.BallonBottom);
    RingsSpin->setValue(shown.Rings);
    SidesSpin->setValue(shown.Sides);
    MajorRadiusSpin->setValue(shown.MajorRadius);
    MinorRadiusSpin->setValue(shown.MinorRadius);
    TopRadiusSpin->setValue(shown.TopRadius);
    BottomRadiusSpin->setValue(shown.BottomRadius);
    SlicesSpin->setValue(shown.Slices);
    StacksSpin->setValue(shown.Stacks);
    // Needed even after the fields are set: if they already had these values no signal came, and
    // the new nodes would not have received the counts.
    applyQuality();
    // applyQuality sets slices and stacks only on cylinders, cones, annuli and spheres. The torus
    // has rings and sides on its own page instead.
    const bool quality =
        shown.FigureType != tfTorus && shown.FigureType != tfCube && shown.FigureType != tfTeapot;
    SlicesSpin->setEnabled(quality);
    StacksSpin->setEnabled(quality);

    FillButton->setChecked(CurrentFigure.PolygonMode != 0);
    SetWireFillFrame(CurrentFigure.PolygonMode, Materials);

    if (!CurrentFigure.TextureName.isEmpty()) {
        // The folder and the name are joined as they are, so modelFolder has to end with a
        // separator.
        const QString path = EditedObject->modelFolder() + CurrentFigure.TextureName;
        QImage picture;
        if (!DoLoadTexture(Materials, path, &picture)) {
            setToolTip(QStringLiteral("Ошибка при загрузке изображения из файла ") + path);
            // On failure the figure loses its texture: the name is emptied and the list reset
            // first, then the call below reads the empty entry and clears the texture from the
            // material.
            CurrentFigure.TextureName.clear();
            Texture->List->setCurrentIndex(0);
            ComboBoxTextureChange();
        }
    } else {
        // The material library is shared by the figures of all tabs, so a texture switched on for
        // an earlier figure must be switched off for one without a texture.
        if (Materials.count() > 0)
            Materials.at(0).textureEnabled = false;
        Texture->clearPicture();
    }
    SetMaterialToFigure(figureTop(), Materials, material);
    SetMaterialAmbient(Materials, CurrentFigure.FPAmbient);
    SetMaterialDiffuse(Materials, CurrentFigure.FPDiffuse);

    if (!CurrentFigure.NewFigure) {
        // Filling the frames runs frameChanged, which writes into CurrentFigure. The figure's own
        // scale and position are put back afterwards, so it keeps them whatever the frames handed
        // over. New figures skip this and get the home values.
        const TFigureProps kept = CurrentFigure;
        Set(ScaleFrame, kept.Scale);
        Set(PositionFrame, kept.Position);
        CurrentFigure.Scale = kept.Scale;
        CurrentFigure.Position = kept.Position;
    }
    setSwatch(0, CurrentFigure.FPAmbient);
    setSwatch(1, CurrentFigure.FPDiffuse);
    // The rebuilt node has no scale from the figure yet, so the placement is applied last.
    placeHolder();
}

void TSolidFigPrimitiveForm::applyQuality()
{
    const int slices = SlicesSpin->value();
    const int stacks = StacksSpin->value();
    const auto apply = [&](Node *n) {
        // A cast that does not match passes null and is skipped, so one helper serves all four
        // shape classes.
        const auto set = [&](auto *shape) {
            if (shape) {
                shape->slices = slices;
                shape->stacks = stacks;
            }
        };
        set(dynamic_cast<Cylinder *>(n));
        set(dynamic_cast<Cone *>(n));
        set(dynamic_cast<Annulus *>(n));
        set(dynamic_cast<Sphere *>(n));
    };
    // Covers the top node and its direct children, which is enough for a figure put together from
    // several shapes under one node. Shapes nested deeper would keep their counts.
    if (Node *top = figureTop()) {
        apply(top);
        for (int i = 0; i < top->childCount(); ++i)
            apply(top->child(i));
    }
    CurrentFigure.Slices = slices;
    CurrentFigure.Stacks = stacks;
}

// Makes the material, the panel and CurrentFigure follow the texture list. It reads the list only,
// so code that wants another texture must select it there first.
void TSolidFigPrimitiveForm::ComboBoxTextureChange()
{
    Texture->clearPicture();
    // Index 0 is the empty entry and -1 means no selection; both stand for no texture.
    const QString name = Texture->List->currentIndex() > 0 ? Texture->text() : QString();
    if (name.isEmpty()) {
        DoTextureClear(Materials);
    } else {
        QImage picture;
        if (DoLoadTexture(Materials, EditedObject->modelFolder() + name, &picture))
            Texture->showPicture(picture);
        else
            Texture->showError(QStringLiteral("Ошибка при загрузке изображения\n\r(") + name +
                               QLatin1Char(')'));
    }
    CurrentFigure.TextureName = name;
    figureEdited();
}

void TSolidFigPrimitiveForm::ChooseTextureClick()
{
    if (Texture->choose(EditedObject->modelFolder()))
        ComboBoxTextureChange();
}

// Buttons 1 to 4 place a larger ring off centre, and 5 gives the small centred one. The radii go
// through their fields, whose handlers update both the node and CurrentFigure.
void TSolidFigPrimitiveForm::TorusPresetClick(int Button)
{
    PositionFrame->SetParams(0, 0, 0);
    ScaleFrame->SetParams(1.3f, 1.3f, 1.3f);
    Holder->direction = {0, 0, 1};
    Holder->up = {0, 1, 0};
    if (Button == 5) {
        MajorRadiusSpin->setValue(0.4);
        MinorRadiusSpin->setValue(0.1);
        return;
    }
    MajorRadiusSpin->setValue(0.75);
    MinorRadiusSpin->setValue(0.25);
    static const float Quarters[4][2] = {
        {0.6f, -0.6f}, {-0.6f, -0.6f}, {0.6f, 0.6f}, {-0.6f, 0.6f}};
    // Button 2 gives row 1, which is X -0.6 and Y -0.6. The clamp keeps other numbers within the
    // table.
    const int q = std::clamp(Button, 1, 4) - 1;
    PositionFrame->SetParams(Quarters[q][0], Quarters[q][1], 0);
}

void TSolidFigPrimitiveForm::ViewClick(float RollDegrees)
{
    // Starting from the default orientation makes the view absolute: clicking the 90 degree view
    // twice still gives 90, not 180. Only Holder changes; ApplyClick or a tab change copies the
    // orientation into the figure.
    Holder->direction = {0, 0, 1};
    Holder->up = {0, 1, 0};
    Holder->roll(RollDegrees);
    ApplyBitBtn->setEnabled(true);
    Preview->update();
}

void TSolidFigPrimitiveForm::ScaleStepClick(float Step)
{
    const Vector3 s = CurrentFigure.Scale;
    // The step is added to each axis, not multiplied: 1.2, 1.1, 1.2 with a step of 0.1 becomes
    // 1.3, 1.2, 1.3. The frame's handler then scales the node.
    ScaleFrame->SetParams(s[0] + Step, s[1] + Step, s[2] + Step);
    ApplyBitBtn->setEnabled(true);
}

void TSolidFigPrimitiveForm::HomeSizeClick()
{
    Set(ScaleFrame, HomeScale(CurrentFigure.FigureType));
    // Orientation and position return to what the object itself holds, the state last applied, and
    // not to the working copy. The scale alone comes from the table of home scales.
    const TFigureProps &applied = EditedObject->Figures[size_t(CurrentTab)];
    Holder->up = ToQVector(applied.Up);
    Holder->direction = ToQVector(applied.Direction);
    // A degenerate stored orientation cannot be shown: the default one.
    if (QVector3D::crossProduct(Holder->up, Holder->direction).isNull()) {
        // Parallel or zero vectors have a zero cross product, as with up and direction both (0, 1,
        // 0), and so define no third axis.
        Holder->up = {0, 1, 0};
        Holder->direction = {0, 0, 1};
        PositionFrame->SetParams(0, 0, 0);
    } else {
        Set(PositionFrame, applied.Position);
    }
    ApplyBitBtn->setEnabled(true);
}

void TSolidFigPrimitiveForm::setSwatch(int Which, TColor Colour)
{
    QPalette pal = Swatches[Which]->palette();
    pal.setColor(QPalette::Window, sx::ColorFromWin(Colour));
    Swatches[Which]->setPalette(pal);
}

void TSolidFigPrimitiveForm::ColourClick(int Which)
{
    // The host may provide no colour dialog, and the buttons then do nothing.
    ISXColorDialog *dialog = HostServices().SXColorDialog;
    if (!dialog)
        return;
    TColor *colours[4] = {&CurrentFigure.FPAmbient, &CurrentFigure.FPDiffuse, &WorkOptions.LightAmb,
                          &WorkOptions.LightDif};
    // The dialog works on a copy, so a cancelled choice leaves both the figure and the options
    // unchanged.
    TColor c = *colours[Which];
    if (!dialog->SelectColor(c))
        return;
    *colours[Which] = c;
    // The stored colour alone would not show in the preview, so the matching material or light is
    // changed as well.
    switch (Which) {
    case 0:
        SetMaterialAmbient(Materials, c);
        break;
    case 1:
        SetMaterialDiffuse(Materials, c);
        break;
    case 2:
        Light->ambient = sx::ColorFromWin(c);
        break;
    default:
        Light->diffuse = sx::ColorFromWin(c);
        break;
    }
    setSwatch(Which, c);
    figureEdited();
}

void TSolidFigPrimitiveForm::frameChanged(TFrameXYZ *Frame)
{
    if (Frame == RotationFrame) {
        if (Frame->NumAction == TFrameXYZ::Taken)
            return;
        Frame->SetNumActionNil();
        // The three angles are absolute, so the orientation is reset before they are applied.
        // Entering 30 and then 45 for X gives a pitch of 45, not 75. The order of pitch, roll and
        // turn matters, as swapping them gives another orientation.
        Holder->direction = {0, 0, 1};
        Holder->up = {0, 1, 0};
        Holder->pitch(Frame->GetParamX());
        Holder->roll(Frame->GetParamY());
        Holder->turn(Frame->GetParamZ());
        RotationFrame->SetNewFontColor(Qt::black);
        CurrentFigure.Direction = ToVector3(Holder->direction);
        CurrentFigure.Up = ToVector3(Holder->up);
    } else if (Frame == ScaleFrame) {
        // TakeChange puts the new numbers into the vector passed to it; when it reports no change,
        // nothing is stored or redrawn. The position, light and camera branches follow the same
        // pattern.
        if (!Frame->TakeChange(CurrentFigure.Scale))
            return;
        if (Node *top = figureTop())
            top->scale = ToQVector(CurrentFigure.Scale);
    } else if (Frame == PositionFrame) {
        if (!Frame->TakeChange(CurrentFigure.Position))
            return;
        Holder->position = ToQVector(CurrentFigure.Position);
    } else if (Frame == LightFrame) {
        if (!Frame->TakeChange(WorkOptions.LigthPosition))
            return;
        Light->position = ToQVector(WorkOptions.LigthPosition);
    } else if (Frame == CameraFrame) {
        if (!Frame->TakeChange(WorkOptions.CameraPosition))
            return;
        Camera->position = ToQVector(WorkOptions.CameraPosition);
    }
    figureEdited();
}

void TSolidFigPrimitiveForm::ModeClick()
{
    Preview->setModeCursor(MoveButton->isChecked(), RotateButton->isChecked());
    ApplyBitBtn->setEnabled(true);
}

void TSolidFigPrimitiveForm::PreviewMouseMoved(QPoint Delta, bool Dragging)
{
    ApplyBitBtn->setEnabled(true);
    // The preview also reports movement without a pressed button, which must not turn or move the
    // figure.
    if (!Dragging)
        return;
    if (RotateButton->isChecked()) {
        // One pixel is one degree: a drag of 10 pixels right and 4 down turns the figure 4 degrees
        // about X, then 10 about Y. The axes are those of Holder's parent, so the turn follows the
        // drag however the figure already stands.
        RotateAbsolute(*Holder, float(Delta.y()), float(Delta.x()), 0);
        RotationFrame->SetNewFontColor(Silver);
        Preview->update();
    } else if (MoveButton->isChecked()) {
        // One pixel is 0.01 units, and Y is subtracted because screen coordinates grow downwards.
        // A drag of 25 right and 10 up adds 0.25 to X and 0.10 to Y. The frame's handler moves
        // Holder.
        PositionFrame->SetParams(PositionFrame->GetParamX() + float(Delta.x()) / 100.f,
                                 PositionFrame->GetParamY() - float(Delta.y()) / 100.f, 0);
    }
}

void TSolidFigPrimitiveForm::ApplyClick()
{
    // Mouse turns and view buttons leave the orientation in Holder only, so it is read from there
    // before the figure is stored.
    CurrentFigure.Direction = ToVector3(Holder->direction);
    CurrentFigure.Up = ToVector3(Holder->up);
    if (Node *top = figureTop())
        CurrentFigure.Scale = ToVector3(top->scale);
    CurrentFigure.TextureName = Texture->List->currentIndex() > 0 ? Texture->text() : QString();
    WorkFigures[size_t(CurrentTab)] = CurrentFigure;
    WorkOptions.CameraPosition[2] = CameraFrame->GetParamZ();
    EditedObject->Options = WorkOptions;
    EditedObject->passpHead()->SetHead(PasspFrame->PasspHead());
    // Once applied, a figure must be rebuilt from its stored values the next time it is loaded,
    // and this flag would replace them with defaults.
    for (TFigureProps &f : WorkFigures)
        f.NewFigure = false;
    // CurrentFigure is a separate copy; if it kept the flag, the next figureEdited would write it
    // back into WorkFigures.
    CurrentFigure.NewFigure = false;
    EditedObject->Figures = WorkFigures;
    ApplyBitBtn->setEnabled(false);
    OKBitBtn->setFocus();
    // Rendering comes last, when the object already holds the new options, passport and figures.
    EditedObject->rendering_to_bmp(roFigure1, WorkOptions, true);
}

void TSolidFigPrimitiveForm::OKClick()
{
    // The state of the Apply button serves as the mark for unapplied changes, so pressing OK
    // straight after Apply does not render the object a second time.
    if (ApplyBitBtn->isEnabled())
        ApplyClick();
    accept();
}
