/*
 * Renders a node subtree into a square image with fixed-function OpenGL calls on an off-screen
 * OSMesa context. Renderer::render checks its arguments, binds the shared Context to a cleared
 * pixel buffer, resets the GL state left by earlier calls and loads the camera's projection. A
 * Drawing then places the lights before it draws geometry, because lighting is worked out as
 * vertices are issued. At the end the pixels are copied into the result. The Context and its
 * buffer live on between calls, while textures last for one Drawing.
 */
#include "renderer.h"

#include <GL/osmesa.h>

#include <map>
#include <vector>

namespace scene3d {

namespace {

// The program also links the desktop GL dispatch (through Qt), whose entry
// points go nowhere without a window; every GL call here goes through the
// pointers OSMesa hands out instead.
struct GL
{
// The function list is expanded twice: here it declares a null pointer per function, and in
// Context's constructor it fills the pointers in. A function added to the list is thereby both
// declared and looked up.
#define SCENE3D_GL(ret, name, ...) ret (*name)(__VA_ARGS__) = nullptr;
#define SCENE3D_GL_FUNCTIONS                                                                       \
    SCENE3D_GL(void, Viewport, GLint, GLint, GLsizei, GLsizei)                                     \
    SCENE3D_GL(void, ClearColor, GLclampf, GLclampf, GLclampf, GLclampf)                           \
    SCENE3D_GL(void, Clear, GLbitfield)                                                            \
    SCENE3D_GL(void, Enable, GLenum)                                                               \
    SCENE3D_GL(void, Disable, GLenum)                                                              \
    SCENE3D_GL(void, MatrixMode, GLenum)                                                           \
    SCENE3D_GL(void, LoadMatrixf, const GLfloat *)                                                 \
    SCENE3D_GL(void, Lightfv, GLenum, GLenum, const GLfloat *)                                     \
    SCENE3D_GL(void, LightModeli, GLenum, GLint)                                                   \
    SCENE3D_GL(void, Materialfv, GLenum, GLenum, const GLfloat *)                                  \
    SCENE3D_GL(void, PolygonMode, GLenum, GLenum)                                                  \
    SCENE3D_GL(void, ShadeModel, GLenum)                                                           \
    SCENE3D_GL(void, EnableClientState, GLenum)                                                    \
    SCENE3D_GL(void, DisableClientState, GLenum)                                                   \
    SCENE3D_GL(void, VertexPointer, GLint, GLenum, GLsizei, const GLvoid *)                        \
    SCENE3D_GL(void, NormalPointer, GLenum, GLsizei, const GLvoid *)                               \
    SCENE3D_GL(void, TexCoordPointer, GLint, GLenum, GLsizei, const GLvoid *)                      \
    SCENE3D_GL(void, DrawArrays, GLenum, GLint, GLsizei)                                           \
    SCENE3D_GL(void, GenTextures, GLsizei, GLuint *)                                               \
    SCENE3D_GL(void, DeleteTextures, GLsizei, const GLuint *)                                      \
    SCENE3D_GL(void, BindTexture, GLenum, GLuint)                                                  \
    SCENE3D_GL(void, TexImage2D, GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum,    \
               const GLvoid *)                                                                     \
    SCENE3D_GL(void, TexParameteri, GLenum, GLenum, GLint)                                         \
    SCENE3D_GL(void, TexEnvi, GLenum, GLenum, GLint)                                               \
    SCENE3D_GL(void, PixelStorei, GLenum, GLint)                                                   \
    SCENE3D_GL(void, Begin, GLenum)                                                                \
    SCENE3D_GL(void, End)                                                                          \
    SCENE3D_GL(void, Vertex3f, GLfloat, GLfloat, GLfloat)                                          \
    SCENE3D_GL(void, Color3f, GLfloat, GLfloat, GLfloat)                                           \
    SCENE3D_GL(void, Finish)                                                                       \
    SCENE3D_GL(GLenum, GetError)
    SCENE3D_GL_FUNCTIONS
#undef SCENE3D_GL
};

// The process's one OSMesa context and its colour buffer.
class Context
{
public:
    static Context &instance()
    {
        static Context c;
        return c;
    }

    // A context with even one missing entry point counts as unusable, so drawing code needs no
    // null checks on the pointers.
    bool ok() const { return m_ctx && m_error.isEmpty(); }
    const QString &error() const { return m_error; }
    const GL &gl() const { return m_gl; }

    // Makes the context current on a side × side buffer, rows top first.
    bool bind(int side)
    {
        // OSMesa draws straight into this memory, so the vector must keep its size and place until
        // drawing is finished. A side of 512 takes 512 × 512 × 4 = 1048576 bytes.
        m_buffer.assign(size_t(side) * size_t(side) * 4, 0);
        if (!OSMesaMakeCurrent(m_ctx, m_buffer.data(), GL_UNSIGNED_BYTE, side, side))
            return false;
        // Set after the context is made current, because the call acts on the current context.
        // Zero puts the top row first, the order QImage expects.
        OSMesaPixelStore(OSMESA_Y_UP, 0);
        return true;
    }
    const std::vector<unsigned char> &buffer() const { return m_buffer; }

private:
    Context()
    {
        m_ctx = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
        if (!m_ctx) {
            m_error = QStringLiteral("OSMesa: no off-screen context could be created");
            return;
        }
        // Functions are looked up only once a context exists.
        std::vector<unsigned char> probe(4, 0);
        OSMesaMakeCurrent(m_ctx, probe.data(), GL_UNSIGNED_BYTE, 1, 1);
#define SCENE3D_GL(ret, name, ...)                                                                 \
    m_gl.name = reinterpret_cast<ret (*)(__VA_ARGS__)>(OSMesaGetProcAddress("gl" #name));          \
    if (!m_gl.name)                                                                                \
        m_error = QStringLiteral("OSMesa: no entry point gl" #name);
        SCENE3D_GL_FUNCTIONS
#undef SCENE3D_GL
    }
    ~Context()
    {
        if (m_ctx)
            OSMesaDestroyContext(m_ctx);
    }

    OSMesaContext m_ctx = nullptr;
    QString m_error;
    GL m_gl;
    std::vector<unsigned char> m_buffer;
};

void rgba(const QColor &c, GLfloat (&out)[4])
{
    out[0] = GLfloat(c.redF());
    out[1] = GLfloat(c.greenF());
    out[2] = GLfloat(c.blueF());
    out[3] = GLfloat(c.alphaF());
}

GLenum glMode(PolygonMode m)
{
    switch (m) {
    case PolygonMode::Lines:
        return GL_LINE;
    case PolygonMode::Points:
        return GL_POINT;
    case PolygonMode::Fill:
        break;
    }
    return GL_FILL;
}

// One rendering pass: holds the view matrix and the textures uploaded so far. It must be destroyed
// while the context is still current, since its destructor deletes those textures through GL.
class Drawing
{
public:
    Drawing(const GL &gl, const QMatrix4x4 &view) : gl(gl), view(view) {}
    ~Drawing()
    {
        for (const auto &[material, id] : textures)
            gl.DeleteTextures(1, &id);
    }

    // Walks the tree and hands out GL light slots, parents first. used carries the count across
    // calls, so two trees share the eight slots: after three lights in the first, the second
    // starts at GL_LIGHT3. Visibility is tested on the light itself, so one beneath a hidden node
    // still shines.
    void lights(const Node &n, int &used)
    {
        if (const auto *l = dynamic_cast<const Light *>(&n); l && l->visible && used < 8) {
            const GLenum id = GLenum(GL_LIGHT0 + used++);
            gl.Enable(id);
            GLfloat c[4];
            rgba(l->ambient, c);
            gl.Lightfv(id, GL_AMBIENT, c);
            rgba(l->diffuse, c);
            gl.Lightfv(id, GL_DIFFUSE, c);
            rgba(l->specular, c);
            gl.Lightfv(id, GL_SPECULAR, c);
            const QMatrix4x4 abs = l->absoluteMatrix();
            GLfloat pos[4];
            if (l->style == Light::Style::Parallel) {
                // The direction is taken in the parent's coordinates, so the light's own rotation
                // has no effect on it. The sign flips because GL wants the vector pointing to the
                // light: (0,-1,0) under an untransformed parent becomes (0,1,0). The fourth
                // component 0 then marks a light infinitely far away, where 1 marks a point in
                // space.
                const QVector3D towards =
                    -(l->parent() ? l->parent()->absoluteMatrix().mapVector(l->spotDirection)
                                  : l->spotDirection);
                pos[0] = towards.x(), pos[1] = towards.y(), pos[2] = towards.z(), pos[3] = 0;
            } else {
                const QVector3D p = abs.map(QVector3D());
                pos[0] = p.x(), pos[1] = p.y(), pos[2] = p.z(), pos[3] = 1;
            }
            gl.MatrixMode(GL_MODELVIEW);
            // GL multiplies a light position by the modelview matrix in force at the Lightfv call.
            // The position is already in world coordinates, so the view alone is loaded.
            gl.LoadMatrixf(view.constData());
            gl.Lightfv(id, GL_POSITION, pos);
        }
        for (int i = 0; i < n.childCount(); ++i)
            lights(*n.child(i), used);
    }

    // Draws a node, then its children with the node's matrix passed down, so absolute matrices
    // aren't rebuilt from the root at each step. Hiding a node hides its whole subtree.
    void draw(const Node &n, const QMatrix4x4 &parentMatrix)
    {
        if (!n.visible)
            return;
        const QMatrix4x4 m = parentMatrix * n.localMatrix();
        const QMatrix4x4 mv = view * m;
        gl.MatrixMode(GL_MODELVIEW);
        gl.LoadMatrixf(mv.constData());
        // Kept in a local because drawMesh hands GL raw pointers into its arrays, which must stay
        // alive until DrawArrays returns.
        const TriangleMesh mesh = n.mesh();
        if (!mesh.empty())
            drawMesh(n, mesh);
        const auto segments = n.lines();
        if (!segments.empty()) {
            // Line colours come from Color3f, which lighting would override and a texture left
            // enabled by a mesh would tint.
            gl.Disable(GL_LIGHTING);
            gl.Disable(GL_TEXTURE_2D);
            gl.PolygonMode(GL_FRONT_AND_BACK, GL_FILL);
            gl.Begin(GL_LINES);
            for (const auto &[p, c] : segments) {
                gl.Color3f(GLfloat(c.redF()), GLfloat(c.greenF()), GLfloat(c.blueF()));
                gl.Vertex3f(p.x(), p.y(), p.z());
            }
            gl.End();
        }
        for (int i = 0; i < n.childCount(); ++i)
            draw(*n.child(i), m);
    }

private:
    // Expects normals, and texture coordinates when textured, to be as long as positions, because
    // GL reads the arrays with one shared index. Lighting and texturing are explicitly switched on
    // or off, since the previous mesh's settings are still in force.
    void drawMesh(const Node &n, const TriangleMesh &mesh)
    {
        static const Material plain;
        const Material *found =
            n.materialLibrary ? n.materialLibrary->find(n.materialName) : nullptr;
        const Material &mat = found ? *found : plain;
        GLfloat c[4];
        rgba(mat.frontAmbient, c);
        gl.Materialfv(GL_FRONT, GL_AMBIENT, c);
        rgba(mat.frontDiffuse, c);
        gl.Materialfv(GL_FRONT, GL_DIFFUSE, c);
        rgba(mat.backAmbient, c);
        gl.Materialfv(GL_BACK, GL_AMBIENT, c);
        rgba(mat.backDiffuse, c);
        gl.Materialfv(GL_BACK, GL_DIFFUSE, c);
        gl.PolygonMode(GL_FRONT, glMode(mat.frontMode));
        gl.PolygonMode(GL_BACK, glMode(mat.backMode));
        if (mat.lighting) {
            gl.Enable(GL_LIGHTING);
        } else {
            gl.Disable(GL_LIGHTING);
            // Without lighting GL ignores the material colours, so the front diffuse colour is
            // given as the plain vertex colour; back faces get it too.
            gl.Color3f(GLfloat(mat.frontDiffuse.redF()), GLfloat(mat.frontDiffuse.greenF()),
                       GLfloat(mat.frontDiffuse.blueF()));
        }
        const bool textured = mat.textureEnabled && !mat.texture.isNull();
        if (textured) {
            gl.Enable(GL_TEXTURE_2D);
            gl.BindTexture(GL_TEXTURE_2D, texture(mat));
        } else {
            gl.Disable(GL_TEXTURE_2D);
        }
        gl.EnableClientState(GL_VERTEX_ARRAY);
        gl.EnableClientState(GL_NORMAL_ARRAY);
        gl.VertexPointer(3, GL_FLOAT, sizeof(QVector3D), mesh.positions.data());
        gl.NormalPointer(GL_FLOAT, sizeof(QVector3D), mesh.normals.data());
        if (textured) {
            gl.EnableClientState(GL_TEXTURE_COORD_ARRAY);
            gl.TexCoordPointer(2, GL_FLOAT, sizeof(QVector2D), mesh.texCoords.data());
        }
        gl.DrawArrays(GL_TRIANGLES, 0, GLsizei(mesh.positions.size()));
        gl.DisableClientState(GL_TEXTURE_COORD_ARRAY);
        gl.DisableClientState(GL_NORMAL_ARRAY);
        gl.DisableClientState(GL_VERTEX_ARRAY);
    }

    GLuint texture(const Material &mat)
    {
        // Keyed by the material's address, so meshes sharing a material upload its picture once
        // per pass. The cache dies with the Drawing, so a picture changed between renders is
        // picked up.
        if (const auto it = textures.find(&mat); it != textures.end())
            return it->second;
        GLuint id = 0;
        gl.GenTextures(1, &id);
        gl.BindTexture(GL_TEXTURE_2D, id);
        // Picture rows run top down; texture rows bottom up.
        const QImage img = mat.texture.convertToFormat(QImage::Format_RGBA8888).mirrored();
        gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, img.width(), img.height(), 0, GL_RGBA,
                      GL_UNSIGNED_BYTE, img.constBits());
        // GL's default minifying filter expects mipmaps; without this line the texture would be
        // incomplete and not applied.
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        textures.emplace(&mat, id);
        return id;
    }

    const GL &gl;
    QMatrix4x4 view;
    std::map<const Material *, GLuint> textures;
};

// Larger sides than this are refused rather than allocated.
constexpr int MaxSide = 8192;

} // namespace

bool Renderer::available(QString *error)
{
    Context &c = Context::instance();
    if (error)
        *error = c.error();
    return c.ok();
}

Renderer::Result Renderer::render(const Scene &scene, const Node &from, const Camera &camera,
                                  int side, int dpi, const QColor &background)
{
    Result r;
    if (side < 1 || side > MaxSide || dpi < 1) {
        r.error = QStringLiteral("picture side %1 at %2 dpi is out of range").arg(side).arg(dpi);
        return r;
    }
    if (scene.updating()) {
        r.error = QStringLiteral("the scene is being updated");
        return r;
    }
    Context &ctx = Context::instance();
    if (!ctx.ok()) {
        r.error = ctx.error();
        return r;
    }
    if (!ctx.bind(side)) {
        r.error = QStringLiteral("OSMesa: the %1-pixel buffer could not be bound").arg(side);
        return r;
    }
    const GL &gl = ctx.gl();
    gl.Viewport(0, 0, side, side);
    gl.ClearColor(GLclampf(background.redF()), GLclampf(background.greenF()),
                  GLclampf(background.blueF()), 1);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl.Enable(GL_DEPTH_TEST);
    // Node scales also scale the normals, which would brighten or darken lit faces; GL_NORMALIZE
    // restores unit length.
    gl.Enable(GL_NORMALIZE);
    // Back faces are kept because a material has its own back colours and polygon mode; the
    // two-sided lighting set below flips the normal for them.
    gl.Disable(GL_CULL_FACE);
    gl.ShadeModel(GL_SMOOTH);
    gl.LightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    // The context is shared, so lights switched on by an earlier render would otherwise still burn
    // in a scene with fewer.
    for (int i = 0; i < 8; ++i)
        gl.Disable(GLenum(GL_LIGHT0 + i));
    gl.MatrixMode(GL_PROJECTION);
    gl.LoadMatrixf(camera.projectionMatrix(side, dpi).constData());
    {
        Drawing d(gl, camera.viewMatrix());
        int used = 0;
        // Lights are gathered from both whole trees even when from is a small branch, so a part
        // can be lit by lights standing outside it.
        d.lights(scene.root(), used);
        d.lights(scene.cameras(), used);
        // Starting with the parent's absolute matrix puts the subtree where it stands in the
        // scene. draw tests visibility from this node down, so a hidden ancestor doesn't suppress
        // it.
        d.draw(from, from.parent() ? from.parent()->absoluteMatrix() : QMatrix4x4());
        gl.Finish();
    }
    if (const GLenum e = gl.GetError(); e != GL_NO_ERROR) {
        r.error = QStringLiteral("OpenGL error 0x%1").arg(e, 4, 16, QLatin1Char('0'));
        return r;
    }
    // The first QImage merely wraps the context's buffer; the conversion to another format makes a
    // copy of its own, which survives the next bind.
    r.image = QImage(ctx.buffer().data(), side, side, side * 4, QImage::Format_RGBA8888)
                  .convertToFormat(QImage::Format_RGB32);
    return r;
}

} // namespace scene3d
