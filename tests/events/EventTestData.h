#pragma once
#include "events/EventForm.h"
#include "events/ProgressOverlay.h"
#include "model/DataForm.h"
#include "model/Result.h"
#include "storage/FileForm.h"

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

// A placed time of a member, as the results screen saves it.
inline std::shared_ptr<t_result> Placed(const QString& member, int place, const QString& time)
{
    auto result = std::make_shared<t_result>();
    result->loading = true;
    result->SetUom(QStringLiteral("m.s"));
    result->eventResultGuid = QStringLiteral("r-") + member;
    result->memberGuid = member;
    result->SetFieldResult(0, time);
    result->SetStatus(QStringLiteral("OK"));
    result->Place = place;
    result->loading = false;
    return result;
}

// The event's result file, holding these results.
inline void SaveResults(const t_event_guids& event, const QList<std::shared_ptr<t_result>>& results)
{
    RecordList<t_result> list;
    for (const auto& result : results)
        list.Add(result);
    QVERIFY(QXFile->SaveEventResults(event.eventType, event.heatType, event.age, event.gender, &list));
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
