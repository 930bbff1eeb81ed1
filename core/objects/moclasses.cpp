/*
 * Keeps the working list of mnemo-object classes and the XML file behind it. A rebuild loads the
 * packages, collects what they register in a scratch list, writes that into an XML document and
 * unloads them; the working list is then filled from the document, whether it was just rebuilt or
 * read from disk. Its entries start without a class reference, which LoadBPL supplies when a class
 * is needed. Icons travel through the file as hex text of icon-file bytes.
 */
#include "moclasses.h"

#include "classregistry.h"
#include "log.h"
#include "mobpl.h"
#include "packageabi.h"
#include "savefile.h"
#include "sxutils.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QLibrary>
#include <QPainter>

namespace scopix {

namespace {

const QString RootName = QStringLiteral("MOClassList");
const QString EntryName = QStringLiteral("MOClass");

// Empty means no override; MOPackageFolder then falls back to the folder beside the program.
QString &PackageFolderOverride()
{
    static QString folder;
    return folder;
}

// Used only while the class list is rebuilt.
TMOClassList &ScratchMOClassList()
{
    static TMOClassList list;
    return list;
}

std::function<void()> &LoadedHandler()
{
    static std::function<void()> handler;
    return handler;
}

QString Text(const char *s)
{
    return s ? QString::fromUtf8(s) : QString();
}

// A copy that owns its pixmaps, so nothing of it lives in the package's code.
QIcon DetachedIcon(const QIcon *icon)
{
    // Null gives a null icon, which AddClass later replaces with the default one.
    if (!icon || icon->isNull())
        return QIcon();
    QIcon copy;
    QList<QSize> sizes = icon->availableSizes();
    // An icon may report no sizes, for example when its engine draws on demand; one 32x32 pixmap
    // is then taken so that the copy is not empty.
    if (sizes.isEmpty())
        sizes << QSize(32, 32);
    for (const QSize &s : sizes)
        copy.addPixmap(icon->pixmap(s));
    return copy;
}

// Callback for the rebuild. It cannot see which file the class comes from, so it stores an empty
// file name, and BuildMOClassList fills that in once the package has finished registering.
bool RegisterMOClassForList(QUuid ID, TMOClassRef Class, const char *Name, const char *Comments,
                            const QIcon *Icon, const char *PalettePage)
{
    return sx::Guarded(false, [&] {
        if (!IsMOControlClass(Class))
            return false;
        const QString className = QString::fromLatin1(Class->className());
        TMOClassList &scratch = ScratchMOClassList();
        // The scratch list spans all packages of one rebuild, so a class name (in any case) or an
        // ID already taken by an earlier package is refused: the first one wins.
        if (scratch.FindByClassName(className) || scratch.FindByID(ID))
            return false;
        // Registered by name before it is listed, so a refusal here leaves no entry behind.
        if (!RegisterMOClassByName(Class))
            return false;
        scratch.AddClass(ID, Class, className, Text(Name), Text(Comments), DetachedIcon(Icon),
                         Text(PalettePage), QString(), true);
        return true;
    });
}

// The class name is an attribute and everything else a child element. LoadMOClassList reads the
// same names back, so both must change together.
void AppendEntry(QDomDocument &doc, const TMOClass &c)
{
    QDomElement root = doc.documentElement();
    QDomElement e = doc.createElement(EntryName);
    e.setAttribute(QStringLiteral("ClassName"), c.ClassName);
    sx::AppendTextElement(e, QStringLiteral("PalettePage"), c.PalettePage);
    sx::AppendTextElement(e, QStringLiteral("FileName"), c.FileName);
    sx::AppendTextElement(e, QStringLiteral("Name"), c.Name);
    sx::AppendTextElement(e, QStringLiteral("Comments"), c.Comments);
    sx::AppendTextElement(e, QStringLiteral("ID"), sx::GuidToString(c.ID));
    sx::AppendTextElement(e, QStringLiteral("Enabled"), sx::FormatBool(c.Enabled));
    sx::AppendTextElement(e, QStringLiteral("Icon"), sx::BytesToHex(IconToIcoBytes(c.Icon)));
    root.appendChild(e);
}

QString ChildText(const QDomElement &e, const QString &name)
{
    return e.firstChildElement(name).text();
}

// Missing, empty, foreign or holding an entry whose ID is no GUID.
bool IsUsable(const QDomDocument &doc)
{
    const QDomElement root = doc.documentElement();
    // A root with no entries also counts as unusable, so a list that came out empty is rebuilt at
    // every load.
    if (root.isNull() || root.tagName() != RootName || root.firstChildElement().isNull())
        return false;
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (!sx::ParseGuid(ChildText(e, QStringLiteral("ID"))))
            return false;
    }
    return true;
}

bool WriteDocument(const QString &path, const QDomDocument &doc)
{
    // The XML declaration is put in front here because BuildMOClassList starts the document from a
    // bare root element.
    return scopix::SaveFileAtomically(
        path,
        QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + doc.toByteArray(2));
}

} // namespace

// On success the caller holds one use of the package and gives it back with ReleaseBPL.
bool TMOClass::LoadBPL()
{
    if (!LoadMOBPL(FileName))
        return false;
    ClassRef = FindMOClassByName(ClassName);
    if (!ClassRef) {
        // LoadMOBPL has already counted this use, so it is returned before failing.
        ReleaseMOBPL(FileName);
        return false;
    }
    return true;
}

// ClassRef is left set; releasing only lowers the count and does not unload the package.
void TMOClass::ReleaseBPL()
{
    ReleaseMOBPL(FileName);
}

TMOClass &TMOClassList::AddClass(const QUuid &ID, TMOClassRef ClassRef, const QString &ClassName,
                                 const QString &Name, const QString &Comments, const QIcon &Icon,
                                 const QString &PalettePage, const QString &FileName, bool Enabled)
{
    auto c = std::make_unique<TMOClass>();
    c->ID = ID;
    c->ClassRef = ClassRef;
    c->ClassName = ClassName;
    c->Name = Name;
    c->Comments = Comments;
    c->Icon = Icon.isNull() ? DefaultMOClassIcon() : Icon;
    c->PalettePage = PalettePage;
    c->FileName = FileName;
    c->Enabled = Enabled;
    c->Action.Caption = Name;
    // Name "Pump" with comments "Water" gives "Pump| Вставить объект 'Pump' (Water)".
    c->Action.Hint = Name + QStringLiteral("| Вставить объект '") + Name + QStringLiteral("' (") +
                     Comments + QStringLiteral(")");
    // Taken before the entry is appended, so the count equals the index it is about to get.
    c->Action.Tag = Count();
    c->Action.ClassID = ID;
    m_items.push_back(std::move(c));
    // Entries are held by pointer, so this reference survives growth of the list, but not Clear or
    // a RemoveFrom that covers it.
    return *m_items.back();
}

void TMOClassList::RemoveFrom(int Index)
{
    // An index equal to Count() removes nothing, which is the case of a package that failed before
    // registering any class.
    if (Index >= 0 && Index < Count())
        m_items.erase(m_items.begin() + Index, m_items.end());
}

TMOClass *TMOClassList::FindByClassName(const QString &Name) const
{
    for (const auto &c : m_items) {
        if (c->ClassName.compare(Name, Qt::CaseInsensitive) == 0)
            return c.get();
    }
    return nullptr;
}

TMOClass *TMOClassList::FindByID(const QUuid &ID) const
{
    for (const auto &c : m_items) {
        if (c->ID == ID)
            return c.get();
    }
    return nullptr;
}

int TMOClassList::IndexOf(const TMOClass *Class) const
{
    for (int i = 0; i < Count(); ++i) {
        if (m_items[static_cast<size_t>(i)].get() == Class)
            return i;
    }
    return -1;
}

// After this the next NextNumber of each class returns 1.
void TMOClassList::ResetCounters()
{
    for (const auto &c : m_items)
        c->Counter = 0;
}

TMOClassList &WorkingMOClassList()
{
    static TMOClassList list;
    return list;
}

QString MOPackageFolder()
{
    if (!PackageFolderOverride().isEmpty())
        return PackageFolderOverride();
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Scopix"));
}

void SetMOPackageFolder(const QString &folder)
{
    PackageFolderOverride() = folder;
}

QString MOClassListFileName()
{
    return QDir(MOPackageFolder()).filePath(QStringLiteral("MOClassList.xml"));
}

// Name and ID must match in the same entry; a known name under another class's ID is refused.
// Packages loaded on demand are checked this way.
bool MOClassRegistered(const QString &ClassName, const QUuid &ID)
{
    const TMOClassList &list = WorkingMOClassList();
    for (int i = 0; i < list.Count(); ++i) {
        const TMOClass *c = list.GetItem(i);
        if (c->ID == ID && c->ClassName.compare(ClassName, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void SetMOClassListLoadedHandler(std::function<void()> handler)
{
    LoadedHandler() = std::move(handler);
}

void BuildMOClassList(const QString &folder, QDomDocument &doc)
{
    // Set before the folder is looked at, so a missing folder still yields a valid, empty list.
    doc.setContent(QStringLiteral("<MOClassList/>"));
    TMOClassList &scratch = ScratchMOClassList();
    scratch.Clear();

    QDir dir(folder);
    if (!dir.exists())
        return;
    // The order by name, ignoring case, decides both the order of the entries and which package
    // wins a duplicate class.
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);

    // Packages stay loaded until the end because the scratch entries hold class references into
    // them.
    std::vector<std::unique_ptr<QLibrary>> loaded;
    for (const QFileInfo &fi : entries) {
        if (fi.suffix().compare(QLatin1String("bpl"), Qt::CaseInsensitive) != 0)
            continue;
        try {
            auto lib = std::make_unique<QLibrary>(fi.absoluteFilePath());
            if (!lib->load())
                continue;
            // The reference stays valid after the move: the vector takes over the pointer, not the
            // library object itself.
            QLibrary &l = *lib;
            loaded.push_back(std::move(lib));
            // Marks where this package's entries begin: with 3 entries before and 2 registered,
            // the loop below handles indexes 3 and 4.
            const int first = scratch.Count();
            if (!CallRegisterAllMnemoClasses(l, RegisterMOClassForList, nullptr)) {
                // What it registered before failing is not kept.
                scratch.RemoveFrom(first);
                UnregisterPackageClasses(QFileInfo(l.fileName()).absoluteFilePath());
                continue;
            }
            for (int i = first; i < scratch.Count(); ++i) {
                TMOClass *c = scratch.GetItem(i);
                // The bare name without a folder, the form LoadMOBPL accepts.
                c->FileName = fi.fileName();
                AppendEntry(doc, *c);
            }
        } catch (...) {
        }
    }
    // Emptied before unloading, so that no entry refers to a class whose package is gone.
    scratch.Clear();
    for (auto it = loaded.rbegin(); it != loaded.rend(); ++it)
        UnloadPackage(**it);
}

bool LoadMOClassList(bool regMO)
{
    TMOClassList &list = WorkingMOClassList();
    // Frees the old entries, so TMOClass pointers obtained before a reload must not be used after
    // it.
    list.Clear();

    const QString folder = MOPackageFolder();
    QDir().mkpath(folder);
    const QString path = MOClassListFileName();

    QDomDocument doc;
    {
        // The block closes the file before WriteDocument replaces it. A missing file is created
        // empty, and the document then stays empty, which forces the rebuild below.
        QFile file(path);
        if (!file.exists())
            file.open(QIODevice::WriteOnly);
        else if (file.open(QIODevice::ReadOnly))
            doc.setContent(&file);
    }

    const bool rebuild = regMO || !IsUsable(doc);
    if (rebuild) {
        BuildMOClassList(folder, doc);
        // A failed write is only reported; the list is still filled from the document in memory,
        // and the result is still true.
        if (!WriteDocument(path, doc)) {
            LogAndShowError(QStringLiteral("Не удалось произвести запись в файл ") +
                            QFileInfo(path).absoluteFilePath());
        }
    }

    const QDomElement root = doc.documentElement();
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const std::optional<QUuid> id = sx::ParseGuid(ChildText(e, QStringLiteral("ID")));
        if (!id)
            break; // only a file written by someone else; the rebuild writes GUIDs
        QIcon icon;
        // Text that is not hex, or bytes that are no icon, leave the icon null, and AddClass puts
        // the default in its place.
        if (auto bytes = sx::HexToBytes(ChildText(e, QStringLiteral("Icon"))))
            icon = IconFromIcoBytes(*bytes);
        // The class reference stays null until LoadBPL. An Enabled value that is missing or
        // unreadable counts as disabled.
        list.AddClass(
            *id, nullptr, e.attribute(QStringLiteral("ClassName")),
            ChildText(e, QStringLiteral("Name")), ChildText(e, QStringLiteral("Comments")), icon,
            ChildText(e, QStringLiteral("PalettePage")), ChildText(e, QStringLiteral("FileName")),
            sx::ParseBool(ChildText(e, QStringLiteral("Enabled"))).value_or(false));
    }
    for (int i = 0; i < list.Count(); ++i)
        list.GetItem(i)->Action.Tag = i;
    // Runs last, when the list and its tags are complete, so the handler can read them.
    if (LoadedHandler())
        LoadedHandler()();
    return rebuild;
}

QByteArray IconToIcoBytes(const QIcon &icon)
{
    if (icon.isNull())
        return {};
    // Picks the largest area above 32x32 with neither side over 256, the limit of the icon format.
    // Sizes 16, 48 and 512 give 48: 512 is too large, and 48*48 = 2304 exceeds 1024.
    QSize size(32, 32);
    for (const QSize &s : icon.availableSizes()) {
        if (s.width() <= 256 && s.height() <= 256 &&
            s.width() * s.height() > size.width() * size.height())
            size = s;
    }
    const QImage image = icon.pixmap(size).toImage();
    if (image.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "ico");
    // A failed write returns empty bytes, which IconFromIcoBytes turns back into a null icon.
    if (!writer.write(image))
        return {};
    return bytes;
}

QIcon IconFromIcoBytes(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return QIcon();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // The format is fixed, so image data of another kind is not detected and accepted here.
    QImageReader reader(&buffer, "ico");
    const QImage image = reader.read();
    return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}

QIcon DefaultMOClassIcon()
{
    // Drawn once at the first call and shared afterwards. It uses pixmaps, so the GUI application
    // object must exist by then.
    static const QIcon icon = [] {
        QImage image(32, 32, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setPen(QPen(QColor(0, 0, 128), 2));
        p.setBrush(QColor(192, 192, 192));
        p.drawRect(4, 4, 24, 24);
        p.fillRect(10, 10, 12, 12, QColor(0, 128, 0));
        // Painting is finished before the image is converted to a pixmap.
        p.end();
        return QIcon(QPixmap::fromImage(image));
    }();
    return icon;
}

} // namespace scopix
