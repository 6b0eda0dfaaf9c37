#include "events/EventForm.h"
#include "feedback/FeedbackForm.h"
#include "model/DataForm.h"
#include "platform/Clock.h"

bool TEvents::FeedbackDue(const QDateTime& lastFeedback, const QDateTime& now)
{
    // Calendar days: a date after today (the clock was put back) is not due.
    return lastFeedback.date() < now.date();
}

bool TEvents::FeedbackDue() const
{
    return FeedbackDue(QXData->currentSettings.last_feedback_date, Clock::Now());
}

void TEvents::PromptFeedback()
{
    if (Feedback && FeedbackDue())
        Feedback->ShowForm();
}
