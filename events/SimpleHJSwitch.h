#pragma once
#include "model/RecordList.h"
#include "model/Records.h"

#include <QString>
#include <QStringList>

// High-jump results live in one of two files, by the way they were entered (with attempts, or the simple
// way with the cleared height), and the "Use Simple HJ Result Entry" setting says which file is read. So
// that results are never hidden, nor entered twice for one athlete, the switch names the events whose
// results it would no longer show and asks first, and such an event opens only the way it was entered.
namespace SimpleHJSwitch {
// The event's results entered the simple way (`simple`) or with attempts hold a result: a status other
// than "DNS", a value or a jump. False for an event that is not a high jump.
bool HoldsResults(const t_event_guids& event, bool simple);
// The titles of the working day's events whose results, entered the simple way (`simple`) or with
// attempts, hold a result.
QStringList EventsHolding(bool simple);
// The question asked before the switch turns simple entry on (`turningOn`) or off while `events` hold
// results that it would hide.
QString Question(bool turningOn, const QStringList& events);
// The titles of the events among `events` whose results were entered only the other way than the
// setting says, and the message that they do not open this way.
QStringList EnteredTheOtherWay(const RecordList<t_event_guids>& events);
QString NotOpened(const QStringList& events);
} // namespace SimpleHJSwitch
