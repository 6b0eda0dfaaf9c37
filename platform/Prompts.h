#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// Every modal message and question of the program goes through here. The application installs a
// message-box responder; tests install a ScriptedPrompts, so nothing ever blocks on a dialog.
enum class PromptButton { OK, Yes, No, Cancel };
using PromptButtons = QList<PromptButton>;

class PromptResponder {
public:
    virtual ~PromptResponder() = default;
    virtual void ShowMessage(const QString& text) = 0;
    virtual PromptButton Ask(const QString& text, const PromptButtons& buttons, PromptButton defaultButton) = 0;
};

namespace Prompts {
void ShowMessage(const QString& text);
// Returns the button chosen; without a responder, the default button.
PromptButton Ask(const QString& text, const PromptButtons& buttons = { PromptButton::Yes, PromptButton::No },
    PromptButton defaultButton = PromptButton::No);
// Installs the responder (not owned) and returns the previous one.
PromptResponder* Install(PromptResponder* responder);
} // namespace Prompts

// Records every prompt and answers questions from a queue (then with the fallback answer).
class ScriptedPrompts : public PromptResponder {
public:
    ScriptedPrompts();
    ~ScriptedPrompts() override;
    void ShowMessage(const QString& text) override;
    PromptButton Ask(const QString& text, const PromptButtons& buttons, PromptButton defaultButton) override;

    void QueueAnswer(PromptButton answer) { answers.append(answer); }
    void Clear()
    {
        messages.clear();
        questions.clear();
        answers.clear();
    }

    QStringList messages;
    QStringList questions;
    QList<PromptButton> answers;
    PromptButton fallbackAnswer = PromptButton::Yes;
    std::function<void(const QString&)> onMessage;

private:
    PromptResponder* previous;
};
