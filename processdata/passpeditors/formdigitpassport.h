#pragma once

// The discrete passport editor ("Свойства дискретного параметра").

#include "passpeditor.h"

class QButtonGroup;
class QCheckBox;
namespace scopix {

class TDigitParamInfo;

class TFormDigitPassport : public TPasspEditor
{
    Q_OBJECT
public:
    // passp is edited in place; row is its row in the configuration window.
    TFormDigitPassport(TPasspStore &store, int groupId, TDigitParamInfo *passp, int row,
                       IPasspRowNavigator *navigator, QWidget *parent = nullptr);

    TDigitParamInfo *Passport() const { return m_passp; }
    QCheckBox *InvertsOuts() const { return m_invert; }
    QButtonGroup *Access() const { return m_access; }
    QButtonGroup *ValueInError() const { return m_inError; }

protected:
    void LoadFields() override;
    TPasspEditCheck CheckFields() const override;
    void StoreFields() override;
    bool UsePassport(int id) override;

private:
    TDigitParamInfo *m_passp;
    QCheckBox *m_invert;
    QButtonGroup *m_access;
    QButtonGroup *m_inError;
};

} // namespace scopix
