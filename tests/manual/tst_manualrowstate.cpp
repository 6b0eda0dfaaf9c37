/*
 * Tests the logic behind a manual entry row without any widget: ManualRowState is handed texts and
 * caret positions as the edits would pass them on, and ResultShape turns typed text into a fixed
 * shape. Typing goes through TypeMember and TypeResults, after which the tests read the row's
 * record, status, best result and badges. Where stored results matter, a heat is saved first, the
 * row picks the result up when its member is named, and the record is saved and loaded again.
 * Audit entries raised on the way land in one shared list, which init empties.
 */
#include "manual/ManualRowState.h"
#include "manual/ResultShape.h"
#include "model/AuditHook.h"
#include "tests/manual/ManualRowTestData.h"
#include "tests/support/FormsFixture.h"

#include <QtTest>

using namespace ManualRowTestData;

// Every test gets a newly filled store and an empty log from init, so none depends on what another
// has saved or typed.
class ManualRowStateTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FormsFixture> forms;
    // Filled by the audit hook that init installs. The hook keeps a pointer to this object, which
    // is why cleanup takes it out.
    std::vector<AuditChange> logged;

    // Each call gives a row with nothing typed and no member. Two rows of one event can stand side
    // by side and share nothing but the store.
    static std::unique_ptr<ManualRowState> Row(const QString& event)
    {
        return std::make_unique<ManualRowState>(Event(event), Heat);
    }

    // Types the text into the member edit character by character, each completion's selection replaced by
    // the next character, as an official types it.
    static void TypeMember(ManualRowState& row, const QString& text)
    {
        // Lifts a block set earlier, as typing a character does after a Backspace.
        row.SetCompletionBlocked(false);
        // Typing "71" calls MemberTyped with "7" and then "71", so the row is member 7 for a
        // moment on the way. Whatever it loaded for 7 has to be gone again after the second call.
        for (int n = 1; n <= text.size(); ++n)
            row.MemberTyped(text.left(n), n);
    }

    static void TypeResults(ManualRowState& row, const QStringList& texts)
    {
        // Edits beyond the end of the list are not touched. An empty list types nothing and only
        // leaves the edits.
        for (int i = 0; i < texts.size(); ++i)
            row.ResultTyped(i, texts[i]);
        row.ResultLeft();
    }

    // Typing results logs other actions too, so the tests about status count these entries alone.
    int StatusLines() const
    {
        return int(std::count_if(logged.begin(), logged.end(),
            [](const AuditChange& c) { return c.action == AuditAction::EditStatus; }));
    }

private Q_SLOTS:
    void init()
    {
        forms = std::make_unique<FormsFixture>();
        FillStore();
        // Emptied after the store is filled and before the hook goes in, so a test sees only the
        // entries it causes itself.
        logged.clear();
        SetAuditHook([this](const AuditChange& change) { logged.push_back(change); });
    }

    void cleanup()
    {
        SetAuditHook({});
        forms.reset();
    }

    void shapesTypedText_data()
    {
        QTest::addColumn<bool>("minutesSeconds");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shaped");
        // Shape goes by position, not by digit count. The 3 stands where the colon belongs and is
        // replaced by it, and the 4 becomes the tens of the seconds: 12:40.00.
        QTest::newRow("time from four digits") << true << "1234"
                                               << "12:40.00";
        // The same rule for a distance: the third character gives way to the point, so 12345
        // becomes 12.45.
        QTest::newRow("distance from five digits") << false << "12345"
                                                   << "12.45";
        QTest::newRow("emptied time") << true << ""
                                      << "00:00.00";
        QTest::newRow("emptied distance") << false << ""
                                          << "00.00";
        // Whatever is not a digit at a digit's place becomes 0, and the digits around it keep
        // their places.
        QTest::newRow("letters become zeros") << true << "a1:2b.c3"
                                              << "01:20.03";
        // The colon stands at the second digit's place and becomes 0, the point is already where
        // it belongs, and 34 follows it.
        QTest::newRow("separator typed at a digit") << false << "1:.34"
                                                    << "10.34";
        QTest::newRow("nine characters cut to eight") << true << "12:34.567"
                                                      << "12:34.56";
        QTest::newRow("already in shape") << true << "01:23.45"
                                          << "01:23.45";
    }

    void shapesTypedText()
    {
        QFETCH(bool, minutesSeconds);
        QFETCH(QString, text);
        QFETCH(QString, shaped);
        QCOMPARE(ResultShape::Shape(text, minutesSeconds), shaped);
    }

    // Unlike Shape, Entered reads keys in the order typed and can refuse them. An empty third
    // column stands for a refusal, which is unambiguous because even no keys at all give a text of
    // zeros.
    void readsKeysAsOfficialsType_data()
    {
        QTest::addColumn<bool>("minutesSeconds");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("entered");
        QTest::newRow("one digit") << false << "5"
                                   << "00.05";
        QTest::newRow("digits fill from the right") << true << "1642"
                                                    << "00:16.42";
        QTest::newRow("every digit of a time") << true << "123456"
                                               << "12:34.56";
        // The point fixes 16 as the seconds, so the 4 after it means tenths and gives .40, not
        // .04.
        QTest::newRow("point places the seconds") << true << "16.4"
                                                  << "00:16.40";
        // Digits before the point still fill from the right: 34 are the seconds, and the 2 left
        // over is the minutes.
        QTest::newRow("point after minutes and seconds") << true << "234.56"
                                                         << "02:34.56";
        QTest::newRow("colon places the minutes") << true << "2:"
                                                  << "02:00.00";
        QTest::newRow("seconds after the colon") << true << "2:3"
                                                 << "02:03.00";
        // After the colon the seconds take two digits, 34. The 5 then runs on into the decimals as
        // tenths.
        QTest::newRow("hundredths after the seconds") << true << "2:345"
                                                      << "02:34.50";
        QTest::newRow("point alone") << false << "."
                                     << "00.00";
        QTest::newRow("nothing typed") << true << ""
                                       << "00:00.00";
        // From here on the keys are refused: too many digits for the shape, a separator that has
        // no place there or comes twice or too late, or a letter.
        QTest::newRow("a seventh digit") << true << "1234567"
                                         << "";
        QTest::newRow("a fifth digit of a distance") << false << "12345"
                                                     << "";
        QTest::newRow("a third decimal") << true << "16.425"
                                         << "";
        QTest::newRow("three metres digits") << false << "123.4"
                                             << "";
        QTest::newRow("colon in a distance") << false << "3:1"
                                             << "";
        QTest::newRow("second point") << false << "1.2.3"
                                      << "";
        QTest::newRow("colon after the point") << true << "1.2:3"
                                               << "";
        QTest::newRow("three minute digits") << true << "123:4"
                                             << "";
        QTest::newRow("letter") << false << "1a"
                                << "";
    }

    void readsKeysAsOfficialsType()
    {
        QFETCH(bool, minutesSeconds);
        QFETCH(QString, keys);
        QFETCH(QString, entered);
        const auto text = ResultShape::Entered(keys, minutesSeconds);
        // Checked before the text is read, so a refusal and an accepted text cannot be mistaken
        // for each other.
        QCOMPARE(text.has_value(), !entered.isEmpty());
        if (text) {
            QCOMPARE(*text, entered);
            // The keys of the text give it again.
            QCOMPARE(ResultShape::Entered(ResultShape::KeysOf(*text), minutesSeconds), text);
        }
    }

    void completesMember_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("caret");
        QTest::addColumn<bool>("blocked");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("selectionLength");
        QTest::addColumn<QString>("memberID");
        // The selection covers what was added to the typed text: "7 - First Last" has 14
        // characters, one of them typed, so 13 are selected.
        QTest::newRow("number") << "7" << 1 << false << "7 - First Last" << 13 << "7";
        QTest::newRow("first name") << "Fi" << 2 << false << "First Last" << 8 << "7";
        // A match on the surname completes to the surname first, with a comma, since the typed
        // letters have to stay at the front.
        QTest::newRow("surname") << "La" << 2 << false << "Last, First" << 9 << "7";
        QTest::newRow("full name") << "First L" << 7 << false << "First Last" << 3 << "7";
        QTest::newRow("first name only") << "3" << 1 << false << "3 - Ann" << 6 << "3";
        // Matching respects letter case, so nothing is completed and the typed text itself stands
        // as the member's number.
        QTest::newRow("wrong letter case") << "fi" << 2 << false << "fi" << 0 << "fi";
        QTest::newRow("another member's first name") << "Sev" << 3 << false << "Seventy One" << 8 << "71";
        // The test adds a member named "1st Nine" with number 9 for this row. A typed 1 must not
        // complete to that name.
        QTest::newRow("a number matches no name") << "1" << 1 << false << "1" << 0 << "1";
        // Blocking stops the completion only; the exact number 7 still finds its member.
        QTest::newRow("after backspace") << "7" << 1 << true << "7" << 0 << "7";
        // With the caret before the end nothing may be added to the text, yet the member that
        // would match is still taken.
        QTest::newRow("caret inside the text") << "Fir" << 1 << false << "Fir" << 0 << "7";
        QTest::newRow("unknown text") << "Zed" << 3 << false << "Zed" << 0 << "Zed";
    }

    void completesMember()
    {
        QFETCH(QString, typed);
        QFETCH(int, caret);
        QFETCH(bool, blocked);
        QFETCH(QString, text);
        QFETCH(int, selectionLength);
        QFETCH(QString, memberID);
        CardTestData::AddMember(
            QStringLiteral("m-9"), QStringLiteral("9"), QStringLiteral("1st"), QStringLiteral("Nine"));

        auto row = Row(QStringLiteral("Shot Put"));
        row->SetCompletionBlocked(blocked);
        const MemberCompletion completion = row->MemberTyped(typed, caret);
        QCOMPARE(completion.text, text);
        QCOMPARE(completion.selectionLength, selectionLength);
        // Without a selection its start has no meaning, so it is compared only where something was
        // completed.
        if (selectionLength > 0)
            QCOMPARE(completion.selectionStart, int(typed.size()));
        QCOMPARE(row->Member()->memberID, memberID);
        QCOMPARE(row->Record().membershipNumber, memberID);
        // Leaving the edit turns any way of naming a known member, such as "La", into number and
        // name. Text that matches nobody comes back as typed.
        QCOMPARE(row->MemberLeft(),
            memberID == QLatin1String("7")        ? QStringLiteral("7 - First Last")
                : memberID == QLatin1String("71") ? QStringLiteral("71 - Seventy One")
                : memberID == QLatin1String("3")  ? QStringLiteral("3 - Ann")
                                                  : memberID);
    }

    void typingOnReplacesCompletion()
    {
        auto row = Row(QStringLiteral("Shot Put"));
        // No call to SetCompletionBlocked comes first, so this also shows that a new row completes
        // from the start.
        QCOMPARE(row->MemberTyped(QStringLiteral("7"), 1).text, QStringLiteral("7 - First Last"));
        // The next digit replaces the selected " - First Last".
        const MemberCompletion completion = row->MemberTyped(QStringLiteral("71"), 2);
        QCOMPARE(completion.text, QStringLiteral("71 - Seventy One"));
        // The identity has to follow the second digit as well as the text, or the result would go
        // to member 7.
        QCOMPARE(row->Member()->memberGuid, QStringLiteral("m-71"));
        QCOMPARE(row->IDExtrasText(), QStringLiteral("12F"));
    }

    void bestResult_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<float>("best");
        QTest::addColumn<QString>("bestText");
        QTest::newRow("one edit, smaller better") << "100m" << QStringList { "12.50" } << 12.5f << "12.50";
        // Edits without a value count as missing. Taken as zero, they would win wherever the
        // smaller value is better.
        QTest::newRow("one value among empties, smaller better")
            << "Timed Laps" << QStringList { "", "00:05.10", "" } << 5.1f << "00:05.10";
        QTest::newRow("larger better")
            << "Shot Put" << QStringList { "05.10", "06.20", "05.30" } << 6.2f << "06.20";
        // 01:10.00 and 00:70.00 are both 70 seconds. The text tells which edit was chosen, which
        // the number cannot.
        QTest::newRow("a tie takes the earlier edit")
            << "Timed Laps" << QStringList { "01:10.00", "00:70.00", "" } << 70.0f << "01:10.00";
        QTest::newRow("no values: the last edit") << "Shot Put" << QStringList {} << 0.0f << "00.00";
        QTest::newRow("no value, one edit") << "800m" << QStringList {} << 0.0f << "00:00.00";
    }

    void bestResult()
    {
        QFETCH(QString, event);
        QFETCH(QStringList, typed);
        QFETCH(float, best);
        QFETCH(QString, bestText);
        auto row = Row(event);
        TypeResults(*row, typed);
        QCOMPARE(row->BestResult(), best);
        QCOMPARE(row->BestResultStr(), bestText);
    }

    // A slot is the place in the record where the first edit's value is kept: 1 for events with
    // one result, 0 for events with three. A value written to the wrong slot would not be found by
    // code that reads the heat.
    void resultCountAndSlots_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("slot");
        QTest::newRow("running") << "100m" << 1 << 1;
        QTest::newRow("high jump") << "High Jump" << 1 << 1;
        QTest::newRow("field") << "Shot Put" << 3 << 0;
    }

    void resultCountAndSlots()
    {
        QFETCH(QString, event);
        QFETCH(int, count);
        QFETCH(int, slot);
        auto row = Row(event);
        TypeMember(*row, QStringLiteral("7"));
        QCOMPARE(row->ResultCount(), count);
        row->ResultTyped(0, QStringLiteral("01.45"));
        QCOMPARE(row->Record().fieldResultFloat(slot), 1.45f);
        // The index equals the count, so it lies one past the last edit: 3 for Shot Put, 1 for the
        // others. It has to read as no result.
        QCOMPARE(row->Result(count), 0.0f);
    }

    void statusFollowsResultsIntoRecordAndLog()
    {
        auto row = Row(QStringLiteral("Shot Put"));
        TypeMember(*row, QStringLiteral("7"));
        // The first value turns the status to OK on its own, and the record has to carry it, not
        // only the row.
        TypeResults(*row, { QStringLiteral("05.12") });
        QCOMPARE(row->CurrentStatus(), QStringLiteral("OK"));
        QCOMPARE(row->Record().Status(), QStringLiteral("OK"));

        // Saves a copy, so the row's own record is not shared with the store.
        QVERIFY(SaveHeat(QStringLiteral("Shot Put"), { std::make_shared<t_result>(row->Record()) }));
        QCOMPARE(StoredOf(*LoadHeat(QStringLiteral("Shot Put")), QStringLiteral("m-7"))->Status(),
            QStringLiteral("OK"));

        // The lines logged so far are counted first, so that only what the choice adds is
        // measured.
        const int before = StatusLines();
        row->StatusChosen(QStringLiteral("DSQ"));
        QCOMPARE(row->Record().Status(), QStringLiteral("DSQ"));
        QCOMPARE(StatusLines(), before + 1);
        // A value typed afterwards leaves the official's choice alone.
        TypeResults(*row, { QStringLiteral("05.30") });
        QCOMPARE(row->CurrentStatus(), QStringLiteral("DSQ"));
        QCOMPARE(StatusLines(), before + 1);
    }

    // Each change is one string, the kind and then the value. The stored result it meets has 05.10
    // in the first edit, status OK and place 2, so every "same" row repeats what is already there.
    void correctionsClearUploaded_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("uploaded");
        QTest::newRow("new value") << "value 05.20" << false;
        QTest::newRow("same value") << "value 05.10" << true;
        QTest::newRow("new status") << "status DNF" << false;
        QTest::newRow("same status") << "status OK" << true;
        QTest::newRow("new place") << "place 1" << false;
        QTest::newRow("same place") << "place 2" << true;
        // A comment may change without the result having to be uploaded again.
        QTest::newRow("comment") << "comment 4" << true;
    }

    void correctionsClearUploaded()
    {
        QFETCH(QString, change);
        QFETCH(bool, uploaded);
        auto stored = Stored(QStringLiteral("Shot Put"), QStringLiteral("m-7"), QStringLiteral("7"),
            { QStringLiteral("05.10"), QStringLiteral("00.00"), QStringLiteral("00.00") });
        stored->Place = 2;
        stored->uploaded = true;
        QVERIFY(SaveHeat(QStringLiteral("Shot Put"), { stored }));

        auto row = Row(QStringLiteral("Shot Put"));
        TypeMember(*row, QStringLiteral("7"));
        QCOMPARE(row->ResultText(0), QStringLiteral("05.10"));
        // Loading the stored result must not count as a correction, or the rows that expect true
        // could never pass.
        QVERIFY(row->Record().uploaded);

        // Takes everything after the first space: "value 05.20" gives 05.20.
        const QString value = change.section(QLatin1Char(' '), 1);
        if (change.startsWith(QLatin1String("value")))
            row->ResultTyped(0, value);
        else if (change.startsWith(QLatin1String("status")))
            row->StatusChosen(value);
        else if (change.startsWith(QLatin1String("place")))
            row->SetPlace(value.toInt());
        else
            row->CommentTyped(value);
        // Called for every kind of change, so leaving an edit without altering its value must not
        // clear the mark either.
        row->ResultLeft();
        QCOMPARE(row->Record().uploaded, uploaded);
    }

    void oneResultRowsKeepSlotOne()
    {
        // The results screen's card of a running event keeps its time in slot 1.
        CardState card;
        card.Build(CardTestData::Entrant(QStringLiteral("100m"), Heat, QStringLiteral("m-7")), nullptr);
        card.SetFieldResult(QStringLiteral("12.34"), 1);
        // The card's result is copied into the heat, and the row finds it there once member 7 is
        // named.
        QVERIFY(SaveHeat(QStringLiteral("100m"), { std::make_shared<t_result>(*card.result) }));
        auto row = Row(QStringLiteral("100m"));
        TypeMember(*row, QStringLiteral("7"));
        QCOMPARE(row->ResultText(0), QStringLiteral("12.34"));
        // Saved back without any typing: the time has to stay in slot 1, where the card put it.
        QVERIFY(SaveHeat(QStringLiteral("100m"), { std::make_shared<t_result>(row->Record()) }));
        const auto saved = StoredOf(*LoadHeat(QStringLiteral("100m")), QStringLiteral("m-7"));
        QCOMPARE(saved->fieldResult(1), QStringLiteral("12.34"));
        QCOMPARE(saved->BestResultFloat(), 12.34f);

        // Slots 0 and 2 of a simple high jump (attempt and tie position) are not the row's to clear.
        const auto jump = Stored(QStringLiteral("High Jump"), QStringLiteral("m-71"), QStringLiteral("71"),
            { QStringLiteral("02.00"), QStringLiteral("01.30"), QStringLiteral("01.00") });
        jump->isSimpleHJ = true;
        QVERIFY(SaveHeat(QStringLiteral("High Jump"), { jump }));
        auto high = Row(QStringLiteral("High Jump"));
        TypeMember(*high, QStringLiteral("71"));
        // The row's single edit stands for slot 1, so 01.45 replaces 01.30 there and the
        // neighbouring slots keep 02.00 and 01.00.
        TypeResults(*high, { QStringLiteral("01.45") });
        QVERIFY(SaveHeat(QStringLiteral("High Jump"), { std::make_shared<t_result>(high->Record()) }));
        const auto cleared = StoredOf(*LoadHeat(QStringLiteral("High Jump")), QStringLiteral("m-71"));
        QVERIFY(cleared->isSimpleHJ);
        // The best is 1.45 although slot 0 holds the larger 02.00, so the neighbouring slots must
        // stay out of the comparison.
        QCOMPARE(cleared->BestResultFloat(), 1.45f);
        QCOMPARE(cleared->fieldResult(0), QStringLiteral("02.00"));
        QCOMPARE(cleared->fieldResult(2), QStringLiteral("01.00"));
    }

    void storedValuesStayWithTheirMember()
    {
        const auto seven = Stored(QStringLiteral("Shot Put"), QStringLiteral("m-7"), QStringLiteral("7"),
            { QStringLiteral("04.00"), QStringLiteral("04.10"), QStringLiteral("04.20") });
        seven->comments = QStringLiteral("3");
        // "No Throw" is no number. The edit shows it as 00.00, but the record has to keep the
        // words, or saving an untouched row would lose them.
        const auto seventyOne
            = Stored(QStringLiteral("Shot Put"), QStringLiteral("m-71"), QStringLiteral("71"),
                { QStringLiteral("06.00"), QStringLiteral("No Throw"), QStringLiteral("06.20") },
                QStringLiteral("DNF"));
        QVERIFY(SaveHeat(QStringLiteral("Shot Put"), { seven, seventyOne }));
        // Both results are written out as file lines before the row sees them, so a change in any
        // stored field shows up later, not only in the results.
        const QByteArray sevenLine = TQXFile::FormatResult(seven.get());
        const QByteArray seventyOneLine = TQXFile::FormatResult(seventyOne.get());

        auto row = Row(QStringLiteral("Shot Put"));
        row->MemberTyped(QStringLiteral("7"), 1);
        QCOMPARE(row->ResultText(2), QStringLiteral("04.20"));
        QCOMPARE(row->Comment(), QStringLiteral("3"));
        // The values loaded for member 7 were not typed by anyone, so they have to make way for
        // those of member 71.
        row->MemberTyped(QStringLiteral("71"), 2);

        QCOMPARE(row->ResultText(0), QStringLiteral("06.00"));
        QCOMPARE(row->ResultText(1), QStringLiteral("00.00"));
        QCOMPARE(row->ResultText(2), QStringLiteral("06.20"));
        QCOMPARE(row->CurrentStatus(), QStringLiteral("DNF"));
        QCOMPARE(row->Comment(), QString());
        QCOMPARE(row->Record().fieldResult(1), QStringLiteral("No Throw"));
        // Showing stored values is no edit and leaves no trace in the log.
        QVERIFY(logged.empty());

        // The shared cache still holds what the file holds.
        const auto cached = LoadHeat(QStringLiteral("Shot Put"));
        // Member 7 was shown in the row for a moment. Had the row worked on the cached result
        // itself instead of a copy, this line would differ.
        QCOMPARE(TQXFile::FormatResult(StoredOf(*cached, QStringLiteral("m-7")).get()), sevenLine);

        // Member 7's result comes from the cache and member 71's from the row. After loading
        // again, both lines have to equal those taken at the start.
        QVERIFY(SaveHeat(QStringLiteral("Shot Put"),
            { StoredOf(*cached, QStringLiteral("m-7")), std::make_shared<t_result>(row->Record()) }));
        const auto saved = LoadHeat(QStringLiteral("Shot Put"));
        QCOMPARE(TQXFile::FormatResult(StoredOf(*saved, QStringLiteral("m-7")).get()), sevenLine);
        QCOMPARE(TQXFile::FormatResult(StoredOf(*saved, QStringLiteral("m-71")).get()), seventyOneLine);
    }

    void storedResultComesBackOnlyWhenNothingTyped()
    {
        const auto stored = Stored(QStringLiteral("Shot Put"), QStringLiteral("m-7"), QStringLiteral("7"),
            { QStringLiteral("04.00"), QStringLiteral("04.10"), QStringLiteral("04.20") },
            QStringLiteral("DSQ"));
        QVERIFY(SaveHeat(QStringLiteral("Shot Put"), { stored }));

        auto typedFirst = Row(QStringLiteral("Shot Put"));
        // Typed before the member is known, so this value belongs to the official and not to the
        // store.
        TypeResults(*typedFirst, { QStringLiteral("05.55") });
        TypeMember(*typedFirst, QStringLiteral("7"));
        QCOMPARE(typedFirst->ResultText(0), QStringLiteral("05.55"));
        // None of the stored values may slip in beside the typed one, otherwise the row would mix
        // two entries. The same goes for the stored DSQ below.
        QCOMPARE(typedFirst->ResultText(2), QStringLiteral("00.00"));
        QCOMPARE(typedFirst->CurrentStatus(), QStringLiteral("OK"));
        QCOMPARE(typedFirst->Record().fieldResult(2), QStringLiteral("00.00"));
        QVERIFY(!typedFirst->Record().uploaded);

        // The opposite order: with nothing typed, naming the member brings back values and status
        // together.
        auto namedFirst = Row(QStringLiteral("Shot Put"));
        TypeMember(*namedFirst, QStringLiteral("7"));
        QCOMPARE(namedFirst->ResultText(1), QStringLiteral("04.10"));
        QCOMPARE(namedFirst->CurrentStatus(), QStringLiteral("DSQ"));
        // The largest of 4.00, 4.10 and 4.20.
        QCOMPARE(namedFirst->BestResult(), 4.2f);
        // Another member with nothing stored: the stored values and status leave with member 7.
        TypeMember(*namedFirst, QStringLiteral("3"));
        QCOMPARE(namedFirst->ResultText(1), QStringLiteral("00.00"));
        QCOMPARE(namedFirst->CurrentStatus(), QStringLiteral("DNS"));
    }

    // The decision is the cards' (tested with them); here the row's best of its edits drives it. Shot Put:
    // PB 5.00 and CR 5.20, larger better; 100m: PB 12.00, smaller better.
    void badgesFollowTheBestOfTheEdits_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("isPB");
        QTest::addColumn<QString>("isCR");
        QTest::newRow("best of three beats the PB")
            << "Shot Put" << QStringList { "04.00", "05.10", "" } << "YES"
            << "NO";
        // 05.30 is above both 5.00 and 5.20. A beaten record starts as unconfirmed and becomes YES
        // only by a tap.
        QTest::newRow("best of three beats both")
            << "Shot Put" << QStringList { "05.30", "04.00", "" } << "YES"
            << "Unconfirmed";
        // A record has to be beaten, not equalled: 05.20 is above the personal best of 5.00 but no
        // better than the record.
        QTest::newRow("equal to the CR") << "Shot Put" << QStringList { "05.20" } << "YES"
                                         << "NO";
        QTest::newRow("equal to the PB") << "Shot Put" << QStringList { "05.00" } << "NO"
                                         << "NO";
        // For a time the comparison turns round: 11.90 is below 12.00. No record is stored for
        // 100m, so that column stays NO.
        QTest::newRow("faster time") << "100m" << QStringList { "11.90" } << "YES"
                                     << "NO";
        QTest::newRow("equal time") << "100m" << QStringList { "12.00" } << "NO"
                                    << "NO";
    }

    void badgesFollowTheBestOfTheEdits()
    {
        QFETCH(QString, event);
        QFETCH(QStringList, typed);
        QFETCH(QString, isPB);
        QFETCH(QString, isCR);
        CardTestData::AddPB(QStringLiteral("Shot Put"), QStringLiteral("5.00"), QStringLiteral("m-7"));
        CardTestData::AddCR(QStringLiteral("Shot Put"), QStringLiteral("5.20"));
        CardTestData::AddPB(QStringLiteral("100m"), QStringLiteral("12.00"), QStringLiteral("m-7"));
        auto row = Row(event);
        TypeMember(*row, QStringLiteral("7"));
        // Naming the member loads the marks to compare with, but without a result there is nothing
        // to show yet.
        QVERIFY(!row->PBVisible());
        TypeResults(*row, typed);
        QCOMPARE(row->isPB(), isPB);
        QCOMPARE(row->isCR(), isCR);
        QCOMPARE(row->PBVisible(), isPB == QLatin1String("YES"));
        // The trophy also shows while unconfirmed, since it has to be there to be tapped.
        QCOMPARE(row->CRVisible(), isCR != QLatin1String("NO"));
    }

    void trophyTapTogglesAndMarksForUpload()
    {
        CardTestData::AddCR(QStringLiteral("Shot Put"), QStringLiteral("5.20"));
        auto stored = Stored(QStringLiteral("Shot Put"), QStringLiteral("m-7"), QStringLiteral("7"),
            { QStringLiteral("05.30"), QStringLiteral("00.00"), QStringLiteral("00.00") });
        stored->uploaded = true;
        QVERIFY(SaveHeat(QStringLiteral("Shot Put"), { stored }));
        auto row = Row(QStringLiteral("Shot Put"));
        TypeMember(*row, QStringLiteral("7"));
        // The stored 05.30 is held against the record as soon as the member is named, and this
        // alone leaves the upload mark as it was.
        QCOMPARE(row->isCR(), QStringLiteral("Unconfirmed"));
        QVERIFY(row->Record().uploaded);

        // Returns true when the tap confirms the record and false when it takes the confirmation
        // back.
        QVERIFY(row->CRTapped());
        QCOMPARE(row->isCR(), QStringLiteral("YES"));
        QVERIFY(!row->Record().uploaded);
        // Set by hand again, so that the clearing done by the second tap can be seen on its own.
        row->Record().uploaded = true;
        QVERIFY(!row->CRTapped());
        QCOMPARE(row->isCR(), QStringLiteral("Unconfirmed"));
        QVERIFY(!row->Record().uploaded);
    }

    void confirmedRecordStaysWhenNamedAgain()
    {
        CardTestData::AddCR(QStringLiteral("Shot Put"), QStringLiteral("5.20"));
        auto stored = Stored(QStringLiteral("Shot Put"), QStringLiteral("m-7"), QStringLiteral("7"),
            { QStringLiteral("05.30"), QStringLiteral("00.00"), QStringLiteral("00.00") });
        // Confirmed in an earlier entry. Working the badge out anew from 05.30 would give
        // Unconfirmed and lose that confirmation.
        stored->isCR = QStringLiteral("YES");
        QVERIFY(SaveHeat(QStringLiteral("Shot Put"), { stored }));
        auto row = Row(QStringLiteral("Shot Put"));
        TypeMember(*row, QStringLiteral("7"));
        QCOMPARE(row->isCR(), QStringLiteral("YES"));
        QVERIFY(row->CRVisible());
        // A best that no longer beats the record takes the confirmation back.
        TypeResults(*row, { QStringLiteral("05.10") });
        QCOMPARE(row->isCR(), QStringLiteral("NO"));
    }

    void storeEditedResultsKeepsTheEdits()
    {
        auto row = Row(QStringLiteral("800m"));
        TypeMember(*row, QStringLiteral("7"));
        TypeResults(*row, { QStringLiteral("01:23.45") });
        // Set by hand after the typing. Storing the edits writes the same 01:23.45 again, and a
        // value that has not changed must not clear the mark.
        row->Record().uploaded = true;
        row->StoreEditedResults();
        QCOMPARE(row->Record().fieldResult(1), QStringLiteral("01:23.45"));
        QVERIFY(row->Record().uploaded);
    }
};

// The class is declared in a .cpp, so the moc output has to be included below it for the test to
// link.
QTEST_MAIN(ManualRowStateTest)
#include "tst_manualrowstate.moc"
