#pragma once
#include <QString>
#include <functional>
#include <memory>

class t_result;
class t_event_result_guids;

// One member's result prepared for the results service: the twenty texts of its JSON object, named by
// their keys and in the order they are sent, and the records the upload reconciles afterwards.
class t_record_upload_data {
public:
    virtual ~t_record_upload_data() = default;

    // Called when the service's reply has reconciled the record; may be unset.
    std::function<void()> onUploaded;
    // The result the record was built from (owned by its card, which outlives the upload); the upload
    // sets its `uploaded`, `eventGuid` and `eventResultGuid`.
    t_result* sourceResult = nullptr;
    // The member's entry in the event, may be unset; receives the reconciled `eventResultGuid`.
    std::shared_ptr<t_event_result_guids> sourceEntry;

    QString memberNumber;
    QString memberGuid;
    QString eventGuid;
    QString eventResultGuid;
    QString heatType;
    QString position;
    QString result;
    QString isPb;
    QString isCr;
    QString eventStatus;
    QString eventdate;
    QString eventTypeGuid;
    QString raceNumber;
    QString racePlace;
    QString laneNumber;
    QString timingType;
    QString raceTime;
    QString heatNumber;
    QString comments;
    QString location;

    // Set by the upload when the user may not enter results for this event type, age group and gender.
    bool noAccess = false;

    // The one rule for the bare numbers of the body (member number, position, place, lane), used where the
    // records are built and where they are sent: decimal digits only, no sign, no point.
    static bool IsWholeNumber(const QString& text);
    bool HasWholeBareValues() const;
};
