#pragma once

// The OPC server chooser: the listing of a machine's servers, the host check
// and the status test, as plain functions; TFormOPCServers shows them.

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QTreeWidget;
class QFrame;

namespace scopix::opcda {
class ServerRegistry;
}

namespace scopix::opcclient {
class TOPCClient;
}

namespace scopix {

// One top-level item of the listing and the servers under it, in shown order.
struct TServerListingNode
{
    QString Title;
    QStringList Servers;
};

// Empty, or a letter followed by letters and digits (ASCII), or a dotted
// address of four decimal parts of 1 to 3 digits up to 255.
bool IsValidHostText(const QString &host);
// Empty, "localhost" in any case, or "127.0.0.1": the local listing.
bool IsLocalHostText(const QString &host);

// "OPC Key", "OPC DA 1.0" and "OPC DA 2.0" of the machine's registration.
QList<TServerListingNode> LocalServerListing(const scopix::opcda::ServerRegistry &registry);
// "OPC DA 2.0 Remote" with the host's servers, or "Sever not found" alone.
QList<TServerListingNode> RemoteServerListing(const QString &host);

// The text a group keeps for a server chosen on host (empty: local).
QString ChosenServerText(const QString &host, const QString &server);

// Connects, asks the status and releases the connection. True with the
// vendor text when the server answers that it is running.
bool TestOPCServer(scopix::opcclient::TOPCClient &client, const QString &serverText,
                   QString *vendorInfo);

class TFormOPCServers : public QDialog
{
    Q_OBJECT

public:
    explicit TFormOPCServers(QWidget *parent = nullptr);

    // After OK: the host field (empty for the local machine) and the chosen server.
    QString host() const;
    QString selectedServer() const;
    QString serverText() const { return ChosenServerText(host(), selectedServer()); }

    QTreeWidget *tree() const { return m_tree; }
    QLineEdit *hostEdit() const { return m_host; }
    QPushButton *testButton() const { return m_test; }
    QPushButton *okButton() const { return m_ok; }
    QLabel *caption() const { return m_caption; }

    // The listing for the host field as it stands.
    void runListing();
    void search();
    void test();

private:
    void updateButtons();

    QLabel *m_caption = nullptr;
    QTreeWidget *m_tree = nullptr;
    QLineEdit *m_host = nullptr;
    QPushButton *m_test = nullptr;
    QPushButton *m_ok = nullptr;
    QFrame *m_wait = nullptr;
    QTimer *m_timer = nullptr;
};

} // namespace scopix
