/*
 * Plays a short burst of coloured rectangles over a form. The overlay's constructor covers the
 * form and launches the pieces; from then on the animations write into each piece's properties,
 * whose change signal makes the overlay repaint from the current values. The end of a piece's
 * vertical movement removes that piece, and the removal that leaves none schedules the overlay's
 * own deletion. A pointer to the overlay is therefore good only until the burst ends.
 */
#include "model/ui/Celebration.h"

#include "model/ui/UtilitiesUi.h"
#include "platform/Animation.h"

#include <QEvent>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPauseAnimation>
#include <QPropertyAnimation>
#include <QRandomGenerator>
#include <QSequentialAnimationGroup>

namespace {
int Random(int from, int to)
{
    // bounded() excludes its upper limit, so the + 1 makes both ends possible: Random(5, 9) gives
    // 5, 6, 7, 8 or 9.
    return QRandomGenerator::global()->bounded(from, to + 1);
}

QColor RandomOpaqueColour()
{
    QColor colour;
    do
        colour = QColor(Random(0, 255), Random(0, 255), Random(0, 255));
    while (colour == Qt::white);
    return colour;
}

QPropertyAnimation* Move(CelebrationPiece* piece, const char* property, qreal from, qreal to,
    int milliseconds, QEasingCurve curve = QEasingCurve::Linear)
{
    auto* animation = new QPropertyAnimation(piece, property);
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->setDuration(Animation::Duration(milliseconds));
    animation->setEasingCurve(curve);
    return animation;
}
} // namespace

CelebrationOverlay::CelebrationOverlay(QWidget* form, QPointF origin)
    : QWidget(form)
{
    setObjectName(QStringLiteral("Celebration"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(form->rect());
    form->installEventFilter(this);
    raise();
    show();
    Launch(origin);
}

int CelebrationOverlay::PieceCount() const
{
    return static_cast<int>(findChildren<CelebrationPiece*>().size());
}

void CelebrationOverlay::Launch(QPointF origin)
{
    for (int i = 0; i < 10; ++i) {
        auto* piece = new CelebrationPiece(this);
        piece->size = QSizeF(Random(5, 9), Random(5, 9));
        piece->colour = RandomOpaqueColour();
        piece->x = origin.x();
        piece->y = origin.y();
        piece->angle = Random(0, 359);
        connect(piece, &CelebrationPiece::changed, this, qOverload<>(&QWidget::update));
        const int d = Random(400, 499);

        // Up with quadratic easing out, then back down as its mirror image: the auto-reverse of the rise.
        const qreal top = origin.y() - Random(50, 99);
        auto* vertical = new QSequentialAnimationGroup(piece);
        vertical->addAnimation(Move(piece, "y", origin.y(), top, d, QEasingCurve::OutQuad));
        vertical->addAnimation(Move(piece, "y", top, origin.y(), d, QEasingCurve::InQuad));
        // Connect before start(): at an animation scale of 0 the group can finish inside that
        // call, and a piece whose end goes unnoticed would keep the overlay alive.
        connect(vertical, &QAbstractAnimation::finished, this,
            [this, piece] { CelebrationPieceFinished(piece); });

        auto* others = new QParallelAnimationGroup(piece);
        others->addAnimation(Move(piece, "x", origin.x(), origin.x() + Random(-100, 99), 2 * d));
        others->addAnimation(Move(piece, "angle", piece->angle, Random(0, 359), 2 * d));
        // No parent is needed here, because adding the group to the parallel one hands over its
        // ownership. Both outer groups belong to the piece and are deleted with it.
        auto* fade = new QSequentialAnimationGroup;
        // Pause and fade together last as long as the rise and fall: for d = 400, 600 + 200 ms
        // against 400 + 400. Integer division can only shorten this side, so the piece is not
        // removed before its fade is through.
        fade->addPause(Animation::Duration(3 * d / 2));
        fade->addAnimation(Move(piece, "opacity", 1.0, 0.0, d / 2));
        others->addAnimation(fade);

        others->start();
        vertical->start();
    }
}

// Detaching the piece takes it out of findChildren at once, so it is no longer painted and
// PieceCount is already right below, although the object itself is deleted later.
void CelebrationOverlay::CelebrationPieceFinished(CelebrationPiece* piece)
{
    // The piece owns the animation that is finishing now: delete it once control is back in the loop.
    piece->setParent(nullptr);
    piece->deleteLater();
    update();
    if (PieceCount() == 0)
        deleteLater();
}

void CelebrationOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const CelebrationPiece* piece : findChildren<CelebrationPiece*>()) {
        painter.save();
        painter.setOpacity(qBound(0.0, piece->opacity, 1.0));
        // Moves the origin to the middle of the piece so that it turns about its own centre: an 8
        // x 6 piece at (100, 50) is drawn around (104, 53), from (-4, -3).
        painter.translate(piece->x + piece->size.width() / 2, piece->y + piece->size.height() / 2);
        painter.rotate(piece->angle);
        painter.setPen(piece->colour);
        painter.setBrush(piece->colour);
        painter.drawRect(QRectF(QPointF(-piece->size.width() / 2, -piece->size.height() / 2), piece->size));
        painter.restore();
    }
}

bool CelebrationOverlay::eventFilter(QObject* watched, QEvent* event)
{
    // A child widget does not follow its parent's size by itself. The event is only observed here
    // and still reaches the form.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

QWidget* UtilitiesUi::PlayCelebration(QWidget* form, int x, int y)
{
    if (!form)
        return nullptr;
    return new CelebrationOverlay(form, QPointF(x, y));
}
