/*
 * Paints the logo in code onto a transparent pixmap scaled to the display's pixel ratio, so it
 * stays sharp without an image file.
 */
#include "widgets/ScreenFrame.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>

// The product logo: a lane-striped arc and the name, drawn at 173 by 65.
QPixmap DrawProductLogo()
{
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pix(QSize(173, 65) * ratio);
    // The painter works in logical units from here on: at ratio 2 the pixmap holds 346 by 130
    // pixels, yet the coordinates below stay within 173 by 65.
    pix.setDevicePixelRatio(ratio);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor darkBlue(0x15, 0x63, 0x9C);
    const QColor lightBlue(0xBE, 0xE0, 0xEA);
    for (int lane = 0; lane < 3; ++lane) {
        p.setPen(QPen(lane % 2 ? lightBlue : darkBlue, 4, Qt::SolidLine, Qt::RoundCap));
        // Insets 3, 9 and 15 give arcs 40, 28 and 16 wide around one centre.
        const qreal inset = 3 + lane * 6;
        p.drawArc(QRectF(inset, 12 + inset, 46 - 2 * inset, 46 - 2 * inset), 0, 180 * 16);
    }
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(26);
    font.setBold(true);
    p.setFont(font);
    p.setPen(darkBlue);
    p.drawText(QRectF(54, 12, 119, 40), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Kelvaro"));
    return pix;
}
