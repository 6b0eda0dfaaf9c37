/*
 * Checks how results are sent to the service: the text of a batch body, which records go into
 * which batch, and how the reply changes the records. The tests of static text functions need no
 * fixture. The others build a SignedIn fixture first, add records to an UploadRecords, in some
 * cases script a fault, and then call UploadResults. They judge the outcome by the bodies the
 * service received, by the flags and identifiers written back to the results, and by the status
 * derived from them.
 */
#include "model/DataForm.h"
#include "model/UtilitiesForm.h"
#include "platform/ProgressTarget.h"
#include "service/UploadStatus.h"
#include "service/WebForm.h"
#include "tests/support/UploadTestSupport.h"

#include <QtTest>

namespace {
const QString Centre = QStringLiteral("c3a1e2f0-5b7d-4c21-9a0e-1f2d3c4b5a60");
const QString Finn = QStringLiteral("6d000000-0000-4000-8000-000000000111"); // 10 M, 100m Heat_A
const QString Gus = QStringLiteral("6d000000-0000-4000-8000-000000000112"); // 10 M, 100m Heat_A
const QString FinalRunner = QStringLiteral("6d000000-0000-4000-8000-000000000131"); // 12 M, 100m Final
const QString FinnEntry = QStringLiteral("e5000000-0000-4000-8000-000100000111");
const QString GusEntry = QStringLiteral("e5000000-0000-4000-8000-000100000112");
// The zero identifier counts as having no entry, just as an empty text does, so tests use either
// form for a new result.
const QString NoGuid = QStringLiteral("00000000-0000-0000-0000-000000000000");
const QString UploadPath = QStringLiteral("events/posteventresult");

QString EventGuid(int k)
{
    // The number is padded with zeros to twelve decimal digits: 1 gives an identifier ending in
    // 000000000001.
    return QStringLiteral("e7000000-0000-4000-8000-%1").arg(k, 12, 10, QLatin1Char('0'));
}

// Signed in as the official, whose account may create entries on the service.
struct SignedIn : ServiceFixture {
    SignedIn()
    {
        // The call stands outside the assertion because Q_ASSERT drops its expression in builds
        // without assertions, and the sign-in would then not run. Q_UNUSED keeps such builds free
        // of a warning.
        const bool signedIn = SignInAsOfficial();
        Q_ASSERT(signedIn);
        Q_UNUSED(signedIn);
    }
    // Tests that download members first call ClearReceived before the upload, so that this counts
    // what the upload itself asked for.
    int Requests(const char* path) const
    {
        return static_cast<int>(service.ReceivedFor(QLatin1String(path)).size());
    }
};
} // namespace

// Qt Test runs each private slot as a test, except that a slot whose name ends in _data fills the
// table for the test of the same name, which then runs once for each row.
class UploadTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The fraction is carried over as digits and padded to at least two, so 12.5 becomes 12.50
    // while 12.345 keeps its third digit. Minutes are folded into the seconds: 1:05.23 is 60 + 5
    // with .23 behind it.
    void resultToSecondsKeepsTheFractionAsWritten_data()
    {
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("seconds");
        QTest::newRow("minutes") << "1:05.23"
                                 << "65.23";
        QTest::newRow("seconds") << "12.34"
                                 << "12.34";
        // Guards the zero after the point: handling the fraction as the number 7 would turn 9.07
        // into 9.7 or 9.70.
        QTest::newRow("leading zero fraction") << "9.07"
                                               << "9.07";
        QTest::newRow("one fraction digit") << "12.5"
                                            << "12.50";
        // A value already converted must pass through unchanged, so a second conversion does no
        // harm.
        QTest::newRow("idempotent") << "65.23"
                                    << "65.23";
        QTest::newRow("no fraction") << "12"
                                     << "12.00";
        QTest::newRow("three fraction digits") << "12.345"
                                               << "12.345";
        // The blank and the letter drop out, leaving 01:02.5, which is 60 + 2 seconds and a padded
        // fraction.
        QTest::newRow("other characters ignored") << "01:02.5 s"
                                                  << "62.50";
        QTest::newRow("empty") << ""
                               << "0.00";
        // Sixty digits do not fit a 64-bit integer, so the whole part stops at a fixed ceiling
        // instead of overflowing.
        QTest::newRow("endless digits") << QString(60, QLatin1Char('9')) << "9999999999999.00";
    }
    void resultToSecondsKeepsTheFractionAsWritten()
    {
        QFETCH(QString, result);
        QFETCH(QString, seconds);
        QCOMPARE(TQXWeb::ResultToSeconds(result), seconds);
    }

    // Compares bytes, not parsed values, because a QJsonObject sorts its keys and drops the
    // spacing, so neither could be checked after parsing.
    void bodyIsWrittenInItsFixedOrderAndSpacing()
    {
        UploadRecords r;
        t_record_upload_data& known = r.Add(QStringLiteral("m-1"), QStringLiteral("er-1"));
        // The member number goes out without quotes, and JSON allows no leading zero there, so
        // 0107 must become 107.
        known.memberNumber = QStringLiteral("0107");
        known.eventGuid = QStringLiteral("ev-1");
        known.position = QStringLiteral("2");
        known.racePlace = QStringLiteral("2");
        known.result = QStringLiteral("1:05.2");
        known.isPb = QStringLiteral("YES");
        known.eventTypeGuid = QStringLiteral("et-1");
        known.comments = QStringLiteral("wind +1.2");
        // The zero identifier makes this a new result. Its event identifier is sent empty although
        // the record holds ev-1, and so is the entry identifier.
        t_record_upload_data& fresh = r.Add(QStringLiteral("m-2"), NoGuid);
        fresh.eventGuid = QStringLiteral("ev-1");
        // Position 0 together with an empty result goes out as position 99 and result 0.00.
        fresh.position = QStringLiteral("0");
        fresh.result.clear();
        const QByteArray expected
            = R"({"centreGuid": "C1","recalcPositions": "NO","resultList": {"resultObjectData": [)"
              R"({"memberResult": {"memberNumber": 107,"memberGuid": "m-1","eventGuid": "ev-1",)"
              R"("eventResultGuid": "er-1","heatType": "Heat_A","position": 2,"result": 65.20,"isPb": "YES",)"
              R"("isCr": "NO","eventStatus": "OK","eventdate": "16-DEC-26","eventTypeGuid": "et-1",)"
              R"("raceInfo": {"raceNumber": "1","racePlace": 2,"laneNumber": 0,"timingType": "Mobile",)"
              R"("raceTime": "2026-12-16 10:30:00","heatNumber": "1","comments": "wind +1.2","location": ""}}},)"
              R"({"memberResult": {"memberNumber": 101,"memberGuid": "m-2","eventGuid": "","eventResultGuid": "",)"
              R"("heatType": "Heat_A","position": 99,"result": 0.00,"isPb": "NO","isCr": "NO","eventStatus": "OK",)"
              R"("eventdate": "16-DEC-26","eventTypeGuid": "","raceInfo": {"raceNumber": "1","racePlace": 1,)"
              R"("laneNumber": 0,"timingType": "Mobile","raceTime": "2026-12-16 10:30:00","heatNumber": "1",)"
              R"("comments": "","location": ""}}}]}})";
        // The second argument says that positions are to be kept, so true gives recalcPositions
        // the value NO.
        QCOMPARE(
            TQXWeb::ResultBatchBody(QStringLiteral("C1"), true, { &r.Record(0), &r.Record(1) }), expected);
    }

    void bodyEscapesTextsAndStaysValidJson()
    {
        UploadRecords r;
        // The quote, backslash, line break and control character must be escaped in JSON, while
        // the accented and Chinese letters have to survive the encoding. The blank after \x01 ends
        // the hex escape, which would otherwise swallow any hex digits that follow.
        const QString comments = QStringLiteral("said \"fast\" \\ back\nslash\x01 Zoë Łódź 跑");
        r.Add(QStringLiteral("m-\"1"), QStringLiteral("er-1")).comments = comments;
        const QJsonArray posted = PostedResults(TQXWeb::ResultBatchBody(Centre, false, { &r.Record(0) }));
        // Checked before posted[0] is read: QCOMPARE leaves the test on a mismatch, so a body that
        // gave no result stops here.
        QCOMPARE(posted.size(), 1);
        const QJsonObject result = posted[0].toObject();
        QCOMPARE(result.value("raceInfo").toObject().value("comments").toString(), comments);
        QCOMPARE(result.value("memberGuid").toString(), QString("m-\"1"));
    }

    // Accepted text is written into the body without quotes, so whatever is not a plain decimal
    // number must come back empty. The result stays text, which is why -1.50 keeps its last zero.
    void bareValuesAreDecimalNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("number");
        QTest::newRow("whole") << "12"
                               << "12";
        QTest::newRow("leading zeros") << "007"
                                       << "7";
        QTest::newRow("zero") << "0"
                              << "0";
        QTest::newRow("negative decimal") << "-1.50"
                                          << "-1.50";
        QTest::newRow("empty") << ""
                               << "";
        // JSON itself would accept an exponent, but this function takes digits, a sign and a point
        // only.
        QTest::newRow("exponent") << "1e5"
                                  << "";
        QTest::newRow("letters") << "12a"
                                 << "";
        QTest::newRow("space") << " 12"
                               << "";
        // JSON requires a digit after the point, so a bare one would make the whole body
        // unreadable.
        QTest::newRow("bare point") << "12."
                                    << "";
        QTest::newRow("quote") << "1\""
                               << "";
    }
    void bareValuesAreDecimalNumbers()
    {
        QFETCH(QString, text);
        QFETCH(QString, number);
        QCOMPARE(TQXWeb::DecimalNumberText(text), number);
    }

    void batchesGoInTensKnownEntriesFirst()
    {
        SignedIn f;
        UploadRecords r;
        // New results are 5, 9, 13, 17 and 21. That leaves 23 of the first 28 with an entry,
        // enough to fill two batches and start a third.
        for (int i = 0; i < 28; ++i) {
            // Every fourth from the sixth on is new; two are uploaded already.
            const bool fresh = i >= 5 && i % 4 == 1 && i <= 21;
            r.Add(StrangerGuid(i), fresh ? QString() : EntryGuid(i));
        }
        for (int i = 28; i < 30; ++i) {
            r.Add(StrangerGuid(i), EntryGuid(i));
            // Marked before the upload starts, so records 28 and 29 must be passed over and
            // reported as uploaded earlier.
            r.Result(i).uploaded = true;
        }
        QVERIFY(QXWeb->UploadResults(r.list, false));

        const QList<QByteArray> uploads = f.service.Uploads();
        QList<int> sizes;
        for (const QByteArray& body : uploads)
            sizes << static_cast<int>(PostedResults(body).size());
        // The 23 known entries go as 10, 10 and 3. The five new results follow in a batch of their
        // own, although the third batch still had room.
        QCOMPARE(sizes, (QList<int> { 10, 10, 3, 5 }));
        for (int b = 0; b < 3; ++b)
            for (const QJsonValue& v : PostedResults(uploads[b]))
                QVERIFY(!v.toObject().value("eventResultGuid").toString().isEmpty());
        for (const QJsonValue& v : PostedResults(uploads[3]))
            QVERIFY(v.toObject().value("eventResultGuid").toString().isEmpty());
        for (const QByteArray& body : uploads) {
            QVERIFY(!body.contains(StrangerGuid(28).toUtf8()));
            QVERIFY(!body.contains(StrangerGuid(29).toUtf8()));
        }
        for (int i = 0; i < 28; ++i) {
            QVERIFY2(r.Result(i).uploaded, qPrintable(QString::number(i)));
            // The new results started without an identifier, so a real one here must have been
            // taken from the reply.
            QVERIFY(TQXWeb::IsRealGuid(r.Result(i).eventResultGuid));
            // The two flags are separate: uploaded is set by this run, while alreadyUploaded is
            // kept for results that were uploaded before it began.
            QVERIFY(!r.Result(i).alreadyUploaded);
        }
        QVERIFY(r.Result(28).alreadyUploaded);
        QCOMPARE(f.service.StoredResultCount(), 28);
        QCOMPARE(f.prompts.messages, QStringList());
    }

    // A reply is matched to its records by member, so two results of one member in the same batch
    // could not be told apart.
    void oneMemberNeverTwiceInABatch()
    {
        SignedIn f;
        UploadRecords r;
        r.Add(StrangerGuid(1), EntryGuid(1));
        // Same member as the record before, written in capitals: the check for duplicates must
        // ignore case.
        r.Add(StrangerGuid(1).toUpper(), EntryGuid(2), QStringLiteral("Long Jump"), QStringLiteral("Heat"));
        r.Add(StrangerGuid(2), EntryGuid(3));
        QVERIFY(QXWeb->UploadResults(r.list, false));
        QCOMPARE(f.service.Uploads().size(), 2);
        QCOMPARE(PostedResults(f.service.Uploads()[0]).size(), 1);
        // The repeated member starts the second batch, and the third record joins it there rather
        // than going back to the first.
        QCOMPARE(PostedResults(f.service.Uploads()[1]).size(), 2);
        // Each result of the shared member keeps its own entry identifier, which shows that the
        // two replies were not mixed up.
        QCOMPARE(r.Result(0).eventResultGuid, EntryGuid(1));
        QCOMPARE(r.Result(1).eventResultGuid, EntryGuid(2));
        QVERIFY(r.Result(0).uploaded && r.Result(1).uploaded && r.Result(2).uploaded);
    }

    // Having nothing to send is a success, and the usage record is still posted once.
    void everythingUploadedSendsOnlyTheUsageRecord()
    {
        SignedIn f;
        UploadRecords r;
        r.Add(StrangerGuid(1), EntryGuid(1));
        r.Result(0).uploaded = true;
        QVERIFY(QXWeb->UploadResults(r.list, false));
        QCOMPARE(f.service.Uploads().size(), 0);
        QCOMPARE(f.Requests("hardwareinfo/posthardwareinfo"), 1);
        QCOMPARE(UploadStatusRules::StatusOf(r.Record(0)), UploadStatus::AlreadyUploaded);
    }

    // Either reason alone is enough to keep the positions as they are. They are recalculated when
    // neither applies.
    void positionsAreRecalculatedUnlessKept_data()
    {
        QTest::addColumn<bool>("fieldCountBack");
        QTest::addColumn<bool>("highJump");
        QTest::addColumn<QString>("recalc");
        QTest::newRow("neither") << false << false << "YES";
        QTest::newRow("countback") << true << false << "NO";
        QTest::newRow("high jump") << false << true << "NO";
        QTest::newRow("both") << true << true << "NO";
    }
    void positionsAreRecalculatedUnlessKept()
    {
        QFETCH(bool, fieldCountBack);
        QFETCH(bool, highJump);
        QFETCH(QString, recalc);
        SignedIn f;
        // Assigned for every row, false included, because the setting lives in the shared QXData
        // and not in the call. The high jump flag is passed as an argument instead.
        QXData->currentSettings.fieldCountBack = fieldCountBack;
        UploadRecords r;
        r.Add(StrangerGuid(1), EntryGuid(1));
        QVERIFY(QXWeb->UploadResults(r.list, highJump));
        QCOMPARE(f.service.Uploads().size(), 1);
        const QJsonObject body = QJsonDocument::fromJson(f.service.Uploads()[0]).object();
        QCOMPARE(body.value("recalcPositions").toString(), recalc);
        QCOMPARE(body.value("centreGuid").toString(), Centre);
    }

    // These fields go into the body unquoted, so one bad value would spoil the batch for the other
    // records too. The rule is tighter than that of DecimalNumberText, which lets -1.50 through:
    // here a negative lane or a decimal place keeps the record out.
    void recordsWithoutNumbersStayOutAndShowFailed_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::newRow("empty member number") << "memberNumber"
                                             << "";
        QTest::newRow("member number with letters") << "memberNumber"
                                                    << "A12";
        QTest::newRow("position") << "position"
                                  << "1st";
        QTest::newRow("place") << "racePlace"
                               << "1,5";
        // A brace written unquoted would close the JSON object early.
        QTest::newRow("lane") << "laneNumber"
                              << "}";
        QTest::newRow("negative lane") << "laneNumber"
                                       << "-5";
        QTest::newRow("decimal member number") << "memberNumber"
                                               << "1.5";
        // The prefix "new " is a marker for the test, not part of a field name: it asks for a
        // record without an entry identifier.
        QTest::newRow("new result, decimal place") << "new racePlace"
                                                   << "1.5";
    }
    void recordsWithoutNumbersStayOutAndShowFailed()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        SignedIn f;
        UploadRecords r;
        // A new result that is left out shows failed too, not as missing from the service's event.
        const bool newResult = field.startsWith("new ");
        // The marker has to go after newResult was read from it and before the comparisons below,
        // which expect the plain field name.
        field.remove("new ");
        // The field is written through this reference after the next Add, so the test relies on
        // Add leaving earlier records in place.
        t_record_upload_data& bad = r.Add(StrangerGuid(1), newResult ? QString() : EntryGuid(1));
        r.Add(StrangerGuid(2), EntryGuid(2));
        if (field == "memberNumber")
            bad.memberNumber = value;
        else if (field == "position")
            bad.position = value;
        else if (field == "racePlace")
            bad.racePlace = value;
        else
            bad.laneNumber = value;
        // Leaving out one record does not fail the upload: the call returns true and the good
        // record still goes.
        QVERIFY(QXWeb->UploadResults(r.list, false));
        QCOMPARE(f.service.Uploads().size(), 1);
        const QJsonArray posted = PostedResults(f.service.Uploads()[0]);
        QCOMPARE(posted.size(), 1);
        QCOMPARE(posted[0].toObject().value("memberGuid").toString(), StrangerGuid(2));
        // Also holds for the row with a new result. Its missing entry would by itself give
        // NotNominated, but the bad number is looked at first.
        QCOMPARE(UploadStatusRules::StatusOf(r.Record(0)), UploadStatus::Failed);
        QCOMPARE(UploadStatusRules::StatusOf(r.Record(1)), UploadStatus::Uploaded);
    }

    void newResultsNeedAnAccountThatMayCreateEntries()
    {
        SignedIn f;
        // The official's account may create entries, so that right is taken away once the fixture
        // has signed in.
        QXData->currentSettings.allowManual = false;
        UploadRecords r;
        r.Add(StrangerGuid(1), QString());
        // One record has an empty identifier and one the zero identifier. Both must be held back
        // in the same way.
        r.Add(StrangerGuid(2), NoGuid);
        QVERIFY(QXWeb->UploadResults(r.list, false));
        QCOMPARE(f.service.Uploads().size(), 0);
        QCOMPARE(UploadStatusRules::StatusOf(r.Record(0)), UploadStatus::NotNominated);
        QCOMPARE(UploadStatusRules::StatusOf(r.Record(1)), UploadStatus::NotNominated);
    }

    // A record with a real entry identifier is still held back when access is missing, and the
    // record after it goes out as usual.
    void recordWithoutAccessIsNotSent()
    {
        SignedIn f;
        // Members and events are loaded beforehand, and the requests for them are then cleared.
        QVERIFY(QXWeb->DownloadMembers(nullptr));
        QVERIFY(QXWeb->DownloadSeasonEvents(QXData->currentSettings.current_date));
        f.service.ClearReceived();
        UploadRecords r;
        r.Add(FinalRunner, EntryGuid(1), QStringLiteral("100m"), QStringLiteral("Final"));
        r.Add(Finn, QString());
        QVERIFY(QXWeb->UploadResults(r.list, false));
        QCOMPARE(f.service.Uploads().size(), 1);
        QCOMPARE(PostedResults(f.service.Uploads()[0]).size(), 1);
        // The test never sets noAccess. UploadResults finds the refusal and writes it into the
        // record, where StatusOf reads it.
        QVERIFY(r.Record(0).noAccess);
        QVERIFY(!r.Result(0).uploaded);
        QCOMPARE(UploadStatusRules::StatusOf(r.Record(0)), UploadStatus::NoAccess);
        QCOMPARE(UploadStatusRules::Picture(UploadStatus::NoAccess), Utilities->ImageAccess);
        QCOMPARE(UploadStatusRules::StatusOf(r.Record(1)), UploadStatus::Uploaded);
    }

    // Only the members are loaded beforehand, so the upload has to fetch the event and its entries
    // itself. Both records belong to the same event, and the second one must use what was fetched
    // for the first.
    void missingEventAndEntriesAreDownloadedOnce()
    {
        SignedIn f;
        QVERIFY(QXWeb->DownloadMembers(nullptr));
        f.service.ClearReceived();
        UploadRecords r;
        r.Add(Finn, QString());
        r.Add(Gus, QString());
        QVERIFY(QXWeb->UploadResults(r.list, false));
        QCOMPARE(f.Requests("events/geteventsforcentre"), 1);
        QCOMPARE(f.Requests("events/geteventresultsbyevent"), 1);
        // Reading with value(0) gives an empty body when nothing was sent, where an index would go
        // out of range.
        const QJsonArray posted = PostedResults(f.service.Uploads().value(0));
        QCOMPARE(posted.size(), 2);
        // The record was added without an entry identifier, so this one was found among the
        // downloaded entries before the body was written.
        QCOMPARE(posted[0].toObject().value("eventResultGuid").toString(), FinnEntry);
        QCOMPARE(posted[1].toObject().value("eventGuid").toString(), EventGuid(1));
        // The identifiers that were found are also written back to the result, not just sent.
        QCOMPARE(r.Result(1).eventResultGuid, GusEntry);
        QCOMPARE(r.Result(1).eventGuid, EventGuid(1));
        QVERIFY(r.Result(0).uploaded && r.Result(1).uploaded);
    }

    // Both records lack an entry, yet the events are asked for once: after the failure the second
    // record does not try again. The user sees one message, and the upload itself goes on and
    // succeeds.
    void failedRedownloadStopsFurtherOnes()
    {
        SignedIn f;
        QVERIFY(QXWeb->DownloadMembers(nullptr));
        f.service.ClearReceived();
        SampleFault fault;
        fault.path = QStringLiteral("events/geteventsforcentre");
        fault.status = 500;
        fault.times = -1;
        f.service.Script(fault);
        UploadRecords r;
        r.Add(Finn, QString());
        r.Add(Gus, QString());
        QVERIFY(QXWeb->UploadResults(r.list, false));
        QCOMPARE(f.Requests("events/geteventsforcentre"), 1);
        // Without an event there is nothing to ask entries for.
        QCOMPARE(f.Requests("events/geteventresultsbyevent"), 0);
        QCOMPARE(f.prompts.messages.size(), 1);
        // Without entries both go as new results, which the official's account may create.
        QCOMPARE(PostedResults(f.service.Uploads().value(0)).size(), 2);
    }

    void replyEntriesReconcileByMemberInAnyOrder()
    {
        SignedIn f;
        UploadRecords r;
        // The test puts no identifier into either of these entries, so what they hold at the end
        // was written by the upload through sourceEntry.
        auto kept = std::make_shared<t_event_result_guids>();
        auto entry = std::make_shared<t_event_result_guids>();
        r.Add(StrangerGuid(1), EntryGuid(1));
        r.Add(StrangerGuid(2), EntryGuid(2)).sourceEntry = kept;
        r.Add(StrangerGuid(3), EntryGuid(3)).sourceEntry = entry;
        r.Add(StrangerGuid(4), EntryGuid(4));
        SampleFault fault;
        fault.path = UploadPath;
        fault.body = SampleFault::Body::Text;
        // The reply is out of order on purpose. It starts with a member who was not sent, then
        // names member 3 in capitals with a new identifier, member 2 with the zero identifier and
        // member 1 unchanged. Member 4 is missing.
        fault.text = QStringLiteral(R"([{"memberGuid": "%1", "eventResultGuid": "%2"},)"
                                    R"({"memberGuid": "%3", "eventResultGuid": "%4"},)"
                                    R"({"memberGuid": "%5", "eventResultGuid": "%6"},)"
                                    R"({"memberGuid": "%7", "eventResultGuid": "%8"}])")
                         .arg(StrangerGuid(99), EntryGuid(99), StrangerGuid(3).toUpper(), EntryGuid(33),
                             StrangerGuid(2), NoGuid, StrangerGuid(1), EntryGuid(1))
                         .toUtf8();
        f.service.Script(fault);
        // True even though member 4 gets no answer: a gap in a readable reply fails that record,
        // not the call.
        QVERIFY(QXWeb->UploadResults(r.list, false));

        QVERIFY(r.Result(0).uploaded);
        QCOMPARE(r.Result(0).eventResultGuid, EntryGuid(1));
        // A zero identifier in the reply keeps the one the result had.
        QVERIFY(r.Result(1).uploaded);
        // The identifier is held by the record, its result and the source entry, and all three
        // must agree afterwards.
        QCOMPARE(r.Record(1).eventResultGuid, EntryGuid(2));
        QCOMPARE(r.Result(1).eventResultGuid, EntryGuid(2));
        QCOMPARE(kept->eventResultGuid, EntryGuid(2));
        // A new identifier from the service reaches the result and the entry; case does not matter.
        QVERIFY(r.Result(2).uploaded);
        QCOMPARE(r.Result(2).eventResultGuid, EntryGuid(33));
        QCOMPARE(entry->eventResultGuid, EntryGuid(33));
        // Named by no reply entry: not uploaded, shown failed.
        QVERIFY(!r.Result(3).uploaded);
        QCOMPARE(UploadStatusRules::StatusOf(r.Record(3)), UploadStatus::Failed);
    }

    void onUploadedRunsForReconciledRecordsOnly()
    {
        SignedIn f;
        UploadRecords r;
        int calls[2] = { 0, 0 };
        // The callback copies i, which changes with the loop, but refers to calls, which outlives
        // the upload.
        for (int i = 0; i < 2; ++i)
            r.Add(StrangerGuid(i + 1), EntryGuid(i + 1)).onUploaded = [&calls, i] { ++calls[i]; };
        SampleFault fault;
        fault.path = UploadPath;
        fault.body = SampleFault::Body::Text;
        // The reply names the first member alone, so the second record was sent but stays
        // unconfirmed and its callback must not run.
        fault.text = "[{\"memberGuid\": \"" + StrangerGuid(1).toUtf8() + "\", \"eventResultGuid\": \""
            + EntryGuid(1).toUtf8() + "\"}]";
        f.service.Script(fault);
        QVERIFY(QXWeb->UploadResults(r.list, false));
        QCOMPARE(calls[0], 1);
        QCOMPARE(calls[1], 0);
    }

    void unreadableReplyMarksNothing_data()
    {
        // The kind of body travels through the table as an int and is cast back in the test, so
        // the enum need not be declared as a metatype.
        QTest::addColumn<int>("body");
        QTest::newRow("malformed") << int(SampleFault::Body::Malformed);
        QTest::newRow("empty") << int(SampleFault::Body::Empty);
    }
    void unreadableReplyMarksNothing()
    {
        QFETCH(int, body);
        SignedIn f;
        UploadRecords r;
        r.Add(StrangerGuid(1), EntryGuid(1));
        SampleFault fault;
        fault.path = UploadPath;
        fault.body = SampleFault::Body(body);
        f.service.Script(fault);
        // A reply that arrives but cannot be read does not fail the call, unlike the error status
        // in failedBatchEndsTheUpload. The record is left unmarked and so shows as failed.
        QVERIFY(QXWeb->UploadResults(r.list, false));
        QVERIFY(!r.Result(0).uploaded);
        QCOMPARE(UploadStatusRules::StatusOf(r.Record(0)), UploadStatus::Failed);
    }

    void failedBatchEndsTheUpload()
    {
        SignedIn f;
        UploadRecords r;
        // 25 known entries make batches of 10, 10 and 5.
        for (int i = 0; i < 25; ++i)
            r.Add(StrangerGuid(i), EntryGuid(i));
        SampleFault fault;
        fault.path = UploadPath;
        fault.status = 500;
        // Lets the first batch through, so the fault meets the second one.
        fault.skip = 1;
        f.service.Script(fault);
        QVERIFY(!QXWeb->UploadResults(r.list, false));
        // The refused batch counts as received, and the third is not sent at all.
        QCOMPARE(f.service.Uploads().size(), 2);
        QCOMPARE(f.prompts.messages.size(), 1);
        QVERIFY(f.prompts.messages[0].startsWith("Error in Brevanta server"));
        for (int i = 0; i < 25; ++i)
            QCOMPARE(r.Result(i).uploaded, i < 10);
        // The busy state must be released on the failing path too, or the next operation would be
        // refused.
        QVERIFY(!QXWeb->IsBusy());
    }

    // The download reports progress while it is still running, and the progress target uses that
    // moment to start an upload. This gives the overlap without a second thread.
    void refusedWhileAnotherOperationRuns()
    {
        SignedIn f;
        UploadRecords r;
        r.Add(StrangerGuid(1), EntryGuid(1));
        // A click that lands while a download shows its progress.
        struct UploadOnProgress : ProgressTarget {
            std::function<void()> act;
            void SetText(const QString&) override { act(); }
            void SetMaximum(int) override { }
            void SetValue(int) override { }
        } progress;
        bool inner = true;
        // Starts true and is joined with each answer, so the test also fails if SetText is never
        // called. Once an upload was refused, later progress calls do not try again.
        progress.act = [&] { inner = inner && QXWeb->UploadResults(r.list, false); };
        QVERIFY(QXWeb->DownloadEventTypes(&progress));
        QVERIFY(!inner);
        QCOMPARE(f.service.Uploads().size(), 0);
    }
};

// The class with Q_OBJECT is declared in a source file, so the output of moc has to be included at
// the end of it.
QTEST_MAIN(UploadTest)
#include "tst_upload.moc"
