/*
 * Drives the tie dialog with mouse clicks and checks which ties open it, what it asks for and what
 * Confirm writes back. Each test builds high jump cards from short row texts, lets RecomputePlaces
 * find the ties and hands the tie list to ShowTieDialog. The answers go into the results of those
 * same cards, where the next placing reads them. The edits point at cards held by the test's Rows,
 * so the Rows must stay alive while the dialog is in use.
 */
#include "results/TieDialog.h"
#include "tests/results/PlacingTestData.h"
#include "tests/support/FormsFixture.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace PlacingTestData;

class TieDialogTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FormsFixture> forms;
    // Parent of the dialog and, through Qt's parent-child ownership, what deletes it; the plain
    // pointer below is never deleted by hand.
    std::unique_ptr<QWidget> screen;
    TieDialog* dialog = nullptr;

    // Carries the same simpleHJ choice that init puts in the current settings, so placing and
    // settings agree.
    static PlacingOptions Simple()
    {
        PlacingOptions options;
        options.simpleHJ = true;
        return options;
    }

private slots:
    void init()
    {
        forms = std::make_unique<FormsFixture>();
        CardTestData::AddEvents();
        QXData->currentSettings.simpleHJ = true;
        screen = std::make_unique<QWidget>();
        screen->resize(600, 800);
        dialog = new TieDialog(screen.get());
        // isVisible() is true only when the ancestors are visible too, so the screen has to be
        // shown before an open dialog can pass that check.
        screen->show();
    }
    void cleanup()
    {
        // The screen goes first and takes the dialog with it while the fixture still exists.
        screen.reset();
        forms.reset();
    }

    void opensForATieWithoutAttempts()
    {
        // The two cards at 1.45 name no attempt and tie for first. The 1.30 card has no equal, so
        // three rows give two edits.
        Rows rows = Build(QStringLiteral("High Jump"), { "12F|1.45", "12F|1.45", "12F|1.30" });
        const PlacingOutcome outcome = Placing::RecomputePlaces(rows.Pointers(), {}, Simple());
        int keypadClosed = 0;
        dialog->beforeOpening = [&keypadClosed] { ++keypadClosed; };

        QVERIFY(dialog->ShowTieDialog(outcome.tieList));
        QVERIFY(dialog->isVisible());
        QCOMPARE(keypadClosed, 1);
        QCOMPARE(dialog->BlockTitles(), QStringList { QStringLiteral("1st Place Tie:") });
        QCOMPARE(static_cast<int>(dialog->TieEdits().size()), 2);
        for (const auto& edit : dialog->TieEdits()) {
            QVERIFY(edit->attemptsHighlight->isVisibleTo(dialog));
            QVERIFY(!edit->overallLayout->isVisibleTo(dialog));
        }
        // Open already: a nested computation does not open it again.
        QVERIFY(!dialog->ShowTieDialog(outcome.tieList));
    }

    void staysClosedForFewerThanTwoOrCompleteInput()
    {
        // The number after the height is the attempt, so 1 and 2 already separate these equal
        // heights.
        Rows rows = Build(QStringLiteral("High Jump"), { "12F|1.45;1", "12F|1.45;2" });
        QVERIFY(!dialog->ShowTieDialog({ rows.cards[0].get() }));
        const PlacingOutcome outcome = Placing::RecomputePlaces(rows.Pointers(), {}, Simple());
        QVERIFY(!dialog->ShowTieDialog(outcome.tieList));
        QVERIFY(!dialog->isVisible());
    }

    void confirmWritesAttemptsAndOverallAndPlacesAgain()
    {
        Rows rows = Build(QStringLiteral("High Jump"), { "12F|1.45", "12F|1.45" });
        const auto pointers = rows.Pointers();
        PlacingOutcome outcome = Placing::RecomputePlaces(pointers, {}, Simple());
        int placings = 0;
        // Acts as the owner of the dialog: it places again and offers the new tie list. With the
        // answers stored, this nested ShowTieDialog must not open the dialog again.
        dialog->onConfirmed = [&] {
            ++placings;
            outcome = Placing::RecomputePlaces(pointers, {}, Simple());
            dialog->ShowTieDialog(outcome.tieList);
        };
        QVERIFY(dialog->ShowTieDialog(outcome.tieList));
        const auto& edits = dialog->TieEdits();
        QCOMPARE(edits[0]->resultRow, rows.cards[0].get());

        // Incomplete input: Confirm changes nothing.
        QTest::mouseClick(dialog->ConfirmButton(), Qt::LeftButton);
        QCOMPARE(placings, 0);
        QVERIFY(dialog->IsOpen());

        // The same attempt on both cards leaves them tied, so the overall order is now asked for.
        QTest::mouseClick(edits[0]->attempt2Radio, Qt::LeftButton);
        QTest::mouseClick(edits[1]->attempt2Radio, Qt::LeftButton);
        QVERIFY(edits[0]->overallLayout->isVisibleTo(dialog));
        QVERIFY(edits[1]->overallHighlight->isVisibleTo(dialog));
        QVERIFY(!edits[0]->attemptsHighlight->isVisibleTo(dialog));
        // One combo chosen and one open is still incomplete, so Confirm must not call onConfirmed.
        edits[0]->overallCombo->setCurrentIndex(2);
        QVERIFY(!dialog->TieInputComplete());
        QTest::mouseClick(dialog->ConfirmButton(), Qt::LeftButton);
        QCOMPARE(placings, 0);

        edits[1]->overallCombo->setCurrentIndex(1);
        QTest::mouseClick(dialog->ConfirmButton(), Qt::LeftButton);
        QCOMPARE(placings, 1);
        QVERIFY(!dialog->isVisible());
        // Slot 0 takes the attempt and slot 2 the overall order, each as text: 2 becomes 02.00.
        QCOMPARE(rows.cards[0]->result->fieldResult(0), QStringLiteral("02.00"));
        QCOMPARE(rows.cards[0]->result->fieldResult(2), QStringLiteral("02.00"));
        QCOMPARE(rows.cards[1]->result->fieldResult(2), QStringLiteral("01.00"));
        // The lower overall order wins: the cards chose 2 and 1, and get these places.
        QCOMPARE(rows.Places(), (QList<int> { 2, 1 }));
        QVERIFY(!outcome.tieNeedsInput);
    }

    void preselectsStoredChoicesAndSeparatesGroups()
    {
        Rows rows
            = Build(QStringLiteral("High Jump"), { "12F|1.45;3;1", "12F|1.45", "13M|1.45", "13M|1.45" });
        const PlacingOutcome outcome = Placing::RecomputePlaces(rows.Pointers(), {}, Simple());
        QVERIFY(dialog->ShowTieDialog(outcome.tieList));
        QCOMPARE(dialog->BlockTitles(), (QStringList { "1st Place Tie:", "1st Place Tie:" }));
        const auto& edits = dialog->TieEdits();
        QCOMPARE(static_cast<int>(edits.size()), 4);
        const auto first = std::find_if(
            edits.begin(), edits.end(), [&](const auto& e) { return e->resultRow == rows.cards[0].get(); });
        QVERIFY(first != edits.end());
        QVERIFY((*first)->attempt3Radio->isChecked());
        QCOMPARE((*first)->overallCombo->currentIndex(), 1);

        // Same attempt across groups asks for no overall order.
        for (const auto& edit : edits)
            if (edit->resultRow == rows.cards[2].get() || edit->resultRow == rows.cards[1].get())
                QTest::mouseClick(edit->attempt3Radio, Qt::LeftButton);
        // Card 2 is alone on attempt 3 in its group, as card 3 has chosen none.
        for (const auto& edit : edits)
            if (edit->resultRow == rows.cards[2].get())
                QVERIFY(!edit->overallLayout->isVisibleTo(dialog));
        // Card 1 now equals card 0 in height and attempt within one group, so this pair needs an
        // order.
        for (const auto& edit : edits)
            if (edit->resultRow == rows.cards[1].get())
                QVERIFY(edit->overallLayout->isVisibleTo(dialog));
    }
};

QTEST_MAIN(TieDialogTest)
#include "tst_tiedialog.moc"
