// The primitive's property dialog offscreen: figure tabs by the link mode,
// presets and home scales, dragging, textures taken into the model folder,
// the preview, and Apply writing the working copies back.

#include "dialogfixture.h"
#include "framexyz.h"
#include "messages.h"
#include "primitiveform.h"
#include "selectpasspframe.h"
#include "solidfigbase.h"
#include "solidfigservices.h"
#include "texturepanel.h"

#include "qtgtest.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace solidfig;

namespace {

// Drives the primitive's property dialog through its widgets and handlers, and checks the dialog's
// working copies, the preview scene and the control's own Figures and Options, which take the
// edits on Apply or Ok. The control gets a renderer that draws nothing and records the figure and
// options of a request, so the length of the record tells whether a redraw was asked for and with
// what. A test that needs a particular figure or palette sets it before open(), because the dialog
// takes its starting state there.
class CountingRenderer : public NullPrimitiveRenderer
{
public:
    bool render_primitive(int, int, const TFigureProps &Figure, const TAdditionalOptions &Options,
                          QImage &, const QRect &) override
    {
        figures.push_back(Figure);
        options.push_back(Options);
        return false;
    }
    std::vector<TFigureProps> figures;
    std::vector<TAdditionalOptions> options;
};

// One control on the mnemo, with the recording renderer in place of a real one. The dialog is not
// built in SetUp, so a test can still change the control before calling open().
class PrimitiveForm : public DialogFixture
{
protected:
    void SetUp() override
    {
        DialogFixture::SetUp();
        obj = new TSolidFigBase(&mnemo);
        obj->setRenderer(&renderer);
        obj->resize(100, 100);
    }
    void TearDown() override
    {
        // The dialog refers to the control, so it goes first, before the base fixture takes its
        // own parts down.
        form.reset();
        DialogFixture::TearDown();
    }
    void open()
    {
        form = std::make_unique<TSolidFigPrimitiveForm>();
        form->resize(408, 508);
        form->InitForm(10, 10, obj);
    }
    static QStringList Tabs(QTabBar *bar)
    {
        QStringList t;
        for (int i = 0; i < bar->count(); ++i)
            t << bar->tabText(i);
        return t;
    }
    static QStringList Items(QComboBox *c)
    {
        QStringList t;
        for (int i = 0; i < c->count(); ++i)
            t << c->itemText(i);
        return t;
    }
    // The format is named, so the file is a BMP whatever its suffix. A failed ASSERT leaves this
    // helper but not the calling test, which runs on with the failure recorded.
    void picture(const QString &path)
    {
        QImage img(8, 8, QImage::Format_RGB32);
        img.fill(Qt::green);
        ASSERT_TRUE(img.save(path, "BMP"));
    }

    CountingRenderer renderer;
    // Not deleted here: the mnemo is its parent.
    TSolidFigBase *obj = nullptr;
    std::unique_ptr<TSolidFigPrimitiveForm> form;
};

std::array<float, 3> Frame(TFrameXYZ *f)
{
    return f->Values();
}

} // namespace

TEST_F(PrimitiveForm, OpensOnThePassportPageWithApplyOnAndOkApplies)
{
    open();
    EXPECT_EQ(form->windowTitle(), "Свойства трехмерного примитива");
    EXPECT_EQ(form->PageTree->currentItem()->text(0), "Паспорт");
    EXPECT_EQ(form->PasspFrame->KindFilter(), 2);
    EXPECT_TRUE(form->ApplyBitBtn->isEnabled());
    EXPECT_EQ(form->FigureNode->childCount(), 4); // a new vessel shows its page
    EXPECT_EQ(form->FigureNode->child(3)->text(0), "Ёмкость");
    // A new figure starts from its defaults: the vessel's home scale.
    EXPECT_EQ(Frame(form->ScaleFrame), (std::array<float, 3>{1.3f, 0.9f, 1.3f}));

    form->OKClick();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    // Ok leads to exactly one redraw, and the figure in it is already the written-back one:
    // NewFigure is false there as well as in the control.
    ASSERT_EQ(renderer.figures.size(), 1u);
    EXPECT_FALSE(obj->Figures[0].NewFigure);
    EXPECT_FLOAT_EQ(obj->Figures[0].Scale[1], 0.9f);
    EXPECT_FALSE(renderer.figures[0].NewFigure);
    EXPECT_FALSE(form->ApplyBitBtn->isEnabled());
}

TEST_F(PrimitiveForm, TabsFollowTheLinkList)
{
    // The link value doubles as the index in the combo, so the order of the constants and the
    // order of the items must stay the same.
    const struct
    {
        int link;
        QStringList tabs;
    } cases[] = {
        {plNone, {"Фигура"}},
        {plVisiableIn0, {"Фигура при 0"}},
        {plVisiableIn1, {"Фигура при 1"}},
        {plVisiableIn01, {"При 0", "При 1"}},
        {plVisiableIn01E, {"При 0", "При 1", "При ошибке"}},
    };
    open();
    // Compared exactly, including the space at the end of the fourth item.
    EXPECT_EQ(Items(form->LinkCombo),
              QStringList({"Нет привязки", "Фигура видна при 0", "Фигура видна при 1",
                           "Две фигуры ", "Три фигуры"}));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.link);
        form->LinkCombo->setCurrentIndex(c.link);
        form->LinkComboChange();
        EXPECT_EQ(Tabs(form->FigureTabs), c.tabs);
        // The choice lands in the working options at once; the control gets it with Ok, as the end
        // of the test shows.
        EXPECT_EQ(form->WorkOptions.PasspLink, c.link);
    }
    // Only the link changed: Ok applies it.
    form->LinkCombo->setCurrentIndex(plVisiableIn01);
    form->LinkComboChange();
    form->OKClick();
    EXPECT_EQ(obj->Options.PasspLink, plVisiableIn01);
}

TEST_F(PrimitiveForm, EachTabEditsItsOwnFigure)
{
    obj->Options.PasspLink = plVisiableIn01;
    obj->Figures[1].FigureType = tfSphere;
    // With NewFigure off the dialog shows the stored scale of 2, 2, 2; a new figure would start
    // from the home scale of its type.
    obj->Figures[1].NewFigure = false;
    obj->Figures[1].Scale = {2, 2, 2};
    open();
    form->FigureTabs->setCurrentIndex(1);
    EXPECT_EQ(form->CurrentTab, 1);
    EXPECT_EQ(form->TypeCombo->currentText(), "Сфера");
    EXPECT_EQ(Frame(form->ScaleFrame), (std::array<float, 3>{2, 2, 2}));
    EXPECT_EQ(form->FigureNode->childCount(), 3); // no type page for a sphere
    // One field is set, and after Apply component 0 is expected at 3 as well: the three scale axes
    // move together.
    form->ScaleFrame->field(1)->setValue(3);
    // Leaving the tab before Apply proves that the sphere's edit is kept in its own working copy
    // and is not lost or written to figure 0.
    form->FigureTabs->setCurrentIndex(0);
    // The combo spells the vessel with a plain Е while its page title has Ё; both strings are
    // compared exactly.
    EXPECT_EQ(form->TypeCombo->currentText(), "Емкость");
    form->ApplyClick();
    EXPECT_FLOAT_EQ(obj->Figures[1].Scale[0], 3);
    EXPECT_EQ(obj->Figures[0].FigureType, tfBallon);
}

TEST_F(PrimitiveForm, HomeScalesOfANewType)
{
    // The last column tells whether the slices field is usable for the type; torus, cube and
    // teapot have it disabled.
    const struct
    {
        TTypeFigure type;
        std::array<float, 3> scale;
        bool quality;
    } cases[] = {
        {tfBallon, {1.3f, 0.9f, 1.3f}, true}, {tfTrube, {1.3f, 1.4f, 1.4f}, true},
        {tfTorus, {1.3f, 1.3f, 1.3f}, false}, {tfSphere, {1.2f, 1.2f, 1.2f}, true},
        {tfCone, {1.2f, 1.1f, 1.2f}, true},   {tfCylinder, {1.2f, 1.1f, 1.2f}, true},
        {tfCube, {1, 1, 1}, false},           {tfBotka1, {1, 1.1f, 1}, true},
        {tfBotka2, {1.2f, 1.5f, 1.2f}, true}, {tfTeapot, {1.2f, 2.3f, 1.2f}, false},
    };
    open();
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.type));
        // Moved away from 16 before each change of type, so that finding 16 afterwards proves a
        // reset and not a leftover.
        form->SlicesSpin->setValue(40);
        form->FigureTypeChange(c.type);
        EXPECT_EQ(form->CurrentFigure.FigureType, c.type);
        EXPECT_TRUE(form->CurrentFigure.NewFigure);
        EXPECT_EQ(Frame(form->ScaleFrame), c.scale);
        EXPECT_EQ(form->CurrentFigure.Scale, c.scale);
        // The scale sits on the shape, the holder's child, while the holder carries position and
        // direction.
        EXPECT_EQ(form->Holder->child(0)->scale, QVector3D(c.scale[0], c.scale[1], c.scale[2]));
        EXPECT_EQ(form->CurrentFigure.Slices, 16);
        EXPECT_EQ(form->SlicesSpin->isEnabled(), c.quality);
        EXPECT_EQ(Frame(form->PositionFrame), (std::array<float, 3>{0, 0, 0}));
    }
    // Scale steps go from the figure's scale.
    form->ScaleStepClick(0.1f);
    // Relies on the teapot being the last case: its Y scale of 2.3 plus the step of 0.1 gives 2.4.
    EXPECT_NEAR(form->ScaleFrame->GetParamY(), 2.4f, 1e-5);
}

TEST_F(PrimitiveForm, TorusPresets)
{
    // Presets 1 to 4 shift the same large ring towards the four corners, 0.6 from the centre on
    // both axes; preset 5 is the small ring in the middle.
    const struct
    {
        int button;
        float radius, thickness, x, y;
    } cases[] = {
        {1, 0.75f, 0.25f, 0.6f, -0.6f}, {2, 0.75f, 0.25f, -0.6f, -0.6f},
        {3, 0.75f, 0.25f, 0.6f, 0.6f},  {4, 0.75f, 0.25f, -0.6f, 0.6f},
        {5, 0.4f, 0.1f, 0, 0},
    };
    open();
    form->FigureTypeChange(tfTorus);
    EXPECT_EQ(form->FigureNode->child(3)->text(0), "Тор");
    EXPECT_FLOAT_EQ(form->CurrentFigure.MajorRadius, 0.4f);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button);
        // A position that no preset uses, so a coordinate the preset failed to set would show up
        // as 0.3, Z included.
        form->PositionFrame->SetParams(0.3f, 0.3f, 0.3f);
        // The presets count from 1, the button array from 0.
        form->TorusButtons[c.button - 1]->click();
        EXPECT_FLOAT_EQ(form->CurrentFigure.MajorRadius, c.radius);
        EXPECT_FLOAT_EQ(form->CurrentFigure.MinorRadius, c.thickness);
        auto *torus = dynamic_cast<scene3d::Torus *>(form->Holder->child(0));
        // The cast gives null when the holder's shape is not a torus, and the next line would
        // dereference it.
        ASSERT_NE(torus, nullptr);
        EXPECT_FLOAT_EQ(torus->majorRadius, c.radius);
        EXPECT_EQ(form->CurrentFigure.Scale, (std::array<float, 3>{1.3f, 1.3f, 1.3f}));
        EXPECT_EQ(form->CurrentFigure.Position, (std::array<float, 3>{c.x, c.y, 0}));
        EXPECT_EQ(form->Holder->position, QVector3D(c.x, c.y, 0));
    }
}

TEST_F(PrimitiveForm, DraggingMovesOrTurnsTheFigure)
{
    open();
    form->PositionFrame->SetParams(0.1f, 0.1f, 0.7f);
    // Disabled by hand, so that a later enabled state can only come from the steps that follow.
    form->ApplyBitBtn->setEnabled(false);
    // Moving without a drag changes nothing but enables Apply.
    form->MoveButton->click();
    // Disabled once more after the click, so the check below speaks for the mouse move alone.
    form->ApplyBitBtn->setEnabled(false);
    form->PreviewMouseMoved({50, -20}, false);
    EXPECT_TRUE(form->ApplyBitBtn->isEnabled());
    EXPECT_EQ(Frame(form->PositionFrame), (std::array<float, 3>{0.1f, 0.1f, 0.7f}));
    // 50 right and 20 up: X + 0.5, Y + 0.2, Z to 0.
    form->PreviewMouseMoved({50, -20}, true);
    // Starting from 0.1, 0.1, 0.7: X is 0.1 + 0.5 = 0.6 and Y is 0.1 + 0.2 = 0.3. Screen Y grows
    // downwards, so the -20 raises the figure.
    EXPECT_NEAR(form->CurrentFigure.Position[0], 0.6f, 1e-5);
    EXPECT_NEAR(form->CurrentFigure.Position[1], 0.3f, 1e-5);
    EXPECT_EQ(form->CurrentFigure.Position[2], 0);
    EXPECT_EQ(form->Preview->cursor().shape(), Qt::SizeAllCursor);

    form->RotateButton->click();
    // The two modes exclude each other: choosing one releases the other.
    EXPECT_FALSE(form->MoveButton->isChecked());
    EXPECT_EQ(form->Preview->cursor().shape(), Qt::PointingHandCursor);
    form->PreviewMouseMoved({90, 0}, true); // 90 degrees about Y
    // One pixel is one degree, so 90 pixels bring the direction onto the X axis; a turn about Y
    // leaves the up vector where it was.
    EXPECT_NEAR(form->Holder->direction.x(), 1, 1e-5);
    EXPECT_NEAR(form->Holder->up.y(), 1, 1e-5);
    form->ApplyClick();
    EXPECT_NEAR(obj->Figures[0].Direction[0], 1, 1e-5);
}

TEST_F(PrimitiveForm, TexturesOfTheModelFolder)
{
    picture(folder + "Brick.bmp");
    for (const char *name : {"a.pcx", "b.emf", "c.wmf"})
        write(folder + name, "not a picture");
    open();
    // The list starts with an empty entry for no texture and is sorted without regard to case: a
    // case-sensitive order would put Brick.bmp before a.pcx.
    EXPECT_EQ(Items(form->Texture->List),
              QStringList({"", "a.pcx", "b.emf", "Brick.bmp", "c.wmf"}));
    for (const char *name : {"a.pcx", "b.emf", "c.wmf"}) {
        SCOPED_TRACE(name);
        form->Texture->select(name);
        form->ComboBoxTextureChange();
        // isHidden looks at the label's own flag; isVisible would also be false whenever the
        // dialog itself is not on screen.
        EXPECT_FALSE(form->Texture->ErrorLabel->isHidden());
        EXPECT_EQ(form->Texture->ErrorLabel->text(),
                  QString("Ошибка при загрузке изображения\n\r(%1)").arg(name));
    }
    form->Texture->select("Brick.bmp");
    form->ComboBoxTextureChange();
    // A picture that loads takes away the error left by the previous choice.
    EXPECT_TRUE(form->Texture->ErrorLabel->isHidden());
    EXPECT_TRUE(form->Materials.last().textureEnabled);
    EXPECT_EQ(form->CurrentFigure.TextureName, "Brick.bmp");
    form->ApplyClick();
    EXPECT_EQ(obj->Figures[0].TextureName, "Brick.bmp");
}

TEST_F(PrimitiveForm, APictureFromElsewhereIsCopiedIn)
{
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.path() + "/Wood.bmp";
    picture(outside);
    open();
    // The fake host answers the picture request with this path, so no file dialog opens.
    host.pickedImage = outside;
    form->ChooseTextureClick();
    // No name or filter given, the title asked.
    ASSERT_EQ(host.imageRequests.size(), 1);
    EXPECT_TRUE(host.imageRequests[0].startsWith("||Выберите изображение|"))
        << host.imageRequests[0].toStdString();
    EXPECT_TRUE(QFile::exists(folder + "Wood.bmp"));
    EXPECT_EQ(form->Texture->text(), "Wood.bmp");
    EXPECT_EQ(form->CurrentFigure.TextureName, "Wood.bmp");
    // No file of that name was in the folder, so there was nothing to ask about.
    EXPECT_TRUE(scopix::MessageScript::records().isEmpty());

    // Chosen again: the file there is kept when the answer is No.
    write(folder + "Wood.bmp", "kept");
    // Queued before the click, because the question comes up while the click is being handled.
    scopix::MessageScript::pushAnswer(QMessageBox::No);
    form->ChooseTextureClick();
    ASSERT_EQ(scopix::MessageScript::records().size(), 1);
    EXPECT_EQ(scopix::MessageScript::records()[0].caption, "Переписать файл ?");
    QFile kept(folder + "Wood.bmp");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "kept");
    EXPECT_EQ(form->Texture->List->findText("Wood.bmp"), form->Texture->List->currentIndex());
    // The empty entry and Wood.bmp: taking the same name twice adds no second entry.
    EXPECT_EQ(form->Texture->List->count(), 2);

    // A picture of the model folder itself is selected, not copied.
    scopix::MessageScript::clear();
    picture(folder + "Stone.bmp");
    host.pickedImage = folder + "Stone.bmp";
    form->ChooseTextureClick();
    EXPECT_EQ(form->Texture->text(), "Stone.bmp");
    EXPECT_TRUE(scopix::MessageScript::records().isEmpty());
}

TEST_F(PrimitiveForm, ColoursGoToThePreviewAndTheWorkingCopies)
{
    open();
    // These integers hold red in the low byte and blue in the high one, the reverse of the usual
    // RRGGBB reading, so 0x0000FF must arrive as QColor(255, 0, 0).
    host.pickedColor = 0x0000FF; // red
    form->ColourButtons[0]->click();
    EXPECT_EQ(form->CurrentFigure.FPAmbient, 0x0000FFu);
    EXPECT_EQ(form->Materials.at(0).frontAmbient, QColor(255, 0, 0));
    host.pickedColor = 0xFF0000; // blue
    // This button belongs to the light, which is shared by the figures and kept in the options;
    // buttons 0 and 1 edit the current figure.
    form->ColourButtons[3]->click();
    EXPECT_EQ(form->WorkOptions.LightDif, 0xFF0000u);
    EXPECT_EQ(form->Light->diffuse, QColor(0, 0, 255));
    // A cancelled colour dialog changes nothing.
    host.pickedColor.reset();
    form->ColourButtons[1]->click();
    // The button's colour was not touched before, so it must still equal that of a default figure.
    EXPECT_EQ(form->CurrentFigure.FPDiffuse, TFigureProps().FPDiffuse);
    form->ApplyClick();
    EXPECT_EQ(obj->Options.LightDif, 0xFF0000u);
    EXPECT_EQ(obj->Figures[0].FPAmbient, 0x0000FFu);
}

TEST_F(PrimitiveForm, ThePreviewKeepsTheFiguresShareAtEverySide)
{
    // A style sheet can override the palette, so it is cleared before the background colour is set
    // there.
    mnemo.setStyleSheet(QString());
    QPalette pal = mnemo.palette();
    pal.setColor(mnemo.backgroundRole(), QColor(10, 20, 30));
    mnemo.setPalette(pal);
    obj->Figures[0].FigureType = tfSphere;
    obj->Figures[0].NewFigure = false;
    open();
    EXPECT_EQ(form->Preview->background(), QColor(10, 20, 30));
    // Returns the part of the preview not in the background colour, between 0 and 1. The camera's
    // scale follows the side, 1 at 100 pixels and 2 at 200, so the figure grows with the preview
    // and the share stays the same.
    const auto covered = [&](int side) {
        form->Preview->resize(side, side);
        const QImage img = form->Preview->renderNow();
        EXPECT_EQ(img.width(), side);
        EXPECT_FLOAT_EQ(form->Camera->sceneScale, side / 100.f);
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += img.pixelColor(x, y) != QColor(10, 20, 30);
        return double(n) / (side * side);
    };
    const double small = covered(100), large = covered(200);
    // Rules out an empty preview, for which the two shares would agree as well.
    EXPECT_GT(small, 0.05);
    // The margin allows for the outline falling on pixels differently at the two sizes.
    EXPECT_NEAR(small, large, 0.03);
}

TEST_F(PrimitiveForm, ShowEditWindowAnswersByTheButton)
{
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok);
        // Cleared so that the count at the end belongs to this pass alone.
        renderer.figures.clear();
        // ShowEditWindow does not return until the dialog closes, so the click is scheduled
        // beforehand and runs inside the dialog's own event loop.
        QTimer::singleShot(0, [ok] {
            auto *dialog =
                qobject_cast<TSolidFigPrimitiveForm *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            (ok ? dialog->OKBitBtn : dialog->CancelBitBtn)->click();
        });
        EXPECT_EQ(obj->ShowEditWindow(false, 20, 20), ok);
        // Cancel must not cause a redraw.
        EXPECT_EQ(renderer.figures.size(), ok ? 1u : 0u);
    }
}
