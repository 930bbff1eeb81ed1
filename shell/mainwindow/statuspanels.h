#pragma once

// The four panels of the main window's status bar: 0 the mode glyph, 1 the
// status text, 2 short information or a moving gauge while busy, 3 the clock.

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>

class QLabel;
class QMainWindow;
class QProgressBar;
class QStackedWidget;
class QStatusBar;

namespace scopix {

class TStatusPanels : public QObject
{
public:
    static constexpr int BarHeight = 20;
    static constexpr int GlyphWidth = 19;
    static constexpr int InfoWidth = 55;
    // Borders and spacing.
    static constexpr int Slack = 28;

    // Builds the panels into window's status bar and follows its size and
    // the application's status tips.
    explicit TStatusPanels(QMainWindow &window);

    // Panel 1: the window's width less the other panels and the slack.
    static int TextPanelWidth(int clientWidth, int glyph, int info, int clock);
    void Relayout();

    // Panel 1 holds " " + text; Text() gives back what was shown.
    void SetText(const QString &text);
    QString Text() const;
    // Panel 2, set as given.
    void SetInfo(const QString &text);
    QString Info() const;
    // Panel 2 shows the gauge while busy, nested.
    void BeginBusy();
    void EndBusy();
    bool Busy() const { return m_busy > 0; }
    // Panel 0: the glyph of the hot image index, its meaning kept as text.
    void SetModeGlyph(int imageIndex, const QString &meaning, bool adjustMode);
    QString ModeGlyphMeaning() const { return m_glyphMeaning; }
    // Panel 3: the time, the date as its hint.
    void ShowClock(const QDateTime &now);

    QStatusBar *Bar() const { return m_bar; }
    QLabel *Panel(int index) const;
    QProgressBar *Gauge() const { return m_gauge; }
    // A click on panel 0.
    std::function<void()> onGlyphClicked;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QMainWindow &m_window;
    QStatusBar *m_bar;
    QLabel *m_glyph, *m_text, *m_info, *m_clock;
    QStackedWidget *m_infoStack;
    QProgressBar *m_gauge;
    QString m_glyphMeaning;
    int m_busy = 0;
};

} // namespace scopix
