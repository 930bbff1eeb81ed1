/*
 * Draws a 3D figure into a host control's picture and chooses the picture from the state of a
 * linked passport record. AddAllPasspsToGroups obtains the record, and until it has done so
 * PasspsChanged does nothing. PasspsChanged compares the record with LastValue and LastState and
 * asks rendering_to_bmp for a figure or the error picture. Mode, size, scale and property changes
 * go through the same function, which remembers its last request in LastRender. The XML methods
 * read and write the Options and Figures that the drawing uses.
 */
#include "solidfigbase.h"

#include "cursors.h"
#include "figures.h"
#include "packageabi.h"
#include "primitiveform.h"
#include "solidfigforms.h"
#include "solidfigservices.h"
#include "sxdatetime.h"
#include "sxforms.h"
#include "sxutils.h"

#include <QLocale>
#include <QMouseEvent>

#include <cstring>
#include <stdexcept>

using namespace solidfig;

namespace {

// The host's cursor for objects that follow a passport.
constexpr int LinkedCursor = 4;

// Only the low byte counts: 0x100 gives false, 0x101 gives true.
bool Bool(std::uint32_t value)
{
    return (value & 0xFF) != 0;
}

std::uint32_t ValueOf(const TPassp &p)
{
    std::uint32_t v;
    // Copying the bytes avoids reading them through a cast pointer, which could break alignment
    // and aliasing rules.
    std::memcpy(&v, p.ValueBytes, sizeof v);
    return v;
}

} // namespace

TSolidFigBase::TSolidFigBase(QWidget *parent) : TKeyedImage(parent)
{
    m_head = new TPasspHeadObject(this);
    ModelFolder = solidfig::ModelFolder();
    resize(100, 100);
    setToolTip(QString());
    m_head->SetPasspType(PasspTypeDigit);
    m_head->SetStationID(0);
    hide();
    // The other figures start as copies of the first, so the loop begins at 1.
    for (size_t i = 1; i < Figures.size(); ++i)
        Figures[i] = Figures[0];
}

TSolidFigBase::~TSolidFigBase() = default;

int TSolidFigBase::QueryInterface(const QUuid &iid, void **obj)
{
    return sx::AnswerInterfaces<IMOProperties, IMOXMLSaveRestore, IMOMoving, IMOChangePassp,
                                IMOPassp, IMOResize, IMOAdjust>(this, iid, obj);
}

// An object's own renderer wins over the shared one. The result can be null, so test it before
// use.
IPrimitiveRenderer *TSolidFigBase::renderer() const
{
    return m_renderer ? m_renderer : GLRenderClass();
}

QString TSolidFigBase::passpHeadText() const
{
    return m_head->GetPasspHeadStr();
}

// Rejected text throws before the cursor is changed.
void TSolidFigBase::setPasspHeadText(const QString &Text)
{
    if (!m_head->SetPasspHeadStr(Text))
        throw std::runtime_error("'" + Text.toStdString() + "' is not a passport head");
    setCursor(sx::ScreenCursor(LinkedCursor));
}

void TSolidFigBase::CreateFigure(const TFigureProps &Figure, scene3d::Scene &Scene,
                                 scene3d::Node &Holder, scene3d::MaterialLibrary &Materials,
                                 const scene3d::Material &Material)
{
    // The solidfig:: prefix is needed: the plain name would find this member first and call itself
    // without end.
    solidfig::CreateFigure(Figure, Scene, Holder, Materials, Material);
}

// Figure 1 and figure 2 draw Figures[0] and Figures[1]. The error request depends on the link: the
// first three kinds get the standard error picture, plVisiableIn01E gets Figures[2], and other
// links leave the picture as it was.
void TSolidFigBase::rendering_to_bmp(TRenderObj What, const TAdditionalOptions &Opts, bool Force)
{
    // This test comes before LastRender is touched, so a request made at zero size can still be
    // drawn later.
    if (width() < 1 || height() < 1 || What == roNone)
        return;
    // A repeated request is skipped, so callers that changed the size, scale or properties must
    // pass Force.
    if (!Force && LastRender == What)
        return;
    const auto figure = [&](int i) {
        // Without a renderer (no project) there is nothing to draw with.
        if (IPrimitiveRenderer *r = renderer()) {
            const TAdditionalOptions copy = Opts;
            r->render_primitive(width(), height(), Figures[size_t(i)], copy, picture(), rect());
            pictureChanged();
        }
    };
    switch (What) {
    case roFigure1:
        figure(0);
        break;
    case roFigure2:
        figure(1);
        break;
    case roError:
        switch (Opts.PasspLink) {
        case plVisiableIn0:
        case plVisiableIn1:
        case plVisiableIn01:
            // PasspsChanged may have hidden the control because of its value; without this the
            // error picture would stay unseen.
            show();
            DrawErrorPicture(picture(), width(), height());
            pictureChanged();
            break;
        case plVisiableIn01E:
            figure(2);
            break;
        default:
            break;
        }
        break;
    case roNone:
        break;
    }
    LastRender = What;
}

// Adjusting shows the first figure whatever the link.
void TSolidFigBase::SetAdjustMode()
{
    m_mode = Mode::Adjust;
    show();
    rendering_to_bmp(roFigure1, Options, false);
}

void TSolidFigBase::SetWorkMode()
{
    m_mode = Mode::Work;
    show();
    // A linked object starts in the error state and keeps it until PasspsChanged picks a figure;
    // an unlinked one has no value to wait for.
    if (linked()) {
        setCursor(sx::ScreenCursor(LinkedCursor));
        rendering_to_bmp(roError, Options, false);
    } else {
        unsetCursor();
        rendering_to_bmp(roFigure1, Options, false);
    }
}

bool TSolidFigBase::ShowEditWindow(bool, int X, int Y)
{
    TSolidFigPrimitiveForm form;
    form.InitForm(X, Y, this);
    // The hook goes in before exec(), which returns only when the dialog has closed.
    if (ISXTransparency *t = HostServices().SXTransparency)
        DialogTransparencyHook(&form, t->GetCurrentAlphaBlend(), t->GetCurrentAlphaBlendValue());
    return form.exec() == QDialog::Accepted;
}

// Takes the unscaled size, height first. Halves round to the even number: width 25 at scale 0.5 is
// 12.5 and becomes 12, while 35 gives 17.5 and becomes 18.
void TSolidFigBase::BaseSizeChanged(int Height, int Width)
{
    if (ScaledWidth == Width * Scale && ScaledHeight == Height * Scale)
        return;
    ScaledWidth = sx::RoundHalfEven(Width * Scale);
    ScaledHeight = sx::RoundHalfEven(Height * Scale);
    resize(ScaledWidth, ScaledHeight);
    // Forced, because the kind of picture is the same and would otherwise be skipped.
    rendering_to_bmp(LastRender, Options, true);
}

// Redraws at the present widget size; BaseSizeChanged is where the factor is applied to the width
// and height.
void TSolidFigBase::ScaleChanged(double NewScale)
{
    if (NewScale == Scale)
        return;
    Scale = NewScale;
    rendering_to_bmp(LastRender, Options, true);
}

void TSolidFigBase::GetPublishedMOPropList(TMOPropList &List)
{
    // The X in the three X captions is the Cyrillic letter.
    static const char *const Props[][2] = {
        {"PasspHead", "Паспорт"},
        {"F1MaterialAmb", "Дифузный свет"},
        {"F1MaterialDif", "Рассеяный свет"},
        {"F1PositinX", "Позиция по Х"},
        {"F1PositinY", "Позиция по Y"},
        {"F1PositinZ", "Позиция по Z"},
        {"F1ScaleX", "Масштаб по Х"},
        {"F1ScaleY", "Масштаб по Y"},
        {"F1ScaleZ", "Масштаб по Z"},
        {"AdOptsLightAmb", "Свет. Рассеяный свет"},
        {"AdOptsLightDif", "Свет. Дифузный свет"},
        {"F1LightPositinX", "Свет. Позиция по Х"},
        {"F1LightPositinY", "Свет. Позиция по Y"},
        {"F1LightPositinZ", "Свет. Позиция по Z"},
    };
    for (const auto &p : Props)
        List.AddProp(QString::fromUtf8(p[0]), QString::fromUtf8(p[1]));
}

void TSolidFigBase::GetStoredMOPropList(TMOPropList &)
{
}

void TSolidFigBase::AfterRestoreProperties(bool)
{
    // After loading the error state shows until the first value. After an
    // edit of the published properties the mode's picture is drawn anew, so
    // the edit shows.
    switch (m_mode) {
    case Mode::None:
        rendering_to_bmp(roError, Options, false);
        break;
    case Mode::Adjust:
        rendering_to_bmp(roFigure1, Options, true);
        break;
    case Mode::Work:
        // Repeats the last picture, or, if there was none, makes the same choice as SetWorkMode.
        rendering_to_bmp(LastRender != roNone ? LastRender
                         : linked()           ? roError
                                              : roFigure1,
                         Options, true);
        break;
    }
}

void TSolidFigBase::AddAllPasspsToGroups(const TAddPasspFunc &AddProc)
{
    if (!linked())
        return;
    // The pointer is kept and read on later PasspsChanged calls, so the record must stay alive
    // while it is set. A null result leaves only the hint.
    PasspRecord = AddProc(m_head->Head(), 0);
    if (!PasspRecord) {
        setHint(QStringLiteral("Паспорт не удалось добавить в группу опроса"));
        return;
    }
    // Starting values for the comparison in PasspsChanged: a first report of true in the
    // not-polled state counts as no change.
    LastValue = 1;
    LastState = PasspStateNotPolled;
}

void TSolidFigBase::setHint(const QString &text)
{
    m_hint = text;
    m_showHint = true;
    setToolTip(text);
}

// States above PasspStateLastValid show the host's error text, or nothing without a text function.
// Otherwise the hint is the short local date, the time and the value, ending for example in
// 14:05:09 (True).
void TSolidFigBase::updateHint(const TPassp &Record, const TGetPasspErrorTextFunc &GetErrorText)
{
    if (Record.State > PasspStateLastValid) {
        setHint(GetErrorText ? GetErrorText(&Record) : QString());
        return;
    }
    const QDateTime at = sx::DateTimeToQDateTime(FileTimeToDateTime(Record.timestamp()));
    const QLocale system = QLocale::system();
    const QString text = system.toString(at.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                         at.time().toString(QStringLiteral("HH:mm:ss"));
    setHint(text + (Record.digitValue() ? QStringLiteral(" (True)") : QStringLiteral(" (False)")));
}

void TSolidFigBase::PasspsChanged(TPasGroup, const TGetPasspFunc &,
                                  const TGetPasspErrorTextFunc &GetErrorText)
{
    if (!PasspRecord)
        return;
    const TPassp &r = *PasspRecord;
    const bool value = r.digitValue();
    if (r.State == LastState && value == Bool(LastValue))
        return;
    // Going from one no-data state to another is only remembered; the picture and hint stay.
    if (LastState >= PasspStateLastCopied && r.State >= PasspStateLastCopied) {
        LastValue = ValueOf(r);
        LastState = r.State;
        return;
    }
    const std::uint8_t link = Options.PasspLink;
    // plVisiableIn01E is left out of the state test because the switch below draws its error as a
    // third figure. A zero passport ID is an error for every link except plNone.
    if ((r.State > PasspStateLastValid && link != plVisiableIn01E) ||
        (r.Head.passpID() == 0 && link != plNone)) {
        updateHint(r, GetErrorText);
        rendering_to_bmp(roError, Options, false);
    } else if (link != plNone) {
        updateHint(r, GetErrorText);
        const bool fromNoData = LastState >= PasspStateLastCopied;
        switch (link) {
        case plVisiableIn0:
        case plVisiableIn1:
            // With plVisiableIn0 a false value shows the control and true hides it; plVisiableIn1
            // does the reverse.
            setVisible(link == plVisiableIn0 ? !value : value);
            // Between values only the visibility changes; coming from no data, the first figure is
            // requested again to replace the error picture.
            if (fromNoData)
                rendering_to_bmp(roFigure1, Options, false);
            break;
        case plVisiableIn01:
            rendering_to_bmp(value ? roFigure2 : roFigure1, Options, false);
            break;
        case plVisiableIn01E:
            rendering_to_bmp(r.State > PasspStateLastValid ? roError
                             : value                       ? roFigure2
                                                           : roFigure1,
                             Options, false);
            break;
        default:
            break;
        }
    }
    // Stored last, because the tests above need the previous state.
    LastValue = ValueOf(r);
    LastState = r.State;
    update();
}

void TSolidFigBase::GetXMLControlData(QDomElement &Node)
{
    sx::Guarded([&] { WriteBaseForm(Node, Options, Figures, passpHeadText()); });
}

void TSolidFigBase::SetXMLControlData(QDomElement &Node)
{
    // The head text goes through setPasspHeadText, so loading gets the same check and cursor as
    // setting it directly.
    ReadBaseForm(Node, Options, Figures, [this](const QString &t) { setPasspHeadText(t); });
}

PPasspHead TSolidFigBase::GetPassp()
{
    return linked() ? m_head->HeadPtr() : nullptr;
}

// False means nothing changed: the object is unlinked, the type is not digital, or the head is the
// same. An unlinked object therefore cannot gain a link here.
bool TSolidFigBase::SetPassp(const TPasspHead &Head, std::uint8_t ValueType)
{
    // All five bytes count: a head that moves to another group alone is a
    // new head.
    if (!linked() || ValueType != PasspTypeDigit || Head == m_head->Head())
        return false;
    m_head->SetHead(Head);
    return true;
}

void TSolidFigBase::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton && linked() && HostServices().SXPasspSel) {
        const QPoint at = event->globalPosition().toPoint();
        HostServices().SXPasspSel->ShowPasspInfo(m_head->HeadPtr(), at.x(), at.y());
    }
    // The base class gets the event even after the passport information was shown.
    TKeyedImage::mousePressEvent(event);
}
