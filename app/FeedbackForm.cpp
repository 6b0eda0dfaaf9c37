/*
 * Defines the feedback form, a titled widget without content, and its global pointer.
 */
#include "app/FeedbackForm.h"

TFeedback* Feedback = nullptr;

TFeedback::TFeedback(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Feedback"));
    setWindowTitle(QStringLiteral("Feedback"));
}
