/*
 * Draws a button from two pictures, a caption and a blurred shadow, and animates it between a
 * raised and a pressed look. A press flips the selected state; Animate then runs from the current
 * look to the one StopLook gives, and Apply stores each step and asks for a repaint, so painting
 * depends on the stored look alone. For a push button the end of the sinking starts the way back
 * and calls OnPress. Shadow images and fitted caption sizes sit in static caches shared by the
 * buttons.
 */
#include "events/SelectButton.h"

#include "platform/Animation.h"

#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <cmath>

namespace {
const QColor DarkBlue(0x15, 0x63, 0x9C);
constexpr qreal CaptionSize = 15;
constexpr qreal SmallestCaption = 1.2;
constexpr int FaceInset = 5;
constexpr int FrontMargin = 3;
constexpr int CaptionMargin = 7;
constexpr int ShadowOffset = 5;
// Softness 1 blurs the shadow's edge over this many pixels.
constexpr qreal BlurPixelsPerSoftness = 8;

// A small running box blur, three passes, on a premultiplied image: close to a Gaussian.
void BoxBlur(QImage& image, int radius)
{
    if (radius <= 0)
        return;
    const int w = image.width();
    const int h = image.height();
    QList<QRgb> line;
    const auto blurLine = [&](auto pixel, int length) {
        // Works on a copy of the line, since the results overwrite pixels that later sums still
        // need.
        line.resize(length);
        for (int i = 0; i < length; ++i)
            line[i] = *pixel(i);
        const int window = 2 * radius + 1;
        int a = 0, r = 0, g = 0, b = 0;
        const auto add = [&](int i, int sign) {
            if (i < 0 || i >= length)
                return;
            const QRgb p = line[i];
            a += sign * qAlpha(p);
            r += sign * qRed(p);
            g += sign * qGreen(p);
            b += sign * qBlue(p);
        };
        // Primes the sums with the part of the window before its last pixel; the loop below then
        // adds one pixel ahead and drops one behind. With radius 1, alphas 0, 90, 0 become 30, 30,
        // 30.
        for (int i = -radius; i < radius; ++i)
            add(i, 1);
        for (int i = 0; i < length; ++i) {
            add(i + radius, 1);
            *pixel(i) = qRgba(r / window, g / window, b / window, a / window);
            add(i - radius, -1);
        }
    };
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            blurLine([row](int x) { return row + x; }, w);
        }
        for (int x = 0; x < w; ++x)
            blurLine([&image, x](int y) { return reinterpret_cast<QRgb*>(image.scanLine(y)) + x; }, h);
    }
}

// The grey rounded shadow with its blurred edge, padded by the blur on every side. Shared by every button
// of the same size, radius and softness.
const QImage& ShadowImage(QSize size, qreal radius, qreal softness)
{
    static QHash<QString, QImage> cache;
    // Blur is rounded to whole pixels, and the key takes the radius in quarters, so nearby
    // animation steps can share an image: softness 0.5 gives blur 4, softness 0.1 gives 1.
    const int blur = qRound(softness * BlurPixelsPerSoftness);
    const QString key = QStringLiteral("%1x%2r%3b%4")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(qRound(radius * 4))
                            .arg(blur);
    auto found = cache.find(key);
    if (found != cache.end())
        return *found;
    QImage image(size + QSize(2 * blur, 2 * blur), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x80, 0x80, 0x80));
        p.drawRoundedRect(QRectF(QPointF(blur, blur), QSizeF(size)), radius, radius);
    }
    // Three passes of radius r spread an edge by 3r pixels, so a blur of 4 gives radius 1 and
    // stays within its padding of 4.
    BoxBlur(image, qMax(1, blur / 3));
    // The reference points into the hash: use it before the next call, whose insert may move the
    // entries.
    return *cache.insert(key, image);
}

qreal Between(qreal from, qreal to, qreal progress)
{
    return from + (to - from) * progress;
}

QColor Between(const QColor& from, const QColor& to, qreal progress)
{
    return QColor::fromRgbF(static_cast<float>(Between(from.redF(), to.redF(), progress)),
        static_cast<float>(Between(from.greenF(), to.greenF(), progress)),
        static_cast<float>(Between(from.blueF(), to.blueF(), progress)),
        static_cast<float>(Between(from.alphaF(), to.alphaF(), progress)));
}
} // namespace

TSelectButton::Look TSelectButton::StopLook(bool selected)
{
    if (!selected)
        return Look {};
    // The face moves 3 pixels down and right, the front picture fades out and the shadow tightens.
    // On a button 75 wide the face's right edge goes from 70 to 73, the shadow's only from 73 to
    // 74.
    return Look { 8, 8, 0, QColor(Qt::white), 0.1, -1, -1 };
}

TSelectButton::TSelectButton(QWidget* owner, const QImage& foreground, const QImage& background)
    : QWidget(owner)
    , foreground(foreground)
    , background(background)
{
    captionFont = font();
    captionFont.setBold(true);
    captionFont.setPointSizeF(CaptionSize);
    resize(75, 50);
}

TSelectButton::~TSelectButton() = default;

QRectF TSelectButton::FaceRect() const
{
    // The look moves the face but does not change its size, so a caption fitted once still fits
    // throughout an animation. A 75 by 50 button has a 65 by 40 face and a 51 by 26 caption box.
    return QRectF(look.moveX, look.moveY, width() - 2 * FaceInset, height() - 2 * FaceInset);
}

QRectF TSelectButton::CaptionRect() const
{
    return FaceRect().adjusted(CaptionMargin, CaptionMargin, -CaptionMargin, -CaptionMargin);
}

void TSelectButton::SetText(const QString& text)
{
    caption = text;
    FitLabel();
}

void TSelectButton::FitLabel()
{
    // Starts from the full size, so a caption shrunk earlier can grow again in a larger box; the
    // cache key below also relies on this size.
    captionFont.setPointSizeF(CaptionSize);
    if (!caption.isEmpty()) {
        const QSizeF box = CaptionRect().size();
        // A day's grid repeats a few dozen captions in cells of one size, and each fit measures the text
        // at every step down: the size found is the same for the same font, text and box.
        static QHash<QString, qreal> fitted;
        const QString key = captionFont.key() + QLatin1Char('|') + caption + QLatin1Char('|')
            + QString::number(box.width()) + QLatin1Char('x') + QString::number(box.height());
        if (const auto found = fitted.constFind(key); found != fitted.cend()) {
            captionFont.setPointSizeF(*found);
        } else {
            const QFontMetricsF metrics(captionFont);
            QSizeF measured = metrics.size(Qt::TextSingleLine, caption);
            const auto step = [&] {
                captionFont.setPointSizeF(captionFont.pointSizeF() - 0.5);
                measured = QFontMetricsF(captionFont).size(Qt::TextSingleLine, caption);
            };
            // Height is fitted first; the width loop only shrinks further, so the height still
            // fits after it. The limit is tested before the step, so a caption that does not fit
            // at 1.5 points ends at 1.
            while (measured.height() > box.height() && captionFont.pointSizeF() > SmallestCaption)
                step();
            while (measured.width() > box.width() && captionFont.pointSizeF() > SmallestCaption)
                step();
            fitted.insert(key, captionFont.pointSizeF());
        }
    }
    update();
}

void TSelectButton::SetSelectable(bool value)
{
    selectable = value;
}

void TSelectButton::SetSelected(bool value)
{
    selected = value;
    Animate();
}

void TSelectButton::Animate()
{
    // The old animation is cut off before it is stopped, so it can neither write another look nor
    // run PressFinished for the state just left.
    if (animation) {
        animation->disconnect(this);
        animation->stop();
    }
    const Look from = look;
    Look to = StopLook(selected);
    // A push button only moves and tightens its shadow; its front and caption colour stay.
    if (!selectable) {
        to.front = from.front;
        to.text = from.text;
    }
    const int duration = Animation::Duration(AnimationMilliseconds());
    // Without a duration both halves of a push run inside this call: PressFinished comes back here
    // through SetSelected(false), and the nested PressFinished returns at once.
    if (duration <= 0) {
        Apply(from, to, 1);
        if (!selectable)
            PressFinished();
        return;
    }
    auto* running = new QVariantAnimation(this);
    running->setStartValue(0.0);
    running->setEndValue(1.0);
    running->setDuration(duration);
    connect(running, &QVariantAnimation::valueChanged, this,
        [this, from, to](const QVariant& value) { Apply(from, to, value.toReal()); });
    connect(running, &QAbstractAnimation::finished, this, [this] {
        if (!selectable)
            PressFinished();
    });
    animation = running;
    running->start(QAbstractAnimation::DeleteWhenStopped);
}

void TSelectButton::Apply(const Look& from, const Look& to, qreal progress)
{
    look.moveX = Between(from.moveX, to.moveX, progress);
    look.moveY = Between(from.moveY, to.moveY, progress);
    look.front = Between(from.front, to.front, progress);
    look.text = Between(from.text, to.text, progress);
    look.blur = Between(from.blur, to.blur, progress);
    look.shadowRight = Between(from.shadowRight, to.shadowRight, progress);
    look.shadowBottom = Between(from.shadowBottom, to.shadowBottom, progress);
    // Takes the target itself, so no rounding error from the interpolation stays in the resting
    // look.
    if (progress >= 1)
        look = to;
    update();
}

// Runs at the end of both halves of a push. After sinking, selected is true, so the button is
// released and OnPress called; after the way back it is false and the cycle ends. OnPress thus
// finds the button already unselected.
void TSelectButton::PressFinished()
{
    if (!selected)
        return;
    SetSelected(false);
    if (OnPress)
        OnPress(this);
}

void TSelectButton::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FitLabel();
}

void TSelectButton::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    SetSelected(!selected);
}

void TSelectButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF face = FaceRect();

    // The shadow's margins: top and left 5 inside the face, right and bottom beyond it.
    const QRectF shadow = face.adjusted(ShadowOffset, ShadowOffset, -look.shadowRight, -look.shadowBottom);
    // At rest the shadow is 12 pixels narrower and lower than the button, so one of 12 pixels or
    // less draws none.
    if (shadow.width() > 0 && shadow.height() > 0) {
        const QImage& image = ShadowImage(shadow.size().toSize(), CornerRadius(), look.blur);
        // Recovers the padding from the image's width, (71 - 63) / 2 = 4 for a resting 75 by 50
        // button, and shifts the image so that its unblurred shape lies on the shadow rectangle.
        const qreal pad = (image.width() - shadow.size().toSize().width()) / 2.0;
        p.drawImage(shadow.topLeft() - QPointF(pad, pad), image);
    }
    p.drawImage(face, background);
    if (look.front > 0) {
        p.setOpacity(look.front);
        p.drawImage(face.adjusted(FrontMargin, FrontMargin, -FrontMargin, -FrontMargin), foreground);
        p.setOpacity(1);
    }
    if (!caption.isEmpty()) {
        p.setFont(captionFont);
        p.setPen(look.text);
        p.drawText(CaptionRect(), Qt::AlignCenter, caption);
    }
}
