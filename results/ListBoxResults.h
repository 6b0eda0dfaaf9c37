#pragma once
#include "results/CardState.h"
#include "widgets/TapAreas.h"

#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>

class CardList;
class QAbstractAnimation;
class QVariantAnimation;

// One competitor's card on the results screen. It paints its texts, stripes and icons itself instead of
// holding a widget per label, so that a screen of a few hundred cards stays light; taps are hit-tested
// against the same rectangles. The rules live in CardState (`State()`); badge pops are drawn on an overlay
// of the host's screen so they can grow past the card's edge.
class TListBoxResults : public QWidget, public CardView, public TapAreaSource {
    Q_OBJECT
public:
    static constexpr int CollapsedHeight = 110;
    static constexpr int ExpandedHeight = 165;
    static constexpr int DenominatedHeight = 65;
    static constexpr int InitialWidth = 300;

    using Callback = std::function<void(TListBoxResults*)>;

    // Builds the card for the entrant from the store and `stored` (the member's stored result, or null). The
    // card is hidden until it is attached to a list. `owner` becomes its parent.
    TListBoxResults(QWidget* owner, const std::shared_ptr<t_event_result_guids>& entrant,
        const t_result* stored = nullptr, CardHost* host = nullptr);
    ~TListBoxResults() override;

    static TListBoxResults* Of(const CardState& state);

    CardState& State() { return state; }
    const CardState& State() const { return state; }
    bool IsValid() const { return state.IsValid(); }
    void SetHost(CardHost* host) { state.SetHost(host); }

    // Shows the card in the list (or hides it for none), with the height of a nominated or denominated
    // card, and takes its stripe from its position.
    void AttachToList(CardList* list);
    CardList* AttachedList() const { return attachedList; }
    void SetChevronBitmap(const QImage& bitmap);

    int Place() const { return state.Place(); }
    void SetPlace(int value) { state.SetPlace(value); }
    bool canEdit() const { return state.canEdit; }
    void SetCanEdit(bool value);
    void SetComment(const QString& comment) { state.SetComment(comment); }
    int PaintIndex() const { return paintIndex; }
    void SetPaintIndex(int index);
    QColor StripeColour() const;

    // Expansion: the field results (or attempt icons) show below the title row only when expanded.
    void Toggle();
    void SetExpanded(bool expand, bool animate);
    // Ends a running open or close at once; false when none ran.
    bool SettleExpansion();
    bool FieldsTakeTaps() const;
    qreal ChevronAngle() const { return chevronAngle; }

    // Kept out of view by the screen's search: still a nominated row, hidden until it is let back.
    void SetParked(bool value);
    bool Parked() const { return parked; }

    // Show and hide when the current high-jump height changes.
    void ShowItem();
    void HideItem();

    // Denominating by swipe: the content slides out to the right, then the card is neither editable nor
    // nominated and the callback runs. The receiver calls ResetSwipe to put the content back.
    Callback SwipeRightCallBack;
    Callback SwipeLeftCallBack;
    void SwipeRight(Callback callback);
    void SwipeRightFinish();
    void ResetSwipe();
    qreal SwipeOffset() const { return swipeX; }

    // The member's portrait was downloaded or replaced.
    void PortraitChanged();

    // Hit areas, in the card's coordinates while the content is not swiped.
    QRectF PortraitRect() const { return { 5, 5, 50, 50 }; }
    const QPixmap& Portrait() const { return portrait; }
    QRectF ChevronRect() const;
    QRectF NominateRect() const;
    QRectF CommentRect() const;
    QRectF OverallRect() const;
    QRectF PlaceRect() const;
    QRectF StatusIconRect(int k) const;
    QRectF FieldRect(int slot) const;
    QRectF BadgeRect(CardBadge badge) const;
    // Where a finger lands on the painted controls: each at least 40 px each way on a card of a phone's
    // width, reaching past the small picture it belongs to.
    QRectF NominateTapRect() const;
    QRectF ToggleTapRect() const;
    QRectF CommentTapRect() const;
    QRectF OverallTapRect() const;
    QRectF CRTapRect() const;
    // Attempt k's mark in the status column (attempt mode) and the whole cell of slot k in the expanded row
    // (empty while collapsed).
    QRectF StatusAttemptRect(int k) const;
    QRectF FieldCellRect(int slot) const;
    QList<QRect> TapAreas() const override;
    // Whether the slot's label or icon is shown at all (a running or simple high-jump card uses slot 1).
    bool SlotShown(int slot) const;
    // The badge is drawn on the screen's overlay while it pops or hides.
    bool BadgeMoving(CardBadge badge) const;

    void CardChanged() override;
    void BadgeShown(CardBadge badge) override;
    void BadgeHidden(CardBadge badge) override;
    void HJIndexChanged() override;
    void PopIcon(int icon, int fromCode) override;
    // High jump: the code whose picture an icon (CardState::OverallIcon or an attempt) shows, and its size:
    // during a pop the old picture shrinks away and the new one grows back.
    int ShownIconCode(int icon) const;
    qreal IconSize(int icon) const;
    bool IconPopping(int icon) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    friend class BadgeOverlay;
    struct IconMotion {
        QPointer<QAbstractAnimation> animation;
        int shownCode = -1;
        bool swapped = true;
        qreal size = 0;
    };
    struct BadgeMotion {
        QRectF rect { 0, 0, 25, 25 }; // relative to the badge's resting place
        QPointer<QVariantAnimation> animation;
        bool moving = false;
    };

    void Build();
    void Tap(QPointF at);
    void NominateClick();
    void CRClick();
    void ItemHeightFinish();
    void AnimateHeight(int to, qreal angle);
    void SetCardHeight(qreal height);
    void StopExpansion();
    void Relayout();
    void PaintBadge(QPainter& painter, CardBadge badge, const QRectF& rect) const;
    void PopBadge(CardBadge badge, int phase);
    BadgeMotion& Motion(CardBadge badge) { return badge == CardBadge::PB ? pbMotion : crMotion; }
    const BadgeMotion& Motion(CardBadge badge) const { return badge == CardBadge::PB ? pbMotion : crMotion; }
    QPointF BadgeHome(CardBadge badge) const;
    QWidget* OverlayParent() const;
    bool ResultsShown() const { return state.result->nominated; }

    CardState state;
    QPointer<CardList> attachedList;
    QPixmap portrait;
    QPixmap chevron;
    int paintIndex = 0;
    qreal chevronAngle = 0;
    qreal chevronX = 5;
    qreal ageGenderWidth = 0;
    qreal commentY = 45;
    qreal scaleY = 1;
    qreal swipeX = 0;
    bool gridsEnabled = true;
    QPointF pressedAt;
    bool pressed = false;
    bool parked = false;
    Callback pendingSwipeCallBack;
    IconMotion& IconState(int icon) { return iconMotions[static_cast<std::size_t>(icon + 1)]; }
    const IconMotion& IconState(int icon) const { return iconMotions[static_cast<std::size_t>(icon + 1)]; }
    static qreal FullIconSize(int icon) { return icon == CardState::OverallIcon ? 15 : 30; }
    void DrawIcon(QPainter& painter, int icon, QPointF centre) const;
    static void DrawEmptyMark(QPainter& painter, const QRectF& rect, bool open);

    std::array<IconMotion, 1 + CardState::SlotCount> iconMotions;
    BadgeMotion pbMotion;
    BadgeMotion crMotion;
    QPointer<QVariantAnimation> aniItemHeight;
    QPointer<QVariantAnimation> aniImageRotate;
    QPointer<QVariantAnimation> itemSwipe;
    QPointer<QVariantAnimation> showHideItem;
};
