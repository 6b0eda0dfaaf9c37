#pragma once
#include "platform/Prompts.h"

#include <QDialog>
#include <memory>

class QLabel;
class QScrollArea;

// The program's own message box. Its text wraps inside the screen it stands over (a phone's 420 px as well
// as a desktop's window), scrolling when it is longer than the screen is high, and its buttons are a
// finger's size.
class PromptBox : public QDialog {
public:
    PromptBox(const QString& text, const PromptButtons& buttons, PromptButton defaultButton, bool question,
        QWidget* screen);

    QString text() const;
    // The button that closed the box; Escape or the window's close give Cancel when it is offered, else the
    // default button.
    PromptButton Chosen() const { return chosen; }

private:
    void FitInto(const QRect& room);

    QLabel* label;
    QScrollArea* textArea;
    QWidget* buttonRow;
    int iconWidth = 0;
    PromptButton chosen;
};

// The application's responder: a modal PromptBox over the screen in view for every message and question.
class MessageBoxPrompts : public PromptResponder {
public:
    void ShowMessage(const QString& text) override;
    PromptButton Ask(const QString& text, const PromptButtons& buttons, PromptButton defaultButton) override;

    // The box a message (OK alone) or a question shows in, not yet shown.
    static std::unique_ptr<PromptBox> Box(
        const QString& text, const PromptButtons& buttons, PromptButton defaultButton, bool question);
};
