/*
 * Property dialog for a TSchemeWrap, with a live preview that is a second TSchemeWrap. InitForm
 * copies the edited object's values into the controls; changes go to the preview at once and to
 * the edited object only through Apply, or through OK when Apply is enabled. The enabled state of
 * the Apply button doubles as the "unsaved changes" flag, and Applied decides the dialog's result.
 * InitForm has to run before exec, since it sets the edited object and both of these states.
 */
#include "schemewrapprop.h"

#include "schemewrap.h"
#include "schemewrapservices.h"
#include "sxforms.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>

#include <algorithm>

using namespace schemewrap;

namespace {

// Reference size for the anchors: the rectangles given to place() are measured in a client area of
// this size.
constexpr QSize DesignedClient(450, 376);
const QString Caption = QStringLiteral(" Свойства Modus Viewer");
const QString NoFile = QStringLiteral("Файл не выбран");
const QString FileNotFound = QStringLiteral("Файл не найден !");

} // namespace

TSchemeWrapPropForm::TSchemeWrapPropForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
    setWindowTitle(Caption);
    setWindowIcon(QIcon(QStringLiteral(":/schemewrap/SchemeWrapIcon")));
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(11);
    setFont(f);
    resize(DesignedClient);
    setMinimumSize(260, 160);

    SDEEdit = new QLineEdit(this);
    SDEEdit->setReadOnly(true);
    ChooseSDEButton = new QPushButton(QStringLiteral("Выбрать"), this);
    ExamplePanel = new QFrame(this);
    ExamplePanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    ExamplePanel->setAutoFillBackground(true);
    ExampleCaption = new QLabel(ExamplePanel);
    ExampleCaption->setAlignment(Qt::AlignCenter);
    QPalette red = ExampleCaption->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    ExampleCaption->setPalette(red);
    OKBitBtn = new QPushButton(QStringLiteral("\u041e\u041a"), this);
    OKBitBtn->setDefault(true);
    CancelBitBtn = new QPushButton(QStringLiteral("Отмена"), this);
    ApplyBitBtn = new QPushButton(QStringLiteral("&Применить"), this);
    ApplyBitBtn->setEnabled(false);
    StatusVisibleCheckBox = new QCheckBox(QStringLiteral("Строка статуса"), this);
    ToolBarVisibleCheckBox = new QCheckBox(QStringLiteral("Панель инструментов"), this);

    place(SDEEdit, {2, 4, 366, 21}, Left | Top | Right);
    place(ChooseSDEButton, {373, 2, 75, 25}, Top | Right);
    place(ExamplePanel, {2, 51, 446, 292}, Left | Top | Right | Bottom);
    place(OKBitBtn, {211, 348, 75, 25}, Right | Bottom);
    place(CancelBitBtn, {292, 348, 75, 25}, Right | Bottom);
    place(ApplyBitBtn, {373, 348, 75, 25}, Right | Bottom);
    // The designed widths fit the designed font; a wider substitute font
    // would clip the captions.
    const int statusWidth = std::max(97, StatusVisibleCheckBox->sizeHint().width());
    // With the designed width of 97 the second box starts at 2 + 97 + 11 = 110, its designed
    // place; a status caption needing 120 pushes it to 133, keeping the gap of 11.
    place(StatusVisibleCheckBox, {2, 30, statusWidth, 17}, Left | Top);
    place(ToolBarVisibleCheckBox,
          {std::max(110, 2 + statusWidth + 11), 30,
           std::max(136, ToolBarVisibleCheckBox->sizeHint().width()), 17},
          Left | Top);
    QWidget::setTabOrder(SDEEdit, ChooseSDEButton);
    QWidget::setTabOrder(ChooseSDEButton, OKBitBtn);
    QWidget::setTabOrder(OKBitBtn, CancelBitBtn);
    QWidget::setTabOrder(CancelBitBtn, ApplyBitBtn);
    QWidget::setTabOrder(ApplyBitBtn, StatusVisibleCheckBox);
    QWidget::setTabOrder(StatusVisibleCheckBox, ToolBarVisibleCheckBox);

    // textChanged also fires on setText, which matters because the field is read-only and is
    // filled only by code.
    connect(SDEEdit, &QLineEdit::textChanged, this, [this] { SDEEditChange(); });
    connect(ChooseSDEButton, &QPushButton::clicked, this, [this] { ChooseSDEButtonClick(); });
    connect(OKBitBtn, &QPushButton::clicked, this, [this] { OKBitBtnClick(); });
    connect(CancelBitBtn, &QPushButton::clicked, this, [this] { CancelBitBtnClick(); });
    connect(ApplyBitBtn, &QPushButton::clicked, this, [this] { ApplyBitBtnClick(); });
    // clicked does not fire on setChecked, so InitForm calls the two check box handlers itself.
    connect(StatusVisibleCheckBox, &QCheckBox::clicked, this,
            [this] { StatusVisibleCheckBoxClick(); });
    connect(ToolBarVisibleCheckBox, &QCheckBox::clicked, this,
            [this] { ToolBarVisibleCheckBoxClick(); });

    // The preview is a full object: both bars hidden, no file, no size yet.
    Preview = new TSchemeWrap(nullptr);
    // Setting a parent hides a widget in Qt, so the show() below has to come after it.
    Preview->setParent(ExamplePanel);
    Preview->resize(0, 0);
    Preview->show();
    DragByFreePoint(this);
}

TSchemeWrapPropForm::~TSchemeWrapPropForm()
{
    delete Preview;
}

// Records the designed rectangle along with the anchors; resizeEvent computes each later position
// from it.
void TSchemeWrapPropForm::place(QWidget *w, QRect designed, int anchors)
{
    w->setGeometry(designed);
    m_placed.push_back({w, designed, anchors});
}

void TSchemeWrapPropForm::resizeEvent(QResizeEvent *event)
{
    // Differences are taken from the designed size, not the previous one, so repeated resizing
    // adds up no error. At a width of 500 dx is 50: the file field, anchored on both sides, grows
    // from 366 to 416, while the choose button keeps its width and moves from 373 to 423.
    const int dx = width() - DesignedClient.width();
    const int dy = height() - DesignedClient.height();
    for (const Placed &p : m_placed) {
        QRect r = p.designed;
        if (p.anchors & Right) {
            if (p.anchors & Left)
                r.setWidth(r.width() + dx);
            else
                r.moveLeft(r.left() + dx);
        }
        // Same rule vertically. At the minimum height of 160 dy is -216: the example panel shrinks
        // from 292 to 76 and the bottom buttons move up from 348 to 132.
        if (p.anchors & Bottom) {
            if (p.anchors & Top)
                r.setHeight(r.height() + dy);
            else
                r.moveTop(r.top() + dy);
        }
        p.widget->setGeometry(r);
    }
    layoutPreview();
    QDialog::resizeEvent(event);
}

// The caption always covers the panel; the preview covers it only when m_previewFills is set, and
// otherwise has no size so the caption can be read.
void TSchemeWrapPropForm::layoutPreview()
{
    ExampleCaption->setGeometry(ExamplePanel->contentsRect());
    if (Preview)
        Preview->setGeometry(m_previewFills ? ExamplePanel->contentsRect() : QRect(0, 0, 0, 0));
}

void TSchemeWrapPropForm::InitForm(int X, int Y, bool New, TSchemeWrap *Obj)
{
    move(X, Y);
    BringFormToDisplay(this);
    EditedObject = Obj;
    IsNew = New;
    if (IsNew)
        setWindowTitle(QStringLiteral("Новый Modus Viewer"));
    // The panel takes the background colour of the edited object's parent, so the preview appears
    // on the same colour as the object itself.
    if (QWidget *mnemo = Obj ? Obj->parentWidget() : nullptr) {
        QPalette pal = ExamplePanel->palette();
        pal.setColor(QPalette::Window, mnemo->palette().color(mnemo->backgroundRole()));
        ExamplePanel->setPalette(pal);
    }
    // Set before the file name: a non-empty name fires SDEEditChange, which replaces this text. An
    // empty name leaves the field unchanged, no signal comes, and "no file" stays visible.
    ExampleCaption->setText(NoFile);
    if (Obj) {
        SDEEdit->setText(Obj->sdeFileName());
        StatusVisibleCheckBox->setChecked(Obj->sdeStatusVisible());
        StatusVisibleCheckBoxClick();
        ToolBarVisibleCheckBox->setChecked(Obj->sdeToolbarVisible());
        ToolBarVisibleCheckBoxClick();
    }
    // Must come last, because filling the controls has enabled Apply through SomethingChanged. For
    // a new object it stays enabled, so OK applies even when the user changed nothing.
    ApplyBitBtn->setEnabled(IsNew);
    Applied = false;
}

void TSchemeWrapPropForm::SDEEditChange()
{
    const QString path = ResolveStoredName(SDEEdit->text(), ProjectFolder());
    // The same test that setSdeFileName makes, done beforehand so a missing file is reported in
    // the caption; handing the bad name to the preview would raise a load error or a message box.
    // An empty path counts as good and clears the preview.
    if (path.isEmpty() || (!IsForeignAbsoluteName(path) && QFileInfo::exists(path))) {
        ExampleCaption->clear();
        m_previewFills = true;
        layoutPreview();
        Preview->setSdeFileName(path);
    } else {
        Preview->setSdeFileName(QString());
        m_previewFills = false;
        layoutPreview();
        ExampleCaption->setText(FileNotFound);
    }
    SomethingChanged();
}

void TSchemeWrapPropForm::ChooseSDEButtonClick()
{
    ISXOpenDialog *dialog = HostServices().SXOpenDialog;
    QString chosen;
    // Without the host's dialog service, or when the choice is cancelled, the current name stays
    // untouched.
    if (!dialog || !dialog->SelectFile(chosen, QStringLiteral("Modus (*.sde)|*.sde"),
                                       QStringLiteral("Выберите файл формата Modus"), QString()))
        return;
    // The chosen path is converted to its stored form first; setText then updates the preview
    // through SDEEditChange.
    SDEEdit->setText(StoredNameFor(chosen, ProjectFolder()));
}

void TSchemeWrapPropForm::StatusVisibleCheckBoxClick()
{
    Preview->setSdeStatusVisible(StatusVisibleCheckBox->isChecked());
    SomethingChanged();
}

void TSchemeWrapPropForm::ToolBarVisibleCheckBoxClick()
{
    Preview->setSdeToolbarVisible(ToolBarVisibleCheckBox->isChecked());
    SomethingChanged();
}

void TSchemeWrapPropForm::SomethingChanged()
{
    ApplyBitBtn->setEnabled(true);
}

void TSchemeWrapPropForm::ApplyBitBtnClick()
{
    // With no edited object nothing is written, but the dialog still counts as applied.
    if (EditedObject) {
        EditedObject->setSdeFileName(SDEEdit->text());
        EditedObject->setSdeStatusVisible(StatusVisibleCheckBox->isChecked());
        EditedObject->setSdeToolbarVisible(ToolBarVisibleCheckBox->isChecked());
    }
    Applied = true;
    // Once applied, a new object is no longer new, so the "new" title gives way to the ordinary
    // one.
    setWindowTitle(QStringLiteral("Свойства Modus Viewer"));
    ApplyBitBtn->setEnabled(false);
}

void TSchemeWrapPropForm::OKBitBtnClick()
{
    // Skips a second write when Apply was already pressed and nothing has changed since.
    if (ApplyBitBtn->isEnabled())
        ApplyBitBtnClick();
    done(Accepted);
}

void TSchemeWrapPropForm::CancelBitBtnClick()
{
    done(Rejected);
}

// The argument is ignored: the result tells whether anything was applied. Apply followed by Cancel
// gives Accepted, while OK on an existing object with no changes gives Rejected. Escape and the
// close button also end here, through QDialog::reject.
void TSchemeWrapPropForm::done(int)
{
    QDialog::done(Applied ? Accepted : Rejected);
}
