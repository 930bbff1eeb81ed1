/*
 * Turns the settings of the two 3D objects into child elements of a given XML node and back. The
 * small getters carry the error rule: they look a child up by name and throw when it is missing,
 * so the readers are plain runs of assignments that stop at the first bad element. Nothing is
 * rolled back, because values go directly into the caller's structures. Writer and reader meet
 * only in the element names, so a name changed on one side has to change on the other. The
 * passport head passes as text through a callback, which leaves its parsing to the caller.
 */
#include "solidfigforms.h"

#include "solidfigmisc.h"
#include "sxutils.h"

#include <stdexcept>

namespace solidfig {

namespace {

// Indexed by the figure type, so the order has to follow the type's numeric values. The strings
// are what stored files contain; respelling one would make existing files read that figure as
// tfCube.
const char *const TypeNames[FigureTypeCount] = {"tfBallon", "tfTrube",    "tfTorus", "tfSphere",
                                                "tfCone",   "tfCylinder", "tfCube",  "tfBotka1",
                                                "tfBotka2", "tfTeapot"};

// Being noreturn, it lets the getters use their value right after the check without an else
// branch.
[[noreturn]] void Broken(const QString &name)
{
    throw std::runtime_error("element " + name.toStdString() + " is missing or unreadable");
}

// Only a missing element throws. One that is present but empty gives an empty string, and where a
// name occurs twice the first one counts.
QString Text(const QDomElement &parent, const QString &name)
{
    const QDomElement e = parent.firstChildElement(name);
    if (e.isNull())
        Broken(name);
    return e.text();
}

// Spaces around the number are accepted, anything else is not: " 12 " gives 12, while "12.5" and
// an empty element throw.
int Integer(const QDomElement &parent, const QString &name)
{
    bool ok = false;
    const int v = Text(parent, name).trimmed().toInt(&ok);
    if (!ok)
        Broken(name);
    return v;
}

float Real(const QDomElement &parent, const QString &name)
{
    const auto v = sx::ParseReal(Text(parent, name));
    if (!v)
        Broken(name);
    return float(*v);
}

Vector3 Vector(const QDomElement &parent, const QString &name)
{
    return TransStrToVect(Text(parent, name));
}

// The range is checked on the int, before narrowing: a stored 256 would otherwise wrap to 0 in the
// uint8 and pass for a different mode.
std::uint8_t Link(const QDomElement &parent)
{
    const int v = Integer(parent, QStringLiteral("PasspLink"));
    if (v < plNone || v > plVisiableIn01E)
        Broken(QStringLiteral("PasspLink"));
    return std::uint8_t(v);
}

void Add(QDomElement &parent, const char *name, const QString &text)
{
    sx::AppendTextElement(parent, QString::fromLatin1(name), text);
}

// The wide parameter takes the int counts as well as the uint8 link and mode values, and all of
// them are written as decimal digits.
void AddInt(QDomElement &parent, const char *name, qint64 v)
{
    Add(parent, name, QString::number(v));
}

void AddReal(QDomElement &parent, const char *name, float v)
{
    Add(parent, name, TruncatedReal(v));
}

// Written as a signed number because Integer reads it back with toInt, which refuses values above
// 2147483647. 0xFF000000 is stored as -16777216 and not as 4278190080.
QString Colour(TColor c)
{
    return QString::number(qint32(c));
}

} // namespace

QString FigureTypeName(std::uint8_t Type)
{
    // A type outside the table falls back to tfCube, which keeps the index within TypeNames.
    return QString::fromLatin1(TypeNames[Type < FigureTypeCount ? Type : std::uint8_t(tfCube)]);
}

// The comparison is exact, including case, so "tfcube" is not found in the table and gets tfCube
// only through the fallback.
std::uint8_t FigureTypeFromName(const QString &Name)
{
    for (int i = 0; i < FigureTypeCount; ++i)
        if (Name == QLatin1String(TypeNames[i]))
            return std::uint8_t(i);
    return tfCube;
}

int FiguresInUse(std::uint8_t PasspLink)
{
    // Every other mode, plNone included, uses one figure.
    return PasspLink == plVisiableIn01E ? 3 : PasspLink == plVisiableIn01 ? 2 : 1;
}

void WriteBaseForm(QDomElement &Node, const TAdditionalOptions &Options,
                   const std::array<TFigureProps, 3> &Figures, const QString &HeadText)
{
    Node.setAttribute(QStringLiteral("ClassName"), QStringLiteral("TSFBase"));
    AddInt(Node, "PasspLink", Options.PasspLink);
    Add(Node, "PasspHead", HeadText);
    Add(Node, "LightAmb", Colour(Options.LightAmb));
    Add(Node, "LightDif", Colour(Options.LightDif));
    Add(Node, "LigthPosition", TransVectToStr(Options.LigthPosition));
    Add(Node, "CameraPosition", TransVectToStr(Options.CameraPosition));
    QDomElement figures = Node.ownerDocument().createElement(QStringLiteral("Figures"));
    Node.appendChild(figures);
    // Figures beyond the link mode's count are left out, so their settings are lost after saving
    // and loading.
    for (int i = 0; i < FiguresInUse(Options.PasspLink); ++i) {
        const TFigureProps &f = Figures[size_t(i)];
        // The number in the name, Figure0 to Figure2, is for people reading the XML; ReadBaseForm
        // goes by position and ignores it.
        QDomElement e = Node.ownerDocument().createElement(QStringLiteral("Figure%1").arg(i));
        figures.appendChild(e);
        Add(e, "FigureType", FigureTypeName(f.FigureType));
        Add(e, "Direction", TransVectToStr(f.Direction));
        Add(e, "Up", TransVectToStr(f.Up));
        Add(e, "Position", TransVectToStr(f.Position));
        Add(e, "Scale", TransVectToStr(f.Scale));
        AddInt(e, "Stacks", f.Stacks);
        AddInt(e, "Slices", f.Slices);
        AddInt(e, "PolygonMode", f.PolygonMode);
        // Radii and the like are written only for the types that have them. ReadBaseForm demands
        // the same elements for the same types, so both chains of conditions have to be changed
        // together.
        if (f.FigureType == tfBallon) {
            AddReal(e, "BallonTop", f.BallonTop);
            AddReal(e, "BallonBottom", f.BallonBottom);
        } else if (f.FigureType == tfTorus) {
            AddInt(e, "Sides", f.Sides);
            AddInt(e, "Rings", f.Rings);
            AddReal(e, "MajorRadius", f.MajorRadius);
            AddReal(e, "MinorRadius", f.MinorRadius);
        } else if (f.FigureType == tfCylinder) {
            AddReal(e, "TopRadius", f.TopRadius);
            AddReal(e, "BottomRadius", f.BottomRadius);
        }
        Add(e, "FPAmbient", Colour(f.FPAmbient));
        Add(e, "FPDiffuse", Colour(f.FPDiffuse));
        Add(e, "TextureName", f.TextureName);
    }
}

void ReadBaseForm(const QDomElement &Node, TAdditionalOptions &Options,
                  std::array<TFigureProps, 3> &Figures,
                  const std::function<void(const QString &)> &SetHead)
{
    // The link mode is stored before the head is parsed, so when SetHead throws, Options already
    // has the new mode while the light, the camera and the figures are still the old ones.
    Options.PasspLink = Link(Node);
    SetHead(Text(Node, QStringLiteral("PasspHead")));
    Options.LightAmb = TColor(Integer(Node, QStringLiteral("LightAmb")));
    Options.LightDif = TColor(Integer(Node, QStringLiteral("LightDif")));
    Options.LigthPosition = Vector(Node, QStringLiteral("LigthPosition"));
    Options.CameraPosition = Vector(Node, QStringLiteral("CameraPosition"));

    // Without a Figures element this is a null element with no children: the loop does not run and
    // the figures keep their values, with no exception.
    const QDomElement figures = Node.firstChildElement(QStringLiteral("Figures"));
    int i = 0;
    // The limit of three is the size of the array and does not depend on the link mode.
    for (QDomElement e = figures.firstChildElement(); !e.isNull() && i < 3;
         e = e.nextSiblingElement(), ++i) {
        TFigureProps &f = Figures[size_t(i)];
        try {
            // Cleared before the first element is read, so even a figure that breaks off halfway
            // no longer counts as new.
            f.NewFigure = false;
            f.FigureType = FigureTypeFromName(Text(e, QStringLiteral("FigureType")));
            f.Direction = Vector(e, QStringLiteral("Direction"));
            f.Up = Vector(e, QStringLiteral("Up"));
            f.Position = Vector(e, QStringLiteral("Position"));
            f.Scale = Vector(e, QStringLiteral("Scale"));
            f.Stacks = Integer(e, QStringLiteral("Stacks"));
            f.Slices = Integer(e, QStringLiteral("Slices"));
            f.PolygonMode = std::uint8_t(Integer(e, QStringLiteral("PolygonMode")));
            if (f.FigureType == tfBallon) {
                f.BallonTop = Real(e, QStringLiteral("BallonTop"));
                f.BallonBottom = Real(e, QStringLiteral("BallonBottom"));
            } else if (f.FigureType == tfTorus) {
                f.Sides = Integer(e, QStringLiteral("Sides"));
                f.Rings = Integer(e, QStringLiteral("Rings"));
                f.MajorRadius = Real(e, QStringLiteral("MajorRadius"));
                f.MinorRadius = Real(e, QStringLiteral("MinorRadius"));
            } else if (f.FigureType == tfCylinder) {
                f.TopRadius = Real(e, QStringLiteral("TopRadius"));
                f.BottomRadius = Real(e, QStringLiteral("BottomRadius"));
            }
            f.FPAmbient = TColor(Integer(e, QStringLiteral("FPAmbient")));
            f.FPDiffuse = TColor(Integer(e, QStringLiteral("FPDiffuse")));
        } catch (const std::exception &) {
            // The broken figure keeps the fields assigned before the failure, later figures stay
            // untouched, and the caller sees a normal return.
            return; // the figures read so far stay
        }
        // Looked up without Text so that its absence does not throw; the figure then keeps the
        // texture name it had.
        const QDomElement texture = e.firstChildElement(QStringLiteral("TextureName"));
        if (!texture.isNull())
            f.TextureName = texture.text();
    }
}

void WriteImportForm(QDomElement &Node, const TImportProps &Props, const QString &HeadText)
{
    Node.setAttribute(QStringLiteral("ClassName"), QStringLiteral("TSFImport"));
    AddInt(Node, "PasspLink", Props.PasspLink);
    Add(Node, "PasspHead", HeadText);
    Add(Node, "ImportFile", Props.ImportFile);
    Add(Node, "Up", TransVectToStr(Props.Up));
    Add(Node, "Direction", TransVectToStr(Props.Direction));
    Add(Node, "Scale", TransVectToStr(Props.Scale));
    Add(Node, "Position", TransVectToStr(Props.Position));
    Add(Node, "TextureFile", Props.TextureFile);
}

// Unlike the texture name of a primitive's figure, TextureFile has to be present here, though it
// may be empty. No exception is caught, so the caller has to handle a partly filled Props.
void ReadImportForm(const QDomElement &Node, TImportProps &Props,
                    const std::function<void(const QString &)> &SetHead)
{
    Props.PasspLink = Link(Node);
    SetHead(Text(Node, QStringLiteral("PasspHead")));
    Props.ImportFile = Text(Node, QStringLiteral("ImportFile"));
    Props.Up = Vector(Node, QStringLiteral("Up"));
    Props.Direction = Vector(Node, QStringLiteral("Direction"));
    Props.Scale = Vector(Node, QStringLiteral("Scale"));
    Props.Position = Vector(Node, QStringLiteral("Position"));
    Props.TextureFile = Text(Node, QStringLiteral("TextureFile"));
}

} // namespace solidfig
