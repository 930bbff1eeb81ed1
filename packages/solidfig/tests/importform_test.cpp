// The import dialog offscreen: the model list, models taken into the model
// folder, the preview's camera and mouse, textures, and Apply.

#include "dialogfixture.h"
#include "framexyz.h"
#include "importform.h"
#include "messages.h"
#include "model.h"
#include "solidfigfreeform.h"
#include "solidfigservices.h"
#include "texturepanel.h"

#include "qtgtest.h"

#include <assimp/Exporter.hpp>
#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>

using namespace solidfig;

namespace {

// A flat grid of Quads × 1 squares, two triangles each.
QByteArray Grid(int quads)
{
    QByteArray obj;
    // Each column has a point at y 0 and one at y 1. There is one column more than there are
    // squares: 500 squares need 501 columns, or 1002 points.
    for (int i = 0; i <= quads; ++i)
        obj += QByteArray("v ") + QByteArray::number(i * 0.01) + " 0 0\nv " +
               QByteArray::number(i * 0.01) + " 1 0\n";
    for (int i = 0; i < quads; ++i) {
        // OBJ counts points from 1, so column i starts at 2i + 1. For i = 0 the corners are 1, 2,
        // 3 and 4, and the triangles 1 3 4 and 1 4 2.
        const int a = 2 * i + 1, b = a + 1, c = a + 2, d = a + 3;
        obj += "f " + QByteArray::number(a) + ' ' + QByteArray::number(c) + ' ' +
               QByteArray::number(d) + "\nf " + QByteArray::number(a) + ' ' +
               QByteArray::number(d) + ' ' + QByteArray::number(b) + '\n';
    }
    return obj;
}

// Opens TFmImport on an object without showing it and calls its handlers directly. A test that
// needs a stored model calls stored() before open(), because InitForm fills the dialog from the
// properties of the object.
class ImportForm : public DialogFixture
{
protected:
    void SetUp() override
    {
        // Comes first, as the folder and the mnemo used below are set up by the base class.
        DialogFixture::SetUp();
        write(folder + "grid.obj", Grid(500));
        Assimp::Importer importer;
        // The scene belongs to the importer, which therefore has to stay alive until the export.
        const aiScene *s = importer.ReadFile((folder + "grid.obj").toStdString(), 0);
        ASSERT_NE(s, nullptr);
        Assimp::Exporter exporter;
        ASSERT_EQ(exporter.Export(s, "3ds", (folder + "grid.3ds").toStdString()), aiReturn_SUCCESS);
        write(folder + "scene.glsm", "a scene of another program");
        write(folder + "notes.txt", "no model");
        obj = new TSolidFigFreeForm(&mnemo);
    }
    void TearDown() override
    {
        // The dialog works on obj, so it goes before the base class takes down what it set up.
        form.reset();
        DialogFixture::TearDown();
    }
    void open()
    {
        form = std::make_unique<TFmImport>();
        form->InitForm(0, 0, obj);
    }
    // A stored object showing Model.
    void stored(const QString &model)
    {
        // The properties are set directly, without loading or rendering, so a later render can be
        // told from none.
        obj->Props.NewObject = false;
        obj->Props.ImportFile = model;
        obj->Props.Up = {0, 1, 0};
        obj->Props.Direction = {0, 0, 1};
        // Scale 2 and position 0.5 differ from the 1 and 0 of a reset, so a lost value shows.
        obj->Props.Scale = {2, 2, 2};
        obj->Props.Position = {0.5f, 0, 0};
    }
    static QStringList Items(QComboBox *c)
    {
        QStringList t;
        for (int i = 0; i < c->count(); ++i)
            t << c->itemText(i);
        return t;
    }

    TSolidFigFreeForm *obj = nullptr;
    std::unique_ptr<TFmImport> form;
};

} // namespace

TEST_F(ImportForm, TheModelListAndTheFilter)
{
    write(folder + "Ship.MD2", "x");
    // The list goes by the extension in either case and never looks inside: Ship.MD2 holds a
    // single letter. Case does not count for the order either, or Ship would stand before grid.
    // The OBJ file is left out although it can be loaded.
    EXPECT_EQ(GetProxyInFolder(folder), QStringList({"", "grid.3ds", "scene.glsm", "Ship.MD2"}));
    const QString filter = ModelFilter();
    for (const QString &ext : scene3d::ModelExtensions())
        EXPECT_TRUE(filter.contains('*' + ext)) << ext.toStdString();
    EXPECT_TRUE(filter.startsWith("Все модели (")) << filter.toStdString();
}

TEST_F(ImportForm, ANewObjectTakesAModelFromElsewhere)
{
    open();
    EXPECT_EQ(form->windowTitle(), "Импортирование объекта");
    EXPECT_EQ(form->ModelList->currentText(), "");
    EXPECT_EQ(form->Texture->text(), "");
    // There is nothing to apply until something changes.
    EXPECT_FALSE(form->ApplyBitBtn->isEnabled());
    EXPECT_FALSE(form->LinkCombo->isEnabled());
    EXPECT_TRUE(form->Mesh->data.empty());

    QTemporaryDir elsewhere;
    ASSERT_TRUE(QFile::copy(folder + "grid.3ds", elsewhere.path() + "/far.3ds"));
    // Takes the place of the file dialog, which would wait for a user, and answers with the chosen
    // path.
    form->RunOpenDialog = [&](QFileDialog *) { return elsewhere.path() + "/far.3ds"; };
    // Moved off 1, so the check below proves that a new model resets the scale.
    form->ScaleFrame->SetParams(3, 3, 3);
    // One click does the whole chain: the file is copied into the model folder, its bare name is
    // selected in the list, the model is loaded and the frames are reset.
    form->ChooseModelClick();
    EXPECT_TRUE(QFile::exists(folder + "far.3ds"));
    EXPECT_EQ(form->ModelList->currentText(), "far.3ds");
    EXPECT_EQ(form->Work.ImportFile, "far.3ds");
    EXPECT_FALSE(form->Work.NewObject);
    // 500 squares of two triangles each.
    EXPECT_EQ(form->TrisPanel->text(), "1000 tris");
    EXPECT_EQ(form->PathPanel->text(), folder + "far.3ds");
    EXPECT_EQ(form->ScaleFrame->Values(), (std::array<float, 3>{1, 1, 1}));
    EXPECT_EQ(form->PositionFrame->Values(), (std::array<float, 3>{0, 0, 0}));
    EXPECT_FALSE(form->Preview->renderNow().isNull());
}

TEST_F(ImportForm, AGlsmSceneIsListedButDoesNotLoad)
{
    open();
    form->ModelList->setCurrentIndex(form->ModelList->findText("scene.glsm"));
    // The test calls the handler itself and does not rely on a signal from setCurrentIndex.
    form->ModelListChange();
    // A model that failed to load is not taken into the working properties.
    EXPECT_EQ(form->Work.ImportFile, "");
    EXPECT_FALSE(form->Mesh->visible);
    EXPECT_EQ(form->PathPanel->text(),
              "Ошибка при загрузке модели из файла '" + folder + "scene.glsm'");
    EXPECT_EQ(form->TrisPanel->text(), "");
}

TEST_F(ImportForm, AStoredModelOfAnotherFormatIsListedAndPreviews)
{
    stored("grid.obj");
    obj->Props.PasspLink = plVisiableIn1;
    open();
    // The folder list has no OBJ files, so the stored name is added at its end; otherwise the
    // dialog could not show the model in use.
    EXPECT_EQ(Items(form->ModelList), QStringList({"", "grid.3ds", "scene.glsm", "grid.obj"}));
    EXPECT_EQ(form->ModelList->currentText(), "grid.obj");
    // The index in the list is the value of the link mode itself.
    EXPECT_EQ(form->LinkCombo->currentIndex(), plVisiableIn1);
    EXPECT_EQ(form->TrisPanel->text(), "1000 tris");
    // The stored place and scale, after the model change reset the frames.
    EXPECT_EQ(form->ScaleFrame->Values(), (std::array<float, 3>{2, 2, 2}));
    EXPECT_EQ(form->Mesh->position, QVector3D(0.5f, 0, 0));
}

TEST_F(ImportForm, WheelAndDrag)
{
    stored("grid.3ds");
    open();
    const float before = form->Camera->targetDistance();
    // With a distance of 0 the factor below could not be seen.
    ASSERT_GT(before, 0);
    // 120 is one notch of a usual wheel. The event goes to the dialog itself and not to the
    // preview.
    QWheelEvent up(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(form.get(), &up);
    EXPECT_TRUE(up.isAccepted());
    // One notch up moves the camera away by a twentieth. The tolerance grows with the distance,
    // since these are floats.
    EXPECT_NEAR(form->Camera->targetDistance(), before * 1.05f, before * 1e-4);
    // The depth of view follows the distance, so the model is not cut off when the camera moves
    // away.
    EXPECT_NEAR(form->Camera->depthOfView,
                2 * form->Camera->targetDistance() + 2 * form->Mesh->data.boundingRadius(), 1e-3);

    // Moving: 50 right and 20 up gives X − 0.5 and Y − 0.2, Z 0.
    form->PositionFrame->SetParams(1, 1, 1);
    form->MoveButton->click();
    // A pixel counts for 0.01, and screen y grows downwards, so -20 is up. From 1 this gives 1 -
    // 0.5 = 0.5 and 1 - 0.2 = 0.8. Z does not keep its 1 but becomes 0.
    form->PreviewMouseMoved({50, -20}, true);
    EXPECT_NEAR(form->Mesh->position.x(), 0.5f, 1e-5);
    EXPECT_NEAR(form->Mesh->position.y(), 0.8f, 1e-5);
    EXPECT_EQ(form->Mesh->position.z(), 0);
    EXPECT_TRUE(form->ApplyBitBtn->isEnabled());
    form->RotateButton->click();
    // The two buttons exclude each other, so a drag has one meaning at a time.
    EXPECT_FALSE(form->MoveButton->isChecked());
    // One degree for each pixel: the stored direction {0;0;1} tips over to y = -1.
    form->PreviewMouseMoved({0, 90}, true); // 90 degrees about X
    EXPECT_NEAR(form->Mesh->direction.y(), -1, 1e-5);

    // Scale steps and home.
    form->ScaleStepClick(0.1f);
    // The step is added and not multiplied: 2 + 0.1 = 2.1.
    EXPECT_NEAR(form->Mesh->scale.x(), 2.1f, 1e-5);
    form->HomeClick();
    // Home goes to scale 1 and the origin, not back to the stored 2 and 0.5.
    EXPECT_EQ(form->Mesh->scale, QVector3D(1, 1, 1));
    EXPECT_EQ(form->Mesh->position, QVector3D(0, 0, 0));
}

TEST_F(ImportForm, Textures)
{
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::green);
    ASSERT_TRUE(img.save(folder + "Brick.bmp", "BMP"));
    // It has a listed extension but no picture inside, so it can be chosen and then fails.
    write(folder + "bad.pcx", "x");
    open();
    // No model yet: nothing to put the picture on.
    form->Texture->select("Brick.bmp");
    form->TextureChange();
    EXPECT_EQ(form->Texture->ErrorLabel->text(), "Нет объекта для текстуры");

    // From here on there is a mesh, so the messages below come from the pictures themselves.
    form->ModelList->setCurrentIndex(form->ModelList->findText("grid.3ds"));
    form->ModelListChange();
    form->Texture->select("bad.pcx");
    form->TextureChange();
    EXPECT_EQ(form->Texture->ErrorLabel->text(),
              "Ошибка при загрузке изображения\n\r(" + folder + "bad.pcx)");
    form->Texture->select("Brick.bmp");
    form->TextureChange();
    // A picture that loads also takes away the message of the one before.
    EXPECT_TRUE(form->Texture->ErrorLabel->isHidden());
    EXPECT_TRUE(form->Materials.last().textureEnabled);
    // The empty entry takes the texture off for good.
    form->Texture->select("");
    form->TextureChange();
    // Applying the textures again must not bring Brick.bmp back.
    form->ReapplyTextures();
    EXPECT_FALSE(form->Materials.last().textureEnabled);

    QTemporaryDir elsewhere;
    ASSERT_TRUE(img.save(elsewhere.path() + "/Wood.bmp", "BMP"));
    // The picture dialog belongs to the host; the fake answers with this path.
    host.pickedImage = elsewhere.path() + "/Wood.bmp";
    form->ChooseTextureClick();
    // Like a model, a picture from elsewhere is copied into the model folder and then known by its
    // bare name.
    EXPECT_TRUE(QFile::exists(folder + "Wood.bmp"));
    EXPECT_EQ(form->Texture->text(), "Wood.bmp");
    form->ApplyClick();
    EXPECT_EQ(obj->Props.TextureFile, "Wood.bmp");
}

TEST_F(ImportForm, OkAppliesAndRendersEvenUnchanged)
{
    stored("grid.3ds");
    obj->resize(80, 80);
    open();
    // With Apply disabled, OK must still write the properties and render.
    form->ApplyBitBtn->setEnabled(false);
    // Changed on the mesh and not in the frame, so the scale that reaches the object is taken from
    // the mesh.
    form->Mesh->scale = {1.5f, 1.5f, 1.5f};
    form->OKClick();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(obj->Props.Scale, (std::array<float, 3>{1.5f, 1.5f, 1.5f}));
    EXPECT_EQ(obj->Props.ImportFile, "grid.3ds");
    // Nothing rendered before OKClick, so the count comes from that render.
    EXPECT_EQ(obj->lastTriangles(), 1000);

    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok);
        // ShowEditWindow blocks until its dialog closes. The timer is set before the call and
        // fires inside the dialog's own event loop, where it finds the dialog as the active modal
        // widget and clicks a button. Without it the call would not return.
        QTimer::singleShot(0, [ok] {
            auto *dialog = qobject_cast<TFmImport *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            (ok ? dialog->OKBitBtn : dialog->CancelBitBtn)->click();
        });
        EXPECT_EQ(obj->ShowEditWindow(false, 0, 0), ok);
    }
    EXPECT_FALSE(obj->untouched());
}
