/*
 * Checks how result cards become upload records: the texts of one record, the choice of cards that
 * get one, the cards that still count as pending, and the numbers a record accepts. Cards come
 * from short row texts and go straight to SaveData with a fixed time, so no request is made. The
 * pending test asks about one card and about the whole list together, since the upload icon has to
 * agree with the card. The last test works on the record type alone.
 */
#include "model/UtilitiesForm.h"
#include "results/SaveData.h"
#include "tests/results/PlacingTestData.h"
#include "tests/support/FormsFixture.h"

#include <QtTest>

using namespace PlacingTestData;

class UploadRecordsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FormsFixture> forms;
    // The single-digit day, month, minute and second show the padding in the expected texts, such
    // as 05-MAR-26 and 14:07:09.
    const QDateTime day { QDate(2026, 3, 5), QTime(14, 7, 9) };

    // Puts the fields in one fixed order, so a single comparison covers them and a failure gives
    // the index of the first difference. The expected list in recordTextsOfARow must keep this
    // order.
    static QStringList Texts(const t_record_upload_data& r)
    {
        return { r.memberNumber, r.memberGuid, r.eventGuid, r.eventResultGuid, r.heatType, r.position,
            r.result, r.isPb, r.isCr, r.eventStatus, r.eventdate, r.eventTypeGuid, r.raceNumber, r.racePlace,
            r.laneNumber, r.timingType, r.raceTime, r.heatNumber, r.comments, r.location };
    }

private slots:
    void init()
    {
        forms = std::make_unique<FormsFixture>();
        CardTestData::AddEvents();
        // Derives each type's GUID from its short name, as in et-100m, so the expected text can be
        // built from the event column.
        for (int i = 0; i < QXData->eventList.Count(); ++i)
            QXData->eventList.At(i)->eventTypeGuid
                = QStringLiteral("et-") + QXData->eventList.At(i)->shortName;
    }
    void cleanup() { forms.reset(); }

    void recordTextsOfARow_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("simpleHJ");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("status");

        QTest::newRow("time") << "100m"
                              << "12F|;12.34" << false << "12.34"
                              << "OK";
        // The better of 5.10 and 5.30 is sent, padded to 05.30; the failed jump between them has
        // no influence.
        QTest::newRow("distance") << "Long Jump"
                                  << "12F|5.10;No Jump;5.30" << false << "05.30"
                                  << "OK";
        // Only the height becomes the result; attempt 2 and overall order 1 stay out of it.
        QTest::newRow("simple high jump") << "High Jump"
                                          << "12F|1.45;2;1" << true << "01.45"
                                          << "OK";
        QTest::newRow("no result but OK") << "Long Jump"
                                          << "12F||OK" << false << ""
                                          << "OK";
    }
    void recordTextsOfARow()
    {
        QFETCH(QString, event);
        QFETCH(QString, row);
        QFETCH(bool, simpleHJ);
        QFETCH(QString, result);
        QFETCH(QString, status);

        // Set ahead of Build, so the cards are made under this row's high jump setting.
        QXData->currentSettings.simpleHJ = simpleHJ;
        Rows rows = Build(event, { row });
        CardState& card = *rows.cards[0];
        card.SetPlace(3);
        // The flags differ only in case, and the record turns the first into YES and the second
        // into NO: only the capital form counts here.
        card.SetIsPB(QStringLiteral("YES"));
        card.SetIsCR(QStringLiteral("yes"));
        card.SetComment(QStringLiteral("lane 4, wind"));
        card.result->eventGuid = QStringLiteral("e-9");

        const auto record = SaveData::BuildUploadRecord(card, day);
        // Same order as in Texts. Place 3 appears twice, as position and as racePlace, and the
        // comma in the comment passes through unchanged.
        const QStringList expected { "100", "m-0", "e-9", "r-0", "Final", "3", result, "YES", "NO", status,
            "05-MAR-26", "et-" + event, "1", "3", "0", "Mobile", "2026-03-05 14:07:09", "1", "lane 4, wind",
            "" };
        QCOMPARE(Texts(*record), expected);
        // The record points at the very result and entry it was built from, not at copies.
        QCOMPARE(record->sourceResult, card.result.get());
        QCOMPARE(record->sourceEntry, card.entrant);
        QVERIFY(record->onUploaded);
        QVERIFY(!record->noAccess);
    }

    void recordsLeaveOutDnsDenominatedAndBadMemberNumbers()
    {
        QXData->currentSettings.simpleHJ = true;
        // Of five cards one gets a record: the second is DNS, the third loses its nomination
        // below, the fourth gets a member number that is no whole number, and the fifth has no
        // result.
        Rows rows = Build(
            QStringLiteral("High Jump"), { "12F|1.45", "12F|1.40|DNS", "12F|1.35", "12F|1.30", "12F|" });
        rows.cards[2]->result->nominated = false;
        rows.cards[3]->entrant->membershipNumber = QStringLiteral("12 OR 1");

        const SaveData::UploadBatch batch = SaveData::BuildUploadRecords(rows.Pointers(), day);
        QCOMPARE(batch.records.Count(), 1);
        QCOMPARE(batch.records.KeyAt(0), QStringLiteral("0"));
        QVERIFY(batch.highJump);
        // Only the card with the unusable member number is reported as failed; the DNS and
        // unnominated cards are simply left out.
        QCOMPARE(static_cast<int>(batch.failed.size()), 1);
        QCOMPARE(batch.failed[0]->memberNumber, QStringLiteral("12 OR 1"));
        // The fresh row without a result stays "DNS" and is not uploaded.
        QCOMPARE(rows.cards[4]->Status(), QStringLiteral("DNS"));
    }

    void pendingUpload_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("resultNominated");
        QTest::addColumn<bool>("uploaded");
        QTest::addColumn<bool>("pending");

        // In these rows a card is pending when its result is nominated, not yet uploaded and its
        // status is not DNS. DNF and DSQ count although they bring no value.
        QTest::newRow("changed result") << "OK" << true << false << true;
        QTest::newRow("uploaded") << "OK" << true << true << false;
        QTest::newRow("DNF only") << "DNF" << true << false << true;
        QTest::newRow("DSQ only") << "DSQ" << true << false << true;
        QTest::newRow("Participate") << "Participate" << true << false << true;
        QTest::newRow("DNS") << "DNS" << true << false << false;
        QTest::newRow("result not nominated") << "OK" << false << false << false;
    }
    void pendingUpload()
    {
        QFETCH(QString, status);
        QFETCH(bool, resultNominated);
        QFETCH(bool, uploaded);
        QFETCH(bool, pending);

        Rows rows = Build(QStringLiteral("Long Jump"), { "12F|", "12F|5.00" });
        // The second card is marked as uploaded and cannot light the icon, so the icon depends on
        // the first card alone and must match its answer.
        rows.cards[1]->result->uploaded = true;
        CardState& card = *rows.cards[0];
        card.SetStatus(status);
        card.result->nominated = resultNominated;
        card.result->uploaded = uploaded;
        QCOMPARE(SaveData::IsPendingUpload(card), pending);
        QCOMPARE(SaveData::UploadIconVisible(rows.Pointers()), pending);
    }

    void bareValuesMustBeWholeNumbers_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("whole");
        // Leading zeros are fine, while a sign, a decimal point or an empty text is not.
        QTest::newRow("digits") << "01042" << true;
        QTest::newRow("zero") << "0" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("letters") << "A12" << false;
        QTest::newRow("decimal") << "1.5" << false;
        QTest::newRow("negative") << "-5" << false;
        QTest::newRow("injection") << "1, \"x\": 2" << false;
    }
    void bareValuesMustBeWholeNumbers()
    {
        QFETCH(QString, number);
        QFETCH(bool, whole);
        QCOMPARE(t_record_upload_data::IsWholeNumber(number), whole);
        for (QString t_record_upload_data::*field :
            { &t_record_upload_data::memberNumber, &t_record_upload_data::position,
                &t_record_upload_data::racePlace, &t_record_upload_data::laneNumber }) {
            t_record_upload_data record;
            // All four fields start out whole and only the chosen one is replaced, so a field that
            // HasWholeBareValues forgot to check would show up here.
            record.memberNumber = record.position = record.racePlace = record.laneNumber = "1";
            record.*field = number;
            QCOMPARE(record.HasWholeBareValues(), whole);
        }
    }
};

QTEST_MAIN(UploadRecordsTest)
#include "tst_uploadrecords.moc"
