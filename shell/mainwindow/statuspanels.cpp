/*
 * Fills the main window's status bar with four panels and keeps them current. Glyph, info and
 * clock have fixed widths, and the text panel gets what is left whenever the window is resized. An
 * event filter on the window brings in resizes and status tips, and one on the glyph label turns
 * left clicks into the onGlyphClicked callback. A counter shared by BeginBusy and EndBusy decides
 * whether the info text or the gauge is on top.
 */
#include "statuspanels.h"

#include "datetimetext.h"

#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStatusTipEvent>

#include <algorithm>

namespace scopix {

namespace {

// A stand-in of the hot image list's glyphs: a coloured disc per image.
QPixmap GlyphPixmap(int imageIndex)
{
    QColor colour;
    switch (imageIndex) {
    case 2: // busy
        colour = QColor(0xE0, 0xB0, 0x00);
        break;
    case 3: // run
        colour = QColor(0x00, 0xA0, 0x00);
        break;
    case 5: // error
        colour = QColor(0xD0, 0x00, 0x00);
        break;
    case 6: // adjust
        colour = QColor(0x00, 0x60, 0xD0);
        break;
    default:
        // Other indexes give a null pixmap, which leaves the panel empty.
        return QPixmap();
    }
    QPixmap p(12, 12);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colour);
    painter.setPen(colour.darker());
    // The half-pixel inset keeps the one-pixel outline inside the 12 by 12 pixmap.
    painter.drawEllipse(QRectF(0.5, 0.5, 11, 11));
    return p;
}

// Panel 1 asks for its computed width but gives way when the window is made
// narrower; a fixed width would hold the window at its old size.
class TTextPanel : public QLabel
{
public:
    void SetWidth(int width)
    {
        m_width = width;
        // The maximum stops the panel growing past its share, and updateGeometry makes the layout
        // ask for the new size hint.
        setMaximumWidth(width);
        updateGeometry();
    }
    QSize sizeHint() const override { return QSize(m_width, QLabel::sizeHint().height()); }
    QSize minimumSizeHint() const override { return QSize(0, QLabel::minimumSizeHint().height()); }

private:
    int m_width = 0;
};

} // namespace

TStatusPanels::TStatusPanels(QMainWindow &window)
    : QObject(&window), m_window(window), m_bar(window.statusBar()), m_glyph(new QLabel),
      m_text(new TTextPanel), m_info(new QLabel), m_clock(new QLabel),
      m_infoStack(new QStackedWidget), m_gauge(new QProgressBar)
{
    m_bar->setObjectName(QStringLiteral("StatusBar"));
    m_bar->setFixedHeight(BarHeight);
    // The slack of panel 1 leaves no room for a size grip.
    m_bar->setSizeGripEnabled(false);
    m_glyph->setObjectName(QStringLiteral("ModeGlyphPanel"));
    m_glyph->setAlignment(Qt::AlignCenter);
    m_glyph->setFixedWidth(GlyphWidth);
    // A QLabel has no clicked signal, so clicks are picked up in eventFilter.
    m_glyph->installEventFilter(this);
    m_text->setObjectName(QStringLiteral("StatusTextPanel"));
    m_info->setObjectName(QStringLiteral("StatusInfoPanel"));
    m_clock->setObjectName(QStringLiteral("ClockPanel"));
    m_gauge->setRange(0, 0); // moving, without a value
    m_gauge->setTextVisible(false);
    m_infoStack->addWidget(m_info);
    m_infoStack->addWidget(m_gauge);
    m_infoStack->setFixedWidth(InfoWidth);
    m_clock->setFixedWidth(m_clock->fontMetrics().horizontalAdvance(QStringLiteral("23:59:59")) +
                           15);
    m_bar->addWidget(m_glyph);
    m_bar->addWidget(m_text);
    m_bar->addWidget(m_infoStack);
    m_bar->addWidget(m_clock);
    // Status tips come here, not to the bar's temporary message.
    window.installEventFilter(this);
    // Runs last because it reads the widths fixed above.
    Relayout();
}

int TStatusPanels::TextPanelWidth(int clientWidth, int glyph, int info, int clock)
{
    // A window of 1000 with panels of 19, 55 and 65 leaves 1000 - 19 - 55 - 65 - 28 = 833.
    // Narrower than the sum, it gives 0, not a negative width.
    return std::max(0, clientWidth - glyph - info - clock - Slack);
}

void TStatusPanels::Relayout()
{
    // The cast holds because the constructor makes m_text as a TTextPanel.
    static_cast<TTextPanel *>(m_text)->SetWidth(
        TextPanelWidth(m_window.width(), m_glyph->width(), m_infoStack->width(), m_clock->width()));
}

void TStatusPanels::SetText(const QString &text)
{
    m_text->setText(QLatin1Char(' ') + text);
    m_text->setToolTip(m_text->text());
    // Paints at once, so the text is seen even when the caller goes on working without returning
    // to the event loop.
    m_text->repaint();
}

QString TStatusPanels::Text() const
{
    // Drops the leading space. A status tip goes into the same label, so it may be what comes
    // back.
    return m_text->text().mid(1);
}

void TStatusPanels::SetInfo(const QString &text)
{
    m_info->setText(text);
    m_info->repaint();
}

QString TStatusPanels::Info() const
{
    return m_info->text();
}

void TStatusPanels::BeginBusy()
{
    // After two BeginBusy calls the first EndBusy leaves the gauge on, and the second brings the
    // text back. Text set meanwhile waits in the hidden label.
    if (m_busy++ == 0)
        m_infoStack->setCurrentWidget(m_gauge);
}

void TStatusPanels::EndBusy()
{
    // A surplus call is ignored, so the counter cannot go below zero and upset the next BeginBusy.
    if (m_busy > 0 && --m_busy == 0)
        m_infoStack->setCurrentWidget(m_info);
}

void TStatusPanels::SetModeGlyph(int imageIndex, const QString &meaning, bool adjustMode)
{
    m_glyphMeaning = meaning;
    m_glyph->setPixmap(GlyphPixmap(imageIndex));
    // The hint depends on adjustMode alone; the meaning is just kept for ModeGlyphMeaning.
    m_glyph->setToolTip(adjustMode ? QStringLiteral("Режим настройки")
                                   : QStringLiteral("Рабочий режим"));
    m_glyph->repaint();
}

void TStatusPanels::ShowClock(const QDateTime &now)
{
    const QString time = ClockText(now.time());
    // Text and hint are touched only when they differ, so frequent calls cost little.
    if (m_clock->text() != time)
        m_clock->setText(time);
    const QString date = LongDateText(now.date());
    if (m_clock->toolTip() != date)
        m_clock->setToolTip(date);
}

QLabel *TStatusPanels::Panel(int index) const
{
    switch (index) {
    case 0:
        return m_glyph;
    case 1:
        return m_text;
    case 2:
        // The info label, even while the gauge covers it.
        return m_info;
    case 3:
        return m_clock;
    default:
        return nullptr;
    }
}

bool TStatusPanels::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_window) {
        if (event->type() == QEvent::Resize) {
            // The window already has its new width when the resize event arrives.
            Relayout();
        } else if (event->type() == QEvent::StatusTip) {
            const QString tip = static_cast<QStatusTipEvent *>(event)->tip();
            m_text->setText(QLatin1Char(' ') + tip);
            m_text->setToolTip(m_text->text());
            // Ends the event here; QMainWindow would otherwise show the tip as a temporary message
            // over the panels.
            return true;
        }
    } else if (watched == m_glyph && event->type() == QEvent::MouseButtonRelease &&
               static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && onGlyphClicked) {
        onGlyphClicked();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace scopix
