/*
 * Passes prompts to the one installed responder; without one, messages are dropped and questions
 * return their default. The responder is not owned, so it must be uninstalled before it is
 * destroyed.
 */
#include "platform/Prompts.h"

namespace {
PromptResponder* current = nullptr;
}

void Prompts::ShowMessage(const QString& text)
{
    if (current)
        current->ShowMessage(text);
}

PromptButton Prompts::Ask(const QString& text, const PromptButtons& buttons, PromptButton defaultButton)
{
    return current ? current->Ask(text, buttons, defaultButton) : defaultButton;
}

PromptResponder* Prompts::Install(PromptResponder* responder)
{
    PromptResponder* old = current;
    current = responder;
    return old;
}

// Installs itself for its lifetime and then restores the previous responder, so nested instances
// must end in reverse order.
ScriptedPrompts::ScriptedPrompts()
    : previous(Prompts::Install(this))
{
}

ScriptedPrompts::~ScriptedPrompts() { Prompts::Install(previous); }

void ScriptedPrompts::ShowMessage(const QString& text)
{
    messages.append(text);
    if (onMessage)
        onMessage(text);
}

PromptButton ScriptedPrompts::Ask(const QString& text, const PromptButtons&, PromptButton)
{
    // Answers are used in the order queued; the offered buttons and the default are ignored.
    questions.append(text);
    return answers.isEmpty() ? fallbackAnswer : answers.takeFirst();
}
