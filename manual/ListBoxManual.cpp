/*
 * Shows one card for entering a member's results by hand and passes what is typed on to `state`,
 * which answers with the texts to show. CardChanged copies the state into the widgets and
 * ItemResize places them by the row's width. eventFilter watches keys and focus of the edits, so
 * that leaving a field settles its value in the state before the optional callbacks report it.
 * Build has to run first, since the other steps work on the widgets it makes. The two badges have
 * their own animations, which the destructor stops.
 */
#include "manual/ListBoxManual.h"

#include "manual/FixedShapeEdit.h"
#include "model/DataForm.h"
#include "model/UtilitiesForm.h"
#include "model/ui/UtilitiesUi.h"
#include "widgets/Animate.h"
#include "widgets/TouchButtons.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVariantAnimation>

namespace {
const QColor DarkBlue(0x15, 0x63, 0x9C);
const QColor LightBlue(0xBE, 0xE0, 0xEA);
const QColor RowGrey(0xF3, 0xF3, 0xF3);
// Every box in the row is at least a finger's height.
constexpr int FingerHeight = 44;
constexpr int MemberHeight = 100;
constexpr int TitleHeight = 20;
constexpr int ExtrasY = 52;
constexpr int ExtrasHeight = FingerHeight;
constexpr int BadgeSize = 30;

QFont PixelFont(qreal pixels, bool bold = false)
{
    QFont font;
    font.setPixelSize(qRound(pixels));
    font.setBold(bold);
    return font;
}

void Paint(QWidget* control, const QFont& font)
{
    control->setFont(font);
    QPalette palette = control->palette();
    palette.setColor(QPalette::WindowText, DarkBlue);
    palette.setColor(QPalette::Text, DarkBlue);
    palette.setColor(QPalette::ButtonText, DarkBlue);
    control->setPalette(palette);
}

QLabel* Label(QWidget* parent, const QString& text, const QFont& font, Qt::Alignment alignment)
{
    auto* label = new QLabel(text, parent);
    Paint(label, font);
    label->setAlignment(alignment);
    return label;
}

// The height of a result edit in the row's font, which sizes the row.
int ResultEditHeight()
{
    static const int height = [] {
        QLineEdit probe;
        return std::max(probe.sizeHint().height(), FingerHeight);
    }();
    return height;
}
} // namespace

// A badge picture that fills its rectangle; the CR badge takes taps.
class ManualBadge : public QWidget {
public:
    // The picture comes from a function called at every paint, so an update() is enough to switch
    // it. Until TakeTaps is called, mouse events pass through to whatever lies beneath.
    ManualBadge(QWidget* parent, std::function<QImage()> picture)
        : QWidget(parent)
        , picture(std::move(picture))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }
    std::function<void()> clicked;

    void TakeTaps(std::function<void()> onClick)
    {
        clicked = std::move(onClick);
        setAttribute(Qt::WA_TransparentForMouseEvents, false);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(rect()), picture());
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (clicked && rect().contains(event->position().toPoint()))
            clicked();
    }

private:
    std::function<QImage()> picture;
};

// `state` is built before the body runs because Build asks it for the number of results. The row
// becomes its view only when the widgets exist, and CardChanged then fills them before ItemResize
// measures their texts.
TListBoxManual::TListBoxManual(QWidget* owner, std::shared_ptr<t_event_data> event, const QString& heatName)
    : QWidget(owner)
    , state(std::move(event), heatName)
{
    // Qt then skips clearing the background, so paintEvent has to cover the whole rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    Build();
    state.SetView(this);
    if (QXData)
        connect(QXData, &TQXData::PortraitChanged, this, [this](const t_member_data* member) {
            if (member && member == state.Member().get())
                PortraitChanged();
        });
    resize(owner && owner->width() > 0 ? owner->width() : 400, RowHeight());
    setFixedHeight(RowHeight());
    CardChanged();
    ItemResize();
}

TListBoxManual::~TListBoxManual()
{
    // Detached first, so the state cannot call back into a row being destroyed; running pops are
    // stopped because their steps capture `this`.
    state.SetView(nullptr);
    for (auto& pop : badgePops)
        Animate::Stop(pop);
}

int TListBoxManual::RowHeight()
{
    return MemberHeight + ResultEditHeight() + 5 + TitleHeight;
}

void TListBoxManual::Build()
{
    portrait = new QLabel(this);
    portrait->setAlignment(Qt::AlignCenter);

    editID = new QLineEdit(this);
    editID->setObjectName(QStringLiteral("EditID"));
    Paint(editID, PixelFont(15, true));
    editID->installEventFilter(this);
    connect(editID, &QLineEdit::textEdited, this, &TListBoxManual::IDTyped);

    labelIDExtras = Label(this, QString(), PixelFont(12, true), Qt::AlignLeft | Qt::AlignVCenter);
    labelComment = Label(this, QStringLiteral("Order#:"), PixelFont(12), Qt::AlignLeft | Qt::AlignVCenter);
    editComment = new QLineEdit(this);
    editComment->setObjectName(QStringLiteral("EditComment"));
    Paint(editComment, PixelFont(12));
    editComment->setFocusPolicy(Qt::ClickFocus);
    editComment->installEventFilter(this);
    connect(
        editComment, &QLineEdit::textEdited, this, [this](const QString& text) { state.CommentTyped(text); });
    labelCurrentPB = Label(this, QString(), PixelFont(12), Qt::AlignLeft | Qt::AlignVCenter);

    pbBadge = new ManualBadge(this, [] { return Utilities ? Utilities->PB : QImage(); });
    crBadge = new ManualBadge(this, [this] {
        if (!Utilities)
            return QImage();
        return state.isCR() == QLatin1String("YES") ? Utilities->CR : Utilities->notCR;
    });
    crBadge->TakeTaps([this] { CRClick(); });

    labelResultTitle = Label(this, QStringLiteral("Result"), PixelFont(12, true), Qt::AlignCenter);
    labelPlaceTitle = Label(this, QStringLiteral("Place"), PixelFont(12, true), Qt::AlignCenter);
    labelStatusTitle = Label(this, QStringLiteral("Status"), PixelFont(12, true), Qt::AlignCenter);

    for (int i = 0; i < state.ResultCount(); ++i) {
        auto* edit = new FixedShapeEdit(state.MinutesSeconds(), this);
        edit->setObjectName(QStringLiteral("EditResult%1").arg(i + 1));
        Paint(edit, PixelFont(15));
        edit->setAlignment(Qt::AlignCenter);
        edit->installEventFilter(this);
        // The state may answer with a different text. SetShapedText does not emit Typed(), so this
        // does not loop, and it leaves the entry under way alone when the text is the same.
        connect(edit, &FixedShapeEdit::Typed, this, [this, i](const QString& text) {
            const QString shaped = state.ResultTyped(i, text);
            editResults[i]->SetShapedText(shaped);
        });
        editResults[i] = edit;
    }
    labelPlace = Label(this, QString(), PixelFont(15), Qt::AlignCenter);
    statusBox = new QComboBox(this);
    statusBox->setObjectName(QStringLiteral("Status"));
    UseFingerRows(statusBox);
    Paint(statusBox, PixelFont(12));
    statusBox->addItems(ManualRowState::StatusItems());
    statusBox->setFocusPolicy(Qt::ClickFocus);
    // activated() reports choices by the user only, so setCurrentIndex() in CardChanged is not
    // taken for one.
    connect(statusBox, &QComboBox::activated, this,
        [this](int index) { state.StatusChosen(statusBox->itemText(index)); });

    // Tab, Enter and Esc move between the row's edits: only the row decides where the focus goes.
    setFocusPolicy(Qt::NoFocus);
    ShowPortrait();
}

FixedShapeEdit* TListBoxManual::EditResult(int i) const
{
    return i >= 0 && i < ManualRowState::MaxResults ? editResults[i] : nullptr;
}

QWidget* TListBoxManual::PBBadge() const
{
    return pbBadge;
}

QWidget* TListBoxManual::CRBadge() const
{
    return crBadge;
}

void TListBoxManual::SetListIndex(int index)
{
    listIndex = index;
    update();
}

// PB sits at the right edge and CR one badge to its left: in a row 400 wide they start at x 370
// and 340, both at y 52 + (44 - 30) / 2 = 59.
QRect TListBoxManual::BadgeHome(CardBadge badge) const
{
    const int right = width() - (badge == CardBadge::PB ? 0 : BadgeSize);
    return { right - BadgeSize, ExtrasY + (ExtrasHeight - BadgeSize) / 2, BadgeSize, BadgeSize };
}

void TListBoxManual::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ItemResize();
}

void TListBoxManual::ItemResize()
{
    const int W = width();
    portrait->setGeometry(0, 5, 50, 50);
    editID->setGeometry(55, 5, std::max(0, W - 60), FingerHeight);

    labelIDExtras->setGeometry(55, ExtrasY, 30, ExtrasHeight);
    UtilitiesUi::FitText(labelIDExtras, true, true);
    const QFontMetrics commentMetrics(labelComment->font());
    const int commentWidth = commentMetrics.horizontalAdvance(labelComment->text()) + 5;
    labelComment->setGeometry(90, ExtrasY, commentWidth, ExtrasHeight);
    editComment->setGeometry(labelComment->geometry().right() + 1 + 5, ExtrasY, 75, ExtrasHeight);
    const QFontMetrics pbMetrics(labelCurrentPB->font());
    const int pbX = editComment->geometry().right() + 1 + 10;
    // The text ends where the CR badge begins, whether or not the badges are visible, so a badge
    // at rest does not cover it.
    const int pbRoom = BadgeHome(CardBadge::CR).left() - pbX;
    labelCurrentPB->setGeometry(pbX, ExtrasY,
        std::max(0, std::min(pbRoom, pbMetrics.horizontalAdvance(labelCurrentPB->text()) + 2)), ExtrasHeight);
    // A badge in mid-pop is left to PopBadge, which reads BadgeHome at each step and ends there.
    for (CardBadge badge : { CardBadge::PB, CardBadge::CR })
        if (!badgePops[badge == CardBadge::PB ? 0 : 1])
            Badge(badge)->setGeometry(BadgeHome(badge));

    // The lower row is divided into 20 units: 12 for a single result or 4 for each of several,
    // then 4 for place and 4 for status. At width 400 a unit is 19.75, so three results start at
    // 7, 86 and 165, each 67 wide, with place at 242 and status at 321.
    const double u = (W - 5) / 20.0;
    const int count = state.ResultCount();
    const double resultWidth = count == 1 ? 12 * u : 4 * u;
    const int editHeight = ResultEditHeight();
    const int resultsY = MemberHeight + TitleHeight;
    // Integer division of the spare 5 gives 2, so the edits start at 100 + 20 + 2 = 122.
    const int editY = resultsY + (editHeight + 5 - editHeight) / 2;
    for (int i = 0; i < count; ++i) {
        const int x = qRound(i * resultWidth) + 7;
        editResults[i]->setGeometry(x, editY, std::max(0, qRound(resultWidth) - 12), editHeight);
    }
    const double placeX = count * resultWidth;
    labelPlace->setGeometry(qRound(placeX) + 5, editY, std::max(0, qRound(4 * u) - 10), editHeight);
    statusBox->setGeometry(qRound(placeX + 4 * u) + 5, editY, std::max(0, qRound(4 * u) - 10), editHeight);

    // One title spans all result edits: at width 400 with three of them it is 225 wide and ends at
    // 232, level with the last edit.
    labelResultTitle->setGeometry(
        7, MemberHeight, std::max(0, qRound(count * resultWidth) - 12), TitleHeight);
    labelPlaceTitle->setGeometry(labelPlace->x(), MemberHeight, labelPlace->width(), TitleHeight);
    labelStatusTitle->setGeometry(statusBox->x(), MemberHeight, statusBox->width(), TitleHeight);
    for (QLabel* title : { labelResultTitle, labelPlaceTitle, labelStatusTitle })
        UtilitiesUi::FitText(title, true, true);
    update();
}

void TListBoxManual::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), listIndex % 2 ? QColor(Qt::white) : RowGrey);
    painter.fillRect(QRect(0, MemberHeight, width(), TitleHeight), LightBlue);
}

// Takes the state over into the widgets and can be called repeatedly. The ID edit is left out;
// IDTyped and IDExit set it.
void TListBoxManual::CardChanged()
{
    for (int i = 0; i < state.ResultCount(); ++i)
        editResults[i]->SetShapedText(state.ResultText(i));
    const int statusIndex
        = statusBox->findText(state.CurrentStatus(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    // A status that is not in the list gives -1 and leaves the box as it is.
    if (statusIndex >= 0 && statusIndex != statusBox->currentIndex())
        statusBox->setCurrentIndex(statusIndex);
    // Setting the same text again would move the caret while the user types.
    if (editComment->text() != state.Comment())
        editComment->setText(state.Comment());
    labelPlace->setText(state.Place() > 0 ? QString::number(state.Place()) : QString());
    if (labelIDExtras->text() != state.IDExtrasText()) {
        labelIDExtras->setFont(PixelFont(12, true));
        labelIDExtras->setText(state.IDExtrasText());
        UtilitiesUi::FitText(labelIDExtras, true, true);
    }
    if (labelCurrentPB->text() != state.CurrentPBText()) {
        labelCurrentPB->setText(state.CurrentPBText());
        ItemResize();
    }
    if (portraitMember != state.Member().get())
        ShowPortrait();
    crBadge->update();
}

bool TListBoxManual::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == editID) {
        if (type == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            const int code = key->key();
            // Consumed, because IDKeyDown moves the focus itself and Qt would otherwise also act
            // on the key.
            if (code == Qt::Key_Return || code == Qt::Key_Enter || code == Qt::Key_Tab) {
                IDKeyDown(key);
                return true;
            }
            // The key still goes on to the edit, and the completion flag is set before
            // textEdited() brings IDTyped.
            IDKeyDown(key);
        } else if (type == QEvent::FocusIn) {
            if (OnEditEnter)
                OnEditEnter(this, editID, ManualRowState::MemberField);
        } else if (type == QEvent::FocusOut) {
            IDExit();
        }
        return false;
    }
    if (watched == editComment) {
        if (type == QEvent::FocusIn && OnEditEnter)
            OnEditEnter(this, editComment, ManualRowState::CommentField);
        return false;
    }
    for (int i = 0; i < state.ResultCount(); ++i) {
        if (watched != editResults[i])
            continue;
        if (type == QEvent::KeyPress)
            return ResultKeyDown(i, static_cast<QKeyEvent*>(event));
        if (type == QEvent::FocusIn && OnEditEnter)
            OnEditEnter(this, editResults[i], i + 1);
        else if (type == QEvent::FocusOut)
            ResultExit();
        return false;
    }
    return QWidget::eventFilter(watched, event);
}

void TListBoxManual::IDKeyDown(QKeyEvent* key)
{
    const QString text = key->text();
    const QChar c = text.size() == 1 ? text.front() : QChar();
    const bool letterOrDigit = (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
        || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
        || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
    // Completion stays allowed after a single ASCII letter or digit only. Backspace and other
    // control keys block it, so that text just deleted is not completed again.
    state.SetCompletionBlocked(!letterOrDigit);
    const int code = key->key();
    if (code == Qt::Key_Return || code == Qt::Key_Enter) {
        editID->deselect();
        // Losing the focus runs IDExit through eventFilter at once, so the member is settled
        // before OnNext is called.
        editID->clearFocus();
        if (OnNext)
            OnNext(this);
    } else if (code == Qt::Key_Tab) {
        editID->deselect();
        editID->clearFocus();
        editResults[0]->setFocus(Qt::TabFocusReason);
    }
}

void TListBoxManual::IDTyped(const QString& text)
{
    const MemberCompletion completion = state.MemberTyped(text, editID->cursorPosition());
    if (completion.text != text) {
        // setText() from code does not emit textEdited(), so this does not re-enter; it also drops
        // the selection, which is therefore set afterwards.
        editID->setText(completion.text);
        editID->setSelection(completion.selectionStart, completion.selectionLength);
    }
    if (OnMemberChanged)
        OnMemberChanged(this, false);
}

void TListBoxManual::IDExit()
{
    const QString display = state.MemberLeft();
    if (editID->text() != display)
        editID->setText(display);
    if (OnMemberChanged)
        OnMemberChanged(this, true);
}

// The four keys move to the next result edit, and from the last one on to OnNext: with three
// results, edits 0 and 1 hand over to 1 and 2, and edit 2 ends the row. clearFocus() comes first
// so that ResultExit has run by then. Other keys return false and reach the edit.
bool TListBoxManual::ResultKeyDown(int edit, QKeyEvent* key)
{
    const int code = key->key();
    if (code != Qt::Key_Tab && code != Qt::Key_Return && code != Qt::Key_Enter && code != Qt::Key_Escape)
        return false;
    editResults[edit]->clearFocus();
    if (edit + 1 < state.ResultCount())
        editResults[edit + 1]->setFocus(Qt::TabFocusReason);
    else if (OnNext)
        OnNext(this);
    return true;
}

void TListBoxManual::ResultExit()
{
    state.ResultLeft();
    if (OnResultExit)
        OnResultExit(this);
}

void TListBoxManual::CRClick()
{
    if (!state.CRTapped())
        return;
    QWidget* screen = window();
    const QRect badge = crBadge->geometry();
    // The badge's geometry is relative to the row, while the celebration plays in the window, so
    // its top centre is converted.
    const QPoint top = mapTo(screen, QPoint(badge.center().x(), badge.top()));
    UtilitiesUi::PlayCelebration(screen, top.x(), top.y());
}

// Forces the picture to be drawn again for the same member, which CardChanged would skip because
// the pointer has not changed.
void TListBoxManual::PortraitChanged()
{
    portraitMember = nullptr;
    ShowPortrait();
}

void TListBoxManual::ShowPortrait()
{
    const t_member_data* member = state.Member().get();
    portraitMember = member;
    if (!Utilities)
        return;
    QImage image;
    Utilities->SetPortraitFromBitmap(&image, &member->portrait, member->gender);
    portrait->setPixmap(
        QPixmap::fromImage(image.scaled(50, 50, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void TListBoxManual::BadgeShown(CardBadge badge)
{
    Badge(badge)->setGeometry(BadgeHome(badge));
    Badge(badge)->show();
    Badge(badge)->raise();
    PopBadge(badge, 0);
}

void TListBoxManual::BadgeHidden(CardBadge badge)
{
    // Stopped first, or the next step would move the badge and the end of phase 0 would start
    // phase 1.
    Animate::Stop(badgePops[badge == CardBadge::PB ? 0 : 1]);
    Badge(badge)->hide();
    Badge(badge)->setGeometry(BadgeHome(badge));
}

// Phase 0 grows the badge from nothing at the middle of its lower edge to twice its size above it; phase
// 1 settles it back into its place. Both move the margins of its box, as a layout would.
void TListBoxManual::PopBadge(CardBadge badge, int phase)
{
    QPointer<QVariantAnimation>& pop = badgePops[badge == CardBadge::PB ? 0 : 1];
    Animate::Stop(pop);
    auto step = [this, badge, phase](qreal t) {
        const QRect home = BadgeHome(badge);
        const qreal half = home.width() / 2.0;
        // `side` moves both vertical edges and `top` the upper one, while the lower edge stays
        // put. For a 30 pixel badge, phase 0 runs side from 15 to -15 and top from 30 to -30, so
        // the size goes from 0 to 60 by 60; phase 1 brings both back to 0.
        const qreal side = phase == 0 ? half - 2 * half * t : -half + half * t;
        const qreal top
            = phase == 0 ? home.height() - 2 * home.height() * t : -home.height() + home.height() * t;
        Badge(badge)->setGeometry(
            QRectF(home.left() + side, home.top() + top, home.width() - 2 * side, home.height() - top)
                .toRect());
    };
    auto done = [this, badge, phase] {
        // Cleared before phase 1 so that its Stop() does not act on the animation whose end is
        // being handled, and so that ItemResize places the badge again.
        badgePops[badge == CardBadge::PB ? 0 : 1] = nullptr;
        if (phase == 0)
            PopBadge(badge, 1);
        else
            Badge(badge)->setGeometry(BadgeHome(badge));
    };
    // Fast then slow on the way up, slow then fast on the way down, so the badge lingers at its
    // largest.
    pop = Animate::Tween(
        this, 0, 1, 500, phase == 0 ? QEasingCurve::OutQuint : QEasingCurve::InQuint, step, done);
}
