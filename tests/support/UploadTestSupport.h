/*
 * Builds upload records for tests and takes posted upload bodies apart again. UploadRecords::Add
 * creates a result and a record that points at it, filled with default values that a test may
 * change through the returned reference. PostedResults pulls the member results back out of what
 * the client sent, and the GUID helpers give predictable identifiers for both ends.
 */
#pragma once
#include "model/RecordList.h"
#include "model/Records.h"
#include "model/Result.h"
#include "service/UploadRecord.h"
#include "service/WebForm.h"
#include "tests/support/ServiceFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <memory>
#include <vector>

// Upload records over results that the test owns, with the texts a results screen fills.
class UploadRecords {
public:
    t_record_upload_data& Add(const QString& memberGuid, const QString& eventResultGuid,
        const QString& eventType = QStringLiteral("100m"), const QString& heatType = QStringLiteral("Heat_A"))
    {
        auto result = std::make_shared<t_result>();
        result->memberGuid = memberGuid;
        result->eventType = eventType;
        result->heattype = heatType;
        result->eventResultGuid = eventResultGuid;
        auto record = std::make_shared<t_record_upload_data>();
        // A bare pointer here: the results vector is what keeps the object alive while the record
        // refers to it.
        record->sourceResult = result.get();
        record->memberNumber = QStringLiteral("101");
        record->memberGuid = memberGuid;
        record->eventResultGuid = eventResultGuid;
        record->heatType = heatType;
        record->position = QStringLiteral("1");
        record->result = QStringLiteral("12.34");
        record->isPb = QStringLiteral("NO");
        record->isCr = QStringLiteral("NO");
        record->eventStatus = QStringLiteral("OK");
        record->eventdate = QStringLiteral("16-DEC-26");
        record->raceNumber = QStringLiteral("1");
        record->racePlace = QStringLiteral("1");
        record->laneNumber = QStringLiteral("0");
        record->timingType = QStringLiteral("Mobile");
        record->raceTime = QStringLiteral("2026-12-16 10:30:00");
        record->heatNumber = QStringLiteral("1");
        results.push_back(result);
        // The key is the count before adding, so the first record gets "0" and the second "1".
        list.Add(QString::number(list.Count()), record);
        return *record;
    }
    t_result& Result(int i) { return *list.At(i)->sourceResult; }
    t_record_upload_data& Record(int i) { return *list.At(i); }

    // Declared before list, so the list goes first on destruction and the results outlast the
    // records that point at them.
    std::vector<std::shared_ptr<t_result>> results;
    RecordList<t_record_upload_data> list;
};

// A member GUID and an entry GUID that the sample data does not hold.
inline QString StrangerGuid(int n)
{
    // The number is padded to twelve decimal digits: 7 ends in 000000000007.
    return QStringLiteral("9d000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}
inline QString EntryGuid(int n)
{
    return QStringLiteral("e5b00000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

// The member results of one posted body; empty when the body is no JSON object.
inline QJsonArray PostedResults(const QByteArray& body)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return {};
    QJsonArray out;
    // A missing or differently typed level turns into an empty object or array, so such a body
    // gives no results instead of an error.
    const QJsonArray entries = doc.object()
                                   .value(QLatin1String("resultList"))
                                   .toObject()
                                   .value(QLatin1String("resultObjectData"))
                                   .toArray();
    for (const QJsonValue& v : entries)
        out.append(v.toObject().value(QLatin1String("memberResult")));
    return out;
}
