#pragma once
#include "platform/Prompts.h"

#include <QMessageBox>
#include <memory>

// The application's responder: a modal QMessageBox for every message and question.
class MessageBoxPrompts : public PromptResponder {
public:
    void ShowMessage(const QString& text) override;
    PromptButton Ask(const QString& text, const PromptButtons& buttons, PromptButton defaultButton) override;

    // The box a message (OK alone) or a question shows in, not yet shown; its buttons are a finger's size.
    static std::unique_ptr<QMessageBox> Box(
        const QString& text, const PromptButtons& buttons, PromptButton defaultButton, bool question);
    // The button of `buttons` that closed the box with the result `chosen` (Escape: Cancel when offered).
    static PromptButton Chosen(int chosen, const PromptButtons& buttons, PromptButton defaultButton);
};
