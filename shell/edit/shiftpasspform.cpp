/*
 * Builds a small modal dialog around one spin box and turns its result into a plain integer. The
 * constructor picks texts, range and start value from the question asked, and the three public
 * functions go through Ask, which runs the form and hands the exec() code to Answer. Answer needs
 * the question again, because the number that means "cancelled" differs between them.
 */
#include "shiftpasspform.h"

#include "sxforms.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace scopix::edit {

TShiftPasspForm::TShiftPasspForm(TPasspNumberAsk ask, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_ask(ask)
{
    setObjectName(QStringLiteral("ShiftPasspForm"));
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("ShiftLabel"));
    m_spin = new QSpinBox(this);
    m_spin->setObjectName(QStringLiteral("ShiftRxSpinEdit"));
    // The spin box keeps its editor as a child widget, so it is looked up by type. Six characters
    // are just enough for the longest entry, "-65000".
    if (auto *text = m_spin->findChild<QLineEdit *>())
        text->setMaxLength(6);
    m_ok = new QPushButton(QStringLiteral("ОК"), this);
    m_ok->setObjectName(QStringLiteral("OKButton"));
    m_ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Отмена"), this);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    switch (ask) {
    case TPasspNumberAsk::Shift:
        setWindowTitle(QStringLiteral("Смещение идентификаторов паспортов"));
        m_label->setText(QStringLiteral("Сместить идентификаторы основных \n"
                                        "паспортов всех выделенных обьектов на"));
        // The shift is signed, so numbers can move down as well as up.
        m_spin->setRange(-65000, 65000);
        m_spin->setValue(1000);
        break;
    case TPasspNumberAsk::Station:
    case TPasspNumberAsk::Group: {
        const bool station = ask == TPasspNumberAsk::Station;
        setWindowTitle(station ? QStringLiteral("Изменение идентификаторов станций")
                               : QStringLiteral("Изменение идентификаторов групп"));
        m_label->setText((station ? QStringLiteral("Изменить идентификатор станции")
                                  : QStringLiteral("Изменить идентификатор группы")) +
                         QStringLiteral("\nосновного паспорта выбранных объектов на"));
        // Station and group numbers are single bytes: a larger entry would be
        // stored as its low 8 bits.
        m_spin->setRange(0, 255);
        m_spin->setValue(0);
        break;
    }
    }

    auto *top = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    row->addWidget(m_label, 1);
    row->addWidget(m_spin);
    top->addLayout(row);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    top->addLayout(buttons);
    setMinimumSize(285, 63);
    sx::ApplyDialogTransparency(this);
    DragByFreePoint(this);
}

// A cancelled shift gives 0, the same as a shift by nothing. For a station or group 0 is a valid
// entry, so cancelling gives -1, which lies outside 0..255.
int TShiftPasspForm::Answer(int result) const
{
    if (result == QDialog::Accepted)
        return m_spin->value();
    return m_ask == TPasspNumberAsk::Shift ? 0 : -1;
}

namespace {

int Ask(TPasspNumberAsk ask, QWidget *parent)
{
    // The form lives on the stack and is still alive when Answer reads the spin box after exec()
    // has returned.
    TShiftPasspForm form(ask, parent);
    return form.Answer(form.exec());
}

} // namespace

int AskPasspIDShift(QWidget *parent)
{
    return Ask(TPasspNumberAsk::Shift, parent);
}

int AskStationIDChange(QWidget *parent)
{
    return Ask(TPasspNumberAsk::Station, parent);
}

int AskGroupIDChange(QWidget *parent)
{
    return Ask(TPasspNumberAsk::Group, parent);
}

} // namespace scopix::edit
