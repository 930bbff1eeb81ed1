#pragma once

// Draws a subtree of a scene into a square picture, off screen, with the
// fixed-function OpenGL pipeline of one OSMesa context shared by the process
// (created on first use; no display needed). Main thread only.

#include "scene.h"

#include <QImage>
#include <QString>

namespace scene3d {

class Renderer
{
public:
    struct Result
    {
        QImage image; // side × side, RGB32; null on failure
        QString error;
        bool ok() const { return !image.isNull(); }
    };

    // Draws from (its subtree, with its ancestors' transforms) as seen by
    // camera, lit by every light of the scene, on background, into a square of
    // side pixels at dpi dots per inch (Camera::projectionMatrix).
    static Result render(const Scene &scene, const Node &from, const Camera &camera, int side,
                         int dpi, const QColor &background);

    // Whether the shared context could be created (the error otherwise).
    static bool available(QString *error = nullptr);
};

} // namespace scene3d
