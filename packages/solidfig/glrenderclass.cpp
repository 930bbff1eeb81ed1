/*
 * Renders one figure at a time into a square work picture and draws that into the caller's image
 * over a red ground. The viewer, scene, camera, light and holder are made on the first call and
 * stay, so render_primitive sets everything the picture depends on anew each time and rebuilds the
 * figure and its material. The material has to exist before the figure is built, and the figure
 * before it is scaled. The outcome is read from lastWork().failed, as the return value is false
 * either way.
 */
#include "glrenderclass.h"

#include "figures.h"
#include "renderer.h"
#include "solidfigmisc.h"
#include "solidfigobjects.h"
#include "sxutils.h"

#include <QPainter>
#include <QtDebug>

#include <cmath>
#include <stdexcept>

namespace solidfig {

using namespace scene3d;

void DrawErrorPicture(QImage &Picture, int Width, int Height)
{
    InitResources();
    const QImage err(QStringLiteral(":/solidfig/ERRBMP"));
    // Thrown before Picture is touched, so the caller's image stays as it was.
    if (err.isNull())
        throw std::runtime_error("the error picture ERRBMP is missing from the package");
    Picture = QImage(Width, Height, QImage::Format_RGB32);
    Picture.fill(Qt::white);
    QPainter p(&Picture);
    p.drawImage(QRect(0, 0, Width, Height), err);
}

TGLRenderClass::TGLRenderClass(QString TextureFolder) : m_textureFolder(std::move(TextureFolder))
{
}

TGLRenderClass::~TGLRenderClass() = default;

bool TGLRenderClass::create_memory_viewer()
{
    m_viewer = std::make_unique<Viewer>();
    m_viewer->background = KeyRed;
    return true;
}

bool TGLRenderClass::create_primitive_scene()
{
    // The scene owns its nodes and the raw pointers set below only refer to them, so all of them
    // must be set again whenever the scene is replaced.
    m_scene = std::make_unique<Scene>();
    m_target = m_scene->root().add<Cube>();
    m_target->name = QStringLiteral("Target");
    // With no parts the cube draws nothing and serves only as a frame for what hangs below it; the
    // holder does the same.
    m_target->parts = 0;
    m_holder = m_target->add<Cube>();
    m_holder->name = QStringLiteral("FigureHolder");
    m_holder->parts = 0;
    m_camera = m_scene->cameras().add<Camera>();
    m_camera->name = QStringLiteral("Camera");
    // The light hangs below the camera, so its position is relative to the camera and it moves
    // along with it.
    m_light = m_camera->add<Light>();
    m_light->name = QStringLiteral("Light");
    return true;
}

void TGLRenderClass::create_primitive_figure(const TFigureProps &Figure, const Material &Material)
{
    // CreateFigure expects an empty holder. The holder exists only after create_primitive_scene().
    m_holder->clear();
    CreateFigure(Figure, *m_scene, *m_holder, m_materials, Material);
}

TGLRenderClass::Work TGLRenderClass::WorkFor(std::uint8_t FigureType, int Width, int Height)
{
    Work w;
    // For a control of 200 × 100 a tfTrube gets side 100 and 96 dpi, and other types get side 200
    // and 192 dpi.
    w.side = FigureType == tfTrube ? std::min(Width, Height) : std::max(Width, Height);
    w.dpi = int(std::nearbyint(96.0 * w.side / 100.0));
    return w;
}

bool TGLRenderClass::render_primitive(int Width, int Height, const TFigureProps &Figure,
                                      const TAdditionalOptions &Options, QImage &Picture,
                                      const QRect &Rect)
{
    if (!m_viewer)
        create_memory_viewer();
    if (!m_scene)
        create_primitive_scene();

    m_light->ambient = sx::ColorFromWin(Options.LightAmb);
    m_light->diffuse = sx::ColorFromWin(Options.LightDif);
    m_light->position = ToQVector(Options.LigthPosition);

    // Emptied first, so that no texture or colour of the previous figure carries over.
    m_materials.clear();
    Material &material = m_materials.add();
    if (!Figure.TextureName.isEmpty()) {
        QImage temporary;
        DoLoadTexture(m_materials, m_textureFolder + Figure.TextureName, &temporary);
    }
    create_primitive_figure(Figure, material);

    if (m_holder->childCount() > 0)
        m_holder->child(0)->scale = ToQVector(Figure.Scale);
    m_holder->position = ToQVector(Figure.Position);
    m_holder->direction = ToQVector(Figure.Direction);
    m_holder->up = ToQVector(Figure.Up);
    m_camera->position = ToQVector(Options.CameraPosition);
    m_camera->target = m_target;

    m_work = WorkFor(Figure.FigureType, Width, Height);
    m_viewer->camera = m_camera;
    m_viewer->background = KeyRed;
    Renderer::Result r =
        Renderer::render(*m_scene, *m_target, *m_camera, m_work.side, m_work.dpi, KeyRed);
    // One failed attempt is repeated with the same arguments; only a second failure counts.
    if (!r.ok())
        r = Renderer::render(*m_scene, *m_target, *m_camera, m_work.side, m_work.dpi, KeyRed);
    m_work.failed = !r.ok();
    if (m_work.failed) {
        if (!m_failureLogged)
            qWarning().noquote() << "SolidFig: the 3D picture could not be drawn:" << r.error;
        m_failureLogged = true;
        return false;
    }
    m_failureLogged = false;

    Picture = QImage(Width, Height, QImage::Format_RGB32);
    // Whatever Rect does not cover stays in the key colour.
    Picture.fill(KeyRed);
    {
        // The painter lives in its own block so that it has finished before the pixel below is
        // written into the same image.
        QPainter p(&Picture);
        // Nearest neighbour: a smoothed edge would blend into the key colour.
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.drawImage(Rect, r.image);
    }
    // The figure may cover this corner, yet its colour is the see-through key, so it is forced
    // back to red. An empty picture has no such pixel.
    if (Width > 0 && Height > 0)
        Picture.setPixelColor(0, Height - 1, KeyRed);
    return false;
}

} // namespace solidfig
