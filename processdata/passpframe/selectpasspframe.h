#pragma once

// The passport picker frame: shows one passport and lets the user choose
// another or look at it. It reaches the host only through ISXPasspSel, so the
// program and each package build the same frame in.

#include "passprecords.h"
#include "sxhostintf.h"

#include <QFrame>

#include <functional>

class QLabel;
class QPushButton;

class TSelectPassp_Frame : public QFrame
{
    Q_OBJECT
public:
    using TPassportChange = std::function<void(TSelectPassp_Frame *sender)>;

    // host is not owned and must outlive the frame.
    explicit TSelectPassp_Frame(ISXPasspSel *host, QWidget *parent = nullptr);
    ~TSelectPassp_Frame() override;

    const TPasspHead &PasspHead() const { return m_head; }
    void SetPasspHead(const TPasspHead &head);
    void RefreshInfo();
    void SetOnPassportChange(TPassportChange handler) { m_onChange = std::move(handler); }
    // 0 both kinds, 1 analog only, 2 discrete only: the value type handed to SelectPassp.
    void SetKindFilter(std::uint8_t filter) { m_kindFilter = filter; }
    std::uint8_t KindFilter() const { return m_kindFilter; }
    const TPasspInfo &Info() const { return m_info; }

    void ChoosePasspBitBtnClick();
    void PasspInfoBitBtnClick();

    QLabel *TypeLabel() const { return m_type; }
    QLabel *IDLabel() const { return m_id; }
    QLabel *CipherLabel() const { return m_cipher; }
    QLabel *NameLabel() const { return m_name; }
    QPushButton *ChooseButton() const { return m_choose; }
    QPushButton *InfoButton() const { return m_infoButton; }

signals:
    void PassportChanged(TSelectPassp_Frame *sender);

protected:
    void changeEvent(QEvent *event) override;

private:
    void FirePassportChange();
    void reserveNameLines();

    ISXPasspSel *m_host;
    TPasspHead m_head;
    TPasspInfo m_info;
    std::uint8_t m_kindFilter = 0;
    TPassportChange m_onChange;
    QLabel *m_station;
    QLabel *m_type;
    QLabel *m_id;
    QLabel *m_cipher;
    QLabel *m_name;
    QPushButton *m_infoButton;
    QPushButton *m_choose;
};

// The packages' name for the same frame.
using TSelectPasspFrame = TSelectPassp_Frame;
