/*
 * Lets the user pick one horizontal and one vertical alignment mode and hands the two numbers back
 * to the caller. A radio button's ID is its place in the list of captions, so the checked ID is
 * the mode itself, with 0 for no change. A click in either group re-evaluates the OK button.
 * Accepting and cancelling both pass through done(), which stores the window position that the
 * constructor restores next time.
 */
#include "alignform.h"

#include "registry.h"
#include "sxforms.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace scopix::edit {

namespace {

const QString PlacementKey = QStringLiteral("Software\\Tarnis\\Scopix\\AlignmentWindow");

// The order of the captions fixes the mode numbers, because the button IDs are positions in items.
// items must not be empty: button 0 is checked without a test.
QButtonGroup *RadioGroup(QWidget *owner, QLayout *into, const QString &name, const QString &caption,
                         const QStringList &items)
{
    auto *box = new QGroupBox(caption, owner);
    box->setObjectName(name);
    auto *column = new QVBoxLayout(box);
    auto *group = new QButtonGroup(box);
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new QRadioButton(items.at(i), box);
        group->addButton(b, i);
        column->addWidget(b);
    }
    group->button(0)->setChecked(true);
    into->addWidget(box);
    return group;
}

} // namespace

TAlignmentForm::TAlignmentForm(Registry *registry, QWidget *parent)
    : QDialog(parent), m_registry(registry)
{
    setObjectName(QStringLiteral("AlignmentForm"));
    setWindowTitle(QStringLiteral(" Выравнивание"));
    auto *top = new QVBoxLayout(this);
    auto *groups = new QHBoxLayout;
    top->addLayout(groups);
    m_horiz = RadioGroup(this, groups, QStringLiteral("HorizRadioGroup"),
                         QStringLiteral(" Горизонтальное "),
                         {QStringLiteral("Без изменений"), QStringLiteral("По левой стороне"),
                          QStringLiteral("По правой стороне"), QStringLiteral("По центру"),
                          QStringLiteral("Равные расстояния")});
    m_vert =
        RadioGroup(this, groups, QStringLiteral("VertRadioGroup"), QStringLiteral(" Вертикальное "),
                   {QStringLiteral("Без изменений"), QStringLiteral("По верхнему краю"),
                    QStringLiteral("По нижнему краю"), QStringLiteral("По центру"),
                    QStringLiteral("Равные расстояния")});
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_ok = new QPushButton(QStringLiteral("&ОК"), this);
    m_ok->setObjectName(QStringLiteral("OKBtn"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("О&тмена"), this);
    m_cancel->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    top->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // idClicked comes from clicks and not from setChecked, so the initial choice made in
    // RadioGroup triggers nothing and the constructor has to call RadioGroupClick itself.
    for (QButtonGroup *g : {m_horiz, m_vert})
        connect(g, &QButtonGroup::idClicked, this, [this] { RadioGroupClick(); });
    setMinimumSize(325, 150);
    RadioGroupClick();
    sx::ApplyDialogTransparency(this);
    DragByFreePoint(this);
    RestorePlacement();
}

TAlignmentForm::~TAlignmentForm() = default;

int TAlignmentForm::Horizontal() const
{
    return m_horiz->checkedId();
}

int TAlignmentForm::Vertical() const
{
    return m_vert->checkedId();
}

void TAlignmentForm::SetHorizontal(int index)
{
    // click() makes the OK button follow just as it does for the user; setChecked would leave its
    // state stale. An index without a button is ignored.
    if (QAbstractButton *b = m_horiz->button(index))
        b->click();
}

void TAlignmentForm::SetVertical(int index)
{
    if (QAbstractButton *b = m_vert->button(index))
        b->click();
}

void TAlignmentForm::RadioGroupClick()
{
    m_ok->setEnabled(Horizontal() != 0 || Vertical() != 0);
}

void TAlignmentForm::RestorePlacement()
{
    if (!m_registry)
        return;
    const RegKey key = m_registry->openKey(PlacementKey, RegOpen::ReadOnly);
    const RegRead<quint32> left = key.readInteger(QStringLiteral("Left"));
    const RegRead<quint32> top = key.readInteger(QStringLiteral("Top"));
    // The window moves only when both values were read. The cast back to signed restores positions
    // left of or above the screen origin: -8 is stored as 4294967288 and comes back as -8.
    if (left.ok() && top.ok())
        move(qint32(left.value), qint32(top.value));
}

void TAlignmentForm::SavePlacement() const
{
    if (!m_registry)
        return;
    RegKey key = m_registry->openKey(PlacementKey, RegOpen::Create);
    key.writeInteger(QStringLiteral("Left"), quint32(qint32(x())));
    key.writeInteger(QStringLiteral("Top"), quint32(qint32(y())));
}

// accept() and reject() both end here, so the position is kept after a cancel too.
void TAlignmentForm::done(int result)
{
    SavePlacement();
    QDialog::done(result);
}

bool ShowAlignmentDialog(Registry *registry, QWidget *parent, int &horizontal, int &vertical)
{
    horizontal = 0;
    vertical = 0;
    TAlignmentForm form(registry, parent);
    // The form is a local object, so its modes can still be read after exec() has returned and the
    // window is hidden.
    if (form.exec() != QDialog::Accepted || (form.Horizontal() == 0 && form.Vertical() == 0))
        return false;
    horizontal = form.Horizontal();
    vertical = form.Vertical();
    return true;
}

} // namespace scopix::edit
