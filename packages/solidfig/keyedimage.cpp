/*
 * Makes the pixels of a picture that match its bottom-left pixel transparent, and paints the
 * result over whatever lies behind the widget.
 */
#include "keyedimage.h"

#include <QPainter>

namespace solidfig {

TKeyedImage::TKeyedImage(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
}

void TKeyedImage::setPicture(const QImage &picture)
{
    m_picture = picture;
    pictureChanged();
}

void TKeyedImage::pictureChanged()
{
    if (m_picture.isNull()) {
        m_keyed = {};
    } else {
        const QRgb key = m_picture.pixel(0, m_picture.height() - 1);
        m_keyed = m_picture.convertToFormat(QImage::Format_ARGB32);
        // Alpha is forced to 255 on both sides, so colour alone decides: with the key 0xFFFF00FF,
        // a pixel 0x80FF00FF is cleared too. A cleared pixel becomes 0, transparent black.
        const QRgb opaqueKey = key | 0xFF000000u;
        for (int y = 0; y < m_keyed.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(m_keyed.scanLine(y));
            for (int x = 0; x < m_keyed.width(); ++x)
                if ((line[x] | 0xFF000000u) == opaqueKey)
                    line[x] = 0;
        }
    }
    update();
}

void TKeyedImage::setStretch(bool on)
{
    m_stretch = on;
    update();
}

void TKeyedImage::paintEvent(QPaintEvent *)
{
    if (m_keyed.isNull())
        return;
    QPainter p(this);
    if (m_stretch)
        p.drawImage(rect(), m_keyed);
    else
        p.drawImage(0, 0, m_keyed);
}

} // namespace solidfig
