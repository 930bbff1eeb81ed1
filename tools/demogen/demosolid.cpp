/*
 * Builds the pump model as OBJ text, registers the two SolidFig classes and places a vessel and
 * the pump on the mnemo SolidMnemoID. Each object gets its settings as an XML form that is written
 * first and then handed to the object's own restore interface. LoadSolidFigClasses must have
 * succeeded before AddSolids, which refuses to start without both classes. BurnerHead ties the
 * vessel to the list SolidHeads returns, and WriteModelFile puts the model on disk apart from the
 * object that names it.
 */
#include "demosolid.h"

#include "demoproject.h"

#include "mnemobind.h"
#include "mnemoobject.h"
#include "moclasses.h"
#include "moiintf.h"
#include "savefile.h"
#include "solidfigforms.h"
#include "solidfigobjects.h"

#include <QDir>
#include <QDomDocument>
#include <QVector3D>

#include <cmath>
#include <numbers>

using namespace scopix;

namespace scopix::demo {

namespace {

bool Fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// Used both for the vessel's link and for SolidHeads, so the passports reported for the mnemo
// cannot drift from the one the vessel follows.
const TPasspHead BurnerHead = TPasspHead::make(0, PasspTypeDigit, BoilerGroup, 1);

// Faces as OBJ text, numbers with four decimals so that the file is the same
// on every run.
class ObjWriter
{
public:
    // Corners must run counter-clockwise as seen from outside, to agree with the normal. Corners
    // are not shared between faces. OBJ indices start at 1 and count through the whole file, hence
    // the increment before use: the first quad is "f 1//1 2//1 3//1 4//1" and a second one starts
    // at 5//2.
    void face(const QList<QVector3D> &corners, const QVector3D &normal)
    {
        m_normals += line("vn", normal);
        const int n = ++m_normalCount;
        QByteArray f = "f";
        for (const QVector3D &c : corners) {
            m_vertices += line("v", c);
            f += ' ' + QByteArray::number(++m_vertexCount) + "//" + QByteArray::number(n);
        }
        m_faces += f + '\n';
    }
    // A cylinder of radius r from a to b along one axis, sides and both ends.
    void cylinder(const QVector3D &a, const QVector3D &b, float r, int slices)
    {
        // a and b must differ, otherwise the axis is a zero vector and the cylinder collapses.
        const QVector3D axis = (b - a).normalized();
        // The cross product with a parallel vector is zero, so the helper direction is y unless
        // the axis itself is close to y. The motor along x takes y and gets u = (0, 0, 1); the
        // upright outlet takes x.
        const QVector3D u = std::abs(axis.y()) < 0.9f ? QVector3D::crossProduct(axis, {0, 1, 0})
                                                      : QVector3D::crossProduct(axis, {1, 0, 0});
        const QVector3D v = QVector3D::crossProduct(axis, u.normalized());
        const auto around = [&](int i) {
            const double t = 2 * std::numbers::pi * i / slices;
            return float(std::cos(t)) * u.normalized() + float(std::sin(t)) * v;
        };
        for (int i = 0; i < slices; ++i) {
            const QVector3D p = around(i), q = around(i + 1);
            // The side gets one flat normal halfway between its two edges: with 24 slices the
            // first one points at 7.5 degrees. At least 3 slices are needed, since with 2 the
            // vectors p and q would cancel out.
            face({a + r * p, a + r * q, b + r * q, b + r * p}, (p + q).normalized());
            face({b, b + r * p, b + r * q}, axis);
            face({a, a + r * q, a + r * p}, -axis);
        }
    }
    // lo must be below hi on each axis; swapping one pair would turn the corner order against the
    // fixed normals.
    void box(const QVector3D &lo, const QVector3D &hi)
    {
        const float x0 = lo.x(), y0 = lo.y(), z0 = lo.z(), x1 = hi.x(), y1 = hi.y(), z1 = hi.z();
        face({{x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}}, {0, 1, 0});
        face({{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}}, {0, -1, 0});
        face({{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}}, {0, 0, 1});
        face({{x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}}, {0, 0, -1});
        face({{x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}}, {1, 0, 0});
        face({{x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}}, {-1, 0, 0});
    }
    QByteArray text() const
    {
        return "# A pump on its base, written by demogen.\n" + m_vertices + m_normals + m_faces;
    }

private:
    static QByteArray line(const char *key, const QVector3D &p)
    {
        // The limit is half of the fourth decimal: -0.00003 is written as 0.0000, while -0.00006
        // still becomes -0.0001.
        const auto n = [](float v) {
            // Never "-0.0000": the same text on every platform.
            return QByteArray::number(std::abs(v) < 5e-5f ? 0.0 : double(v), 'f', 4);
        };
        return QByteArray(key) + ' ' + n(p.x()) + ' ' + n(p.y()) + ' ' + n(p.z()) + '\n';
    }

    QByteArray m_vertices, m_normals, m_faces;
    int m_vertexCount = 0, m_normalCount = 0;
};

// The class must already be in the working list, as the lookup result is used unchecked; AddSolids
// tests that first. The object is created with its identity and bounds, then form fills an empty
// ControlXML element and the object reads its settings from it.
void Place(scopix::TMnemoObjectsHost &host, const QUuid &classId, const QUuid &id,
           const QString &name, const QRect &bounds, const std::function<void(QDomElement &)> &form)
{
    scopix::TMOClass *cls = scopix::WorkingMOClassList().FindByID(classId);
    scopix::TMnemoObject &o = PlaceObject(host, *cls, id, name, bounds);
    QDomDocument doc;
    QDomElement node = doc.createElement(QStringLiteral("ControlXML"));
    doc.appendChild(node);
    form(node);
    o.Intf().XMLSaveRestore->SetXMLControlData(node);
}

} // namespace

bool LoadSolidFigClasses(const QString &packageFolder, QString *error)
{
    const QString comments = QStringLiteral("Базовые трехмерные фигуры");
    const QString package = QStringLiteral("SolidFig.bpl");
    const PackageClass classes[] = {
        {solidfig::SolidFigBaseID, QStringLiteral("TSolidFigBase"),
         QStringLiteral("Трехмерный примитив"), comments, package},
        {solidfig::SolidFigFreeFormID, QStringLiteral("TSolidFigFreeForm"),
         QStringLiteral("Импортируемый объект"), comments, package},
    };
    // The package registers only the classes the list already holds, and
    // both at its one load.
    scopix::TMOClassList &list = scopix::WorkingMOClassList();
    // Both entries must be in the list before the first LoadPackageClass below, or the package
    // would load without registering the second class. Entries already present are left alone, so
    // a repeated call adds no duplicates.
    for (const PackageClass &c : classes)
        if (!list.FindByID(c.id))
            list.AddClass(c.id, nullptr, c.className, c.name, c.comments, QIcon(),
                          QStringLiteral("Дополнительные"), c.package, true);
    for (const PackageClass &c : classes)
        if (!LoadPackageClass(packageFolder, c, nullptr, error))
            return false;
    return true;
}

// The shaft is the x axis and y points up. Inlet, volute, coupling and motor meet end to end at x
// = -0.75, -0.15 and 0. The outlet starts at y = 0.5, inside the volute's radius of 0.62, so no
// gap shows between them.
QByteArray PumpModel()
{
    ObjWriter w;
    w.box({-1.1f, -0.9f, -0.5f}, {1.1f, -0.75f, 0.5f});           // base
    w.box({0.1f, -0.75f, -0.25f}, {0.9f, -0.45f, 0.25f});         // motor foot
    w.cylinder({0.0f, 0, 0}, {1.2f, 0, 0}, 0.42f, 24);            // motor
    w.cylinder({-0.15f, 0, 0}, {0.0f, 0, 0}, 0.3f, 24);           // coupling
    w.cylinder({-0.75f, 0, 0}, {-0.15f, 0, 0}, 0.62f, 24);        // volute
    w.cylinder({-0.45f, 0.5f, 0}, {-0.45f, 1.05f, 0}, 0.16f, 16); // outlet
    w.cylinder({-1.3f, 0, 0}, {-0.75f, 0, 0}, 0.2f, 16);          // inlet
    w.box({-0.75f, -0.75f, -0.3f}, {-0.15f, -0.45f, 0.3f});       // volute foot
    return w.text();
}

bool WriteModelFile(const QString &folder, QString *error)
{
    const QString fileName = QDir(folder).filePath(ModelFile);
    if (!QDir().mkpath(QFileInfo(fileName).absolutePath()))
        return Fail(error, QStringLiteral("Cannot create the folder of %1").arg(fileName));
    QString saveError;
    if (!scopix::SaveFileAtomically(fileName, PumpModel(), &saveError))
        return Fail(error, saveError);
    return true;
}

QList<TPasspHead> SolidHeads(const QUuid &Mnemo)
{
    return Mnemo == SolidMnemoID ? QList<TPasspHead>{BurnerHead} : QList<TPasspHead>{};
}

bool AddSolids(scopix::TMnemoObjectsHost &host, const QUuid &Mnemo, QString *error)
{
    if (Mnemo != SolidMnemoID)
        return true;
    // Both classes are checked before anything is placed, so this failure leaves host as it was.
    scopix::TMOClassList &classes = scopix::WorkingMOClassList();
    for (const QUuid &id : {solidfig::SolidFigBaseID, solidfig::SolidFigFreeFormID})
        if (!classes.FindByID(id) || !classes.FindByID(id)->ClassRef)
            return Fail(error, QStringLiteral("the SolidFig classes are not loaded"));

    // The boiler drum: grey while the burner is off, warm while it burns.
    Place(host, solidfig::SolidFigBaseID, sx::Guid("{5B1C2D3E-0B09-4D6E-9F10-2A3B4C5D6E05}"),
          QStringLiteral("Котёл"), QRect(80, 60, 220, 320), [](QDomElement &node) {
              solidfig::TAdditionalOptions options;
              options.PasspLink = solidfig::plVisiableIn01;
              options.LigthPosition = {2, 3, 4};
              std::array<solidfig::TFigureProps, 3> figures;
              // All three figures get the same shape, so a change of the burner's state alters the
              // colour and not the outline.
              for (solidfig::TFigureProps &f : figures) {
                  f.FigureType = solidfig::tfBallon;
                  f.Scale = {1.3f, 0.9f, 1.3f};
                  f.Slices = f.Stacks = 32;
                  f.NewFigure = false;
              }
              figures[0].FPAmbient = 0x504840; // Windows colours: blue in the high byte
              figures[0].FPDiffuse = 0xB0A090;
              // Figure 1 is the burning state: 0x2070F0 reads as blue 0x20, green 0x70, red 0xF0,
              // an orange. Figure 2 is given no colours here, because a discrete value picks
              // between the first two.
              figures[1].FPAmbient = 0x103070;
              figures[1].FPDiffuse = 0x2070F0;
              solidfig::WriteBaseForm(node, options, figures, PasspHeadStr(BurnerHead));
          });
    Place(host, solidfig::SolidFigFreeFormID, sx::Guid("{5B1C2D3E-0B0A-4D6E-9F10-2A3B4C5D6E05}"),
          QStringLiteral("Насос"), QRect(380, 140, 300, 240), [](QDomElement &node) {
              solidfig::TImportProps props;
              // Only "Pump.obj" is stored, because the objects look in their model folder, which
              // is the folder part of ModelFile.
              props.ImportFile = QFileInfo(ModelFile).fileName();
              // Matches PumpModel, which puts the base at negative y.
              props.Up = {0, 1, 0};
              props.Direction = {0, 0, 1};
              props.Scale = {1, 1, 1};
              props.NewObject = false;
              // An empty head: the pump follows no passport, which is why SolidHeads lists the
              // burner alone.
              solidfig::WriteImportForm(node, props, PasspHeadStr(TPasspHead{}));
          });
    return true;
}

} // namespace scopix::demo
