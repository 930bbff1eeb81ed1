#pragma once

// The tag browser: a server's address space with check boxes, so that the
// user picks the items to add as passports.

#include "tagbrowse.h"

#include <QDialog>
#include <QList>
#include <QStringList>

class QLabel;
class QPushButton;
class QStatusBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace scopix::opcclient {
class TOPCClient;
}

namespace scopix {

struct TCheckedTag
{
    QString Text;
    QString ItemID;
    int TypeCode = 0;
};

class TFormTreeTagOPC : public QDialog
{
    Q_OBJECT

public:
    enum : int { ItemIDRole = Qt::UserRole, TypeCodeRole, LeafRole };

    TFormTreeTagOPC(scopix::opcclient::TOPCClient &client, const QString &serverText,
                    QWidget *parent = nullptr);

    // Connects and fills the tree (done once, when the window is first shown).
    void browse();
    // Fills the tree from browsed nodes.
    void fill(const std::vector<TTagNode> &roots);

    // The checked leaves in tree order.
    QList<TCheckedTag> checkedLeaves() const;
    int leafCount() const;
    int checkedCount() const;
    // The log lines of the connection; the creator takes them after closing.
    const QStringList &log() const { return m_log; }

    QTreeWidget *tree() const { return m_tree; }
    QToolButton *analogButton() const { return m_analog; }
    QToolButton *booleanButton() const { return m_boolean; }
    QToolButton *otherButton() const { return m_other; }
    QPushButton *okButton() const { return m_ok; }
    QString totalText() const;
    QString checkedText() const;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void addNode(QTreeWidgetItem *parent, const TTagNode &node);
    void toggleType(QToolButton *button, bool pressed);
    void updateCount();

    scopix::opcclient::TOPCClient &m_client;
    QString m_serverText;
    QStringList m_log;
    bool m_browsed = false;
    QLabel *m_header = nullptr;
    QTreeWidget *m_tree = nullptr;
    QStatusBar *m_status = nullptr;
    QLabel *m_total = nullptr;
    QLabel *m_checked = nullptr;
    QToolButton *m_analog = nullptr;
    QToolButton *m_boolean = nullptr;
    QToolButton *m_other = nullptr;
    QPushButton *m_ok = nullptr;
};

} // namespace scopix
