/*
 * Keeps the host's service pointers and the single renderer in function-local statics, made on
 * first use. QueryHostServices has to run before CreateGLRenderClass, because the renderer's
 * folder comes from ModelFolder, which asks the project service. Releasing the services leaves the
 * renderer alive; FreeGLRenderClass ends it separately.
 */
#include "solidfigservices.h"

namespace solidfig {

namespace {

template <class T> bool Query(TSXControl *Host, const QUuid &iid, T *&into)
{
    void *p = nullptr;
    // Success with a null pointer counts as a refusal, and the target is nulled so no pointer from
    // an earlier host remains.
    if (Host->QueryInterface(iid, &p) != sx::S_OK || !p) {
        into = nullptr;
        return false;
    }
    into = static_cast<T *>(p);
    return true;
}

std::unique_ptr<TGLRenderClass> &Renderer()
{
    static std::unique_ptr<TGLRenderClass> r;
    return r;
}

} // namespace

Services &HostServices()
{
    static Services services;
    return services;
}

bool QueryHostServices(TSXControl *Host)
{
    Services &s = HostServices();
    // Stops at the first refusal: if the third is refused, the first two are set, the third is
    // null and the rest keep their previous values.
    return Query(Host, ISXMnemoDialog::IID, s.SXMnemoDialog) &&
           Query(Host, ISXColorDialog::IID, s.SXColorDialog) &&
           Query(Host, ISXFontDialog::IID, s.SXFontDialog) &&
           Query(Host, ISXPasspSel::IID, s.SXPasspSel) &&
           Query(Host, ISXProjectInfo::IID, s.SXProjectInfo) &&
           Query(Host, ISXPasspWrite::IID, s.SXPasspWrite) &&
           Query(Host, ISXOpenDialog::IID, s.SXOpenDialog) &&
           Query(Host, ISXEvents::IID, s.SXEvents) && Query(Host, ISXGardex::IID, s.SXGardex) &&
           Query(Host, ISXMnemoLoadErrors::IID, s.SXMnemoLoadErrors) &&
           Query(Host, ISXTransparency::IID, s.SXTransparency) &&
           Query(Host, ISXMnemoObjectInformation::IID, s.SXMnemoObjectInformation) &&
           Query(Host, ISXExtensionsSettings::IID, s.SXExtensionsSettings);
}

void ReleaseHostServices()
{
    // Also returns DebugGroupHandle to 0.
    HostServices() = Services{};
}

QString ModelFolder()
{
    ISXProjectInfo *info = HostServices().SXProjectInfo;
    if (!info)
        return {};
    QString folder;
    info->GetProjectFolder(folder);
    // The project folder must already end with a slash.
    return folder + QStringLiteral("Scopix/GLScene/");
}

TGLRenderClass *GLRenderClass()
{
    return Renderer().get();
}

void CreateGLRenderClass()
{
    // Taken at every registration: a project opened later must not read the
    // textures of the one open when the renderer was made.
    if (!Renderer())
        Renderer() = std::make_unique<TGLRenderClass>(ModelFolder());
    else
        Renderer()->setTextureFolder(ModelFolder());
}

void FreeGLRenderClass()
{
    Renderer().reset();
}

} // namespace solidfig
