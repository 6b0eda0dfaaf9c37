#include "tests/support/FormsFixture.h"

#include "platform/Animation.h"
#include "platform/Clock.h"
#include "platform/Documents.h"

FormsFixture::FormsFixture(const QDateTime& now)
{
    Q_ASSERT(documents.isValid());
    Documents::SetRoot(documents.path());
    Clock::SetNow(now);
    Animation::SetScale(0);
    CreateForms();
}

FormsFixture::~FormsFixture()
{
    DestroyForms();
    Clock::Reset();
    Documents::SetRoot(QString());
}
