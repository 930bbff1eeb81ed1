/*
 * Loads a model file, builds a temporary scene around it and copies the drawn square into the
 * widget's picture. Props holds the stored settings, and the mode, size and scale calls decide
 * when RenderingToBitamap runs. NeedsRender stays true until a render gets through to its end, and
 * Untouched keeps size changes from rendering until settings have been loaded or the dialog
 * accepted. The passport link affects the cursor, the polling registration and the redraw in
 * adjust mode, but not what the model looks like.
 */
#include "solidfigfreeform.h"

#include "cursors.h"
#include "glrenderclass.h"
#include "importform.h"
#include "model.h"
#include "packageabi.h"
#include "renderer.h"
#include "solidfigmisc.h"
#include "solidfigobjects.h"
#include "solidfigservices.h"
#include "sxforms.h"
#include "sxutils.h"

#include <QFileInfo>
#include <QIcon>
#include <QPainter>
#include <QtDebug>

#include <cmath>

using namespace solidfig;
using namespace scene3d;

namespace {

constexpr int LinkedCursor = 4;

} // namespace

TSolidFigFreeForm::TSolidFigFreeForm(QWidget *parent) : TKeyedImage(parent)
{
    // Comes before the icon lookup below, which needs the :/solidfig resources. The icon serves as
    // the picture until the first render, and 110 by 110 matches the starting ScaledWidth and
    // ScaledHeight.
    InitResources();
    resize(110, 110);
    setStretch(true);
    setPicture(QIcon(QStringLiteral(":/solidfig/SolidFigPRIMITIVE")).pixmap(32, 32).toImage());
    ModelFolder = solidfig::ModelFolder();
}

TSolidFigFreeForm::~TSolidFigFreeForm() = default;

int TSolidFigFreeForm::QueryInterface(const QUuid &iid, void **obj)
{
    // The list has to name each interface the class implements; one added to the bases has to be
    // added here too.
    return sx::AnswerInterfaces<IMOResize, IMOChangePassp, IMOPassp, IMOXMLSaveRestore, IMOAdjust>(
        this, iid, obj);
}

// The tooltip is set whatever show says; the flag is only kept for hintShown().
void TSolidFigFreeForm::setHint(const QString &text, bool show)
{
    m_hint = text;
    m_showHint = show;
    setToolTip(text);
}

void TSolidFigFreeForm::modelError(const QString &path)
{
    // Passes the current flag back in, so a model error changes the text but not whether the hint
    // is shown.
    setHint(QStringLiteral("Ошибка при загрузке модели из файла '") + path + QLatin1Char('\''),
            m_showHint);
}

void TSolidFigFreeForm::DoResetCamera(DummyCube &Target, Camera &Camera, DummyCube &Axis,
                                      MeshObject &Mesh)
{
    Target.position = {0, 0, 0};
    Camera.position = {7, 3, 5};
    Mesh.position = {0, 0, 0};
    Mesh.up = Axis.up;
    Mesh.direction = Axis.direction;
    // The distance factor grows with the model, a radius of 2 giving 1.5, and the view depth
    // covers twice the distance plus the diameter: distance 10 and radius 2 give 24. A mesh
    // without extent has radius 0 and skips this, which keeps the factor from being zero.
    const float r = Mesh.data.boundingRadius();
    if (r > 0) {
        Camera.scaleTargetDistance(r * 0.75f);
        Camera.depthOfView = 2 * Camera.targetDistance() + 2 * r;
    }
}

// The file, Up and Direction are taken from the member Props, while the texture, Scale and
// Position come from Given. The early returns leave the old picture in place and NeedsRender set,
// so a later mode change tries again.
void TSolidFigFreeForm::RenderingToBitamap(const TImportProps &Given)
{
    if (width() < 1 || height() < 1)
        return;
    // No model chosen is no model, not a broken one.
    if (Props.ImportFile.isEmpty())
        return;
    const QString path = ModelFolder + Props.ImportFile;
    if (!QFileInfo(path).isFile()) {
        modelError(path);
        return;
    }

    Scene scene;
    scene.beginUpdate();
    auto *axis = scene.root().add<DummyCube>();
    axis->direction = {0, 1, 0};
    axis->up = {0, 0, -1};
    auto *target = scene.root().add<DummyCube>();
    MaterialLibrary materials;
    auto *mesh = scene.root().add<MeshObject>();
    auto *bounds = mesh->add<Cube>();
    bounds->parts = 0;
    mesh->materialLibrary = &materials;
    QString error;
    ModelInfo info;
    const bool loaded = LoadModel(*mesh, path, true, &error, &info);
    // A failed load does not return: the scene is still drawn and NeedsRender cleared, and the
    // error hint survives because it is reset only when loaded is true.
    if (!loaded) {
        qWarning().noquote() << "SolidFig:" << error;
        modelError(path);
    }
    // Has to follow LoadModel, which may bring materials of its own. A model without any gets one
    // here, so the library is not empty when the texture is loaded.
    if (materials.count() == 0)
        SetMaterialToFigure(mesh, materials, materials.add());
    if (!Given.TextureFile.isEmpty()) {
        QImage temporary;
        DoLoadTexture(materials, ModelFolder + Given.TextureFile, &temporary);
    }
    // The extent of the loaded model: corners (-1, 0, 0) and (1, 3, 2) give a size of (2, 3, 2).
    bounds->size = info.maximum - info.minimum;
    auto *light = scene.root().add<Light>();
    light->style = Light::Style::Parallel;
    // Set up as (0.57, 0.57, 0.57): the side the light comes from, which is
    // the camera's side; its rays travel the other way.
    light->spotDirection = {-0.57f, -0.57f, -0.57f};
    light->diffuse = Qt::white;
    auto *camera = target->add<Camera>();
    camera->position = {7, 5, 4};
    camera->target = target;
    // Has to run before the assignments below, since it resets the mesh's position, up and
    // direction. Scale is set after it as well, so the camera distance does not take the scaling
    // into account.
    DoResetCamera(*target, *camera, *axis, *mesh);
    mesh->up = ToQVector(Props.Up);
    mesh->direction = ToQVector(Props.Direction);
    mesh->scale = ToQVector(Given.Scale);
    mesh->position = ToQVector(Given.Position);
    scene.endUpdate();

    // The scene is drawn as a square on the longer side, with a dpi in proportion: a 200 by 100
    // widget gives side 200 and dpi 192, a side of 110 gives 105.6, rounded to 106.
    m_lastSide = std::max(width(), height());
    m_lastDpi = int(std::nearbyint(96.0 * m_lastSide / 100.0));
    m_lastTriangles = mesh->data.triangleCount();
    // A failed render is tried once more with the same arguments before the picture is given up.
    Renderer::Result r = Renderer::render(scene, *mesh, *camera, m_lastSide, m_lastDpi, KeyRed);
    if (!r.ok())
        r = Renderer::render(scene, *mesh, *camera, m_lastSide, m_lastDpi, KeyRed);
    if (!r.ok()) {
        // Nothing drawn: everything see-through rather than stale pixels.
        qWarning().noquote() << "SolidFig: the model picture could not be drawn:" << r.error;
        r.image = QImage(m_lastSide, m_lastSide, QImage::Format_RGB32);
        r.image.fill(KeyRed);
    }
    QImage &pic = picture();
    pic = QImage(width(), height(), QImage::Format_RGB32);
    pic.fill(KeyRed);
    {
        // The square is squeezed into the widget's rectangle, so at 200 by 100 it loses half its
        // height. Smooth scaling is left off, as it would mix KeyRed into the model's edges. The
        // block ends the painter before the image is changed directly.
        QPainter p(&pic);
        p.drawImage(rect(), r.image);
    }
    // Makes the bottom left pixel the key colour whatever the drawing put there.
    pic.setPixelColor(0, height() - 1, KeyRed);
    pictureChanged();
    if (loaded)
        setHint(QString(), m_showHint);
    NeedsRender = false;
}

void TSolidFigFreeForm::SetAdjustMode()
{
    // A linked object is redrawn each time adjust mode is set, even if its picture is up to date.
    if (NeedsRender || linked())
        RenderingToBitamap(Props);
}

void TSolidFigFreeForm::SetWorkMode()
{
    if (NeedsRender)
        RenderingToBitamap(Props);
    if (linked())
        setCursor(sx::ScreenCursor(LinkedCursor));
    else
        unsetCursor();
    show();
}

bool TSolidFigFreeForm::ShowEditWindow(bool, int X, int Y)
{
    TFmImport form;
    form.InitForm(X, Y, this);
    if (ISXTransparency *t = HostServices().SXTransparency)
        DialogTransparencyHook(&form, t->GetCurrentAlphaBlend(), t->GetCurrentAlphaBlendValue());
    // On cancel Untouched keeps its value, so a new object still does not render on size changes.
    if (form.exec() != QDialog::Accepted)
        return false;
    Untouched = false;
    return true;
}

void TSolidFigFreeForm::BaseSizeChanged(int Height, int Width)
{
    // Compares with the unrounded product, so only a whole result can match. Base width 75 at
    // scale 1.5 is 112.5, stored as 112 by rounding half to even, and a repeated call goes through
    // again.
    if (ScaledWidth == Width * double(Scale) && ScaledHeight == Height * double(Scale))
        return;
    ScaledWidth = sx::RoundHalfEven(Width * double(Scale));
    ScaledHeight = sx::RoundHalfEven(Height * double(Scale));
    resize(ScaledWidth, ScaledHeight);
    if (!Untouched)
        RenderingToBitamap(Props);
}

void TSolidFigFreeForm::ScaleChanged(double NewScale)
{
    // Narrowed before comparing: a double 1.1 differs from the float kept in Scale, and the same
    // factor would look new each time. The widget is not resized here; the next BaseSizeChanged
    // applies the factor.
    const float s = float(NewScale);
    if (s == Scale)
        return;
    Scale = s;
    RenderingToBitamap(Props);
}

void TSolidFigFreeForm::AddAllPasspsToGroups(const TAddPasspFunc &AddProc)
{
    if (!linked())
        return;
    // A null record means the passport was not accepted; the hint is then switched on, and the
    // last value and state are not reset.
    PasspRecord = AddProc(m_head, 0);
    if (!PasspRecord) {
        setHint(QStringLiteral("Паспорт не удалось добавить в группу опроса"), true);
        return;
    }
    LastValue = 1;
    LastState = PasspStateNotPolled;
}

void TSolidFigFreeForm::PasspsChanged(TPasGroup, const TGetPasspFunc &,
                                      const TGetPasspErrorTextFunc &)
{
    // The picture does not follow the value.
}

void TSolidFigFreeForm::GetXMLControlData(QDomElement &Node)
{
    WriteImportForm(Node, Props, PasspHeadStr(m_head));
}

void TSolidFigFreeForm::SetXMLControlData(QDomElement &Node)
{
    Props.NewObject = false;
    // Any throw while reading skips the render and leaves Untouched as it was, but fields already
    // read stay in Props. The head is assigned only after it parsed. The cursor is set here
    // without asking for a link; SetWorkMode puts that right.
    sx::Guarded([&] {
        ReadImportForm(Node, Props, [this](const QString &text) {
            const auto head = ParsePasspHeadStr(text);
            if (!head)
                throw std::runtime_error("not a passport head");
            m_head = *head;
            setCursor(sx::ScreenCursor(LinkedCursor));
        });
        RenderingToBitamap(Props);
        Untouched = false;
    });
}

PPasspHead TSolidFigFreeForm::GetPassp()
{
    // The pointer leads into this object, so it is valid only during its lifetime, and writing
    // through it bypasses the checks in SetPassp.
    return linked() ? &m_head : nullptr;
}

bool TSolidFigFreeForm::SetPassp(const TPasspHead &Head, std::uint8_t ValueType)
{
    // All five bytes count, as for the primitive.
    if (!linked() || ValueType != PasspTypeDigit || Head == m_head)
        return false;
    m_head = Head;
    return true;
}
