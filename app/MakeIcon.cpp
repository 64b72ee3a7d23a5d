// Draws the program's icon, a total station on its tripod, 128 by 128, and
// optionally the Windows icon file with it at the sizes Windows shows:
//   quorvane-make-icon quorvane.png [quorvane.ico]

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

namespace {

// The icon drawn at `size` pixels square (drawn on a grid of 128).
QImage DrawIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 128.0, size / 128.0);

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
    return image;
}

void PutLe(QByteArray& out, unsigned value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.append(static_cast<char>((value >> (8 * i)) & 0xff));
}

// An .ico file of PNG images, one per size (read by Windows Vista and later).
QByteArray IcoFile(const int* sizes, int count) {
    QByteArray header;
    QByteArray images;
    PutLe(header, 0, 2);  // reserved
    PutLe(header, 1, 2);  // an icon
    PutLe(header, count, 2);
    const unsigned firstOffset = 6 + 16 * count;
    for (int i = 0; i < count; ++i) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        DrawIcon(sizes[i]).save(&buffer, "PNG");
        PutLe(header, sizes[i] >= 256 ? 0 : sizes[i], 1);  // width, 0 for 256
        PutLe(header, sizes[i] >= 256 ? 0 : sizes[i], 1);  // height
        PutLe(header, 0, 1);                               // no palette
        PutLe(header, 0, 1);                               // reserved
        PutLe(header, 1, 2);                               // planes
        PutLe(header, 32, 2);                              // bits per pixel
        PutLe(header, png.size(), 4);
        PutLe(header, firstOffset + images.size(), 4);
        images.append(png);
    }
    return header + images;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: quorvane-make-icon out.png [out.ico]\n");
        return 2;
    }
    const QImage image = DrawIcon(128);
    if (argc == 3) {
        const int sizes[] = {16, 24, 32, 48, 64, 128, 256};
        QFile ico(QString::fromLocal8Bit(argv[2]));
        const QByteArray bytes = IcoFile(sizes, sizeof sizes / sizeof sizes[0]);
        if (!ico.open(QIODevice::WriteOnly) || ico.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "quorvane-make-icon: cannot write %s\n", argv[2]);
            return 1;
        }
    }
    if (!image.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "quorvane-make-icon: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
