#include "selectpasspframe.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString Unfilled = QStringLiteral("________");
}

TSelectPassp_Frame::TSelectPassp_Frame(ISXPasspSel *host, QWidget *parent)
    : QFrame(parent), m_host(host)
{
    setMinimumSize(170, 103);
    auto *box = new QGroupBox(QStringLiteral(" Паспорт "), this);
    auto *grid = new QGridLayout;
    const auto pair = [&](int row, const QString &caption) {
        auto *c = new QLabel(caption, box);
        auto *v = new QLabel(Unfilled, box);
        v->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(c, row, 0, Qt::AlignRight | Qt::AlignTop);
        // The value takes the column's width: a wrapped name is measured
        // against it, not against the label's own guess, which cut it off.
        grid->addWidget(v, row, 1, Qt::AlignTop);
        return std::pair{c, v};
    };
    auto [stationCaption, station] = pair(0, QStringLiteral("Имя станции :"));
    // One station only: neither caption nor value is shown.
    stationCaption->hide();
    station->hide();
    m_station = station;
    m_type = pair(1, QStringLiteral("Тип :")).second;
    m_id = pair(2, QStringLiteral("Идентификатор :")).second;
    m_cipher = pair(3, QStringLiteral("Шифр :")).second;
    m_name = pair(4, QStringLiteral("Наименование :")).second;
    m_name->setWordWrap(true);
    m_name->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    reserveNameLines();
    grid->setColumnStretch(1, 1);

    m_infoButton = new QPushButton(QStringLiteral("Информация"), box);
    m_choose = new QPushButton(QStringLiteral("Выбрать"), box);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_infoButton);
    buttons->addWidget(m_choose);

    auto *inner = new QVBoxLayout(box);
    inner->addLayout(grid);
    inner->addStretch();
    inner->addLayout(buttons);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(box);

    connect(m_choose, &QPushButton::clicked, this, &TSelectPassp_Frame::ChoosePasspBitBtnClick);
    connect(m_infoButton, &QPushButton::clicked, this, &TSelectPassp_Frame::PasspInfoBitBtnClick);
}

TSelectPassp_Frame::~TSelectPassp_Frame()
{
    if (m_host)
        m_host->ClosePasspInfo();
}

void TSelectPassp_Frame::reserveNameLines()
{
    // The name is filled after the dialog took its size: room for a name that
    // wraps once, so that its end is not cut off.
    m_name->setMinimumHeight(2 * m_name->fontMetrics().lineSpacing());
}

void TSelectPassp_Frame::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        reserveNameLines();
}

void TSelectPassp_Frame::SetPasspHead(const TPasspHead &head)
{
    m_head = head;
    RefreshInfo();
    FirePassportChange();
}

void TSelectPassp_Frame::RefreshInfo()
{
    // A fresh record: the host leaves fields of an unknown passport as given,
    // which would show the previous passport's cipher and name.
    m_info = TPasspInfo();
    if (m_host)
        m_host->GetPasspInfo(m_head, &m_info);
    m_station->setText(m_info.StationName);
    m_type->setText(m_info.PasspTypeName);
    m_id->setText(QString::number(m_head.passpID()));
    m_cipher->setText(m_info.Cipher);
    m_name->setText(m_info.PasspName);
}

void TSelectPassp_Frame::ChoosePasspBitBtnClick()
{
    if (!m_host)
        return;
    // The dialog zeroes the head it is given when the passport is gone; a
    // cancelled choice must leave the frame's own head alone.
    const TPasspHead current = m_head;
    TPasspHeadPtrList *list = m_host->SelectPassp(m_kindFilter, &current, false, 1);
    if (!list || list->Count() == 0)
        return;
    m_head = *list->GetItem(0);
    RefreshInfo();
    FirePassportChange();
}

void TSelectPassp_Frame::PasspInfoBitBtnClick()
{
    if (!m_host)
        return;
    const QPoint at = mapToGlobal(QPoint(0, 0));
    m_host->ShowPasspInfo(&m_head, at.x(), at.y());
}

void TSelectPassp_Frame::FirePassportChange()
{
    if (m_onChange)
        m_onChange(this);
    emit PassportChanged(this);
}
