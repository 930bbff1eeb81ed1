/*
 * Declares a widget that a host drives through a set of small interfaces, with its settings kept
 * in two public members, Figures and Options. The inline property accessors write into those
 * members directly, and drawing goes through rendering_to_bmp, so a changed setting reaches the
 * picture only with a later render. Run-time state is held apart from the settings: the passport
 * record, the last value and state, and the figure last shown. A new object starts with no record,
 * a not-polled state and nothing rendered, and the public getters only read that state.
 */
#pragma once

// The 3D primitive: a picture of up to three built-in figures rendered off
// screen, switched by one discrete passport; an error state shows the error
// picture or a third figure.

#include "glrenderclass.h"
#include "keyedimage.h"
#include "moiintf.h"
#include "sxclasses.h"

#include <array>

namespace solidfig {

// roNone is the starting value of LastRender, when no figure has been shown yet, so it has to stay
// distinct from the three drawable values.
enum TRenderObj : std::uint8_t { roNone = 0, roFigure1, roFigure2, roError };

} // namespace solidfig

// TKeyedImage comes first because moc needs the QObject-derived base at the head of the list. The
// property names below are looked up as strings at run time, so their spelling, F1PositinX
// included, is part of what users of the properties depend on.
class TSolidFigBase : public solidfig::TKeyedImage,
                      public TMOControlBase,
                      public IMOProperties,
                      public IMOXMLSaveRestore,
                      public IMOMoving,
                      public IMOChangePassp,
                      public IMOPassp,
                      public IMOResize,
                      public IMOAdjust
{
    Q_OBJECT
    Q_PROPERTY(TPasspHeadObject *PasspHead READ passpHead)
    Q_PROPERTY(int F1MaterialAmb READ f1MaterialAmb WRITE setF1MaterialAmb)
    Q_PROPERTY(int F1MaterialDif READ f1MaterialDif WRITE setF1MaterialDif)
    Q_PROPERTY(float F1ScaleX READ f1ScaleX WRITE setF1ScaleX)
    Q_PROPERTY(float F1ScaleY READ f1ScaleY WRITE setF1ScaleY)
    Q_PROPERTY(float F1ScaleZ READ f1ScaleZ WRITE setF1ScaleZ)
    Q_PROPERTY(float F1PositinX READ f1PositinX WRITE setF1PositinX)
    Q_PROPERTY(float F1PositinY READ f1PositinY WRITE setF1PositinY)
    Q_PROPERTY(float F1PositinZ READ f1PositinZ WRITE setF1PositinZ)
    Q_PROPERTY(int AdOptsLightAmb READ adOptsLightAmb WRITE setAdOptsLightAmb)
    Q_PROPERTY(int AdOptsLightDif READ adOptsLightDif WRITE setAdOptsLightDif)
    Q_PROPERTY(float F1LightPositinX READ f1LightPositinX WRITE setF1LightPositinX)
    Q_PROPERTY(float F1LightPositinY READ f1LightPositinY WRITE setF1LightPositinY)
    Q_PROPERTY(float F1LightPositinZ READ f1LightPositinZ WRITE setF1LightPositinZ)

public:
    // Q_INVOKABLE lets QMetaObject::newInstance build the object from its meta-object, without the
    // caller knowing the class at compile time.
    Q_INVOKABLE explicit TSolidFigBase(QWidget *parent = nullptr);
    ~TSolidFigBase() override;

    int QueryInterface(const QUuid &iid, void **obj) override;

    // Published properties: written straight in, nothing is redrawn.
    TPasspHeadObject *passpHead() const { return m_head; }
    // The F1 material, scale and position properties reach Figures[0] only. Colours pass through
    // as int, so one with the top bit set comes out negative: 0xFF000000 reads as -16777216, and
    // the cast in the setter turns it back.
    int f1MaterialAmb() const { return int(Figures[0].FPAmbient); }
    void setF1MaterialAmb(int v) { Figures[0].FPAmbient = solidfig::TColor(v); }
    int f1MaterialDif() const { return int(Figures[0].FPDiffuse); }
    void setF1MaterialDif(int v) { Figures[0].FPDiffuse = solidfig::TColor(v); }
    float f1ScaleX() const { return Figures[0].Scale[0]; }
    void setF1ScaleX(float v) { Figures[0].Scale[0] = v; }
    float f1ScaleY() const { return Figures[0].Scale[1]; }
    void setF1ScaleY(float v) { Figures[0].Scale[1] = v; }
    float f1ScaleZ() const { return Figures[0].Scale[2]; }
    void setF1ScaleZ(float v) { Figures[0].Scale[2] = v; }
    float f1PositinX() const { return Figures[0].Position[0]; }
    void setF1PositinX(float v) { Figures[0].Position[0] = v; }
    float f1PositinY() const { return Figures[0].Position[1]; }
    void setF1PositinY(float v) { Figures[0].Position[1] = v; }
    float f1PositinZ() const { return Figures[0].Position[2]; }
    void setF1PositinZ(float v) { Figures[0].Position[2] = v; }
    int adOptsLightAmb() const { return int(Options.LightAmb); }
    void setAdOptsLightAmb(int v) { Options.LightAmb = solidfig::TColor(v); }
    int adOptsLightDif() const { return int(Options.LightDif); }
    void setAdOptsLightDif(int v) { Options.LightDif = solidfig::TColor(v); }
    // Despite the F1 prefix the light position lives in Options, not in Figures[0], so it is not a
    // setting of one figure.
    float f1LightPositinX() const { return Options.LigthPosition[0]; }
    void setF1LightPositinX(float v) { Options.LigthPosition[0] = v; }
    float f1LightPositinY() const { return Options.LigthPosition[1]; }
    void setF1LightPositinY(float v) { Options.LigthPosition[1] = v; }
    float f1LightPositinZ() const { return Options.LigthPosition[2]; }
    void setF1LightPositinZ(float v) { Options.LigthPosition[2] = v; }

    // The head as text; writing it parses the text (throws when malformed)
    // and takes the host's linked-object cursor.
    QString passpHeadText() const;
    void setPasspHeadText(const QString &Text);

    // Makes the picture show What; see the figure switching.
    void rendering_to_bmp(solidfig::TRenderObj What, const solidfig::TAdditionalOptions &Options,
                          bool Force);
    // The dialog preview's construction (the caller empties Holder first).
    static void CreateFigure(const solidfig::TFigureProps &Figure, scene3d::Scene &Scene,
                             scene3d::Node &Holder, scene3d::MaterialLibrary &Materials,
                             const scene3d::Material &Material);

    // Where pictures are drawn; the process's shared renderer unless set.
    void setRenderer(solidfig::IPrimitiveRenderer *Renderer) { m_renderer = Renderer; }

    // IMOAdjust
    void SetAdjustMode() override;
    bool ShowEditWindow(bool IsNew, int X, int Y) override;
    void SetWorkMode() override;
    // IMOResize
    void BaseSizeChanged(int Height, int Width) override;
    // The parameter hides the member Scale; a definition has to give it another name or write
    // this->Scale to reach the member.
    void ScaleChanged(double Scale) override;
    // IMOProperties
    void GetPublishedMOPropList(TMOPropList &List) override;
    void GetStoredMOPropList(TMOPropList &List) override;
    void AfterRestoreProperties(bool Edited) override;
    // IMOMoving
    void MovingObject(TNotifyProc Handler) override { MovingHandler = std::move(Handler); }
    // IMOPassp
    void AddAllPasspsToGroups(const TAddPasspFunc &AddProc) override;
    void PasspsChanged(TPasGroup Group, const TGetPasspFunc &GetPassp,
                       const TGetPasspErrorTextFunc &GetErrorText) override;
    // IMOXMLSaveRestore
    void GetXMLControlData(QDomElement &Node) override;
    void SetXMLControlData(QDomElement &Node) override;
    // IMOChangePassp
    PPasspHead GetPassp() override;
    bool SetPassp(const TPasspHead &Head, std::uint8_t ValueType) override;

    // All three slots exist in every link mode, but WriteBaseForm stores only the first
    // FiguresInUse of them: with plVisiableIn01 that is Figures[0] and Figures[1], and what
    // Figures[2] holds is not saved.
    std::array<solidfig::TFigureProps, 3> Figures;
    // Settings that belong to the whole picture. PasspLink in here also decides linked() and how
    // many figures are stored.
    solidfig::TAdditionalOptions Options;

    // Run-time state, for tests and the host's hints.
    solidfig::TRenderObj lastRender() const { return LastRender; }
    // Null in a new object, so callers have to check it before use.
    TPassp *passpRecord() const { return PasspRecord; }
    std::uint32_t lastValue() const { return LastValue; }
    std::uint8_t lastState() const { return LastState; }
    const QString &modelFolder() const { return ModelFolder; }
    const QString &hintText() const { return m_hint; }
    bool hintShown() const { return m_showHint; }
    int scaledWidth() const { return ScaledWidth; }
    int scaledHeight() const { return ScaledHeight; }

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    // None is the mode of a new object, before either of the two working modes has been set.
    enum class Mode { None, Adjust, Work };

    void setHint(const QString &text);
    void updateHint(const TPassp &Record, const TGetPasspErrorTextFunc &GetErrorText);
    bool linked() const { return Options.PasspLink != solidfig::plNone; }
    // Drawing code should ask here rather than read m_renderer, where null is a normal value that
    // stands for the shared renderer.
    solidfig::IPrimitiveRenderer *renderer() const;

    // The PasspHead property has no WRITE part, so this pointer cannot be replaced through it; a
    // new head comes in as text through setPasspHeadText.
    TPasspHeadObject *m_head = nullptr;
    TPassp *PasspRecord = nullptr;
    // LastValue has a meaning only together with LastState: while that is PasspStateNotPolled, the
    // 1 is a starting value and not a reading.
    std::uint32_t LastValue = 1;
    std::uint8_t LastState = PasspStateNotPolled;
    QString ModelFolder;
    int ScaledWidth = 0;
    int ScaledHeight = 0;
    TNotifyProc MovingHandler;
    double Scale = 1.0;
    solidfig::TRenderObj LastRender = solidfig::roNone;
    Mode m_mode = Mode::None;
    QString m_hint;
    bool m_showHint = false;
    solidfig::IPrimitiveRenderer *m_renderer = nullptr;
};
