#pragma once

// The group dialog: name, period and server of a passport group. In its
// new-group mode it first asks for the server through the server chooser.

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QSpinBox;
class QTimer;

namespace scopix {

// The shown name of a group: the typed name, two blanks and "[<period> ms]",
// at most 250 characters.
QString DecoratedGroupName(const QString &name, int period);
// The typed name back from a shown name: the text up to the two characters
// before its first "["; a name without "[" whole.
QString UndecoratedGroupName(const QString &shown);

class TFormGroupConfig : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QString NameGroup READ nameGroup WRITE setNameGroup)
    Q_PROPERTY(QString NameOPCServer READ nameOPCServer WRITE setNameOPCServer)
    Q_PROPERTY(int PeriodMS READ periodMS WRITE setPeriodMS)

public:
    static constexpr int MaxTextLength = 250;

    explicit TFormGroupConfig(QWidget *parent = nullptr);

    QString nameGroup() const;
    void setNameGroup(const QString &name);
    QString nameOPCServer() const { return m_server; }
    void setNameOPCServer(const QString &server);
    int periodMS() const;
    void setPeriodMS(int ms);

    // Set by the creator before the dialog is shown.
    void setNewGroup(bool on) { m_newGroup = on; }
    bool newGroup() const { return m_newGroup; }

    QLineEdit *nameEdit() const { return m_name; }
    QSpinBox *periodEdit() const { return m_period; }

protected:
    // The chooser of the new-group mode; false when it is cancelled.
    virtual bool chooseServer(QString *serverText);

private:
    void onTimer();

    QLineEdit *m_name = nullptr;
    QSpinBox *m_period = nullptr;
    QLabel *m_serverLabel = nullptr;
    QTimer *m_timer = nullptr;
    QString m_server;
    bool m_newGroup = false;
};

} // namespace scopix
