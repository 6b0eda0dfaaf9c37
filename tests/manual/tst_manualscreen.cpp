/*
 * Checks the static functions of ManualScreen that rank, save, upload, summarise and navigate a
 * list of typed rows; no ManualScreen object is created. Most tests type their rows through Row,
 * which stores them in owned, and pass the plain pointers from Rows to the function under test.
 * Saving tests then read the heat file back, so they cover the stored outcome as well as the
 * returned one. Qt Test runs init and cleanup around every test function and data row, so neither
 * rows nor fixture carry over from one case to the next.
 */
#include "manual/ManualRowState.h"
#include "manual/ManualScreen.h"
#include "tests/manual/ManualRowTestData.h"
#include "tests/support/FormsFixture.h"

#include <QtTest>

using namespace ManualRowTestData;

class ManualScreenTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FormsFixture> forms;
    // Holding the rows by unique_ptr keeps the references returned by Row valid when the vector
    // grows. The order here is the order of typing, which decides the upload keys and which of two
    // rows for one member wins.
    std::vector<std::unique_ptr<ManualRowState>> owned;

    // Drives a row through the calls an edit field would cause: member text, leaving it, results,
    // leaving them, then the status. The reference stays good until owned is cleared.
    ManualRowState& Row(const QString& event, const QString& member, const QStringList& results = {},
        const QString& status = {})
    {
        owned.push_back(std::make_unique<ManualRowState>(Event(event), Heat));
        ManualRowState& row = *owned.back();
        row.SetCompletionBlocked(true);
        // Feeds the member text in growing pieces, with the length as second argument: "71"
        // arrives as "7", 1 and then "71", 2. An empty member makes no call, which gives the blank
        // row several tests need.
        for (int n = 1; n <= member.size(); ++n)
            row.MemberTyped(member.left(n), n);
        row.MemberLeft();
        // The list index is the attempt number. With an empty list no attempt is touched, so
        // results the row took over from a stored entry stay in place.
        for (int i = 0; i < results.size(); ++i)
            row.ResultTyped(i, results[i]);
        row.ResultLeft();
        // The status comes after the results, so it is the last word on the row; an empty one
        // leaves whatever status the row worked out itself.
        if (!status.isEmpty())
            row.StatusChosen(status);
        return row;
    }

    // Lends out pointers without giving up ownership. Build the list anew after owned changes,
    // because an earlier list misses new rows and dangles after a clear.
    std::vector<ManualRowState*> Rows() const
    {
        std::vector<ManualRowState*> rows;
        for (const auto& row : owned)
            rows.push_back(row.get());
        return rows;
    }

private Q_SLOTS:
    void init()
    {
        forms = std::make_unique<FormsFixture>();
        FillStore();
        // The fixed moment makes date output predictable: uploadRecords expects the race time
        // "2026-05-09 10:30:00".
        QXData->currentSettings.current_date = QDateTime(QDate(2026, 5, 9), QTime(10, 30, 0));
    }

    // Rows are made from the event objects of the test data, so they are destroyed while the
    // fixture still stands.
    void cleanup()
    {
        owned.clear();
        forms.reset();
    }

    void places_data()
    {
        QTest::addColumn<QList<float>>("bests");
        QTest::addColumn<bool>("up");
        QTest::addColumn<QList<int>>("places");
        QTest::newRow("tie below the top, larger better")
            << QList<float> { 12.0F, 11.5F, 11.5F } << true << QList<int> { 1, 2, 2 };
        QTest::newRow("tie at the top") << QList<float> { 5.2F, 5.2F } << true << QList<int> { 1, 1 };
        // Equal results share a place and the next one skips ahead: with smaller better, 11.5 is
        // 1, both 12.0 are 2, and 13.0 is 4 because three results beat it.
        QTest::newRow("tie below the top, smaller better")
            << QList<float> { 11.5F, 12.0F, 12.0F, 13.0F } << false << QList<int> { 1, 2, 2, 4 };
        // Zero and the tiny 0.0005 both count as no result. They get place 0 and push nobody down,
        // so 10.0 is 1 and 9.0 is 2.
        QTest::newRow("rows without a result do not count")
            << QList<float> { 0.0F, 9.0F, 0.0005F, 10.0F } << true << QList<int> { 0, 2, 0, 1 };
    }

    void places()
    {
        QFETCH(QList<float>, bests);
        QFETCH(bool, up);
        QFETCH(QList<int>, places);
        const std::vector<int> got = ManualScreen::Places({ bests.begin(), bests.end() }, up);
        QCOMPARE(QList<int>(got.begin(), got.end()), places);
    }

    // Member 9 is made a 14 M while member 7 is 12 F, yet 9.00 takes place 1 and 8.00 place 2 in a
    // single ranking. The place must also reach the row's record, since that is what gets stored
    // and sent.
    void placesOneRankingOverAgeGroupsAndGenders()
    {
        auto boy = CardTestData::AddMember(QStringLiteral("m-9"), QStringLiteral("9"), QStringLiteral("Bo"));
        boy->ageGroup = QStringLiteral("14");
        boy->gender = QStringLiteral("M");
        ManualRowState& girl = Row(QStringLiteral("Shot Put"), QStringLiteral("7"), { "08.00" });
        ManualRowState& other = Row(QStringLiteral("Shot Put"), QStringLiteral("9"), { "09.00" });
        ManualRowState& blank = Row(QStringLiteral("Shot Put"), QString());
        ManualScreen::RecomputePlaces(Rows());
        QCOMPARE(other.Place(), 1);
        QCOMPARE(girl.Place(), 2);
        QCOMPARE(blank.Place(), 0);
        QCOMPARE(girl.Record().Place, 2);
    }

    void blankRowNamesSomebodyWithAnyText()
    {
        QVERIFY(!ManualScreen::NamesSomebody(Row(QStringLiteral("Shot Put"), QString())));
        QVERIFY(ManualScreen::NamesSomebody(Row(QStringLiteral("Shot Put"), QStringLiteral("7"))));
        QVERIFY(ManualScreen::NamesSomebody(Row(QStringLiteral("Shot Put"), QStringLiteral("x"))));
    }

    // Saving must add to an existing heat file rather than replace it: two stored members plus the
    // typed member 7 make three entries.
    void saveMergesIntoTheHeatFile()
    {
        const QString event = QStringLiteral("Shot Put");
        QVERIFY(SaveHeat(event,
            { Stored(event, QStringLiteral("m-71"), QStringLiteral("71"), { "09.00", "09.50" }),
                Stored(event, QStringLiteral("m-3"), QStringLiteral("3"), { "07.00" }) }));
        Row(event, QStringLiteral("7"), { "10.00" });
        auto outcome = ManualScreen::SaveResults(Rows(), event, Heat, QXData->currentSettings.current_date);
        QVERIFY2(outcome.saved, qPrintable(outcome.error));
        auto file = LoadHeat(event);
        QCOMPARE(file->Count(), 3);
        QCOMPARE(StoredOf(*file, QStringLiteral("m-7"))->fieldResult(0), QStringLiteral("10.00"));

        // A later session corrects member 71's first throw: the second throw and everybody else stay.
        owned.clear();
        // Only attempt 0 is typed, so "09.50" has to come from the stored entry. The count stays
        // at 3 because member 71 updates the existing entry instead of adding a second.
        Row(event, QStringLiteral("71"), { "11.00" });
        outcome = ManualScreen::SaveResults(Rows(), event, Heat, QXData->currentSettings.current_date);
        QVERIFY(outcome.saved);
        file = LoadHeat(event);
        QCOMPARE(file->Count(), 3);
        QCOMPARE(StoredOf(*file, QStringLiteral("m-71"))->fieldResult(0), QStringLiteral("11.00"));
        QCOMPARE(StoredOf(*file, QStringLiteral("m-71"))->fieldResult(1), QStringLiteral("09.50"));
        QCOMPARE(StoredOf(*file, QStringLiteral("m-7"))->fieldResult(0), QStringLiteral("10.00"));
        QCOMPARE(StoredOf(*file, QStringLiteral("m-3"))->fieldResult(0), QStringLiteral("07.00"));
    }

    // Two rows for the same member collapse into one stored entry, and the row further down the
    // list supplies its value.
    void laterRowOfOneMemberWins()
    {
        const QString event = QStringLiteral("Shot Put");
        Row(event, QStringLiteral("7"), { "10.00" });
        Row(event, QStringLiteral("7"), { "10.50" });
        QVERIFY(ManualScreen::SaveResults(Rows(), event, Heat, QXData->currentSettings.current_date).saved);
        const auto file = LoadHeat(event);
        QCOMPARE(file->Count(), 1);
        QCOMPARE(file->At(0)->fieldResult(0), QStringLiteral("10.50"));
    }

    void rowsNoFileTakesAreReported()
    {
        auto member
            = CardTestData::AddMember(QStringLiteral("m-8"), QStringLiteral("8"), QStringLiteral("Cy"));
        // Heat files are kept by age group and gender, so a member without a gender fits none of
        // them.
        member->gender.clear();
        const QString event = QStringLiteral("Shot Put");
        Row(event, QStringLiteral("8"), { "06.00" });
        Row(event, QStringLiteral("8"));
        Row(event, QString());
        const auto outcome
            = ManualScreen::SaveResults(Rows(), event, Heat, QXData->currentSettings.current_date);
        // A row that fits no file does not make the save fail; it is named in notSaved instead.
        // The three rows give one name: neither the second row of member 8, which has no result,
        // nor the blank row adds another.
        QVERIFY(outcome.saved);
        QCOMPARE(outcome.notSaved, QStringList { QStringLiteral("8 - Cy Moss") });
    }

    // A row waits for upload when it has a member number and something to report. "DNF" counts
    // without a result, a bare number does not, and a result without a number does not either.
    void pendingUpload()
    {
        const QString event = QStringLiteral("Shot Put");
        ManualRowState& dnf = Row(event, QStringLiteral("7"), {}, QStringLiteral("DNF"));
        ManualRowState& dns = Row(event, QStringLiteral("71"));
        ManualRowState& noNumber = Row(event, QString(), { "05.00" });
        QVERIFY(ManualScreen::IsPendingUpload(dnf));
        QVERIFY(!ManualScreen::IsPendingUpload(dns));
        QVERIFY(!ManualScreen::IsPendingUpload(noNumber));
        QVERIFY(ManualScreen::UploadIconVisible(Rows()));
        // Marks the one pending row as sent, which hides the icon for the whole list. Typing a new
        // result afterwards must make the row pending again, although nothing here resets the flag
        // by hand.
        dnf.Record().uploaded = true;
        QVERIFY(!ManualScreen::UploadIconVisible(Rows()));
        dnf.ResultTyped(0, QStringLiteral("04.00"));
        dnf.ResultLeft();
        QVERIFY(ManualScreen::UploadIconVisible(Rows()));
    }

    // A stored value cleared to "DNS" waits for upload only where the service may hold that value.
    void clearedToDNSIsPendingOverAValueTheServiceHolds_data()
    {
        QTest::addColumn<bool>("held");
        QTest::newRow("uploaded before") << true;
        QTest::newRow("never sent") << false;
    }
    void clearedToDNSIsPendingOverAValueTheServiceHolds()
    {
        QFETCH(bool, held);
        const QString event = QStringLiteral("Shot Put");
        auto stored = Stored(event, QStringLiteral("m-71"), QStringLiteral("71"), { "09.00" });
        stored->uploaded = held;
        stored->heldByService = held;
        QVERIFY(SaveHeat(event, { stored }));
        ManualRowState& row = Row(event, QStringLiteral("71"));
        // No result was typed, so the 9.0 proves that entering the member number loaded the stored
        // entry. Without that, clearing the field below would test nothing.
        QCOMPARE(row.BestResult(), 9.0f);
        row.ResultTyped(0, QString());
        row.ResultLeft();
        row.StatusChosen(QStringLiteral("DNS"));
        QCOMPARE(ManualScreen::IsPendingUpload(row), held);
        QVERIFY(ManualScreen::SaveResults(Rows(), event, Heat, QXData->currentSettings.current_date).saved);
        // The flag has to survive the save, or a later session could not tell that the service
        // still holds a value to be overwritten.
        QCOMPARE(StoredOf(*LoadHeat(event), QStringLiteral("m-71"))->heldByService, held);
    }

    // Four rows cover the cases: a member without a result, one with a result, a blank row, and a
    // number no member has. The lambdas stand in for the service and count their downloads.
    void uploadRecords()
    {
        const QString event = QStringLiteral("Shot Put");
        Event(event)->eventTypeGuid = QStringLiteral("type-shot");
        ManualRowState& dns = Row(event, QStringLiteral("7"));
        ManualRowState& thrower = Row(event, QStringLiteral("71"), { "09.25" });
        Row(event, QString());
        ManualRowState& unknown = Row(event, QStringLiteral("999"), { "05.00" });
        ManualScreen::RecomputePlaces(Rows());

        int dayDownloads = 0;
        QStringList entryDownloads;
        auto scheduled = std::make_shared<t_event_guids>();
        scheduled->eventGuid = QStringLiteral("ev-1");
        scheduled->eventType = event;
        auto entry71 = std::make_shared<t_event_result_guids>();
        entry71->eventResultGuid = QStringLiteral("er-71");
        bool entriesLoaded = false;
        ManualScreen::UploadSources sources;
        // Finds nothing until the day's events were downloaded, which forces the builder to
        // download and then look again.
        sources.findEventGuid = [&](const QString&, const QString&, const QString&, const QString&) {
            return dayDownloads > 0 ? scheduled : nullptr;
        };
        sources.downloadDayEvents = [&] { return ++dayDownloads > 0; };
        // Even after the download only m-71 has an entry, so the other members stay unmatched.
        sources.findEventResult = [&](const QString&, const QString&, const QString& memberGuid) {
            return entriesLoaded && memberGuid == QLatin1String("m-71") ? entry71 : nullptr;
        };
        sources.downloadEventResults = [&](const QString& eventGuid) {
            entryDownloads << eventGuid;
            entriesLoaded = true;
            return true;
        };
        const auto records
            = ManualScreen::BuildUploadRecords(Rows(), QXData->currentSettings.current_date, sources);
        QCOMPARE(dayDownloads, 1);
        // One download per event is enough: members 7 and 999 still have no entry afterwards, but
        // that must not trigger another request.
        QCOMPARE(entryDownloads, QStringList { QStringLiteral("ev-1") });
        QCOMPARE(records.Count(), 3);
        QCOMPARE(records.KeyAt(0), QStringLiteral("0"));
        QCOMPARE(records.At(0)->eventStatus, QStringLiteral("DNS"));
        QCOMPARE(records.At(0)->sourceResult, &dns.Record());
        // Keys are row positions, not record positions. The blank row at index 2 yields no record,
        // so the third record has key "3".
        QCOMPARE(records.KeyAt(2), QStringLiteral("3"));
        QCOMPARE(records.At(2)->memberNumber, QStringLiteral("999"));
        QVERIFY(records.At(2)->memberGuid.isEmpty());
        QVERIFY(records.At(2)->eventResultGuid.isEmpty());
        // The record points at the row's own result rather than at a copy, so the rows must
        // outlive the records.
        QCOMPARE(records.At(2)->sourceResult, &unknown.Record());

        const t_record_upload_data& r = *records.At(1);
        // Compared by position, so both lists must keep the same field order. The typed "09.25" is
        // sent as "9.25", and its place is 1 because 9.25 beats the 5.00 of member 999.
        const QStringList texts { r.memberNumber, r.memberGuid, r.eventGuid, r.eventResultGuid, r.heatType,
            r.position, r.result, r.isPb, r.isCr, r.eventStatus, r.eventdate, r.eventTypeGuid, r.raceNumber,
            r.racePlace, r.laneNumber, r.timingType, r.raceTime, r.heatNumber, r.comments, r.location };
        const QStringList expected { "71", "m-71", "ev-1", "er-71", Heat, "1", "9.25", thrower.isPB(), "NO",
            "OK", TUtilities::FormatEventDate(QXData->currentSettings.current_date), "type-shot", "1", "1",
            "0", "Mobile", "2026-05-09 10:30:00", "1", "", "" };
        QCOMPARE(texts, expected);
        QCOMPARE(r.sourceEntry, entry71);
    }

    // The summary keeps row order instead of sorting by place: member 7 comes first with place 2,
    // then member 3 with place 1. Member 71 has no result and is left out.
    void summaryHoldsRowsWithAResult()
    {
        const QString event = QStringLiteral("Shot Put");
        Row(event, QStringLiteral("7"), { "08.00" });
        Row(event, QStringLiteral("71"));
        Row(event, QStringLiteral("3"), { "09.00" });
        ManualScreen::RecomputePlaces(Rows());
        const auto summary = ManualScreen::Summary(Rows());
        QCOMPARE(summary.size(), std::size_t(2));
        QCOMPARE(summary[0]->memberID, QStringLiteral("7"));
        QCOMPARE(summary[0]->place, 2);
        QCOMPARE(summary[0]->firstname, QStringLiteral("First"));
        QCOMPARE(summary[0]->surname, QStringLiteral("Last"));
        QCOMPARE(summary[0]->ageGroup + summary[0]->gender, QStringLiteral("12F"));
        QCOMPARE(summary[0]->resultText, QStringLiteral("08.00"));
        QCOMPARE(summary[1]->place, 1);
        owned.clear();
        QVERIFY(ManualScreen::Summary(Rows()).empty());
    }

    void visibleKeys_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("rowIndex");
        QTest::addColumn<int>("rowCount");
        QTest::addColumn<int>("resultCount");
        // Each letter stands at a fixed position and "-" means the key is hidden.
        QTest::addColumn<QString>("keys"); // left, right, up, down, switch
        QTest::newRow("member edit, only row") << 0 << 0 << 1 << 3 << "-R--S";
        QTest::newRow("member edit, middle row") << 0 << 1 << 3 << 3 << "-RUDS";
        QTest::newRow("first result of three") << 1 << 0 << 2 << 3 << "LR-D-";
        QTest::newRow("last result of three, last row") << 3 << 2 << 3 << 3 << "L-U--";
        // Field 0 is the member edit, 1 to resultCount are the results, and resultCount + 1 is the
        // comment. With a single result, field 1 is already the last, so there is no right key.
        QTest::newRow("only result of a running row") << 1 << 1 << 3 << 1 << "L-UD-";
        QTest::newRow("comment edit") << 4 << 1 << 3 << 3 << "-----";
    }

    void visibleKeys()
    {
        QFETCH(int, field);
        QFETCH(int, rowIndex);
        QFETCH(int, rowCount);
        QFETCH(int, resultCount);
        QFETCH(QString, keys);
        const auto k = ManualScreen::VisibleKeys(field, rowIndex, rowCount, resultCount);
        // Wrapping the first character in QString makes the following ones append as text; bare
        // char values would be added as numbers.
        const QString got = QString(k.left ? 'L' : '-') + (k.right ? 'R' : '-') + (k.up ? 'U' : '-')
            + (k.down ? 'D' : '-') + (k.switchKeyboard ? 'S' : '-');
        QCOMPARE(got, keys);
    }

    // Focus goes to the member edit of a blank row, otherwise to the first empty result: one
    // result filled gives field 2. With all three filled it falls back to field 1.
    void focusField()
    {
        const QString event = QStringLiteral("Shot Put");
        QCOMPARE(ManualScreen::FocusField(Row(event, QString())), 0);
        QCOMPARE(ManualScreen::FocusField(Row(event, QStringLiteral("7"), { "08.00" })), 2);
        QCOMPARE(ManualScreen::FocusField(Row(event, QStringLiteral("7"), { "08.00", "08.10", "08.20" })), 1);
    }

    void keyboardScroll()
    {
        // The numbers follow 40 + 500 - 400 = 140. With 300 the sum is -60 and the answer is 0,
        // and with the first argument false it is 0 whatever the rest says.
        QCOMPARE(ManualScreen::KeyboardScroll(true, 40, 500, 400), 140);
        QCOMPARE(ManualScreen::KeyboardScroll(true, 40, 300, 400), 0);
        QCOMPARE(ManualScreen::KeyboardScroll(false, 40, 500, 0), 0);
    }
};

// Supplies main(). The .moc include has to follow the class, because a Q_OBJECT class declared in
// a .cpp file gets its meta-object code that way.
QTEST_MAIN(ManualScreenTest)
#include "tst_manualscreen.moc"
