/*
 * Shows one passport's live value and writes a new one that the user enters. The first showing
 * runs prepare(), which fills the value field, disables the input if writing is not permitted, and
 * starts the timer while monitoring is on. Each tick then calls refresh(), which reads the store
 * again, and write() packs the input into a record for WritePasspValue. The dialog keeps the group
 * and passport numbers instead of a pointer, so every step looks the passport up anew and copes
 * with one that is gone.
 */
#include "tagsave.h"

#include "opctypes.h"
#include "passpfile.h"
#include "passpstore.h"
#include "passpwindowstate.h"
#include "passpwrite.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTimeEdit>
#include <QTimer>

#include <charconv>
#include <cmath>
#include <limits>

namespace scopix {

std::optional<float> ParseTagValue(const QString &text)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(text.trimmed(), &ok);
    // The range is tested on the double, before narrowing: 1e39 is a finite double but lies above
    // the float maximum of about 3.4e38, and converting it would be undefined behaviour.
    if (!ok || !std::isfinite(v) || std::fabs(v) > double(std::numeric_limits<float>::max()))
        return std::nullopt;
    return float(v);
}

bool AnalogWritable(const TAnalogParamInfo &passp)
{
    // With IsUse set the access reported by the server decides; otherwise the passport's own flag
    // does.
    return passp.RequestServer.IsUse ? passp.ServerWriteAccess : passp.RequestServer.WriteAccess;
}

bool DigitWritable(const TDigitParamInfo &passp)
{
    // 0 leaves the decision to the server, 1 refuses, and every other value permits writing.
    if (passp.RequestServer == 0)
        return passp.ServerWriteAccess;
    return passp.RequestServer != 1;
}

QString GeneralFloatText(float value)
{
    char buf[64];
    // Without a precision to_chars gives the shortest round-trip text, so 50.0f becomes "50" and
    // 0.1f becomes "0.1". It adds no terminating zero, hence the explicit length below.
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    return QString::fromLatin1(buf, res.ptr - buf);
}

TFormTagSave::TFormTagSave(int groupId, int passpId, int kind, const QString &name, int intervalMs,
                           QWidget *parent)
    : QDialog(parent), m_groupId(groupId), m_passpId(passpId), m_kind(kind)
{
    setWindowTitle(QStringLiteral("Конфигурирование значения тега"));
    setFixedSize(406, 210);
    ApplyDialogBehaviour(this);

    const auto readOnly = [] {
        auto *e = new QLineEdit;
        e->setReadOnly(true);
        return e;
    };
    m_name = readOnly();
    m_name->setText(name);
    m_value = readOnly();
    m_quality = readOnly();
    m_result = readOnly();
    m_date = new QDateEdit;
    m_date->setEnabled(false);
    m_time = new QTimeEdit;
    m_time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    m_time->setEnabled(false);
    auto *stamp = new QHBoxLayout;
    stamp->addWidget(m_date);
    stamp->addWidget(m_time);

    m_analog = new QDoubleSpinBox;
    // The C locale makes the box use a decimal point, the form that ParseTagValue() reads in
    // write().
    m_analog->setLocale(QLocale::c());
    m_analog->setDecimals(3);
    m_analog->setRange(-double(std::numeric_limits<float>::max()),
                       double(std::numeric_limits<float>::max()));
    m_analog->setSingleStep(0.1);
    m_digit = new QComboBox;
    // The order matters: write() takes index 1 as on.
    m_digit->addItems({QStringLiteral("Откл."), QStringLiteral("Вкл.")});
    // Both inputs are built for either kind, so their accessors return a widget in both cases;
    // just one is visible.
    m_analog->setVisible(m_kind == PasspKindAnalog);
    m_digit->setVisible(m_kind != PasspKindAnalog);
    auto *newValue = new QHBoxLayout;
    newValue->addWidget(m_analog);
    newValue->addWidget(m_digit);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Название тега:"), m_name);
    form->addRow(QStringLiteral("Текущее значение:"), m_value);
    form->addRow(QStringLiteral("Признак качества:"), m_quality);
    form->addRow(QStringLiteral("Временная метка:"), stamp);
    form->addRow(QStringLiteral("Новое значение:"), newValue);
    form->addRow(QStringLiteral("Результат:"), m_result);

    auto *write = new QPushButton(QStringLiteral("Запись"));
    write->setDefault(true);
    auto *exit = new QPushButton(QStringLiteral("Выход"));
    connect(write, &QPushButton::clicked, this, &TFormTagSave::write);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(write);
    buttons->addWidget(exit);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    m_timer = new QTimer(this);
    // An interval of 0 becomes MinGroupPeriod. The timer stays stopped until prepare().
    m_timer->setInterval(std::clamp(intervalMs, MinGroupPeriod, MaxGroupPeriod));
    connect(m_timer, &QTimer::timeout, this, &TFormTagSave::refresh);
}

void TFormTagSave::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog hidden and shown again must not lose the user's input or restart its setup.
    if (!m_prepared)
        prepare();
}

void TFormTagSave::prepare()
{
    m_prepared = true;
    if (m_kind == PasspKindAnalog) {
        if (const TAnalogParamInfo *p = PasspStore().GetAnalogPassp(m_groupId, m_passpId)) {
            if (!AnalogWritable(*p)) {
                m_analog->setEnabled(false);
                m_result->setText(NoWriteAccessText);
            }
            m_value->setText(GeneralFloatText(p->Value));
        }
    } else {
        m_digit->setCurrentIndex(0);
        if (const TDigitParamInfo *p = PasspStore().GetDigitPassp(m_groupId, m_passpId)) {
            if (!DigitWritable(*p)) {
                m_digit->setEnabled(false);
                m_result->setText(NoWriteAccessText);
            }
            m_value->setText(QString::number(p->Value));
        }
    }
    // The user comes to type the new value.
    if (m_kind == PasspKindAnalog)
        m_analog->setFocus();
    else
        m_digit->setFocus();
    // Without monitoring the dialog keeps the value read once above.
    if (PasspConfigMonitoring())
        m_timer->start();
}

void TFormTagSave::refresh()
{
    // The time stamp is in the common base, so one pointer serves both kinds below.
    const TParentPassp *passp = nullptr;
    if (m_kind == PasspKindAnalog) {
        const TAnalogParamInfo *p = PasspStore().GetAnalogPassp(m_groupId, m_passpId);
        if (p)
            m_value->setText(GeneralFloatText(p->Value));
        passp = p;
    } else {
        const TDigitParamInfo *p = PasspStore().GetDigitPassp(m_groupId, m_passpId);
        if (p)
            m_value->setText(p->Value ? QStringLiteral("Вкл.") : QStringLiteral("Откл."));
        passp = p;
    }
    // The passport is gone from the store: the fields keep what they last showed.
    if (!passp)
        return;
    // The stamp is a FILETIME counted in UTC; it is turned into local time for display.
    const QDateTime stamp = QDateTime::fromMSecsSinceEpoch(
        scopix::opcda::MSecsSinceEpochFromFileTime(passp->Timestamp), Qt::UTC);
    const QDateTime local = stamp.toLocalTime();
    m_date->setDate(local.date());
    m_time->setTime(local.time());
}

void TFormTagSave::write()
{
    // The error text is set first, so the early return below leaves it in the field. It is also
    // the starting text given to WritePasspValue.
    m_result->setText(BadValueText);
    TPassp record{};
    // The record header holds the kind and group in 8 bits and the passport number in 16.
    record.Head = TPasspHead::make(0, std::uint8_t(m_kind), std::uint8_t(m_groupId),
                                   std::uint16_t(m_passpId));
    if (m_kind == PasspKindAnalog) {
        const auto value = ParseTagValue(m_analog->cleanText());
        if (!value)
            return;
        record.setAnalogValue(*value);
    } else {
        // On is written as a byte with all bits set, off as 0.
        record.setDigitByte(m_digit->currentIndex() == 1 ? 255 : 0);
    }
    QString result = m_result->text();
    scopix::opcclient::WritePasspValue(record, 0, {}, &result);
    m_result->setText(result);
    // The next number typed replaces the old one. For a digit passport this acts on the hidden
    // box.
    m_analog->selectAll();
}

} // namespace scopix
