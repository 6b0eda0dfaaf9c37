#include "tests/support/FormsFixture.h"

#include "platform/Animation.h"
#include "platform/Clock.h"
#include "platform/Documents.h"
#include "platform/SecretProtector.h"

FormsFixture::FormsFixture(const QDateTime& now)
{
    Q_ASSERT(documents.isValid());
    Documents::SetRoot(documents.path());
    // Outside the data folder, as the per-user config folder is, and never in the real home.
    SecretProtector::SetKeyFile(documents.path() + QStringLiteral("/config/secret.key"));
    Clock::SetNow(now);
    Animation::SetScale(0);
    CreateForms();
}

FormsFixture::~FormsFixture()
{
    DestroyForms();
    Clock::Reset();
    Documents::SetRoot(QString());
    SecretProtector::SetKeyFile(QString());
}
