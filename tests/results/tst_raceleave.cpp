/*
 * Runs the results screen in Qt tests that enter marks, upload them and leave by Back. Before a
 * test, init builds the signed-in fixture, clears the recordings and puts lambdas into the hooks
 * of Race, so uploads and summaries end in the fields of this class instead of a server or another
 * form. A test then opens an event, works the screen through its handlers, and compares its
 * visible state with the stored results and the recordings. A test that needs a different outcome
 * replaces a hook after init and before the click that uses it.
 */
#include "model/DataForm.h"
#include "results/RaceForm.h"
#include "results/SaveData.h"
#include "tests/results/RaceScreenTestData.h"

#include <QListWidget>
#include <QtTest>

using namespace RaceScreenTestData;

// Uploading from the results screen and leaving it by Back.
class RaceLeaveTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FormsFixture> forms;
    // Counts calls of the upload hook, failed ones included, while recordsSent sums the records
    // that the hook from init receives.
    int uploads = 0;
    int recordsSent = 0;
    // The hook overwrites this list but appends to summaryAnimate, so the length of summaryAnimate
    // tells how often the summary was asked for.
    QList<std::shared_ptr<t_event_guids>> summaryEvents;
    QList<bool> summaryAnimate;
    QList<std::shared_ptr<t_result>> summaryResults;

    // Opens one final for girls of 12, the group the tests add as "12F" beforehand. "Shot Put"
    // gets the guid "e-Shot Put". An empty list means the screen was still busy after 20 seconds,
    // so callers check for that before going on.
    QList<std::shared_ptr<t_event_guids>> OpenScheduled(const QString& eventType)
    {
        auto event = std::make_shared<t_event_guids>();
        event->eventGuid = QStringLiteral("e-") + eventType;
        event->eventType = eventType;
        event->heatType = QStringLiteral("Final");
        event->age = QStringLiteral("12");
        event->gender = QStringLiteral("F");
        QXData->eventGuidList.Add(event);
        QXData->currentSettings.startNominated = true;
        Race->OpenForEvents({ event }, eventType, QStringLiteral("Final"), event->eventGuid,
            QXData->GetEvent(eventType), true);
        // Opening goes on after the call returns; qWaitFor keeps the event loop running until Busy
        // ends.
        if (!QTest::qWaitFor([] { return !Race->Busy(); }, 20000))
            return {};
        return { event };
    }

private Q_SLOTS:
    void init()
    {
        forms = SignedInScreen();
        uploads = 0;
        recordsSent = 0;
        summaryEvents.clear();
        summaryAnimate.clear();
        summaryResults.clear();
        // Reports no downloaded results for any event, so the tests work only with the marks they
        // enter.
        Race->sources.downloadEventResults = [](const QString&) { return false; };
        Race->reauthenticate = [] { return true; };
        // Stands in for the server. Setting uploaded on the source result, not on the record, is
        // what lets the screen and the stored file see afterwards that nothing is pending.
        Race->uploadResults = [this](SaveData::UploadBatch& batch) {
            ++uploads;
            recordsSent += static_cast<int>(batch.records.Count());
            for (const auto& entry : batch.records)
                entry.second->sourceResult->uploaded = true;
            return true;
        };
        // Adds one line per record, so the line count equals the size of the batch.
        Race->fillUploadStatus = [](QListWidget* list, const SaveData::UploadBatch& batch) {
            for (const auto& entry : batch.records)
                list->addItem(entry.second->memberNumber);
            return list->count();
        };
        Race->showEventsSummary = [this](const QList<std::shared_ptr<t_event_guids>>& events, bool animate) {
            summaryEvents = events;
            summaryAnimate << animate;
        };
        Race->showResultsSummary = [this](const RecordList<t_result>& results) {
            for (const auto& entry : results)
                summaryResults << entry.second;
        };
    }
    void cleanup()
    {
        Race->close();
        // Resetting here destroys the old fixture before init builds the next; the assignment in
        // init alone would build the new one first.
        forms.reset();
    }

    void backClosesKeypadAsCancelAndSaves_data()
    {
        // Column 3 of the keypad takes the comment and column 0 the first mark.
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("comment");
        QTest::addColumn<float>("value");
        // The comment is written while typing; a result only on OK, Next or Prev.
        QTest::newRow("comment kept") << 3 << "42"
                                      << "42" << 0.0f;
        QTest::newRow("typed result dropped") << 0 << "7.5"
                                              << "" << 0.0f;
    }
    // Gives m-1 a finished mark, then presses Back while the keypad is still open on m-0 with
    // typed text.
    void backClosesKeypadAsCancelAndSaves()
    {
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(QString, comment);
        QFETCH(float, value);
        AddMembers({ "12F", "12F" });
        const auto events = OpenScheduled(QStringLiteral("Shot Put"));
        QVERIFY(!events.isEmpty());
        Enter("m-1", 0, "9");
        Race->OpenKeypad(Row("m-0"), column);
        QTest::keyClicks(Race, typed);
        Race->ButtonBackClick();

        QVERIFY(!Race->KeypadOpen());
        QVERIFY(!Race->isVisible());
        // Compares shared pointers, so the summary must receive the very event object that was
        // opened.
        QCOMPARE(summaryEvents, events);
        // A single false means the summary was shown once and without animation.
        QCOMPARE(summaryAnimate, QList<bool> { false });
        const auto stored = Stored("Shot Put", "12", "F");
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored.value("m-0")->comments, comment);
        // This is the check that shows the 7.5 was dropped: m-1 with 9 would be first in either
        // case.
        QCOMPARE(stored.value("m-0")->fieldResultFloat(0), value);
        QCOMPARE(stored.value("m-1")->Place, 1);
    }

    void uploadImageShowsForPendingRows_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("shown");
        // An event, a change made to m-0, and whether the image shows afterwards. A DNF counts as
        // pending without any time, whereas a DNS hides a mark already entered.
        QTest::newRow("no result") << "Shot Put"
                                   << "" << false;
        QTest::newRow("new result") << "Shot Put"
                                    << "result" << true;
        QTest::newRow("uploaded result") << "Shot Put"
                                         << "uploaded" << false;
        QTest::newRow("result with DNS") << "Shot Put"
                                         << "dns" << false;
        QTest::newRow("DNF only") << "100m"
                                  << "dnf" << true;
    }
    void uploadImageShowsForPendingRows()
    {
        QFETCH(QString, event);
        QFETCH(QString, change);
        QFETCH(bool, shown);
        QVERIFY(OpenForMembers(AddMembers({ "12F", "12F" }), event));
        QVERIFY(!Race->UploadIconShown());
        // Refers to the card's own state, so later changes through it act on the row on screen.
        CardState& row = Row("m-0")->State();
        if (change == QLatin1String("dnf")) {
            // Enters the DNF through the keypad, as no time is typed in this case; the best result
            // stays 0.
            Race->OpenKeypad(Row("m-0"), 1);
            Race->ButtonNoClick();
            Race->ButtonFinishEditClick();
            QCOMPARE(row.Status(), QStringLiteral("DNF"));
            QCOMPARE(row.BestResultFloat(), 0.0f);
        } else if (!change.isEmpty()) {
            Enter("m-0", 0, "8.5");
        }
        if (change == QLatin1String("uploaded")) {
            row.result->uploaded = true;
            // The flag was changed directly on the result, so the places are recomputed before the
            // image is read again.
            Race->RecomputePlaces();
        } else if (change == QLatin1String("dns")) {
            row.SetStatus(QStringLiteral("DNS"));
            Race->RecomputePlaces();
        }
        QCOMPARE(Race->UploadIconShown(), shown);
    }

    void backUploadsFirstWithAutoUpload_data()
    {
        QTest::addColumn<bool>("autoUpload");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<int>("expectedUploads");
        // Back uploads only when the setting is on and something is pending; the other two rows
        // each lack one of these.
        QTest::newRow("on, pending") << true << true << 1;
        QTest::newRow("on, nothing pending") << true << false << 0;
        QTest::newRow("off, pending") << false << true << 0;
    }
    void backUploadsFirstWithAutoUpload()
    {
        QFETCH(bool, autoUpload);
        QFETCH(bool, pending);
        QFETCH(int, expectedUploads);
        QXData->currentSettings.autoUpload = autoUpload;
        AddMembers({ "12F", "12F" });
        QVERIFY(!OpenScheduled(QStringLiteral("Shot Put")).isEmpty());
        if (pending)
            Enter("m-0", 0, "8.5");
        Race->ButtonBackClick();
        QCOMPARE(uploads, expectedUploads);
        // The DNS row without a result is not sent.
        QCOMPARE(recordsSent, expectedUploads);
        // The hook sets this flag during Back, so finding it in the stored results shows that they
        // were saved after the upload.
        QCOMPARE(Stored("Shot Put", "12", "F").value("m-0")->uploaded, expectedUploads > 0);
        QVERIFY(!Race->isVisible());
    }

    void uploadShowsStatusAndSaves()
    {
        QVERIFY(OpenForMembers(AddMembers({ "12F", "12F" }), QStringLiteral("Shot Put")));
        Enter("m-0", 0, "8.5");
        Race->ButtonUploadClick();
        QCOMPARE(uploads, 1);
        QVERIFY(!Race->UploadIconShown());
        QVERIFY(Stored("Shot Put", "12", "F").value("m-0")->uploaded);
        QVERIFY(Race->UploadStatusShown());
        QCOMPARE(Race->UploadStatusList()->count(), 1);
        // The member number of m-0, written by the fillUploadStatus hook; m-1 has no mark and gets
        // no line.
        QCOMPARE(Race->UploadStatusList()->item(0)->text(), QStringLiteral("1000"));
        Race->LayoutSubUploadStatusCloseClick();
        QVERIFY(!Race->UploadStatusShown());
    }

    void rejectedSignInUploadsNothing()
    {
        // Overrides the hook from init. With the sign-in refused, the upload hook must not be
        // reached, the mark stays pending and no message appears.
        Race->reauthenticate = [] { return false; };
        QVERIFY(OpenForMembers(AddMembers({ "12F" }), QStringLiteral("Shot Put")));
        Enter("m-0", 0, "8.5");
        Race->ButtonUploadClick();
        QCOMPARE(uploads, 0);
        QVERIFY(Race->UploadIconShown());
        QVERIFY(!Race->UploadStatusShown());
        QVERIFY(forms->prompts.messages.isEmpty());
    }

    // The replaced hook returns false and marks nothing as uploaded, so the image stays, yet the
    // status list still opens.
    void failedUploadKeepsImage()
    {
        Race->uploadResults = [this](SaveData::UploadBatch&) {
            ++uploads;
            return false;
        };
        QVERIFY(OpenForMembers(AddMembers({ "12F" }), QStringLiteral("Shot Put")));
        Enter("m-0", 0, "8.5");
        Race->ButtonUploadClick();
        QCOMPARE(uploads, 1);
        QVERIFY(Race->UploadIconShown());
        QVERIFY(Race->UploadStatusShown());
    }

    // Opened from members instead of a scheduled event, the screen leaves through the results
    // summary, and the events summary is not called.
    void backFromHandPickedMembersPassesNominatedResults()
    {
        QVERIFY(OpenForMembers(AddMembers({ "12F", "12F", "12F" }), QStringLiteral("Shot Put")));
        Enter("m-0", 0, "8.5");
        TListBoxResults* gone = Row("m-2");
        // Clears the flag and calls the handler directly, which takes m-2 out without a simulated
        // drag.
        gone->State().result->nominated = false;
        Race->DenominateAfterSwipe(gone);
        Race->ButtonBackClick();
        QVERIFY(!Race->isVisible());
        QVERIFY(summaryEvents.isEmpty());
        QStringList members;
        for (const auto& result : summaryResults)
            members << result->memberGuid;
        // Being nominated decides who is passed on, not having a mark: m-1 has none and is still
        // in the list.
        QCOMPARE(members, QStringList({ "m-0", "m-1" }));
        // The summary holds its own copies; the cards went with the screen.
        QCOMPARE(summaryResults.first()->fieldResult(0), QStringLiteral("08.50"));
        QCOMPARE(summaryResults.first()->Place, 1);
    }
};

QTEST_MAIN(RaceLeaveTest)
#include "tst_raceleave.moc"
