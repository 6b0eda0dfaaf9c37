/*
 * Draws the login page's background, veils, busy arc, callout and close mark with QPainter,
 * without picture files. What changes is kept in small fields, the band height and the arc's
 * angle; a setter or the timer alters them and asks for an update, and the paint method draws from
 * them. The busy arc is driven by the widget's enabled state, so callers start and stop it with
 * setEnabled.
 */
#include "login/LoginWidgets.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
const QColor darkBlue = QColor::fromRgba(0xFF15639C);
}

LoginPage::LoginPage(QWidget* parent)
    : QWidget(parent)
{
}

void LoginPage::SetBandHeight(int height)
{
    // The form sets the band on each placement, so an unchanged height is not worth a repaint.
    if (height == bandHeight)
        return;
    bandHeight = height;
    update();
}

void LoginPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.fillRect(QRect(0, 0, width(), bandHeight), darkBlue);
}

Shade::Shade(QWidget* parent, QColor colour)
    : QWidget(parent)
    , colour(colour)
{
}

void Shade::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), colour);
}

BusySpinner::BusySpinner(QWidget* parent)
    : QWidget(parent)
{
    // 12 degrees every 40 ms makes 30 steps, a full turn in 1.2 seconds.
    turn.setInterval(40);
    connect(&turn, &QTimer::timeout, this, [this] {
        angle = (angle + 12) % 360;
        update();
    });
    // Disabled explicitly, so that enabling a parent does not start the arc; it waits for its own
    // setEnabled(true).
    setEnabled(false);
}

void BusySpinner::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::EnabledChange)
        return;
    if (isEnabled())
        turn.start();
    else
        turn.stop();
}

void BusySpinner::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal side = qMin(width(), height()) - 8;
    const QRectF ring((width() - side) / 2, (height() - side) / 2, side, side);
    p.setPen(QPen(QColor(255, 255, 255, 90), 5));
    p.drawEllipse(ring);
    p.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree, counter-clockwise; the minus makes the 100-degree
    // arc turn clockwise.
    p.drawArc(ring, -angle * 16, 100 * 16);
}

CalloutPanel::CalloutPanel(QWidget* parent)
    : QWidget(parent)
{
}

void CalloutPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF body(0, PointerHeight, width(), height() - PointerHeight);
    QPainterPath outline;
    outline.addRoundedRect(body, 8, 8);
    const qreal mid = width() / 2.0;
    QPainterPath pointer;
    // The pointer's base reaches one pixel into the body, so that the union is one shape without a
    // seam.
    pointer.moveTo(mid - PointerHeight, PointerHeight + 1);
    pointer.lineTo(mid, 0);
    pointer.lineTo(mid + PointerHeight, PointerHeight + 1);
    pointer.closeSubpath();
    outline = outline.united(pointer);
    p.fillPath(outline, Qt::white);
    QPainterPath bar;
    bar.addRect(QRectF(0, 0, width(), PointerHeight + BarHeight));
    // Cutting the bar out of the outline keeps the rounded top corners and colours the pointer
    // like the bar.
    p.fillPath(outline.intersected(bar), darkBlue);
}

CloseMark::CloseMark(QWidget* parent)
    : QWidget(parent)
{
    // Clicks pass through to the widget beneath the mark.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CloseMark::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF ring = QRectF(rect()).adjusted(3, 3, -3, -3);
    p.setPen(QPen(Qt::white, 2));
    p.drawEllipse(ring);
    // Taking 30% off each side leaves the cross the middle 40% of the ring.
    const QRectF cross
        = ring.adjusted(ring.width() * 0.3, ring.height() * 0.3, -ring.width() * 0.3, -ring.height() * 0.3);
    p.drawLine(cross.topLeft(), cross.bottomRight());
    p.drawLine(cross.topRight(), cross.bottomLeft());
}
