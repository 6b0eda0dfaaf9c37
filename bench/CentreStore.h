#pragma once
// A real centre's store, in memory and in its files: 20,000 members in 20 age-group and gender groups,
// 200,000 PBs, 200 scheduled events of 60 entrants each (12,000 entries), and the results of the first
// event, whose group of 1,057 members is the one the results-screen benchmarks open. It is written for the
// working day it is used on, signed in as the sample service's official, so that the program started on it
// opens on the day's events.
#include "bench/BenchChecks.h"
#include "model/DataForm.h"
#include "model/Portrait.h"
#include "platform/Clock.h"
#include "storage/FileForm.h"

#include <QRandomGenerator>

namespace CentreStore {
inline constexpr int MemberCount = 20000;
inline constexpr int GroupCount = 20;
// The opened group; the other 18,943 members share the other 19 groups.
inline constexpr int OpenedGroupSize = 1057;
inline constexpr int PBsPerMember = 10;
inline constexpr int EventsOfTheDay = 200;
inline constexpr int EntrantsPerEvent = 60;
inline const QString EventNames[PBsPerMember]
    = { QStringLiteral("Shot Put"), QStringLiteral("Discus"), QStringLiteral("Javelin"),
          QStringLiteral("Long Jump"), QStringLiteral("Triple Jump"), QStringLiteral("100m"),
          QStringLiteral("200m"), QStringLiteral("400m"), QStringLiteral("800m"), QStringLiteral("1500m") };

inline QString Guid(int kind, int i)
{
    return QStringLiteral("%1-0000-4000-8000-%2")
        .arg(kind, 8, 10, QLatin1Char('0'))
        .arg(i, 12, 10, QLatin1Char('0'));
}

inline int GroupOf(int member)
{
    return member < OpenedGroupSize ? 0 : 1 + (member - OpenedGroupSize) % (GroupCount - 1);
}
inline QString AgeOf(int group)
{
    return QStringLiteral("U%1").arg(8 + group / 2);
}
inline QString GenderOf(int group)
{
    return group % 2 ? QStringLiteral("M") : QStringLiteral("F");
}

inline void FillStoreAndFiles()
{
    s_settings& s = QXData->currentSettings;
    // The sample service's official and centre (tools/sample-service/data).
    s.current_centre = QStringLiteral("Harbour Vale Athletics Centre");
    s.current_guid = QStringLiteral("c3a1e2f0-5b7d-4c21-9a0e-1f2d3c4b5a60");
    s.current_user = QStringLiteral("official");
    s.current_password = QStringLiteral("lane&7+wind=0%");
    s.current_access_level = QStringLiteral("MobileUser");
    s.allowManual = true; // the official's AllowCalendarAPI is "YES"
    s.current_date = QDateTime(Clock::Now().date(), QTime(0, 0));
    for (int e = 0; e < PBsPerMember; ++e) {
        auto event = std::make_shared<t_event_data>();
        event->shortName = EventNames[e];
        event->unitOfMeasure = e < 5 ? QStringLiteral("m") : QStringLiteral("m.s");
        event->eventTypeCategory = e < 3 ? QStringLiteral("throwing")
            : e < 5                      ? QStringLiteral("jumping")
                                         : QStringLiteral("running");
        event->improvement = e < 5 ? QStringLiteral("Up") : QStringLiteral("Down");
        QXData->eventList.Add(event);
    }
    for (int i = 0; i < MemberCount; ++i) {
        auto member = std::make_shared<t_member_data>();
        member->memberGuid = Guid(1, i);
        member->memberID = QString::number(100000 + i);
        member->firstname = QStringLiteral("First%1").arg(i % 700);
        member->surname = QStringLiteral("Surname%1").arg(i % 900);
        member->ageGroup = AgeOf(GroupOf(i));
        member->gender = GenderOf(GroupOf(i));
        member->club = QStringLiteral("Harbour Athletics Club");
        QXData->memberList.Add(member);
        for (int e = 0; e < PBsPerMember; ++e) {
            auto pb = std::make_shared<t_pb_data>();
            pb->memberID = member->memberID;
            pb->memberGuid = member->memberGuid;
            pb->resultValue = QString::number(8 + (i % 500) / 100.0, 'f', 2);
            pb->unitofmeasure = e < 5 ? QStringLiteral("m") : QStringLiteral("m.s");
            pb->eventName = EventNames[e];
            QXData->pbList.Add(pb);
        }
    }
    for (int group = 0; group < GroupCount; ++group)
        for (int e = 0; e < PBsPerMember; ++e) {
            auto cr = std::make_shared<t_cr_data>();
            cr->eventName = EventNames[e];
            cr->gender = GenderOf(group);
            cr->age = AgeOf(group);
            cr->record = QStringLiteral("12.50");
            cr->recordStr = QStringLiteral("12.50m");
            QXData->crList.Add(cr);
        }

    // The day: 200 scheduled events of 60 entrants each; the first is the one opened.
    TQXFile::ResultList results;
    for (int ev = 0; ev < EventsOfTheDay; ++ev) {
        const int group = ev % GroupCount;
        auto scheduled = std::make_shared<t_event_guids>();
        scheduled->eventGuid = Guid(5, ev);
        scheduled->eventType = EventNames[(ev / GroupCount) % PBsPerMember];
        scheduled->heatType = QStringLiteral("Final");
        scheduled->age = AgeOf(group);
        scheduled->gender = GenderOf(group);
        QXData->eventGuidList.Add(scheduled);
        for (int k = 0; k < EntrantsPerEvent; ++k) {
            // Members of the event's own group, spread over it.
            int member = 0;
            if (group == 0)
                member = (k * 17 + ev) % OpenedGroupSize;
            else
                member = OpenedGroupSize + (group - 1) + (GroupCount - 1) * ((k * 13 + ev) % 990);
            auto entry = std::make_shared<t_event_result_guids>();
            entry->nominated = true;
            entry->eventType = scheduled->eventType;
            entry->heattype = scheduled->heatType;
            entry->eventGuid = scheduled->eventGuid;
            entry->eventResultGuid = Guid(3, ev * EntrantsPerEvent + k);
            entry->memberGuid = Guid(1, member);
            entry->membershipNumber = QString::number(100000 + member);
            entry->firstname = QStringLiteral("First%1").arg(member % 700);
            entry->surname = QStringLiteral("Surname%1").arg(member % 900);
            // Staged: the day's entry file is written by merging the staging list into it.
            QXData->eventResultDownloadList.Add(entry);
            if (ev != 0)
                continue;
            auto result = std::make_shared<t_result>();
            result->eventType = entry->eventType;
            result->heattype = entry->heattype;
            result->eventGuid = entry->eventGuid;
            result->memberGuid = entry->memberGuid;
            result->eventResultGuid = entry->eventResultGuid;
            result->membershipNumber = entry->membershipNumber;
            result->nominated = true;
            result->SetUom(QStringLiteral("m"));
            result->SetFieldResult(0, QStringLiteral("0%1.%2").arg(4 + k % 5).arg(k % 90 + 10));
            results.Add(result);
        }
    }
    MustSave(QXFile->SaveSettings(), "The settings");
    MustSave(QXFile->SaveMembers(), "The members");
    MustSave(QXFile->SavePBs(), "The PBs");
    MustSave(QXFile->SaveCRs(), "The centre records");
    MustSave(QXFile->SaveEvents(), "The event types");
    MustSave(QXFile->SaveEventGUIDs(s.current_date), "The day's events");
    MustSave(QXFile->SaveEventResultGUIDs(s.current_date), "The day's entries");
    QXData->eventResultDownloadList.Clear();
    MustSave(
        QXFile->SaveEventResults(EventNames[0], QStringLiteral("Final"), AgeOf(0), GenderOf(0), &results),
        "The opened group's results");
}
// A portrait on disk for every member, as a day's portrait walk leaves the store: a photo's 50 x 50 PNG,
// whose noise keeps it at a photo's size (about 7 kB) and decoding time.
inline void GivePortraitsToEveryMember()
{
    QImage picture(Portrait::ShownSize, QImage::Format_RGB32);
    QRandomGenerator noise(7);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, noise.generate() | 0xff000000u);
    const QByteArray png = Portrait::EncodePng(picture);
    for (const auto& [key, member] : QXData->memberList) {
        MustWrite(QXFile->GetPortraitFileName(member.get()), png);
        member->memberportraitdownloaded = true;
    }
    MustSave(QXFile->SaveMembers(), "The members");
}
} // namespace CentreStore
