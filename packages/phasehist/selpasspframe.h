#pragma once

// The passport picker frame with the segment colour of its passport: a swatch
// and a button below the frame's own buttons.

#include "selectpasspframe.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace phasehist {

// A colour swatch with a thin outline; a mouse release on it asks for a colour.
class TColorShape : public QWidget
{
    Q_OBJECT
public:
    explicit TColorShape(QWidget *parent = nullptr);

    int color() const { return m_color; }
    void setColor(int v);
    int tag() const { return m_tag; }
    void setTag(int v) { m_tag = v; }

signals:
    void released(TColorShape *sender);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int m_color = 0;
    int m_tag = 0;
};

} // namespace phasehist

class TSelPasspFrame : public TSelectPasspFrame
{
    Q_OBJECT
public:
    // tag identifies the frame's swatch and button to the colour handler.
    TSelPasspFrame(ISXPasspSel *host, int tag, QWidget *parent = nullptr);

    void setCaption(const QString &caption);

    QLabel *ColorLabel;
    phasehist::TColorShape *ColorShape;
    QPushButton *ColorButton;
};
