#pragma once
#include "platform/Prompts.h"

// The application's responder: a modal QMessageBox for every message and question.
class MessageBoxPrompts : public PromptResponder {
public:
    void ShowMessage(const QString& text) override;
    PromptButton Ask(const QString& text, const PromptButtons& buttons, PromptButton defaultButton) override;
};
