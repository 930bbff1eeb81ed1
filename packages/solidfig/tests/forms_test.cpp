// The stored forms "TSFBase" and "TSFImport": round trips, the cut reals,
// and the reading rules for missing and broken elements.

#include "solidfigforms.h"

#include "qtgtest.h"

#include <QDomDocument>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace solidfig;

namespace {

// Runs WriteBaseForm, ReadBaseForm, WriteImportForm and ReadImportForm on DOM trees held in
// memory. Doc owns such a tree and hands out its root as node. The writing tests compare the whole
// text, so the order of the elements is fixed as well as their values. The reading tests build
// their input with BaseXml and FigureXml, or remove an element from a written form, and then look
// at which fields changed and which kept their earlier values. In the round trip the result of one
// read is the input of the next write.
struct Doc
{
    QDomDocument doc;
    QDomElement node;
    Doc()
    {
        // A QDomElement is a handle to shared data, so what a writer adds through node also
        // appears in doc and in text().
        node = doc.createElement("ControlXML");
        doc.appendChild(node);
    }
    explicit Doc(const QString &xml)
    {
        // Malformed XML records a failure but does not stop the test; node is then a null element.
        EXPECT_TRUE(doc.setContent(xml)) << xml.toStdString();
        node = doc.documentElement();
    }
    // An indent of -1 adds no whitespace, so the expected texts are one unbroken line.
    QString text() const { return doc.toString(-1); }
};

// The forms treat the head as plain text: the writer puts it into PasspHead and the reader passes
// it to its callback.
const QString Head = "$01$02$03$0004";

QString BaseXml(const QString &figures, const QString &camera = "{0;0;5}")
{
    // Link 4 is plVisiableIn01E, the mode with three figures, so a test may supply up to three
    // that count. The camera follows LigthPosition, so a broken camera shows what was read before
    // it. The spelling LigthPosition is the stored element name.
    return "<ControlXML ClassName=\"TSFBase\"><PasspLink>4</PasspLink><PasspHead>" + Head +
           "</PasspHead><LightAmb>0</LightAmb><LightDif>-1</LightDif>"
           "<LigthPosition>{1;2;3}</LigthPosition><CameraPosition>" +
           camera + "</CameraPosition><Figures>" + figures + "</Figures></ControlXML>";
}

QString FigureXml(const QString &name, const QString &type, const QString &extra = {},
                  const QString &texture = "<TextureName>t.bmp</TextureName>")
{
    // The extra elements belong to one figure type and stand between PolygonMode and FPAmbient,
    // where the writer puts them. An empty texture leaves the TextureName element out altogether,
    // which is not the same as an empty element.
    return "<" + name + "><FigureType>" + type +
           "</FigureType><Direction>{0;0;1}</Direction><Up>{0;1;0}</Up>"
           "<Position>{0.5;0;0}</Position><Scale>{1;2;1}</Scale><Stacks>8</Stacks>"
           "<Slices>9</Slices><PolygonMode>1</PolygonMode>" +
           extra + "<FPAmbient>255</FPAmbient><FPDiffuse>65280</FPDiffuse>" + texture + "</" +
           name + ">";
}

} // namespace

TEST(SolidFigForms, BaseFormWritesInOrderWithCutReals)
{
    TAdditionalOptions o;
    o.PasspLink = plVisiableIn01;
    o.LightAmb = 0x80000005; // a system colour: negative as a signed number
    // Cut towards zero, not rounded: 0.289 gives 0.28 where rounding would give 0.29, and -0.255
    // gives -0.25.
    o.LigthPosition = {0.289f, -0.255f, 0};
    std::array<TFigureProps, 3> f;
    f[0].BallonTop = 0.289f;
    // As a float this is slightly below 0.29, yet it must be written as 0.29 and not be cut to
    // 0.28.
    f[0].BallonBottom = 0.29f;
    f[1].FigureType = tfTorus;
    // Cutting leaves nothing, and the sign goes too: the text is 0.
    f[1].MajorRadius = -0.001f;
    f[2].FigureType = tfCylinder; // not in use with two figures
    Doc d;
    WriteBaseForm(d.node, o, f, Head);
    // The figures are named by their index. Fields of a type follow PolygonMode: two for tfBallon,
    // four for tfTorus. Colours are written as signed decimals: 0x80000005 is 2147483653, and
    // minus 4294967296 that gives -2147483643. An empty texture name still gets an element, so a
    // reader finds it and takes the empty name.
    EXPECT_EQ(d.text(),
              "<ControlXML ClassName=\"TSFBase\"><PasspLink>3</PasspLink><PasspHead>$01$02$03$0004"
              "</PasspHead><LightAmb>-2147483643</LightAmb><LightDif>15921919</LightDif>"
              "<LigthPosition>{0.28;-0.25;0}</LigthPosition><CameraPosition>{0;0;5}"
              "</CameraPosition><Figures><Figure0><FigureType>tfBallon</FigureType>"
              "<Direction>{0;0;1}</Direction><Up>{0;1;0}</Up><Position>{0;0;0}</Position>"
              "<Scale>{1;1;1}</Scale><Stacks>16</Stacks><Slices>16</Slices>"
              "<PolygonMode>0</PolygonMode><BallonTop>0.28</BallonTop>"
              "<BallonBottom>0.29</BallonBottom><FPAmbient>8421631</FPAmbient>"
              "<FPDiffuse>16777088</FPDiffuse><TextureName/></Figure0><Figure1><FigureType>"
              "tfTorus</FigureType><Direction>{0;0;1}</Direction><Up>{0;1;0}</Up>"
              "<Position>{0;0;0}</Position><Scale>{1;1;1}</Scale><Stacks>16</Stacks>"
              "<Slices>16</Slices><PolygonMode>0</PolygonMode><Sides>15</Sides><Rings>25</Rings>"
              "<MajorRadius>0</MajorRadius><MinorRadius>0.1</MinorRadius>"
              "<FPAmbient>8421631</FPAmbient><FPDiffuse>16777088</FPDiffuse><TextureName/>"
              "</Figure1></Figures></ControlXML>");
    // Figures in use by link mode.
    for (const auto &[link, count] : {std::pair{plNone, 1},
                                      {plVisiableIn0, 1},
                                      {plVisiableIn1, 1},
                                      {plVisiableIn01, 2},
                                      {plVisiableIn01E, 3}}) {
        // A fresh tree for each mode, so the count is that of one write.
        Doc e;
        o.PasspLink = link;
        WriteBaseForm(e.node, o, f, Head);
        // Even plNone stores one figure.
        EXPECT_EQ(e.node.firstChildElement("Figures").childNodes().count(), count);
    }
}

TEST(SolidFigForms, BaseFormRoundTrips)
{
    TAdditionalOptions o;
    o.PasspLink = plVisiableIn01E;
    o.LightAmb = 0x123456;
    // This has the top bit set; the reader takes the stored -1 back to the same unsigned value.
    o.LightDif = 0xFFFFFFFF;
    // Two decimals or fewer, so cutting loses nothing and the values can be compared exactly.
    o.CameraPosition = {1.25f, -3, 7};
    std::array<TFigureProps, 3> f;
    f[0].FigureType = tfCylinder;
    f[0].TopRadius = 0.29f; // stays 0.29 through any number of saves
    f[0].BottomRadius = 0.7f;
    f[0].TextureName = "wood.jpg";
    f[1].FigureType = tfTorus;
    f[1].Sides = 5;
    f[1].Rings = 40;
    f[2].FigureType = tfTeapot;
    f[2].Scale = {2.5f, 2.5f, 2.5f};
    f[2].PolygonMode = 2;
    // Each pass writes what the pass before it read. Were 0.29 cut to 0.28 in a save, the
    // comparison with the literal below would fail.
    for (int pass = 0; pass < 3; ++pass) {
        Doc d;
        WriteBaseForm(d.node, o, f, Head);
        // New targets in each pass, so a field the reader skips shows its default instead of the
        // value from the last pass.
        TAdditionalOptions ro;
        std::array<TFigureProps, 3> rf;
        QString head;
        ReadBaseForm(d.node, ro, rf, [&](const QString &t) { head = t; });
        EXPECT_EQ(head, Head);
        EXPECT_EQ(ro.PasspLink, o.PasspLink);
        EXPECT_EQ(ro.LightAmb, o.LightAmb);
        EXPECT_EQ(ro.LightDif, o.LightDif);
        EXPECT_EQ(ro.CameraPosition, o.CameraPosition);
        for (size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            // NewFigure starts as true; reading a figure clears it.
            EXPECT_FALSE(rf[i].NewFigure);
            EXPECT_EQ(rf[i].FigureType, f[i].FigureType);
            EXPECT_EQ(rf[i].Scale, f[i].Scale);
            EXPECT_EQ(rf[i].PolygonMode, f[i].PolygonMode);
            EXPECT_EQ(rf[i].TextureName, f[i].TextureName);
        }
        // Compared with the starting values and not with f, which takes over rf after each pass,
        // so a slow drift cannot hide.
        EXPECT_EQ(rf[0].TopRadius, 0.29f);
        EXPECT_EQ(rf[0].BottomRadius, 0.7f);
        EXPECT_EQ(rf[1].Sides, 5);
        EXPECT_EQ(rf[1].Rings, 40);
        f = rf;
        o = ro;
    }
}

TEST(SolidFigForms, BaseFormReadingRules)
{
    const QString fig0 = FigureXml("Figure0", "tfBallon",
                                   "<BallonTop>0.1</BallonTop><BallonBottom>0.2</BallonBottom>");
    // The element name is arbitrary too: the figure is found by its place among the children, not
    // by its name.
    const QString fig1 = FigureXml("Any", "tfPyramid"); // unknown type: a cube
    const QString fig2 = FigureXml("Figure2", "tfTorus",
                                   "<Sides>3</Sides><Rings>4</Rings><MajorRadius>0.3"
                                   "</MajorRadius><MinorRadius>0.05</MinorRadius>",
                                   "");
    const QString fig3 = FigureXml("Figure3", "tfCone");
    {
        // Four figures: three read, by position; a missing texture name keeps the old one.
        Doc d(BaseXml(fig0 + fig1 + fig2 + fig3));
        TAdditionalOptions o;
        std::array<TFigureProps, 3> f;
        // Set beforehand, so a reader that stored an empty text for the missing element would be
        // noticed.
        f[2].TextureName = "kept.bmp";
        ReadBaseForm(d.node, o, f, [](const QString &) {});
        EXPECT_EQ(o.PasspLink, plVisiableIn01E);
        EXPECT_EQ(o.LightDif, 0xFFFFFFFFu);
        EXPECT_EQ(o.LigthPosition, (Vector3{1, 2, 3}));
        EXPECT_EQ(f[0].FigureType, tfBallon);
        EXPECT_FLOAT_EQ(f[0].BallonTop, 0.1f);
        // Stacks is 8 and Slices 9, so exchanging the two would show.
        EXPECT_EQ(f[0].Slices, 9);
        EXPECT_EQ(f[0].Stacks, 8);
        EXPECT_EQ(f[0].FPAmbient, 255u);
        EXPECT_EQ(f[0].TextureName, "t.bmp");
        // The cube is a real fallback and not a field left alone: an unread figure is a tfBallon.
        EXPECT_EQ(f[1].FigureType, tfCube);
        EXPECT_EQ(f[2].FigureType, tfTorus);
        EXPECT_EQ(f[2].Rings, 4);
        EXPECT_EQ(f[2].TextureName, "kept.bmp");
    }
    {
        // A broken figure ends the figures; the ones before it stay.
        const QString broken = FigureXml("Figure1", "tfCylinder", "<TopRadius>x</TopRadius>");
        Doc d(BaseXml(fig0 + broken + fig2));
        TAdditionalOptions o;
        std::array<TFigureProps, 3> f;
        // No exception comes out here, unlike with a broken head element: the figures end quietly.
        ReadBaseForm(d.node, o, f, [](const QString &) {});
        EXPECT_FALSE(f[0].NewFigure);
        // The broken figure stays half read. Its type was taken before TopRadius failed, and the
        // radius keeps its default.
        EXPECT_EQ(f[1].FigureType, tfCylinder);
        EXPECT_FLOAT_EQ(f[1].TopRadius, 0.5f) << "not read";
        // The third figure is well formed, but nothing after the broken one is tried.
        EXPECT_TRUE(f[2].NewFigure) << "never reached";
        EXPECT_EQ(f[2].FigureType, tfBallon);
    }
    {
        // A broken head element ends everything after it.
        Doc d(BaseXml(fig0, "{0;0}"));
        TAdditionalOptions o;
        std::array<TFigureProps, 3> f;
        EXPECT_THROW(ReadBaseForm(d.node, o, f, [](const QString &) {}), std::runtime_error);
        EXPECT_EQ(o.LigthPosition, (Vector3{1, 2, 3})) << "read before the broken one";
        // Two numbers are no vector, so the camera keeps its default of {0;0;5}.
        EXPECT_EQ(o.CameraPosition, (Vector3{0, 0, 5}));
        EXPECT_TRUE(f[0].NewFigure);
    }
    for (const char *link : {"5", "x", ""}) {
        Doc d("<ControlXML><PasspLink>" + QString(link) + "</PasspLink></ControlXML>");
        TAdditionalOptions o;
        std::array<TFigureProps, 3> f;
        EXPECT_THROW(ReadBaseForm(d.node, o, f, [](const QString &) {}), std::runtime_error);
    }
}

TEST(SolidFigForms, ImportFormRoundTripsAndStopsAtTheFirstBrokenElement)
{
    TImportProps p;
    p.PasspLink = plVisiableIn1;
    p.ImportFile = "tank.3ds";
    p.TextureFile = "steel.bmp";
    // The one value here with more than two decimals, so the one that comes back changed.
    p.Position = {0.289f, 1, -2};
    p.Up = {0, 1, 0};
    p.Direction = {0, 0, 1};
    p.Scale = {1, 1, 1};
    Doc d;
    WriteImportForm(d.node, p, Head);
    // The stored order is Up, Direction, Scale, Position, TextureFile. It decides what a reader
    // has already taken when an element fails.
    EXPECT_EQ(d.text(), "<ControlXML ClassName=\"TSFImport\"><PasspLink>2</PasspLink>"
                        "<PasspHead>$01$02$03$0004</PasspHead><ImportFile>tank.3ds</ImportFile>"
                        "<Up>{0;1;0}</Up><Direction>{0;0;1}</Direction><Scale>{1;1;1}</Scale>"
                        "<Position>{0.28;1;-2}</Position><TextureFile>steel.bmp</TextureFile>"
                        "</ControlXML>");
    TImportProps r;
    QString head;
    ReadImportForm(d.node, r, [&](const QString &t) { head = t; });
    EXPECT_EQ(head, Head);
    EXPECT_EQ(r.ImportFile, "tank.3ds");
    // What comes back is the cut 0.28, not the 0.289 that was put in.
    EXPECT_EQ(r.Position, (Vector3{0.28f, 1, -2}));
    EXPECT_EQ(r.TextureFile, "steel.bmp");

    // Without Scale: Position and TextureFile are not read either.
    d.node.removeChild(d.node.firstChildElement("Scale"));
    // Vectors start as zeros, so Up and Direction below show that they were read, and Scale and
    // Position that they were not.
    TImportProps partial;
    partial.TextureFile = "old.bmp";
    // The exception undoes nothing: fields read before the missing Scale keep their new values.
    EXPECT_THROW(ReadImportForm(d.node, partial, [](const QString &) {}), std::runtime_error);
    EXPECT_EQ(partial.ImportFile, "tank.3ds");
    EXPECT_EQ(partial.Up, (Vector3{0, 1, 0}));
    EXPECT_EQ(partial.Direction, (Vector3{0, 0, 1}));
    EXPECT_EQ(partial.Scale, (Vector3{0, 0, 0}));
    EXPECT_EQ(partial.Position, (Vector3{0, 0, 0}));
    // The tree still holds steel.bmp, so a reader that went on past the gap would have replaced
    // this.
    EXPECT_EQ(partial.TextureFile, "old.bmp");
}
