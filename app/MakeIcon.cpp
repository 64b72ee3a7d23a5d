// Draws the program's icon, a total station on its tripod, 128 by 128:
//   quorvane-make-icon quorvane.png

#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: quorvane-make-icon out.png\n");
        return 2;
    }
    QImage image(128, 128, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, 0, 128);
    sky.setColorAt(0, QColor(0x3b, 0x7d, 0xd8));
    sky.setColorAt(1, QColor(0x1b, 0x3f, 0x7a));
    p.setPen(Qt::NoPen);
    p.setBrush(sky);
    p.drawRoundedRect(QRectF(4, 4, 120, 120), 22, 22);

    // Tripod legs.
    p.setPen(QPen(QColor(0xf2, 0xc1, 0x4e), 7, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(64, 70), QPointF(30, 116));
    p.drawLine(QPointF(64, 70), QPointF(98, 116));
    p.drawLine(QPointF(64, 70), QPointF(64, 118));
    // Head plate.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x33, 0x33, 0x33));
    p.drawRoundedRect(QRectF(40, 62, 48, 10), 3, 3);
    // Instrument body.
    p.setBrush(QColor(0xf4, 0xf4, 0xf4));
    p.drawRoundedRect(QRectF(44, 24, 40, 38), 6, 6);
    p.setBrush(QColor(0x2b, 0x2b, 0x2b));
    p.drawRect(QRectF(50, 46, 28, 10));  // display
    // Telescope.
    p.setBrush(QColor(0x55, 0x55, 0x55));
    p.drawEllipse(QPointF(64, 36), 11, 11);
    p.setBrush(QColor(0x9f, 0xd4, 0xff));
    p.drawEllipse(QPointF(64, 36), 5, 5);
    // Measuring beam.
    p.setPen(QPen(QColor(0xff, 0x4d, 0x4d), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(76, 30), QPointF(118, 12));
    p.end();

    if (!image.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "quorvane-make-icon: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
