#include "platform/ui/MessageBoxPrompts.h"

#include <QApplication>
#include <QMessageBox>

namespace {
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
} // namespace

void MessageBoxPrompts::ShowMessage(const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok);
    box.exec();
}

PromptButton MessageBoxPrompts::Ask(const QString& text, const PromptButtons& buttons, PromptButton defaultButton)
{
    QMessageBox box(QMessageBox::Question, QApplication::applicationName(), text);
    for (PromptButton b : buttons)
        box.addButton(ToStandard(b));
    box.setDefaultButton(ToStandard(defaultButton));
    const int chosen = box.exec();
    for (PromptButton b : buttons)
        if (chosen == ToStandard(b))
            return b;
    return buttons.contains(PromptButton::Cancel) ? PromptButton::Cancel : defaultButton;
}
