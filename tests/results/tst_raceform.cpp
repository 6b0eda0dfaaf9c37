/*
 * Exercises the results screen with twelve runners: building the cards into the two tabs, moving
 * the edit by key, the overlays, the lift of the page above the keypad, and saving and reopening.
 * init() makes a new fixture with two event types and members who match the scheduled events;
 * Open() then schedules an event, opens it and lets the event loop run until Busy() ends. Most
 * tests go on from there with keys or clicks sent to Race and read the state of a row or of the
 * screen. The download is a stub that notes the guid and delivers nothing.
 */
#include "model/DataForm.h"
#include "model/UtilitiesForm.h"
#include "results/CardList.h"
#include "results/ListBoxResults.h"
#include "results/RaceForm.h"
#include "results/SaveData.h"
#include "storage/FileForm.h"
#include "tests/support/FormsFixture.h"

#include <QListWidget>
#include <QPushButton>
#include <QtTest>

namespace {
// Open() appends the event type, so Shot Put gets "e-12fShot Put" and the events of different
// types keep separate guids.
const QString EventGuid = QStringLiteral("e-12f");

// Adds the kind of event that a scheduled one refers to by name. It must be in the store before
// Open(), which looks it up with GetEvent().
void AddEventType(const char* name, const char* uom, const char* category, const char* improvement)
{
    auto event = std::make_shared<t_event_data>();
    event->shortName = QLatin1String(name);
    event->unitOfMeasure = QLatin1String(uom);
    event->eventTypeCategory = QLatin1String(category);
    event->improvement = QLatin1String(improvement);
    QXData->eventList.Add(event);
}
} // namespace

// The test framework runs the slots on one object, so fields such as asked outlive a single test
// and are reset in init().
class RaceFormTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FormsFixture> forms;
    // Guids for which the screen asked for a download, in order, so a test can check both the guid
    // and the number of requests.
    QStringList asked;

    // Adds an event that fits the members of init(): age 12 and gender F on both sides. Its heat
    // stays "Final" whatever heat the screen is opened with, which the grouped heat test relies
    // on.
    std::shared_ptr<t_event_guids> AddScheduled(const QString& eventType, const QString& guid)
    {
        auto event = std::make_shared<t_event_guids>();
        event->eventGuid = guid;
        event->eventType = eventType;
        event->heatType = QStringLiteral("Final");
        event->age = QStringLiteral("12");
        event->gender = QStringLiteral("F");
        QXData->eventGuidList.Add(event);
        return event;
    }

    // Opens the event and returns when its cards are built, or fails after 20 seconds. With
    // nominated true the twelve members start on the first tab, otherwise on the second. Calling
    // it twice schedules a second event with the same guid, which is how the tests reopen a
    // screen.
    void Open(const QString& eventType, bool nominated, const QString& heat = QStringLiteral("Final"))
    {
        QXData->currentSettings.startNominated = nominated;
        const auto event = AddScheduled(eventType, EventGuid + eventType);
        Race->OpenForEvents({ event }, eventType, heat, event->eventGuid, QXData->GetEvent(eventType), true);
        // Waiting in the event loop lets the real load timer drive the build. A failure here
        // leaves this helper, not the test that called it.
        QVERIFY(QTest::qWaitFor([] { return !Race->Busy(); }, 20000));
    }

    TListBoxResults* Row(int i) const { return Race->NominatedList()->At(i); }

    static void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(Race, key, modifiers);
    }

    // Finds a button by its caption among the descendants of the screen and returns null when
    // there is none, so a changed caption shows up in the tests.
    static QPushButton* Button(const QString& text)
    {
        for (QPushButton* button : Race->findChildren<QPushButton*>())
            if (button->text() == text)
                return button;
        return nullptr;
    }

    // Where the row's bottom (at most a collapsed card's height of it) is on the screen.
    static int RowBottom(const TListBoxResults* row)
    {
        // Measured in the screen's coordinates, so both the lift of the page and the scrolling of
        // the list are included. For an expanded card the lower part is left out by the min().
        return row->mapTo(Race, QPoint(0, std::min(row->height(), TListBoxResults::CollapsedHeight))).y();
    }

private Q_SLOTS:
    void init()
    {
        forms = std::make_unique<FormsFixture>();
        QXData->currentSettings.current_user = QStringLiteral("official");
        QXData->currentSettings.current_date = FormsFixture::DefaultNow();
        // One event where more is better and one where less is. They also differ in the columns
        // and the foul key that the tests below expect.
        AddEventType("Shot Put", "m", "throwing", "Up");
        AddEventType("100m", "s", "running", "Down");
        for (int i = 0; i < 12; ++i) {
            auto member = std::make_shared<t_member_data>();
            member->memberGuid = QStringLiteral("m-%1").arg(i, 2, 10, QLatin1Char('0'));
            member->memberID = QString::number(1000 + i);
            member->firstname = QStringLiteral("Runner%1").arg(i);
            member->surname = QStringLiteral("Surname");
            member->ageGroup = QStringLiteral("12");
            member->gender = QStringLiteral("F");
            QXData->memberList.Add(member);
        }
        // The stub must be in place before the first opening. It can hold this, as the test object
        // outlives the single tests.
        asked.clear();
        Race->sources.downloadEventResults = [this](const QString& guid) {
            asked << guid;
            return false;
        };
        Race->resize(420, 800);
    }
    void cleanup()
    {
        Race->close();
        forms.reset();
    }

    void buildsOneCardPerEntrantIntoTheTabs_data()
    {
        QTest::addColumn<bool>("nominated");
        QTest::addColumn<QString>("nominatedTab");
        QTest::addColumn<QString>("denominatedTab");
        QTest::addColumn<int>("listItems");
        QTest::newRow("nominated") << true << "Nominated (12)"
                                   << "Denominated (0)" << 0;
        // Only the second tab is backed by a list with items, so its count is 12 here and 0 when
        // the runners start nominated.
        QTest::newRow("denominated") << false << "Nominated (0)"
                                     << "Denominated (12)" << 12;
    }
    void buildsOneCardPerEntrantIntoTheTabs()
    {
        QFETCH(bool, nominated);
        QFETCH(QString, nominatedTab);
        QFETCH(QString, denominatedTab);
        QFETCH(int, listItems);
        Open(QStringLiteral("Shot Put"), nominated);
        QCOMPARE(asked, QStringList { EventGuid + "Shot Put" });
        QCOMPARE(Race->TabText(0), nominatedTab);
        QCOMPARE(Race->TabText(1), denominatedTab);
        QCOMPARE(Race->DenominatedView()->count(), listItems);
        QCOMPARE(Race->Entrants().size(), size_t(12));
    }

    void skipsEntrantWithoutMember()
    {
        // Has the age and gender of the others but is not added to the member list, so the screen
        // finds no member for its guid.
        auto stray = std::make_shared<t_member_data>();
        stray->memberGuid = QStringLiteral("gone");
        stray->ageGroup = QStringLiteral("12");
        stray->gender = QStringLiteral("F");
        Race->OpenForMembers({ QXData->GetMember(QStringLiteral("m-00")), stray }, QStringLiteral("Shot Put"),
            QStringLiteral("Final"));
        QVERIFY(QTest::qWaitFor([] { return !Race->Busy(); }, 20000));
        // The stray stays among the entrants and merely gets no card: two entrants, one row.
        QCOMPARE(Race->Entrants().size(), size_t(2));
        QCOMPARE(Race->NominatedRows().size() + Race->DenominatedRows().size(), 1);
    }

    // An empty selection must still bring the build to its end; if Busy() stayed true, the wait
    // would time out.
    void openingWithoutEntrantsShowsEmptyList()
    {
        Race->OpenForMembers({}, QStringLiteral("Shot Put"), QStringLiteral("Final"));
        QVERIFY(QTest::qWaitFor([] { return !Race->Busy(); }, 20000));
        QCOMPARE(Race->TabText(0), QStringLiteral("Nominated (0)"));
        QCOMPARE(Race->NominatedList()->Count(), 0);
    }

    // The rows of a second opening are built while the list is hidden; shown again, the list must grow to
    // hold them all rather than stack them over each other in the first opening's height.
    void reopenedListHoldsEveryRowOneUnderAnother()
    {
        for (int opening = 0; opening < 2; ++opening)
            Open(QStringLiteral("Shot Put"), true);
        const CardList* list = Race->NominatedList();
        QCOMPARE(list->Count(), 12);
        // The layout reaches its final height some time after the build, so the test waits for it
        // before comparing positions.
        QVERIFY(
            QTest::qWaitFor([list] { return list->height() >= list->minimumSizeHint().height(); }, 20000));
        // QRect::bottom() is the last pixel inside the row: a row at 0 with height 60 ends at 59,
        // and the next must start at 60.
        for (int i = 1; i < list->Count(); ++i)
            QCOMPARE(Row(i)->y(), Row(i - 1)->geometry().bottom() + 1);
    }

    void currentCRLabel()
    {
        auto cr = std::make_shared<t_cr_data>();
        cr->recordStr = QStringLiteral("9.80m");
        // Set before the opening, as the label is expected to be right once the build is done.
        Race->currentCRs = { cr };
        Open(QStringLiteral("Shot Put"), true);
        QCOMPARE(Race->CRLabelText(), QStringLiteral("Current CR: 9.80m"));
    }

    void enterIsNextShiftTabIsPrevEscapeCancels()
    {
        Open(QStringLiteral("Shot Put"), true);
        // Follows one edit through the list: Return stores 8.5 as 08.50 and goes to row 1, Tab to
        // row 2, Shift+Tab back to row 1, and Up twice by way of row 0 round to row 11.
        Race->OpenKeypad(Row(0), 0);
        QVERIFY(Race->KeypadOpen());
        QTest::keyClicks(Race, QStringLiteral("8.5"));
        QCOMPARE(Race->EditText(), QStringLiteral("8.5"));
        Key(Qt::Key_Return);
        QCOMPARE(Row(0)->State().result->fieldResult(0), QStringLiteral("08.50"));
        QCOMPARE(Race->EditRow(), Row(1));
        QCOMPARE(Race->EditColumn(), 0);
        Key(Qt::Key_Tab);
        QCOMPARE(Race->EditRow(), Row(2));
        Key(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(Race->EditRow(), Row(1));
        Key(Qt::Key_Up);
        Key(Qt::Key_Up);
        QCOMPARE(Race->EditRow(), Row(11));
        QTest::keyClicks(Race, QStringLiteral("7"));
        Key(Qt::Key_Escape);
        QVERIFY(!Race->KeypadOpen());
        // Row 10 was not edited, so it shows what an untouched result looks like; after Escape row
        // 11 must match it, without the typed 7.
        QCOMPARE(Row(11)->State().result->fieldResult(0), Row(10)->State().result->fieldResult(0));
    }

    void leftRightStepOnlyThroughShownColumns()
    {
        Open(QStringLiteral("100m"), true);
        Race->OpenKeypad(Row(0), 1);
        // Column 1 is the first one shown for a running event and column 3 the last. Right skips
        // column 2, and at both ends the edit stays where it is instead of wrapping.
        Key(Qt::Key_Left);
        QCOMPARE(Race->EditColumn(), 1);
        Key(Qt::Key_Right);
        QCOMPARE(Race->EditColumn(), 3);
        Key(Qt::Key_Right);
        QCOMPARE(Race->EditColumn(), 3);
        QTest::keyClicks(Race, QStringLiteral("12345"));
        // The comment takes four characters, so the 5 is dropped. The text is in the row's state
        // while the edit is still open.
        QCOMPARE(Row(0)->State().Comment(), QStringLiteral("1234"));
        Key(Qt::Key_Left);
        QCOMPARE(Race->EditColumn(), 1);
    }

    void runningFoulKeyTogglesStatus()
    {
        Open(QStringLiteral("100m"), true);
        Race->OpenKeypad(Row(0), 1);
        // The key's caption names the status that the next press will set, so after DNF it reads
        // DSQ and after DSQ it reads DNF again.
        QCOMPARE(Race->FoulKeyText(), QStringLiteral("DNF"));
        Race->ButtonNoClick();
        QCOMPARE(Row(0)->State().Status(), QStringLiteral("DNF"));
        QCOMPARE(Race->StatusText(), QStringLiteral("Did Not Finish"));
        QCOMPARE(Race->FoulKeyText(), QStringLiteral("DSQ"));
        Race->ButtonNoClick();
        QCOMPARE(Row(0)->State().Status(), QStringLiteral("DSQ"));
        QCOMPARE(Race->FoulKeyText(), QStringLiteral("DNF"));
    }

    void confirmationOverlayAnswersThroughCallback_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("answer");
        QTest::newRow("enter confirms") << int(Qt::Key_Return) << true;
        QTest::newRow("escape cancels") << int(Qt::Key_Escape) << false;
    }
    void confirmationOverlayAnswersThroughCallback()
    {
        QFETCH(int, key);
        QFETCH(bool, answer);
        Race->show();
        std::vector<bool> answers;
        Race->ConfirmUnexpectedResult(
            true, QStringLiteral("Ava"), QStringLiteral("12.00"), [&](bool yes) { answers.push_back(yes); });
        QVERIFY(Race->ConfirmShown());
        Key(Qt::Key(key));
        QCOMPARE(answers, std::vector<bool> { answer });
        QVERIFY(!Race->ConfirmShown());
        // The same key once more, now with the question closed: the callback must not run a second
        // time.
        Key(Qt::Key(key));
        QCOMPARE(answers.size(), size_t(1));
    }

    void pageLiftsTheEditedRowAboveTheKeypad_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("lifted");
        QTest::newRow("first row stays") << 0 << false;
        QTest::newRow("row under the keypad") << 5 << true;
        QTest::newRow("last row, list scrolls too") << 11 << true;
    }
    void pageLiftsTheEditedRowAboveTheKeypad()
    {
        QFETCH(int, row);
        QFETCH(bool, lifted);
        Open(QStringLiteral("Shot Put"), true);
        // The keypad takes the lower half, rounded down. A height of 800 puts its top at 400, and
        // 801 would put it at 401.
        const int keypadTop = Race->height() - Race->height() / 2;
        Race->OpenKeypad(Row(row), 0);
        QCOMPARE(Race->PageLift() > 0, lifted);
        // A lifted row ends exactly on the keypad's edge, so the page moves no further than
        // needed. A row that stays has to end at or above that edge.
        if (lifted)
            QCOMPARE(RowBottom(Row(row)), keypadTop);
        else
            QVERIFY(RowBottom(Row(row)) <= keypadTop);
        Race->ButtonCancelEditClick();
        QCOMPARE(Race->PageLift(), 0);
        // With the lift gone, a row that needed it lies below the edge again. That shows the row's
        // place came from the lift; for the first row there is nothing to check.
        QVERIFY(RowBottom(Row(row)) > keypadTop || !lifted);
    }

    void nextWrapsTheLiftBackToTheFirstRow()
    {
        Open(QStringLiteral("Shot Put"), true);
        Race->OpenKeypad(Row(11), 0);
        QVERIFY(Race->PageLift() > 0);
        // Next on the last row goes to the first, which needs no lift. Both the lift and the
        // scroll position must go back, or the row would end up above the top of the screen.
        Race->ButtonNextClick();
        QCOMPARE(Race->EditRow(), Row(0));
        QCOMPARE(Race->PageLift(), 0);
        QVERIFY(Row(0)->mapTo(Race, QPoint(0, 0)).y() >= 0);
        QVERIFY(RowBottom(Row(0)) <= Race->height() / 2);
    }

    void hardwareBackKey_data()
    {
        QTest::addColumn<QString>("overlay");
        QTest::addColumn<bool>("leaves");
        QTest::newRow("nothing shown: Back") << "" << true;
        QTest::newRow("records overlay closes") << "records" << false;
        QTest::newRow("question is cancelled") << "question" << false;
        QTest::newRow("ignored during progress") << "progress" << false;
    }
    void hardwareBackKey()
    {
        QFETCH(QString, overlay);
        QFETCH(bool, leaves);
        auto cr = std::make_shared<t_cr_data>();
        cr->recordStr = QStringLiteral("9.80m");
        // Gives the records overlay something to show, and has to be set before the screen opens.
        Race->currentCRs = { cr };
        const bool building = overlay == QLatin1String("progress");
        // This branch opens the screen without waiting. Open() would return only after the build,
        // when the progress display is gone.
        if (building) {
            // Still collecting: the build timer has not ticked yet.
            const auto event = AddScheduled(QStringLiteral("Shot Put"), EventGuid);
            Race->OpenForEvents({ event }, event->eventType, event->heatType, EventGuid,
                QXData->GetEvent(event->eventType), true);
            QVERIFY(Race->ProgressShown());
        } else {
            Open(QStringLiteral("Shot Put"), true);
            QVERIFY(!Race->ProgressShown());
        }
        int summaries = 0;
        // Going back from the plain screen is expected to call this once and hide the screen. In
        // the other cases the count must stay 0 and the screen visible.
        Race->showEventsSummary = [&](const QList<std::shared_ptr<t_event_guids>>&, bool) { ++summaries; };
        std::vector<bool> answers;
        if (overlay == QLatin1String("records")) {
            Race->LabelCRClick();
            QVERIFY(Race->CRsShown());
        }
        if (overlay == QLatin1String("question"))
            Race->ConfirmUnexpectedResult(false, QStringLiteral("Ava"), QStringLiteral("1.00"),
                [&](bool yes) { answers.push_back(yes); });

        Key(Qt::Key_Back);
        QCOMPARE(summaries, leaves ? 1 : 0);
        QCOMPARE(Race->isVisible(), !leaves);
        QVERIFY(!Race->CRsShown());
        QVERIFY(!Race->ConfirmShown());
        // Back answers the question with no, exactly once; in the other cases nothing may be
        // answered.
        QCOMPARE(answers,
            overlay == QLatin1String("question") ? std::vector<bool> { false } : std::vector<bool> {});
        // The callback refers to a local counter, so it is taken off the screen before that
        // counter goes out of scope.
        Race->showEventsSummary = nullptr;
        // The build was only started above; it is finished here so that cleanup() does not close
        // the screen halfway through.
        if (building)
            QVERIFY(QTest::qWaitFor([] { return !Race->Busy(); }, 20000));
    }

    void pressedKeysTurnWhiteOnReleaseAnywhere()
    {
        Open(QStringLiteral("Shot Put"), true);
        Race->OpenKeypad(Row(0), 0);
        QPushButton* seven = Button(QStringLiteral("7"));
        QVERIFY(seven);
        QTest::mousePress(seven, Qt::LeftButton);
        QVERIFY(seven->property("lit").toBool());
        // Dragged off the key: released elsewhere, nothing typed, the key white again.
        QTest::mouseRelease(Race, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!seven->property("lit").toBool());
        QTest::mouseClick(seven, Qt::LeftButton);
        QVERIFY(!seven->property("lit").toBool());
        // A single 7 shows that the earlier press, dragged off the key, typed nothing; otherwise
        // the text would be 77.
        QCOMPARE(Race->EditText(), QStringLiteral("7"));
    }

    void expandBarOnlyOnNominatedTab()
    {
        Open(QStringLiteral("Shot Put"), true);
        QWidget* bar = Button(QStringLiteral("Expand all"))->parentWidget();
        // isHidden() reports whether the widget itself was hidden, so the result does not depend
        // on its parents being shown.
        QVERIFY(!bar->isHidden());
        // Taller than the tablet design's 30: a finger's 44.
        QCOMPARE(bar->height(), 44);
        Race->TabControlChange(1);
        QVERIFY(bar->isHidden());
        Race->TabControlChange(0);
        QVERIFY(!bar->isHidden());
        QCOMPARE(bar->maximumHeight(), 44);
    }

    void groupedNewEntrantSurvivesSaveAndReload()
    {
        // The heat passed in joins two names, while the scheduled event is for "Final" alone. The
        // new result must take the event's own heat.
        Open(QStringLiteral("Shot Put"), true, QStringLiteral("Final, Heat B"));
        TListBoxResults* row = Row(3);
        QCOMPARE(row->State().result->heattype, QStringLiteral("Final"));
        Race->OpenKeypad(row, 0);
        QTest::keyClicks(Race, QStringLiteral("6.25"));
        Race->ButtonFinishEditClick();

        // The pointers lead into the cards, so they are good only until the screen is opened again
        // further down.
        std::vector<CardState*> nominated;
        for (TListBoxResults* card : Race->NominatedRows())
            nominated.push_back(&card->State());
        for (const SaveGroup& group : SaveData::BuildSaveGroups(nominated, {})) {
            TQXFile::ResultList list;
            // The groups hold plain pointers to results that belong to the rows. The list needs
            // shared pointers, so it gets copies; wrapping the plain pointer would delete the
            // result twice.
            for (const t_result* r : group.results)
                list.Add(std::make_shared<t_result>(*r));
            QVERIFY(QXFile->SaveEventResults(
                group.eventType, group.heattype, group.ageGroup, group.gender, &list));
        }

        // The file of the scheduled event's own heat holds it, so the service upload can match it.
        QVERIFY(QXFile->HasEventResultsFor(EventGuid + "Shot Put"));
        // The download delivers nothing, so the value has to come back from the saved file.
        Open(QStringLiteral("Shot Put"), true, QStringLiteral("Final, Heat B"));
        QCOMPARE(Row(3)->State().result->fieldResult(0), QStringLiteral("06.25"));
    }

    // Not a check: a picture to look at, written when ARDENTA_SCREENSHOT names a file.
    void screenshot()
    {
        const QString path = qEnvironmentVariable("ARDENTA_SCREENSHOT");
        if (path.isEmpty())
            QSKIP("ARDENTA_SCREENSHOT not set");
        Race->LabelTitle->setText(QStringLiteral("Shot Put - Final"));
        Open(QStringLiteral("Shot Put"), true);
        // A row under the keypad, so that the picture shows the page lifted.
        Race->OpenKeypad(Row(4), 1);
        QTest::keyClicks(Race, QStringLiteral("12.3"));
        QVERIFY(Race->grab().save(path));
    }
};

QTEST_MAIN(RaceFormTest)
#include "tst_raceform.moc"
