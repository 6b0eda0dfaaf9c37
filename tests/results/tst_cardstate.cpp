/*
 * Exercises the scoring card of one competitor: building it from an entrant and a stored result,
 * typing results, tapping high-jump attempts, and the status, records and placing that follow. A
 * test builds a card, drives it through its setters or taps, and compares what it shows with what
 * its result object holds. Two observers, the recording host and the audit hook, catch what the
 * card reports outwards: placings, questions, keypad requests and logged changes. Settings and
 * records a test needs are put in place before the card is built. Much of the checking turns on
 * the uploaded mark, which tests raise by hand to see whether a step lowers it.
 */
#include "model/AuditHook.h"
#include "model/ResultValue.h"
#include "results/CardState.h"
#include "tests/results/CardTestData.h"
#include "tests/support/FormsFixture.h"

#include <QtTest>

using namespace CardTestData;

// Qt Test runs the private slots as tests, except init, cleanup and the _data functions, which
// supply rows to the test of the same name. The helpers therefore stand outside the slots section;
// moved into it, one without parameters would be run as a test.
class CardStateTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FormsFixture> forms;
    // Filled by the hook that init installs. An empty list after a build shows that loading a
    // result was not taken for an edit by the official.
    std::vector<AuditChange> logged;
    // Cards keep a plain pointer to this object. They are locals of the tests, so they are gone
    // before it is, and init assigns a new value to it instead of replacing the object, which
    // keeps the address the same.
    RecordingHost host;

    // Builds a card for the one member that init adds. A null stored result gives a card that
    // starts from the entrant alone.
    std::unique_ptr<CardState> Card(const QString& event, const t_result* stored = nullptr)
    {
        auto card = std::make_unique<CardState>();
        card->Build(Entrant(event), stored);
        // Attached only after Build, so the host's counts start with the first change a test
        // makes. A test that wants to watch Build itself must attach the host first, as
        // buildTakesStoredResultWithoutSideEffects does.
        card->SetHost(&host);
        return card;
    }

    // Entry i goes to slot i, in order, and an empty text is entered too, so { "", "2:31.4" }
    // leaves slot 0 empty and puts the time in slot 1. The order matters because the status is
    // worked out again on the way.
    static void Enter(CardState& card, const QStringList& entries)
    {
        for (int i = 0; i < entries.size(); ++i)
            card.SetFieldResult(entries[i], i);
    }

    // An uploaded throwing result whose best, 05.30, is in slot 2 behind a foul in slot 1. The
    // heat can be changed to get a result that belongs to the same member but must not be matched.
    static std::unique_ptr<t_result> Stored(const QString& heat = QStringLiteral("Final"))
    {
        auto stored = std::make_unique<t_result>();
        // The audit hook is already installed when tests call this. Filling the result must leave
        // no entry in the log, or the check for an empty log after Build would fail; loading stays
        // raised until the last field is set.
        stored->loading = true;
        stored->memberGuid = MemberGuid;
        stored->heattype = heat;
        stored->eventType = QStringLiteral("Shot Put");
        stored->SetStatus(QStringLiteral("OK"));
        stored->SetFieldResult(0, QStringLiteral("05.10"));
        stored->SetFieldResult(1, QStringLiteral("No Throw"));
        stored->SetFieldResult(2, QStringLiteral("05.30"));
        stored->comments = QStringLiteral("7");
        stored->Place = 2;
        stored->uploaded = true;
        stored->loading = false;
        return stored;
    }

    // A high-jump result with heights as "text code code code", e.g. "1.20 2 1 -1".
    static std::unique_ptr<t_result> StoredHeights(const QStringList& heights, const QString& status = "DNS")
    {
        auto stored = std::make_unique<t_result>();
        stored->loading = true;
        stored->memberGuid = MemberGuid;
        stored->heattype = QStringLiteral("Final");
        stored->eventType = QStringLiteral("High Jump");
        stored->SetStatus(status);
        for (int h = 0; h < heights.size(); ++h) {
            // Part 0 is the height and part a is attempt a - 1: "1.20 2 1 -1" gives height 1.20
            // with codes 2, 1 and -1 for attempts 0, 1 and 2. The codes are 0 blank, 1 tick, 2
            // cross, 3 pass and -1 for an attempt that is not open.
            const QStringList parts = heights[h].split(QLatin1Char(' '));
            stored->SetHjHeight(h, parts[0]);
            for (int a = 1; a < parts.size(); ++a)
                stored->SetHjResult(h, a - 1, parts[a]);
        }
        stored->uploaded = true;
        stored->loading = false;
        return stored;
    }

    // The codes the card shows for the height it is currently on. Compared with StoredCodes, they
    // tell whether the display and the result are in step.
    static QList<int> Tags(const CardState& card) { return { card.HJTag(0), card.HJTag(1), card.HJTag(2) }; }

    // The codes held in the result for height h, whichever height the card is on, so marks at
    // other heights can be checked without moving the card.
    static QList<int> StoredCodes(const CardState& card, int h)
    {
        return { card.result->hjResultInt(h, 0), card.result->hjResultInt(h, 1),
            card.result->hjResultInt(h, 2) };
    }

private Q_SLOTS:
    // Qt Test calls this before each test and again before each data row, so no row sees settings,
    // records or questions left by the one before.
    void init()
    {
        forms = std::make_unique<FormsFixture>();
        // Build finds the event and the member in these lists; without them the card would be
        // invalid, as buildWithoutMemberOrEventIsInvalid shows.
        AddEvents();
        AddMember();
        logged.clear();
        host = RecordingHost();
        // Installed last, so nothing the setup does can end up in the log.
        SetAuditHook([this](const AuditChange& change) { logged.push_back(change); });
    }

    // Runs after a failed test as well. The hook captures this object, so it is removed first:
    // neither the teardown of the forms nor anything later can then write to the log.
    void cleanup()
    {
        SetAuditHook({});
        forms.reset();
    }

    // The host is attached before Build here, unlike in Card, so a placing requested while the
    // stored result is taken over would be counted. The card has to end with loading lowered and
    // the uploaded mark as stored.
    void buildTakesStoredResultWithoutSideEffects()
    {
        const auto stored = Stored();
        auto card = std::make_unique<CardState>();
        card->SetHost(&host);
        card->Build(Entrant(QStringLiteral("Shot Put")), stored.get());

        QVERIFY(card->IsValid());
        QCOMPARE(card->Status(), QStringLiteral("OK"));
        QCOMPARE(card->OverallText(), QStringLiteral("05.30"));
        QCOMPARE(card->FieldText(1), QStringLiteral("No Throw"));
        QCOMPARE(card->Comment(), QStringLiteral("7"));
        QCOMPARE(card->result->Place, 2);
        QVERIFY(card->result->uploaded);
        QVERIFY(!card->result->loading);
        QVERIFY(logged.empty());
        QCOMPARE(host.placings, 0);

        // Only later changes by the official are logged and placed.
        card->SetFieldResult(QStringLiteral("5.40"), 1);
        QCOMPARE(logged.size(), std::size_t(1));
        QCOMPARE(host.placings, 1);
    }

    // Member and heat must both match. The semi-final result stands first in the list, so a search
    // by member alone would return it instead of the final.
    void buildIgnoresStoredResultOfAnotherHeat()
    {
        const auto semi = Stored(QStringLiteral("Semi"));
        const auto final = Stored();
        QCOMPARE(
            CardState::FindStoredResult({ semi.get(), final.get() }, MemberGuid, QStringLiteral("Final")),
            final.get());
        QCOMPARE(CardState::FindStoredResult({ semi.get() }, MemberGuid, QStringLiteral("Final")), nullptr);

        // Build checks the heat itself as well. Handed the semi-final result, it starts afresh:
        // DNS, an empty first slot and no uploaded mark, although that result is OK and uploaded.
        const auto card = Card(QStringLiteral("Shot Put"), semi.get());
        QCOMPARE(card->Status(), QStringLiteral("DNS"));
        QCOMPARE(card->FieldText(0), QStringLiteral("00.00"));
        QVERIFY(!card->result->uploaded);
    }

    void buildTakesEntrantResult_data()
    {
        QTest::addColumn<QString>("eventResult");
        QTest::addColumn<QString>("slot");
        QTest::addColumn<QString>("status");
        QTest::newRow("none yet") << ""
                                  << "00.00"
                                  << "DNS";
        // The entrant's text is kept as it stands. A typed value is padded instead: 5.10 entered
        // through SetFieldResult reads 05.10.
        QTest::newRow("a value") << "5.10"
                                 << "5.10"
                                 << "OK";
    }

    // Uses a card without a host, so Build has to manage without one. Taking over the entrant's
    // value sets the status to OK but is not logged as a change.
    void buildTakesEntrantResult()
    {
        QFETCH(QString, eventResult);
        QFETCH(QString, slot);
        QFETCH(QString, status);
        auto entrant = Entrant(QStringLiteral("Shot Put"));
        entrant->eventResult = eventResult;
        CardState card;
        card.Build(entrant, nullptr);
        QCOMPARE(card.FieldText(0), slot);
        QCOMPARE(card.Status(), status);
        QCOMPARE(card.StatusTag(0), status == QLatin1String("OK") ? 1 : 0);
        QVERIFY(logged.empty());
    }

    // A card with one result shows only the middle slot: the entry's value must land where it is seen.
    void buildPutsEntrantResultInTheShownSlot_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<bool>("simpleHJ");
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("value");
        QTest::newRow("running") << "100m" << false << 1 << "12.50";
        QTest::newRow("simple high jump") << "High Jump" << true << 1 << "01.25";
        QTest::newRow("throwing") << "Shot Put" << false << 0 << "12.50";
    }
    void buildPutsEntrantResultInTheShownSlot()
    {
        QFETCH(QString, event);
        QFETCH(bool, simpleHJ);
        QFETCH(int, slot);
        QFETCH(QString, value);
        // Must be set before Build, which already chooses the slot by it: a simple high jump takes
        // the value in slot 1, a throw in slot 0.
        QXData->currentSettings.simpleHJ = simpleHJ;
        auto entrant = Entrant(event);
        entrant->eventResult = value;
        CardState card;
        card.Build(entrant, nullptr);
        QCOMPARE(card.BestResult(), value);
        QCOMPARE(card.FieldText(slot), value);
        // 1 - slot is the other of slots 0 and 1, which must stay empty: for running it checks
        // slot 0, for throwing slot 1. The value may not land in both.
        QCOMPARE(card.result->fieldResultFloat(1 - slot), 0.0f);
        QCOMPARE(card.OverallColumn(), slot);
    }

    // Building with an unknown event or member does not stop the program; it leaves a card that
    // reports itself invalid. The second card uses an event that other tests build with success,
    // so only the member can be the cause.
    void buildWithoutMemberOrEventIsInvalid()
    {
        CardState noEvent;
        noEvent.Build(Entrant(QStringLiteral("Discus")), nullptr);
        QVERIFY(!noEvent.IsValid());
        CardState noMember;
        noMember.Build(
            Entrant(QStringLiteral("Shot Put"), QStringLiteral("Final"), QStringLiteral("m-9")), nullptr);
        QVERIFY(!noMember.IsValid());
    }

    // The dash joins number and name only when both are there, and a missing surname leaves no
    // trailing space.
    void nameLabel_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("surname");
        QTest::addColumn<QString>("expected");
        QTest::newRow("all") << "1042"
                             << "Ava"
                             << "Moss"
                             << "1042 - Ava Moss";
        QTest::newRow("no surname") << "1042"
                                    << "Ava"
                                    << ""
                                    << "1042 - Ava";
        QTest::newRow("no id") << ""
                               << "Ava"
                               << ""
                               << "Ava";
        QTest::newRow("no names") << "1042"
                                  << ""
                                  << ""
                                  << "1042";
    }

    void nameLabel()
    {
        QFETCH(QString, id);
        QFETCH(QString, first);
        QFETCH(QString, surname);
        QFETCH(QString, expected);
        // The member from init has the same guid. It is removed first, so the label can come only
        // from the names of this row.
        QXData->memberList.Clear();
        AddMember(MemberGuid, id, first, surname);
        QCOMPARE(Card(QStringLiteral("Shot Put"))->IDNameText(), expected);
    }

    // A value far from the personal best is stored only after the official confirms it. For a best
    // of 5.00 the rows put the upper limit between 5.90 and 6.10 and the lower one between 3.90
    // and 4.10; values within are stored at once.
    void plausibility_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("pb");
        QTest::addColumn<QString>("before"); // what the slot holds when the value is typed
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("asks"); // -1 no question, 0 asks "lower", 1 asks "higher"
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("stored");

        QTest::newRow("above range, kept") << "Shot Put"
                                           << "5.00"
                                           << "5.50"
                                           << "6.10" << 1 << true << "06.10";
        QTest::newRow("above range, cancelled") << "Shot Put"
                                                << "5.00"
                                                << "5.50"
                                                << "6.10" << 1 << false << "05.50";
        QTest::newRow("inside, high") << "Shot Put"
                                      << "5.00"
                                      << "5.50"
                                      << "5.90" << -1 << true << "05.90";
        QTest::newRow("inside, low") << "Shot Put"
                                     << "5.00"
                                     << "5.50"
                                     << "4.10" << -1 << true << "04.10";
        QTest::newRow("below range, kept") << "Shot Put"
                                           << "5.00"
                                           << "5.50"
                                           << "3.90" << 0 << true << "03.90";
        // Cancelling gives back what the slot held before, here the text of an empty slot, 00.00.
        QTest::newRow("below range, cancelled on empty slot") << "Shot Put"
                                                              << "5.00"
                                                              << ""
                                                              << "3.90" << 0 << false << "00.00";
        // Higher and lower refer to the number, not to the performance: 75.00 against a best of
        // 60.00 is a worse time, yet the question is the "higher" one. The faster 47.00 asks
        // "lower".
        QTest::newRow("slower time asks higher") << "100m"
                                                 << "60.00"
                                                 << "61.00"
                                                 << "75.00" << 1 << true << "75.00";
        QTest::newRow("faster time asks lower") << "100m"
                                                << "60.00"
                                                << "61.00"
                                                << "47.00" << 0 << false << "61.00";
        // Without a usable best there is no range to compare with. A best of 0 and one that is not
        // a number therefore let 6.10 through, which a best of 5.00 would question.
        QTest::newRow("no PB value") << "Shot Put"
                                     << "0"
                                     << "5.50"
                                     << "6.10" << -1 << true << "06.10";
        QTest::newRow("PB that does not read") << "Shot Put"
                                               << "n/a"
                                               << "5.50"
                                               << "6.10" << -1 << true << "06.10";
        // A foul is a text, not a distance, so it replaces the 5.50 without a question.
        QTest::newRow("foul never asks") << "Shot Put"
                                         << "5.00"
                                         << "5.50"
                                         << "No Throw" << -1 << true << "No Throw";
    }

    // Types a first value, then the one under test, and follows the proposal from question to
    // answer. The slot must end up with the same text in the card and in the result.
    void plausibility()
    {
        QFETCH(QString, event);
        QFETCH(QString, pb);
        QFETCH(QString, before);
        QFETCH(QString, value);
        QFETCH(int, asks);
        QFETCH(bool, answer);
        QFETCH(QString, stored);
        AddPB(event, pb);
        const auto card = Card(event);
        // The first value has to lie within the range or be empty. Otherwise the question would
        // come here and the checks below would look at the wrong one.
        card->SetFieldResult(before, 1);
        QVERIFY(host.questions.empty());
        // Read back instead of using the typed text, because the result holds the padded form:
        // 5.50 is held as 05.50.
        const QString held = card->result->fieldResult(1);
        card->result->uploaded = true;

        card->SetFieldResult(value, 1);
        if (asks < 0) {
            QVERIFY(host.questions.empty());
        } else {
            QCOMPARE(host.questions.size(), std::size_t(1));
            QCOMPARE(host.questions[0].higher, asks == 1);
            QCOMPARE(host.questions[0].firstname, QStringLiteral("Ava"));
            // The question shows the value as formatted for the event's unit, not the raw text
            // that was typed.
            QCOMPARE(
                host.questions[0].text, FormatResultValue(card->eventData->unitOfMeasure, value.toFloat()));
            // Until the answer the slot shows the proposal while the result keeps what it held.
            QCOMPARE(card->PendingSlot(), 1);
            QCOMPARE(card->FieldText(1), host.questions[0].text);
            QCOMPARE(card->result->fieldResult(1), held);
            QVERIFY(card->result->uploaded);
            host.answer(answer);
        }
        // No slot may stay pending, whether the question was confirmed, cancelled or not asked at
        // all.
        QCOMPARE(card->PendingSlot(), -1);
        QCOMPARE(card->result->fieldResult(1), stored);
        QCOMPARE(card->FieldText(1), stored);
        // Only slot 1 has a value, so a changed slot is also a changed best and lowers the mark. A
        // cancelled proposal leaves the slot as held, and the mark stays up.
        QCOMPARE(card->result->uploaded, stored == held);
    }

    // The host keeps the answer callback longer than the card lives. 9.00 against a best of 5.00
    // opens a question, then the card is destroyed; the late answer must not touch it. There is
    // nothing to compare: the test passes if the call returns.
    void answerAfterCardIsGoneIsDropped()
    {
        AddPB(QStringLiteral("Shot Put"), QStringLiteral("5.00"));
        auto card = Card(QStringLiteral("Shot Put"));
        card->SetFieldResult(QStringLiteral("9.00"), 0);
        card.reset();
        host.answer(true);
    }

    // Despite its name, the sorted list is not ordered by size. Valid results move ahead of empty
    // slots (0) and fouls (-1) and keep their slot order. The best index counts within this list,
    // not within the slots, and is -1 when there is no valid result.
    void bestCountbackAndStatus_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QList<float>>("sorted");
        QTest::addColumn<int>("bestIndex");
        QTest::addColumn<QString>("overall");
        QTest::addColumn<QString>("expectedStatus");
        using L = QList<float>;

        // The foul moves to the end: 5.10, No Throw, 5.30 becomes 5.10, 5.30, -1. The best is
        // index 1 there, although 5.30 was typed into slot 2.
        QTest::newRow("throw with a foul")
            << "Shot Put"
            << "DNS" << QStringList { "5.10", "No Throw", "5.30" } << L { 5.10f, 5.30f, -1 } << 1 << "05.30"
            << "OK";
        QTest::newRow("times, smaller better")
            << "100m"
            << "DNS" << QStringList { "12.50", "0", "12.30" } << L { 12.50f, 12.30f, 0 } << 1 << "12.30"
            << "OK";
        QTest::newRow("three fouls in a throw")
            << "Shot Put"
            << "DNS" << QStringList { "No Throw", "No Throw", "No Throw" } << L { -1, -1, -1 } << -1 << ""
            << "No Throw";
        // The third slot was never filled. Its 0 goes ahead of the two fouls, and even a status of
        // OK gives way to No Jump.
        QTest::newRow("fouls in a jump, status OK")
            << "Long Jump"
            << "OK" << QStringList { "No Jump", "No Jump" } << L { 0, -1, -1 } << -1 << ""
            << "No Jump";
        // The foul comes first and leaves the status at No Jump; the valid 4.20 that follows turns
        // it to OK.
        QTest::newRow("valid after No Jump")
            << "Long Jump"
            << "No Jump" << QStringList { "No Jump", "4.20" } << L { 4.20f, 0, -1 } << 0 << "04.20"
            << "OK";
        // Fouls alone set a foul status in throws and jumps, not in a race. The -1 also stays
        // between the two empty slots here instead of moving to the end.
        QTest::newRow("running foul keeps DNS")
            << "100m"
            << "DNS" << QStringList { "", "No Throw" } << L { 0, -1, 0 } << -1 << ""
            << "DNS";
        // DSQ and, in the next row, DNF are not overruled by results. The best is still worked out
        // and shown.
        QTest::newRow("DSQ stays") << "Shot Put"
                                   << "DSQ" << QStringList { "5.10" } << L { 5.10f, 0, 0 } << 0 << "05.10"
                                   << "DSQ";
        QTest::newRow("DNF stays on fouls")
            << "Long Jump"
            << "DNF" << QStringList { "No Jump" } << L { 0, 0, -1 } << -1 << ""
            << "DNF";
        // Times are held in seconds: 2:31.4 is 2 * 60 + 31.4 = 151.4, shown again as 02:31.40.
        QTest::newRow("minutes and seconds")
            << "800m"
            << "DNS" << QStringList { "", "2:31.4" } << L { 151.4f, 0, 0 } << 0 << "02:31.40"
            << "OK";
    }

    void bestCountbackAndStatus()
    {
        QFETCH(QString, event);
        QFETCH(QString, status);
        QFETCH(QStringList, entries);
        QFETCH(QList<float>, sorted);
        QFETCH(int, bestIndex);
        QFETCH(QString, overall);
        QFETCH(QString, expectedStatus);
        const auto card = Card(event);
        // The status is set before the results, because the test is about how the entries change
        // it or leave it alone.
        card->SetStatus(status);
        Enter(*card, entries);
        for (int i = 0; i < 3; ++i)
            QVERIFY2(qAbs(card->sortedResults[i] - sorted[i]) < 1e-4f, qPrintable(QString::number(i)));
        QCOMPARE(card->BestResultIndex(), bestIndex);
        QCOMPARE(card->OverallText(), overall);
        QCOMPARE(card->BestResult(), overall);
        QCOMPARE(card->Status(), expectedStatus);
    }

    // A text that is neither a number nor a foul, such as "abc", counts as no result and leaves
    // the slot at 00.00.
    void foulSlotsShowCrosses()
    {
        const auto card = Card(QStringLiteral("Shot Put"));
        Enter(*card, { QStringLiteral("No Throw"), QStringLiteral("5.00"), QStringLiteral("abc") });
        QCOMPARE(card->StatusTag(0), int(CardState::FoulTag));
        QCOMPARE(card->StatusTag(1), int(CardState::ValidTag));
        QCOMPARE(card->StatusTag(2), int(CardState::NoResultTag));
        QCOMPARE(card->FieldText(2), QStringLiteral("00.00"));
        // The slots run from 0 to 2. An entry for slot 3 must not spill into the last one.
        card->SetFieldResult(QStringLiteral("7.00"), 3);
        QCOMPARE(card->result->fieldResult(2), QStringLiteral("00.00"));
    }

    // The uploaded mark follows the best result, not single slots. Raising slot 0 from 4.00 to
    // 4.50 leaves the best at 5.30 and the mark up, but still asks for a placing. With 5.40 the
    // best changes and the mark goes down.
    void uploadedClearedOnlyWhenBestChanges()
    {
        const auto card = Card(QStringLiteral("Shot Put"));
        Enter(*card, { QStringLiteral("4.00"), QStringLiteral("5.30") });
        card->result->uploaded = true;
        const int placings = host.placings;
        card->SetFieldResult(QStringLiteral("4.50"), 0);
        QVERIFY(card->result->uploaded);
        QCOMPARE(card->bestValue, 5.30f);
        QCOMPARE(host.placings, placings + 1);
        card->SetFieldResult(QStringLiteral("5.40"), 0);
        QVERIFY(!card->result->uploaded);
    }

    // The adjustment is added to the place: 2 + 1 = 3. Setting 2 again gives 3 again, so the mark
    // stays up; a comparison with the unadjusted 2 would lower it without need.
    void placeWithCountbackAdjust()
    {
        const auto card = Card(QStringLiteral("Shot Put"));
        card->countbackAdjust = 1;
        card->result->uploaded = true;
        card->SetPlace(2);
        QCOMPARE(card->Place(), 3);
        QCOMPARE(card->result->Place, 3);
        QVERIFY(!card->result->uploaded);
        card->result->uploaded = true;
        card->SetPlace(2);
        QVERIFY(card->result->uploaded);
    }

    void statusOverlay_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<QString>("text");
        QTest::addColumn<uint>("colour");
        QTest::newRow("DNF") << "DNF" << true << "Did Not Finish" << uint(qRgba(128, 0, 0, 255));
        QTest::newRow("DSQ") << "DSQ" << true << "Disqualified" << uint(qRgba(255, 0, 0, 255));
        QTest::newRow("No Throw") << "No Throw" << true << "No Throw" << uint(qRgba(128, 0, 0, 255));
        QTest::newRow("No Jump") << "No Jump" << true << "No Jump" << uint(qRgba(128, 0, 0, 255));
        QTest::newRow("Participate") << "Participate" << true << "Participate" << uint(qRgba(0, 128, 0, 255));
        // OK and DNS have no overlay, so text and colour stay empty.
        QTest::newRow("OK") << "OK" << false << "" << 0u;
        QTest::newRow("DNS") << "DNS" << false << "" << 0u;
    }

    void statusOverlay()
    {
        QFETCH(QString, status);
        QFETCH(bool, visible);
        QFETCH(QString, text);
        QFETCH(uint, colour);
        // One event serves for all rows: the overlay goes by the status alone, so No Throw shows
        // even on a jump.
        const auto card = Card(QStringLiteral("Long Jump"));
        card->SetStatus(status);
        QCOMPARE(card->Overlay().visible, visible);
        QCOMPARE(card->Overlay().text, text);
        QCOMPARE(uint(card->Overlay().colour), colour);
    }

    // With a best result the keypad opens on the slot that holds it, here slot 2 for 5.30, not on
    // its index in the sorted list. Without one it opens on the first slot shown, which for a race
    // is the middle one.
    void overallTapColumn_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<int>("column");
        QTest::newRow("the slot that holds the best")
            << "Shot Put" << QStringList { "5.10", "4.00", "5.30" } << 2;
        QTest::newRow("empty throw opens the first") << "Shot Put" << QStringList {} << 0;
        QTest::newRow("empty race opens the middle") << "100m" << QStringList {} << 1;
    }

    void overallTapColumn()
    {
        QFETCH(QString, event);
        QFETCH(QStringList, entries);
        QFETCH(int, column);
        const auto card = Card(event);
        Enter(*card, entries);
        card->OverallTapped();
        QCOMPARE(host.keypadColumns, std::vector<int> { column });
    }

    // A badge needs a result that is strictly better, larger for distances and smaller for times;
    // an equal one earns none. A new centre record starts as Unconfirmed, since the official still
    // has to confirm it.
    void badges_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("pb");
        QTest::addColumn<QString>("cr");
        QTest::addColumn<QString>("best");
        QTest::addColumn<QString>("isPB");
        QTest::addColumn<QString>("isCR");
        QTest::newRow("PB only") << "Shot Put"
                                 << "5.00"
                                 << "5.20"
                                 << "5.10"
                                 << "YES"
                                 << "NO";
        QTest::newRow("PB and CR") << "Shot Put"
                                   << "5.00"
                                   << "5.20"
                                   << "5.30"
                                   << "YES"
                                   << "Unconfirmed";
        QTest::newRow("equal to the record") << "Shot Put"
                                             << "5.00"
                                             << "5.20"
                                             << "5.20"
                                             << "YES"
                                             << "NO";
        QTest::newRow("equal to the PB") << "Shot Put"
                                         << "5.00"
                                         << "5.20"
                                         << "5.00"
                                         << "NO"
                                         << "NO";
        QTest::newRow("faster time") << "100m"
                                     << "12.00"
                                     << "11.50"
                                     << "11.90"
                                     << "YES"
                                     << "NO";
        QTest::newRow("time beats both") << "100m"
                                         << "12.00"
                                         << "11.50"
                                         << "11.40"
                                         << "YES"
                                         << "Unconfirmed";
        QTest::newRow("equal time") << "100m"
                                    << "12.00"
                                    << "11.50"
                                    << "12.00"
                                    << "NO"
                                    << "NO";
        QTest::newRow("slower time") << "100m"
                                     << "12.00"
                                     << "11.50"
                                     << "12.40"
                                     << "NO"
                                     << "NO";
        // A best of 0 stands for no best, so 5.10 does not count as an improvement. The empty
        // centre record means that none is added at all.
        QTest::newRow("PB of 0 counts not") << "Shot Put"
                                            << "0"
                                            << ""
                                            << "5.10"
                                            << "NO"
                                            << "NO";
    }

    void badges()
    {
        QFETCH(QString, event);
        QFETCH(QString, pb);
        QFETCH(QString, cr);
        QFETCH(QString, best);
        QFETCH(QString, isPB);
        QFETCH(QString, isCR);
        AddPB(event, pb);
        if (!cr.isEmpty())
            AddCR(event, cr);
        const auto card = Card(event);
        QCOMPARE(card->isPB(), QStringLiteral("NO"));
        QCOMPARE(card->isCR(), QStringLiteral("NO"));
        card->SetFieldResult(best, 1);
        // If the value raises a plausibility question it is not stored until answered, and the
        // badges would then be judged on an empty card.
        if (!host.questions.empty())
            host.answer(true);
        QCOMPARE(card->isPB(), isPB);
        QCOMPARE(card->isCR(), isCR);
        QCOMPARE(card->PBVisible(), isPB == QLatin1String("YES"));
        QCOMPARE(card->CRVisible(), isCR != QLatin1String("NO"));
    }

    // Follows a record through confirming, withdrawing and reopening. CRTapped returns true only
    // when the tap leaves the record confirmed, so of the three taps with true, the second, which
    // withdraws it, returns false.
    void centreRecordAcrossTapsAndRebuilds()
    {
        AddCR(QStringLiteral("Shot Put"), QStringLiteral("5.20"));
        const auto card = Card(QStringLiteral("Shot Put"));
        card->SetFieldResult(QStringLiteral("5.30"), 0);
        QCOMPARE(card->isCR(), QStringLiteral("Unconfirmed"));

        card->result->uploaded = true;
        const int placings = host.placings;
        QVERIFY(!card->CRTapped(false)); // not on the nominated list: only the upload mark changes
        QCOMPARE(card->isCR(), QStringLiteral("Unconfirmed"));
        QVERIFY(!card->result->uploaded);
        card->result->uploaded = true;
        QVERIFY(card->CRTapped(true));
        QCOMPARE(card->isCR(), QStringLiteral("YES"));
        QVERIFY(!card->result->uploaded);
        // Confirming a record changes no result, so the competitors are not placed again.
        QCOMPARE(host.placings, placings);
        QVERIFY(!card->CRTapped(true));
        QCOMPARE(card->isCR(), QStringLiteral("Unconfirmed"));
        QVERIFY(card->CRTapped(true));

        // Saved as confirmed and opened again: still confirmed while the best beats the record.
        const auto rebuilt = Card(QStringLiteral("Shot Put"), card->result.get());
        QCOMPARE(rebuilt->isCR(), QStringLiteral("YES"));
        QVERIFY(rebuilt->CRVisible());

        // Slot 0 falls from 5.30 to 5.00, below the record of 5.20, and the confirmation is lost.
        // The 5.25 that follows beats the record again but has to be confirmed anew.
        rebuilt->SetFieldResult(QStringLiteral("5.00"), 0);
        QCOMPARE(rebuilt->isCR(), QStringLiteral("NO"));
        rebuilt->SetFieldResult(QStringLiteral("5.25"), 1);
        QCOMPARE(rebuilt->isCR(), QStringLiteral("Unconfirmed"));
    }

    // 1.20 is cleared at the second attempt and 1.30 failed three times. The badges are judged by
    // the 1.20, which beats both the best of 1.10 and the record of 1.15, whatever height the card
    // is on.
    void highJumpBadgesFollowBestClearedHeight()
    {
        AddPB(QStringLiteral("High Jump"), QStringLiteral("1.10"));
        AddCR(QStringLiteral("High Jump"), QStringLiteral("1.15"));
        auto stored = std::make_unique<t_result>();
        stored->loading = true;
        stored->memberGuid = MemberGuid;
        stored->heattype = QStringLiteral("Final");
        stored->isCR = QStringLiteral("YES");
        stored->SetHjHeight(0, QStringLiteral("1.20"));
        stored->SetHjResult(0, 0, QStringLiteral("2"));
        stored->SetHjResult(0, 1, QStringLiteral("1"));
        stored->SetHjHeight(1, QStringLiteral("1.30"));
        for (int a = 0; a < 3; ++a)
            stored->SetHjResult(1, a, QStringLiteral("2"));
        stored->loading = false;

        const auto card = Card(QStringLiteral("High Jump"), stored.get());
        QVERIFY(card->AttemptMode());
        QCOMPARE(card->HJTag(0), 2);
        QCOMPARE(card->HJTag(1), 1);
        QCOMPARE(card->StatusTag(1), 1);
        QCOMPARE(card->OverallMark(), 1);
        QCOMPARE(card->GetHJClearedAttempt(0, -1), 1);
        QCOMPARE(card->isPB(), QStringLiteral("YES"));
        QCOMPARE(card->isCR(), QStringLiteral("YES"));

        // The bar moves on to 1.30, which the competitor failed: the records set at 1.20 stand.
        card->hjIndex = 1;
        card->LoadHJAttempts();
        // bestValue belongs to the current height and is 0 after the failures at 1.30. The badges
        // and BestResult must therefore not be taken from it.
        QCOMPARE(card->bestValue, 0.0f);
        QCOMPARE(card->OverallMark(), 2);
        QCOMPARE(card->isPB(), QStringLiteral("YES"));
        QCOMPARE(card->isCR(), QStringLiteral("YES"));
        QCOMPARE(card->BestResult(), QStringLiteral("01.20"));
    }

    // A tap moves an attempt on from blank to tick, cross, pass and back to blank. Only a cross
    // opens the next attempt; any other code closes the later ones with -1. An attempt that is not
    // open ignores the tap.
    void attemptTapsOnOneHeight_data()
    {
        QTest::addColumn<QList<int>>("taps");
        QTest::addColumn<QList<int>>("codes");

        QTest::newRow("tick") << QList<int> { 0 } << QList<int> { 1, -1, -1 };
        QTest::newRow("cross opens attempt 1") << QList<int> { 0, 0 } << QList<int> { 2, 0, -1 };
        QTest::newRow("pass closes attempt 1") << QList<int> { 0, 0, 0 } << QList<int> { 3, -1, -1 };
        QTest::newRow("blank") << QList<int> { 0, 0, 0, 0 } << QList<int> { 0, -1, -1 };
        QTest::newRow("cross, cross opens attempt 2") << QList<int> { 0, 0, 1, 1 } << QList<int> { 2, 2, 0 };
        QTest::newRow("cross, cross, tick") << QList<int> { 0, 0, 1, 1, 2 } << QList<int> { 2, 2, 1 };
        QTest::newRow("attempt 1 from cross to pass closes attempt 2")
            << QList<int> { 0, 0, 1, 1, 1 } << QList<int> { 2, 3, -1 };
        // After four taps the codes are 2, 2, 0. The fifth turns attempt 0 from cross to pass,
        // which wipes the cross of attempt 1 as well: 3, -1, -1.
        QTest::newRow("attempt 0 from cross to pass closes both")
            << QList<int> { 0, 0, 1, 1, 0 } << QList<int> { 3, -1, -1 };
        QTest::newRow("attempt 2 while attempt 1 is blank")
            << QList<int> { 0, 0, 2 } << QList<int> { 2, 0, -1 };
        QTest::newRow("attempt 1 while attempt 0 is a tick")
            << QList<int> { 0, 1 } << QList<int> { 1, -1, -1 };
    }
    void attemptTapsOnOneHeight()
    {
        QFETCH(QList<int>, taps);
        QFETCH(QList<int>, codes);

        const auto stored = StoredHeights({ "1.20 0 -1 -1" });
        const auto card = Card(QStringLiteral("High Jump"), stored.get());
        QVERIFY(card->AttemptMode());
        for (int k : taps)
            card->AttemptClick(k);

        QCOMPARE(Tags(*card), codes);
        QCOMPARE(StoredCodes(*card, 0), codes);
        // An attempt that is not open (-1) is shown like a blank one (0).
        for (int i = 0; i < 3; ++i)
            QCOMPARE(card->StatusTag(i), std::max(codes[i], 0));
        // Every tap, counted or not, places the competitors again.
        QCOMPARE(host.placings, static_cast<int>(taps.size()));
        // The cleared attempt is where the tick stands: 2 for the codes 2, 2, 1, and -1 without a
        // tick. Since a tick closes the later attempts, there is at most one.
        const int cleared = codes.lastIndexOf(1);
        QCOMPARE(card->clearedAttempt, cleared);
        QCOMPARE(card->bestValue, cleared >= 0 ? 1.2f : 0.0f);
    }

    // The status looks at all heights, the mark at the kind of tap. A cross gives No Jump unless
    // some height has been cleared. A new tick or cross lowers the uploaded mark; a pass, a blank
    // or a refused tap leaves it, even where the status changes.
    void attemptStatusAndUploadMark_data()
    {
        QTest::addColumn<QStringList>("heights");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QList<int>>("taps");
        QTest::addColumn<QString>("statusAfter");
        QTest::addColumn<bool>("uploaded");

        QTest::newRow("cross at the first height")
            << QStringList { "1.20 1 -1 -1" } << "DNS" << QList<int> { 0 } << "No Jump" << false;
        QTest::newRow("cross at a later height after a pass")
            << QStringList { "1.20 3 -1 -1", "1.30 1 -1 -1" } << "DNS" << QList<int> { 0 } << "No Jump"
            << false;
        // The first tap on attempt 2 is a tick and makes the status OK; the second turns it into
        // the third cross, and with only a pass at 0.90 the status becomes No Jump.
        QTest::newRow("pass, then three failures") << QStringList { "0.90 3 -1 -1", "1.00 2 2 0" } << "DNS"
                                                   << QList<int> { 2, 2 } << "No Jump" << false;
        QTest::newRow("cross at a later height after a clearance")
            << QStringList { "1.20 1 -1 -1", "1.30 1 -1 -1" } << "OK" << QList<int> { 0 } << "OK" << false;
        // The status goes from OK to No Jump and back to DNS. The mark stays down, because the
        // tick had already lowered it.
        QTest::newRow("tick, cross, pass at the first height")
            << QStringList { "1.20 0 -1 -1" } << "DNS" << QList<int> { 0, 0, 0 } << "DNS" << false;
        QTest::newRow("tick") << QStringList { "1.20 0 -1 -1" } << "DNS" << QList<int> { 0 } << "OK" << false;
        QTest::newRow("tick after No Jump")
            << QStringList { "1.20 2 2 0" } << "No Jump" << QList<int> { 2 } << "OK" << false;
        QTest::newRow("cross to pass")
            << QStringList { "1.20 2 0 -1" } << "No Jump" << QList<int> { 0 } << "DNS" << true;
        QTest::newRow("pass to blank")
            << QStringList { "1.20 3 -1 -1" } << "DNS" << QList<int> { 0 } << "DNS" << true;
        QTest::newRow("refused tap") << QStringList { "1.20 1 -1 -1" } << "OK" << QList<int> { 2 } << "OK"
                                     << true;
    }
    void attemptStatusAndUploadMark()
    {
        QFETCH(QStringList, heights);
        QFETCH(QString, status);
        QFETCH(QList<int>, taps);
        QFETCH(QString, statusAfter);
        QFETCH(bool, uploaded);

        const auto stored = StoredHeights(heights);
        const auto card = Card(QStringLiteral("High Jump"), stored.get());
        // The taps are meant for the last height listed, while the card opens on the first.
        // Neither this move nor setting the status may lower the mark, which is checked before the
        // first tap.
        card->SetHJIndex(static_cast<int>(heights.size()) - 1);
        card->SetStatus(status);
        QVERIFY(card->result->uploaded);
        for (int k : taps)
            card->AttemptClick(k);
        QCOMPARE(card->Status(), statusAfter);
        QCOMPARE(card->result->uploaded, uploaded);
    }

    // Moving the bar only changes which attempts are shown. clearedAttempt follows the height: -1
    // at the blank 1.40, and 1 back at 1.20, cleared at the second attempt.
    void movingToAnotherHeightKeepsTheUploadMark()
    {
        const auto stored = StoredHeights({ "1.20 2 1 -1", "1.30 3 -1 -1", "1.40 0 -1 -1" }, "OK");
        const auto card = Card(QStringLiteral("High Jump"), stored.get());
        for (int h : { 1, 2, 0, 2 }) {
            card->SetHJIndex(h);
            QVERIFY2(card->result->uploaded, qPrintable(QString::number(h)));
        }
        QCOMPARE(card->clearedAttempt, -1);
        card->SetHJIndex(0);
        QCOMPARE(card->clearedAttempt, 1);
        QCOMPARE(card->OverallMark(), 1);
        // 1.40 is blank but stays in the list on the return to the first height, unlike in
        // showingTheFirstHeightDropsEmptyLaterHeights, where no height has a mark.
        QCOMPARE(card->result->hjCount(), 3);
    }

    // On the way the first height is briefly a pass and a blank, and neither may clear the heights
    // above it. The best stays at index 1, the 1.30, since 1.40 has three crosses.
    void correctingAnEarlierHeightKeepsLaterMarks()
    {
        const auto stored = StoredHeights({ "1.20 2 1 -1", "1.30 1 -1 -1", "1.40 2 2 2" }, "OK");
        const auto card = Card(QStringLiteral("High Jump"), stored.get());
        card->SetHJIndex(0);
        // Cross to pass, to blank, to tick: the bar at 1.30 and 1.40 was jumped since.
        for (int i = 0; i < 3; ++i)
            card->AttemptClick(0);
        QCOMPARE(Tags(*card), (QList<int> { 1, -1, -1 }));
        QCOMPARE(card->result->hjCount(), 3);
        QCOMPARE(StoredCodes(*card, 1), (QList<int> { 1, -1, -1 }));
        QCOMPARE(StoredCodes(*card, 2), (QList<int> { 2, 2, 2 }));
        QCOMPARE(card->result->hjBestActualOverallResult(), 1);
    }

    void showingTheFirstHeightDropsEmptyLaterHeights()
    {
        const auto stored = StoredHeights({ "1.20 0 -1 -1", "1.30 0 -1 -1", "1.40 0 -1 -1" });
        const auto card = Card(QStringLiteral("High Jump"), stored.get());
        // Heights added before anyone jumped stay through a new opening.
        QCOMPARE(card->result->hjCount(), 3);
        // Going up to the last height drops nothing; only the return to the first one trims the
        // list.
        card->SetHJIndex(2);
        QCOMPARE(card->result->hjCount(), 3);
        card->SetHJIndex(0);
        QCOMPARE(card->result->hjCount(), 1);
        // The screen writes the height before the index: the list grows again as the bar moves up.
        card->SetHJHeightValue(1, 1.30f);
        card->SetHJIndex(1);
        QCOMPARE(card->HJCount(), 2);
        QCOMPARE(card->HJHeight(1), QStringLiteral("1.30"));
        QVERIFY(!card->InAtCurrentHeight());
    }

    // In this mode slot 1 holds the height, slot 0 the attempt and slot 2 the tie position, shown
    // as "1.45 [2][3]". The two numbers belong to one height, so a different height resets both
    // slots to 00.00.
    void simpleHighJumpSlots_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("overall");
        QTest::addColumn<QStringList>("fields");

        QTest::newRow("build keeps attempt and tie position") << QStringList { "02.00", "01.45",
            "03.00" } << QStringList {} << "1.45 [2][3]" << QStringList { "02.00", "01.45", "03.00" };
        QTest::newRow("new height clears attempt and tie position") << QStringList { "02.00", "01.45",
            "03.00" } << QStringList { "", "1.50" } << "1.50" << QStringList { "00.00", "01.50", "00.00" };
        // Heights are compared by value, not by text: 1.45 typed over a stored 01.45 is no change.
        QTest::newRow("same height keeps them")
            << QStringList { "02.00", "01.45", "03.00" } << QStringList { "", "1.45" } << "1.45 [2][3]"
            << QStringList { "02.00", "01.45", "03.00" };
        // The attempt is typed before the new height, so the height wipes it again. The next row
        // types it afterwards, and it stays.
        QTest::newRow("attempt without tie position")
            << QStringList { "00.00", "01.45", "00.00" } << QStringList { "2", "1.50" } << "1.50"
            << QStringList { "00.00", "01.50", "00.00" };
        QTest::newRow("attempt after the height") << QStringList {} << QStringList { "", "1.50", "", "2" }
                                                  << "1.50 [2]" << QStringList { "02.00", "01.50", "00.00" };
        // The tie position remains stored but is not shown while the attempt is missing.
        QTest::newRow("tie position without attempt") << QStringList { "00.00", "01.50",
            "03.00" } << QStringList {} << "1.50" << QStringList { "00.00", "01.50", "03.00" };
    }
    void simpleHighJumpSlots()
    {
        QFETCH(QStringList, stored);
        QFETCH(QStringList, entries);
        QFETCH(QString, overall);
        QFETCH(QStringList, fields);

        QXData->currentSettings.simpleHJ = true;
        auto result = StoredHeights({});
        for (int i = 0; i < stored.size(); ++i)
            result->SetFieldResult(i, stored[i]);
        // A row without stored values builds from no result at all, not from an empty one.
        const auto card = Card(QStringLiteral("High Jump"), stored.isEmpty() ? nullptr : result.get());
        QVERIFY(card->SimpleMode());
        // Entries: slot 0, slot 1, then slot 0 again; an empty text is no entry.
        for (int i = 0; i < entries.size(); ++i)
            if (!entries[i].isEmpty())
                card->SetFieldResult(entries[i], i == 3 ? 0 : i);
        QCOMPARE(card->OverallText(), overall);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(card->result->fieldResult(i), fields[i]);
    }

    // Types the height first, then attempt and tie position, because a height typed later would
    // clear them. That is what 1.50 does at the end.
    void simpleHighJumpOverall()
    {
        QXData->currentSettings.simpleHJ = true;
        const auto card = Card(QStringLiteral("High Jump"));
        QVERIFY(card->SimpleMode());
        QVERIFY(card->SingleResult());
        card->SetFieldResult(QStringLiteral("1.45"), 1);
        card->SetFieldResult(QStringLiteral("2"), 0);
        card->SetFieldResult(QStringLiteral("3"), 2);
        QCOMPARE(card->OverallText(), QStringLiteral("1.45 [2][3]"));
        QCOMPARE(card->Status(), QStringLiteral("OK"));
        QCOMPARE(card->OverallColumn(), 1);
        card->SetFieldResult(QStringLiteral("1.50"), 1);
        QCOMPARE(card->OverallText(), QStringLiteral("1.50"));
        QCOMPARE(card->result->fieldResult(0), QStringLiteral("00.00"));
    }
};

QTEST_MAIN(CardStateTest)
#include "tst_cardstate.moc"
