#include "openproject.h"

#include <QFileInfo>
#include <QWidget>

namespace scopix {

QString TOpenProject::Folder() const
{
    return FileName.isEmpty() ? QString() : QFileInfo(FileName).absolutePath();
}

TMnemo *TOpenProject::MnemoOfControl(const QWidget *control) const
{
    if (!control || !m_mnemos)
        return nullptr;
    for (int i = 0; i < m_mnemos->count(); ++i)
        if (m_mnemos->GetItem(i)->ObjectByControl(control))
            return m_mnemos->GetItem(i);
    // A mnemo being read that is not (or not yet) in the list.
    TMnemo *loading = LoadingMnemo();
    return loading && loading->ObjectByControl(control) ? loading : nullptr;
}

std::optional<QUuid> TOpenProject::ObjectGUID(const QWidget *control) const
{
    TMnemo *mnemo = MnemoOfControl(control);
    if (!mnemo)
        return std::nullopt;
    return mnemo->ObjectByControl(control)->ID();
}

bool TOpenProject::IsLoadingControl(const QWidget *control) const
{
    TMnemo *loading = LoadingMnemo();
    if (!loading || !control)
        return false;
    // While its factory makes it the control is the mnemo's child, not yet in its list.
    return control->parent() == loading || loading->ObjectByControl(control);
}

bool TOpenProject::AddLoadError(const QWidget *control, const QString &text)
{
    if (!IsLoadingControl(control))
        return false;
    LoadingMnemo()->LoadErrors().append(text);
    return true;
}

QUuid TOpenProject::LoadedMnemoID(const QWidget *widget) const
{
    if (!widget || !m_mnemos)
        return QUuid();
    for (int i = 0; i < m_mnemos->count(); ++i) {
        const TMnemo *m = m_mnemos->GetItem(i);
        if (m == widget)
            return m->Loaded() ? m->ID() : QUuid();
    }
    return QUuid();
}

void TOpenProject::Reset()
{
    Current = nullptr;
    FileName.clear();
    Name.clear();
    PassportFolder.clear();
    UserName.clear();
    AdjustMode = false;
}

TOpenProject &OpenProject()
{
    static TOpenProject project;
    return project;
}

} // namespace scopix
