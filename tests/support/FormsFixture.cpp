#include "tests/support/FormsFixture.h"

#include "platform/Animation.h"
#include "platform/Clock.h"
#include "platform/Documents.h"
#include "platform/SecretProtector.h"

#include <QApplication>
#include <QTest>

FormsFixture::FormsFixture(const QDateTime& now, bool createForms)
{
    Q_ASSERT(documents.isValid());
    const QWidgetList windows = QApplication::topLevelWidgets();
    windowsBefore = QSet<QWidget*>(windows.begin(), windows.end());
    Documents::SetRoot(documents.path());
    // Outside the data folder, as the per-user config folder is, and never in the real home.
    SecretProtector::SetKeyFile(documents.path() + QStringLiteral("/config/secret.key"));
    Clock::SetNow(now);
    Animation::SetScale(0);
    if (createForms)
        CreateForms();
}

FormsFixture::~FormsFixture()
{
    DestroyForms();
    // A window that outlives the forms has no owner. LeakSanitizer often misses it, because Qt holds pointers
    // to every widget (its widget list, posted events) until the application ends; this names the test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList leftover;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!windowsBefore.contains(window))
            leftover.append(QString::fromLatin1(window->metaObject()->className()) + QLatin1Char(' ')
                + window->objectName());
    }
    if (!leftover.isEmpty())
        QTest::qFail(qPrintable(QStringLiteral("windows left without an owner: ")
                         + leftover.join(QStringLiteral(", "))),
            __FILE__, __LINE__);
    Clock::Reset();
    Documents::SetRoot(QString());
    SecretProtector::SetKeyFile(QString());
}
