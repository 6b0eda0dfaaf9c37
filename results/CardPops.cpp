#include "results/ListBoxResults.h"

#include "platform/Animation.h"
#include "results/CardList.h"
#include "widgets/Animate.h"

#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QSequentialAnimationGroup>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

// A card's pops: its attempt and status icons shrink and grow back with a new picture, and its PB and CR
// badges rise, beat and sink over an overlay of the screen's.

// Paints the badges that are popping or hiding, above everything on the screen, in the cards' places.
class BadgeOverlay : public QWidget {
public:
    static BadgeOverlay* On(QWidget* screen)
    {
        auto* overlay = screen->findChild<BadgeOverlay*>(
            QStringLiteral("CardBadgeOverlay"), Qt::FindDirectChildrenOnly);
        if (!overlay)
            overlay = new BadgeOverlay(screen);
        overlay->raise();
        return overlay;
    }

    void Add(TListBoxResults* card)
    {
        if (!cards.contains(card))
            cards.append(card);
        Changed();
    }

    // The overlay covers only the moving badges: spread over the screen, every frame of a pop and every
    // raise above what the screen made since would repaint all the widgets beneath it.
    void Changed()
    {
        QRegion now;
        cards.removeAll(nullptr);
        for (const QPointer<TListBoxResults>& card : std::as_const(cards))
            for (CardBadge badge : { CardBadge::CR, CardBadge::PB })
                if (const auto rect = Place(*card, badge))
                    now += rect->toAlignedRect().adjusted(-1, -1, 1, 1);
        if (now.isEmpty()) {
            hide();
            return;
        }
        setGeometry(now.boundingRect());
        show();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.translate(-pos());
        cards.removeAll(nullptr);
        for (const QPointer<TListBoxResults>& card : std::as_const(cards))
            for (CardBadge badge : { CardBadge::CR, CardBadge::PB })
                if (const auto rect = Place(*card, badge))
                    card->PaintBadge(painter, badge, *rect);
    }

private:
    explicit BadgeOverlay(QWidget* screen)
        : QWidget(screen)
    {
        setObjectName(QStringLiteral("CardBadgeOverlay"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

    // A moving badge's rectangle on the screen.
    std::optional<QRectF> Place(const TListBoxResults& card, CardBadge badge) const
    {
        if (!card.BadgeMoving(badge) || !card.isVisible())
            return std::nullopt;
        const QPoint origin = parentWidget()->mapFromGlobal(card.mapToGlobal(QPoint(0, 0)));
        return card.BadgeRect(badge).translated(origin + QPointF(card.swipeX, 0));
    }

    QList<QPointer<TListBoxResults>> cards;
};

int TListBoxResults::ShownIconCode(int icon) const
{
    const IconMotion& motion = IconState(icon);
    if (!motion.swapped)
        return motion.shownCode;
    return icon == CardState::OverallIcon ? state.OverallMark() : state.HJTag(icon);
}

qreal TListBoxResults::IconSize(int icon) const
{
    return IconState(icon).animation ? IconState(icon).size : FullIconSize(icon);
}

bool TListBoxResults::IconPopping(int icon) const
{
    return !IconState(icon).animation.isNull();
}

// The icon shrinks to nothing, takes its new picture at the low point and grows back: one group per icon, so
// a tap during a pop turns the running one around from its current size.
void TListBoxResults::PopIcon(int icon, int fromCode)
{
    IconMotion& motion = IconState(icon);
    const qreal from = IconSize(icon);
    if (motion.animation) {
        motion.animation->disconnect();
        motion.animation->stop();
    }
    motion.animation = nullptr;
    const int shrinkTime = Animation::Duration(100);
    if (shrinkTime <= 0 || !isVisible()) {
        motion.swapped = true;
        update();
        return;
    }
    // Already before its low point, the icon keeps showing the picture it has on screen.
    if (motion.swapped)
        motion.shownCode = fromCode;
    motion.swapped = false;
    motion.size = from;
    const bool overall = icon == CardState::OverallIcon;
    auto* group = new QSequentialAnimationGroup(this);
    auto* shrink = new QVariantAnimation(group);
    shrink->setStartValue(from);
    shrink->setEndValue(0.0);
    shrink->setDuration(shrinkTime);
    shrink->setEasingCurve(QEasingCurve::InCubic);
    auto* grow = new QVariantAnimation(group);
    grow->setStartValue(0.0);
    grow->setEndValue(FullIconSize(icon));
    grow->setDuration(Animation::Duration(overall ? 200 : 500));
    grow->setEasingCurve(overall ? QEasingCurve::OutQuint : QEasingCurve::OutElastic);
    for (QVariantAnimation* step : { shrink, grow })
        connect(step, &QVariantAnimation::valueChanged, this, [this, &motion](const QVariant& value) {
            motion.size = value.toReal();
            update();
        });
    connect(group, &QSequentialAnimationGroup::currentAnimationChanged, this,
        [this, &motion, grow](QAbstractAnimation* current) {
            if (current == grow) {
                motion.swapped = true;
                update();
            }
        });
    connect(group, &QAbstractAnimation::finished, this, [this, &motion] {
        motion.swapped = true;
        motion.animation = nullptr;
        update();
    });
    motion.animation = group;
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

void TListBoxResults::BadgeShown(CardBadge badge)
{
    PopBadge(badge, 0);
}

void TListBoxResults::BadgeHidden(CardBadge badge)
{
    PopBadge(badge, 2);
}

// Phase 0: the badge rises out of the title bar to 25 x 25; 1: it gives one small beat; 2: it shrinks into
// the middle of its lower edge and is gone.
void TListBoxResults::PopBadge(CardBadge badge, int phase)
{
    BadgeMotion& motion = Motion(badge);
    Animate::Stop(motion.animation);
    motion.moving = true;
    BadgeOverlay* overlay = BadgeOverlay::On(OverlayParent());
    overlay->Add(this);
    QPointer<BadgeOverlay> overlayGuard(overlay);
    auto step = [this, &motion, phase, overlayGuard](qreal eased) {
        // The hide's curve swings back below 0 first: held, so the badge never grows past its place.
        const qreal t = std::clamp(eased, 0.0, 1.0);
        // Every phase stays inside the badge's own 25 x 25 place: beside it are the arrow and the other
        // badge.
        switch (phase) {
        case 0:
            motion.rect = QRectF(12.5 * (1 - t), 25 * (1 - t), 25 * t, 25 * t);
            break;
        case 1: {
            const qreal side = 25 - 5 * std::sin(std::numbers::pi * t);
            motion.rect = QRectF((25 - side) / 2, (25 - side) / 2, side, side);
            break;
        }
        default:
            motion.rect = QRectF(12.5 * t, 25 * t, 25 * (1 - t), 25 * (1 - t));
            break;
        }
        // The overlay's change repaints the card beneath the badge; the rest of the card stays as it was.
        if (overlayGuard)
            overlayGuard->Changed();
        else
            update();
    };
    auto done = [this, &motion, badge, phase, overlayGuard] {
        motion.animation = nullptr;
        if (phase == 0) {
            PopBadge(badge, 1);
            return;
        }
        motion.rect = QRectF(0, 0, 25, 25);
        motion.moving = false;
        if (overlayGuard)
            overlayGuard->Changed();
        update();
    };
    const int duration = phase == 2 ? 300 : 500;
    const QEasingCurve curve = phase == 0 ? QEasingCurve::OutQuint
        : phase == 1                      ? QEasingCurve::InOutSine
                                          : QEasingCurve::InBack;
    motion.animation = Animate::Tween(this, 0, 1, duration, curve, step, done);
}
