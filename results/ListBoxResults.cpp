#include "results/ListBoxResults.h"

#include "model/DataForm.h"
#include "model/UtilitiesForm.h"
#include "model/ui/UtilitiesUi.h"
#include "results/CardHost.h"
#include "results/CardList.h"
#include "widgets/Animate.h"

#include <QEvent>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QStaticText>
#include <cmath>

namespace {
const QColor DarkBlue(0x15, 0x63, 0x9C);
const QColor LightBlue(0xBE, 0xE0, 0xEA);
const QColor RowGrey(0xF3, 0xF3, 0xF3);
constexpr int DefaultDuration = 200; // the expansion, chevron and swipe have no duration of their own
constexpr qreal TitleY = 60;
constexpr qreal RowY = 80;
// The row under the title bar is 30 px high: its taps reach 10 px up into the bar, so a finger has 40.
constexpr qreal TapRowY = RowY - 10;
constexpr qreal MinTap = 40;
const QColor Silver(0xC0, 0xC0, 0xC0);

struct Fonts {
    QFont base, idName, bold, pb, comment, value;
};

// Built once: every card paints with the same fonts.
const Fonts& CardFonts()
{
    static const Fonts fonts = [] {
        Fonts f;
        f.base.setPixelSize(12);
        f.idName.setPixelSize(15);
        f.idName.setBold(true);
        f.bold.setPixelSize(12);
        f.bold.setBold(true);
        // The PB and the order number are read at arm's length too: no smaller than the card's other texts.
        f.pb.setPixelSize(12);
        f.comment.setPixelSize(12);
        f.value.setPixelSize(15);
        return f;
    }();
    return fonts;
}

// A line of text in a rectangle, placed as QPainter::drawText places it and clipped only where it runs out,
// from a layout kept for the painter's font: while the page slides under the keypad every frame repaints
// every card, and laying their texts out anew was most of each frame.
void DrawLine(QPainter& p, const QRectF& r, int flags, const QString& text)
{
    if (text.isEmpty())
        return;
    static QHash<QString, QStaticText> laidOut;
    // A card paints its texts in a handful of fonts, a few texts to each.
    static QFont lastFont;
    static QString lastFontKey;
    if (!(p.font() == lastFont)) {
        lastFont = p.font();
        lastFontKey = lastFont.key();
    }
    const QString key = lastFontKey + QChar(u'\n') + text;
    auto found = laidOut.constFind(key);
    if (found == laidOut.cend()) {
        // The texts a day shows are few; values typed come and go.
        if (laidOut.size() > 4096)
            laidOut.clear();
        QStaticText line(text);
        line.setTextFormat(Qt::PlainText);
        line.prepare(QTransform(), p.font());
        found = laidOut.insert(key, line);
    }
    const QSizeF size = found->size();
    QPointF at = r.topLeft();
    if (flags & Qt::AlignHCenter)
        at.rx() += (r.width() - size.width()) / 2;
    else if (flags & Qt::AlignRight)
        at.rx() += r.width() - size.width();
    if (flags & Qt::AlignVCenter)
        at.ry() += (r.height() - size.height()) / 2;
    else if (flags & Qt::AlignBottom)
        at.ry() += r.height() - size.height();
    // drawText's line sits on a whole pixel: the same glyphs, not a pixel higher or lower.
    at.setY(qRound(at.y()));
    const bool runsOut = !r.contains(QRectF(at, size));
    if (runsOut) {
        p.save();
        p.setClipRect(r, Qt::IntersectClip);
    }
    p.drawStaticText(at, *found);
    if (runsOut)
        p.restore();
}

// Attempt and status icons by code and size, drawn once for all cards.
QPixmap Icon(int code, int size)
{
    static QHash<int, QPixmap> cache;
    if (code < 0 || !Utilities)
        return {};
    const int key = code * 1000 + size;
    auto it = cache.find(key);
    if (it == cache.end()) {
        QImage image;
        TUtilities::LoadImageListBitmap(&image, size, size, &Utilities->HJIcons, code);
        it = cache.insert(key, QPixmap::fromImage(image));
    }
    return *it;
}

// The fallback portrait depends only on the first letter of the gender: one 50 x 50 copy per letter.
QPixmap FallbackPortrait(const QString& gender)
{
    static QHash<QString, QPixmap> cache;
    const QString key = gender.left(1);
    auto it = cache.find(key);
    if (it == cache.end()) {
        QImage image;
        if (Utilities)
            Utilities->LoadPortrait(&image, QByteArray(), key);
        else
            image = Pictures::Draw(Pictures::PortraitNeutral, QSize(200, 200));
        it = cache.insert(
            key, QPixmap::fromImage(image.scaled(50, 50, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
    return *it;
}
} // namespace

TListBoxResults::TListBoxResults(QWidget* owner, const std::shared_ptr<t_event_result_guids>& entrant,
    const t_result* stored, CardHost* host)
    : QWidget(owner)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    hide();
    state.Build(entrant, stored);
    // The view joins after the build: a badge that the build finds is shown at rest, without a pop.
    state.SetView(this);
    state.SetHost(host);
    if (state.IsValid())
        Build();
    // Portraits arrive in the background while the official works.
    if (QXData)
        connect(QXData, &TQXData::PortraitChanged, this, [this](const t_member_data* member) {
            if (member && member == state.member.get())
                PortraitChanged();
        });
}

TListBoxResults::~TListBoxResults()
{
    state.SetView(nullptr);
}

TListBoxResults* TListBoxResults::Of(const CardState& state)
{
    return dynamic_cast<TListBoxResults*>(state.View());
}

void TListBoxResults::Build()
{
    resize(InitialWidth, CollapsedHeight);
    SetCardHeight(CollapsedHeight);
    PortraitChanged();
    Relayout();
}

void TListBoxResults::PortraitChanged()
{
    const t_member_data* member = state.member.get();
    if (member && !member->portrait.isNull())
        portrait = QPixmap::fromImage(
            member->portrait.scaled(50, 50, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        portrait = FallbackPortrait(member ? member->gender : QString());
    update();
}

void TListBoxResults::SetChevronBitmap(const QImage& bitmap)
{
    chevron = QPixmap::fromImage(bitmap);
    update();
}

void TListBoxResults::SetCanEdit(bool value)
{
    state.canEdit = value;
    SetCardHeight(CollapsedHeight);
    chevronAngle = 0;
    update();
}

void TListBoxResults::SetPaintIndex(int index)
{
    paintIndex = index;
    update();
}

QColor TListBoxResults::StripeColour() const
{
    return paintIndex % 2 ? QColor(Qt::white) : RowGrey;
}

void TListBoxResults::SetCardHeight(qreal height)
{
    setFixedHeight(qMax(0, qRound(height)));
    update();
}

void TListBoxResults::AttachToList(CardList* list)
{
    if (!list) {
        if (attachedList)
            attachedList->Remove(this);
        attachedList = nullptr;
        hide();
        return;
    }
    list->Add(this);
    attachedList = list;
    SetCardHeight(ResultsShown() ? CollapsedHeight : DenominatedHeight);
    StopExpansion();
    chevronAngle = 0;
    Relayout();
    SetPaintIndex(list->IndexOf(this));
    setVisible(!parked && state.result->nominated && (!state.isHJ || state.InAtCurrentHeight()));
}

void TListBoxResults::SetParked(bool value)
{
    parked = value;
    if (parked) {
        Animate::Stop(showHideItem);
        scaleY = 1;
        hide();
    } else if (attachedList && state.result->nominated && (!state.isHJ || state.InAtCurrentHeight())) {
        scaleY = 1;
        if (height() < CollapsedHeight)
            SetCardHeight(CollapsedHeight);
        show();
    }
}

void TListBoxResults::Relayout()
{
    const Fonts& fonts = CardFonts();
    ageGenderWidth = QFontMetricsF(fonts.bold).horizontalAdvance(state.AgeGenderText()) + 5;
    commentY = TitleY - QFontMetricsF(fonts.comment).height();
    // The chevron sits just left of the "Result" title, but never right of the portrait's edge.
    const qreal w = width() / 3.0;
    const qreal textLeft = w / 2 - QFontMetricsF(fonts.bold).horizontalAdvance(QStringLiteral("Result")) / 2;
    const qreal c = 50 / 2.0 + 10 + 5;
    chevronX = c > textLeft ? 5 - (c - textLeft) : 5;
    update();
}

void TListBoxResults::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Relayout();
}

QRectF TListBoxResults::ChevronRect() const
{
    return { chevronX, 63, 50, 14 };
}
QRectF TListBoxResults::NominateRect() const
{
    return { width() - 55.0, 2, 50, 20 };
}

QRectF TListBoxResults::CommentRect() const
{
    const QFontMetricsF metrics(CardFonts().comment);
    return { 60 + ageGenderWidth + 5, commentY, metrics.horizontalAdvance(state.CommentText()) + 5,
        metrics.height() };
}

QRectF TListBoxResults::OverallRect() const
{
    return { 0, RowY, width() / 3.0, 30 };
}
QRectF TListBoxResults::PlaceRect() const
{
    return { width() / 3.0, RowY, width() / 3.0, 30 };
}

QRectF TListBoxResults::StatusIconRect(int k) const
{
    const qreal w = width() / 3.0;
    return { 2 * w + k * w / 3 + w / 6 - 7.5, RowY + 7.5, 15, 15 };
}

QRectF TListBoxResults::FieldRect(int slot) const
{
    // Each cell is a third of the row below the title row; the label keeps its margins inside it, so a
    // collapsed card leaves it no room at all.
    const qreal cell = width() / 3.0;
    const qreal labelHeight = state.AttemptMode() ? 30 : 22;
    const qreal margin = (55 - labelHeight) / 2;
    const QRectF rect(
        slot * cell + 10, CollapsedHeight + margin, cell - 20, height() - CollapsedHeight - 2 * margin);
    return rect.height() > 0 ? rect : QRectF();
}

QRectF TListBoxResults::NominateTapRect() const
{
    return { width() - 55.0, 0, 55, MinTap };
}

// The portrait and the chevron under it both turn the card open or shut: one area for both.
QRectF TListBoxResults::ToggleTapRect() const
{
    return { 0, 0, 60, TapRowY + 8 };
}

QRectF TListBoxResults::CommentTapRect() const
{
    const QRectF text = CommentRect();
    const qreal h = std::max(text.height(), MinTap);
    const qreal top = std::min(text.center().y() - h / 2, TapRowY - h);
    return { text.x(), top, std::max(text.width(), MinTap), h };
}

QRectF TListBoxResults::OverallTapRect() const
{
    return { 0, TapRowY, width() / 3.0, CollapsedHeight - TapRowY };
}

QRectF TListBoxResults::CRTapRect() const
{
    const QPointF centre = QRectF(BadgeHome(CardBadge::CR), QSizeF(25, 25)).center();
    return { centre.x() - MinTap / 2, centre.y() - MinTap / 2, MinTap, MinTap };
}

QRectF TListBoxResults::StatusAttemptRect(int k) const
{
    const qreal w = width() / 3.0;
    return { 2 * w + k * w / 3, TapRowY, w / 3, CollapsedHeight - TapRowY };
}

QRectF TListBoxResults::FieldCellRect(int slot) const
{
    if (height() <= CollapsedHeight)
        return {};
    const qreal w = width() / 3.0;
    return { slot * w, qreal(CollapsedHeight), w, qreal(height() - CollapsedHeight) };
}

QList<QRect> TListBoxResults::TapAreas() const
{
    QList<QRectF> areas { NominateTapRect() };
    if (!ResultsShown()) {
        areas << PortraitRect();
    } else {
        areas << (state.canEdit ? ToggleTapRect() : PortraitRect()) << CommentTapRect();
        if (state.CRVisible())
            areas << CRTapRect();
        if (!state.AttemptMode())
            areas << OverallTapRect();
        for (int k = 0; k < CardState::SlotCount; ++k) {
            if (!SlotShown(k))
                continue;
            // In attempt mode only an open or marked attempt changes anything when tapped.
            const bool counts = !state.AttemptMode() || state.HJTag(k) >= 0;
            if (state.AttemptMode() && counts)
                areas << StatusAttemptRect(k);
            if (FieldsTakeTaps() && counts)
                areas << FieldCellRect(k);
        }
    }
    QList<QRect> rounded;
    for (const QRectF& area : std::as_const(areas))
        rounded << area.toRect();
    return rounded;
}

QPointF TListBoxResults::BadgeHome(CardBadge badge) const
{
    const qreal pbX = width() - 30.0;
    return { badge == CardBadge::PB ? pbX : pbX - 30, TitleY - 25 };
}

QRectF TListBoxResults::BadgeRect(CardBadge badge) const
{
    return Motion(badge).rect.translated(BadgeHome(badge));
}

bool TListBoxResults::SlotShown(int slot) const
{
    return slot == 1 || !state.SingleResult();
}

bool TListBoxResults::BadgeMoving(CardBadge badge) const
{
    return Motion(badge).moving;
}

bool TListBoxResults::FieldsTakeTaps() const
{
    return gridsEnabled && height() > CollapsedHeight;
}

void TListBoxResults::StopExpansion()
{
    Animate::Stop(aniItemHeight);
    Animate::Stop(aniImageRotate);
}

void TListBoxResults::AnimateHeight(int to, qreal angle)
{
    aniImageRotate
        = Animate::Tween(this, chevronAngle, angle, DefaultDuration, QEasingCurve::Linear, [this](qreal v) {
              chevronAngle = v;
              update();
          });
    aniItemHeight = Animate::Tween(
        this, height(), to, DefaultDuration, QEasingCurve::Linear, [this](qreal v) { SetCardHeight(v); },
        [this] { ItemHeightFinish(); });
}

void TListBoxResults::Toggle()
{
    StopExpansion();
    if (height() <= CollapsedHeight) {
        gridsEnabled = true;
        AnimateHeight(ExpandedHeight, 180);
    } else {
        AnimateHeight(CollapsedHeight, 0);
    }
}

void TListBoxResults::SetExpanded(bool expand, bool animate)
{
    if ((expand && height() == ExpandedHeight) || (!expand && height() == CollapsedHeight))
        return;
    StopExpansion();
    if (expand)
        gridsEnabled = true;
    if (animate) {
        AnimateHeight(expand ? ExpandedHeight : CollapsedHeight, expand ? 180 : 0);
    } else {
        chevronAngle = expand ? 180 : 0;
        SetCardHeight(expand ? ExpandedHeight : CollapsedHeight);
    }
}

bool TListBoxResults::SettleExpansion()
{
    const bool rotated = Animate::Complete(aniImageRotate);
    return Animate::Complete(aniItemHeight) || rotated;
}

void TListBoxResults::ItemHeightFinish()
{
    if (height() < ExpandedHeight - 1)
        gridsEnabled = false;
}

void TListBoxResults::ShowItem()
{
    if (!isHidden() || parked || (state.isHJ && !state.InAtCurrentHeight()) || !state.result->nominated)
        return;
    Animate::Stop(showHideItem);
    chevronAngle = 0;
    if (!state.animateVisibility) {
        scaleY = 1;
        SetCardHeight(CollapsedHeight);
        show();
        return;
    }
    StopExpansion();
    SetCardHeight(0);
    scaleY = 0;
    show();
    showHideItem = Animate::Tween(this, 0, 1, 250, QEasingCurve::Linear, [this](qreal v) {
        scaleY = v;
        SetCardHeight(v * CollapsedHeight);
    });
}

void TListBoxResults::HideItem()
{
    if (isHidden())
        return;
    Animate::Stop(showHideItem);
    if (!state.animateVisibility) {
        hide();
        return;
    }
    StopExpansion();
    const qreal from = height();
    showHideItem = Animate::Tween(
        this, scaleY, 0, 250, QEasingCurve::Linear,
        [this, from](qreal v) {
            scaleY = v;
            SetCardHeight(from * v);
        },
        [this] { hide(); });
}

void TListBoxResults::SwipeRight(Callback callback)
{
    Animate::Stop(itemSwipe);
    pendingSwipeCallBack = std::move(callback);
    itemSwipe = Animate::Tween(
        this, swipeX, width() + 50.0, DefaultDuration, QEasingCurve::InOutSine,
        [this](qreal v) {
            swipeX = v;
            update();
        },
        [this] { SwipeRightFinish(); });
}

void TListBoxResults::SwipeRightFinish()
{
    SetCanEdit(false);
    state.result->nominated = false;
    Callback callback = std::move(pendingSwipeCallBack);
    pendingSwipeCallBack = nullptr;
    if (callback)
        callback(this);
}

void TListBoxResults::ResetSwipe()
{
    Animate::Stop(itemSwipe);
    swipeX = 0;
    update();
}

void TListBoxResults::NominateClick()
{
    if (SwipeRightCallBack)
        SwipeRight(SwipeRightCallBack);
}

void TListBoxResults::CRClick()
{
    CardHost* host = state.Host();
    const bool confirmed = state.CRTapped(host && host->IsNominatedList(attachedList));
    if (!confirmed)
        return;
    QWidget* screen = OverlayParent();
    const QRectF badge = BadgeRect(CardBadge::CR).translated(swipeX, 0);
    const QPoint top = screen->mapFromGlobal(mapToGlobal(QPointF(badge.center().x(), badge.top())).toPoint());
    UtilitiesUi::PlayCelebration(screen, top.x(), top.y());
}

QWidget* TListBoxResults::OverlayParent() const
{
    CardHost* host = state.Host();
    QWidget* screen = host ? host->OverlayParent() : nullptr;
    return screen ? screen : window();
}

void TListBoxResults::CardChanged()
{
    update();
}

void TListBoxResults::HJIndexChanged()
{
    if (state.InAtCurrentHeight())
        ShowItem();
    else
        HideItem();
}

void TListBoxResults::DrawIcon(QPainter& painter, int icon, QPointF centre) const
{
    const int code = ShownIconCode(icon);
    const qreal size = IconSize(icon);
    if (size <= 0)
        return;
    const QRectF place(centre.x() - size / 2, centre.y() - size / 2, size, size);
    // An attempt not yet jumped, or not open yet, still shows where it is.
    if (icon != CardState::OverallIcon && code <= 0) {
        DrawEmptyMark(painter, place, code == 0);
        return;
    }
    const QPixmap picture = Icon(code, 30);
    if (!picture.isNull())
        painter.drawPixmap(place, picture, picture.rect());
}

// An open attempt is a dark blue ring to tap; one that opens only after a failure is a dashed silver one.
void TListBoxResults::DrawEmptyMark(QPainter& painter, const QRectF& rect, bool open)
{
    painter.save();
    const qreal pen = rect.width() >= 20 ? 2 : 1.5;
    painter.setPen(QPen(open ? DarkBlue : Silver, pen, open ? Qt::SolidLine : Qt::DashLine));
    painter.setBrush(open ? QBrush(LightBlue) : QBrush(Qt::NoBrush));
    painter.drawEllipse(rect.adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2));
    painter.restore();
}

void TListBoxResults::PaintBadge(QPainter& painter, CardBadge badge, const QRectF& rect) const
{
    if (!Utilities || rect.width() <= 0 || rect.height() <= 0)
        return;
    const QImage& picture = badge == CardBadge::PB ? Utilities->PB
        : state.isCR() == QLatin1String("YES")     ? Utilities->CR
                                                   : Utilities->notCR;
    painter.drawImage(rect, picture);
}

void TListBoxResults::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const Fonts& fonts = CardFonts();
    const qreal W = width();
    const qreal w = W / 3.0;
    const QColor stripe = StripeColour();

    p.fillRect(rect(), Qt::white);
    p.scale(1, scaleY);
    p.translate(swipeX, 0);
    p.fillRect(QRectF(0, 0, W, height()), stripe);
    if (scaleY <= 0)
        return;
    // Only the rows the paint reaches: the keypad's glow and the badges' pops repaint a strip of the cards
    // under them on every frame, and laying out every text again for it held each typed key. Rows whole
    // across, so that a text running past its place is never cut.
    const QRectF reached = p.transform().inverted().mapRect(QRectF(event->rect()));
    const auto reaches
        = [&reached](qreal top, qreal bottom) { return top < reached.bottom() && bottom > reached.top(); };

    if (reaches(0, TitleY)) {
        p.drawPixmap(PortraitRect(), portrait, portrait.rect());
        p.setPen(DarkBlue);
        p.setFont(fonts.idName);
        DrawLine(p, QRectF(60, 10, W - 60 - 60, 25), Qt::AlignLeft | Qt::AlignVCenter, state.IDNameText());
        p.setFont(fonts.bold);
        DrawLine(
            p, QRectF(60, 35, ageGenderWidth, 25), Qt::AlignLeft | Qt::AlignVCenter, state.AgeGenderText());

        // The nominate button: an arrow pointing right, the way the card slides out.
        const QRectF nominate = NominateRect();
        p.setPen(QPen(DarkBlue, 1));
        p.setBrush(Qt::white);
        p.drawRoundedRect(nominate.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        const QPointF c = nominate.center();
        p.setPen(QPen(DarkBlue, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(c.x() - 8, c.y()), QPointF(c.x() + 7, c.y()));
        p.drawPolyline(QPolygonF(
            { QPointF(c.x() + 2, c.y() - 5), QPointF(c.x() + 7, c.y()), QPointF(c.x() + 2, c.y() + 5) }));
    }

    if (!ResultsShown())
        return;

    p.fillRect(QRectF(0, TitleY, W, 20), LightBlue);
    if (reaches(0, TitleY)) {
        const qreal headerX = 60 + ageGenderWidth + 5;
        p.setPen(DarkBlue);
        p.setFont(fonts.pb);
        DrawLine(p, QRectF(headerX, 10 + 25 - 3, W - headerX, QFontMetricsF(fonts.pb).height()),
            Qt::AlignLeft | Qt::AlignTop, state.CurrentPBText());
        p.setFont(fonts.comment);
        // CommentRect() less its measuring: the text starts at its left and fits its height.
        DrawLine(p, QRectF(headerX, commentY, W - headerX, TitleY - commentY),
            Qt::AlignLeft | Qt::AlignVCenter, state.CommentText());
    }

    const StatusOverlay overlay = state.Overlay();
    // With attempts the status column holds the marks the official taps: a status such as "No Jump" takes
    // the column's title instead of covering them.
    const bool statusInTitle = overlay.visible && state.AttemptMode();
    p.setPen(DarkBlue);
    if (reaches(TitleY, RowY)) {
        p.setFont(fonts.bold);
        DrawLine(p, QRectF(0, TitleY, w, 20), Qt::AlignCenter, QStringLiteral("Result"));
        DrawLine(p, QRectF(w, TitleY, w, 20), Qt::AlignCenter, QStringLiteral("Place"));
        if (statusInTitle) {
            p.setPen(QColor::fromRgba(overlay.colour));
            DrawLine(p, QRectF(2 * w, TitleY, w, 20), Qt::AlignCenter, overlay.text);
            p.setPen(DarkBlue);
        } else {
            DrawLine(p, QRectF(2 * w, TitleY, w, 20), Qt::AlignCenter, QStringLiteral("Status"));
        }
    }

    if (state.canEdit && !chevron.isNull()) {
        const QRectF r = ChevronRect();
        p.save();
        p.translate(r.center());
        p.rotate(chevronAngle);
        // Fitted into its place, keeping the picture's proportions.
        const QSizeF fitted = QSizeF(chevron.size()).scaled(r.size(), Qt::KeepAspectRatio);
        p.drawPixmap(
            QRectF(QPointF(-fitted.width() / 2, -fitted.height() / 2), fitted), chevron, chevron.rect());
        p.restore();
    }

    p.setFont(fonts.value);
    if (state.AttemptMode()) {
        DrawIcon(p, CardState::OverallIcon, QPointF(w / 2, RowY + 15));
    } else if (reaches(RowY, CollapsedHeight)) {
        DrawLine(p, OverallRect(), Qt::AlignCenter, state.ShownOverallText());
    }
    if (state.Place() >= 1 && reaches(RowY, CollapsedHeight))
        DrawLine(p, PlaceRect(), Qt::AlignCenter, QString::number(state.Place()));

    for (int k = 0; k < CardState::SlotCount; ++k) {
        if (!SlotShown(k))
            continue;
        if (state.AttemptMode() && state.HJTag(k) <= 0) {
            DrawEmptyMark(p, StatusIconRect(k), state.HJTag(k) == 0);
            continue;
        }
        const QPixmap icon = Icon(state.StatusTag(k), 15);
        if (!icon.isNull())
            p.drawPixmap(StatusIconRect(k), icon, icon.rect());
    }
    if (overlay.visible && !statusInTitle) {
        const QRectF status(2 * w, RowY, w, 30);
        p.save();
        p.setOpacity(0.9);
        p.fillRect(status, stripe);
        p.restore();
        QFont statusFont = fonts.bold;
        p.setFont(statusFont);
        p.setPen(QColor::fromRgba(overlay.colour));
        DrawLine(p, status, Qt::AlignCenter, overlay.text);
    }

    for (CardBadge badge : { CardBadge::CR, CardBadge::PB }) {
        const bool shown = badge == CardBadge::PB ? state.PBVisible() : state.CRVisible();
        if (shown && !BadgeMoving(badge))
            PaintBadge(p, badge, BadgeRect(badge));
    }

    if (height() <= CollapsedHeight || !reaches(CollapsedHeight, height()))
        return;
    p.setClipRect(QRectF(0, CollapsedHeight, W, height() - CollapsedHeight));
    p.setPen(DarkBlue);
    p.setFont(fonts.value);
    for (int slot = 0; slot < CardState::SlotCount; ++slot) {
        if (!SlotShown(slot))
            continue;
        const qreal cellX = slot * w;
        if (state.AttemptMode()) {
            DrawIcon(p, slot, QPointF(cellX + w / 2, CollapsedHeight + 27.5));
        } else {
            DrawLine(p, QRectF(cellX + 10, CollapsedHeight + 16.5, w - 20, 22), Qt::AlignCenter,
                state.ShownFieldText(slot));
        }
    }
}

void TListBoxResults::mousePressEvent(QMouseEvent* event)
{
    pressed = event->button() == Qt::LeftButton;
    pressedAt = event->position();
}

void TListBoxResults::mouseReleaseEvent(QMouseEvent* event)
{
    if (!pressed || event->button() != Qt::LeftButton)
        return;
    pressed = false;
    if ((event->position() - pressedAt).manhattanLength() <= 12)
        Tap(event->position());
}

void TListBoxResults::Tap(QPointF at)
{
    // A tap faster than the card opens aims at where the card's fields are going: the expansion jumps to
    // its end, so the tap is measured on the open card and not lost in a cell still too small to hold it.
    if (aniItemHeight && aniItemHeight->endValue().toReal() >= ExpandedHeight)
        SettleExpansion();
    const QPointF p(at.x() - swipeX, at.y() / (scaleY > 0 ? scaleY : 1));
    // The trophy's area reaches into the arrow's: where they meet, the trophy wins, so confirming a record
    // never denominates the competitor.
    if (ResultsShown() && state.CRVisible() && CRTapRect().contains(p)) {
        CRClick();
        return;
    }
    if (NominateTapRect().contains(p)) {
        NominateClick();
        return;
    }
    if (PortraitRect().contains(p)) {
        Toggle();
        return;
    }
    if (!ResultsShown())
        return;
    if (state.canEdit && ToggleTapRect().contains(p)) {
        Toggle();
        return;
    }
    if (CommentTapRect().contains(p)) {
        state.CommentTapped();
        return;
    }
    if (OverallTapRect().contains(p)) {
        state.OverallTapped();
        return;
    }
    if (state.AttemptMode())
        for (int k = 0; k < CardState::SlotCount; ++k)
            if (StatusAttemptRect(k).contains(p) || (FieldsTakeTaps() && FieldCellRect(k).contains(p))) {
                state.AttemptClick(k);
                return;
            }
    if (FieldsTakeTaps() && !state.AttemptMode())
        for (int slot = 0; slot < CardState::SlotCount; ++slot)
            if (SlotShown(slot) && FieldCellRect(slot).contains(p)) {
                state.FieldTapped(slot);
                return;
            }
}
