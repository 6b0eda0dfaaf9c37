// Writes the two halves of a centre-sized try-out of the real program (bench/realprogram.py):
//   centre-store DOCUMENTS SERVICE_DATA
// DOCUMENTS: the store of CentreStore.h for today, signed in as the sample official, with a portrait on
// disk for every member. SERVICE_DATA: the sample service's data folder serving the same centre (members,
// PBs, centre records, event types, the day's 200 events and their entry lists), so that the quiet sign-in,
// the downloads and the offline pass of the program work on the same 20,000 members.
#include "app/Forms.h"
#include "bench/CentreStore.h"
#include "model/DataForm.h"
#include "platform/Documents.h"
#include "storage/FileForm.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace {
using namespace CentreStore;
const QString CentreGuid = QStringLiteral("c3a1e2f0-5b7d-4c21-9a0e-1f2d3c4b5a60");
const QString CentreName = QStringLiteral("Harbour Vale Athletics Centre");
const QString Official = QStringLiteral("official");
const QString OfficialPassword = QStringLiteral("lane&7+wind=0%");

// Both the event types and the access list take their GUIDs from here with the same type index,
// which is what ties an access entry to its type.
QString EventTypeGuid(int type)
{
    return Guid(7, type);
}

void WriteJson(const QString& path, const QJsonDocument& doc)
{
    MustWrite(path, doc.toJson(QJsonDocument::Compact));
}

// Builds each JSON file from the lists in QXData, so main fills the store and loads the day's
// events before calling it. Nothing in QXData is changed.
void WriteService(const QString& folder)
{
    // Creates the data folder itself too if needed. Both subfolders must exist before the user
    // file and the entry lists are written into them.
    QDir(folder).mkpath(QStringLiteral("entries"));
    QDir(folder).mkpath(QStringLiteral("users"));
    QJsonArray types;
    QJsonArray access;
    // One event type for each PB a member holds: the first PBsPerMember names of EventNames.
    for (int t = 0; t < PBsPerMember; ++t) {
        // Used without a check, so each of these names has to be in eventList.
        const auto type = QXData->eventList.Find(EventNames[t]);
        types.append(QJsonObject { { "shortName", type->shortName }, { "eventTypeGuid", EventTypeGuid(t) },
            { "unitOfMeasure", type->unitOfMeasure }, { "eventTypeCategory", type->eventTypeCategory },
            { "improvement", type->improvement }, { "viewOrder", QString::number(t + 1) },
            { "useStatus", "Active" }, { "subCategory", "" } });
        // The official gets access to every pairing of type and group, giving PBsPerMember times
        // GroupCount entries in the user file.
        for (int group = 0; group < GroupCount; ++group)
            access.append(QJsonObject { { "eventTypeGuid", EventTypeGuid(t) }, { "shortName", EventNames[t] },
                { "ageGroup", AgeOf(group) }, { "gender", GenderOf(group) } });
    }
    WriteJson(folder + "/eventtypes.json", QJsonDocument(types));
    // The account's reply path is relative to the data folder and names the user file written
    // next; change the two together.
    WriteJson(folder + "/service.json",
        QJsonDocument(QJsonObject { { "centreGuid", CentreGuid },
            { "accounts",
                QJsonArray { QJsonObject { { "username", Official }, { "password", OfficialPassword },
                    { "reply", "users/official.json" } } } } }));
    // Carries the same centre GUID as service.json, from the one constant.
    WriteJson(folder + "/users/official.json",
        QJsonDocument(QJsonObject { { "username", Official }, { "centreGuid", CentreGuid },
            { "centreName", CentreName }, { "clubAccessGuid", "00000000-0000-0000-0000-000000000000" },
            { "userEventAccess", access }, { "AllowCalendarAPI", "YES" }, { "AccessLevel", "MobileUser" },
            { "CentrePin", "4821" } }));

    QJsonArray members;
    // The $BASE$ in the portrait path is written out literally; nothing here replaces it.
    for (const auto& [key, m] : QXData->memberList)
        members.append(QJsonObject { { "memberGuid", m->memberGuid }, { "memberID", m->memberID },
            { "firstname", m->firstname }, { "surname", m->surname }, { "ageGroup", m->ageGroup },
            { "gender", m->gender }, { "club", m->club }, { "SchoolGuid", "" }, { "rfid", "" },
            { "status", "Active" }, { "usestatus", "Active" },
            { "memberportrait", "$BASE$portraits/" + m->memberGuid + ".png" } });
    WriteJson(folder + "/members.json", QJsonDocument(members));
    QJsonArray pbs;
    for (const auto& [key, pb] : QXData->pbList)
        pbs.append(QJsonObject { { "memberID", pb->memberID }, { "memberGuid", pb->memberGuid },
            { "resultValue", pb->resultValue }, { "unitofmeasure", pb->unitofmeasure },
            { "eventName", pb->eventName } });
    WriteJson(folder + "/pbs.json", QJsonDocument(pbs));
    QJsonArray crs;
    for (const auto& [key, cr] : QXData->crList)
        crs.append(QJsonObject { { "eventName", cr->eventName }, { "record", cr->record },
            { "recordStr", cr->recordStr }, { "unitofmeasure", "m" }, { "gender", cr->gender },
            { "age", cr->age } });
    WriteJson(folder + "/centrerecords.json", QJsonDocument(crs));

    QJsonArray events;
    // Groups the results by event in one pass, so that the loop over the events need not search
    // all the results again for each one.
    std::map<QString, QJsonArray> entries;
    for (const auto& [key, e] : QXData->eventResultList)
        entries[e->eventGuid].append(
            QJsonObject { { "eventType", e->eventType }, { "eventGuid", e->eventGuid }, { "eventResult", "" },
                { "eventResultGuid", e->eventResultGuid }, { "firstname", e->firstname },
                { "memberGuid", e->memberGuid }, { "membershipNumber", e->membershipNumber },
                { "surname", e->surname }, { "heattype", e->heattype }, { "ispb", "" }, { "seasonBest", "" },
                { "improvement", "Up" }, { "raceInfo", "" }, { "raceNumber", "1" }, { "racePlace", "0" },
                { "laneNumber", "1" }, { "timingType", "Manual" }, { "raceTime", "" }, { "heatNumber", "1" },
                { "comments", "" }, { "location", CentreName } });
    // Counts from 1 and serves both the view order and the start time.
    int order = 0;
    for (const auto& [key, ev] : QXData->eventGuidList) {
        const auto type = QXData->eventList.Find(ev->eventType);
        events.append(QJsonObject { { "age", ev->age }, { "eventGuid", ev->eventGuid },
            { "eventType", ev->eventType }, { "heatType", ev->heatType }, { "gender", ev->gender },
            { "uom", type ? type->unitOfMeasure : QString() }, { "UseRounding", "NO" },
            { "EventViewOrder", QString::number(++order) }, { "hasRaceSetup", "NO" },
            { "setupLaneCount", "5" }, { "memberCount", QString::number(EntrantsPerEvent) },
            { "eventTime",
                QStringLiteral("%1:%2").arg(9 + order / 30).arg(order % 30 * 2, 2, 10, QChar(u'0')) },
            { "eventInfo", ev->eventType + ' ' + ev->heatType + ' ' + ev->age + ev->gender } });
        // Indexing the map creates an empty array for an event without results, so its file is
        // still written, as an empty list.
        WriteJson(folder + "/entries/" + ev->eventGuid + ".json", QJsonDocument(entries[ev->eventGuid]));
    }
    WriteJson(folder + "/events.json", QJsonDocument(events));
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: centre-store DOCUMENTS SERVICE_DATA\n");
        return 2;
    }
    // Qt chooses its platform plugin while the application object is built, so this must come
    // first. With offscreen no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Set before the forms are made and the store is filled, so that both work under the folder
    // given as DOCUMENTS.
    Documents::SetRoot(QString::fromLocal8Bit(argv[1]));
    CreateForms();
    // The store is the sample official's, for today.
    FillStoreAndFiles();
    // A reference, so the changes below land in the settings that SaveSettings writes; the date is
    // copied after the store has been filled.
    s_settings& s = QXData->currentSettings;
    const QDateTime today = s.current_date;
    s.firstTime = false;
    // Feedback given today: the prompt after a summary's Back is not part of the walk.
    s.last_feedback_date = today;
    // Comes after both changes above, or the saved settings would lack them.
    MustSave(QXFile->SaveSettings(), "The settings");
    GivePortraitsToEveryMember();
    // Must precede WriteService, which takes the day's events and entries from QXData.
    QXFile->LoadEventResultGUIDs(today);
    WriteService(QString::fromLocal8Bit(argv[2]));
    // The folder is asked for while the forms still exist.
    std::printf("centre store written under %s\n", qPrintable(QXFile->GetUserFolder()));
    DestroyForms();
    return 0;
}
