/*
 * Edits one group in a modal window whose fields stay apart from the group until OK.
 * ShowMOGroupProps builds the window, wires OK to the caller's group, places the window, loads the
 * fields and runs it; ShowMOGroupPropsAtGroup works out the position first and then does the same.
 * OK copies the fields into the group before accepting, while Cancel closes without copying. The
 * checkbox decides whether the passport frame and the visibility choice are enabled.
 */
#include "mogrouppropform.h"

#include "mnemo.h"
#include "mogroups.h"
#include "selectpasspframe.h"
#include "sxforms.h"
#include "sxutils.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace scopix::multiprop {

TMOGroupPropForm::TMOGroupPropForm(ISXPasspSel *passports, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      m_passports(passports)
{
    setObjectName(QStringLiteral("MOGroupPropForm"));
    setWindowTitle(QStringLiteral("Свойства группы объектов"));
    setMinimumSize(243, 215);
    setMaximumHeight(221);
    resize(243, 221);

    auto *nameLabel = new QLabel(QStringLiteral("Имя группы"), this);
    nameLabel->setObjectName(QStringLiteral("GroupNameLabel"));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("GroupNameEdit"));
    nameLabel->setBuddy(m_name);
    m_connected = new QCheckBox(QStringLiteral("Привязка к параметру "), this);
    m_connected->setObjectName(QStringLiteral("ConnectedCheckBox"));
    m_frame = new TSelectPassp_Frame(passports, this);
    m_frame->setObjectName(QStringLiteral("SelPasFrm"));
    m_visibleLabel = new QLabel(QStringLiteral("Группа отображается при"), this);
    m_visibleLabel->setObjectName(QStringLiteral("VisibleWhenLabel"));
    m_visible = new QComboBox(this);
    m_visible->setObjectName(QStringLiteral("VisibleWhenComboBox"));
    // The order matters: the index is loaded from VisibleWhen and saved to it unchanged.
    m_visible->addItems(
        {QStringLiteral("единице"), QStringLiteral("нуле"), QStringLiteral("ошибке")});
    m_visibleLabel->setBuddy(m_visible);
    m_ok = new QPushButton(QStringLiteral("ОК"), this);
    m_ok->setObjectName(QStringLiteral("OKBitBtn"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Отмена"), this);
    m_cancel->setObjectName(QStringLiteral("CancelBitBtn"));
    // Without autoDefault, Enter still presses OK while Cancel has the focus.
    m_cancel->setAutoDefault(false);
    connect(m_connected, &QCheckBox::clicked, this, [this] { ConnectedCheckBoxClick(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { CancelBitBtnClick(); });

    auto *lay = new QVBoxLayout(this);
    lay->addWidget(nameLabel);
    lay->addWidget(m_name);
    lay->addWidget(m_connected);
    lay->addWidget(m_frame);
    auto *visible = new QHBoxLayout;
    visible->addWidget(m_visibleLabel);
    visible->addWidget(m_visible, 1);
    lay->addLayout(visible);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    lay->addLayout(buttons);
    DragByFreePoint(this);
}

void TMOGroupPropForm::LoadFromGroup(const TMOGroup &group)
{
    // The native window first, so that its frame counts.
    winId();
    BringFormToDisplay(this);
    m_frame->SetKindFilter(2);
    m_frame->SetOnPassportChange([](TSelectPassp_Frame *) {});
    m_name->setText(group.Name);
    m_frame->SetPasspHead(group.Passp);
    m_connected->setChecked(group.Connected);
    // setChecked does not emit clicked, so the handler is called here to set the enabled states.
    // The head must already be in the frame, because the handler opens the chooser for a bound
    // group whose head is undefined.
    ConnectedCheckBoxClick();
    // A stored value beyond the last choice shows the first one.
    m_visible->setCurrentIndex(group.VisibleWhen <= GroupVisibleOnError ? group.VisibleWhen : 0);
}

void TMOGroupPropForm::ConnectedCheckBoxClick()
{
    const bool on = m_connected->isChecked();
    m_frame->setEnabled(on);
    m_visible->setEnabled(on);
    m_visibleLabel->setEnabled(on);
    if (on && m_frame->PasspHead().isUndefined())
        m_frame->ChoosePasspBitBtnClick();
}

// Copies the fields without closing the window. The passport is stored even when the binding is
// off, so a later binding starts from it.
void TMOGroupPropForm::ApplyBitBtnClick(TMOGroup &group)
{
    group.Name = m_name->text();
    group.Passp = m_frame->PasspHead();
    // The value type follows the head just stored; with no passport source it becomes 0.
    group.ValueType = m_passports ? m_passports->GetPasspValueType(group.Passp) : 0;
    group.Connected = m_connected->isChecked();
    const int i = m_visible->currentIndex();
    if (i >= 0 && i <= GroupVisibleOnError)
        group.VisibleWhen = std::uint8_t(i);
}

void TMOGroupPropForm::OKBitBtnClick(TMOGroup &group)
{
    ApplyBitBtnClick(group);
    accept();
}

void TMOGroupPropForm::CancelBitBtnClick()
{
    reject();
}

bool ShowMOGroupProps(TMOGroup &group, int x, int y, ISXPasspSel *passports)
{
    TMOGroupPropForm form(passports, QApplication::activeWindow());
    QObject::connect(form.OKBitBtn(), &QPushButton::clicked, &form,
                     [&form, &group] { form.OKBitBtnClick(group); });
    // The move comes before LoadFromGroup, which then brings the window onto the display from this
    // position.
    form.move(x, y);
    form.LoadFromGroup(group);
    return form.exec() == QDialog::Accepted;
}

bool ShowMOGroupPropsAtGroup(TMnemo &mnemo, TMOGroup &group, ISXPasspSel *passports)
{
    // Left and Top are read just below, so the bounds are calculated first.
    CalcMOGroupBounds(group, mnemo.Document());
    // Group coordinates are unscaled: Left 120 at scale 1.5 becomes 180 in the mnemo's widget,
    // which is then mapped to the screen. A scale of zero or less counts as 1.
    const double scale = mnemo.Scale() > 0 ? mnemo.Scale() : 1;
    const QPoint at = mnemo.mapToGlobal(
        QPoint(sx::RoundHalfEven(group.Left * scale), sx::RoundHalfEven(group.Top * scale)));
    return ShowMOGroupProps(group, at.x(), at.y(), passports);
}

} // namespace scopix::multiprop
