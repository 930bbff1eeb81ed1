/*
 * Runs the life of a passport dialog: load, track changes, step between rows, validate and store.
 * Derived editors build their fields, then call FinishSetup, which connects everything and loads
 * the first passport. The enabled state of "OK" doubles as the record of unsaved changes: Changed
 * sets it, Load clears it, and Navigate asks before discarding edits. The passport itself is
 * written only from OkClick, so leaving by any other way keeps it as it was.
 */
#include "passpeditor.h"

#include "messages.h"
#include "passpfields.h"
#include "passprownav.h"
#include "passpstore.h"
#include "sxforms.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace scopix {

// Makes the shared fields but does not load them: the derived part does not exist yet, and
// LoadFields is pure virtual here.
TPasspEditor::TPasspEditor(TPasspStore &store, int groupId, int kind, int row,
                           IPasspRowNavigator *navigator, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), m_store(store),
      m_groupId(groupId), m_kind(kind), m_id(new TPasspIDSpin(this)), m_cipher(new QLineEdit(this)),
      m_name(new QLineEdit(this)), m_tag(new QLineEdit(this)),
      m_ok(new QPushButton(QStringLiteral("OK"), this)),
      m_cancel(new QPushButton(QStringLiteral("Отмена"), this)), m_row(row), m_navigator(navigator)
{
    m_cipher->setMaxLength(16);
    m_name->setMaxLength(250);
    m_tag->setMaxLength(250);
    // The step reads the store on each press, so it skips IDs taken by then.
    m_id->SetStep([this](int current, int direction) {
        return StepPasspID(m_store, m_groupId, m_kind, current,
                           direction > 0 ? TFindDirection::Up : TFindDirection::Down);
    });
    m_ok->setDefault(true);
    m_ok->setEnabled(false);
    connect(m_ok, &QPushButton::clicked, this, &TPasspEditor::OkClick);
    // Esc and the title bar's close come here too: no validation.
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    sx::ApplyDialogTransparency(this);
}

bool TPasspEditor::DataChanged() const
{
    // "OK" must not be enabled or disabled for any other reason, or this answer becomes wrong.
    return m_ok->isEnabled();
}

void TPasspEditor::FinishSetup(const QSize &clientSize)
{
    // Page Up and Page Down belong to the editor wherever the focus is.
    installEventFilter(this);
    // Covers only the widgets that exist now; one created later would keep Page Up and Page Down
    // for itself.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    WatchChanges(m_cipher);
    WatchChanges(m_name);
    WatchChanges(m_tag);
    connect(m_id, &TPasspIDSpin::Edited, this, &TPasspEditor::Changed);
    // At least the designed size, larger when the fonts need it.
    setFixedSize(clientSize.expandedTo(sizeHint()));
    Load();
}

void TPasspEditor::WatchChanges(QWidget *field)
{
    // A widget of none of these four kinds is passed over silently, so a new kind of field needs
    // its own branch.
    if (auto *e = qobject_cast<QLineEdit *>(field))
        connect(e, &QLineEdit::textChanged, this, &TPasspEditor::Changed);
    else if (auto *c = qobject_cast<QComboBox *>(field))
        connect(c, &QComboBox::currentTextChanged, this, &TPasspEditor::Changed);
    else if (auto *s = qobject_cast<QDoubleSpinBox *>(field))
        connect(s, &QDoubleSpinBox::valueChanged, this, &TPasspEditor::Changed);
    else if (auto *b = qobject_cast<QAbstractButton *>(field))
        connect(b, &QAbstractButton::toggled, this, &TPasspEditor::Changed);
}

QGroupBox *TPasspEditor::CommonGroup()
{
    auto *box = new QGroupBox(QStringLiteral(" Общие свойства "), this);
    auto *form = new QFormLayout(box);
    m_id->setMinimumWidth(90);
    auto *idRow = new QHBoxLayout;
    idRow->addWidget(m_id);
    idRow->addStretch();
    form->addRow(QStringLiteral("Идентификатор паспорта"), idRow);
    form->addRow(QStringLiteral("Шифр параметра"), m_cipher);
    form->addRow(QStringLiteral("Наименование"), m_name);
    return box;
}

QGroupBox *TPasspEditor::LocationGroup()
{
    auto *box = new QGroupBox(QStringLiteral(" Расположение параметра "), this);
    auto *form = new QFormLayout(box);
    form->addRow(QStringLiteral("Выбранный тег"), m_tag);
    return box;
}

QGroupBox *TPasspEditor::RadioGroup(const QString &title, const QStringList &texts,
                                    QButtonGroup *&group)
{
    auto *box = new QGroupBox(title, this);
    auto *column = new QVBoxLayout(box);
    group = new QButtonGroup(box);
    for (int i = 0; i < texts.size(); ++i) {
        auto *b = new QRadioButton(texts[i], box);
        // The id is the index in texts, and the editors store it in the passport.
        group->addButton(b, i);
        column->addWidget(b);
    }
    // A switch between buttons emits twice, once for the button going off and once for the one
    // going on; reacting to the second is enough.
    connect(group, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on)
            Changed();
    });
    return box;
}

QLayout *TPasspEditor::ButtonRow()
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(m_ok);
    row->addWidget(m_cancel);
    return row;
}

void TPasspEditor::Changed()
{
    if (!m_loading)
        m_ok->setEnabled(true);
}

void TPasspEditor::Load()
{
    // Filling the fields emits the same signals as typing; the flag keeps Changed from taking that
    // for an edit.
    m_loading = true;
    LoadFields();
    // Read back once the field is filled; the duplicate check later exempts this ID.
    m_startID = m_id->Value();
    m_loading = false;
    // Needed after a row step, when edits to the previous passport may have left "OK" enabled.
    m_ok->setEnabled(false);
}

bool TPasspEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
            Navigate(key == Qt::Key_PageUp ? -1 : 1);
            // Swallows the key even when no step was possible, so that a spin box or list does not
            // act on it as well.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool TPasspEditor::Navigate(int step)
{
    // Without a navigator the result is -1, the same as having no neighbour, and the editor stays.
    const int next = m_navigator ? m_navigator->NeighbourRow(m_row, step) : -1;
    if (next < 0)
        return false;
    // Answering Yes drops the edits: Load overwrites the fields, and the passport left behind was
    // never touched.
    if (DataChanged() &&
        scopix::Ask(QStringLiteral("Внимание"),
                    QStringLiteral("Данные были изменены. Продолжить просмотр без сохранения?"),
                    QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes,
                    QMessageBox::Question) != QMessageBox::Yes)
        return false;
    m_navigator->SetRowSelected(m_row, false);
    // If the neighbour's passport cannot be found, the old row is selected again, and m_row and
    // the fields remain unchanged.
    if (!UsePassport(m_navigator->RowPasspID(next))) {
        m_navigator->SetRowSelected(m_row, true);
        return false;
    }
    // Moved only after UsePassport has succeeded, so that row and passport always change together.
    m_row = next;
    Load();
    m_navigator->SetRowSelected(m_row, true);
    return true;
}

void TPasspEditor::OkClick()
{
    const TPasspEditCheck check = CheckFields();
    if (!check.ok()) {
        // Writes the spin's value back over the rejected text before the message appears, which
        // tells the user that the previous ID was set. A duplicate ID stays in the field for
        // correction.
        if (check.fault == TPasspEditFault::BadID)
            m_id->SetValue(m_id->Value());
        scopix::Ask(check.caption, check.text, QMessageBox::Ok, QMessageBox::Ok, check.icon);
        return;
    }
    // Must follow the passed check, since the editors dereference the parsed ID without testing
    // it.
    StoreFields();
    accept();
}

} // namespace scopix
