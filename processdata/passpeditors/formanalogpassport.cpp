/*
 * Builds the two-tab analog passport dialog and moves values between its fields and a
 * TAnalogParamInfo that is edited in place. The base class drives it: FinishSetup loads the fields
 * through LoadFields, "OK" runs CheckFields and then StoreFields, and stepping to another row
 * calls UsePassport before loading again. Borders() takes one snapshot of the border fields for
 * both the check and the store. UpdateDependents derives which fields are enabled from three check
 * boxes, after a load and whenever one of them toggles.
 */
#include "formanalogpassport.h"

#include "passpfields.h"
#include "passpstore.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace scopix {

namespace {

// Enabled fields are window-coloured, the others 3D-light.
void SetFieldState(QWidget *field, bool enabled)
{
    field->setEnabled(enabled);
    QPalette p = field->palette();
    // The colours come from the parent, because an earlier call has already overwritten Base in
    // the field's own palette and the window colour could not be recovered from it.
    const QPalette &own = field->parentWidget()->palette();
    p.setColor(QPalette::Base, enabled ? own.color(QPalette::Base) : own.color(QPalette::Midlight));
    field->setPalette(p);
}

// Pass null for use when the borders are always in force, as the measuring range is. The form
// layout moves the given widgets from the dialog into the box.
QGroupBox *BorderGroup(QWidget *parent, const QString &title, QCheckBox *use, QWidget *up,
                       QWidget *down)
{
    auto *box = new QGroupBox(title, parent);
    auto *form = new QFormLayout(box);
    if (use)
        form->addRow(use);
    form->addRow(QStringLiteral("Верхняя"), up);
    form->addRow(QStringLiteral("Нижняя"), down);
    return box;
}

} // namespace

// passp must not be null: FinishSetup at the end already reads it through LoadFields.
// m_processType stays null until RadioGroup fills it in through its reference parameter.
TFormAnalogPassport::TFormAnalogPassport(TPasspStore &store, int groupId, TAnalogParamInfo *passp,
                                         int row, IPasspRowNavigator *navigator, QWidget *parent)
    : TPasspEditor(store, groupId, PasspKindAnalog, row, navigator, parent), m_passp(passp),
      m_measure(new QComboBox(this)), m_up(new TRealSpinBox(this)), m_down(new TRealSpinBox(this)),
      m_crashUse(new QCheckBox(QStringLiteral("Использовать"), this)),
      m_crashUp(new TRealSpinBox(this)), m_crashDown(new TRealSpinBox(this)),
      m_preUse(new QCheckBox(QStringLiteral("Использовать"), this)),
      m_preUp(new TRealSpinBox(this)), m_preDown(new TRealSpinBox(this)), m_processType(nullptr),
      m_request(new QCheckBox(QStringLiteral("Запрашивать у сервера"), this)),
      m_read(new QCheckBox(QStringLiteral("Чтение"), this)),
      m_write(new QCheckBox(QStringLiteral("Запись"), this)), m_tagUp(new TRealSpinBox(this)),
      m_tagDown(new TRealSpinBox(this))
{
    setWindowTitle(QStringLiteral("Свойства аналогового паспорта"));
    // Editable, so a unit missing from MeasureList can be typed; setCurrentText would also ignore
    // such a unit in a read-only box.
    m_measure->setEditable(true);
    m_measure->addItems(store.MeasureList());

    auto *tabs = new QTabWidget(this);
    auto *general = new QWidget(tabs);
    {
        auto *grid = new QGridLayout(general);
        QGroupBox *common = CommonGroup();
        // The cast holds because CommonGroup lays its box out with a QFormLayout; another layout
        // there would break this line.
        static_cast<QFormLayout *>(common->layout())
            ->addRow(QStringLiteral("Единицы измерения"), m_measure);
        grid->addWidget(common, 0, 0, 1, 3);
        grid->addWidget(LocationGroup(), 1, 0, 1, 3);
        grid->addWidget(
            BorderGroup(general, QStringLiteral(" Границы измерения "), nullptr, m_up, m_down), 2,
            0);
        grid->addWidget(BorderGroup(general, QStringLiteral(" Аварийные границы "), m_crashUse,
                                    m_crashUp, m_crashDown),
                        2, 1);
        grid->addWidget(BorderGroup(general, QStringLiteral(" Предаварийные границы "), m_preUse,
                                    m_preUp, m_preDown),
                        2, 2);
        grid->setRowStretch(3, 1);
    }
    tabs->addTab(general, QStringLiteral("Общие"));

    auto *more = new QWidget(tabs);
    {
        auto *column = new QVBoxLayout(more);
        // The buttons get the ids 0, 1 and 2 in this order, and StoreFields writes the id as
        // ProcessType. Reordering the texts would change the meaning of passports already stored.
        column->addWidget(RadioGroup(QStringLiteral(" Тип обработки "),
                                     {QStringLiteral("Выдавать значения без обработки"),
                                      QStringLiteral("Выдавать значения по линейной шкале"),
                                      QStringLiteral("Выдавать значения по квадратичной шкале")},
                                     m_processType));
        auto *tag = new QGroupBox(QStringLiteral(" Свойства тега "), more);
        auto *form = new QFormLayout(tag);
        form->addRow(m_request);
        auto *access = new QHBoxLayout;
        access->addWidget(m_read);
        access->addWidget(m_write);
        access->addStretch();
        form->addRow(QStringLiteral("Доступ:"), access);
        form->addRow(QStringLiteral("Верхняя граница:"), m_tagUp);
        form->addRow(QStringLiteral("Нижняя граница:"), m_tagDown);
        column->addWidget(tag);
        column->addStretch();
    }
    tabs->addTab(more, QStringLiteral("Дополнительно"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addLayout(ButtonRow());

    // Only this editor's own fields are listed: FinishSetup hooks the ID, cipher, name and tag,
    // and RadioGroup hooks its buttons. A field added to the form has to be added here, or editing
    // it will not enable "OK".
    for (QWidget *w : std::initializer_list<QWidget *>{
             m_measure, m_up, m_down, m_crashUse, m_crashUp, m_crashDown, m_preUse, m_preUp,
             m_preDown, m_request, m_read, m_write, m_tagUp, m_tagDown})
        WatchChanges(w);
    for (QCheckBox *c : {m_crashUse, m_preUse, m_request})
        connect(c, &QCheckBox::toggled, this, &TFormAnalogPassport::UpdateDependents);
    // Must stay last: it puts the key filter on the widgets that exist by now, measures the
    // finished layout and calls LoadFields, which needs every field.
    FinishSetup(QSize(523, 402));
}

void TFormAnalogPassport::UpdateDependents()
{
    const bool crash = m_crashUse->isChecked();
    // The pre-alarm zone exists only inside the alarm zone, so it goes off with it. Clearing the
    // box re-enters this method once through toggled; the nested call finds it clear and changes
    // nothing more.
    if (!crash)
        m_preUse->setChecked(false);
    m_preUse->setEnabled(crash);
    SetFieldState(m_crashUp, crash);
    SetFieldState(m_crashDown, crash);
    const bool pre = crash && m_preUse->isChecked();
    SetFieldState(m_preUp, pre);
    SetFieldState(m_preDown, pre);
    // With the server asked for the tag's properties, access and tag borders are disabled but keep
    // their values, and StoreFields still writes them.
    const bool manual = !m_request->isChecked();
    m_read->setEnabled(manual);
    m_write->setEnabled(manual);
    SetFieldState(m_tagUp, manual);
    SetFieldState(m_tagDown, manual);
}

void TFormAnalogPassport::LoadFields()
{
    const TAnalogParamInfo &p = *m_passp;
    m_id->SetValue(p.ID);
    m_cipher->setText(p.PasspCipher);
    m_name->setText(p.PasspName);
    m_tag->setText(p.TagName);
    m_measure->setCurrentText(p.Measure);
    m_up->setValue(p.UpBorder);
    m_down->setValue(p.DownBorder);
    // The alarm box has to be set before the pre-alarm box. If the previous passport had both off
    // and this one has both on, setting the pre-alarm box first would toggle UpdateDependents,
    // which would clear it again while the alarm box is still off.
    m_crashUse->setChecked(p.CrashBorder.IsUse);
    m_crashUp->setValue(p.CrashBorder.UpBorder);
    m_crashDown->setValue(p.CrashBorder.DownBorder);
    m_preUse->setChecked(p.PreCrashBorder.IsUse);
    m_preUp->setValue(p.PreCrashBorder.UpBorder);
    m_preDown->setValue(p.PreCrashBorder.DownBorder);
    // button() returns null for an id outside 0 to 2, hence the guard.
    if (QAbstractButton *b = m_processType->button(p.ProcessType))
        b->setChecked(true);
    m_request->setChecked(p.RequestServer.IsUse);
    m_read->setChecked(p.RequestServer.ReadAccess);
    m_write->setChecked(p.RequestServer.WriteAccess);
    m_tagUp->setValue(p.RequestServer.TagUpBorder);
    m_tagDown->setValue(p.RequestServer.TagDownBorder);
    // Called explicitly because toggled fires only on a change: a first passport with all three
    // boxes off emits nothing, and the border fields would stay enabled.
    UpdateDependents();
}

// Copies unused borders too; AnalogBordersValid skips them by the flags.
TAnalogEditBorders TFormAnalogPassport::Borders() const
{
    TAnalogEditBorders b;
    b.Up = m_up->value();
    b.Down = m_down->value();
    b.CrashUse = m_crashUse->isChecked();
    b.CrashUp = m_crashUp->value();
    b.CrashDown = m_crashDown->value();
    b.PreCrashUse = m_preUse->isChecked();
    b.PreCrashUp = m_preUp->value();
    b.PreCrashDown = m_preDown->value();
    b.RequestServer = m_request->isChecked();
    b.TagUp = m_tagUp->value();
    b.TagDown = m_tagDown->value();
    return b;
}

// Passing StartID() lets the passport keep its own ID without counting as a duplicate.
TPasspEditCheck TFormAnalogPassport::CheckFields() const
{
    return CheckAnalogPassp(m_store, m_groupId, StartID(), m_id->Text(), Borders());
}

void TFormAnalogPassport::StoreFields()
{
    TAnalogParamInfo &p = *m_passp;
    const TAnalogEditBorders b = Borders();
    // The optional is dereferenced untested, so this may run only after CheckFields has passed, as
    // OkClick arranges. Valid IDs end at 32767 and fit the 16 bits.
    p.ID = static_cast<std::uint16_t>(*ParsePasspID(m_id->Text()));
    p.PasspCipher = m_cipher->text().left(16);
    // The unit box has no length limit of its own, so this cut is what keeps the text to 8
    // characters.
    p.Measure = m_measure->currentText().left(8);
    p.PasspName = m_name->text().left(250);
    p.TagName = m_tag->text().left(250);
    p.CrashBorder.IsUse = b.CrashUse;
    p.PreCrashBorder.IsUse = b.PreCrashUse;
    p.RequestServer.IsUse = b.RequestServer;
    p.RequestServer.ReadAccess = m_read->isChecked();
    p.RequestServer.WriteAccess = m_write->isChecked();
    p.UpBorder = static_cast<float>(b.Up);
    p.DownBorder = static_cast<float>(b.Down);
    p.CrashBorder.UpBorder = static_cast<float>(b.CrashUp);
    p.CrashBorder.DownBorder = static_cast<float>(b.CrashDown);
    // An unused pre-alarm zone lies on the alarm borders.
    p.PreCrashBorder.UpBorder = static_cast<float>(b.PreCrashUse ? b.PreCrashUp : b.CrashUp);
    // With alarm borders 10 and 90 and the pre-alarm box off, 10 is stored here and 90 above,
    // whatever the disabled fields show.
    p.PreCrashBorder.DownBorder = static_cast<float>(b.PreCrashUse ? b.PreCrashDown : b.CrashDown);
    p.RequestServer.TagUpBorder = static_cast<float>(b.TagUp);
    p.RequestServer.TagDownBorder = static_cast<float>(b.TagDown);
    // checkedId() is -1 when no button is checked; without qMax the cast would store 255 instead
    // of 0.
    p.ProcessType = static_cast<std::uint8_t>(qMax(0, m_processType->checkedId()));
}

bool TFormAnalogPassport::UsePassport(int id)
{
    // Looked up before m_passp is touched, so a failed lookup leaves the editor on its current
    // passport.
    TAnalogParamInfo *p = m_store.GetAnalogPassp(m_groupId, id);
    if (!p)
        return false;
    m_passp = p;
    return true;
}

} // namespace scopix
