/*
 * Lists the OPC servers of the local or a remote machine, lets the user pick one and can test
 * whether it is running. The constructor and search() both start one short single-shot timer, and
 * its timeout runs the listing that fills the tree from the host field. Titles are top-level items
 * and servers are their children, so having a parent is what marks a row as a choosable server.
 * The chosen text joins the host field with the selected row, so the two must belong together
 * while Ok is enabled.
 */
#include "opcservers.h"

#include "messages.h"
#include "opcclient.h"
#include "opcserverlist.h"
#include "passpwindowstate.h"
#include "serverregistry.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QTreeWidget>

namespace scopix {

using namespace scopix::opcda;

bool IsValidHostText(const QString &host)
{
    if (host.isEmpty())
        return true;
    // "pc7" passes and "7pc" does not. The pattern is static, so it is compiled once.
    static const QRegularExpression name(QStringLiteral("^[A-Za-z][A-Za-z0-9]*$"));
    if (name.match(host).hasMatch())
        return true;
    static const QRegularExpression address(
        QStringLiteral("^([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})$"));
    const auto m = address.match(host);
    if (!m.hasMatch())
        return false;
    for (int i = 1; i <= 4; ++i)
        if (m.captured(i).toInt() > 255)
            return false;
    return true;
}

bool IsLocalHostText(const QString &host)
{
    return host.isEmpty() || host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
           host == QLatin1String("127.0.0.1");
}

QList<TServerListingNode> LocalServerListing(const ServerRegistry &registry)
{
    QList<TServerListingNode> out;
    // These names keep the order the registry gives them, while the two categories below are
    // reversed.
    out.append({QStringLiteral("OPC Key"), registry.opcKeyProgIds()});
    const auto category = [&](const QString &title, const CATID &catid) {
        TServerListingNode node{title, {}};
        // Each class goes in as the first child, so the last one found leads.
        for (const CLSID &clsid : registry.classesOfCategory(catid))
            if (const ServerRegistration *entry = registry.findClsid(clsid))
                node.Servers.prepend(entry->progId);
        out.append(node);
    };
    category(QStringLiteral("OPC DA 1.0"), CATID_OPCDAServer10);
    category(QStringLiteral("OPC DA 2.0"), CATID_OPCDAServer20);
    return out;
}

QList<TServerListingNode> RemoteServerListing(const QString &host)
{
    scopix::opcclient::TOPCServerList list(host, {CATID_OPCDAServer20});
    list.Refresh();
    // An unreachable host and a host without servers look the same here. The message is a title
    // without children, so it cannot be chosen as a server.
    if (list.Count() == 0)
        return {{QStringLiteral("Sever not found"), {}}};
    TServerListingNode node{QStringLiteral("OPC DA 2.0 Remote"), {}};
    for (int i = 0; i < list.Count(); ++i)
        node.Servers.prepend(list.GetProgID(i));
    return {node};
}

QString ChosenServerText(const QString &host, const QString &server)
{
    return host.isEmpty() ? server : QLatin1Char('{') + host + QLatin1Char('}') + server;
}

bool TestOPCServer(scopix::opcclient::TOPCClient &client, const QString &serverText,
                   QString *vendorInfo)
{
    // The connection is held by this local pointer and let go when the function returns, whatever
    // the result.
    std::shared_ptr<IOPCServer> server;
    if (!client.ConnectOPCServer(serverText, &server, nullptr) || !server)
        return false;
    OPCSERVERSTATUS status;
    // The state is read only after GetStatus has succeeded, because a failed call need not have
    // filled the structure.
    const bool running =
        Succeeded(server->GetStatus(&status)) && status.dwServerState == OPC_STATUS_RUNNING;
    // vendorInfo may be null. It keeps its old content when the server does not answer or is not
    // running.
    if (running && vendorInfo)
        *vendorInfo = status.szVendorInfo;
    return running;
}

TFormOPCServers::TFormOPCServers(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Выбор OPC-сервера"));
    setMinimumSize(350, 300);
    ApplyDialogBehaviour(this);
    resize(380, 420);

    m_caption = new QLabel(QStringLiteral("Имеющиеся  OPC- сервера на:"));
    m_tree = new QTreeWidget;
    m_tree->setHeaderHidden(true);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_host = new QLineEdit;
    auto *find = new QPushButton(QStringLiteral("Поиск"));
    m_test = new QPushButton(QStringLiteral("Тест"));
    m_ok = new QPushButton(QStringLiteral("Ok"));
    auto *cancel = new QPushButton(QStringLiteral("Отмена"));
    m_test->setEnabled(false);
    m_ok->setEnabled(false);
    m_ok->setDefault(true);

    // The wait panel is a child of the dialog but not part of its layout, so it can float over the
    // tree. search() gives it its place.
    m_wait = new QFrame(this);
    m_wait->setFrameShape(QFrame::Panel);
    m_wait->setAutoFillBackground(true);
    auto *waitLayout = new QVBoxLayout(m_wait);
    waitLayout->addWidget(new QLabel(QStringLiteral("Поиск. Ждите...")), 0, Qt::AlignCenter);
    m_wait->hide();

    auto *hostRow = new QHBoxLayout;
    hostRow->addWidget(m_host, 1);
    hostRow->addWidget(find);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_test);
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_caption);
    layout->addWidget(m_tree, 1);
    layout->addWidget(new QLabel(QStringLiteral("Сетевое имя или IP-адрес удалённой машины:")));
    layout->addLayout(hostRow);
    layout->addLayout(buttons);

    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { updateButtons(); });
    // After an edit the tree still shows the servers of the previous host. Disabling both buttons
    // prevents a new host from being paired with an old server. textEdited reports typing by the
    // user, so the clear() in runListing does not set this off.
    connect(m_host, &QLineEdit::textEdited, this, [this] {
        m_test->setEnabled(false);
        m_ok->setEnabled(false);
    });
    connect(m_host, &QLineEdit::returnPressed, this, &TFormOPCServers::search);
    connect(find, &QPushButton::clicked, this, &TFormOPCServers::search);
    connect(m_test, &QPushButton::clicked, this, &TFormOPCServers::test);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // A double click on a title must not close the dialog, so the item needs a parent.
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        if (item && item->parent())
            accept();
    });

    // The listing can block for a while. The short delay lets the event loop show the dialog or
    // the wait panel first.
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setInterval(10);
    connect(m_timer, &QTimer::timeout, this, &TFormOPCServers::runListing);
    m_timer->start();
}

QString TFormOPCServers::host() const
{
    return m_host->text();
}

QString TFormOPCServers::selectedServer() const
{
    const QTreeWidgetItem *item = m_tree->currentItem();
    // Returns an empty string when nothing or a title is current, and callers take that as no
    // choice.
    return item && item->parent() ? item->text(0) : QString();
}

void TFormOPCServers::updateButtons()
{
    const QTreeWidgetItem *item = m_tree->currentItem();
    const bool server = item && item->parent();
    m_test->setEnabled(server);
    m_ok->setEnabled(server);
}

void TFormOPCServers::runListing()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QList<TServerListingNode> nodes;
    if (!IsLocalHostText(m_host->text())) {
        m_caption->setText(QStringLiteral("OPC-сервера на удалённой машине:"));
        nodes = RemoteServerListing(m_host->text());
    } else {
        m_host->clear();
        m_caption->setText(QStringLiteral("OPC-сервера на локальной машине:"));
        nodes = LocalServerListing(ServerRegistry::machine());
    }
    m_tree->clear();
    for (const TServerListingNode &node : std::as_const(nodes)) {
        // Passing the tree as parent adds the item and gives the tree ownership, so the clear()
        // above deletes the items of the previous listing.
        auto *top = new QTreeWidgetItem(m_tree, {node.Title});
        QFont bold = top->font(0);
        bold.setBold(true);
        top->setFont(0, bold);
        for (const QString &server : node.Servers)
            new QTreeWidgetItem(top, {server});
        if (!node.Servers.isEmpty())
            top->setExpanded(true);
    }
    // The rebuilt tree may have no current server, so the buttons are set from its actual state.
    updateButtons();
    QApplication::restoreOverrideCursor();
    m_wait->hide();
}

void TFormOPCServers::search()
{
    if (!IsValidHostText(m_host->text())) {
        scopix::ShowWarning(QStringLiteral("Ошибка ввода имени !"));
        m_host->setFocus();
        m_host->selectAll();
        return;
    }
    // Empties the tree at once, so no server of the previous host can be chosen while the search
    // is pending.
    m_tree->clear();
    updateButtons();
    // Centres a panel of 180 by 50: in a dialog of 380 by 420 its corner is at 100, 185.
    m_wait->setGeometry(width() / 2 - 90, height() / 2 - 25, 180, 50);
    m_wait->show();
    m_wait->raise();
    // Starting a timer that is already running restarts it, so pressing the button twice quickly
    // leads to one listing.
    m_timer->start();
}

void TFormOPCServers::test()
{
    const QString server = selectedServer();
    if (server.isEmpty())
        return;
    QString vendor;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = TestOPCServer(scopix::opcclient::OPCClient(), serverText(), &vendor);
    // The override cursor has to go before a message box opens, or the box would be used under the
    // wait cursor.
    QApplication::restoreOverrideCursor();
    if (ok)
        scopix::ShowInfo(QStringLiteral("Сообщение"), vendor);
    else
        scopix::Ask(QStringLiteral("Внимание"),
                    QStringLiteral("Не удалось получить статус OPC-сервера ") + server,
                    QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Warning);
}

} // namespace scopix
