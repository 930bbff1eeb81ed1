/*
 * Declares the analog editor as a TPasspEditor that supplies the load, check, store and switch
 * steps the base class calls in its own order. The public accessors return the live widgets, so a
 * value set through them is tracked as a change just like typed input.
 */
#pragma once

// The analog passport editor ("Свойства аналогового паспорта").

#include "passpeditor.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
namespace scopix {

class TAnalogParamInfo;
class TRealSpinBox;

class TFormAnalogPassport : public TPasspEditor
{
    Q_OBJECT
public:
    // passp is edited in place; row is its row in the configuration window.
    TFormAnalogPassport(TPasspStore &store, int groupId, TAnalogParamInfo *passp, int row,
                        IPasspRowNavigator *navigator, QWidget *parent = nullptr);

    // Stepping to another row replaces this pointer, so ask again after Navigate instead of
    // keeping it.
    TAnalogParamInfo *Passport() const { return m_passp; }

    QComboBox *MeasureBox() const { return m_measure; }
    TRealSpinBox *UpBorder() const { return m_up; }
    TRealSpinBox *DownBorder() const { return m_down; }
    QCheckBox *CrashUse() const { return m_crashUse; }
    TRealSpinBox *CrashUp() const { return m_crashUp; }
    TRealSpinBox *CrashDown() const { return m_crashDown; }
    QCheckBox *PreCrashUse() const { return m_preUse; }
    TRealSpinBox *PreCrashUp() const { return m_preUp; }
    TRealSpinBox *PreCrashDown() const { return m_preDown; }
    QButtonGroup *ProcessType() const { return m_processType; }
    QCheckBox *RequestServer() const { return m_request; }
    QCheckBox *ReadAccess() const { return m_read; }
    QCheckBox *WriteAccess() const { return m_write; }
    TRealSpinBox *TagUp() const { return m_tagUp; }
    TRealSpinBox *TagDown() const { return m_tagDown; }

protected:
    void LoadFields() override;
    TPasspEditCheck CheckFields() const override;
    void StoreFields() override;
    bool UsePassport(int id) override;

private:
    // Has to run after anything that changes the alarm, pre-alarm or server box without emitting
    // toggled.
    void UpdateDependents();
    TAnalogEditBorders Borders() const;

    // Not owned: the editor never deletes it, and the passport must outlive the dialog's use of
    // it.
    TAnalogParamInfo *m_passp;
    QComboBox *m_measure;
    TRealSpinBox *m_up, *m_down;
    QCheckBox *m_crashUse;
    TRealSpinBox *m_crashUp, *m_crashDown;
    QCheckBox *m_preUse;
    TRealSpinBox *m_preUp, *m_preDown;
    // Created by RadioGroup during construction; its button ids are the stored ProcessType values.
    QButtonGroup *m_processType;
    QCheckBox *m_request, *m_read, *m_write;
    TRealSpinBox *m_tagUp, *m_tagDown;
};

} // namespace scopix
