#pragma once

// A picture control that shows its picture with one colour see-through: the
// colour of the picture's bottom-left pixel, as the 3D pictures are keyed.

#include <QImage>
#include <QWidget>

namespace solidfig {

class TKeyedImage : public QWidget
{
    Q_OBJECT
public:
    explicit TKeyedImage(QWidget *parent = nullptr);

    const QImage &picture() const { return m_picture; }
    QImage &picture() { return m_picture; }
    // The picture changed: the see-through form is made anew.
    void pictureChanged();
    void setPicture(const QImage &picture);
    // Stretched to the control, or drawn at its own size at the top left.
    void setStretch(bool on);
    // The picture as drawn: the key colour's pixels fully transparent.
    const QImage &keyed() const { return m_keyed; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_picture;
    QImage m_keyed;
    bool m_stretch = false;
};

} // namespace solidfig
