#pragma once

// The passport information window: a small tool window on top of the others
// that describes one passport and goes away on Esc or when it loses the focus.

#include "passprecords.h"

#include <QDialog>
#include <QPoint>

class QLabel;
class QTreeWidget;
namespace scopix {

class TPasspStore;

class TFormPasspInfo : public QDialog
{
    Q_OBJECT
public:
    TFormPasspInfo(const TPasspStore &store, const TPasspHead &head, QWidget *parent = nullptr);

    const TPasspHead &Head() const { return m_head; }
    bool ErrorState() const;
    QTreeWidget *List() const { return m_list; }
    QLabel *ErrorLabel() const { return m_error; }

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Fill();
    void FitHeight();

    const TPasspStore &m_store;
    TPasspHead m_head;
    QTreeWidget *m_list;
    QLabel *m_error;
    bool m_filled = false;
};

// The one information window of the program. Showing a new one closes the
// open one; owner parents it, by default the modal dialog open at the time.
TFormPasspInfo *ShowPasspInfoForm(const TPasspStore &store, const TPasspHead &head,
                                  const QPoint &topLeft, QWidget *owner = nullptr);
void ClosePasspInfoForm();
// The open window, nullptr when none.
TFormPasspInfo *OpenPasspInfoForm();

} // namespace scopix
