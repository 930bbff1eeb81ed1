#pragma once

// Pieces both 3D dialogs share: the texture page (the picture list of the
// model folder, its "Выбрать" button, the picture and its error label), and
// taking a chosen file into the model folder.

#include <QWidget>

class QBoxLayout;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace solidfig {

class TTexturePanel : public QWidget
{
    Q_OBJECT
public:
    explicit TTexturePanel(QWidget *parent = nullptr);

    // The list := an empty entry and the pictures of Folder.
    void fill(const QString &Folder);
    // Selects Name (the empty entry when Name is empty or missing).
    void select(const QString &Name);
    QString text() const;

    // The picture box emptied and scrolled home.
    void clearPicture();
    // Shows Picture, centred when it fits.
    void showPicture(const QImage &Picture);
    // Hides the picture; the label at the box's top-left shows Text.
    void showError(const QString &Text);
    // "Выбрать": a picture from the host's picture dialog taken into Folder
    // and selected. False when none was chosen or the copy failed.
    bool choose(const QString &Folder);

    QComboBox *List;
    QPushButton *ChooseButton;
    QScrollArea *Box;
    QLabel *Picture;
    QLabel *ErrorLabel;
};

// The "Выбрать" of a model folder list: a file of Folder (folders compared
// without regard to case) is selected in List, added when missing (at the top
// with AtTop, else at the end); a file elsewhere is copied into Folder under
// its own name (with the overwrite question), then added when missing and
// selected. False when the copy failed: List is not changed.
bool TakeIntoFolder(const QString &Chosen, const QString &Folder, QComboBox *List, bool AtTop);

// "Ok" (default), "Отмена" and "Применить" (disabled) at the end of Row.
void AddDialogButtons(QWidget *Parent, QBoxLayout *Row, QPushButton *&Ok, QPushButton *&Cancel,
                      QPushButton *&Apply);

// A tool button of the dialogs' tool bars.
QToolButton *ToolButton(QWidget *Parent, const QString &Hint, const QString &Glyph, bool Toggle);

// The host's picture dialog ("Выберите изображение", in the folder last
// chosen from); the chosen file, or empty when cancelled or there is no host.
QString SelectTexturePicture();

} // namespace solidfig
