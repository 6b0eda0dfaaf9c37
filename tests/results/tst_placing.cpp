/*
 * Runs the placing rules on small sets of result cards and compares the places, tie lists and
 * upload flags they leave behind. Rows are written as short texts, turned into cards, and handed
 * as pointers to RecomputePlaces, which writes the places into the cards and returns whether the
 * event is a high jump and which rows are tied. The tie tests follow that outcome on: TieRows
 * turns tied rows into choices, TieInputComplete judges the entered numbers, and ApplyTieInput
 * writes them back to the cards. Expected places are listed in the order of the rows, not by rank,
 * and 0 stands for not placed.
 */
#include "results/Placing.h"
#include "tests/results/PlacingTestData.h"
#include "tests/support/FormsFixture.h"

#include <QtTest>

using namespace PlacingTestData;

class PlacingTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FormsFixture> forms;

    // The simpleHJ option only reaches the placing; tests of the simple high jump also turn on the
    // setting in QXData before they build their cards.
    static PlacingOptions Options(bool countBack, bool simpleHJ = false)
    {
        PlacingOptions options;
        options.fieldCountBack = countBack;
        options.simpleHJ = simpleHJ;
        return options;
    }

    // A high-jump row from "h:codes h:codes", e.g. "1.20:1 1.30:2,1" (codes of the attempts at each height).
    static void SetAttempts(CardState& card, const QString& heights)
    {
        // In the data below code 1 is a clearance, 2 a failure and 3 a pass. "1.20:1 1.30:2,1"
        // sets height 0 to 1.20 with attempt 0 cleared, and height 1 to 1.30 with attempt 0 failed
        // and attempt 1 cleared. Each item must have its colon and at least one code.
        const QStringList items = heights.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (int h = 0; h < items.size(); ++h) {
            const QStringList parts = items[h].split(QLatin1Char(':'));
            card.result->SetHjHeightFloat(h, parts[0].toFloat());
            const QStringList codes = parts[1].split(QLatin1Char(','));
            for (int a = 0; a < codes.size(); ++a)
                card.result->SetHjResultInt(h, a, codes[a].toInt());
        }
        card.SetStatus(QStringLiteral("OK"));
    }

private slots:
    void init()
    {
        // QtTest calls init and cleanup around each test function and each data row, so every case
        // starts with a new fixture and its events added again.
        forms = std::make_unique<FormsFixture>();
        CardTestData::AddEvents();
    }
    void cleanup() { forms.reset(); }

    void placesFieldAndTrackEvents_data()
    {
        // A row reads "group|results|status", with the results separated by semicolons and the
        // status optional.
        QTest::addColumn<QString>("event");
        QTest::addColumn<bool>("countBack");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QList<int>>("places");

        QTest::newRow("equal bests share a place, the next skips")
            << "Long Jump" << false << QStringList { "12F|5.00", "12F|5.00", "12F|4.00" }
            << QList<int> { 1, 1, 3 };
        // The same cards as in the next case; only the countback option differs, which turns 1, 1
        // into 2, 1.
        QTest::newRow("without countback second bests do not count")
            << "Long Jump" << false << QStringList { "12F|5.00;4.70", "12F|5.00;4.80" }
            << QList<int> { 1, 1 };
        QTest::newRow("countback by the second best")
            << "Long Jump" << true << QStringList { "12F|5.00;4.70", "12F|5.00;4.80" } << QList<int> { 2, 1 };
        // The first card has no second result to compare, so it loses nothing and both stay 1st;
        // the 4.00 comes after two cards and is 3rd.
        QTest::newRow("running out of results orders but keeps the place")
            << "Long Jump" << true << QStringList { "12F|5.00", "12F|5.00;4.00;3.00", "12F|4.00" }
            << QList<int> { 1, 1, 3 };
        QTest::newRow("times: smaller is better")
            << "100m" << false << QStringList { "12F|12.50", "12F|12.30" } << QList<int> { 2, 1 };
        QTest::newRow("times: countback by the second best")
            << "100m" << true << QStringList { "12F|12.30;12.50", "12F|12.30;12.40" } << QList<int> { 2, 1 };
        // The unplaced card uses up no place: the 4.00 is 1st although 5.00 was jumped.
        QTest::newRow("DNF with a valid result is not placed")
            << "Long Jump" << true << QStringList { "12F|5.00|DNF", "12F|4.00" } << QList<int> { 0, 1 };
        QTest::newRow("no result is not placed")
            << "Long Jump" << true << QStringList { "12F|", "12F|4.00" } << QList<int> { 0, 1 };
        QTest::newRow("each group has its own first")
            << "Long Jump" << true << QStringList { "12F|5.00", "13M|4.00", "12F|4.50", "13M|4.20" }
            << QList<int> { 1, 2, 2, 1 };
        QTest::newRow("three-way countback A>B>C, best last")
            << "Long Jump" << true
            << QStringList { "12F|5.00;4.50", "12F|5.00;4.00", "12F|5.00;4.80", "12F|4.90" }
            << QList<int> { 2, 3, 1, 4 };
        QTest::newRow("three-way countback A>B=C")
            << "Long Jump" << true
            << QStringList { "12F|5.00;4.00", "12F|5.00;4.80", "12F|5.00;4.00", "12F|4.90" }
            << QList<int> { 2, 1, 2, 4 };
        // Results are compared from best to worst, not as entered: 3.50;4.00 counts as 4.00;3.50.
        // The third card leads with 4.50, the second and fourth are then equal and share 2nd, and
        // the first loses on 3.00 and is 4th.
        QTest::newRow("four-way countback by second and third results")
            << "Long Jump" << true
            << QStringList { "12F|5.00;4.00;3.00", "12F|5.00;4.00;3.50", "12F|5.00;4.50",
                   "12F|5.00;3.50;4.00" }
            << QList<int> { 4, 2, 1, 2 };
    }
    void placesFieldAndTrackEvents()
    {
        QFETCH(QString, event);
        QFETCH(bool, countBack);
        QFETCH(QStringList, rows);
        QFETCH(QList<int>, places);

        Rows built = Build(event, rows);
        const PlacingOutcome outcome = Placing::RecomputePlaces(built.Pointers(), {}, Options(countBack));
        QCOMPARE(built.Places(), places);
        QVERIFY(!outcome.isHJ);
        QVERIFY(outcome.tieList.empty());
        // The place must read the same on the result record as through the card.
        for (const auto& card : built.cards)
            QCOMPARE(card->result->Place, card->Place());
    }

    void countbackAdjustmentsCountEachLostPairOnce()
    {
        Rows built
            = Build(QStringLiteral("Long Jump"), { "12F|5.00;4.50", "12F|5.00;4.00", "12F|5.00;4.80" });
        Placing::RecomputePlaces(built.Pointers(), {}, Options(true));
        // The second run must start the adjustments from zero; if they were added up, the cards
        // would end with 2, 4 and 0.
        Placing::RecomputePlaces(built.Pointers(), {}, Options(true));
        // Each card counts those with an equal best that beat it: 4.50 loses only to 4.80, 4.00
        // loses to both, and 4.80 to none.
        QCOMPARE(built.cards[0]->countbackAdjust, 1);
        QCOMPARE(built.cards[1]->countbackAdjust, 2);
        QCOMPARE(built.cards[2]->countbackAdjust, 0);
    }

    void placesHighJumpWithAttempts_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QList<int>>("places");

        // Three failures at 1.30 leave the first card with 1.20 as its best.
        QTest::newRow("higher cleared height first")
            << QStringList { "1.20:1 1.30:2,2,2", "1.20:1 1.30:1" } << QList<int> { 2, 1 };
        QTest::newRow("O against XO at the highest height")
            << QStringList { "1.20:1 1.30:2,1", "1.20:1 1.30:1" } << QList<int> { 2, 1 };
        // Both clear 1.30 at the first attempt, so the comparison moves down to 1.20, where a
        // failure before the clearance costs the first card its place.
        QTest::newRow("countback at a lower height")
            << QStringList { "1.20:2,1 1.30:1", "1.20:1 1.30:1" } << QList<int> { 2, 1 };
        QTest::newRow("a pass beats a clearance in the countback")
            << QStringList { "1.20:1 1.30:1", "1.20:3 1.30:1" } << QList<int> { 2, 1 };
        QTest::newRow("equal at every height share the place")
            << QStringList { "1.20:1 1.30:2,1", "1.20:1 1.30:2,1", "1.20:1" } << QList<int> { 1, 1, 3 };
        QTest::newRow("nothing cleared is not placed")
            << QStringList { "1.20:2,2,2", "1.20:1" } << QList<int> { 0, 1 };
    }
    void placesHighJumpWithAttempts()
    {
        QFETCH(QStringList, rows);
        QFETCH(QList<int>, places);

        Rows built;
        for (const QString& row : rows)
            SetAttempts(AddRow(built, QStringLiteral("High Jump"), QStringLiteral("12F")), row);
        // Guards the test's own setup: the cards must be in attempt mode, or the places below
        // would say nothing about attempts.
        QVERIFY(built.cards.front()->AttemptMode());
        // Countback is switched off here, yet the lower heights still decide: for attempts they do
        // not depend on that option.
        const PlacingOutcome outcome = Placing::RecomputePlaces(built.Pointers(), {}, Options(false));
        QVERIFY(outcome.isHJ);
        QCOMPARE(built.Places(), places);
    }

    void placesSimpleHighJump_data()
    {
        // In a row "group|height;attempt;overall" the last two may be left out. "tied" counts the
        // cards in the tie list, not the ties, and it still counts those whose order the attempts
        // have already settled.
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QList<int>>("places");
        QTest::addColumn<int>("tied");
        QTest::addColumn<bool>("needsInput");

        QTest::newRow("different heights")
            << QStringList { "12F|1.45", "12F|1.50" } << QList<int> { 2, 1 } << 0 << false;
        QTest::newRow("tied heights without attempts")
            << QStringList { "12F|1.45", "12F|1.45" } << QList<int> { 1, 1 } << 2 << true;
        QTest::newRow("earlier attempt first")
            << QStringList { "12F|1.45;2", "12F|1.45;1" } << QList<int> { 2, 1 } << 2 << false;
        // A missing attempt sorts ahead of attempt 1, so for now the cards stand 2nd and 1st, and
        // the outcome still asks for input. The 1.30 is no part of the tie, which leaves two cards
        // in the list.
        QTest::newRow("one attempt missing still needs input")
            << QStringList { "12F|1.45;1", "12F|1.45", "12F|1.30" } << QList<int> { 2, 1, 3 } << 2 << true;
        QTest::newRow("equal attempts need the overall order")
            << QStringList { "12F|1.45;2", "12F|1.45;2" } << QList<int> { 1, 1 } << 2 << true;
        // Height and attempt are equal, so the overall numbers 2 and 1 decide, and no more input
        // is needed.
        QTest::newRow("overall order breaks the tie")
            << QStringList { "12F|1.45;2;2", "12F|1.45;2;1" } << QList<int> { 2, 1 } << 2 << false;
        QTest::newRow("equal heights of different groups are no tie")
            << QStringList { "12F|1.45", "13M|1.45" } << QList<int> { 1, 1 } << 0 << false;
    }
    void placesSimpleHighJump()
    {
        QFETCH(QStringList, rows);
        QFETCH(QList<int>, places);
        QFETCH(int, tied);
        QFETCH(bool, needsInput);

        // Set before the cards are built; the check on SimpleMode below confirms that they follow
        // it.
        QXData->currentSettings.simpleHJ = true;
        Rows built = Build(QStringLiteral("High Jump"), rows);
        QVERIFY(built.cards.front()->SimpleMode());
        const PlacingOutcome outcome = Placing::RecomputePlaces(built.Pointers(), {}, Options(true, true));
        QCOMPARE(built.Places(), places);
        QCOMPARE(static_cast<int>(outcome.tieList.size()), tied);
        QCOMPARE(outcome.tieNeedsInput, needsInput);
    }

    void tieInputComplete_data()
    {
        // The lists run in parallel, one entry for each choice. A 0 means that the number has not
        // been entered yet.
        QTest::addColumn<QList<int>>("attempts");
        QTest::addColumn<QList<int>>("overalls");
        QTest::addColumn<QStringList>("groups");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<QList<bool>>("overallShown");

        QTest::newRow("an attempt missing")
            << QList<int> { 1, 0 } << QList<int> { 0, 0 } << QStringList { "12F", "12F" } << false
            << QList<bool> { false, false };
        // Different attempts already settle the order, so the overall numbers may stay 0 and are
        // not shown.
        QTest::newRow("different attempts")
            << QList<int> { 1, 2 } << QList<int> { 0, 0 } << QStringList { "12F", "12F" } << true
            << QList<bool> { false, false };
        // One missing overall number is enough to keep the input incomplete, and both choices show
        // the field.
        QTest::newRow("same attempt with -- is incomplete")
            << QList<int> { 2, 2 } << QList<int> { 1, 0 } << QStringList { "12F", "12F" } << false
            << QList<bool> { true, true };
        QTest::newRow("same attempt with overall numbers")
            << QList<int> { 2, 2 } << QList<int> { 1, 2 } << QStringList { "12F", "12F" } << true
            << QList<bool> { true, true };
        QTest::newRow("same attempt in different groups needs no overall")
            << QList<int> { 2, 2 } << QList<int> { 0, 0 } << QStringList { "12F", "13M" } << true
            << QList<bool> { false, false };
    }
    void tieInputComplete()
    {
        QFETCH(QList<int>, attempts);
        QFETCH(QList<int>, overalls);
        QFETCH(QStringList, groups);
        QFETCH(bool, complete);
        QFETCH(QList<bool>, overallShown);

        std::vector<TieChoice> choices;
        for (int i = 0; i < attempts.size(); ++i) {
            TieChoice choice;
            // Place and height are the same for all choices, so only group, attempt and overall
            // tell the cases apart.
            choice.tiePlace = 1;
            choice.groupKey = groups[i];
            choice.heightText = QStringLiteral("01.45");
            choice.attempt = attempts[i];
            choice.overall = overalls[i];
            choices.push_back(choice);
        }
        std::vector<TieMarks> marks;
        QCOMPARE(Placing::TieInputComplete(choices, &marks), complete);
        for (int i = 0; i < attempts.size(); ++i) {
            // The marks come back in the order of the choices, one for each.
            QCOMPARE(marks[i].attemptsMissing, attempts[i] == 0);
            QCOMPARE(marks[i].overallShown, overallShown[i]);
        }
    }

    void tieRowsArePerGroupAndHeightWithTheSmallestPlace()
    {
        QXData->currentSettings.simpleHJ = true;
        // In 12F the 1.50 is 1st and untied, the two at 1.45 are 2nd and 3rd, and the two at 1.30
        // are 4th and 5th by attempts 1 and 2. Both rows of a tie carry its smallest place, so the
        // 1.30 pair shows 4 twice. The 13M pair has the same height but forms a tie of its own.
        Rows built = Build(QStringLiteral("High Jump"),
            { "12F|1.30;2", "12F|1.45;2", "12F|1.30;1", "12F|1.45;2;3", "13M|1.30", "13M|1.30", "12F|1.50" });
        const PlacingOutcome outcome = Placing::RecomputePlaces(built.Pointers(), {}, Options(false, true));
        const std::vector<TieChoice> choices = Placing::TieRows(outcome.tieList);
        QCOMPARE(static_cast<int>(choices.size()), 6);
        QList<int> tiePlaces;
        for (const TieChoice& choice : choices)
            tiePlaces << choice.tiePlace;
        // 12F at 1.45 shares 2nd (the row with overall 3 is placed after); 13M at 1.30 is a 1st place tie.
        QCOMPARE(tiePlaces, (QList<int> { 1, 1, 2, 2, 4, 4 }));
        QCOMPARE(choices[0].groupKey, QStringLiteral("13M"));
        QCOMPARE(choices[2].groupKey, QStringLiteral("12F"));
        QCOMPARE(choices[2].attempt, 2);
    }

    void applyTieInputWritesAttemptAndOverall()
    {
        QXData->currentSettings.simpleHJ = true;
        Rows built = Build(QStringLiteral("High Jump"), { "12F|1.45", "12F|1.45" });
        std::vector<TieChoice> choices(2);
        // The choice only points at the card; "built" owns it and must outlive the choices.
        choices[0].row = built.cards[0].get();
        choices[0].attempt = 2;
        choices[0].overall = 2;
        choices[1].row = built.cards[1].get();
        // An overall number without an attempt is not kept: the 5 is gone afterwards and the text
        // shows the bare height.
        choices[1].attempt = 0;
        choices[1].overall = 5;
        Placing::ApplyTieInput(choices);
        QCOMPARE(built.cards[0]->result->fieldResult(0), QStringLiteral("02.00"));
        QCOMPARE(built.cards[0]->result->fieldResult(2), QStringLiteral("02.00"));
        QCOMPARE(built.cards[0]->OverallText(), QStringLiteral("1.45 [2][2]"));
        QCOMPARE(built.cards[1]->result->fieldResult(2), QStringLiteral("00.00"));
        QCOMPARE(built.cards[1]->OverallText(), QStringLiteral("1.45"));
    }

    void placingAgainKeepsUploadedUnlessThePlaceChanges()
    {
        Rows built = Build(QStringLiteral("Long Jump"), { "12F|5.00", "12F|4.00", "13M|3.00", "12F|" });
        const auto rows = built.Pointers();
        // The first run gives the cards their places before the flags are set; otherwise the run
        // under test would itself change places and clear them.
        Placing::RecomputePlaces(rows, {}, Options(true));
        for (const auto& card : built.cards)
            card->result->uploaded = true;

        Placing::RecomputePlaces(rows, {}, Options(true));
        for (const auto& card : built.cards)
            QVERIFY(card->result->uploaded);

        built.cards[1]->SetFieldResult(QStringLiteral("6.00"), 1);
        // Set again after the edit, so that a flag cleared below can only come from the placing.
        built.cards[1]->result->uploaded = true;
        Placing::RecomputePlaces(rows, {}, Options(true));
        QCOMPARE(built.Places(), (QList<int> { 2, 1, 1, 0 }));
        // The 6.00 swaps the first two cards, 1 to 2 and 2 to 1, which clears both flags. The 13M
        // card stays 1st and the card without a result stays at 0, so theirs remain.
        QVERIFY(!built.cards[0]->result->uploaded);
        QVERIFY(!built.cards[1]->result->uploaded);
        QVERIFY(built.cards[2]->result->uploaded);
        QVERIFY(built.cards[3]->result->uploaded);
    }

    void eventKindComesFromDenominatedRowsWithoutNominated()
    {
        Rows built;
        AddRow(built, QStringLiteral("High Jump"), QStringLiteral("12F"));
        // The second argument holds the rows that are not nominated. They get the event recognised
        // while no one is nominated yet; with both lists empty the answer is false.
        const PlacingOutcome outcome = Placing::RecomputePlaces({}, built.Pointers(), Options(false));
        QVERIFY(outcome.isHJ);
        QVERIFY(!Placing::RecomputePlaces({}, {}, Options(false)).isHJ);
    }
};

QTEST_MAIN(PlacingTest)
#include "tst_placing.moc"
