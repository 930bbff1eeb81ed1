#include "schemewrap.h"

#include "messages.h"
#include "packageabi.h"
#include "schemewrapprop.h"
#include "schemewrapservices.h"
#include "sxforms.h"

#include <QCursor>
#include <QFileInfo>

using namespace schemewrap;

namespace {

const char *const ZoomCaptions[ZoomMenuItems] = {"По размеру окна",
                                                 "-",
                                                 "6 %",
                                                 "9 %",
                                                 "12 %",
                                                 "18 %",
                                                 "25 %",
                                                 "35 %",
                                                 "50 %",
                                                 "70 %",
                                                 "100 %",
                                                 "140 %",
                                                 "200 %",
                                                 "280 %",
                                                 "400 %",
                                                 "560 %",
                                                 "800 %",
                                                 "1100 %"};

} // namespace

TSchemeWrap::TSchemeWrap(QWidget *parent) : THTSDEForm(parent), m_zoomMenu(new QMenu)
{
    for (int tag = 0; tag < ZoomMenuItems; ++tag) {
        const QString caption = QString::fromUtf8(ZoomCaptions[tag]);
        QAction *a = caption == QLatin1String("-") ? m_zoomMenu->addSeparator()
                                                   : m_zoomMenu->addAction(caption);
        a->setData(tag);
        connect(a, &QAction::triggered, this, [this, tag] { ZoomMenuClick(tag); });
    }
    OnRightClick = [this] { RightClick(); };
    resize(200, 200);
    SetAxBorderStyle(0);
    SetProperty38(false);
    SetScale(0);
    SetFileName(QString());
    // Both bars hidden, as before a restore.
    setSdeStatusVisible(false);
    setSdeToolbarVisible(false);
}

TSchemeWrap::~TSchemeWrap()
{
    sx::Guarded([this] { SetProperty38(false); });
    OnRightClick = nullptr;
    m_zoomMenu.reset();
}

int TSchemeWrap::QueryInterface(const QUuid &iid, void **obj)
{
    return sx::AnswerInterfaces<IMOProperties_, IMOProperties, IMOAdjust>(this, iid, obj);
}

void TSchemeWrap::setHint(const QString &text, bool show)
{
    m_hint = text;
    m_showHint = show;
    setToolTip(show ? text : QString());
}

// The name is kept as given; the file it names is opened: a relative name
// below the project file's folder, a Linux absolute one as it is. A drive or
// network name names no file here. While the mnemo loads, a failure becomes
// one of its load errors; otherwise it is shown at once.
void TSchemeWrap::setSdeFileName(const QString &name)
{
    setHint(QString(), false);
    m_fileName = name;
    try {
        const QString path = ResolveStoredName(name, ProjectFolder());
        if (!path.isEmpty() && (IsForeignAbsoluteName(path) || !QFileInfo::exists(path)))
            throw TViewerError(QStringLiteral("Файл '%1' не найден").arg(path));
        SetFileName(path);
    } catch (const TViewerError &e) {
        const QString message = e.text();
        setHint(message, true);
        ISXMnemoLoadErrors *errors = HostServices().SXMnemoLoadErrors;
        if (!errors || !errors->AddMnemoLoadError(this, LoadErrorPrefix + message))
            scopix::Ask(ErrorCaption, message, QMessageBox::Ok, QMessageBox::Ok,
                        QMessageBox::Critical);
    }
}

void TSchemeWrap::BeforeRestoreProperties()
{
    setSdeStatusVisible(false);
    setSdeToolbarVisible(false);
    m_restoring = true;
}

void TSchemeWrap::GetPublishedMOPropList(TMOPropList &)
{
}

// Only shown bars are stored. While the stored form is read back the host
// takes only listed names, so then both bars are listed: a bar stored as shown
// must be able to come back.
void TSchemeWrap::GetStoredMOPropList(TMOPropList &List)
{
    if (sdeStatusVisible() || m_restoring)
        List.AddProp(QStringLiteral("SDE_StatusVisible"), QStringLiteral("StatusVisible"));
    if (sdeToolbarVisible() || m_restoring)
        List.AddProp(QStringLiteral("SDE_ToolbarVisible"), QStringLiteral("ToolbarVisible"));
    List.AddProp(QStringLiteral("SDE_FileName"), QStringLiteral("Имя файла"));
}

void TSchemeWrap::AfterRestoreProperties(bool)
{
    m_restoring = false;
}

void TSchemeWrap::SetAdjustMode()
{
    SetProperty38(false);
}

void TSchemeWrap::SetWorkMode()
{
}

bool TSchemeWrap::ShowEditWindow(bool IsNew, int X, int Y)
{
    TSchemeWrapPropForm form;
    form.InitForm(X, Y, IsNew, this);
    if (ISXTransparency *t = HostServices().SXTransparency)
        DialogTransparencyHook(&form, t->GetCurrentAlphaBlend(), t->GetCurrentAlphaBlendValue());
    return form.exec() == QDialog::Accepted;
}

void TSchemeWrap::RightClick()
{
    m_zoomMenu->popup(QCursor::pos());
}

void TSchemeWrap::ZoomMenuClick(int Tag)
{
    sx::Guarded([&] {
        if (Tag == 0)
            FitToWindow();
        else if (Tag >= 2 && Tag < ZoomMenuItems)
            SetScale(Tag - 10);
    });
}
