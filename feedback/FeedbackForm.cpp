/*
 * Builds the feedback form's widgets in code and connects them to a FeedbackState, which holds the
 * rating and carries out the sending. A click on a thumb sets the rating and redraws both thumbs;
 * Send passes the comment on and closes the form unless a rating is missing. While it is shown,
 * the form listens to the virtual keyboard and works out the page's shift from the keyboard's
 * bounds and from the caret and scroll positions recorded at the last text change. ShowForm resets
 * rating, comment and shift before each showing.
 */
#include "feedback/FeedbackForm.h"

#include "model/ui/UtilitiesUi.h"
#include "platform/VirtualKeyboard.h"
#include "widgets/ModalPanel.h"
#include "widgets/ScreenNavigation.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

TFeedback* Feedback = nullptr;

namespace {
const QColor DarkBlue(0x15, 0x63, 0x9C);
constexpr qreal DimmedThumb = 0.25;

// A thumb drawn in dark blue, pointing up or (turned over) down.
QIcon ThumbIcon(int size, bool up)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Moving the origin to the far corner and then turning by 180 degrees maps a point (x, y) to
    // (size - x, size - y), so the turned thumb stays inside the image. The move must come first:
    // the rotation alone would put the drawing outside.
    if (!up) {
        p.translate(size, size);
        p.rotate(180);
    }
    // The shape is laid out on a grid of 16 units. At size 96 a unit is 6 pixels, so the rectangle
    // beside the hand, from unit 1 to unit 4, spans pixels 6 to 24.
    const qreal u = size / 16.0;
    p.setPen(Qt::NoPen);
    p.setBrush(DarkBlue);
    p.drawRoundedRect(QRectF(1 * u, 7 * u, 3 * u, 8 * u), u, u);
    QPainterPath hand;
    hand.moveTo(5 * u, 7.5 * u);
    hand.lineTo(8 * u, 2 * u);
    hand.quadTo(10 * u, 1 * u, 10 * u, 3.5 * u);
    hand.lineTo(9.5 * u, 6 * u);
    hand.lineTo(14 * u, 6 * u);
    hand.quadTo(15.5 * u, 6.5 * u, 15 * u, 8 * u);
    hand.lineTo(13.5 * u, 14 * u);
    hand.quadTo(13 * u, 15 * u, 12 * u, 15 * u);
    hand.lineTo(5 * u, 15 * u);
    hand.closeSubpath();
    p.drawPath(hand);
    return QIcon(QPixmap::fromImage(image));
}

// Hands the opacity effect back through the reference so that ShowRating can dim the thumb later.
// The button owns the effect, so that pointer is valid only as long as the button lives.
QPushButton* NewThumb(QWidget* parent, const char* name, bool up, QGraphicsOpacityEffect*& opacity)
{
    auto* thumb = new QPushButton(parent);
    thumb->setObjectName(QLatin1String(name));
    thumb->setFlat(true);
    thumb->setFocusPolicy(Qt::NoFocus);
    thumb->setStyleSheet(QStringLiteral("border: none;"));
    thumb->setIcon(ThumbIcon(96, up));
    thumb->setIconSize(QSize(96, 96));
    thumb->setFixedSize(110, 110);
    opacity = new QGraphicsOpacityEffect(thumb);
    thumb->setGraphicsEffect(opacity);
    return thumb;
}

QLabel* NewText(QWidget* parent, const char* name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignCenter);
    // The width comes from the form, so a fitted text is measured against it and not against itself.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

// Never below 1 point: a fitted size can shrink towards 0.
void SetPointSize(QLabel* label, qreal size)
{
    UtilitiesUi::SetFontSize(label, qMax<qreal>(1, size));
}
// 11 px, the smallest text that is read at arm's length.
constexpr qreal SmallestReadablePoints = 8.25;

// Fits the text to the form's width from the size given; where that would leave it too small to read, it
// keeps the smallest readable size and wraps onto another line instead.
void FitReadable(QLabel* label, qreal size)
{
    // Undoes an earlier call first: without this, a label once wrapped at the smallest size would
    // stay so after the form has grown wide enough for one line.
    label->setWordWrap(false);
    SetPointSize(label, size);
    UtilitiesUi::FitTextToWidth(label);
    // A text that fits only at 7 points is set to 8.25 and wrapped; one that fits at 9 keeps its
    // single line.
    if (label->font().pointSizeF() < SmallestReadablePoints) {
        SetPointSize(label, SmallestReadablePoints);
        label->setWordWrap(true);
    }
}
} // namespace

TFeedback::TFeedback(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Feedback"));
    setWindowTitle(QStringLiteral("Feedback"));
#if defined(Q_OS_WIN)
    setWindowFlag(Qt::FramelessWindowHint);
#endif
    // Kept so that ShowForm can make the form a window again with the same flags after it has been
    // a child widget.
    ownWindowFlags = windowFlags();
    resize(FormSize);
    setAutoFillBackground(true);
    QPalette fill = palette();
    fill.setColor(QPalette::Window, QColor(0xBE, 0xE0, 0xEA));
    setPalette(fill);

    auto* form = new QVBoxLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    LayoutPageOffset = new QWidget(this);
    LayoutPageOffset->setObjectName(QStringLiteral("LayoutPageOffset"));
    auto* page = new QVBoxLayout(LayoutPageOffset);
    page->setContentsMargins(20, 30, 20, 10);
    page->setSpacing(16);
    LabelTitle = NewText(LayoutPageOffset, "LabelTitle", QStringLiteral("Your feedback is important to us"));
    LabelThumbs = NewText(LayoutPageOffset, "LabelThumbs", QStringLiteral("Let us know what you think:"));
    ThumbsUp = NewThumb(LayoutPageOffset, "ThumbsUp", true, thumbsUpOpacity);
    ThumbsDown = NewThumb(LayoutPageOffset, "ThumbsDown", false, thumbsDownOpacity);
    auto* thumbs = new QHBoxLayout;
    thumbs->addStretch(1);
    thumbs->addWidget(ThumbsUp);
    thumbs->addSpacing(30);
    thumbs->addWidget(ThumbsDown);
    thumbs->addStretch(1);
    LabelFeedback = NewText(
        LayoutPageOffset, "LabelFeedback", QStringLiteral("Any specific feedback you would like to give?"));
    auto* frame = new QWidget(LayoutPageOffset);
    frame->setObjectName(QStringLiteral("MemoFrame"));
    frame->setAttribute(Qt::WA_StyledBackground);
    // The frame serves as the memo's border: its layout leaves 3 pixels free on each side, where
    // the blue background shows around the white box.
    frame->setStyleSheet(QStringLiteral("#MemoFrame { background: #15639C; border-radius: 6px; }"));
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(3, 3, 3, 3);
    MemoFeedback = new QPlainTextEdit(frame);
    MemoFeedback->setObjectName(QStringLiteral("MemoFeedback"));
    MemoFeedback->setStyleSheet(QStringLiteral("background: white; border: none; font-size: 15px;"));
    frameLayout->addWidget(MemoFeedback);
    page->addWidget(LabelTitle);
    page->addWidget(LabelThumbs);
    page->addLayout(thumbs);
    page->addWidget(LabelFeedback);
    page->addWidget(frame, 1);
    form->addWidget(LayoutPageOffset, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(20, 10, 20, 20);
    buttons->setSpacing(20);
    const QString buttonStyle
        = QStringLiteral("QPushButton { background: #15639C; color: white; border: none; "
                         "border-radius: 8px; font-size: 17px; padding: 12px; }"
                         "QPushButton:disabled { background: #8AAFCB; }");
    ButtonRemindLater = new QPushButton(QStringLiteral("Remind Me Later"), this);
    ButtonRemindLater->setObjectName(QStringLiteral("ButtonRemindLater"));
    ButtonSend = new QPushButton(QStringLiteral("Send"), this);
    ButtonSend->setObjectName(QStringLiteral("ButtonSend"));
    // The equal stretch makes both buttons equally wide whatever the length of their texts.
    for (QPushButton* button : { ButtonRemindLater, ButtonSend }) {
        button->setStyleSheet(buttonStyle);
        buttons->addWidget(button, 1);
    }
    form->addLayout(buttons);

    TimerUpdateKeyboardOffset = new QTimer(this);
    TimerUpdateKeyboardOffset->setObjectName(QStringLiteral("TimerUpdateKeyboardOffset"));
    // A text change starts this timer instead of shifting the page at once, so the shift is worked
    // out after the change has been handled. Starting it again while it runs restarts it, so
    // changes in quick succession lead to one adjustment.
    TimerUpdateKeyboardOffset->setInterval(1);
    TimerUpdateKeyboardOffset->setSingleShot(true);

    connect(ThumbsUp, &QPushButton::clicked, this, &TFeedback::ThumbsUpClick);
    connect(ThumbsDown, &QPushButton::clicked, this, &TFeedback::ThumbsDownClick);
    connect(ButtonSend, &QPushButton::clicked, this, &TFeedback::ButtonSendClick);
    connect(ButtonRemindLater, &QPushButton::clicked, this, &TFeedback::ButtonRemindLaterClick);
    connect(MemoFeedback, &QPlainTextEdit::textChanged, this, &TFeedback::MemoFeedbackChangeTracking);
    connect(TimerUpdateKeyboardOffset, &QTimer::timeout, this, &TFeedback::TimerUpdateKeyboardOffsetTimer);

    // A null rectangle is not valid, which tells MemoFeedbackChangeTracking that no keyboard
    // bounds have been stored yet and keeps it from starting the timer.
    keyboardBounds = QRect();
    UtilitiesUi::ApplyLabelTheme(this);
}

void TFeedback::ShowForm()
{
    FormShow();
    // Set before the form is shown, because a change of modality on a visible window takes effect
    // only after it is hidden and shown again.
    setWindowModality(Qt::ApplicationModal);
    // The callbacks hold this form. The hide event ends the listening, so it has to be set up anew
    // at each showing.
    VirtualKeyboard::Listen({ [this](const QRect& bounds) { FormVirtualKeyboardShown(bounds); },
        [this] { FormVirtualKeyboardHidden(); } });
    // Over the screen in view, dimmed behind the form; with no screen shown, a window of its own.
    if (QWidget* screen = ScreenNavigation::CurrentScreen()) {
        ModalPanel::Show(this, screen, FormSize);
        return;
    }
    // A form that was last a child of another widget would not appear on its own: it is detached,
    // and gets back its window flags and its full size.
    if (!isWindow()) {
        setParent(nullptr, ownWindowFlags);
        resize(FormSize);
    }
    show();
    raise();
    activateWindow();
}

void TFeedback::FormShow()
{
    // Prepares the form for a new entry and is run before it becomes visible, so that the rating
    // and comment of the last showing are not seen.
    ButtonSend->setEnabled(true);
    ButtonRemindLater->setEnabled(true);
    MemoFeedback->clear();
    state.rating = FeedbackState::NoRating;
    ShowRating();
    SetPageShift(0);
    FormResize();
}

void TFeedback::FormResize()
{
    // The labels are measured against their widths, so pending layout changes are applied first:
    // the outer layout, which sizes the page, then the page's own, which sizes the labels.
    layout()->activate();
    LayoutPageOffset->layout()->activate();
    FitReadable(LabelTitle, 24);
    // Each label starts 4 points below the size the one above ended with, so the order of the
    // calls matters. A title that fits at 24 gives 20 and then at most 16. A title shrunk to 12
    // gives 8, which is raised to 8.25, and the last label, starting at 4.25, is raised to 8.25 as
    // well.
    FitReadable(LabelThumbs, LabelTitle->font().pointSizeF() - 4);
    FitReadable(LabelFeedback, LabelThumbs->font().pointSizeF() - 4);
}

void TFeedback::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FormResize();
}

void TFeedback::hideEvent(QHideEvent* event)
{
    VirtualKeyboard::StopListening();
    QWidget::hideEvent(event);
}

void TFeedback::ShowRating()
{
    // Without a rating both thumbs are dimmed; otherwise only the chosen one is drawn in full.
    thumbsUpOpacity->setOpacity(state.rating == FeedbackState::ThumbsUp ? 1 : DimmedThumb);
    thumbsDownOpacity->setOpacity(state.rating == FeedbackState::ThumbsDown ? 1 : DimmedThumb);
}

void TFeedback::ThumbsUpClick()
{
    state.rating = FeedbackState::ThumbsUp;
    ShowRating();
}

void TFeedback::ThumbsDownClick()
{
    state.rating = FeedbackState::ThumbsDown;
    ShowRating();
}

void TFeedback::ButtonSendClick()
{
    // The post waits with the event loop running: no second send meanwhile.
    ButtonSend->setEnabled(false);
    ButtonRemindLater->setEnabled(false);
    const FeedbackState::SendOutcome outcome = state.Send(MemoFeedback->toPlainText());
    ButtonSend->setEnabled(true);
    ButtonRemindLater->setEnabled(true);
    // Only a missing rating keeps the form open, with its comment, for another try. Sent and
    // NoWorkingDay both close it.
    if (outcome != FeedbackState::SendOutcome::NeedsRating)
        close();
}

void TFeedback::ButtonRemindLaterClick()
{
    state.RemindLater();
    close();
}

void TFeedback::FormVirtualKeyboardShown(const QRect& bounds)
{
    if (MemoFeedback->hasFocus())
        AdjustForKeyboard(bounds);
    else
        SetPageShift(0);
}

void TFeedback::FormVirtualKeyboardHidden()
{
    // Only a focus inside this form is cleared, so a field elsewhere in the application keeps its
    // own.
    if (QWidget* focus = QApplication::focusWidget(); focus && isAncestorOf(focus))
        focus->clearFocus();
    SetPageShift(0);
}

void TFeedback::AdjustForKeyboard(const QRect& bounds)
{
    keyboardBounds = bounds;
    // The memo's place is taken in the form's coordinates as it lies now, with the present shift
    // already in it; PageShift allows for that.
    const QRect box(MemoFeedback->mapTo(this, QPoint(0, 0)), MemoFeedback->size());
    // The scroll value added when the caret was recorded is taken off again, which leaves the
    // caret's bottom within the visible part of the memo; 50 pixels are added as room below it.
    // With the box at 400, a recorded caret of 120 and a scroll value of 30, the result is 400 +
    // 90 + 50 = 540.
    const int caretBottom = box.top() + (caretPosition - scrollPosition) + 50;
    SetPageShift(FeedbackState::PageShift(box, caretBottom, bounds, pageShift));
}

void TFeedback::MemoFeedbackChangeTracking()
{
    // Caret and scroll position are recorded together, as AdjustForKeyboard uses only their
    // difference.
    caretPosition = MemoFeedback->cursorRect().bottom() + MemoFeedback->verticalScrollBar()->value();
    scrollPosition = MemoFeedback->verticalScrollBar()->value();
    if (keyboardBounds.isValid())
        TimerUpdateKeyboardOffset->start();
}

void TFeedback::TimerUpdateKeyboardOffsetTimer()
{
    AdjustForKeyboard(keyboardBounds);
}

void TFeedback::SetPageShift(int shift)
{
    pageShift = shift;
    auto* page = static_cast<QVBoxLayout*>(LayoutPageOffset->layout());
    const QMargins m = page->contentsMargins();
    page->setContentsMargins(m.left(), 30 - shift, m.right(), 10 + shift);
}
