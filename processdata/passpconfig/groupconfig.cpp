/*
 * Lets the user edit the name, polling period and server of a group, and converts between the
 * typed name and the shown name that carries the period. The creator fills the fields through the
 * setters, runs the dialog and reads them back. A single-shot timer started in the constructor
 * opens the server chooser in new-group mode, so that mode must be set before the timer fires. The
 * chosen server is kept in m_server, and the label merely displays it.
 */
#include "groupconfig.h"

#include "opcservers.h"
#include "passpfile.h"
#include "passpwindowstate.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

namespace scopix {

namespace {
const QString NoServerText = QStringLiteral("-----------------------------------");
}

// "Pump" with 1000 gives "Pump  [1000 ms]". The limit applies to the finished text, so a very long
// name pushes the suffix out.
QString DecoratedGroupName(const QString &name, int period)
{
    return (name + QStringLiteral("  [%1 ms]").arg(period)).left(TFormGroupConfig::MaxTextLength);
}

QString UndecoratedGroupName(const QString &shown)
{
    const qsizetype bracket = shown.indexOf(QLatin1Char('['));
    if (bracket < 0)
        return shown;
    // For "Pump  [1000 ms]" the bracket is at 6 and the first 4 characters remain. A bracket at 0
    // or 1 would give a negative length, for which left() returns the whole text, hence the lower
    // bound of 0.
    return shown.left(std::max<qsizetype>(0, bracket - 2));
}

TFormGroupConfig::TFormGroupConfig(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Свойства группы"));
    setFixedSize(319, 150);
    ApplyDialogBehaviour(this);

    m_name = new QLineEdit;
    m_name->setMaxLength(MaxTextLength);
    m_period = new QSpinBox;
    m_period->setRange(MinGroupPeriod, MaxGroupPeriod);
    m_period->setSingleStep(100);
    m_period->setValue(1000);
    m_serverLabel = new QLabel(NoServerText);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Название группы :"), m_name);
    form->addRow(QStringLiteral("Период опроса, мс :"), m_period);
    form->addRow(QStringLiteral("OPС-сервер :"), m_serverLabel);

    auto *ok = new QPushButton(QStringLiteral("Ok"));
    auto *cancel = new QPushButton(QStringLiteral("Отмена"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch(1);
    layout->addLayout(buttons);

    // The timeout arrives from the event loop, after the constructor has returned. By then the
    // creator has been able to set the new-group mode, and the virtual chooseServer reaches an
    // override in a derived class.
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setInterval(100);
    connect(m_timer, &QTimer::timeout, this, &TFormGroupConfig::onTimer);
    m_timer->start();
}

QString TFormGroupConfig::nameGroup() const
{
    return m_name->text();
}

void TFormGroupConfig::setNameGroup(const QString &name)
{
    m_name->setText(name.left(MaxTextLength));
    m_name->setFocus();
}

void TFormGroupConfig::setNameOPCServer(const QString &server)
{
    m_server = server.left(MaxTextLength);
    // The dashes appear only in the label. m_server stays empty, so the placeholder cannot be read
    // back as a server name.
    m_serverLabel->setText(m_server.isEmpty() ? NoServerText : m_server);
}

int TFormGroupConfig::periodMS() const
{
    return m_period->value();
}

void TFormGroupConfig::setPeriodMS(int ms)
{
    // The spin box moves a value outside MinGroupPeriod to MaxGroupPeriod to the nearer limit.
    m_period->setValue(ms);
}

bool TFormGroupConfig::chooseServer(QString *serverText)
{
    TFormOPCServers chooser(this);
    // An accepted chooser without a selected server counts as cancelled, and serverText is left
    // untouched.
    if (chooser.exec() != QDialog::Accepted || chooser.selectedServer().isEmpty())
        return false;
    *serverText = chooser.serverText();
    return true;
}

void TFormGroupConfig::onTimer()
{
    if (!m_newGroup)
        return;
    QString server;
    if (!chooseServer(&server)) {
        // A new group needs a server, so cancelling the chooser closes this dialog as rejected
        // too.
        reject();
        return;
    }
    setNameOPCServer(server);
    // The server text is also the first proposal for the name, and the focus goes there so the
    // user can type over it.
    setNameGroup(server);
}

} // namespace scopix
