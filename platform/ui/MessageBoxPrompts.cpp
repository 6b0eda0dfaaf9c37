#include "platform/ui/MessageBoxPrompts.h"

#include "platform/ui/TouchScrolling.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// The same 40 px as every other control the official taps; the platform's own buttons are about 30.
constexpr int ButtonHeight = 44;
constexpr int ButtonWidth = 96;
// Room left between the box and the edges of the screen it stands over.
constexpr int RoomMargin = 10;
// A short text does not stretch the box across a desktop's window.
constexpr int WidestBox = 500;
constexpr int IconSize = 32;

QString Caption(PromptButton b)
{
    switch (b) {
    case PromptButton::OK:
        return QStringLiteral("OK");
    case PromptButton::Yes:
        return QStringLiteral("Yes");
    case PromptButton::No:
        return QStringLiteral("No");
    case PromptButton::Cancel:
        return QStringLiteral("Cancel");
    }
    return QStringLiteral("OK");
}

// The screen the official is looking at: the box stands over it rather than in the middle of the display.
QWidget* ScreenInView()
{
    if (QWidget* active = QApplication::activeWindow())
        return active;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->windowType() == Qt::Window)
            return window;
    return nullptr;
}

QRect RoomOf(const QWidget* screen)
{
    if (screen)
        return screen->geometry();
    if (const QScreen* display = QGuiApplication::primaryScreen())
        return display->availableGeometry();
    return { 0, 0, 420, 800 };
}
} // namespace

PromptBox::PromptBox(const QString& text, const PromptButtons& buttons, PromptButton defaultButton,
    bool question, QWidget* screen)
    : QDialog(screen)
    , label(new QLabel(text))
    , textArea(new QScrollArea(this))
    , buttonRow(new QWidget(this))
    , chosen(buttons.contains(PromptButton::Cancel) ? PromptButton::Cancel : defaultButton)
{
    setObjectName(QStringLiteral("PromptBox"));
    setWindowTitle(QApplication::applicationName());
    setModal(true);
    auto* column = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    if (question) {
        auto* icon = new QLabel(this);
        icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion, nullptr, this).pixmap(IconSize));
        icon->setFixedSize(IconSize, IconSize);
        body->addWidget(icon, 0, Qt::AlignTop);
    }
    label->setObjectName(QStringLiteral("PromptText"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    textArea->setObjectName(QStringLiteral("PromptTextArea"));
    textArea->setFrameShape(QFrame::NoFrame);
    textArea->setWidgetResizable(true);
    textArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    textArea->viewport()->setAutoFillBackground(false);
    textArea->setWidget(label);
    TouchScrolling::FollowFinger(textArea);
    body->addWidget(textArea, 1);
    column->addLayout(body);
    // The spacing beside the icon is the style's once the row is in the box.
    if (question)
        iconWidth = IconSize + body->spacing();

    auto* row = new QHBoxLayout(buttonRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    for (PromptButton b : buttons) {
        auto* button = new QPushButton(Caption(b), buttonRow);
        button->setMinimumSize(ButtonWidth, ButtonHeight);
        button->setDefault(b == defaultButton);
        connect(button, &QPushButton::clicked, this, [this, b] {
            chosen = b;
            accept();
        });
        row->addWidget(button);
    }
    column->addWidget(buttonRow);
    ensurePolished();
    label->ensurePolished();
    FitInto(RoomOf(screen));
}

QString PromptBox::text() const
{
    return label->text();
}

void PromptBox::FitInto(const QRect& room)
{
    auto* column = static_cast<QVBoxLayout*>(layout());
    const QMargins margins = column->contentsMargins();
    const int chromeWidth = margins.left() + margins.right() + iconWidth;
    const int buttonsWidth = margins.left() + margins.right() + buttonRow->sizeHint().width();
    const int widest = std::max(buttonsWidth, std::min(WidestBox, room.width() - 2 * RoomMargin));
    // As narrow as the wrapped text lets it be, but never narrower than its buttons.
    const QRect wrapped = label->fontMetrics().boundingRect(
        QRect(0, 0, std::max(1, widest - chromeWidth), 1 << 20), Qt::TextWordWrap, label->text());
    const int width = std::clamp(chromeWidth + wrapped.width() + 1, buttonsWidth, widest);
    const int textWidth = width - chromeWidth;
    const int chromeHeight
        = margins.top() + margins.bottom() + column->spacing() + buttonRow->sizeHint().height();
    const int tallest = std::max(ButtonHeight, room.height() - 2 * RoomMargin - chromeHeight);
    // A text that fits shows whole, with no scroll bar taking its width; only a taller one scrolls.
    const int needed = label->heightForWidth(textWidth) + 2;
    textArea->setVerticalScrollBarPolicy(needed > tallest ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    textArea->setFixedSize(textWidth, std::min(needed, tallest));
    column->activate();
    setFixedSize(column->sizeHint());
}

std::unique_ptr<PromptBox> MessageBoxPrompts::Box(
    const QString& text, const PromptButtons& buttons, PromptButton defaultButton, bool question)
{
    return std::make_unique<PromptBox>(text, buttons, defaultButton, question, ScreenInView());
}

void MessageBoxPrompts::ShowMessage(const QString& text)
{
    Box(text, { PromptButton::OK }, PromptButton::OK, false)->exec();
}

PromptButton MessageBoxPrompts::Ask(
    const QString& text, const PromptButtons& buttons, PromptButton defaultButton)
{
    const auto box = Box(text, buttons, defaultButton, true);
    box->exec();
    return box->Chosen();
}
