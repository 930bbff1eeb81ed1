#pragma once

// The one off-screen renderer through which every 3D primitive of the
// process draws its picture: one scene and one viewer, made on first use;
// only the figure and its single material are rebuilt per render.

#include "scene.h"
#include "solidfigtypes.h"

#include <QColor>
#include <QImage>
#include <QRect>

#include <memory>

namespace solidfig {

// The colour of everything the figure leaves uncovered; the picture's
// bottom-left pixel carries it as the see-through key.
inline const QColor KeyRed(255, 0, 0);

// Picture := the package's error picture (red letters on white, 14 × 10)
// stretched to Width × Height. Its white ground, the bottom-left pixel, is
// the see-through colour. Throws std::runtime_error without the resource.
void DrawErrorPicture(QImage &Picture, int Width, int Height);

// What a primitive draws its pictures through; the program's is TGLRenderClass.
class IPrimitiveRenderer
{
public:
    virtual ~IPrimitiveRenderer() = default;
    // Draws Figure into Picture for a Width × Height control whose client
    // rectangle is Rect. The result means nothing (always false).
    virtual bool render_primitive(int Width, int Height, const TFigureProps &Figure,
                                  const TAdditionalOptions &Options, QImage &Picture,
                                  const QRect &Rect) = 0;
};

// Draws nothing; tests derive their fakes from it.
class NullPrimitiveRenderer : public IPrimitiveRenderer
{
public:
    bool render_primitive(int, int, const TFigureProps &, const TAdditionalOptions &, QImage &,
                          const QRect &) override
    {
        return false;
    }
};

class TGLRenderClass : public IPrimitiveRenderer
{
public:
    // TextureFolder: the project's model folder, ending with "/".
    explicit TGLRenderClass(QString TextureFolder);
    ~TGLRenderClass();

    const QString &textureFolder() const { return m_textureFolder; }
    void setTextureFolder(const QString &Folder) { m_textureFolder = Folder; }

    // A render that fails twice leaves the picture as it was (logged once
    // until a render succeeds again).
    bool render_primitive(int Width, int Height, const TFigureProps &Figure,
                          const TAdditionalOptions &Options, QImage &Picture,
                          const QRect &Rect) override;

    bool create_memory_viewer();
    bool create_primitive_scene();
    // Empties the figure holder and builds Figure under it with Material.
    void create_primitive_figure(const TFigureProps &Figure, const scene3d::Material &Material);

    // The side of the last square work picture and its dpi (0 before any).
    struct Work
    {
        int side = 0;
        int dpi = 0;
        bool failed = false;
    };
    const Work &lastWork() const { return m_work; }
    // The work side and dpi for a figure type in a Width × Height control.
    static Work WorkFor(std::uint8_t FigureType, int Width, int Height);

    // For tests; null before the first render.
    const scene3d::Scene *scene() const { return m_scene.get(); }
    const scene3d::Node *holder() const { return m_holder; }

private:
    struct Viewer
    {
        QColor background = KeyRed;
        const scene3d::Camera *camera = nullptr;
    };

    QString m_textureFolder;
    std::unique_ptr<Viewer> m_viewer;
    std::unique_ptr<scene3d::Scene> m_scene;
    scene3d::Light *m_light = nullptr;
    scene3d::Camera *m_camera = nullptr;
    scene3d::Cube *m_holder = nullptr;
    scene3d::MaterialLibrary m_materials;
    scene3d::Cube *m_target = nullptr;
    Work m_work;
    bool m_failureLogged = false;
};

} // namespace solidfig
