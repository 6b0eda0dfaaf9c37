#pragma once
#include "platform/ByteViews.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <functional>
#include <span>

// Called by every Value write whose key names no field: the one place where unmatched service keys could
// be noticed. It records nothing unless an observer is set (tests).
void ReportUnknownKey(const QString& label, const QString& key);
void SetUnknownKeyObserver(std::function<void(const QString& label, const QString& key)> observer);

// One text field of a record class under its JSON name (case-sensitive).
template <class T> struct RecordField {
    const char* name;
    const char16_t* text; // the name as a key's text holds it
    qsizetype length;
    QString T::*field;
};

// The common shape of the record classes: text fields in a fixed order, a list key, and Value, which maps
// the service's JSON names onto the fields. Each class lists its fields in one table.
template <class T> class TextRecord {
public:
    virtual ~TextRecord() = default;
    virtual QString ToString() const = 0;

    QString Value(const QString& key) const
    {
        for (const RecordField<T>& f : T::Fields())
            if (IsName(key, f))
                return static_cast<const T*>(this)->*f.field;
        return {};
    }
    void SetValue(const QString& key, const QString& value) { SetValue(key, QString(value)); }
    // The same, taking the text: a walk hands each value over once.
    void SetValue(const QString& key, QString&& value)
    {
        // Replies give a record's keys in the same order every time: the field after the last one set is
        // tried first, so that a reply of many records costs one comparison a value.
        static thread_local std::size_t hint = 0;
        const std::span<const RecordField<T>> fields = T::Fields();
        const std::size_t n = fields.size();
        for (std::size_t tried = 0, at = hint < n ? hint : 0; tried < n;
             ++tried, at = at + 1 == n ? 0 : at + 1)
            if (IsName(key, fields[at])) {
                static_cast<T*>(this)->*fields[at].field = std::move(value);
                hint = at + 1;
                return;
            }
        ReportUnknownKey(QLatin1String(T::Label), key);
    }

private:
    // The key equals the field's (ASCII) name.
    static bool IsName(const QString& key, const RecordField<T>& f)
    {
        return key.size() == f.length
            && ByteViews::SameBytesOfSize(reinterpret_cast<const char*>(key.constData()),
                reinterpret_cast<const char*>(f.text), f.length * qsizetype(sizeof(char16_t)));
    }
};

class t_event_data : public TextRecord<t_event_data> {
public:
    static constexpr const char* Label = "event_data";
    static std::span<const RecordField<t_event_data>> Fields();
    QString ToString() const override { return shortName; }

    QString shortName;
    QString eventTypeGuid;
    QString unitOfMeasure;
    QString eventTypeCategory;
    QString improvement;
    QString viewOrder;
    QString useStatus;
    QString subCategory;
};

class t_member_data : public TextRecord<t_member_data> {
public:
    static constexpr const char* Label = "member_data";
    static std::span<const RecordField<t_member_data>> Fields();
    QString ToString() const override { return memberGuid; }

    QString memberGuid;
    QString memberID;
    QString firstname;
    QString surname;
    QString ageGroup;
    QString gender;
    QString club;
    QString SchoolGuid;
    QString rfid;
    QString status;
    QString usestatus;
    QString memberportrait;
    bool memberportraitdownloaded = false;
    QImage portrait;
};

class t_cr_data : public TextRecord<t_cr_data> {
public:
    static constexpr const char* Label = "cr_data";
    static std::span<const RecordField<t_cr_data>> Fields();
    QString ToString() const override { return eventName + gender + age; }

    QString eventName;
    QString record;
    QString recordStr;
    QString unitofmeasure;
    QString gender;
    QString age;
};

class t_pb_data : public TextRecord<t_pb_data> {
public:
    static constexpr const char* Label = "pb_data";
    static std::span<const RecordField<t_pb_data>> Fields();
    QString ToString() const override { return memberGuid + eventName; }

    QString memberID;
    QString memberGuid;
    QString resultValue;
    QString unitofmeasure;
    QString eventName;
};

class t_event_guids : public TextRecord<t_event_guids> {
public:
    static constexpr const char* Label = "event_guids";
    static std::span<const RecordField<t_event_guids>> Fields();
    QString ToString() const override { return eventGuid; }

    QString age;
    QString eventGuid;
    QString eventType;
    QString heatType;
    QString gender;
    QString uom;
    QString UseRounding;
    QString EventViewOrder;
    QString hasRaceSetup;
    QString setupLaneCount;
    QString memberCount;
    QString eventTime;
    QString eventInfo;
    bool downloaded = false;
};

class t_event_result_guids : public TextRecord<t_event_result_guids> {
public:
    static constexpr const char* Label = "event_result_guids";
    static std::span<const RecordField<t_event_result_guids>> Fields();
    QString ToString() const override { return eventResultGuid; }

    bool nominated = true;
    bool nominationSet = false;
    QString eventType;
    QString eventGuid;
    QString eventResult;
    QString eventResultGuid;
    QString firstname;
    QString memberGuid;
    QString membershipNumber;
    QString surname;
    QString heattype;
    QString ispb;
    QString seasonBest;
    QString improvement;
    QString raceInfo;
    QString raceNumber;
    QString racePlace;
    QString laneNumber;
    QString timingType;
    QString raceTime;
    QString heatNumber;
    QString comments;
    QString location;
    QString handicapSetup;
    QString ObjectId;
    QString EventGuid;
    QString MemberGuid;
    QString WaveId;
    QString TimeHC;
    QString DistHC;
    QString HCResult;
};

class t_user_data : public TextRecord<t_user_data> {
public:
    static constexpr const char* Label = "user_data";
    static std::span<const RecordField<t_user_data>> Fields();
    QString ToString() const override { return clubAccessGuid; }

    QString username;
    QString centreGuid;
    QString centreName;
    QString clubAccessGuid;
    QString userEventAccess;
    QString AllowCalendarAPI;
    QString AccessLevel;
    QString CentrePin;
};

class t_user_event_access : public TextRecord<t_user_event_access> {
public:
    static constexpr const char* Label = "user_event_access";
    static std::span<const RecordField<t_user_event_access>> Fields();
    QString ToString() const override { return shortName + ageGroup + gender; }

    QString eventTypeGuid;
    QString shortName;
    QString ageGroup;
    QString gender;
};

class t_hardware_info : public TextRecord<t_hardware_info> {
public:
    static constexpr const char* Label = "hardware_info";
    static std::span<const RecordField<t_hardware_info>> Fields();
    QString ToString() const override { return date; }

    QString uploaded;
    QString date;
    QString time;
    QString position;
    QString version;
    QString rating;
    QString description;
};

// The events screen's record of one heat-and-division group of its grouped view. The two references are
// not owned.
class t_heat_div_layout {
public:
    t_heat_div_layout(
        const QString& heatPart, const QString& divisionPart, QObject* layout, QObject* background)
        : heatPart(heatPart)
        , divisionPart(divisionPart)
        , layout(layout)
        , background(background)
    {
    }
    virtual ~t_heat_div_layout() = default;

    QString heatPart;
    QString divisionPart;
    QObject* layout;
    QObject* background;
};
