/*
 * Plays a high jump on the results screen with three athletes, m-0, m-1 and m-2. A height is
 * chosen in the selector and joins the heights bar, taps on a card set the attempts at the height
 * selected in the bar, and places, counts, stored marks and upload flags are checked from there.
 * The screen must be opened and a first height confirmed before attempts can be tapped, which
 * RunThreeHeights() does for the tests that need a finished contest. Screen, bar and selector are
 * shared, so the tests reach them through small helpers.
 */
#include "model/DataForm.h"
#include "results/HeightSelector.h"
#include "results/HeightsBar.h"
#include "results/ListBoxHeights.h"
#include "results/RaceForm.h"
#include "tests/results/RaceScreenTestData.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace RaceScreenTestData;

// A high jump with attempts run on the results screen: the heights bar, the selector and the cards at the
// current height.
class RaceHeightsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FormsFixture> forms;
    // Made anew with the fixture in init() and kept so that a test can open the same three
    // athletes a second time.
    QList<std::shared_ptr<t_member_data>> members;

    static HeightSelector* Selector() { return Race->HeightSelectorWidget(); }
    static HeightList* Bar() { return Race->HeightsBarWidget()->List(); }
    // Looks the card up by guid at each call, so the tests hold on to no card when they open the
    // screen again.
    static CardState& State(const QString& guid) { return Row(guid)->State(); }

    // Drags the selector's pointer to the height and confirms it.
    static void Choose(double height)
    {
        QVERIFY(Selector()->Shown());
        Selector()->LayoutTrackBarMouseDown(Selector()->Scale().YOfValue(height));
        Selector()->LayoutTrackBarMouseUp();
        Selector()->ButtonConfirmClick();
        QVERIFY(QTest::qWaitFor([] { return !Race->Busy() && !Selector()->isVisible(); }, 20000));
    }

    // Works once there is a first height; that one is asked for by the opening itself and goes
    // straight to Choose().
    static void AddHeight(double height)
    {
        Race->HeightsBarWidget()->AddButton()->click();
        Choose(height);
    }

    // Each number is one tap on that attempt, and repeated taps move its mark on: not yet jumped,
    // tick, cross, pass, then not yet jumped again. So { 0, 0, 1 } leaves a cross on the first
    // attempt and a tick on the second.
    static void Tap(const QString& guid, const QList<int>& attempts)
    {
        for (int k : attempts)
            State(guid).AttemptClick(k);
    }

    // Reads the three attempts at one height as stored: -1 not yet jumped, 1 tick, 2 cross, 3
    // pass.
    static QList<int> Codes(const t_result& result, int h)
    {
        return { result.hjResultInt(h, 0), result.hjResultInt(h, 1), result.hjResultInt(h, 2) };
    }

    // One text per height, such as "1.25m 1 of 3": the height, then how many of the athletes still
    // in have cleared or passed it.
    static QStringList BarTexts()
    {
        QStringList texts;
        for (int i = 0; i < Bar()->Count(); ++i)
            texts << Bar()->At(i)->HeightLabel()->text() + QLatin1Char(' ')
                    + Bar()->At(i)->CountLabel()->text();
        return texts;
    }

    bool Open() { return OpenForMembers(members, QStringLiteral("High Jump")); }

    // Three girls at 1.20, 1.25 and 1.30: m-1 wins, m-0 goes out at 1.25, m-2 passes 1.20 and goes out.
    void RunThreeHeights()
    {
        QVERIFY(Open());
        Choose(1.20);
        // One tap is a clearance for m-0, m-1 fails once and then clears, and three taps make a
        // pass for m-2.
        Tap("m-0", { 0 });
        Tap("m-1", { 0, 0, 1 });
        Tap("m-2", { 0, 0, 0 });
        AddHeight(1.25);
        // Two taps on each of the three attempts give three crosses, which puts m-0 and m-2 out
        // and leaves m-1 alone for 1.30.
        Tap("m-0", { 0, 0, 1, 1, 2, 2 });
        Tap("m-1", { 0 });
        Tap("m-2", { 0, 0, 1, 1, 2, 2 });
        AddHeight(1.30);
    }

private Q_SLOTS:
    void init()
    {
        forms = SignedInScreen();
        members = AddMembers({ "12F", "12F", "12F" });
    }
    void cleanup()
    {
        Race->close();
        forms.reset();
    }

    void firstHeightMustBeConfirmed()
    {
        QVERIFY(Open());
        QVERIFY(Selector()->Shown());
        // Without a height there is nothing to record attempts at, so the first selector offers no
        // way out but to confirm.
        QVERIFY(!Selector()->CancelShown());
        QCOMPARE(Selector()->Title(), QStringLiteral("Enter new height for attempt #1"));
        QCOMPARE(Selector()->MinText(), QStringLiteral("Minimum: 0.40m"));
        QCOMPARE(Selector()->MaxText(), QStringLiteral("Maximum: 3.00m"));
        QCOMPARE(Selector()->ValueText(), QStringLiteral("0.40m"));
        QCOMPARE(Bar()->Count(), 0);

        Choose(1.20);
        QCOMPARE(BarTexts(), QStringList { "1.20m 0 of 3" });
        QVERIFY(Race->HeightsBarWidget()->Shown());
        QVERIFY(Bar()->At(0)->Highlighted());
        QCOMPARE(State("m-0").HJHeight(0), QStringLiteral("1.20"));
        // Later openings of the selector can be cancelled again.
        Race->HeightsBarWidget()->AddButton()->click();
        QVERIFY(Selector()->CancelShown());
        QCOMPARE(Selector()->Title(), QStringLiteral("Enter new height for attempt #2"));
        // The lower limit has moved from 0.40 to the height already in the bar, which keeps the
        // heights in rising order.
        QCOMPARE(Selector()->MinText(), QStringLiteral("Minimum: 1.20m"));
    }

    void highJumpRunsToAWinnerAndReopens()
    {
        RunThreeHeights();
        // At 1.20 two clearances and a pass count as 3 of 3; at 1.25 only m-1 gets over; at 1.30
        // only m-1 is left to jump.
        QCOMPARE(BarTexts(), (QStringList { "1.20m 3 of 3", "1.25m 1 of 3", "1.30m 0 of 1" }));
        QCOMPARE(Bar()->ItemIndex(), 2);
        QVERIFY(Bar()->At(2)->Highlighted() && !Bar()->At(0)->Highlighted());
        QVERIFY(Row("m-0")->isHidden());
        QVERIFY(Row("m-2")->isHidden());
        QVERIFY(Row("m-1")->isVisible());
        // m-1 wins with 1.25 and m-0 follows with 1.20. m-2 passed 1.20 and failed 1.25, so it has
        // no cleared height and place 0.
        QCOMPARE(State("m-1").Place(), 1);
        QCOMPARE(State("m-0").Place(), 2);
        QCOMPARE(State("m-2").Place(), 0);
        QCOMPARE(State("m-1").Status(), QStringLiteral("OK"));

        // A lower height shows the athletes who failed a later one again.
        QTest::mouseClick(Bar()->At(0), Qt::LeftButton);
        QCOMPARE(Bar()->ItemIndex(), 0);
        QVERIFY(Row("m-0")->isVisible());
        QVERIFY(Row("m-2")->isVisible());
        QCOMPARE(State("m-1").HJTag(1), 1);

        // Opening again rebuilds the screen from what was saved. As heights exist now, the
        // selector must not ask for a first one.
        QVERIFY(Open());
        QVERIFY(!Selector()->Shown());
        QVERIFY(Race->HeightsBarWidget()->Shown());
        QCOMPARE(BarTexts(), (QStringList { "1.20m 3 of 3", "1.25m 1 of 3", "1.30m 0 of 1" }));
        QCOMPARE(Codes(*State("m-1").result, 0), (QList<int> { 2, 1, -1 }));
        QCOMPARE(Codes(*State("m-1").result, 1), (QList<int> { 1, -1, -1 }));
        QCOMPARE(Codes(*State("m-0").result, 1), (QList<int> { 2, 2, 2 }));
        QCOMPARE(Codes(*State("m-2").result, 0), (QList<int> { 3, -1, -1 }));
        QCOMPARE(State("m-1").Place(), 1);
    }

    void correctingTheFirstHeightKeepsLaterMarksInTheFile()
    {
        RunThreeHeights();
        // Adds a tick at 1.30, so that there are marks at both later heights which the correction
        // could lose.
        Tap("m-1", { 0 });
        QTest::mouseClick(Bar()->At(0), Qt::LeftButton);
        // m-1's cross at 1.20 becomes a tick by way of pass and "not yet jumped".
        Tap("m-1", { 0, 0, 0 });
        // The tick on the second attempt is gone as well, since the first attempt now clears the
        // height.
        QCOMPARE(Codes(*State("m-1").result, 0), (QList<int> { 1, -1, -1 }));
        const auto stored = Stored("High Jump", "12", "F");
        const auto& m1 = *stored.value("m-1");
        // Read from the file: the two later heights must still be there with their marks, although
        // the change was made at the first.
        QCOMPARE(m1.hjCount(), 3);
        QCOMPARE(Codes(m1, 0), (QList<int> { 1, -1, -1 }));
        QCOMPARE(Codes(m1, 1), (QList<int> { 1, -1, -1 }));
        QCOMPARE(Codes(m1, 2), (QList<int> { 1, -1, -1 }));
        QCOMPARE(m1.hjHeight(2), QStringLiteral("1.30"));
    }

    void heightChangesKeepUploadMarks()
    {
        RunThreeHeights();
        // Sets the flags by hand, as if the results had been sent, so that a flag found cleared
        // later was cleared by the step in between.
        for (TListBoxResults* card : Race->NominatedRows())
            card->State().result->uploaded = true;
        AddHeight(1.33);
        // Selects 1.25 first, so the height edited next is not the one the cards are showing.
        QTest::mouseClick(Bar()->At(1), Qt::LeftButton);
        Bar()->At(3)->EditButtonClick(Bar()->At(3));
        QCOMPARE(Selector()->Title(), QStringLiteral("Edit height for attempt #4"));
        Choose(1.35);
        QCOMPARE(Bar()->At(3)->hjHeight(), 1.35f);
        // No one has jumped at the fourth height, so moving it from 1.33 to 1.35 changes no result
        // and must not cause another upload.
        for (TListBoxResults* card : Race->NominatedRows())
            QVERIFY2(card->State().result->uploaded, qPrintable(card->State().member->memberGuid));

        // Moving the height that m-0 cleared moves m-0's best: only m-0 is sent again.
        Bar()->At(0)->EditButtonClick(Bar()->At(0));
        Choose(1.22);
        QVERIFY(!State("m-0").result->uploaded);
        QVERIFY(State("m-1").result->uploaded);
        QVERIFY(State("m-2").result->uploaded);

        // A tap that changes a clearance marks that athlete only.
        QTest::mouseClick(Bar()->At(1), Qt::LeftButton);
        // Turns m-1's tick at 1.25 into a cross, which takes the clearance away.
        Tap("m-1", { 0 });
        QVERIFY(!State("m-1").result->uploaded);
        QVERIFY(State("m-2").result->uploaded);
    }

    void editLimitsAndTheEditToggle()
    {
        RunThreeHeights();
        Race->HeightsBarWidget()->EditToggle()->click();
        for (int i = 0; i < Bar()->Count(); ++i)
            QVERIFY(Bar()->At(i)->Editing());
        Bar()->At(1)->EditButton()->click();
        QCOMPARE(Selector()->Title(), QStringLiteral("Edit height for attempt #2"));
        // A height can move only between its neighbours: 1.25 stays within 1.20 and 1.30, so the
        // order in the bar cannot change.
        QCOMPARE(Selector()->MinText(), QStringLiteral("Minimum: 1.20m"));
        QCOMPARE(Selector()->MaxText(), QStringLiteral("Maximum: 1.30m"));
        QCOMPARE(Selector()->ValueText(), QStringLiteral("1.25m"));
        Selector()->ButtonCancelClick();
        QVERIFY(QTest::qWaitFor([] { return Selector()->isHidden(); }, 20000));
        QCOMPARE(Bar()->At(1)->hjHeight(), 1.25f);
        Race->HeightsBarWidget()->EditToggle()->click();
        QVERIFY(!Bar()->At(0)->Editing());
    }

    void topLimitFollowsTheCentreRecords()
    {
        // The records are set before the opening. With 1.50 as the higher of the two the scale
        // ends at 1.80 instead of the 3.00 it has without records.
        for (const char* value : { "1.45", "1.50" }) {
            auto cr = std::make_shared<t_cr_data>();
            cr->record = QLatin1String(value);
            Race->currentCRs << cr;
        }
        QVERIFY(Open());
        QCOMPARE(Selector()->MaxText(), QStringLiteral("Maximum: 1.80m"));
        Choose(1.80);
        // The bar has reached the top: the next height may still go higher.
        Race->HeightsBarWidget()->AddButton()->click();
        QCOMPARE(Selector()->MinText(), QStringLiteral("Minimum: 1.80m"));
        QCOMPARE(Selector()->MaxText(), QStringLiteral("Maximum: 3.00m"));
        // Empties the list again so that the records do not narrow the range in a later test.
        Race->currentCRs.clear();
    }

    void fineTuneHeldRepeatsAndStopsAtTheTop()
    {
        QVERIFY(Open());
        HeightSelector* selector = Selector();
        QPushButton* up = selector->FineTuneButton(0);
        QTest::mousePress(up, Qt::LeftButton);
        // The press itself makes the first step, from 0.40 to 0.50, before the timer has fired.
        QCOMPARE(selector->ValueText(), QStringLiteral("0.50m"));
        QVERIFY(selector->FineTuneTimer()->isActive());
        QCOMPARE(selector->FineTuneTimer()->interval(), 500);
        // The handler is called directly, without waiting for real time. Four more steps of 0.10
        // lead from 0.50 to 0.90, and by then the repeat has sped up from 500 to 100 ms.
        for (int i = 0; i < 4; ++i)
            selector->TimerFineTuneTimer();
        QCOMPARE(selector->FineTuneTimer()->interval(), 100);
        QCOMPARE(selector->ValueText(), QStringLiteral("0.90m"));
        // Ends because the timer stops itself at the upper limit, 2.10 above the 0.90 reached so
        // far.
        while (selector->FineTuneTimer()->isActive())
            selector->TimerFineTuneTimer();
        QCOMPARE(selector->ValueText(), QStringLiteral("3.00m"));
        QTest::mouseRelease(up, Qt::LeftButton);
        QVERIFY(!selector->Repeating());

        // A short press on the opposite button makes one step down, from 3.00 to 2.90, and the
        // release must stop the timer before it repeats.
        QTest::mousePress(selector->FineTuneButton(3), Qt::LeftButton);
        QTest::mouseRelease(selector->FineTuneButton(3), Qt::LeftButton);
        QVERIFY(!selector->FineTuneTimer()->isActive());
        QCOMPARE(selector->ValueText(), QStringLiteral("2.90m"));

        // Where the scale does not follow the pointer, a drag changes nothing.
        selector->draggable = false;
        selector->LayoutTrackBarMouseDown(selector->Scale().YOfValue(1.0));
        QCOMPARE(selector->ValueText(), QStringLiteral("2.90m"));
    }

    // Not a check: the attempt marks of cards at a height, collapsed and opened, and a badge at rest, at
    // both sizes; written when ARDENTA_SCREENSHOTS names a folder.
    void screenshotsOfTheAttemptMarks()
    {
        const QString folder = qEnvironmentVariable("ARDENTA_SCREENSHOTS");
        if (folder.isEmpty())
            QSKIP("ARDENTA_SCREENSHOTS not set");
        CardTestData::AddPB(QStringLiteral("High Jump"), QStringLiteral("1.10"), QStringLiteral("m-1"));
        QVERIFY(Open());
        Choose(1.20);
        // Leaves a cross on m-0, a tick on m-1 and no mark on m-2, so the pictures show different
        // states side by side. m-0 also stays collapsed while the other two are opened.
        Tap("m-0", { 0, 0 });
        Tap("m-1", { 0 });
        Row("m-1")->SetExpanded(true, false);
        Row("m-2")->SetExpanded(true, false);
        for (const QSize size : { QSize(420, 800), QSize(1000, 740) }) {
            Race->resize(size);
            Race->show();
            // The window must really be on the screen before it is grabbed.
            QVERIFY(QTest::qWaitForWindowExposed(Race));
            QVERIFY(Race->grab().save(
                QStringLiteral("%1/%2x%3-attempts.png").arg(folder).arg(size.width()).arg(size.height())));
        }
    }

    // Not a check of behaviour: the pictures of the heights bar, cards at a height and the selector.
    void screenshots()
    {
        const QString dir = qEnvironmentVariable("ARDENTA_HEIGHTS_SHOTS");
        if (dir.isEmpty())
            QSKIP("set ARDENTA_HEIGHTS_SHOTS to a folder to grab the screens");
        RunThreeHeights();
        // At 1.25 the cards have the most to show: three crosses for m-0 and m-2 and a tick for
        // m-1.
        QTest::mouseClick(Bar()->At(1), Qt::LeftButton);
        for (TListBoxResults* card : Race->NominatedRows())
            card->SetExpanded(true, false);
        Race->show();
        QVERIFY(QTest::qWaitForWindowExposed(Race));
        QVERIFY(Race->grab().save(dir + QStringLiteral("/heights-bar.png")));
        Race->HeightsBarWidget()->EditToggle()->click();
        Bar()->At(1)->EditButton()->click();
        QVERIFY(QTest::qWaitFor([] { return Selector()->Shown(); }, 20000));
        QVERIFY(Race->grab().save(dir + QStringLiteral("/selector.png")));
        // Resized while the selector is still open; the compact picture is taken only after it has
        // gone, or it would cover the bar.
        Race->resize(420, 700);
        Selector()->ButtonCancelClick();
        QVERIFY(QTest::qWaitFor([] { return Selector()->isHidden(); }, 20000));
        QVERIFY(Race->grab().save(dir + QStringLiteral("/heights-bar-compact.png")));
    }
};

QTEST_MAIN(RaceHeightsTest)
#include "tst_raceheights.moc"
