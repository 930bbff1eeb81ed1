/*
 * Builds the texture page and lets the user pick a picture for a model folder. choose() asks
 * SelectTexturePicture() for a file and passes it to TakeIntoFolder(), which copies it when needed
 * and selects its name in the list. The page itself loads no images: its owner passes them to
 * showPicture() or reports a failure through showError(). The folder last chosen from is shared by
 * all callers in the program.
 */
#include "texturepanel.h"

#include "solidfigmisc.h"
#include "solidfigservices.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

namespace solidfig {

TTexturePanel::TTexturePanel(QWidget *parent) : QWidget(parent)
{
    auto *grid = new QGridLayout(this);
    List = new QComboBox(this);
    ChooseButton = new QPushButton(QStringLiteral("Выбрать"), this);
    Box = new QScrollArea(this);
    // Made without a parent because setWidget() below gives it to the scroll area.
    Picture = new QLabel;
    Picture->setAlignment(Qt::AlignCenter);
    Box->setWidget(Picture);
    Box->setAlignment(Qt::AlignCenter);
    // A child of the viewport and not of Picture, so it neither scrolls nor vanishes when the
    // picture is hidden.
    ErrorLabel = new QLabel(Box->viewport());
    ErrorLabel->move(0, 0);
    ErrorLabel->hide();
    grid->addWidget(List, 0, 0);
    grid->addWidget(ChooseButton, 0, 1);
    grid->addWidget(Box, 1, 0, 1, 2);
    grid->setRowStretch(1, 1);
}

void TTexturePanel::fill(const QString &Folder)
{
    QStringList names;
    GetNameImagesInFolder(Folder, names);
    List->clear();
    List->addItems(names);
}

void TTexturePanel::select(const QString &Name)
{
    // findText() gives -1 for a missing name, which max() turns into entry 0.
    List->setCurrentIndex(std::max(0, List->findText(Name)));
}

QString TTexturePanel::text() const
{
    return List->currentText();
}

void TTexturePanel::clearPicture()
{
    Picture->clear();
    Picture->adjustSize();
    ErrorLabel->hide();
    Box->horizontalScrollBar()->setValue(0);
    Box->verticalScrollBar()->setValue(0);
}

// Undoes the hiding done by showError() but leaves the error label alone, so clearPicture() has to
// come first after an error. The scroll area does not size the label, hence adjustSize().
void TTexturePanel::showPicture(const QImage &Image)
{
    Picture->setPixmap(QPixmap::fromImage(Image));
    Picture->adjustSize();
    Picture->show();
}

void TTexturePanel::showError(const QString &Text)
{
    Picture->hide();
    ErrorLabel->setText(Text);
    ErrorLabel->adjustSize();
    ErrorLabel->show();
}

bool TTexturePanel::choose(const QString &Folder)
{
    const QString chosen = SelectTexturePicture();
    return !chosen.isEmpty() && TakeIntoFolder(chosen, Folder, List, false);
}

void AddDialogButtons(QWidget *Parent, QBoxLayout *Row, QPushButton *&Ok, QPushButton *&Cancel,
                      QPushButton *&Apply)
{
    Ok = new QPushButton(QStringLiteral("Ok"), Parent);
    Ok->setDefault(true);
    Cancel = new QPushButton(QStringLiteral("Отмена"), Parent);
    Apply = new QPushButton(QStringLiteral("Применить"), Parent);
    Apply->setEnabled(false);
    for (QPushButton *b : {Ok, Cancel, Apply})
        Row->addWidget(b);
}

QToolButton *ToolButton(QWidget *Parent, const QString &Hint, const QString &Glyph, bool Toggle)
{
    auto *b = new QToolButton(Parent);
    b->setToolTip(Hint);
    b->setText(Glyph);
    b->setCheckable(Toggle);
    return b;
}

namespace {

QString LastPictureFolder;

// Makes spellings of one folder comparable: "/Models/" and "/models" both become "/models".
QString Folded(const QString &folder)
{
    return QDir::cleanPath(folder).toCaseFolded();
}

} // namespace

bool TakeIntoFolder(const QString &Chosen, const QString &Folder, QComboBox *List, bool AtTop)
{
    const QFileInfo chosen(Chosen);
    const QString name = chosen.fileName();
    const bool inFolder = Folded(chosen.absolutePath()) == Folded(Folder);
    // The name is appended as it is, so Folder must end with a separator.
    if (!inFolder && !CopyFileQZ(Chosen, Folder + name))
        return false;
    int at = List->findText(name);
    if (at < 0) {
        // AtTop matters only for a file already in the folder; a copied one goes to the end, at
        // index 5 in a list of five.
        at = inFolder && AtTop ? 0 : List->count();
        List->insertItem(at, name);
    }
    List->setCurrentIndex(at);
    return true;
}

QString SelectTexturePicture()
{
    ISXOpenDialog *dialog = HostServices().SXOpenDialog;
    if (!dialog)
        return {};
    QString file;
    if (!dialog->SelectImage(file, QString(), QStringLiteral("Выберите изображение"),
                             LastPictureFolder) ||
        file.isEmpty())
        return {};
    // Remembered only after a real choice, so cancelling keeps the earlier folder.
    LastPictureFolder = QFileInfo(file).absolutePath();
    return file;
}

} // namespace solidfig
