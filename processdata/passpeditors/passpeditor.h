#pragma once

// What the analog and the discrete passport editor share: the ID, cipher,
// name and tag fields, change tracking, "OK" with validation, "Отмена", and
// stepping through the configuration window's rows with Page Up and Page Down.

#include "passpcheck.h"

#include <QDialog>

class QButtonGroup;
class QGroupBox;
class QLayout;
class QLineEdit;
class QPushButton;

namespace scopix {

class IPasspRowNavigator;
class TPasspIDSpin;
class TPasspStore;

class TPasspEditor : public QDialog
{
    Q_OBJECT
public:
    int Row() const { return m_row; }
    int GroupID() const { return m_groupId; }
    // The passport's ID when it was loaded; the configuration window resorts by it.
    int StartID() const { return m_startID; }
    bool DataChanged() const;

    TPasspIDSpin *IDField() const { return m_id; }
    QLineEdit *CipherEdit() const { return m_cipher; }
    QLineEdit *NameEdit() const { return m_name; }
    QLineEdit *TagEdit() const { return m_tag; }
    QPushButton *OkButton() const { return m_ok; }
    QPushButton *CancelButton() const { return m_cancel; }

    // The passport of the row before (-1) or after (+1); false when the
    // editor stays where it is.
    bool Navigate(int step);
    // "OK": validation, then the passport is written and the editor closes.
    void OkClick();

protected:
    TPasspEditor(TPasspStore &store, int groupId, int kind, int row, IPasspRowNavigator *navigator,
                 QWidget *parent);

    // Sets every field from the current passport.
    virtual void LoadFields() = 0;
    virtual TPasspEditCheck CheckFields() const = 0;
    virtual void StoreFields() = 0;
    // Makes the passport with that ID current; false when the group has none.
    virtual bool UsePassport(int id) = 0;

    // Loads the current passport: fields, starting ID, "OK" disabled.
    void Load();
    // Fields and buttons are made: hooks the change tracking and the keys,
    // fixes the size and loads the passport.
    void FinishSetup(const QSize &clientSize);
    void Changed();
    void WatchChanges(QWidget *field);
    // " Общие свойства " with the ID, cipher and name; extra rows follow them.
    QGroupBox *CommonGroup();
    // " Расположение параметра " with the tag.
    QGroupBox *LocationGroup();
    // A radio group whose buttons are numbered in order; changes are tracked.
    QGroupBox *RadioGroup(const QString &title, const QStringList &texts, QButtonGroup *&group);
    // The row of "OK" and "Отмена".
    QLayout *ButtonRow();
    bool eventFilter(QObject *watched, QEvent *event) override;

    TPasspStore &m_store;
    const int m_groupId;
    const int m_kind;
    TPasspIDSpin *m_id;
    QLineEdit *m_cipher;
    QLineEdit *m_name;
    QLineEdit *m_tag;
    QPushButton *m_ok;
    QPushButton *m_cancel;

private:
    int m_row;
    IPasspRowNavigator *m_navigator;
    int m_startID = 0;
    bool m_loading = false;
};

} // namespace scopix
