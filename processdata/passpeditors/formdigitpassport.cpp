/*
 * Builds the discrete passport dialog on a single page and copies its fields to and from a
 * TDigitParamInfo edited in place. The base class calls LoadFields at the end of construction and
 * after each row step, and CheckFields followed by StoreFields on "OK". The two radio groups carry
 * their stored numbers as button ids, so both directions of the copy rest on the order of the
 * texts.
 */
#include "formdigitpassport.h"

#include "passpfields.h"
#include "passpstore.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

namespace scopix {

TFormDigitPassport::TFormDigitPassport(TPasspStore &store, int groupId, TDigitParamInfo *passp,
                                       int row, IPasspRowNavigator *navigator, QWidget *parent)
    : TPasspEditor(store, groupId, PasspKindDigit, row, navigator, parent), m_passp(passp),
      m_invert(new QCheckBox(QStringLiteral("Инвертировать выход"), this))
{
    setWindowTitle(QStringLiteral("Свойства дискретного параметра"));
    auto *grid = new QGridLayout(this);
    grid->addWidget(CommonGroup(), 0, 0);
    grid->addWidget(LocationGroup(), 1, 0);
    grid->addWidget(m_invert, 2, 0);
    // Ids 0 to 3 in this order are the values of RequestServer; a new choice belongs at the end.
    grid->addWidget(
        RadioGroup(QStringLiteral(" Доступ к тегу  "),
                   {QStringLiteral("Запрашивать у сервера"), QStringLiteral("По чтению"),
                    QStringLiteral("По записи "), QStringLiteral("И по чтению и по записи")},
                   m_access),
        0, 1);
    // Spans rows 1 and 2, next to both the tag group and the invert box.
    grid->addWidget(RadioGroup(QStringLiteral(" В случае ошибки выдавать"),
                               {QStringLiteral("номер ошибки"), QStringLiteral("false (0)"),
                                QStringLiteral("true (1)")},
                               m_inError),
                    1, 1, 2, 1);
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(3, 1);
    grid->addLayout(ButtonRow(), 4, 0, 1, 2);
    WatchChanges(m_invert);
    // Comes last because it loads the passport into the fields and radio groups made above.
    FinishSetup(QSize(519, 280));
}

void TFormDigitPassport::LoadFields()
{
    const TDigitParamInfo &p = *m_passp;
    m_id->SetValue(p.ID);
    m_cipher->setText(p.PasspCipher);
    m_name->setText(p.PasspName);
    m_tag->setText(p.TagName);
    m_invert->setChecked(p.InvertsOuts);
    // A stored number without a button yields null here, hence the guard.
    if (QAbstractButton *b = m_access->button(p.RequestServer))
        b->setChecked(true);
    if (QAbstractButton *b = m_inError->button(p.ValueInError))
        b->setChecked(true);
}

TPasspEditCheck TFormDigitPassport::CheckFields() const
{
    // There are no borders to compare, so the ID is the only thing that can fail.
    return CheckPasspID(m_store, m_groupId, PasspKindDigit, StartID(), m_id->Text());
}

void TFormDigitPassport::StoreFields()
{
    TDigitParamInfo &p = *m_passp;
    // Relies on CheckFields having passed; an ID that does not parse would leave the optional
    // empty.
    p.ID = static_cast<std::uint16_t>(*ParsePasspID(m_id->Text()));
    p.PasspCipher = m_cipher->text().left(16);
    p.PasspName = m_name->text().left(250);
    p.TagName = m_tag->text().left(250);
    // No checked button gives -1, which is stored as 0.
    p.ValueInError = static_cast<std::uint8_t>(qMax(0, m_inError->checkedId()));
    p.InvertsOuts = m_invert->isChecked();
    p.RequestServer = static_cast<std::uint8_t>(qMax(0, m_access->checkedId()));
}

bool TFormDigitPassport::UsePassport(int id)
{
    TDigitParamInfo *p = m_store.GetDigitPassp(m_groupId, id);
    if (!p)
        return false;
    // Reached only when the passport was found, so a failed step keeps the current one.
    m_passp = p;
    return true;
}

} // namespace scopix
