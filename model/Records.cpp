/*
 * Gives each text record class the table that ties JSON names to its strings, and holds the hook
 * told of keys that no table has. TextRecord walks these tables: Value from the front, SetValue
 * from the field after the last one set, ending in ReportUnknownKey when nothing matches. A member
 * left out of its table is reached by neither.
 */
#include "model/Records.h"

namespace {
// One observer serves the whole program and is held without a lock, so set it while no other
// thread writes values.
std::function<void(const QString&, const QString&)> unknownKeyObserver;
}

void ReportUnknownKey(const QString& label, const QString& key)
{
    // Calling an empty std::function would throw std::bad_function_call.
    if (unknownKeyObserver)
        unknownKeyObserver(label, key);
}

void SetUnknownKeyObserver(std::function<void(const QString& label, const QString& key)> observer)
{
    unknownKeyObserver = std::move(observer);
}

// The member's spelling is the JSON key, so renaming a member changes what is matched. The length
// comes from the narrow literal less its terminator: shortName gives 10 - 1 = 9, equal to its
// UTF-16 length because the name is ASCII.
#define FIELD(cls, name) RecordField<cls> { #name, u"" #name, sizeof(#name) - 1, &cls::name }

std::span<const RecordField<t_event_data>> t_event_data::Fields()
{
    using T = t_event_data;
    // Static because the returned span only points at the array, which must outlive the call.
    static const RecordField<T> fields[] = {
        FIELD(T, shortName),
        FIELD(T, eventTypeGuid),
        FIELD(T, unitOfMeasure),
        FIELD(T, eventTypeCategory),
        FIELD(T, improvement),
        FIELD(T, viewOrder),
        FIELD(T, useStatus),
        FIELD(T, subCategory),
    };
    return fields;
}

std::span<const RecordField<t_member_data>> t_member_data::Fields()
{
    using T = t_member_data;
    // The portrait image and its downloaded flag are no QString and have no entry, so a value
    // under either name goes to ReportUnknownKey.
    static const RecordField<T> fields[] = {
        FIELD(T, memberGuid),
        FIELD(T, memberID),
        FIELD(T, firstname),
        FIELD(T, surname),
        FIELD(T, ageGroup),
        FIELD(T, gender),
        FIELD(T, club),
        FIELD(T, SchoolGuid),
        FIELD(T, rfid),
        FIELD(T, status),
        FIELD(T, usestatus),
        FIELD(T, memberportrait),
    };
    return fields;
}

std::span<const RecordField<t_cr_data>> t_cr_data::Fields()
{
    using T = t_cr_data;
    static const RecordField<T> fields[] = {
        FIELD(T, eventName),
        FIELD(T, record),
        FIELD(T, recordStr),
        FIELD(T, unitofmeasure),
        FIELD(T, gender),
        FIELD(T, age),
    };
    return fields;
}

std::span<const RecordField<t_pb_data>> t_pb_data::Fields()
{
    using T = t_pb_data;
    // Keys arriving in this order take one comparison each; after eventName the hint is 5, past
    // the end, so the next record starts at 0. If resultValue is missing, unitofmeasure takes two.
    static const RecordField<T> fields[] = {
        FIELD(T, memberID),
        FIELD(T, memberGuid),
        FIELD(T, resultValue),
        FIELD(T, unitofmeasure),
        FIELD(T, eventName),
    };
    return fields;
}

std::span<const RecordField<t_event_guids>> t_event_guids::Fields()
{
    using T = t_event_guids;
    static const RecordField<T> fields[] = {
        FIELD(T, age),
        FIELD(T, eventGuid),
        FIELD(T, eventType),
        FIELD(T, heatType),
        FIELD(T, gender),
        FIELD(T, uom),
        FIELD(T, UseRounding),
        FIELD(T, EventViewOrder),
        FIELD(T, hasRaceSetup),
        FIELD(T, setupLaneCount),
        FIELD(T, memberCount),
        FIELD(T, eventTime),
        FIELD(T, eventInfo),
    };
    return fields;
}

std::span<const RecordField<t_event_result_guids>> t_event_result_guids::Fields()
{
    using T = t_event_result_guids;
    // eventGuid and EventGuid, like memberGuid and MemberGuid, are separate fields told apart by
    // letter case alone.
    static const RecordField<T> fields[] = {
        FIELD(T, eventType),
        FIELD(T, eventGuid),
        FIELD(T, eventResult),
        FIELD(T, eventResultGuid),
        FIELD(T, firstname),
        FIELD(T, memberGuid),
        FIELD(T, membershipNumber),
        FIELD(T, surname),
        FIELD(T, heattype),
        FIELD(T, ispb),
        FIELD(T, seasonBest),
        FIELD(T, improvement),
        FIELD(T, raceInfo),
        FIELD(T, raceNumber),
        FIELD(T, racePlace),
        FIELD(T, laneNumber),
        FIELD(T, timingType),
        FIELD(T, raceTime),
        FIELD(T, heatNumber),
        FIELD(T, comments),
        FIELD(T, location),
        FIELD(T, handicapSetup),
        FIELD(T, ObjectId),
        FIELD(T, EventGuid),
        FIELD(T, MemberGuid),
        FIELD(T, WaveId),
        FIELD(T, TimeHC),
        FIELD(T, DistHC),
        FIELD(T, HCResult),
    };
    return fields;
}

std::span<const RecordField<t_user_data>> t_user_data::Fields()
{
    using T = t_user_data;
    static const RecordField<T> fields[] = {
        FIELD(T, username),
        FIELD(T, centreGuid),
        FIELD(T, centreName),
        FIELD(T, clubAccessGuid),
        FIELD(T, userEventAccess),
        FIELD(T, AllowCalendarAPI),
        FIELD(T, AccessLevel),
        FIELD(T, CentrePin),
    };
    return fields;
}

std::span<const RecordField<t_user_event_access>> t_user_event_access::Fields()
{
    using T = t_user_event_access;
    // The list key joins shortName, ageGroup and gender, so set them before RecordList::Add, which
    // takes the key once.
    static const RecordField<T> fields[] = {
        FIELD(T, eventTypeGuid),
        FIELD(T, shortName),
        FIELD(T, ageGroup),
        FIELD(T, gender),
    };
    return fields;
}

std::span<const RecordField<t_hardware_info>> t_hardware_info::Fields()
{
    using T = t_hardware_info;
    static const RecordField<T> fields[] = {
        FIELD(T, uploaded),
        FIELD(T, date),
        FIELD(T, time),
        FIELD(T, position),
        FIELD(T, version),
        FIELD(T, rating),
        FIELD(T, description),
    };
    return fields;
}
