#pragma once

// Plug-in packages loaded on demand: one entry per package file with its use
// count. A loaded package stays in the process until it ends; releasing only
// counts, and ReleaseAllMOBPLs forgets the handles so the next project has the
// packages register their classes again.

#include "sxcontrol.h"

#include <QLibrary>
#include <QString>

#include <memory>
#include <vector>

namespace scopix {

struct TMOBPL
{
    QString FileName;
    // Set while loaded.
    std::unique_ptr<QLibrary> Handle;
    int RefCount = 0;
};

class TMOBPLList
{
public:
    int AddBPL(const QString &FileName);
    // Index of the entry (file names without regard to case), -1 when none.
    int IndexOf(const QString &FileName) const;
    TMOBPL *GetItem(int Index) const { return m_items.at(static_cast<size_t>(Index)).get(); }
    TMOBPL *Find(const QString &FileName) const;
    int Count() const { return static_cast<int>(m_items.size()); }
    void Clear() { m_items.clear(); }

private:
    std::vector<std::unique_ptr<TMOBPL>> m_items;
};

TMOBPLList &MOBPLList();

// The host control object handed to packages loaded on demand.
void SetMOHostControl(TSXControl *host);
TSXControl *MOHostControl();

// A stored package file name is loaded only when it is a plain file name
// inside the package folder.
bool IsPlainPackageFileName(const QString &FileName);

bool LoadMOBPL(const QString &FileName);
void ReleaseMOBPL(const QString &FileName);
bool ReleaseAllMOBPLs();

} // namespace scopix
