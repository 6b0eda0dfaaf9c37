#pragma once
#include "events/EventForm.h"
#include "model/DataForm.h"

#include <QtTest>
#include <memory>

namespace EventTestData {
// A scheduled event of the working day, added to the store.
inline std::shared_ptr<t_event_guids> AddEvent(const QString& guid, const QString& type, const QString& heat,
    const QString& age, const QString& gender, bool downloaded = false)
{
    auto event = std::make_shared<t_event_guids>();
    event->eventGuid = guid;
    event->eventType = type;
    event->heatType = heat;
    event->age = age;
    event->gender = gender;
    event->memberCount = QStringLiteral("3");
    event->EventViewOrder = QStringLiteral("1");
    event->downloaded = downloaded;
    QXData->eventGuidList.Add(guid, event);
    return event;
}

// The events screen shown without its start-up step or its progress layer, so that the test drives what
// follows; without the offline download too when the test scripts the entry lists.
enum class Downloads { Run, Stopped };
inline bool ShowQuiet(int width = 480, Downloads downloads = Downloads::Run)
{
    Events->resize(width, 800);
    Events->show();
    Events->TimerInit->stop();
    // Stopped before the wait for the window, which runs the event loop and so the timer.
    if (downloads == Downloads::Stopped)
        Events->TimerDownload->stop();
    Events->LayoutProgress->hide();
    return QTest::qWaitForWindowExposed(Events);
}
} // namespace EventTestData
