/*
 * Tests the sample service over real HTTP, so that other tests can lean on its data and its
 * strictness. Request sends one call and waits for the answer, and Walk turns a list reply into
 * the client's own record types for comparison. What the service stored or logged is read from the
 * SampleService object directly. A fresh service is started for each test and each data row, so
 * logs, uploads and scripted faults start empty. A sign-in is remembered by the service and
 * decides what a later upload in the same test may do.
 */
#include "model/RecordList.h"
#include "model/Records.h"
#include "service/JSONParser.h"
#include "tools/sample-service/SampleService.h"

#include <QEventLoop>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QtTest>

namespace {
// The centre whose lists the sample data fills; the requests for other centres are expected to
// give empty ones.
const QString Centre = QStringLiteral("c3a1e2f0-5b7d-4c21-9a0e-1f2d3c4b5a60");
// Sign-in has to be sent with this type: the same fields sent as JSON are answered with 400.
const QByteArray FormType = "application/x-www-form-urlencoded";

// One member result in the upload's layout.
QByteArray Entry(const QByteArray& number, const QByteArray& member, const QByteArray& event,
    const QByteArray& entry, const QByteArray& position = "1")
{
    // Put together as text because the service checks key order and spacing as well as content.
    // The number and position go in without quotes, so a caller can pass a quoted number or 1.5 to
    // make a faulty body. The comments value holds escaped quotes, so escapes are exercised by
    // each upload.
    return "{\"memberResult\": {\"memberNumber\": " + number + ",\"memberGuid\": \"" + member
        + "\",\"eventGuid\": \"" + event + "\",\"eventResultGuid\": \"" + entry
        + "\",\"heatType\": \"Final\",\"position\": " + position
        + ",\"result\": 12.34,\"isPb\": \"NO\",\"isCr\": \"NO\",\"eventStatus\": \"OK\","
          "\"eventdate\": \"16-DEC-26\",\"eventTypeGuid\": \"et-1\",\"raceInfo\": {\"raceNumber\": \"1\","
          "\"racePlace\": 1,\"laneNumber\": 0,\"timingType\": \"Mobile\",\"raceTime\": "
          "\"2026-12-16 10:30:00\",\"heatNumber\": \"1\",\"comments\": \"wind \\\"+1.2\\\"\","
          "\"location\": \"\"}}}";
}

QByteArray UploadBody(const QList<QByteArray>& entries)
{
    // Entries keep the order of the list, which the upload test relies on when it reads the
    // answers by index.
    return "{\"centreGuid\": \"" + Centre.toUtf8()
        + "\",\"recalcPositions\": \"YES\",\"resultList\": {\"resultObjectData\": [" + entries.join(',')
        + "]}}";
}

// A status of 0 means that no HTTP status arrived, for example after a failed connection.
struct Answer {
    int status = 0;
    QByteArray body;
};

// Sends a GET when the body is null and a POST otherwise. An empty body that is not null is
// therefore still posted. The content type is set in both cases.
Answer Request(const QString& url, const QByteArray& postBody = {},
    const QByteArray& contentType = QByteArrayLiteral("application/json"))
{
    QNetworkAccessManager network;
    QNetworkRequest request { QUrl(url) };
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    QNetworkReply* reply = postBody.isNull() ? network.get(request) : network.post(request, postBody);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished will not signal again, so entering the loop then would
    // wait forever.
    if (!reply->isFinished())
        loop.exec();
    Answer a { reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll() };
    // Status and body have been copied out by now. Deleting the reply here means it is gone before
    // its network manager leaves scope.
    delete reply;
    return a;
}

// A list reply walked into records the way the client's handlers do it.
template <class T> RecordList<T> Walk(const QByteArray& json)
{
    // The parser calls back for the start of an object, each value and the end, and current holds
    // the record being filled in between. Each start callback replaces that record, so this suits
    // lists of flat objects.
    RecordList<T> list;
    std::shared_ptr<T> current;
    TJSONParser parser;
    parser.OnNewJSONObject = [&](const QString&) { current = std::make_shared<T>(); };
    parser.OnNewJSONValue = [&](const QString& key, const QString& value) {
        if (current)
            current->SetValue(key, value);
    };
    parser.OnEndJSONObject = [&](const QString&) {
        if (current)
            list.Add(current);
        // Without the reset, a value arriving between two objects would be written into the record
        // just added to the list.
        current.reset();
    };
    parser.ProcessJSONString(QString::fromUtf8(json));
    return list;
}
} // namespace

class SampleServiceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this before each test and each data row. The address is read after the start,
    // once the service has a port to put in it.
    void init()
    {
        service = std::make_unique<SampleService>();
        QVERIFY(service->Start());
        QVERIFY(service->Port() != 0);
        base = service->BaseAddress();
    }
    void cleanup() { service.reset(); }

    // The screens show nothing when names, age groups, genders or member numbers disagree between lists.
    void sampleDataAgreesAcrossLists()
    {
        unknownKeys.clear();
        // Collects the keys in the replies that the record types do not know, as "label:key". A
        // field that the service sends but the client would ignore thus fails the test.
        SetUnknownKeyObserver(
            [this](const QString& label, const QString& key) { unknownKeys << label + ':' + key; });
        const auto types = Walk<t_event_data>(Request(base + "eventtype/getalleventtypes/").body);
        const auto members
            = Walk<t_member_data>(Request(base + "memberlist/getmemberlist/" + Centre + "/").body);
        const auto events
            = Walk<t_event_guids>(Request(base + "events/geteventsforcentre/" + Centre + "/16-DEC-26/").body);
        const auto crs
            = Walk<t_cr_data>(Request(base + "centrerecordlist/GetCentreRecordList/" + Centre).body);
        const auto pbs = Walk<t_pb_data>(Request(base + "pblist/getpblist/" + Centre).body);
        // The observer captures this test object, so it is taken off as soon as the five lists are
        // walked. The entry lists requested further down are not covered by it.
        SetUnknownKeyObserver(nullptr);
        QCOMPARE(unknownKeys, QStringList());

        QVERIFY(members.Count() >= 36 && members.Count() <= 44);
        // Gathered from the members, so that events and centre records can be checked against ages
        // and genders that some member really has.
        QSet<QString> ages, genders;
        for (const auto& [key, m] : members) {
            ages << m->ageGroup;
            genders << m->gender;
        }
        QCOMPARE(genders, (QSet<QString> { "M", "F" }));
        QVERIFY(ages.size() >= 3);
        QVERIFY(types.FindIf(
            [](const t_event_data& t) { return t.unitOfMeasure.contains("m.s", Qt::CaseInsensitive); }));
        QVERIFY(types.FindIf([](const t_event_data& t) { return t.eventTypeCategory == "throwing"; }));
        QVERIFY(types.Find("High Jump"));

        QVERIFY(events.Count() > 0);
        for (const auto& [key, e] : events) {
            // Events name their type by its text, not by an identifier, so a difference in
            // spelling between the two lists would show up here.
            const auto type = types.Find(e->eventType);
            QVERIFY2(type, qPrintable(e->eventType));
            QCOMPARE(e->uom, type->unitOfMeasure);
            QVERIFY(ages.contains(e->age));
            QVERIFY(genders.contains(e->gender));
            // Takes the part before the first underscore, so "Heat_2" is checked as "Heat"; a
            // value without an underscore is checked whole.
            const QString heatType = e->heatType.section('_', 0, 0);
            QVERIFY((QStringList { "Heat", "Semi", "Final" }).contains(heatType));
            const auto entries = Walk<t_event_result_guids>(
                Request(base + "events/geteventresultsbyevent/" + e->eventGuid).body);
            // The event carries its count as text, so the number of entries is turned into text to
            // compare the two.
            QCOMPARE(QString::number(entries.Count()), e->memberCount);
            QVERIFY(entries.Count() > 0);
            for (const auto& [k, entry] : entries) {
                // An entry repeats fields of its member, its event and its event type. The guid
                // finds the member, and each copied field must then equal its source.
                const auto member = members.Find(entry->memberGuid);
                QVERIFY2(member, qPrintable(entry->memberGuid));
                QCOMPARE(entry->membershipNumber, member->memberID);
                QCOMPARE(entry->firstname, member->firstname);
                QCOMPARE(entry->surname, member->surname);
                QCOMPARE(member->ageGroup, e->age);
                QCOMPARE(member->gender, e->gender);
                QCOMPARE(entry->eventType, e->eventType);
                QCOMPARE(entry->eventGuid, e->eventGuid);
                QCOMPARE(entry->heattype, e->heatType);
                QCOMPARE(entry->improvement, type->improvement);
                // 36 characters is the length of a guid written with hyphens and without braces.
                QCOMPARE(entry->eventResultGuid.size(), 36);
            }
        }
        QVERIFY(crs.Count() > 0 && pbs.Count() > 0);
        for (const auto& [key, cr] : crs) {
            const auto type = types.Find(cr->eventName);
            QVERIFY2(type, qPrintable(cr->eventName));
            QCOMPARE(cr->unitofmeasure, type->unitOfMeasure);
            QVERIFY(ages.contains(cr->age));
            QVERIFY(genders.contains(cr->gender));
        }
        for (const auto& [key, pb] : pbs) {
            const auto type = types.Find(pb->eventName);
            QVERIFY2(type, qPrintable(pb->eventName));
            QCOMPARE(pb->unitofmeasure, type->unitOfMeasure);
            // Personal bests are tied to members by guid, and the member number they carry as well
            // must belong to that same member.
            const auto member = members.Find(pb->memberGuid);
            QVERIFY(member);
            QCOMPARE(pb->memberID, member->memberID);
        }
        // Portrait addresses lead back to this service and give pictures over the portrait threshold.
        const auto withPortrait
            = members.FindIf([](const t_member_data& m) { return !m.memberportrait.isEmpty(); });
        QVERIFY(withPortrait && withPortrait->memberportrait.startsWith(base));
        const Answer portrait = Request(withPortrait->memberportrait);
        QCOMPARE(portrait.status, 200);
        QVERIFY(portrait.body.size() > 1000);
        // Naming the format makes the decoder read the body as PNG, so an error text of sufficient
        // length would not pass for a picture.
        QVERIFY(!QImage::fromData(portrait.body, "PNG").isNull());
    }

    void otherCentresGetEmptyLists_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("members") << "memberlist/getmemberlist/00000000-0000-0000-0000-000000000001/";
        QTest::newRow("day's events") << "events/geteventsforcentre/other/16-DEC-26/";
        QTest::newRow("unknown event's entries") << "events/geteventresultsbyevent/no-such-event";
    }
    void otherCentresGetEmptyLists()
    {
        QFETCH(QString, path);
        const Answer a = Request(base + path);
        QCOMPARE(a.status, 200);
        // An unknown centre or event is no error to the service: the status stays 200 and the body
        // is exactly "[]".
        QCOMPARE(a.body, QByteArray("[]"));
    }

    void uploadIsStoredAndAnsweredWithIdentifiers()
    {
        // The first entry brings its own identifier and must keep it. The second has an empty one,
        // so the service has to make one up.
        const QByteArray body
            = UploadBody({ Entry("101", "m-known", "ev", "e5000000-0000-4000-8000-000100000101"),
                Entry("102", "m-new", "", "") });
        // Only an account that may create entries gets new entry identifiers.
        QCOMPARE(Request(base + "user/getusereventaccess/",
                     "username=official&password=lane%267%2Bwind%3D0%25", FormType)
                     .status,
            200);
        const Answer a = Request(base + "events/posteventresult/", body);
        QCOMPARE(a.status, 200);
        // The upload must be kept byte for byte, not parsed and written out again.
        QCOMPARE(service->Uploads(), QList<QByteArray> { body });
        const auto entries = Walk<t_event_result_guids>(a.body);
        QCOMPARE(entries.Count(), 2);
        QCOMPARE(entries.At(0)->memberGuid, QString("m-known"));
        QCOMPARE(entries.At(0)->eventResultGuid, QString("e5000000-0000-4000-8000-000100000101"));
        QCOMPARE(entries.At(1)->memberGuid, QString("m-new"));
        // The new identifier's value cannot be known beforehand, so its length is checked here and
        // the lookup below proves that it leads to the stored entry.
        QCOMPARE(entries.At(1)->eventResultGuid.size(), 36);
        // Looking it up in capitals shows that letter case does not matter in stored identifiers.
        QCOMPARE(
            service->StoredResult(entries.At(1)->eventResultGuid.toUpper()).value("memberGuid").toString(),
            QString("m-new"));
        QCOMPARE(service->StoredResultCount(), 2);
    }

    void newEntriesOnlyForAccountsThatMayCreateThem()
    {
        // The spectator's AllowCalendarAPI is "Yes", not "YES".
        Request(base + "user/getusereventaccess/", "username=spectator&password=stands", FormType);
        const QByteArray body = UploadBody({ Entry("102", "m-new", "", "") });
        const Answer a = Request(base + "events/posteventresult/", body);
        QCOMPARE(a.status, 200);
        // The refusal does not show in the status, which is still 200. A client can tell it from
        // the empty list, and nothing is stored.
        QCOMPARE(a.body, QByteArray("[]"));
        QCOMPARE(service->StoredResultCount(), 0);
    }

    // As strict as the real service, so that a changed address or body shows in the tests.
    void requestsOffTheServicesFormAreRefused_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<int>("status");
        // The faulty uploads below start from this form and change one thing, so a refusal can be
        // put down to that change.
        const QByteArray good
            = UploadBody({ Entry("101", "m-1", "ev", "e5000000-0000-4000-8000-000100000101") });
        // Shows that the unchanged body is accepted; without this row the refusals would prove
        // little.
        QTest::newRow("well-formed upload")
            << "events/posteventresult/" << good << QByteArray("application/json") << 200;
        QTest::newRow("path in other letter case")
            << "events/PostEventResult/" << good << QByteArray("application/json") << 404;
        QTest::newRow("path without its closing slash")
            << "events/posteventresult" << good << QByteArray("application/json") << 404;
        // The null body makes Request send a GET, so the closing slash is what sets this apart
        // from the list request that works.
        QTest::newRow("path with a closing slash it has not")
            << "pblist/getpblist/" + Centre + "/" << QByteArray() << QByteArray() << 404;
        QTest::newRow("upload as text")
            << "events/posteventresult/" << good << QByteArray("text/plain") << 400;
        // Swaps two neighbouring keys with equal values, so the order is the sole difference.
        QTest::newRow("keys out of order") << "events/posteventresult/"
                                           << QByteArray(good).replace("\"isPb\": \"NO\",\"isCr\": \"NO\"",
                                                  "\"isCr\": \"NO\",\"isPb\": \"NO\"")
                                           << QByteArray("application/json") << 400;
        // Taking out one space leaves the JSON valid and its meaning the same, yet the service
        // must refuse it.
        QTest::newRow("spacing of another writer")
            << "events/posteventresult/" << QByteArray(good).replace("\"centreGuid\": ", "\"centreGuid\":")
            << QByteArray("application/json") << 400;
        QTest::newRow("quoted number")
            << "events/posteventresult/"
            << UploadBody({ Entry("\"101\"", "m-1", "ev", "e5000000-0000-4000-8000-000100000101") })
            << QByteArray("application/json") << 400;
        // The position is pasted in as 1.5, a valid JSON number but not a whole one.
        QTest::newRow("decimal position")
            << "events/posteventresult/"
            << UploadBody({ Entry("101", "m-1", "ev", "e5000000-0000-4000-8000-000100000101", "1.5") })
            << QByteArray("application/json") << 400;
        QTest::newRow("sign-in fields in the other order")
            << "user/getusereventaccess/" << QByteArray("password=stands&username=spectator") << FormType
            << 400;
        QTest::newRow("sign-in as JSON")
            << "user/getusereventaccess/" << QByteArray("username=spectator&password=stands")
            << QByteArray("application/json") << 400;
        QTest::newRow("usage record with a quoted rating")
            << "hardwareinfo/posthardwareinfo/"
            << QByteArray("{\"CentreGuid\": \"c\",\"Date\": \"16-12-2026\",\"Time\": "
                          "\"10:30:00\",\"Location\": \"\","
                          "\"Version\": \"1\",\"Rating\": \"0\",\"Description\": \"d\"}")
            << QByteArray("application/json") << 400;
    }
    void requestsOffTheServicesFormAreRefused()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, type);
        QFETCH(int, status);
        QCOMPARE(Request(base + path, body, type).status, status);
        // Refused requests are logged too, with the status they were given. The count is 1 because
        // each row has a service of its own.
        QCOMPARE(service->Received().size(), 1);
        QCOMPARE(service->Received()[0].status, status);
    }

    void scriptedFaultsApplyToMatchingRequestsOnly()
    {
        SampleFault fault;
        // The start of the path is enough to match eventtype/getalleventtypes/ and leaves pblist/
        // alone.
        fault.path = "eventtype/";
        fault.status = 503;
        fault.body = SampleFault::Body::Empty;
        fault.times = 2;
        service->Script(fault);
        // Sent while the fault is waiting: it must pass untouched and must not use up one of the
        // two faults.
        QCOMPARE(Request(base + "pblist/getpblist/" + Centre).status, 200);
        for (int i = 0; i < 2; ++i) {
            const Answer a = Request(base + "eventtype/getalleventtypes/");
            QCOMPARE(a.status, 503);
            QCOMPARE(a.body, QByteArray());
        }
        // The third matching request finds the fault used up and gets the normal answer again.
        QCOMPARE(Request(base + "eventtype/getalleventtypes/").status, 200);
        // Faulted requests count as received: two with 503 and one with 200 make 3, and the pblist
        // request brings the total to 4.
        QCOMPARE(service->ReceivedFor("eventtype/").size(), 3);
        QCOMPARE(service->Received().size(), 4);
    }

private:
    std::unique_ptr<SampleService> service;
    QString base;
    // Filled by the observer during the list walks, and cleared at the start of the test that sets
    // it.
    QStringList unknownKeys;
};

QTEST_MAIN(SampleServiceTest)
#include "tst_sampleservice.moc"
