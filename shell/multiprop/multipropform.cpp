/*
 * Edits the properties of several selected objects at once in a two-column grid.
 * MultiPropActionExecute saves the objects for undo and opens the window; Setup sorts them by
 * class, and the combo box picks which of them become m_edited. Their common values are held in
 * m_rows: the delegate passes typed input there through the form, and applying checks the cells
 * and then writes the changed rows to the objects. The enabled state of the Apply button doubles
 * as the flag for pending edits, and m_applied remembers whether anything was written, which
 * decides the dialog's result.
 */
#include "multipropform.h"

#include "editseams.h"
#include "messages.h"
#include "moclasses.h"
#include "sxforms.h"
#include "sxutils.h"
#include "undolist.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace scopix::multiprop {

namespace {

// $F0FBFF: the cell of a value the objects do not share.
const QColor UndefinedCellColor(255, 251, 240);
// The delegate's event filter receives only the editor widget, so the row number travels on it as
// a dynamic property.
const char *const RowKey = "multipropRow";

// Looks the class up by the control's meta-object name. Null for an item without a control or with
// an unlisted class, and Setup then refuses the whole selection.
const TMOClass *ClassOf(const TMnemoItem *item)
{
    const QWidget *c = item ? item->Control() : nullptr;
    if (!c)
        return nullptr;
    return WorkingMOClassList().FindByClassName(QString::fromLatin1(c->metaObject()->className()));
}

} // namespace

// Chooses the editor of a value cell by the row's kind, paints the kinds that plain text cannot
// show, and hands input to the form instead of the model.
class TValueDelegate : public QStyledItemDelegate
{
public:
    explicit TValueDelegate(TMultiPropForm &form) : QStyledItemDelegate(&form), m_form(form) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &,
                          const QModelIndex &index) const override
    {
        // Column 0 holds the captions, so it gets no row and therefore no editor.
        const TMultiProp *r = index.column() == 1 ? m_form.RowAt(index.row()) : nullptr;
        if (!r)
            return nullptr;
        QWidget *editor = nullptr;
        switch (r->Kind) {
        case KindBool:
        case KindEnum: {
            auto *cb = new QComboBox(parent);
            // The choices are taken for the first edited object's control, which stands for the
            // whole set.
            cb->addItems(PickList(
                *r, m_form.m_edited.isEmpty() ? nullptr : m_form.m_edited.first()->Control()));
            // Commits as soon as an entry is picked, without waiting for the editor to lose focus.
            // The cast is needed because createEditor is const and the commitData signal is not.
            connect(cb, &QComboBox::activated, this,
                    [this, cb] { emit const_cast<TValueDelegate *>(this)->commitData(cb); });
            editor = cb;
            break;
        }
        case KindColor:
        case KindFont:
        case KindPasspHead: {
            // Only the button: the painted cell stays visible beside it.
            editor = new QWidget(parent);
            auto *lay = new QHBoxLayout(editor);
            lay->setContentsMargins(0, 0, 0, 0);
            lay->addStretch();
            auto *b = new QToolButton(editor);
            b->setObjectName(QStringLiteral("EditButton"));
            b->setText(QStringLiteral("…"));
            lay->addWidget(b);
            // The row number is captured, not the index, since a QModelIndex is not meant to be
            // kept after the call.
            const int row = index.row();
            connect(b, &QToolButton::clicked, &m_form,
                    [this, row] { m_form.ValueListEditorEditButtonClick(row); });
            break;
        }
        case KindInt:
        case KindUInt:
        case KindInt64:
        case KindString:
        case KindFloat: {
            auto *line = new QLineEdit(parent);
            line->setFrame(false);
            editor = line;
            break;
        }
        default:
            return nullptr;
        }
        editor->setProperty(RowKey, index.row());
        return editor;
    }

    // A text that is not in the list gives index -1, which setModelData skips, so opening and
    // leaving such a combo box writes nothing.
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        const QString text = index.data().toString();
        if (auto *e = qobject_cast<QLineEdit *>(editor))
            e->setText(text);
        else if (auto *cb = qobject_cast<QComboBox *>(editor))
            cb->setCurrentIndex(cb->findText(text));
    }

    // Goes through the form so that the cell, the row's value and the Apply button change
    // together; the model is not written directly.
    void setModelData(QWidget *editor, QAbstractItemModel *,
                      const QModelIndex &index) const override
    {
        if (auto *e = qobject_cast<QLineEdit *>(editor))
            m_form.ValueListEditorSetEditText(index.row(), e->text());
        else if (auto *cb = qobject_cast<QComboBox *>(editor); cb && cb->currentIndex() >= 0)
            m_form.ValueListEditorSetEditText(index.row(), cb->currentText());
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        const TMultiProp *r = index.column() == 1 ? m_form.RowAt(index.row()) : nullptr;
        if (!r) {
            QStyledItemDelegate::paint(p, option, index);
            return;
        }
        const QRect cell = option.rect;
        // Tested before the kinds, so an unshared value of any kind shows just the tinted cell.
        if (r->Value.Undefined) {
            p->fillRect(cell, UndefinedCellColor);
            return;
        }
        if (r->Kind == KindColor) {
            p->fillRect(cell, option.palette.base());
            p->setPen(Qt::black);
            p->setBrush(Qt::NoBrush);
            // A one-pixel outline reaches one pixel past the rectangle's size: in a cell 100 wide
            // it spans columns 2 to 97, and the fill below takes 3 to 96.
            p->drawRect(cell.adjusted(2, 2, -3, -3));
            p->fillRect(cell.adjusted(3, 3, -3, -3), r->Value.Color);
            return;
        }
        if (r->Kind == KindFont) {
            p->fillRect(cell, option.palette.base());
            // The swatch is 14 pixels wide from offset 2, so it ends before the text at offset 19;
            // in a low row its height shrinks to the cell's height less 4.
            const QRect square(cell.left() + 2, cell.top() + 2, 14, qMin(14, cell.height() - 4));
            p->setPen(Qt::black);
            p->drawRect(square.adjusted(0, 0, -1, -1));
            p->fillRect(square.adjusted(1, 1, -1, -1), r->Value.FontColor);
            const QString text = ValueText(*r, nullptr);
            p->setPen(option.palette.color(QPalette::Text));
            p->setFont(option.font);
            const QRect textRect(cell.left() + 19, cell.top() + 2, cell.width() - 19,
                                 cell.height() - 2);
            p->drawText(textRect, Qt::AlignLeft | Qt::AlignTop, text);
            QFont sample = r->Value.Font;
            // The sample uses the chosen typeface at the grid's own size, so a large font does not
            // outgrow the row. pointSizeF is not positive for a font sized in pixels, and 9 is
            // used then.
            sample.setPointSizeF(option.font.pointSizeF() > 0 ? option.font.pointSizeF() : 9);
            p->setFont(sample);
            // The sample starts 25 pixels after the description, measured in the grid's font; the
            // width is held at zero when the description already fills the cell.
            const int x = textRect.left() + QFontMetrics(option.font).horizontalAdvance(text) + 25;
            p->drawText(QRect(x, cell.top() + 2, qMax(0, cell.right() - x), cell.height() - 2),
                        Qt::AlignLeft | Qt::AlignTop, QStringLiteral("(АаБбВв_AaBbCc)"));
            return;
        }
        QStyledItemDelegate::paint(p, option, index);
    }

protected:
    // Swallows a single printable character that the row does not allow. Control keys and pasted
    // text pass through, so number cells are still parsed in CheckInpitValues.
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            const TMultiProp *r = m_form.RowAt(object->property(RowKey).toInt());
            const QString text = key->text();
            if (r && qobject_cast<QLineEdit *>(object) && text.size() == 1 &&
                text.at(0).isPrint() && !KeyAllowed(*r, text.at(0)))
                return true;
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    TMultiPropForm &m_form;
};

TMultiPropForm::TMultiPropForm(const TMultiPropServices &services, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      m_services(services)
{
    setObjectName(QStringLiteral("MultiPropForm"));
    setWindowTitle(QStringLiteral("Редактирование свойств объектов"));
    setWindowOpacity(1.0);
    resize(254, 293);
    setMinimumSize(249, 131);

    m_comboLabel = new QLabel(QStringLiteral("Объекты"), this);
    m_comboLabel->setObjectName(QStringLiteral("ObjectsTypeLabel"));
    m_combo = new QComboBox(this);
    m_combo->setObjectName(QStringLiteral("ObjectsTypeComboBox"));
    m_comboLabel->setBuddy(m_combo);

    m_grid = new QTableWidget(0, 2, this);
    m_grid->setObjectName(QStringLiteral("ValueListEditor"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Свойство"), QStringLiteral("Значение")});
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->resizeSection(0, 131);
    // The value column (115 at the window's first size) takes what is left:
    // no sideways scrolling in a narrow window.
    m_grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_delegate = new TValueDelegate(*this);
    m_grid->setItemDelegate(m_delegate);
    // Stays disabled until ObjectsTypeComboBoxChange has filled it with rows.
    m_grid->setEnabled(false);
    // The in-place editor comes up with the current cell (AllEditTriggers).
    m_ok = new QPushButton(QStringLiteral("ОК"), this);
    m_ok->setObjectName(QStringLiteral("OKBitBtn"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Отмена"), this);
    m_cancel->setObjectName(QStringLiteral("CancelBitBtn"));
    m_apply = new QPushButton(QStringLiteral("&Применить"), this);
    m_apply->setObjectName(QStringLiteral("ApplyBitBtn"));
    // Changed() enables this button on an edit, and the other methods read that state as "there
    // are unapplied edits", so it must not be enabled for any other reason.
    m_apply->setEnabled(false);
    // Keeps OK the default button when the focus moves to either of these.
    for (QPushButton *b : {m_cancel, m_apply})
        b->setAutoDefault(false);
    connect(m_ok, &QPushButton::clicked, this, [this] { ApplyOKBitBtnClick(true); });
    connect(m_apply, &QPushButton::clicked, this, [this] { ApplyOKBitBtnClick(false); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { CancelBitBtnClick(); });

    auto *top = new QHBoxLayout;
    top->addWidget(m_comboLabel);
    top->addWidget(m_combo, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_apply);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    lay->addLayout(top);
    lay->addWidget(m_grid, 1);
    lay->addLayout(buttons);

    DragByFreePoint(this);
    connect(m_combo, &QComboBox::currentIndexChanged, this,
            [this] { ObjectsTypeComboBoxChange(); });
}

TMultiPropForm::~TMultiPropForm() = default;

// Takes the selection and shows the rows of the starting entry. False, with the window not to be
// run, when the list is empty or an object has no known class.
bool TMultiPropForm::Setup(const TObjectList &objects, const QWidget *preferred)
{
    if (objects.isEmpty())
        return false;
    m_objects = objects;
    m_objectClasses.clear();
    m_classes.clear();
    for (TMnemoItem *o : objects) {
        const TMOClass *cls = ClassOf(o);
        if (!cls)
            return false;
        // Runs parallel to m_objects, index for index, while m_classes keeps each class once in
        // order of first appearance.
        m_objectClasses.push_back(cls);
        if (std::find(m_classes.begin(), m_classes.end(), cls) == m_classes.end())
            m_classes.push_back(cls);
    }
    // Adding the first item to an empty combo box makes it current, which would start loading rows
    // too early. The signals stay blocked to the end of the method, so the change handler is
    // called by hand below.
    const QSignalBlocker block(m_combo);
    m_combo->clear();
    for (const TMOClass *cls : m_classes) {
        // With three objects of class A and two of class B the entries are "A (3)", "B (2)" and
        // the one for all objects with 5, at index 2.
        const auto n = std::count(m_objectClasses.begin(), m_objectClasses.end(), cls);
        m_combo->addItem(cls->Name + QStringLiteral(" (") + QString::number(n) +
                         QStringLiteral(")"));
    }
    if (m_classes.size() > 1) {
        m_combo->addItem(QStringLiteral("Все выделенные (") + QString::number(objects.size()) +
                         QStringLiteral(")"));
    } else {
        m_combo->setEnabled(false);
        m_comboLabel->setEnabled(false);
    }
    int first = m_classes.size() == 1 ? 0 : AllItemIndex();
    // The preferred control selects its class, taken from the selection if it is there and
    // otherwise looked up by name. If no selected object has that class, the index is -1 and no
    // entry is chosen.
    if (preferred) {
        const TMOClass *want = nullptr;
        for (int i = 0; i < objects.size(); ++i)
            if (objects.at(i)->Control() == preferred)
                want = m_objectClasses.at(size_t(i));
        if (!want)
            want = WorkingMOClassList().FindByClassName(
                QString::fromLatin1(preferred->metaObject()->className()));
        const auto it = std::find(m_classes.begin(), m_classes.end(), want);
        first = it == m_classes.end() ? -1 : int(it - m_classes.begin());
    }
    m_combo->setCurrentIndex(first);
    ObjectsTypeComboBoxChange();
    // A disabled widget cannot take the focus, so the first usable one of the three gets it.
    if (m_combo->isEnabled())
        m_combo->setFocus();
    else if (m_grid->isEnabled())
        m_grid->setFocus();
    else
        m_ok->setFocus();
    return true;
}

// The entry for all objects follows the class entries, so its index equals their number. With a
// single class there is no such entry and the result is -1, the same as "nothing chosen"; callers
// must rule out a negative index before comparing.
int TMultiPropForm::AllItemIndex() const
{
    return m_classes.size() > 1 ? int(m_classes.size()) : -1;
}

// The first row with this property name, or -1.
int TMultiPropForm::RowOf(const QString &name) const
{
    for (int i = 0; i < m_rows.Count(); ++i)
        if (m_rows.GetItem(i)->Name == name)
            return i;
    return -1;
}

// Null outside the list. Do not keep the pointer across a change of the combo box, which clears
// the rows.
TMultiProp *TMultiPropForm::RowAt(int row) const
{
    return row >= 0 && row < m_rows.Count() ? m_rows.GetItem(row) : nullptr;
}

// Switches the grid to another set of objects, first settling unapplied edits of the previous one.
// Choosing the same entry again does nothing.
void TMultiPropForm::ObjectsTypeComboBoxChange()
{
    const int index = m_combo->currentIndex();
    if (index == m_previous)
        return;
    if (m_previous >= 0 && m_apply->isEnabled()) {
        const QString what =
            m_previous == AllItemIndex()
                ? QStringLiteral("Свойства выделенных объектов (") +
                      QString::number(m_objects.size()) + QStringLiteral(") были изменены")
                : QStringLiteral("Свойства объектов '") + m_combo->itemText(m_previous) +
                      QStringLiteral("' были изменены");
        const auto answer =
            Ask(QStringLiteral("Внимание!"), what + QStringLiteral("\n\rПрименить изменения?"),
                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes,
                QMessageBox::Question);
        // The cells are checked here, before applying, so that a bad number keeps the user on the
        // old entry with the edits intact. The signals are blocked because putting the index back
        // would call this method again.
        if (answer == QMessageBox::Cancel || (answer == QMessageBox::Yes && !CheckInpitValues())) {
            const QSignalBlocker block(m_combo);
            m_combo->setCurrentIndex(m_previous);
            m_grid->setFocus();
            return;
        }
        // Still writes to the old objects: m_edited and m_rows are replaced only further down.
        if (answer == QMessageBox::Yes)
            ApplyOKBitBtnClick(false);
        else
            m_apply->setEnabled(false);
    }
    // Updated only after the question, which needs the old index for its text and for going back.
    m_previous = index;
    m_grid->setEnabled(false);
    m_grid->setRowCount(0);
    m_edited.clear();
    m_rows.Clear();
    if (index < 0)
        return;
    const bool all = index == AllItemIndex();
    for (int i = 0; i < m_objects.size(); ++i)
        if (all || m_objectClasses.at(size_t(i)) == m_classes.at(size_t(index)))
            m_edited << m_objects.at(i);
    // Without properties on the first object the grid stays empty and disabled.
    if (m_edited.isEmpty() || !m_edited.first()->Intf().Properties)
        return;
    FillRows(m_rows, PublishedProps(m_edited, all), m_edited);
    FillGrid(true);
    m_grid->setEnabled(true);
}

// With newRows the captions are rebuilt too; without it only the value cells are replaced, for the
// same rows. While m_refilling is set, ValueListEditorSetEditText ignores whatever an editor
// commits, so refilling never counts as an edit.
void TMultiPropForm::FillGrid(bool newRows)
{
    m_refilling = true;
    if (newRows) {
        m_grid->setRowCount(0);
        m_grid->setRowCount(m_rows.Count());
        for (int i = 0; i < m_rows.Count(); ++i) {
            auto *caption = new QTableWidgetItem(m_rows.GetItem(i)->Caption);
            caption->setFlags(Qt::ItemIsEnabled);
            m_grid->setItem(i, 0, caption);
        }
    }
    for (int i = 0; i < m_rows.Count(); ++i) {
        const TMultiProp &r = *m_rows.GetItem(i);
        auto *value = new QTableWidgetItem;
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (r.Kind != KindNone && r.Kind != KindOther)
            flags |= Qt::ItemIsEditable;
        value->setFlags(flags);
        // Colour and font cells get no text because the delegate paints them from the row; a font
        // has its description as a tooltip.
        if (r.Kind != KindColor && r.Kind != KindFont)
            value->setText(ValueText(r, this));
        else if (r.Kind == KindFont)
            value->setData(Qt::ToolTipRole, ValueText(r, this));
        // The table takes ownership of the item and deletes the one it replaces.
        m_grid->setItem(i, 1, value);
    }
    m_grid->viewport()->update();
    m_refilling = false;
}

void TMultiPropForm::Changed()
{
    m_apply->setEnabled(true);
    m_grid->viewport()->update();
}

// Takes the text committed by an editor into the row and the cell. Committing the text that is
// already there, or an empty text into an unshared value, is no edit: otherwise just visiting a
// cell would overwrite the property in every object.
void TMultiPropForm::ValueListEditorSetEditText(int row, const QString &text)
{
    TMultiProp *r = RowAt(row);
    QTableWidgetItem *cell = m_grid->item(row, 1);
    if (m_refilling || !r || !cell || (r->Value.Undefined && text.isEmpty()) ||
        text == cell->text())
        return;
    switch (r->Kind) {
    case KindBool:
        // Any text other than this word, in either case, means false.
        r->Value.Bool = text.compare(QStringLiteral("Да"), Qt::CaseInsensitive) == 0;
        break;
    case KindString:
    case KindEnum:
        r->Value.Str = text;
        break;
    case KindInt:
    case KindUInt:
    case KindInt64:
    case KindFloat:
        // Until then the typed number exists only as the cell's text, and the row's Value still
        // holds the old one.
        break; // parsed when applying
    default:
        return;
    }
    m_refilling = true;
    cell->setText(text);
    m_refilling = false;
    r->Value.Undefined = false;
    r->Changed = true;
    Changed();
}

// Opens the picker for a colour, font or passport row. A missing service or a cancelled picker
// leaves the row as it was, while a confirmed choice marks it changed even if the value is the
// same.
void TMultiPropForm::ValueListEditorEditButtonClick(int row)
{
    TMultiProp *r = RowAt(row);
    if (!r)
        return;
    TPropValue &v = r->Value;
    bool chosen = false;
    switch (r->Kind) {
    case KindColor: {
        // The picker works on a copy in the Windows colour form, converted back only when
        // confirmed.
        TColor c = sx::ColorToWin(v.Color);
        chosen = m_services.Colors && m_services.Colors->SelectColor(c);
        if (chosen)
            v.Color = sx::ColorFromWin(c);
        break;
    }
    case KindFont: {
        QFont f = v.Font;
        chosen = m_services.Fonts && m_services.Fonts->SelectFont(f);
        if (chosen)
            v.Font = f;
        break;
    }
    case KindPasspHead: {
        if (!v.PasspHead || !m_services.Passports)
            return;
        // A copy of the head is passed as the current choice, and of the returned list only the
        // first entry is used.
        const TPasspHead current = v.PasspHead->Head();
        TPasspHeadPtrList *list = m_services.Passports->SelectPassp(
            v.PasspHead->ValueTypeFilter, &current, false, v.PasspHead->SelectParam);
        chosen = list && list->Count() > 0;
        if (chosen)
            v.PasspHead->SetHead(*list->GetItem(0));
        break;
    }
    default:
        return;
    }
    if (!chosen)
        return;
    v.Undefined = false;
    if (QTableWidgetItem *cell = m_grid->item(row, 1)) {
        m_refilling = true;
        // Only a passport cell holds text; the other two are repainted from the row by Changed().
        if (r->Kind == KindPasspHead)
            cell->setText(ValueText(*r, this));
        m_refilling = false;
    }
    r->Changed = true;
    Changed();
}

// Parses the number cells and stops at the first bad one, making it current before the message
// appears. Unshared values are skipped. It must run before WriteChangedRows, which receives the
// rows but not the cells' text.
bool TMultiPropForm::CheckInpitValues()
{
    const QWidget *control = m_edited.isEmpty() ? nullptr : m_edited.first()->Control();
    for (int i = 0; i < m_rows.Count(); ++i) {
        TMultiProp &r = *m_rows.GetItem(i);
        QTableWidgetItem *cell = m_grid->item(i, 1);
        if (r.Value.Undefined || !cell)
            continue;
        if (const auto error = ParseNumberCell(r, control, cell->text())) {
            m_grid->setCurrentCell(i, 1);
            Ask(QStringLiteral("Ошибка!"), InputErrorMessage(*error), QMessageBox::Ok,
                QMessageBox::Ok, QMessageBox::Critical);
            m_grid->setFocus();
            return false;
        }
    }
    return true;
}

// Applies pending edits, then closes the window for OK or reloads the grid for Apply. A failed
// check or a refused value leaves the window open with the edits still pending.
void TMultiPropForm::ApplyOKBitBtnClick(bool ok)
{
    // Text still in the in-place editor counts as typed.
    if (QWidget *editor = m_grid->indexWidget(m_grid->currentIndex()))
        emit m_delegate->commitData(editor);
    // Read only after the commit above, because that commit may be the edit that enables the
    // button.
    if (m_apply->isEnabled()) {
        if (!CheckInpitValues())
            return;
        // Set before writing: even if a control then refuses a value, others may have been
        // written, and the caller must learn of it to keep the undo record.
        m_applied = true;
        const TApplyResult result = WriteChangedRows(m_rows, m_edited);
        // The objects' stored bounds and the designer follow even when a
        // control refused a value, so nothing written is left unaccounted.
        if (result.BoundsChanged)
            m_services.Edit->TakeSelectedBounds();
        m_services.Edit->DesignerChangeSelection();
        if (!result.Error.isEmpty()) {
            ShowError(result.Error);
            return;
        }
        m_apply->setEnabled(false);
    }
    if (ok) {
        // OK without any applied edit counts as a rejection, so the caller records no change.
        done(m_applied ? QDialog::Accepted : QDialog::Rejected);
        return;
    }
    // The common values are read from the objects again, so the grid shows what they hold now and
    // not what was typed.
    for (int i = 0; i < m_rows.Count(); ++i)
        ComputeCommonValue(*m_rows.GetItem(i), m_edited);
    FillGrid(false);
}

// Drops only unapplied edits. After Apply followed by Cancel the result is Accepted, since the
// objects have already changed.
void TMultiPropForm::CancelBitBtnClick()
{
    done(m_applied ? QDialog::Accepted : QDialog::Rejected);
}

// Esc and the window's close button arrive here, and must report earlier applied edits just as
// Cancel does.
void TMultiPropForm::reject()
{
    CancelBitBtnClick();
}

// Centres the window on the usable area of its screen each time it is shown. At 254 by 293 the
// half size is (126, 146), so a centre of (959, 519) puts the corner at (833, 373).
void TMultiPropForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
}

// Prefers the cipher, then the name. The plain text of the head serves when there is no passport
// source, the lookup fails or both are empty.
QString TMultiPropForm::PasspText(const TPasspHead &head) const
{
    TPasspInfo info;
    if (m_services.Passports && m_services.Passports->GetPasspInfo(head, &info)) {
        if (!info.Cipher.isEmpty())
            return info.Cipher;
        if (!info.PasspName.isEmpty())
            return info.PasspName;
    }
    return PasspHeadStr(head);
}

// True when something was applied, whichever button closed the window. services.Edit must be set,
// because applying uses it without a check.
bool ShowMultiPropForm(const TObjectList &objects, const QWidget *preferred,
                       const TMultiPropServices &services)
{
    TMultiPropForm form(services, QApplication::activeWindow());
    if (!form.Setup(objects, preferred))
        return false;
    return form.exec() == QDialog::Accepted;
}

bool MultiPropActionExecute(const TMultiPropServices &services, QWidget *objectUnderCursor)
{
    TMnemo *mnemo = services.Edit ? edit::AdjustedMnemo(*services.Edit) : nullptr;
    if (!mnemo)
        return false;
    TObjectList objects;
    // Selected controls that belong to no object of the mnemo are left out.
    for (QWidget *c : services.Edit->Selection().Controls())
        if (TMnemoItem *item = mnemo->ObjectByControl(c))
            objects << item;
    if (objects.isEmpty())
        return false;
    TUndoRecording undo(mnemo->UndoList(), TUndoKind::Properties,
                        QStringLiteral("Изменение свойств объектов"), QStringLiteral("MultiProp"));
    // The state must be saved before the window opens, since Apply writes to the objects while it
    // is still running.
    for (TMnemoItem *item : objects)
        item->SaveToXML(undo.element());
    // False means nothing was written, so the recording is left without Commit and the mnemo is
    // not marked modified.
    if (!ShowMultiPropForm(objects, objectUnderCursor, services))
        return false;
    undo.Commit();
    mnemo->SetModified(true);
    return true;
}

} // namespace scopix::multiprop
