// The imported model: a new object shows the icon; a stored form loads and
// renders a model of the model folder; missing and broken models set the hint.

#include "fakehost.h"
#include "solidfigfreeform.h"
#include "solidfigservices.h"

#include "qtgtest.h"

#include <assimp/Exporter.hpp>
#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace solidfig;

namespace {

// Drives TSolidFigFreeForm with a fake host whose project is a temporary folder. SetUp writes this
// cube, eight corners and twelve triangles, as OBJ and has assimp turn it into box.3ds. Form makes
// a stored form, SetXMLControlData reads it and renders, and the tests then look at the picture,
// the hint and the flags untouched() and needsRender(). The host must be registered before an
// object is made, as the object takes its model folder from there.
const char BoxObj[] = "v -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\n"
                      "v -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\n"
                      "f 1 3 2\nf 1 4 3\nf 5 6 7\nf 5 7 8\nf 1 2 6\nf 1 6 5\n"
                      "f 4 7 3\nf 4 8 7\nf 1 5 8\nf 1 8 4\nf 2 3 7\nf 2 7 6\n";

// A project whose model folder holds box.3ds (written by assimp's exporter)
// and a file of a format nobody reads.
class FreeForm : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host.projectFolder = dir.path() + '/';
        HostServices().SXProjectInfo = &host;
        folder = dir.path() + "/Scopix/GLScene/";
        // A failed ASSERT in SetUp keeps the test body from running, while TearDown still runs.
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString obj = folder + "box.obj";
        QFile f(obj);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(BoxObj);
        // Closing flushes the text; assimp opens the file by name and could otherwise find it
        // incomplete.
        f.close();
        Assimp::Importer importer;
        // The scene belongs to the importer, so importer must live until the export is done. With
        // flags of 0 no post-processing changes the triangles.
        const aiScene *s = importer.ReadFile(obj.toStdString(), 0);
        ASSERT_NE(s, nullptr);
        Assimp::Exporter exporter;
        ASSERT_EQ(exporter.Export(s, "3ds", (folder + "box.3ds").toStdString()), aiReturn_SUCCESS);
        QFile glsm(folder + "scene.glsm");
        ASSERT_TRUE(glsm.open(QIODevice::WriteOnly));
        glsm.write("a scene of another program");
    }
    // The services point to host, a member of this fixture, so they are released before it is
    // destroyed.
    void TearDown() override { ReleaseHostServices(); }

    // A stored form for file, with the model seen at its own size.
    QDomElement Form(const QString &file)
    {
        TImportProps p;
        p.PasspLink = plVisiableIn1;
        p.ImportFile = file;
        p.Up = {0, 1, 0};
        p.Direction = {0, 0, 1};
        p.Scale = {1, 1, 1};
        // The element comes from doc but is never appended; the returned handle is enough for the
        // object to read it.
        QDomElement node = doc.createElement("ControlXML");
        WriteImportForm(node, p, "$00$02$00$0005");
        return node;
    }

    static int Drawn(const QImage &img)
    {
        // Pure red is the see-through colour, so the count is of pixels where something was drawn.
        // 0 means an empty picture.
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += img.pixelColor(x, y) != QColor(255, 0, 0);
        return n;
    }

    QTemporaryDir dir;
    FakeHost host;
    QString folder;
    QDomDocument doc;
};

} // namespace

TEST_F(FreeForm, ANewObjectShowsTheIconAndDoesNotRender)
{
    TSolidFigFreeForm obj;
    EXPECT_EQ(obj.size(), QSize(110, 110));
    EXPECT_EQ(obj.modelFolder(), folder);
    EXPECT_TRUE(obj.untouched());
    EXPECT_TRUE(obj.needsRender());
    EXPECT_TRUE(obj.Props.NewObject);
    const QImage icon = obj.picture();
    // The icon keeps its own 32 by 32 and is not stretched to the 110 by 110 of the object.
    EXPECT_EQ(icon.size(), QSize(32, 32));
    // The height comes first: 60 and 80 give an object 80 wide and 60 high.
    obj.BaseSizeChanged(60, 80);
    EXPECT_EQ(obj.size(), QSize(80, 60));
    obj.SetAdjustMode();
    obj.SetWorkMode();
    // Neither switching the mode nor the new size replaces the icon while there is no model.
    EXPECT_EQ(obj.picture(), icon);
    EXPECT_TRUE(obj.hintText().isEmpty()) << "no model is no error";
    const QList<QUuid> answered = {IMOResize::IID, IMOChangePassp::IID, IMOPassp::IID,
                                   IMOXMLSaveRestore::IID, IMOAdjust::IID};
    // Checks both directions: the five listed interfaces are answered, and the rest of the query
    // order is refused.
    for (const QUuid &iid : MOInterfaceQueryOrder) {
        void *p = nullptr;
        EXPECT_EQ(obj.QueryInterface(iid, &p) == sx::S_OK, answered.contains(iid));
    }
}

TEST_F(FreeForm, AStoredFormLoadsAndRendersTheModel)
{
    TSolidFigFreeForm obj;
    // Not square, so the sides can be told apart: the render works with the larger one, 300, and
    // the picture still has the size of the object.
    obj.resize(300, 120);
    QDomElement node = Form("box.3ds");
    obj.SetXMLControlData(node);
    EXPECT_FALSE(obj.untouched());
    EXPECT_FALSE(obj.needsRender());
    EXPECT_FALSE(obj.Props.NewObject);
    EXPECT_EQ(obj.head(), TPasspHead::make(0, 2, 0, 5));
    EXPECT_EQ(obj.lastTriangles(), 12);
    EXPECT_EQ(obj.lastSide(), 300);
    EXPECT_EQ(obj.lastDpi(), 288);
    EXPECT_EQ(obj.picture().size(), QSize(300, 120));
    // The model does not reach the lower left corner, so it keeps the see-through red.
    EXPECT_EQ(obj.picture().pixelColor(0, 119), QColor(255, 0, 0));
    // A loose bound, as the exact number of pixels depends on the renderer.
    EXPECT_GT(Drawn(obj.picture()), 100);
    EXPECT_TRUE(obj.hintText().isEmpty());

    QDomElement out = doc.createElement("ControlXML");
    obj.GetXMLControlData(out);
    // The form stores the bare file name; the model folder is not part of it.
    EXPECT_EQ(out.firstChildElement("ImportFile").text(), "box.3ds");
    EXPECT_EQ(out.firstChildElement("PasspHead").text(), "$00$02$00$0005");
}

TEST_F(FreeForm, MissingAndBrokenModelsSetTheHint)
{
    // One object goes through the steps in turn, so each starts with the picture and hint left by
    // the step before.
    TSolidFigFreeForm obj;
    {
        QDomElement node = Form("none.3ds");
        obj.SetXMLControlData(node);
        EXPECT_EQ(obj.hintText(), "Ошибка при загрузке модели из файла '" + folder + "none.3ds'");
        // A missing file is noticed before anything is drawn, so the icon is still there.
        EXPECT_EQ(obj.picture().size(), QSize(32, 32)) << "the picture stays";
    }
    {
        // A format that does not load: the hint, and nothing but see-through red.
        QDomElement node = Form("scene.glsm");
        obj.SetXMLControlData(node);
        EXPECT_EQ(obj.hintText(), "Ошибка при загрузке модели из файла '" + folder + "scene.glsm'");
        // This file exists, so the picture was made anew in the size of the object, and then
        // stayed empty.
        EXPECT_EQ(obj.picture().size(), QSize(110, 110));
        EXPECT_EQ(Drawn(obj.picture()), 0);
    }
    {
        // A folder of the model's name is no model file either.
        QDir().mkpath(folder + "dir.3ds");
        // A plain test for existence would accept this folder.
        QDomElement node = Form("dir.3ds");
        obj.SetXMLControlData(node);
        EXPECT_TRUE(obj.hintText().contains("dir.3ds"));
    }
    // A render that loads the model clears the hint.
    QDomElement node = Form("box.3ds");
    obj.SetXMLControlData(node);
    // The failures above left a hint, so an empty one shows that it was cleared.
    EXPECT_TRUE(obj.hintText().isEmpty());
    EXPECT_GT(Drawn(obj.picture()), 100);
}

TEST_F(FreeForm, AFailedRenderLeavesNothingStale)
{
    TSolidFigFreeForm obj;
    QDomElement node = Form("box.3ds");
    obj.SetXMLControlData(node);
    // Without a model in the old picture, the count of 0 below would prove nothing.
    ASSERT_GT(Drawn(obj.picture()), 100);
    // Too large a square to draw: the picture is see-through, not the old model.
    obj.resize(9000, 4);
    // The larger side sets the square, so a picture only 4 high still asks for one of 9000 by
    // 9000.
    obj.RenderingToBitamap(obj.Props);
    // The failed render still gives the picture its new size.
    EXPECT_EQ(obj.picture().size(), QSize(9000, 4));
    EXPECT_EQ(Drawn(obj.picture()), 0);
}

TEST_F(FreeForm, AFormWithoutScaleStopsBeforeRendering)
{
    TSolidFigFreeForm obj;
    QDomElement node = Form("box.3ds");
    node.removeChild(node.firstChildElement("Scale"));
    // ReadImportForm throws on such a form; the exception must not leave this call.
    obj.SetXMLControlData(node);
    // NewObject is cleared although the reading failed, while untouched() and needsRender() still
    // answer as for a new object.
    EXPECT_FALSE(obj.Props.NewObject);
    EXPECT_EQ(obj.Props.ImportFile, "box.3ds");
    EXPECT_EQ(obj.Props.Direction, (Vector3{0, 0, 1}));
    EXPECT_EQ(obj.Props.Scale, (Vector3{0, 0, 0}));
    EXPECT_TRUE(obj.untouched());
    EXPECT_TRUE(obj.needsRender());
}

TEST_F(FreeForm, PassportCalls)
{
    TSolidFigFreeForm obj;
    EXPECT_EQ(obj.GetPassp(), nullptr);
    // Without a link a head is refused, even one that would be accepted below.
    EXPECT_FALSE(obj.SetPassp(TPasspHead::make(0, 2, 0, 1), 2)) << "unlinked";
    obj.Props.PasspLink = plVisiableIn01;
    ASSERT_NE(obj.GetPassp(), nullptr);
    // The result tells whether the head was taken: true for a new one, false when the same head
    // comes again.
    EXPECT_TRUE(obj.SetPassp(TPasspHead::make(0, 2, 0, 1), 2));
    EXPECT_FALSE(obj.SetPassp(TPasspHead::make(0, 2, 0, 1), 2)) << "the same head";
    EXPECT_TRUE(obj.SetPassp(TPasspHead::make(0, 2, 4, 1), 2)) << "another group";
    EXPECT_EQ(obj.head().GroupID, 4);
    // This head is new to the object too, but with 1 as the second argument it is refused.
    EXPECT_FALSE(obj.SetPassp(TPasspHead::make(0, 2, 0, 2), 1));

    TPassp record{};
    // The object keeps the pointer it is given and not a copy, so record has to outlive its use.
    obj.AddAllPasspsToGroups([&](const TPasspHead &, TPasGroup) { return &record; });
    EXPECT_EQ(obj.passpRecord(), &record);
    // A null answer also drops the record held from the call before, and the hint is both set and
    // shown.
    obj.AddAllPasspsToGroups([](const TPasspHead &, TPasGroup) { return nullptr; });
    EXPECT_EQ(obj.passpRecord(), nullptr);
    EXPECT_EQ(obj.hintText(), "Паспорт не удалось добавить в группу опроса");
    EXPECT_TRUE(obj.hintShown());
}

TEST_F(FreeForm, ResetCameraFramesTheModel)
{
    scene3d::Scene scene;
    auto *axis = scene.root().add<scene3d::DummyCube>();
    // Turned away from the usual axes, and the target is moved off the origin, so a reset that
    // copies or moves nothing would show.
    axis->direction = {0, 1, 0};
    axis->up = {0, 0, -1};
    auto *target = scene.root().add<scene3d::DummyCube>();
    target->position = {3, 3, 3};
    auto *mesh = scene.root().add<scene3d::MeshObject>();
    // Each corner is 2 from the origin, which gives a bounding radius of 2.
    mesh->data.addTriangle({2, 0, 0}, {0, 2, 0}, {0, 0, 2}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1});
    auto *camera = target->add<scene3d::Camera>();
    camera->target = target;
    TSolidFigFreeForm::DoResetCamera(*target, *camera, *axis, *mesh);
    EXPECT_EQ(target->position, QVector3D(0, 0, 0));
    EXPECT_EQ(mesh->direction, axis->direction);
    EXPECT_EQ(mesh->up, axis->up);
    // The length is the root of 83, about 9.11, so d is about 13.67. The depth of view is twice
    // that plus twice the radius of 2, about 31.33, so it reaches past the model.
    const float d = QVector3D(7, 3, 5).length() * 2 * 0.75f;
    EXPECT_NEAR(camera->targetDistance(), d, 1e-4f);
    EXPECT_NEAR(camera->depthOfView, 2 * d + 4, 1e-4f);
}
