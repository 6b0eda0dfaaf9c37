#pragma once
#include "app/Forms.h"
#include "events/EventForm.h"
#include "platform/Clock.h"
#include "tests/support/ServiceFixture.h"

#include <QtTest>

// Helpers for the events screen's tests.
namespace EventsTestSupport {
inline std::shared_ptr<t_event_data> EventType(const QString& name, const QString& category,
    const QString& subCategory = QString(), const QString& viewOrder = QStringLiteral("1"))
{
    auto type = std::make_shared<t_event_data>();
    type->shortName = name;
    type->eventTypeGuid = QStringLiteral("guid-") + name;
    type->eventTypeCategory = category;
    type->subCategory = subCategory;
    type->viewOrder = viewOrder;
    return type;
}

// What the login screen leaves behind after a successful sign-in.
inline void SignInAsTheLoginScreenDoes(ServiceFixture& f, const QString& user, const QString& password)
{
    QCOMPARE(QXWeb->SignIn(user, password), srSignedIn);
    s_settings& s = QXData->currentSettings;
    s.current_user = user;
    s.current_password = password;
    s.current_date = Clock::Now();
    QVERIFY(QXFile->SaveSettings());
    f.service.ClearReceived();
}

// The start-up step; on a first show its file loads run on a worker, so this waits for the step's end.
inline bool RunStartUpStep()
{
    Events->TimerInitTimer();
    return QTest::qWaitFor([] { return !Events->Startup().initialLoadRunning; }, 20000);
}
} // namespace EventsTestSupport
