/*
 * Turns vectors to and from their text form, lists picture files, sets up the materials of a
 * library and copies files with the user's consent. TransVectToStr and TransStrToCoord are the two
 * directions of one format, so a change of separator or brace has to be made in both. The texture
 * functions touch just the last material of the library, while the colour and polygon mode
 * functions go through the whole library. No state is kept here between calls: what changes is the
 * caller's materials, nodes, lists and files.
 */
#include "solidfigmisc.h"

#include "messages.h"
#include "packageabi.h"
#include "savefile.h"
#include "sxutils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <charconv>

namespace solidfig {

QString TruncatedReal(float v)
{
    // Cut the shortest decimal text, not v × 100: a stored 0.29 is 0.2899999…
    // in binary and must stay 0.29.
    char buf[64];
    // Fixed notation keeps exponents out of the text. The longest results, for very large or very
    // small floats, stay under 50 characters, so the buffer always suffices and res.ec needs no
    // check.
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    std::string s(buf, res.ptr);
    if (const auto dot = s.find('.'); dot != std::string::npos) {
        // Keeps the dot and at most two decimals: "0.289" becomes "0.28", while "0.5" is already
        // shorter and stays.
        s.resize(std::min(s.size(), dot + 3));
        // The dot stops this loop, so zeros of the whole part survive: 100.004 goes "100.00",
        // "100.", "100".
        while (s.back() == '0')
            s.pop_back();
        if (s.back() == '.')
            s.pop_back();
    }
    // Small negatives lose their digits above but not their sign: -0.001 goes "-0.00", "-0." and
    // "-0". Negative zero arrives here as "-0" too.
    if (s == "-0")
        s = "0";
    return QString::fromLatin1(s);
}

QString TransVectToStr(const Vector3 &V)
{
    return QLatin1Char('{') + TruncatedReal(V[0]) + QLatin1Char(';') + TruncatedReal(V[1]) +
           QLatin1Char(';') + TruncatedReal(V[2]) + QLatin1Char('}');
}

namespace {

// Reads one component; whole is there for the error text, which quotes the complete vector and not
// the failing part.
float Convert(const QString &text, const QString &whole)
{
    const auto v = sx::ParseReal(text);
    if (!v)
        throw EConvertError("'" + whole.toStdString() + "' is not a valid vector");
    return float(*v);
}

} // namespace

void TransStrToCoord(const QString &S, float &X, float &Y, float &Z)
{
    const QString body = S.mid(1);
    // Each search starts after the previous hit, and a miss passes -1 down the chain, so testing c
    // alone covers all three. For "{1;2.5;-3}" the body is "1;2.5;-3}" with a = 1, b = 5, c = 8.
    // Text after the brace is ignored.
    const int a = body.indexOf(QLatin1Char(';'));
    const int b = a < 0 ? -1 : body.indexOf(QLatin1Char(';'), a + 1);
    const int c = b < 0 ? -1 : body.indexOf(QLatin1Char('}'), b + 1);
    if (c < 0)
        throw EConvertError("'" + S.toStdString() + "' is not a valid vector");
    X = Convert(body.left(a), S);
    Y = Convert(body.mid(a + 1, b - a - 1), S);
    Z = Convert(body.mid(b + 1, c - b - 1), S);
}

Vector3 TransStrToVect(const QString &S)
{
    // Parsed into a local, so the caller gets a vector only when all three components were read.
    Vector3 v{};
    TransStrToCoord(S, v[0], v[1], v[2]);
    return v;
}

QString OleVariantToString(const QVariant &V)
{
    return V.isNull() || !V.isValid() ? QString() : V.toString();
}

void GetNameImagesInFolder(const QString &Folder, QStringList &List)
{
    List.clear();
    // Entry 0 is the empty one, so file names start at index 1; a folder without pictures leaves
    // just this entry.
    List << QString();
    static const QStringList Pictures = {QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"),
                                         QStringLiteral("*.gif"), QStringLiteral("*.pcx"),
                                         QStringLiteral("*.emf"), QStringLiteral("*.wmf"),
                                         QStringLiteral("*.bmp"), QStringLiteral("*.ico")};
    QDir dir(Folder);
    dir.setNameFilters(Pictures);
    // Name filters match without regard to case; sub-folders never match.
    dir.setFilter(QDir::Files | QDir::Hidden);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    List << dir.entryList();
}

bool DoLoadTexture(scene3d::MaterialLibrary &Materials, const QString &FileName, QImage *Image)
{
    if (!Image || !QFileInfo(FileName).isFile() || Materials.count() == 0)
        return false;
    return sx::Guarded(false, [&] {
        // A failed QImage::load leaves the image it was called on null, so loading into a local
        // keeps *Image and the material as they were.
        QImage loaded;
        if (!loaded.load(FileName))
            return false;
        *Image = loaded;
        scene3d::Material &m = Materials.last();
        m.texture = loaded;
        m.textureEnabled = true;
        return true;
    });
}

void DoTextureClear(scene3d::MaterialLibrary &Materials)
{
    // Only the flag changes; the picture stays in the material until another is loaded.
    if (Materials.count() > 0)
        Materials.last().textureEnabled = false;
}

void SetWireFillFrame(std::uint8_t Mode, scene3d::MaterialLibrary &Materials)
{
    const auto m = Mode == 1   ? scene3d::PolygonMode::Lines
                   : Mode == 2 ? scene3d::PolygonMode::Points
                               : scene3d::PolygonMode::Fill;
    for (int i = 0; i < Materials.count(); ++i)
        Materials.at(i).frontMode = Materials.at(i).backMode = m;
}

void DoFill(scene3d::MaterialLibrary &Materials)
{
    SetWireFillFrame(0, Materials);
}

void DoWireFrame(scene3d::MaterialLibrary &Materials)
{
    SetWireFillFrame(1, Materials);
}

void SetMaterialAmbient(scene3d::MaterialLibrary &Materials, TColor Colour)
{
    // Red sits in the low byte: 0x8080FF is red 255, green 128, blue 128.
    const QColor c = sx::ColorFromWin(Colour);
    for (int i = 0; i < Materials.count(); ++i)
        Materials.at(i).frontAmbient = Materials.at(i).backAmbient = c;
}

void SetMaterialDiffuse(scene3d::MaterialLibrary &Materials, TColor Colour)
{
    const QColor c = sx::ColorFromWin(Colour);
    for (int i = 0; i < Materials.count(); ++i)
        Materials.at(i).frontDiffuse = Materials.at(i).backDiffuse = c;
}

void SetMaterialToFigure(scene3d::Node *Obj, const scene3d::MaterialLibrary &Materials,
                         const scene3d::Material &Material)
{
    if (!Obj)
        return;
    const auto bind = [&](scene3d::Node *n) {
        // The node keeps the library's address, so the library must outlive the node or its next
        // binding.
        n->materialLibrary = &Materials;
        n->materialName = Material.name;
    };
    bind(Obj);
    for (int i = 0; i < Obj->childCount(); ++i)
        bind(Obj->child(i));
}

bool CopyFileQZ(const QString &Source, const QString &Target)
{
    if (QFileInfo::exists(Target)) {
        const auto answer =
            scopix::Ask(QStringLiteral("Переписать файл ?"),
                        QStringLiteral("Файл ") + Target +
                            QStringLiteral(" существует\n\rПереписать существующий файл ?"),
                        QMessageBox::Yes | QMessageBox::No, QMessageBox::No, QMessageBox::Question);
        // Declining counts as success: the caller cannot tell a kept file from a copied one.
        if (answer != QMessageBox::Yes)
            return true;
    }
    // Gathers the failing steps into one result, so that a single error box serves them all.
    const bool copied = [&] {
        if (!QDir().mkpath(QFileInfo(Target).absolutePath()))
            return false;
        // Written aside and renamed into place, so a failed copy keeps the old file.
        if (!scopix::CopyFileAtomically(Source, Target))
            return false;
        // Archive only: nothing read-only about the copy.
        QFile::setPermissions(Target, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ReadGroup | QFileDevice::ReadOther);
        return true;
    }();
    if (!copied)
        scopix::Ask(QStringLiteral("Ошибка !"),
                    QStringLiteral("Не удалось скопировать файл ") + Source +
                        QStringLiteral("\n\r в файл ") + Target,
                    QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Critical);
    return copied;
}

QString QualityBitsToStr(TQualityBits Q)
{
    switch (Q) {
    case qb4bit:
        return QStringLiteral("qb4bit");
    case qb8bit:
        return QStringLiteral("qb8bit");
    case qb16bit:
        return QStringLiteral("qb16bit");
    case qb24bit:
        return QStringLiteral("qb24bit");
    case qb32bit:
        return QStringLiteral("qb32bit");
    }
    // Reached only by a value outside the enumeration, such as one cast from a stored byte.
    return QStringLiteral("qb16bit");
}

TQualityBits StrToQualityBits(const QString &S)
{
    // Compares with the names written by QualityBitsToStr, exactly and with regard to case:
    // "QB8BIT" gives qb16bit. A new enumerator has to be added to this list as well as to the
    // switch.
    for (TQualityBits q : {qb4bit, qb8bit, qb16bit, qb24bit, qb32bit})
        if (S == QualityBitsToStr(q))
            return q;
    return qb16bit;
}

} // namespace solidfig
