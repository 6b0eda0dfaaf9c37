/*
 * Finds the high-jump events whose stored results belong to one value of the simple-entry setting,
 * and words the two messages about them. Both searches rest on HoldsResults, which loads an
 * event's results under a given setting: EventsHolding runs it over the whole event list,
 * EnteredTheOtherWay over a given list and for both settings. The functions only return titles and
 * texts; showing them is left to the caller.
 */
#include "events/SimpleHJSwitch.h"

#include "events/EventItemRules.h"
#include "model/DataForm.h"
#include "model/UtilitiesForm.h"
#include "storage/FileForm.h"

#include <algorithm>

namespace {
// A record is empty only if its status is "DNS", its best result is not above 0.001 and no attempt
// is above 0. One positive attempt is enough to make a "DNS" record count.
bool HoldsResult(const t_result& result)
{
    if (result.Status() != QLatin1String("DNS") || result.BestResultFloat() > 0.001F)
        return true;
    for (int h = 0; h < result.hjCount(); ++h)
        for (int a = 0; a < t_hj_result::AttemptCount; ++a)
            if (result.hjResultInt(h, a) > 0)
                return true;
    return false;
}

QString WayOf(bool simple)
{
    return simple ? QStringLiteral("the simple way") : QStringLiteral("with attempts");
}
} // namespace

bool SimpleHJSwitch::HoldsResults(const t_event_guids& event, bool simple)
{
    if (!QXData || !QXFile || !TUtilities::IsHighJumpEvent(event.eventType))
        return false;
    // The file's name follows the setting: it is read as that way reads it, then the setting is put back.
    bool& setting = QXData->currentSettings.simpleHJ;
    // The settings are shared, so an early return added between here and the restore below would
    // leave the setting changed.
    const bool kept = std::exchange(setting, simple);
    bool holds = false;
    if (QXFile->HasEventResults(event.eventType, event.heatType, event.age, event.gender)) {
        const auto results
            = QXFile->LoadEventResults(event.eventType, event.heatType, event.age, event.gender);
        holds = results && std::any_of(results->begin(), results->end(), [](const auto& entry) {
            return entry.second && HoldsResult(*entry.second);
        });
    }
    setting = kept;
    return holds;
}

QStringList SimpleHJSwitch::EventsHolding(bool simple)
{
    QStringList events;
    if (!QXData)
        return events;
    for (const auto& entry : QXData->eventGuidList)
        if (entry.second && HoldsResults(*entry.second, simple))
            events << EventItemRules::TextsOf(*entry.second).title;
    return events;
}

QString SimpleHJSwitch::Question(bool turningOn, const QStringList& events)
{
    // The way named is the one being left: turning simple entry on lists results entered with
    // attempts, hence the negation.
    return QStringLiteral("These high-jump events hold results entered %1:\n%2\n\nThey open only that way: "
                          "switch back to enter or see their results. Switch anyway?")
        .arg(WayOf(!turningOn), events.join(QLatin1Char('\n')));
}

QStringList SimpleHJSwitch::EnteredTheOtherWay(const RecordList<t_event_guids>& events)
{
    QStringList titles;
    const bool simple = QXData && QXData->currentSettings.simpleHJ;
    // An event with results in both ways is not listed, as the present setting still shows some of
    // them; nor is an event with none.
    for (const auto& entry : events)
        if (entry.second && HoldsResults(*entry.second, !simple) && !HoldsResults(*entry.second, simple))
            titles << EventItemRules::TextsOf(*entry.second).title;
    return titles;
}

QString SimpleHJSwitch::NotOpened(const QStringList& events)
{
    const bool simple = QXData && QXData->currentSettings.simpleHJ;
    return QStringLiteral("The results of these high-jump events were entered %1:\n%2\n\n%3 "
                          "\"Use Simple HJ Result Entry\" in the menu to open them.")
        .arg(WayOf(!simple), events.join(QLatin1Char('\n')),
            simple ? QStringLiteral("Untick") : QStringLiteral("Tick"));
}
