// The property dialog: what it stores for a chosen file, what it shows for a
// new object and for a missing file, and the one rule of its answer.

#include "fixture.h"
#include "schemewrap.h"
#include "schemewrapprop.h"

#include "qtgtest.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>

#include <memory>

namespace {

// Each test gets a fresh object whose parent is a bare QWidget, brings object and host into the
// state it wants, and only then opens the form. Members are destroyed in reverse order, so the
// form goes before the parent of the object it edits.
class SchemeWrapDialog : public SchemeWrapFixture
{
protected:
    void SetUp() override
    {
        SchemeWrapFixture::SetUp();
        obj = new TSchemeWrap(&mnemo);
    }
    // Replaces the form of an earlier call, so a test may open again and again and start from
    // untouched controls each time, while the object keeps what it was given.
    void open(bool isNew)
    {
        form = std::make_unique<TSchemeWrapPropForm>();
        form->InitForm(10, 10, isNew, obj);
    }
    bool previewToolbarShown() const { return form->Preview->sdeToolbarVisible(); }

    QWidget mnemo;
    TSchemeWrap *obj = nullptr;
    std::unique_ptr<TSchemeWrapPropForm> form;
};

} // namespace

TEST_F(SchemeWrapDialog, AChosenFileBelowTheProjectIsStoredRelative)
{
    // The first two files lie below the project and lose its path and the slash after it. The
    // other two lie outside and are kept as full paths.
    const struct
    {
        QString chosen, stored;
    } cases[] = {
        {project + "/Station/North.sde", "Station/North.sde"},
        {project + "/Top.sde", "Top.sde"},
        {root + "/Other/South.sde", root + "/Other/South.sde"},
        {root + "/Plant2/East.sde", root + "/Plant2/East.sde"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.chosen.toStdString());
        // An existing object opens with Apply disabled, so finding it enabled further down shows
        // that the choice itself did it.
        open(false);
        host.chosenFile = c.chosen;
        // The list grows with each call of the host, and the check below expects exactly the one
        // of this case.
        host.selectCalls.clear();
        form->ChooseSDEButtonClick();
        EXPECT_EQ(form->SDEEdit->text(), c.stored);
        EXPECT_EQ(host.selectCalls,
                  QStringList({"|Modus (*.sde)|*.sde|Выберите файл формата Modus|"}));
        EXPECT_TRUE(form->ApplyBitBtn->isEnabled());
    }
    // A cancelled selection changes nothing.
    open(false);
    host.chosenFile.clear();
    form->ChooseSDEButtonClick();
    EXPECT_EQ(form->SDEEdit->text(), QString());
    EXPECT_FALSE(form->ApplyBitBtn->isEnabled());
}

// A new object counts as changed from the start: Apply is enabled and OK answers Accepted with
// nothing edited, whereas an untouched existing object answers Rejected.
TEST_F(SchemeWrapDialog, ANewObjectCanBeConfirmedAtOnce)
{
    open(true);
    EXPECT_EQ(form->windowTitle(), "Новый Modus Viewer");
    EXPECT_EQ(form->ExampleCaption->text(), "Файл не выбран");
    EXPECT_FALSE(form->StatusVisibleCheckBox->isChecked());
    EXPECT_FALSE(form->ToolBarVisibleCheckBox->isChecked());
    EXPECT_TRUE(form->ApplyBitBtn->isEnabled());
    EXPECT_EQ(form->Preview->size(), QSize(0, 0));
    form->OKBitBtnClick();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(obj->sdeFileName(), QString());
    EXPECT_FALSE(obj->sdeStatusVisible());
    EXPECT_FALSE(obj->sdeToolbarVisible());
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(SchemeWrapDialog, AnExistingObjectWithAMissingFile)
{
    // With loading on, setting the missing name raises no box, and neither does opening the
    // dialog. Applying such a name from the dialog does raise one.
    host.loading = true; // the mnemo's load put it there
    obj->setSdeFileName("Station\\Gone.sde");
    host.loading = false;
    open(false);
    // The leading space belongs to the title on opening; after Apply the same title comes without
    // it.
    EXPECT_EQ(form->windowTitle(), " Свойства Modus Viewer");
    EXPECT_EQ(form->SDEEdit->text(), "Station\\Gone.sde");
    EXPECT_EQ(form->ExampleCaption->text(), "Файл не найден !");
    EXPECT_EQ(form->Preview->size(), QSize(0, 0));
    EXPECT_FALSE(form->ApplyBitBtn->isEnabled());
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(SchemeWrapDialog, AnExistingFileFillsThePreview)
{
    obj->setSdeFileName("Station\\North.sde");
    obj->setSdeStatusVisible(true);
    open(false);
    EXPECT_EQ(form->ExampleCaption->text(), QString());
    EXPECT_EQ(form->Preview->geometry(), form->ExamplePanel->contentsRect());
    // The name is stored with a backslash, but the preview gets the full path below the project
    // with forward slashes.
    EXPECT_EQ(form->Preview->FileName(), project + "/Station/North.sde");
    EXPECT_TRUE(form->StatusVisibleCheckBox->isChecked());
    EXPECT_TRUE(form->Preview->sdeStatusVisible());
    // Filling the controls from the object must not count as a change.
    EXPECT_FALSE(form->ApplyBitBtn->isEnabled());
}

TEST_F(SchemeWrapDialog, AToolBarToggleThenCancelLeavesTheObject)
{
    obj->setSdeFileName("Top.sde");
    open(false);
    // click() acts as the user would. The preview follows the toggle at once, while the object
    // waits for Apply.
    form->ToolBarVisibleCheckBox->click();
    EXPECT_TRUE(previewToolbarShown());
    EXPECT_TRUE(form->ApplyBitBtn->isEnabled());
    form->CancelBitBtnClick();
    EXPECT_EQ(form->result(), QDialog::Rejected);
    EXPECT_FALSE(obj->sdeToolbarVisible());
}

// Once Apply has changed the object, the caller has to hear of it, so leaving by Cancel or by the
// close box still answers Accepted.
TEST_F(SchemeWrapDialog, ApplyThenCancelOrCloseAnswersOK)
{
    for (bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox);
        // Both passes share one object. Without this reset the second click would switch the tool
        // bar off instead of on.
        obj->setSdeToolbarVisible(false);
        open(false);
        form->ToolBarVisibleCheckBox->click();
        form->ApplyBitBtn->click();
        EXPECT_TRUE(obj->sdeToolbarVisible());
        EXPECT_EQ(form->windowTitle(), "Свойства Modus Viewer");
        EXPECT_FALSE(form->ApplyBitBtn->isEnabled());
        if (closeBox) {
            // QDialog turns a close into a rejection only while it is visible, so the form is
            // shown first.
            form->show();
            form->close();
        } else {
            form->CancelBitBtnClick();
        }
        EXPECT_EQ(form->result(), QDialog::Accepted);
        EXPECT_TRUE(obj->sdeToolbarVisible());
    }
}

TEST_F(SchemeWrapDialog, OKWithoutAChangeAnswersCancel)
{
    obj->setSdeFileName("Top.sde");
    open(false);
    form->OKBitBtnClick();
    EXPECT_EQ(form->result(), QDialog::Rejected);
}

TEST_F(SchemeWrapDialog, ApplyingAMissingNameShowsTheObjectsBoxAndKeepsTheName)
{
    open(true);
    // Setting the text alone updates the caption; the box comes only when the name is applied to
    // the object.
    form->SDEEdit->setText("Station\\Gone.sde");
    EXPECT_EQ(form->ExampleCaption->text(), "Файл не найден !");
    EXPECT_TRUE(boxes().isEmpty()) << "the preview is only cleared";
    form->ApplyBitBtnClick();
    // An assertion, because the next line reads the first box.
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes()[0].caption, "'Modus' - Ошибка !");
    EXPECT_EQ(obj->sdeFileName(), "Station\\Gone.sde");
}

TEST_F(SchemeWrapDialog, ShowEditWindowTakesTheTransparencyAndAnswersByTheRule)
{
    host.alphaBlend = true;
    // 204 of 255 gives the expected opacity of 0.8.
    host.alphaBlendValue = 204;
    double opacity = 0;
    QString title;
    // ShowEditWindow blocks until the dialog is answered, so the zero timer is queued beforehand
    // and fires inside the dialog's own event loop. The captured locals outlive it for the same
    // reason.
    QTimer::singleShot(0, [&] {
        auto *f = qobject_cast<TSchemeWrapPropForm *>(QApplication::activeModalWidget());
        ASSERT_NE(f, nullptr);
        opacity = f->windowOpacity();
        title = f->windowTitle();
        f->OKBitBtn->click();
    });
    EXPECT_TRUE(obj->ShowEditWindow(true, 20, 20));
    EXPECT_NEAR(opacity, 0.8, 0.01);
    EXPECT_EQ(title, "Новый Modus Viewer");
}
