#include "platform/ui/MessageBoxPrompts.h"

#include <QAbstractButton>
#include <QApplication>

namespace {
// The same 40 px as every other control the official taps; the platform's own buttons are about 30.
constexpr int ButtonHeight = 44;
constexpr int ButtonWidth = 96;

QMessageBox::StandardButton ToStandard(PromptButton b)
{
    switch (b) {
    case PromptButton::OK:
        return QMessageBox::Ok;
    case PromptButton::Yes:
        return QMessageBox::Yes;
    case PromptButton::No:
        return QMessageBox::No;
    case PromptButton::Cancel:
        return QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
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
} // namespace

std::unique_ptr<QMessageBox> MessageBoxPrompts::Box(
    const QString& text, const PromptButtons& buttons, PromptButton defaultButton, bool question)
{
    auto box = std::make_unique<QMessageBox>(question ? QMessageBox::Question : QMessageBox::NoIcon,
        QApplication::applicationName(), text, QMessageBox::NoButton, ScreenInView());
    for (PromptButton b : buttons)
        box->addButton(ToStandard(b));
    box->setDefaultButton(ToStandard(defaultButton));
    for (QAbstractButton* button : box->buttons())
        button->setMinimumSize(ButtonWidth, ButtonHeight);
    return box;
}

PromptButton MessageBoxPrompts::Chosen(int chosen, const PromptButtons& buttons, PromptButton defaultButton)
{
    for (PromptButton b : buttons)
        if (chosen == ToStandard(b))
            return b;
    return buttons.contains(PromptButton::Cancel) ? PromptButton::Cancel : defaultButton;
}

void MessageBoxPrompts::ShowMessage(const QString& text)
{
    Box(text, { PromptButton::OK }, PromptButton::OK, false)->exec();
}

PromptButton MessageBoxPrompts::Ask(
    const QString& text, const PromptButtons& buttons, PromptButton defaultButton)
{
    const auto box = Box(text, buttons, defaultButton, true);
    return Chosen(box->exec(), buttons, defaultButton);
}
