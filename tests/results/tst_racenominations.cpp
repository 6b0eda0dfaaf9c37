/*
 * Moves athletes between the Nominated and Denominated tabs by simulated mouse, touch and key
 * input, and by calling timer handlers directly where a test needs to control the ticks. A typical
 * test opens the screen for some members, enters marks, moves rows, and then checks that cards,
 * list lines and stored results agree. Places are part of this: taking out a placed row moves the
 * others up, and putting it back ranks them again. Members get the guids m-0, m-1 and so on in the
 * order they are added, and the checks find rows by these.
 */
#include "model/DataForm.h"
#include "platform/Animation.h"
#include "results/RaceForm.h"
#include "service/UploadRecord.h"
#include "tests/results/RaceScreenTestData.h"

#include <QDir>
#include <QListWidget>
#include <QTabWidget>
#include <QtTest>

using namespace RaceScreenTestData;

// Taking athletes out of the Nominated tab and putting them back on the results screen: swipes, the cards'
// own button, the keypad's Denominate key, the Denominated lines under their tap lock, nominate all and the
// copy of the nominations to the day's files.
class RaceNominationsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FormsFixture> forms;

    // With startNominated off, the rows begin in the Denominated tab. Returns false if the screen
    // is still busy after 20 seconds.
    static bool OpenDenominated(const QList<std::shared_ptr<t_member_data>>& members)
    {
        QXData->currentSettings.startNominated = false;
        Race->OpenForMembers(members, QStringLiteral("Shot Put"), QStringLiteral("Final"));
        return QTest::qWaitFor([] { return !Race->Busy(); }, 20000);
    }
    // Gives null when no denominated card belongs to the guid, so the result can serve directly as
    // a check.
    static TListBoxResults* Denominated(const QString& guid)
    {
        for (TListBoxResults* card : Race->DenominatedRows())
            if (card->State().member->memberGuid == guid)
                return card;
        return nullptr;
    }
    // Positions are relative to the card. The stop halfway gives the card a movement to follow
    // instead of one jump: from x 80 to 260 it passes 170.
    static void Drag(QWidget* card, QPoint from, QPoint to)
    {
        QTest::mousePress(card, Qt::LeftButton, {}, from);
        QTest::mouseMove(card, (from + to) / 2);
        QTest::mouseMove(card, to);
        QTest::mouseRelease(card, Qt::LeftButton, {}, to);
    }
    // Taps a line of the Denominated list, either on its button or 20 pixels from the left edge at
    // the same height. The click goes to the viewport, which is where a Qt item view receives its
    // mouse events. The line must exist, because item() gives null past the end.
    static void TapLine(int line, bool onButton = true)
    {
        QListWidgetItem* item = Race->DenominatedView()->item(line);
        const QRect button = Race->LineButtonRect(item);
        const QPoint at = onButton ? button.center() : QPoint(20, button.center().y());
        QTest::mouseClick(Race->DenominatedView()->viewport(), Qt::LeftButton, {}, at);
    }
    // Index 0 is Nominated, 1 is Denominated, and 2 is the page shown while nominate all runs.
    static void ShowTab(int index) { Race->findChild<QTabWidget*>()->setCurrentIndex(index); }
    static QString NominationsFolder() { return QXFile->GetNominationsFolder(); }
    // Keeps file names with their bytes, so comparing two snapshots reveals added, removed and
    // changed files. The folder path has to end with a separator, as the name is appended
    // directly.
    static QMap<QString, QByteArray> FolderContent()
    {
        QMap<QString, QByteArray> content;
        for (const QString& name : QDir(NominationsFolder()).entryList(QDir::Files)) {
            QFile file(NominationsFolder() + name);
            if (file.open(QIODevice::ReadOnly))
                content.insert(name, file.readAll());
        }
        return content;
    }
    // Gives the nominated flag by member guid. An empty hash can mean either no list for the group
    // or a list without entries.
    static QHash<QString, bool> Saved(const QString& group)
    {
        QHash<QString, bool> flags;
        if (const auto list = QXFile->LoadNominations(group))
            for (const auto& [key, entry] : *list)
                flags.insert(entry->memberGuid, entry->nominated);
        return flags;
    }

private Q_SLOTS:
    void init() { forms = SignedInScreen(); }
    void cleanup()
    {
        // One test turns animations on; putting the scale back here works even when that test
        // stops early at a failed check.
        Animation::SetScale(0);
        Race->close();
        forms.reset();
    }

    void swipeTakesOutOnlyUnplacedRowsAndTheButtonAnyRow()
    {
        QVERIFY(OpenForMembers(AddMembers({ "12F", "12F" }), QStringLiteral("Shot Put")));
        Enter("m-0", 0, "8.5");
        TListBoxResults* placed = Row("m-0");
        QCOMPARE(placed->Place(), 1);

        // The same drag, 180 to the right and 5 down, is tried on both rows. Only the place
        // differs, so it must be what holds this one back.
        Drag(placed, QPoint(80, 40), QPoint(260, 45));
        QVERIFY(Race->NominatedRows().contains(placed));

        TListBoxResults* unplaced = Row("m-1");
        Drag(unplaced, QPoint(80, 40), QPoint(260, 45));
        QVERIFY(Race->DenominatedRows().contains(unplaced));
        QVERIFY(!Stored("Shot Put", "12", "F").value("m-1")->nominated);
        QCOMPARE(Race->TabText(1), QStringLiteral("Denominated (1)"));
        QCOMPARE(Race->DenominatedView()->count(), 1);

        // The card's own button ignores the place: the row goes out and its stored place falls
        // back to 0, although the mark was valid.
        QTest::mouseClick(placed, Qt::LeftButton, {}, placed->NominateRect().center().toPoint());
        QVERIFY(Race->DenominatedRows().contains(placed));
        const auto stored = Stored("Shot Put", "12", "F").value("m-0");
        QVERIFY(!stored->nominated);
        QCOMPARE(stored->Place, 0);
    }

    void fingerSwipeTakesOutAnUnplacedRow()
    {
        QVERIFY(OpenForMembers(AddMembers({ "12F", "12F" }), QStringLiteral("Shot Put")));
        TListBoxResults* row = Row("m-1");
        QPointingDevice* screen = QTest::createTouchDevice();
        // Each statement sends one touch event, because the temporary sequence commits when it is
        // destroyed at the end of the line. The points are mapped to Race, the widget that
        // receives the touch, and follow the path of the mouse drags.
        QTest::touchEvent(Race, screen).press(0, row->mapTo(Race, QPoint(80, 40)), Race);
        QTest::touchEvent(Race, screen).move(0, row->mapTo(Race, QPoint(170, 42)), Race);
        QTest::touchEvent(Race, screen).move(0, row->mapTo(Race, QPoint(260, 45)), Race);
        QTest::touchEvent(Race, screen).release(0, row->mapTo(Race, QPoint(260, 45)), Race);
        QVERIFY(Race->DenominatedRows().contains(row));
        QCOMPARE(Race->NominatedRows().size(), 1);
        delete screen;
    }

    // A short drag, a steep one and one to the left are no swipes.
    void dragsThatAreNoRightSwipeKeepTheRow_data()
    {
        QTest::addColumn<QPoint>("to");
        // From the start at (80, 40) these go 40 to the right, 120 to the right with 65 down, and
        // 70 to the left. The swipe accepted elsewhere goes 180 to the right with 5 down.
        QTest::newRow("short") << QPoint(120, 40);
        QTest::newRow("steep") << QPoint(200, 105);
        QTest::newRow("leftwards") << QPoint(10, 40);
    }
    void dragsThatAreNoRightSwipeKeepTheRow()
    {
        QFETCH(QPoint, to);
        QVERIFY(OpenForMembers(AddMembers({ "12F" }), QStringLiteral("Shot Put")));
        Drag(Row("m-0"), QPoint(80, 40), to);
        QCOMPARE(Race->NominatedRows().size(), 1);
    }

    // Starts with three lines. The first tap moves one athlete and sets the lock, and the second
    // is dropped, so one row is nominated.
    void lockLetsOneTapThroughUntilReleased()
    {
        QVERIFY(OpenDenominated(AddMembers({ "12F", "12F", "12F" })));
        ShowTab(1);
        QCOMPARE(Race->DenominatedView()->count(), 3);
        // The line shrinks for a while; the second tap of a double tap lands meanwhile.
        Animation::SetScale(1);
        TapLine(0);
        TapLine(0);
        QCOMPARE(Race->NominatedRows().size(), 1);
        QVERIFY(Race->ListViewLocked());

        // One run of the timer is not enough: the tap after it is still dropped, and only the
        // second run opens the lock.
        Race->TimerDisableDenominateLockTimer();
        TapLine(1);
        QCOMPARE(Race->NominatedRows().size(), 1);
        Race->TimerDisableDenominateLockTimer();
        QVERIFY(!Race->ListViewLocked());
        TapLine(1);
        QCOMPARE(Race->NominatedRows().size(), 2);
        // The lock ends with the second line's shrink.
        QVERIFY(QTest::qWaitFor([] { return !Race->ListViewLocked(); }, 20000));
        QCOMPARE(Race->DenominatedView()->count(), 1);
    }

    // A tap off the button moves nobody but still sets the lock, so the proper tap right after it
    // is lost. After two timer runs the same tap goes through.
    void tapBesideTheButtonOnlyLocks()
    {
        QVERIFY(OpenDenominated(AddMembers({ "12F", "12F" })));
        ShowTab(1);
        TapLine(0, false);
        QVERIFY(Race->ListViewLocked());
        TapLine(0);
        QCOMPARE(Race->NominatedRows().size(), 0);
        Race->TimerDisableDenominateLockTimer();
        Race->TimerDisableDenominateLockTimer();
        TapLine(0);
        QCOMPARE(Race->NominatedRows().size(), 1);
        QCOMPARE(Race->DenominatedView()->count(), 1);
    }

    void lineWithValidMarkPutBackIsPlacedAndUploadedWithItsPlace()
    {
        QVERIFY(OpenForMembers(AddMembers({ "12F", "12F" }), QStringLiteral("Shot Put")));
        Enter("m-0", 0, "8.5");
        Enter("m-1", 0, "9.5");
        TListBoxResults* best = Row("m-1");
        QTest::mouseClick(best, Qt::LeftButton, {}, best->NominateRect().center().toPoint());
        // With the 9.5 of m-1 out, the 8.5 of m-0 moves up to first place. Putting the line back
        // must reverse this, to 1 for m-1 and 2 for m-0.
        QCOMPARE(Row("m-0")->Place(), 1);
        ShowTab(1);
        TapLine(0);

        QCOMPARE(Row("m-1")->Place(), 1);
        const auto stored = Stored("Shot Put", "12", "F");
        QVERIFY(stored.value("m-1")->nominated);
        QCOMPARE(stored.value("m-1")->Place, 1);
        QCOMPARE(stored.value("m-0")->Place, 2);

        QHash<QString, QString> sent;
        Race->reauthenticate = [] { return true; };
        // Notes only the position each record carries, to show that the upload uses the places
        // worked out after the line was put back.
        Race->uploadResults = [&sent](SaveData::UploadBatch& batch) {
            for (const auto& [key, record] : batch.records)
                sent.insert(record->memberGuid, record->position);
            return true;
        };
        Race->fillUploadStatus = [](QListWidget*, const SaveData::UploadBatch&) { return 0; };
        Race->ButtonUploadClick();
        QCOMPARE(sent.value("m-1"), QStringLiteral("1"));
        QCOMPARE(sent.value("m-0"), QStringLiteral("2"));
    }

    // Prepares one valid mark and three ways of having none: m-2 gets a No on the keypad, m-3 a
    // value too small to count, and m-1 a DNF without a mark. Only m-0 may stay.
    void nominateAllOnNominatedTabTakesOutRowsWithoutValidResult()
    {
        QVERIFY(OpenForMembers(AddMembers({ "12F", "12F", "12F", "12F" }), QStringLiteral("Shot Put")));
        Enter("m-0", 0, "8.5");
        Race->OpenKeypad(Row("m-2"), 0);
        Race->ButtonNoClick();
        Race->ButtonFinishEditClick();
        // The keypad takes two decimals: kept as it reads, the value is no result.
        Enter("m-3", 0, "0.0005");
        QVERIFY(Race->ConfirmShown());
        // Such a small value needs confirming; accepting it makes sure m-3 is taken out with an
        // entry and not as an empty row.
        Race->ButtonConfirmEntryClick();
        Row("m-1")->State().SetStatus(QStringLiteral("DNF"));

        Race->ButtonNomAllClick();
        QVERIFY(Race->NominateAllRunning());
        // The screen switches to page 2 for the run and returns to the tab it was started from,
        // here 0.
        QCOMPARE(Race->findChild<QTabWidget*>()->currentIndex(), 2);
        QVERIFY(QTest::qWaitFor([] { return !Race->NominateAllRunning(); }, 20000));

        QCOMPARE(Race->NominatedRows().size(), 1);
        QVERIFY(Row("m-0"));
        QCOMPARE(Race->DenominatedRows().size(), 3);
        QCOMPARE(Race->findChild<QTabWidget*>()->currentIndex(), 0);
        const auto stored = Stored("Shot Put", "12", "F");
        for (const char* guid : { "m-1", "m-2", "m-3" })
            QVERIFY2(!stored.value(guid)->nominated, guid);
        QCOMPARE(stored.value("m-0")->Place, 1);
    }

    void nominateAllOnDenominatedTabSavesEachThenPlaces()
    {
        QVERIFY(OpenForMembers(AddMembers({ "12F", "12F", "12F" }), QStringLiteral("Shot Put")));
        Enter("m-0", 0, "8.5");
        Enter("m-2", 0, "9.5");
        for (const char* guid : { "m-0", "m-1", "m-2" }) {
            // The button is used because m-0 and m-2 have places, and a swipe would leave them
            // where they are.
            TListBoxResults* card = Row(guid);
            QTest::mouseClick(card, Qt::LeftButton, {}, card->NominateRect().center().toPoint());
        }
        ShowTab(1);
        QCOMPARE(Race->DenominatedView()->count(), 3);

        // One line per tick, and each reaches the file before the next moves.
        const auto nominatedInFile = [] {
            int count = 0;
            for (const auto& result : Stored("Shot Put", "12", "F"))
                count += result->nominated ? 1 : 0;
            return count;
        };
        Race->ButtonNomAllClick();
        // Calling the handler by hand allows a check after each tick: the file holds 1, 2, then 3
        // nominated. The run is still on after the third, and a fourth tick that finds no line
        // left ends it.
        for (int expected = 1; expected <= 3; ++expected) {
            Race->TimerNomAllTimer();
            QCOMPARE(nominatedInFile(), expected);
            QVERIFY(Race->NominateAllRunning());
        }
        Race->TimerNomAllTimer();
        QVERIFY(!Race->NominateAllRunning());

        QCOMPARE(Race->DenominatedRows().size(), 0);
        QCOMPARE(Race->DenominatedView()->count(), 0);
        QCOMPARE(Race->findChild<QTabWidget*>()->currentIndex(), 1);
        // The places follow the marks, not the order of return: 9.5 is first and 8.5 second, while
        // m-1 is nominated without a mark.
        QCOMPARE(Row("m-2")->Place(), 1);
        QCOMPARE(Row("m-0")->Place(), 2);
        const auto stored = Stored("Shot Put", "12", "F");
        QCOMPARE(stored.value("m-2")->Place, 1);
        QVERIFY(stored.value("m-1")->nominated);
    }

    void denominateKeyMovesKeypadOnFromWhereTheRowStood()
    {
        QVERIFY(OpenForMembers(AddMembers({ "12F", "12F", "12F" }), QStringLiteral("Shot Put")));
        Race->OpenKeypad(Row("m-1"), 0);
        // The 7 is not confirmed by OK. Denominate stores it all the same, as 07.00, unlike Back,
        // which drops an unconfirmed mark.
        QTest::keyClicks(Race, "7");
        Race->ButtonDenominateClick();

        QVERIFY(Race->KeypadOpen());
        // The keypad goes on to the row that followed m-1 and stays in the same column.
        QCOMPARE(Race->EditRow(), Row("m-2"));
        QCOMPARE(Race->EditColumn(), 0);
        // What was typed reaches the row taken out.
        const auto stored = Stored("Shot Put", "12", "F").value("m-1");
        QVERIFY(!stored->nominated);
        QCOMPARE(stored->fieldResult(0), QStringLiteral("07.00"));

        // From the last row the walk goes round to the first.
        Race->ButtonDenominateClick();
        QCOMPARE(Race->EditRow(), Row("m-0"));
    }

    void denominateKeyOnTheOnlyVisibleRowClosesTheKeypad()
    {
        QVERIFY(OpenForMembers(AddMembers({ "12F" }), QStringLiteral("Shot Put")));
        Race->OpenKeypad(Row("m-0"), 1);
        Race->ButtonDenominateClick();
        // With no row left to move to, the keypad closes, possibly only after events have run,
        // hence the wait.
        QVERIFY(QTest::qWaitFor([] { return !Race->KeypadOpen(); }, 2000));
        QCOMPARE(Race->DenominatedRows().size(), 1);
    }

    void copiedNominationsOpenTheSameAthletesElsewhere()
    {
        const auto members = AddMembers({ "12F", "12F", "12F", "13M" });
        // A girl of the group saved from another heat.
        TQXFile::NominationList earlier;
        auto other = std::make_shared<t_nomination>();
        other->memberGuid = QStringLiteral("other-heat");
        other->nominated = true;
        earlier.Add(other);
        // Saved before the screen opens, so the copy meets an existing 12F list and has to merge
        // into it instead of replacing it.
        QVERIFY(QXFile->SaveNominations(earlier, QStringLiteral("12F")));

        QVERIFY(OpenForMembers(members, QStringLiteral("Shot Put")));
        TListBoxResults* out = Row("m-1");
        QTest::mouseClick(out, Qt::LeftButton, {}, out->NominateRect().center().toPoint());
        // Queued before the click, since the question is asked and answered within it.
        forms->prompts.QueueAnswer(PromptButton::OK);
        Race->ImageNominateClick();
        QCOMPARE(forms->prompts.questions,
            QStringList({ QStringLiteral("Set all other event nominations the same as this event?") }));

        const auto girls = Saved("12F");
        // Three girls from this screen and the one saved earlier. The count matters for m-1:
        // value() also gives false for a missing guid, so only the size shows that she was saved
        // as not nominated.
        QCOMPARE(girls.size(), 4);
        QVERIFY(girls.value("m-0") && !girls.value("m-1") && girls.value("m-2"));
        QVERIFY(girls.value("other-heat"));
        QCOMPARE(Saved("13M"), (QHash<QString, bool> { { "m-3", true } }));

        Race->close();
        QVERIFY(OpenForMembers(members, QStringLiteral("Long Jump")));
        // The other event starts from the copied lists: m-0, m-2 and m-3 are nominated, and m-1 is
        // out although nobody touched her here.
        QCOMPARE(Race->NominatedRows().size(), 3);
        QVERIFY(Denominated("m-1"));
    }

    void cancelledCopyWritesNothing()
    {
        const auto members = AddMembers({ "12F", "13M" });
        TQXFile::NominationList earlier;
        auto entry = std::make_shared<t_nomination>();
        entry->memberGuid = QStringLiteral("m-0");
        entry->nominated = false;
        earlier.Add(entry);
        QVERIFY(QXFile->SaveNominations(earlier, QStringLiteral("12F")));
        // Taken before the screen opens, so the comparison at the end covers the opening as well
        // as the cancelled copy. A new list for 13M would show up as an extra file.
        const auto before = FolderContent();

        QVERIFY(OpenForMembers(members, QStringLiteral("Shot Put")));
        forms->prompts.QueueAnswer(PromptButton::Cancel);
        Race->ImageNominateClick();
        QCOMPARE(forms->prompts.questions.size(), 1);
        QCOMPARE(FolderContent(), before);
    }
};

QTEST_MAIN(RaceNominationsTest)
#include "tst_racenominations.moc"
