#pragma once
#include "feedback/FeedbackState.h"

#include <QRect>
#include <QWidget>

class QGraphicsOpacityEffect;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

// The feedback form: a thumbs-up or thumbs-down rating and an optional comment. The rules are
// FeedbackState's; the form renders them. Shown modally on the desktop, without blocking its caller: as a
// panel over the dimmed screen in view, or as its own window when no screen is shown.
class TFeedback : public QWidget {
    Q_OBJECT
public:
    explicit TFeedback(QWidget* parent = nullptr);

    // Resets the form and shows it (modal).
    void ShowForm();
    void FormShow();
    void FormResize();
    void ThumbsUpClick();
    void ThumbsDownClick();
    void ButtonSendClick();
    void ButtonRemindLaterClick();
    static QString EscapeJSON(const QString& text) { return FeedbackState::EscapeJSON(text); }

    void FormVirtualKeyboardShown(const QRect& bounds);
    void FormVirtualKeyboardHidden();
    void AdjustForKeyboard(const QRect& bounds);
    void MemoFeedbackChangeTracking();
    void TimerUpdateKeyboardOffsetTimer();

    FeedbackState& State() { return state; }

    QWidget* LayoutPageOffset = nullptr;
    QLabel* LabelTitle = nullptr;
    QLabel* LabelThumbs = nullptr;
    QPushButton* ThumbsUp = nullptr;
    QPushButton* ThumbsDown = nullptr;
    QLabel* LabelFeedback = nullptr;
    QPlainTextEdit* MemoFeedback = nullptr;
    QPushButton* ButtonRemindLater = nullptr;
    QPushButton* ButtonSend = nullptr;
    QTimer* TimerUpdateKeyboardOffset = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void ShowRating();
    void SetPageShift(int shift);

    static constexpr QSize FormSize { 480, 720 };
    Qt::WindowFlags ownWindowFlags;

    FeedbackState state;
    QGraphicsOpacityEffect* thumbsUpOpacity = nullptr;
    QGraphicsOpacityEffect* thumbsDownOpacity = nullptr;
    QRect keyboardBounds;
    int caretPosition = 0;
    int scrollPosition = 0;
    int pageShift = 0;
};

extern TFeedback* Feedback;
