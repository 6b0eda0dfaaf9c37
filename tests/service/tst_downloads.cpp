/*
 * Checks the six downloads of the service form against the fixture's service: the request sent,
 * the records made from the reply, the progress shown, the file saved and the messages given. A
 * Download value picks the call, file, list, old key and path through small helper functions, so
 * one test body serves several downloads. Several tests first put an old record in each list,
 * because a successful download replaces it and a failed one keeps it. Entry lists work
 * differently: they are collected in a staging list, emptied at the start, and then merged by key
 * into the day's list.
 */
#include "model/DataForm.h"
#include "model/UtilitiesForm.h"
#include "platform/ProgressTarget.h"
#include "service/WebForm.h"
#include "storage/FileForm.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/ServiceFixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

// Registers the type as a metatype, the form in which test data columns hold their values.
Q_DECLARE_METATYPE(SampleFault)

namespace {
const QString Centre = QStringLiteral("c3a1e2f0-5b7d-4c21-9a0e-1f2d3c4b5a60");
const QString NorthfieldClub = QStringLiteral("5c000000-0000-4000-8000-000000000002");
const QString OffScheduleEvent = QStringLiteral("e7000000-0000-4000-8000-000000000099");

// The last group is the number in twelve decimal digits, so 4 gives a GUID ending in 000000000004.
QString EventGuid(int k)
{
    return QStringLiteral("e7000000-0000-4000-8000-%1").arg(k, 12, 10, QLatin1Char('0'));
}

// The values also serve as indexes: OldKey, PathPrefix and the names of the failure rows use them
// in this order, and test data carries them as int. A new value needs its place in those tables
// and in the switches below.
enum Download { EventTypes, Members, CentreRecords, PBs, DayEvents, Entries };

// Texts are UTF-8 bytes, as one password has a letter outside ASCII; SignIn converts them.
struct Account {
    const char* name;
    const char* password;
};
// The accounts differ in what they may keep: Official gets all members but only some of the day's
// events, SuperUser gets all of the day's events, and Spectator gets only the members of one club.
const Account Official { "official", "lane&7+wind=0%" };
const Account SuperUser { "superuser", "Höhe 2 m" };
const Account Spectator { "spectator", "stands" };

// Clears the log of requests after signing in, so the counts in a test begin with its own
// download.
void SignIn(ServiceFixture& f, const Account& account)
{
    QCOMPARE(QXWeb->SignIn(QString::fromUtf8(account.name), QString::fromUtf8(account.password)), srSignedIn);
    f.service.ClearReceived();
}

// Starts the chosen download and passes its result on. Entry lists take no progress target, and
// the event GUID matters to them alone, so callers can leave both at their defaults.
bool Run(Download d, ProgressTarget* progress = nullptr, const QString& eventGuid = EventGuid(1))
{
    switch (d) {
    case EventTypes:
        return QXWeb->DownloadEventTypes(progress);
    case Members:
        return QXWeb->DownloadMembers(progress);
    case CentreRecords:
        return QXWeb->DownloadCentreRecords(progress);
    case PBs:
        return QXWeb->DownloadPersonalBests(progress);
    case DayEvents:
        return QXWeb->DownloadSeasonEventsWithProgress(progress, QXData->currentSettings.current_date);
    case Entries:
        return QXWeb->DownloadEventResults(eventGuid);
    }
    return false;
}

// The files of the day's events and entries depend on the current date, so a test that changes the
// date must do so before asking for the name.
QString FileOf(Download d)
{
    const QDateTime day = QXData->currentSettings.current_date;
    switch (d) {
    case EventTypes:
        return QXFile->GetEventFileName();
    case Members:
        return QXFile->GetMemberFileName();
    case CentreRecords:
        return QXFile->GetCRFileName();
    case PBs:
        return QXFile->GetPBFileName();
    case DayEvents:
        return QXFile->GetEventGUIDFileName(day);
    case Entries:
        return QXFile->GetEventResultGUIDFileName(day);
    }
    return {};
}

// A file that cannot be opened reads as empty, which makes the comparison that follows fail.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The keys of a list in order, and the header line of a saved file.
template <class T> QStringList Keys(const RecordList<T>& list)
{
    QStringList keys;
    for (const auto& entry : list)
        keys << entry.first;
    return keys;
}
// For Entries this is the staging list of the last download, not the day's merged list.
QStringList KeysOf(Download d)
{
    switch (d) {
    case EventTypes:
        return Keys(QXData->eventList);
    case Members:
        return Keys(QXData->memberList);
    case CentreRecords:
        return Keys(QXData->crList);
    case PBs:
        return Keys(QXData->pbList);
    case DayEvents:
        return Keys(QXData->eventGuidList);
    case Entries:
        return Keys(QXData->eventResultDownloadList);
    }
    return {};
}
// The header consists of a tag, the number of records and a closing comma, for example
// QXMemberDataFile,40, for a full member list.
QByteArray HeaderLine(const QByteArray& file)
{
    return file.left(file.indexOf("\r\n"));
}

// Every field of every record equals the reply's value under the field's JSON name, in reply order.
template <class T> void CompareWithReply(const RecordList<T>& list, const QList<QJsonObject>& rows)
{
    // A mismatch leaves the function here, so the loop can use one index for both sides.
    QCOMPARE(list.Count(), rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        const T& record = *list.At(i);
        // A record is filed under its own ToString(), so the key in the list must equal it.
        QCOMPARE(list.KeyAt(i), record.ToString());
        for (const RecordField<T>& field : T::Fields()) {
            // A missing name would read as an empty text and could equal an empty field by
            // accident, so its presence is checked first.
            QVERIFY2(rows[i].contains(QLatin1String(field.name)), field.name);
            QCOMPARE(record.*field.field, rows[i].value(QLatin1String(field.name)).toString());
        }
    }
}

// One record in each list the downloads replace, so that a failure can be seen to keep it.
void FillPreviousLists()
{
    // Each record gets just the field that its key is made from. OldKey repeats these texts, so
    // the two must be changed together.
    auto type = std::make_shared<t_event_data>();
    type->shortName = "Old Type";
    QXData->eventList.Add(type);
    auto member = std::make_shared<t_member_data>();
    member->memberGuid = "old-member";
    QXData->memberList.Add(member);
    auto cr = std::make_shared<t_cr_data>();
    cr->eventName = "Old CR";
    QXData->crList.Add(cr);
    auto pb = std::make_shared<t_pb_data>();
    pb->memberGuid = "old-pb";
    QXData->pbList.Add(pb);
    auto event = std::make_shared<t_event_guids>();
    event->eventGuid = "old-event";
    QXData->eventGuidList.Add(event);
    auto entry = std::make_shared<t_event_result_guids>();
    entry->eventResultGuid = "old-entry";
    QXData->eventResultDownloadList.Add(entry);
}

QString OldKey(Download d)
{
    static const char* const keys[]
        = { "Old Type", "old-member", "Old CR", "old-pb", "old-event", "old-entry" };
    return QString::fromLatin1(keys[d]);
}

// The start of each request's path after the api part, which is what a scripted fault is matched
// against.
QString PathPrefix(Download d)
{
    static const char* const paths[] = { "eventtype/", "memberlist/", "centrerecordlist/", "pblist/",
        "events/geteventsforcentre/", "events/geteventresultsbyevent/" };
    return QString::fromLatin1(paths[d]);
}

std::shared_ptr<t_event_result_guids> Entry(const QString& key, const QString& result)
{
    auto entry = std::make_shared<t_event_result_guids>();
    entry->eventResultGuid = key;
    entry->eventResult = result;
    return entry;
}
} // namespace

class DownloadsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listsAreReplacedInReplyOrderAndSaved_data()
    {
        QTest::addColumn<int>("download");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("dataFile");
        // The column kept lists the values of filterField whose rows are to remain; an empty
        // filterField expects the whole reply. The progress column holds the first text and the
        // final count, and tag opens the header line of the file.
        QTest::addColumn<QString>("filterField");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<QStringList>("progress");
        QTest::addColumn<QByteArray>("tag");
        const QString api = "/api/";
        QTest::newRow("event types") << int(EventTypes) << "official" << api + "eventtype/getalleventtypes/"
                                     << "eventtypes.json" << QString() << QStringList()
                                     << QStringList { "Downloading event list...",
                                            "Processing event list 4 of 4" }
                                     << QByteArray("QXEventDataFile");
        // All 40 members arrive and are walked, as the progress text shows, but only those of the
        // user's own club are to be kept.
        QTest::newRow("members of the user's club")
            << int(Members) << "spectator" << api + "memberlist/getmemberlist/" + Centre + "/"
            << "members.json"
            << "SchoolGuid" << QStringList { NorthfieldClub }
            << QStringList { "Downloading member list...", "Processing member list 40 of 40" }
            << QByteArray("QXMemberDataFile");
        QTest::newRow("all members") << int(Members) << "official"
                                     << api + "memberlist/getmemberlist/" + Centre + "/"
                                     << "members.json" << QString() << QStringList()
                                     << QStringList { "Downloading member list...",
                                            "Processing member list 40 of 40" }
                                     << QByteArray("QXMemberDataFile");
        QTest::newRow("centre records")
            << int(CentreRecords) << "official" << api + "centrerecordlist/GetCentreRecordList/" + Centre
            << "centrerecords.json" << QString() << QStringList()
            << QStringList { "Downloading centre record list...", "Processing centre record list 30 of 30" }
            << QByteArray("QXCRDataFile");
        QTest::newRow("PBs") << int(PBs) << "official" << api + "pblist/getpblist/" + Centre << "pbs.json"
                             << QString() << QStringList()
                             << QStringList { "Downloading PB list...", "Processing PB list 32 of 32" }
                             << QByteArray("QXPBDataFile");
        // Eight events arrive, and the five listed here are the ones this account may enter.
        QTest::newRow("day's events the user may enter")
            << int(DayEvents) << "official" << api + "events/geteventsforcentre/" + Centre + "/16-DEC-26/"
            << "events.json"
            << "eventGuid"
            << QStringList { EventGuid(1), EventGuid(2), EventGuid(4), EventGuid(6), EventGuid(7) }
            << QStringList { "Downloading season event list...", "Processing season event list 8 of 8" }
            << QByteArray("QXEventGUIDDataFile");
        // Sends the same request and receives the same eight events, but for this account nothing
        // is filtered out.
        QTest::newRow("day's events of a super user")
            << int(DayEvents) << "superuser" << api + "events/geteventsforcentre/" + Centre + "/16-DEC-26/"
            << "events.json" << QString() << QStringList()
            << QStringList { "Downloading season event list...", "Processing season event list 8 of 8" }
            << QByteArray("QXEventGUIDDataFile");
    }
    void listsAreReplacedInReplyOrderAndSaved()
    {
        QFETCH(int, download);
        QFETCH(QString, account);
        QFETCH(QString, target);
        QFETCH(QString, dataFile);
        QFETCH(QString, filterField);
        QFETCH(QStringList, kept);
        QFETCH(QStringList, progress);
        QFETCH(QByteArray, tag);
        ServiceFixture f;
        SignIn(f, account == "official" ? Official : account == "spectator" ? Spectator : SuperUser);
        // With an old record in the list, a download that added to it instead of replacing it
        // would give one record too many.
        FillPreviousLists();
        RecordingProgress recorder;

        QVERIFY(Run(Download(download), &recorder));

        const auto received = f.service.Received();
        QCOMPARE(received.size(), 1);
        QCOMPARE(received[0].method, QByteArray("GET"));
        QCOMPARE(QString::fromUtf8(received[0].target), target);
        // With no progress at all, value(0) gives an empty text and the check fails, where an
        // index would be out of range.
        QCOMPARE(recorder.texts.value(0), progress[0]);
        // The walk's count ends where the reply ends, shown by the interface thread.
        QVERIFY2(recorder.texts.contains(progress[1]), qPrintable(recorder.texts.join('|')));
        QVERIFY(!recorder.offThread);
        QCOMPARE(f.prompts.messages, QStringList());

        // The expected rows come from the data file the service answers from, with its address
        // mark replaced by the address of this run.
        QByteArray json = ReadAll(QDir(f.service.DataFolder()).filePath(dataFile));
        json.replace("$BASE$", f.service.BaseAddress().toUtf8());
        QList<QJsonObject> rows;
        for (const QJsonValue& v : QJsonDocument::fromJson(json).array())
            if (filterField.isEmpty() || kept.contains(v.toObject().value(filterField).toString()))
                rows << v.toObject();
        // With no rows expected, an empty list would pass the comparison, so that case is ruled
        // out here.
        QVERIFY(!rows.isEmpty());
        // Each list has its own record type, so the matching template has to be chosen by a case
        // for each.
        switch (download) {
        case EventTypes:
            CompareWithReply(QXData->eventList, rows);
            break;
        case Members:
            CompareWithReply(QXData->memberList, rows);
            break;
        case CentreRecords:
            CompareWithReply(QXData->crList, rows);
            break;
        case PBs:
            CompareWithReply(QXData->pbList, rows);
            break;
        case DayEvents:
            CompareWithReply(QXData->eventGuidList, rows);
            break;
        }
        const QByteArray saved = ReadAll(FileOf(Download(download)));
        QCOMPARE(HeaderLine(saved), tag + ',' + QByteArray::number(rows.size()) + ',');
        // The file has one line end for each record and two more, the header's among them, so an
        // empty list gives 2.
        QCOMPARE(saved.count("\r\n"), rows.size() + 2);
        // A busy mark left standing would make the form refuse its next operation.
        QVERIFY(!QXWeb->IsBusy());
    }

    void pathSegmentsArePercentEncoded_data()
    {
        QTest::addColumn<int>("download");
        QTest::addColumn<QString>("target");
        // The space, the ampersand and the question mark each become an escape. Left as it is, the
        // question mark would end the path and begin a query.
        const QString encoded = "c3a1%20e2f0%26x%3F";
        QTest::newRow("members") << int(Members) << "/api/memberlist/getmemberlist/" + encoded + "/";
        QTest::newRow("centre records")
            << int(CentreRecords) << "/api/centrerecordlist/GetCentreRecordList/" + encoded;
        QTest::newRow("PBs") << int(PBs) << "/api/pblist/getpblist/" + encoded;
        QTest::newRow("day's events")
            << int(DayEvents) << "/api/events/geteventsforcentre/" + encoded + "/03-MAR-27/";
        QTest::newRow("entry list") << int(Entries) << "/api/events/geteventresultsbyevent/" + encoded;
    }
    void pathSegmentsArePercentEncoded()
    {
        QFETCH(int, download);
        QFETCH(QString, target);
        ServiceFixture f;
        SignIn(f, SuperUser);
        QXData->currentSettings.current_guid = "c3a1 e2f0&x?";
        // Shows up in the path as 03-MAR-27: a day of two digits and the English month in
        // capitals.
        QXData->currentSettings.current_date = QDateTime(QDate(2027, 3, 3), QTime(9, 0));
        FillPreviousLists();
        // The service knows no such centre and answers with empty lists, which replace the old ones.
        QVERIFY(Run(Download(download), nullptr, "c3a1 e2f0&x?"));
        const auto received = f.service.Received();
        QCOMPARE(received.size(), 1);
        QCOMPARE(QString::fromUtf8(received[0].target), target);
        QCOMPARE(KeysOf(Download(download)), QStringList());
        if (download != Entries)
            QCOMPARE(ReadAll(FileOf(Download(download))).count("\r\n"), 2);
    }

    void replyShapesGiveRecordsOfDirectScalars_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("keys");
        // Keys are compared without regard to case, so these two count as the same key. Both
        // records are kept all the same.
        QTest::newRow("two records with one key")
            << QByteArray(R"([{"shortName":"100m","viewOrder":"1"},{"shortName":"100M","viewOrder":"2"}])")
            << QStringList { "100m", "100M" };
        // A single object without an array around it counts as one record.
        QTest::newRow("root object of scalars")
            << QByteArray(R"({"shortName":"Mile","viewOrder":"9"})") << QStringList { "Mile" };
        QTest::newRow("empty array") << QByteArray("[]") << QStringList();
        // The name Message matches no field, but its value is a scalar, so the object still
        // becomes a record, one with an empty key.
        QTest::newRow("error object")
            << QByteArray(R"({"Message":"An error has occurred."})") << QStringList { "" };
        // Neither object holds a scalar of its own, so no record is made. The download itself
        // still succeeds.
        QTest::newRow("objects without scalars") << QByteArray(R"([{},{"a":[]}])") << QStringList();
    }
    void replyShapesGiveRecordsOfDirectScalars()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, keys);
        ServiceFixture f;
        SignIn(f, Official);
        SampleFault fault;
        fault.path = "eventtype/";
        fault.body = SampleFault::Body::Text;
        fault.text = reply;
        f.service.Script(fault);
        QVERIFY(QXWeb->DownloadEventTypes(nullptr));
        QCOMPARE(Keys(QXData->eventList), keys);
        if (keys.size() == 2) {
            // The first of two with one key is the one a search finds.
            QCOMPARE(QXData->GetEvent("100m")->viewOrder, QString("1"));
            QCOMPARE(QXData->eventList.At(1)->viewOrder, QString("2"));
        }
        // The count in the header follows the list, so records with a repeated or empty key are
        // counted too.
        QCOMPARE(HeaderLine(ReadAll(QXFile->GetEventFileName())),
            "QXEventDataFile," + QByteArray::number(keys.size()) + ',');
    }

    void failedDownloadsKeepTheLists_data()
    {
        QTest::addColumn<int>("download");
        QTest::addColumn<SampleFault>("fault");
        QTest::addColumn<QString>("message");
        // One way for a reply to go wrong, with the message it causes. Six kinds for six downloads
        // make 36 rows.
        struct Kind {
            const char* name;
            SampleFault fault;
            const char* message; // the interface-thread downloads' message
        };
        SampleFault status500;
        status500.status = 500; // with the list as its body
        SampleFault empty;
        empty.body = SampleFault::Body::Empty;
        SampleFault malformed;
        malformed.body = SampleFault::Body::Malformed;
        SampleFault bareString;
        bareString.body = SampleFault::Body::Text;
        // This is valid JSON, but neither an array nor an object, so it counts as a failure and
        // not as an empty list.
        bareString.text = "\"Please check credentials\"";
        SampleFault drop;
        drop.dropConnection = true;
        drop.times = -1;
        // The walk has made a record when the reply turns out broken.
        SampleFault brokenTail;
        brokenTail.body = SampleFault::Body::Text;
        brokenTail.text = "[{\"x\": \"1\"}, {\"x\": ";
        const Kind kinds[] = {
            { "500", status500, "Error in Brevanta server:\n\n500 Internal Server Error" },
            { "empty body", empty, "Unknown connection error\n\n" },
            { "malformed JSON", malformed, "Unknown connection error\n\n" },
            { "bare string", bareString, "Unknown connection error\n\n" },
            { "dropped connection", drop, "No internet connection available, running offline for now" },
            { "JSON broken after a record", brokenTail, "Unknown connection error\n\n" },
        };
        // Indexed by the Download value, so the order has to be that of the enum.
        const char* const names[]
            = { "event types", "members", "centre records", "PBs", "day's events", "entries" };
        for (int d = EventTypes; d <= Entries; ++d)
            for (const Kind& kind : kinds) {
                // Copied for each row, because the path differs from one download to the next.
                SampleFault fault = kind.fault;
                fault.path = PathPrefix(Download(d));
                QString message = QString::fromUtf8(kind.message);
                // The member download passes over an empty reply in silence; entry lists never speak.
                if ((d == Members && fault.body == SampleFault::Body::Empty) || d == Entries)
                    message.clear();
                QTest::addRow("%s, %s", names[d], kind.name) << d << fault << message;
            }
    }
    void failedDownloadsKeepTheLists()
    {
        QFETCH(int, download);
        QFETCH(SampleFault, fault);
        QFETCH(QString, message);
        ServiceFixture f;
        SignIn(f, SuperUser);
        FillPreviousLists();
        f.service.Script(fault);

        QVERIFY(!Run(Download(download)));

        // Entry lists fail in their own way: the staging list was emptied before the request, so
        // the old entry is gone, while the day's list and file stay untouched.
        if (download == Entries) {
            // Nothing is staged, merged or saved.
            QCOMPARE(KeysOf(Entries), QStringList());
            QCOMPARE(QXData->eventResultList.Count(), 0);
            QVERIFY(!QFile::exists(FileOf(Entries)));
        } else {
            // The old record alone is left: a failed download neither clears the list nor adds
            // what it had read so far.
            QCOMPARE(KeysOf(Download(download)), QStringList { OldKey(Download(download)) });
            // The file is rewritten from the list the store still holds.
            const QByteArray saved = ReadAll(FileOf(Download(download)));
            QVERIFY(saved.contains(OldKey(Download(download)).toUtf8()));
        }
        if (message.isEmpty()) {
            QCOMPARE(f.prompts.messages, QStringList());
        } else {
            QCOMPARE(f.prompts.messages.size(), 1);
            // Only the beginning is compared, so details may follow it.
            QVERIFY2(f.prompts.messages[0].startsWith(message), qPrintable(f.prompts.messages[0]));
        }
        QVERIFY(!QXWeb->IsBusy());

        // Nothing the failed walk made is left staged for the next download.
        f.service.ClearScript();
        QVERIFY(Run(Download(download)));
        QVERIFY(!KeysOf(Download(download)).isEmpty());
        // The record made from the broken reply has no known field and would sit under an empty
        // key, which is what this looks for after a good download on the same form.
        QVERIFY(!KeysOf(Download(download)).contains(QString()));
    }

    // A second operation, asked for while the reply is walked, is refused and changes nothing.
    void secondOperationDuringWalkIsRefused_data()
    {
        QTest::addColumn<int>("download");
        QTest::newRow("event types") << int(EventTypes);
        QTest::newRow("members") << int(Members);
        QTest::newRow("centre records") << int(CentreRecords);
        QTest::newRow("PBs") << int(PBs);
        QTest::newRow("day's events") << int(DayEvents);
    }
    void secondOperationDuringWalkIsRefused()
    {
        QFETCH(int, download);
        ServiceFixture f;
        SignIn(f, SuperUser);
        FillPreviousLists();
        // The rival must be a different download, or its old record could not show that it changed
        // nothing. Event types serve as the rival except when they are the ones being loaded.
        const Download other = download == EventTypes ? PBs : EventTypes;
        // A progress target that asks for more work from within the walk. Each Processing text
        // tries another list download and an entry download, and refused goes up only when both
        // return false, so it equals tried only if nothing got through.
        struct Intruder : RecordingProgress {
            Download other;
            int tried = 0;
            int refused = 0;
            void SetText(const QString& text) override
            {
                // Recording comes first, so the thread check keeps working for these calls as
                // well.
                RecordingProgress::SetText(text);
                // The Downloading text is shown before there is a reply to walk, so it does not
                // count as an attempt.
                if (!text.startsWith("Processing"))
                    return;
                ++tried;
                refused += !Run(other) && !QXWeb->DownloadEventResults(EventGuid(1));
            }
        } intruder;
        intruder.other = other;

        QVERIFY(Run(Download(download), &intruder));

        // If the walk showed no progress, the next comparison would pass as 0 against 0.
        QVERIFY(intruder.tried > 0);
        QCOMPARE(intruder.refused, intruder.tried);
        QVERIFY(!intruder.offThread);
        // Only the download under way reached the service; the refused ones were stopped before
        // sending.
        QCOMPARE(f.service.Received().size(), 1);
        QCOMPARE(KeysOf(other), QStringList { OldKey(other) });
        QVERIFY(!KeysOf(Download(download)).contains(OldKey(Download(download))));
        QCOMPARE(f.prompts.messages, QStringList());
        QVERIFY(!QXWeb->IsBusy());
    }

    // A save that fails part-way, as on a full disk, is said once with its reason and leaves the file as
    // it was; the download itself stands.
    void saveThatFailsPartWayIsReported_data()
    {
        QTest::addColumn<int>("download");
        QTest::addColumn<QString>("message");
        QTest::newRow("event types") << int(EventTypes) << "The event types could not be saved.";
        QTest::newRow("members") << int(Members) << "The members could not be saved.";
        QTest::newRow("centre records") << int(CentreRecords) << "The centre records could not be saved.";
        QTest::newRow("PBs") << int(PBs) << "The personal bests could not be saved.";
        QTest::newRow("day's events") << int(DayEvents) << "The day's events could not be saved.";
    }
    void saveThatFailsPartWayIsReported()
    {
        QFETCH(int, download);
        QFETCH(QString, message);
        ServiceFixture f;
        SignIn(f, SuperUser);
        // This first download is not disturbed and writes the file that has to survive the failing
        // save.
        QVERIFY(Run(Download(download)));
        // The portraits that a member download fetches are written before the disk fills.
        QVERIFY(QTest::qWaitFor([] { return !QXWeb->PortraitWalkRunning(); }, 20000));
        const QByteArray before = ReadAll(FileOf(Download(download)));
        // The limit is half of this size, so the file must be large enough for the next save to
        // run into it.
        QVERIFY(before.size() > 64);
        // Old records show afterwards whether the second download replaced its list although the
        // save failed.
        FillPreviousLists();

        // Every thread's writes stop at the limit: SIGXFSZ ignored, the write fails with EFBIG.
        rlimit old {};
        getrlimit(RLIMIT_FSIZE, &old);
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is lowered, so it can be raised again without special rights. A file
        // of 1000 bytes would give a limit of 500.
        const rlimit limit { rlim_t(before.size() / 2), old.rlim_max };
        setrlimit(RLIMIT_FSIZE, &limit);
        const bool downloaded = Run(Download(download));
        // Lifted before any check: a failed check returns at once and would leave the limit in
        // force for the rest of the program.
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, previousHandler);

        // The return value speaks for the lists and not for the file, so it is true even now.
        QVERIFY(downloaded);
        QVERIFY(!KeysOf(Download(download)).contains(OldKey(Download(download))));
        QCOMPARE(f.prompts.messages.size(), 1);
        // The sentence must be followed by a line break and some reason. Only the length shows
        // that there is one, because its wording is left to the system.
        QVERIFY2(f.prompts.messages[0].startsWith(message + '\n')
                && f.prompts.messages[0].size() > message.size() + 1,
            qPrintable(f.prompts.messages[0]));
        // Equal byte for byte: writing straight into the old file would have left it cut short at
        // the limit.
        QCOMPARE(ReadAll(FileOf(Download(download))), before);
        QVERIFY(!QXWeb->IsBusy());
    }

    void downloadsWithoutCentreSendNothing_data()
    {
        QTest::addColumn<int>("download");
        // Event types are absent because their request names no centre, and entry lists because
        // they go by the event's GUID.
        QTest::newRow("members") << int(Members);
        QTest::newRow("centre records") << int(CentreRecords);
        QTest::newRow("PBs") << int(PBs);
        QTest::newRow("day's events") << int(DayEvents);
    }
    void downloadsWithoutCentreSendNothing()
    {
        QFETCH(int, download);
        ServiceFixture f;
        // The user is set without signing in, so there is no centre to put in a path.
        QXData->currentSettings.current_user = "official";
        FillPreviousLists();
        QVERIFY(!Run(Download(download)));
        QCOMPARE(f.service.Received().size(), 0);
        QCOMPARE(f.prompts.messages, QStringList());
        QCOMPARE(KeysOf(Download(download)), QStringList { OldKey(Download(download)) });
        // Even a download refused for lack of a centre saves its list, so the file holds the old
        // record.
        QVERIFY(ReadAll(FileOf(Download(download))).contains(OldKey(Download(download)).toUtf8()));
    }

    // The member reply is held back for 300 ms, and the zero timer uses that wait to ask for two
    // more downloads. Both must be refused without a request, while the first one finishes as
    // usual.
    void secondOperationDuringWaitIsRefused()
    {
        ServiceFixture f;
        SignIn(f, SuperUser);
        FillPreviousLists();
        SampleFault slow;
        slow.path = "memberlist/";
        slow.delayMs = 300;
        f.service.Script(slow);
        bool refused = false;
        QTimer::singleShot(0, [&] {
            refused = !QXWeb->DownloadEventTypes(nullptr) && !QXWeb->DownloadEventResults(EventGuid(1));
        });
        QVERIFY(QXWeb->DownloadMembers(nullptr));
        QVERIFY(refused);
        QCOMPARE(f.service.ReceivedFor("eventtype/").size(), 0);
        QCOMPARE(f.service.ReceivedFor("events/").size(), 0);
        QCOMPARE(Keys(QXData->eventList), QStringList { "Old Type" });
        // The refused entry download still empties the staging list.
        QCOMPARE(Keys(QXData->eventResultDownloadList), QStringList());
        QCOMPARE(QXData->memberList.Count(), 40);
    }

    // Each new entry starts with the event type, GUID and improvement that belong to the scheduled
    // event, and the values of the reply are written over them. Entry a shows the prefilled
    // values, b its own, and c a value taken from a nested object.
    void entriesArePrefilledFromTheScheduledEvent()
    {
        ServiceFixture f;
        SignIn(f, SuperUser);
        // Both lists are loaded first, because the prefilled values are looked up and not sent
        // with the entries.
        QVERIFY(QXWeb->DownloadEventTypes(nullptr));
        QVERIFY(QXWeb->DownloadSeasonEvents(QXData->currentSettings.current_date));
        SampleFault fault;
        fault.path = "events/geteventresultsbyevent/";
        fault.body = SampleFault::Body::Text;
        // Only unnamed objects start an entry: the nested object's value lands in the entry holding it.
        fault.text = R"([{"eventResultGuid":"a","memberGuid":"m1"},)"
                     R"({"eventResultGuid":"b","eventType":"Mile","eventGuid":"g","improvement":"Down2"},)"
                     R"({"eventResultGuid":"c","info":{"laneNumber":"3"}}])";
        f.service.Script(fault);
        // The event GUID is looked up without regard to case.
        QVERIFY(QXWeb->DownloadEventResultsEx(EventGuid(4).toUpper(), true));
        const auto& staged = QXData->eventResultDownloadList;
        QCOMPARE(Keys(staged), (QStringList { "a", "b", "c" }));
        QCOMPARE(staged.At(0)->eventType, QString("Long Jump"));
        QCOMPARE(staged.At(0)->eventGuid, EventGuid(4));
        QCOMPARE(staged.At(0)->improvement, QString("Up"));
        QCOMPARE(staged.At(0)->memberGuid, QString("m1"));
        QCOMPARE(staged.At(1)->eventType, QString("Mile"));
        QCOMPARE(staged.At(1)->eventGuid, QString("g"));
        QCOMPARE(staged.At(1)->improvement, QString("Down2"));
        QCOMPARE(staged.At(2)->eventType, QString("Long Jump"));
        QCOMPARE(staged.At(2)->laneNumber, QString("3"));
        // Skipping the save leaves the day's entries and file alone.
        QCOMPARE(QXData->eventResultList.Count(), 0);
        QVERIFY(!QFile::exists(FileOf(Entries)));
    }

    // The event is not on the day's list, so there is nothing to prefill from and the three fields
    // stay empty, yet the download succeeds. One entry belongs to a member on the list; the other
    // belongs to nobody known here and keeps the surname that came with it.
    void entriesOfAnUnscheduledEventComeWithoutPrefill()
    {
        ServiceFixture f;
        SignIn(f, SuperUser);
        QVERIFY(QXWeb->DownloadEventTypes(nullptr));
        QVERIFY(QXWeb->DownloadMembers(nullptr));
        QVERIFY(QXWeb->DownloadSeasonEvents(QXData->currentSettings.current_date));
        QVERIFY(QXWeb->DownloadEventResults(OffScheduleEvent));
        const auto& staged = QXData->eventResultDownloadList;
        QCOMPARE(staged.Count(), 2);
        for (const auto& [key, entry] : staged) {
            QCOMPARE(entry->eventType, QString());
            QCOMPARE(entry->eventGuid, QString());
            QCOMPARE(entry->improvement, QString());
        }
        QVERIFY(QXData->GetMember(staged.At(0)->memberGuid));
        QVERIFY(!QXData->GetMember(staged.At(1)->memberGuid));
        QCOMPARE(staged.At(1)->surname, QString("Athlete"));
        QCOMPARE(QXData->eventResultList.Count(), 2);
    }

    // Two entries are staged by hand and saved as the day's entries, then the five of event 1 are
    // merged in. One of the five shares its key with an entry already held, so 2 + 5 - 1 = 6
    // remain.
    void entriesMergeByKeyIntoTheDay()
    {
        ServiceFixture f;
        SignIn(f, SuperUser);
        QVERIFY(QXWeb->DownloadEventTypes(nullptr));
        QVERIFY(QXWeb->DownloadSeasonEvents(QXData->currentSettings.current_date));
        // The day already holds another event's entry and one entry of this event, under a key in other case.
        const QString known = "E5000000-0000-4000-8000-000100000111";
        QXData->eventResultDownloadList.Add(Entry("other-entry", "1.00"));
        QXData->eventResultDownloadList.Add(Entry(known, "stale"));
        QVERIFY(QXFile->SaveEventResultGUIDs(QXData->currentSettings.current_date));
        // Leaves the two entries in the day's data only, so what is staged later comes from the
        // download.
        QXData->eventResultDownloadList.Clear();

        QVERIFY(QXWeb->DownloadEventResults(EventGuid(1)));

        const auto& day = QXData->eventResultList;
        QCOMPARE(QXData->eventResultDownloadList.Count(), 5);
        QCOMPARE(day.Count(), 6);
        // Entries already held keep their positions and the new ones follow, so the entry of the
        // other event is still first.
        QCOMPARE(day.KeyAt(0), QString("other-entry"));
        QCOMPARE(day.KeyAt(1), known); // the day's entry keeps its key text and takes the new record
        QCOMPARE(day.At(1)->eventResult, QString("00:14.62"));
        // Both lists share one record object, so a change made through one is seen through the
        // other.
        QCOMPARE(day.At(1).get(), QXData->eventResultDownloadList.At(0).get());
        for (int i = 1; i < 6; ++i)
            QCOMPARE(day.At(i)->eventGuid, EventGuid(1));
        const QByteArray saved = ReadAll(FileOf(Entries));
        QCOMPARE(HeaderLine(saved), QByteArray("QXEventResultGUIDDataFile,6,"));
        // The key in the day's list stays in capitals, but the file takes the GUID from the new
        // record, where it is in lower case.
        QVERIFY(saved.contains("eventResult,00:14.62,eventResultGuid," + known.toLower().toUtf8()));
        QVERIFY(!saved.contains("stale"));
    }

    // The first download leaves five entries staged. The failed one after it must remove them, or
    // the entries of event 1 could be taken for those of event 2. The failure is reported by the
    // return value alone, without a message.
    void failedEntryDownloadLeavesNothingStaged()
    {
        ServiceFixture f;
        SignIn(f, SuperUser);
        QVERIFY(QXWeb->DownloadEventResultsEx(EventGuid(1), true));
        QCOMPARE(QXData->eventResultDownloadList.Count(), 5);
        SampleFault fault;
        fault.path = "events/";
        fault.status = 503;
        f.service.Script(fault);
        QVERIFY(!QXWeb->DownloadEventResultsEx(EventGuid(2), true));
        QCOMPARE(QXData->eventResultDownloadList.Count(), 0);
        QCOMPARE(f.prompts.messages, QStringList());
    }

    // Asking for no event counts as a success: nothing is sent, but the staging list is still
    // emptied of what an earlier download left.
    void emptyEventGuidSucceedsWithoutRequest()
    {
        ServiceFixture f;
        SignIn(f, SuperUser);
        QXData->eventResultDownloadList.Add(Entry("left-over", ""));
        QVERIFY(QXWeb->DownloadEventResults(QString()));
        QCOMPARE(f.service.Received().size(), 0);
        QCOMPARE(QXData->eventResultDownloadList.Count(), 0);
    }
};

QTEST_MAIN(DownloadsTest)
#include "tst_downloads.moc"
