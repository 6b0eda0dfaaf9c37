/*
 * Drives the manual results form through real key presses, clicks and focus changes, then checks
 * what reaches the screen, the heat's file, the summary, the audit log and the upload hooks. A
 * fresh fixture, store and form are built before each test, and the form's callbacks are replaced
 * by lambdas that record into members of the test class. Most tests open an event, type rows
 * through the shared helpers and leave by Back or by closing the window. Leaving an edit is what
 * settles its digits, so the order of focus changes is part of what is tested. Steps that depend
 * on the event loop are waited for with a limit of 20 seconds.
 */
#include "manual/FixedShapeEdit.h"
#include "manual/RaceManualForm.h"
#include "platform/Animation.h"
#include "platform/Clock.h"
#include "platform/VirtualKeyboard.h"
#include "service/ui/UploadStatusList.h"
#include "storage/AuditLog.h"
#include "tests/manual/ManualRowTestData.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/FormsFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

using namespace ManualRowTestData;

class RaceManualTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FormsFixture> forms;
    // Declared after the fixture, so that even without cleanup() the form would be destroyed
    // before it.
    std::unique_ptr<TRaceManual> race;
    // Holds the list from the latest showManualSummary call and stays empty while no summary has
    // been shown, which lets tests tell the two ways of leaving apart.
    std::vector<std::shared_ptr<TResultManual>> summary;
    int summaries = 0;
    int quits = 0;
    // Read by the form through a callback at the moment it asks, so a test can change it after
    // init() and before closing the window.
    bool eventsVisible = true;

    // Waits until the window is exposed, because focus and key events need a window that is really
    // on screen. A failed QVERIFY in a helper returns from the helper alone, and the calling test
    // goes on with its next line.
    void Open(const QString& event)
    {
        race->OpenManual(Event(event), Heat);
        QVERIFY(QTest::qWaitForWindowExposed(race.get()));
    }

    // Focus may arrive only after the window system has activated the window, so the helper runs
    // the event loop until the edit has it. Moving the focus here also makes the edit that had it
    // before finish its value.
    static void Focus(QWidget* edit)
    {
        edit->setFocus(Qt::OtherFocusReason);
        QVERIFY(QTest::qWaitFor([edit] { return edit->hasFocus(); }, 20000));
    }

    // Names the member in the blank row and types the results into its edits; the focus stays in the
    // last edit typed into.
    void TypeRow(const QString& member, const QStringList& results)
    {
        // Fetched once, before typing: the first character in the ID edit appends another blank
        // row, and BlankRow() would then return that one instead of the row being filled.
        TListBoxManual* row = race->BlankRow();
        Focus(row->EditID());
        QTest::keyClicks(row->EditID(), member);
        // The position in the list is the index of the result edit. An empty list leaves the focus
        // in the ID edit.
        for (int i = 0; i < results.size(); ++i) {
            Focus(row->EditResult(i));
            QTest::keyClicks(row->EditResult(i), results[i]);
        }
    }

    // Gives the form look-ups that find nothing and downloads that report failure, so an upload
    // has to work from the typed rows alone.
    static ManualScreen::UploadSources NoLookUps()
    {
        ManualScreen::UploadSources sources;
        sources.findEventGuid = [](const QString&, const QString&, const QString&, const QString&) {
            return std::shared_ptr<t_event_guids>();
        };
        sources.findEventResult = [](const QString&, const QString&, const QString&) {
            return std::shared_ptr<t_event_result_guids>();
        };
        sources.downloadDayEvents = [] { return false; };
        sources.downloadEventResults = [](const QString&) { return false; };
        return sources;
    }

    // True only when the whole focused widget lies inside the scroll area's viewport; a field cut
    // off at an edge counts as out of view. The ancestor check comes first because mapTo() needs
    // the viewport to be a parent of the widget.
    bool FocusInView() const
    {
        QWidget* focus = QApplication::focusWidget();
        const QWidget* viewport = race->findChild<QScrollArea*>(QStringLiteral("MainScrollBox"))->viewport();
        return focus && viewport->isAncestorOf(focus)
            && viewport->rect().contains(QRect(focus->mapTo(viewport, QPoint(0, 0)), focus->size()));
    }

private Q_SLOTS:
    void init()
    {
        // The fixture and the store are set up before the form is constructed, and cleanup() takes
        // them down in the opposite order.
        forms = std::make_unique<FormsFixture>();
        FillStore();
        summaries = 0;
        quits = 0;
        eventsVisible = true;
        summary.clear();
        race = std::make_unique<TRaceManual>();
        race->resize(500, 640);
        // Keeps both the list and a count, so a test can check what was shown and also that it was
        // shown once or not at all.
        race->showManualSummary = [this](const QString&, const QString&, const auto& list) {
            summary = list;
            ++summaries;
        };
        race->eventsScreenVisible = [this] { return eventsVisible; };
        race->closeApplication = [this] { ++quits; };
        // Evaluated whenever the form asks for its sources, so a new set of stubs is handed out
        // each time.
        race->uploadSources = [] { return NoLookUps(); };
    }

    void cleanup()
    {
        // The form goes first, while the environment set up by the fixture still exists.
        race.reset();
        forms.reset();
    }

    void openingShowsTitleAndOneBlankRow()
    {
        Open(QStringLiteral("Shot Put"));
        QCOMPARE(race->Title()->text(), QStringLiteral("Shot Put - Final"));
        QCOMPARE(race->Rows().size(), 1);
        QVERIFY(!race->UploadIconShown());
        // A second opening starts afresh.
        TypeRow(QStringLiteral("7"), {});
        Open(QStringLiteral("Shot Put"));
        // Typing a member had raised the count to two, so one row here means the second opening
        // dropped the earlier ones.
        QCOMPARE(race->Rows().size(), 1);
    }

    void firstCharacterAppendsOneBlankRow_data()
    {
        // Both values have two characters: the first has to add a row, the second must not. The
        // count is expected to be the same whether or not the text names a member.
        QTest::addColumn<QString>("typed");
        QTest::newRow("a member") << "71";
        QTest::newRow("nobody") << "x9";
    }

    void firstCharacterAppendsOneBlankRow()
    {
        QFETCH(QString, typed);
        Open(QStringLiteral("Shot Put"));
        // Kept as a pointer because the second character must go into this same row after
        // BlankRow() has moved on.
        TListBoxManual* first = race->BlankRow();
        Focus(first->EditID());
        QTest::keyClick(first->EditID(), typed.at(0).toLatin1());
        QCOMPARE(race->Rows().size(), 2);
        // The new row has taken over as the blank one, so the row being typed into no longer
        // counts as blank.
        QVERIFY(race->BlankRow() != first);
        QTest::keyClick(first->EditID(), typed.at(1).toLatin1());
        QCOMPARE(race->Rows().size(), 2);
    }

    void backFinishesTheFocusedEdit()
    {
        Open(QStringLiteral("Shot Put"));
        TypeRow(QStringLiteral("7"), { QStringLiteral("1050") });
        // Shows that the result edit is still open when Back is clicked. The 10.50 below therefore
        // comes from leaving the form, which takes the last two of the digits 1050 as decimals.
        QVERIFY(race->Rows().front()->EditResult(0)->hasFocus());
        QTest::mouseClick(race->BackButton(), Qt::LeftButton);
        QCOMPARE(summaries, 1);
        QCOMPARE(summary.size(), std::size_t(1));
        QCOMPARE(summary[0]->resultText, QStringLiteral("10.50"));
        QCOMPARE(summary[0]->place, 1);
        QCOMPARE(quits, 0);
        // With the events screen reported as visible, Back hides the form and does not ask the
        // application to quit.
        QVERIFY(!race->isVisible());
        QCOMPARE(LoadHeat(QStringLiteral("Shot Put"))->Count(), 1);
    }

    // Leaving never loses a result in silence: a row no file can take is named, a failed write shown.
    void didNotStartOverATimeReachesTheFile_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }

    // The answer to "Clear ...'s result and mark Did Not Start?" is what the heat's file holds after Back.
    void didNotStartOverATimeReachesTheFile()
    {
        QFETCH(bool, yes);
        Open(QStringLiteral("100m"));
        TypeRow(QStringLiteral("7"), { QStringLiteral("1642") });
        // Tab leaves the edit, which settles 1642 as 16.42 and gives the row place 1 before the
        // status is touched.
        QTest::keyClick(race->Rows()[0]->EditResult(0), Qt::Key_Tab);
        QCOMPARE(race->Rows()[0]->Place(), 1);
        // Queued before the key press, because the question comes up while that key is being
        // handled and needs an answer waiting.
        forms->prompts.QueueAnswer(yes ? PromptButton::Yes : PromptButton::No);
        // One step up from OK is DNS. Since the row holds a time, the form asks before it clears
        // anything.
        QTest::keyClick(race->Rows()[0]->Status(), Qt::Key_Up);
        QCOMPARE(forms->prompts.questions.size(), 1);
        // Yes clears the time and the place goes from 1 to 0; No puts the row back to OK with
        // place 1.
        QCOMPARE(race->Rows()[0]->Place(), yes ? 0 : 1);
        QTest::mouseClick(race->BackButton(), Qt::LeftButton);
        const auto stored = StoredOf(*LoadHeat(QStringLiteral("100m")), QStringLiteral("m-7"));
        QVERIFY(stored);
        QCOMPARE(stored->Status(), yes ? QStringLiteral("DNS") : QStringLiteral("OK"));
        // For 100m the first result edit is stored at index 1, while the Shot Put tests find
        // theirs at index 0.
        QCOMPARE(stored->fieldResult(1), yes ? QStringLiteral("00.00") : QStringLiteral("16.42"));
        // A member marked DNS is left out of the summary altogether, although the heat's file
        // still holds the row.
        QCOMPARE(summary.size(), std::size_t(yes ? 0 : 1));
    }

    // A row that did not finish, was disqualified or only took part keeps its time but takes no place,
    // so the others close ranks: on the screen, in the heat's file and in the summary. Beside Did Not
    // Finish or Disqualified the time is no PB either.
    void onlyAFinishIsPlaced_data()
    {
        QTest::addColumn<QString>("status");
        // Number of Down presses that lead from OK to the wanted status in the combo box. Changing
        // the order of its entries breaks these numbers.
        QTest::addColumn<int>("steps");
        QTest::addColumn<bool>("personalBest");
        QTest::newRow("Did Not Finish") << "DNF" << 1 << false;
        QTest::newRow("Disqualified") << "DSQ" << 2 << false;
        QTest::newRow("Participate") << "Participate" << 5 << true;
        QTest::newRow("finished") << "OK" << 0 << true;
    }
    void onlyAFinishIsPlaced()
    {
        QFETCH(QString, status);
        QFETCH(int, steps);
        QFETCH(bool, personalBest);
        // Added before the form opens. The typed 15.23 beats this 16.00, so the row would be a PB
        // if its status allows one.
        CardTestData::AddPB(QStringLiteral("100m"), QStringLiteral("16.00"), QStringLiteral("m-71"));
        Open(QStringLiteral("100m"));
        TypeRow(QStringLiteral("71"), { QStringLiteral("1523") });
        TypeRow(QStringLiteral("7"), { QStringLiteral("1642") });
        // Leaves the second time as well, so that both rows are ranked before the status changes:
        // 15.23 first and 16.42 second.
        QTest::keyClick(race->Rows()[1]->EditResult(0), Qt::Key_Tab);
        QComboBox* box = race->Rows()[0]->Status();
        QCOMPARE(box->currentText(), QStringLiteral("OK"));
        // Each press selects the next entry, so the row passes through the statuses in between.
        // The checks after the loop show that nothing of them stays behind.
        for (int i = 0; i < steps; ++i)
            QTest::keyClick(box, Qt::Key_Down);
        QCOMPARE(box->currentText(), status);
        // Moving down from OK keeps the time, so nothing is asked, unlike the step up to DNS.
        QVERIFY(forms->prompts.questions.isEmpty());
        const bool finished = status == QLatin1String("OK");
        // With OK the places are 1 and 2. With the other statuses the first row drops to 0 and the
        // second moves up to 1.
        QCOMPARE(race->Rows()[0]->Place(), finished ? 1 : 0);
        QCOMPARE(race->Rows()[1]->Place(), finished ? 2 : 1);
        QCOMPARE(race->Rows()[0]->State().PBVisible(), personalBest);

        QTest::mouseClick(race->BackButton(), Qt::LeftButton);
        const auto heat = LoadHeat(QStringLiteral("100m"));
        // Read back from the file rather than from the row, to show that status, time, place and
        // PB mark were saved together.
        const auto dropped = StoredOf(*heat, QStringLiteral("m-71"));
        QVERIFY(dropped);
        QCOMPARE(dropped->Status(), status);
        QCOMPARE(dropped->fieldResult(1), QStringLiteral("15.23"));
        QCOMPARE(dropped->Place, finished ? 1 : 0);
        QCOMPARE(dropped->isPB, personalBest ? QStringLiteral("YES") : QStringLiteral("NO"));
        QCOMPARE(StoredOf(*heat, QStringLiteral("m-7"))->Place, finished ? 2 : 1);
        // Expected places are 1 for member 71 and 2 for member 7 when both finished, otherwise 0
        // and 1.
        for (const auto& line : summary)
            QCOMPARE(
                line->place, line->memberID == QLatin1String("7") ? (finished ? 2 : 1) : (finished ? 1 : 0));
    }

    // Crosses two causes, a member without gender and a failed write, with the two ways of
    // leaving. The message column is matched as a prefix, so the form may add details after it.
    void leavingReportsWhatWasNotSaved_data()
    {
        QTest::addColumn<bool>("byBack");
        QTest::addColumn<bool>("writeFails");
        QTest::addColumn<QString>("message");
        const QString unnamed
            = "These results were not saved on this device (no age group or gender):\n8 - Cy Moss";
        const QString failed = "The results could not be saved.\n";
        QTest::newRow("no gender, Back") << true << false << unnamed;
        QTest::newRow("no gender, window closed") << false << false << unnamed;
        QTest::newRow("write fails, Back") << true << true << failed;
        QTest::newRow("write fails, window closed") << false << true << failed;
    }
    void leavingReportsWhatWasNotSaved()
    {
        QFETCH(bool, byBack);
        QFETCH(bool, writeFails);
        QFETCH(QString, message);
        // The gender is cleared before the form opens, so member 8 can be named in a row although
        // there is no file the result belongs to.
        if (!writeFails)
            CardTestData::AddMember(QStringLiteral("m-8"), QStringLiteral("8"), QStringLiteral("Cy"))
                ->gender.clear();
        Open(QStringLiteral("Shot Put"));
        TypeRow(writeFails ? QStringLiteral("7") : QStringLiteral("8"), { QStringLiteral("0600") });
        // A folder where the heat's file goes: the file cannot be written.
        if (writeFails)
            QVERIFY(QDir().mkpath(QXFile->GetEventResultFileName(
                QStringLiteral("Shot Put"), Heat, QStringLiteral("12"), QStringLiteral("F"))));
        // Both ways out have to save and report; the check on the summary further down is where
        // they differ.
        if (byBack)
            QTest::mouseClick(race->BackButton(), Qt::LeftButton);
        else
            race->close();
        // One message however the form is left, so the same failure is not reported twice.
        QCOMPARE(forms->prompts.messages.size(), 1);
        QVERIFY2(
            forms->prompts.messages.front().startsWith(message), qPrintable(forms->prompts.messages.front()));
        // Back still shows the summary with the unsaved result in it, while closing the window
        // shows none.
        QCOMPARE(summary.size(), std::size_t(byBack ? 1 : 0));
    }

    void closingTheWindowSavesAndEndsWhenEventsAreHidden_data()
    {
        QTest::addColumn<bool>("eventsShown");
        QTest::addColumn<int>("expectedQuits");
        QTest::newRow("events screen hidden") << false << 1;
        QTest::newRow("events screen shown") << true << 0;
    }

    void closingTheWindowSavesAndEndsWhenEventsAreHidden()
    {
        QFETCH(bool, eventsShown);
        QFETCH(int, expectedQuits);
        // Set before close(), since the form asks for it while closing to decide whether the
        // application should end.
        eventsVisible = eventsShown;
        Open(QStringLiteral("Shot Put"));
        TypeRow(QStringLiteral("7"), { QStringLiteral("0950") });
        // The edit still has the focus here, so closing has to settle 0950 as 09.50 before it
        // saves.
        race->close();
        QCOMPARE(quits, expectedQuits);
        // Closing the window goes past the summary, unlike Back.
        QCOMPARE(summaries, 0);
        QCOMPARE(StoredOf(*LoadHeat(QStringLiteral("Shot Put")), QStringLiteral("m-7"))->fieldResult(0),
            QStringLiteral("09.50"));
    }

    // The audit log holds what the official settled on when leaving an edit or choosing a status, once,
    // old against new: never a keystroke on the way.
    void auditLogHoldsEachLeftChangeOnce()
    {
        Open(QStringLiteral("Shot Put"));
        TypeRow(QStringLiteral("7"), { QStringLiteral("0640") });
        TListBoxManual* row = race->Rows().front();
        Focus(row->EditResult(1));
        // Coming back to an edit and leaving it unchanged must add nothing to the log. The digits
        // typed next replace 06.40 instead of being added to it.
        Focus(row->EditResult(0));
        QTest::keyClicks(row->EditResult(0), QStringLiteral("0655"));
        Focus(row->EditResult(1));
        QCOMPARE(row->EditResult(0)->text(), QStringLiteral("06.55"));
        // Typed in two parts to show that the half-finished 07 is not logged; the single entry
        // holds 07.00.
        QTest::keyClicks(row->EditResult(1), QStringLiteral("07"));
        QTest::keyClicks(row->EditResult(1), QStringLiteral("00"));
        row->Status()->setFocus(Qt::MouseFocusReason);
        // The second result has to be left before the status changes, because the expected entries
        // have it logged first, still with status OK.
        QVERIFY(QTest::qWaitFor([row] { return !row->EditResult(1)->hasFocus(); }, 20000));
        const int dsq = row->Status()->findText(QStringLiteral("DSQ"));
        row->Status()->setCurrentIndex(dsq);
        // Setting the index from code does not emit activated(), which Qt sends for a choice made
        // by the user, so the test emits it itself.
        emit row->Status()->activated(dsq);
        race->close();

        const QStringList lines = FileTestSupport::AuditLogEntries(AuditLog::FileName(Clock::Now()));
        // A new row starts as DNS, and its first result is logged before the status turns to OK,
        // hence DNS in the first entry and the status change in the second. The number after the
        // member is the index of the result edit. Closing the window adds no further entry.
        const QStringList expected { QStringLiteral("New Result,Shot Put,7,0,DNS,06.40,06.40,"),
            QStringLiteral("Edit Status,Shot Put,7,DNS,OK,"),
            QStringLiteral("Edit Result,Shot Put,7,0,OK,06.40,06.55,06.55,"),
            QStringLiteral("New Result,Shot Put,7,1,OK,07.00,07.00,"),
            QStringLiteral("Edit Status,Shot Put,7,OK,DSQ,") };
        QCOMPARE(lines, expected);
    }

    // A value typed before the member is named is that member's, logged once the member is named.
    void valueTypedBeforeTheMemberIsLoggedForTheMember()
    {
        Open(QStringLiteral("Shot Put"));
        TListBoxManual* row = race->BlankRow();
        // The result comes first, while the row has no member that the log could name.
        Focus(row->EditResult(0));
        QTest::keyClicks(row->EditResult(0), QStringLiteral("0950"));
        Focus(row->EditID());
        QTest::keyClicks(row->EditID(), QStringLiteral("7"));
        Focus(row->EditResult(1));
        race->close();
        // The entries match those of a row typed in the usual order: the held-back result first,
        // still with DNS, then the change to OK.
        QCOMPARE(FileTestSupport::AuditLogEntries(AuditLog::FileName(Clock::Now())),
            QStringList({ "New Result,Shot Put,7,0,DNS,09.50,09.50,", "Edit Status,Shot Put,7,DNS,OK," }));
    }

    void uploadRejectedSignInSendsNothing()
    {
        Open(QStringLiteral("Shot Put"));
        TypeRow(QStringLiteral("7"), { QStringLiteral("0950") });
        int posts = 0;
        race->reauthenticate = [] { return false; };
        // Counts the calls and reports success, so a send that slipped through would show up in
        // posts.
        race->uploadResults = [&posts](const RecordList<t_record_upload_data>&) { return ++posts > 0; };
        QTest::mouseClick(race->UploadButton(), Qt::LeftButton);
        QCOMPARE(posts, 0);
        QVERIFY(!race->UploadStatusShown());
        QVERIFY(!race->ProgressShown());
        // The result still waits for upload, so the icon stays for another try.
        QVERIFY(race->UploadIconShown());
    }

    void uploadMarksRowsAndShowsStatus()
    {
        Open(QStringLiteral("Shot Put"));
        TypeRow(QStringLiteral("7"), { QStringLiteral("0950") });
        TypeRow(QStringLiteral("71"), {});
        QVERIFY(race->UploadIconShown());
        QComboBox* status = race->Rows()[1]->Status();
        // Set straight on the record, past the form, which is why the icon has to be refreshed by
        // hand afterwards.
        race->Rows()[0]->State().Record().uploaded = true;
        race->UpdateUploadIcon();
        // Member 71 is named but has neither a result nor a chosen status, so that row does not
        // keep the icon up.
        QVERIFY(!race->UploadIconShown());
        // A row with only a status waits for upload as well.
        status->setCurrentIndex(status->findText(QStringLiteral("DNF")));
        Q_EMIT status->activated(status->currentIndex());
        QVERIFY(race->UploadIconShown());
        // Puts member 7 back among the waiting rows, so the upload below has two records to send.
        race->Rows()[0]->State().Record().uploaded = false;
        QStringList sent;
        race->reauthenticate = [] { return true; };
        // Stands in for the server: it notes what was sent and marks the source results as
        // uploaded, which is what makes the icon disappear afterwards.
        race->uploadResults = [&sent](const RecordList<t_record_upload_data>& records) {
            for (const auto& entry : records) {
                sent << entry.second->memberNumber + QLatin1Char(' ') + entry.second->eventStatus;
                entry.second->sourceResult->uploaded = true;
            }
            return true;
        };
        QTest::mouseClick(race->UploadButton(), Qt::LeftButton);
        // Records go out in row order. The row with a bare DNF is sent too, and the blank row is
        // not.
        QCOMPARE(sent, (QStringList { QStringLiteral("7 OK"), QStringLiteral("71 DNF") }));
        QVERIFY(!race->UploadIconShown());
        QVERIFY(race->UploadStatusShown());
        QCOMPARE(race->UploadStatusOverlay()->List()->count(), 2);
        // A picture is saved only when this variable names a folder; otherwise the test runs
        // without writing one.
        const QString folder = qEnvironmentVariable("ARDENTA_GRAB");
        if (!folder.isEmpty())
            QVERIFY(race->grab().save(folder + QStringLiteral("/manual_upload_status.png")));
        race->LayoutSubUploadStatusCloseClick();
        QVERIFY(QTest::qWaitFor([this] { return !race->UploadStatusShown(); }, 20000));
        // A correction waits for upload again.
        Focus(race->Rows()[0]->EditResult(1));
        QTest::keyClicks(race->Rows()[0]->EditResult(1), QStringLiteral("1000"));
        // The typed digits become a changed result when the edit loses the focus, and that brings
        // the icon back for a row already uploaded.
        race->Rows()[0]->EditResult(1)->clearFocus();
        QVERIFY(race->UploadIconShown());
    }

    void keyboardBarMovesTheFocus()
    {
        Open(QStringLiteral("Shot Put"));
        TypeRow(QStringLiteral("7"), { QStringLiteral("0950") });
        TypeRow(QStringLiteral("71"), {});
        TListBoxManual* first = race->Rows()[0];
        Focus(first->EditResult(0));
        // Asks for visibility relative to the bar, so the answer does not depend on whether the
        // bar itself is on screen.
        QVERIFY(!race->KeyPadButton(2)->isVisibleTo(race->KeyBar()));
        QVERIFY(race->KeyPadButton(3)->isVisibleTo(race->KeyBar()));
        race->ButtonKeyPadRightClick();
        QVERIFY(first->EditResult(1)->hasFocus());
        race->ButtonKeyPadDownClick();
        // Member 71 has no result yet: the first result edit.
        QVERIFY(race->Rows()[1]->EditResult(0)->hasFocus());
        race->ButtonKeyPadDownClick();
        // The third row has no member yet, so Down goes to its ID edit and not to a result.
        QVERIFY(race->Rows()[2]->EditID()->hasFocus());
        race->ButtonKeyPadUpClick();
        QVERIFY(race->Rows()[1]->EditResult(0)->hasFocus());
        race->ButtonKeyPadLeftClick();
        // Left from the first result edit reaches the ID edit of the same row.
        QVERIFY(race->Rows()[1]->EditID()->hasFocus());
    }

    void keyboardScrollsTheFocusedEditAboveTheBar()
    {
        Open(QStringLiteral("Shot Put"));
        TypeRow(QStringLiteral("7"), {});
        TypeRow(QStringLiteral("71"), {});
        QLineEdit* edit = race->Rows()[2]->EditID();
        Focus(edit);
        // A y equal to the form's height puts the bar just below the visible area, which is its
        // hidden position.
        QCOMPARE(race->KeyBar()->y(), race->height());
        const int bottom = edit->mapTo(race.get(), QPoint(0, edit->height())).y();
        // Places the keyboard so that it would cover the lowest 60 pixels down to the edit's
        // bottom. The reported rectangle is in global coordinates, hence the mapping.
        const int keyboardTop = bottom - 60;
        VirtualKeyboard::ReportShown(QRect(
            race->mapToGlobal(QPoint(0, keyboardTop)), QSize(race->width(), race->height() - keyboardTop)));
        // The page has to move by those 60 pixels plus the bar's height, which leaves the bottom
        // of the edit exactly on the top of the bar.
        QCOMPARE(race->PageScroll(), race->KeyBar()->height() + bottom - keyboardTop);
        // QRect::bottom() is the last row inside the rectangle, so one is added to get the edge
        // that touches the keyboard.
        QCOMPARE(race->KeyBar()->geometry().bottom() + 1, keyboardTop);
        VirtualKeyboard::ReportHidden();
        QCOMPARE(race->PageScroll(), 0);
        QCOMPARE(race->KeyBar()->y(), race->height());
    }

    void typedFieldStaysInView_data()
    {
        QTest::addColumn<QString>("step");
        QTest::newRow("return in the name box") << "return";
        QTest::newRow("first digit of a result") << "digit";
        QTest::newRow("tab to the next row") << "tab";
    }

    // Once the rows scroll, the field typed into stays in view, and Tab brings the next one into view.
    void typedFieldStaysInView()
    {
        QFETCH(QString, step);
        Open(QStringLiteral("100m"));
        // Names six rows, 500 to 505, and the blank one after them makes seven, enough for the
        // rows to outgrow the viewport.
        for (int i = 0; i < 6; ++i)
            TypeRow(QString::number(500 + i), {});
        QCOMPARE(race->Rows().size(), 7);
        TListBoxManual* last = race->Rows()[5];
        // The rows are laid out: the page scrolls.
        const QScrollBar* scroll
            = race->findChild<QScrollArea*>(QStringLiteral("MainScrollBox"))->verticalScrollBar();
        // The scroll range is known only after the layout has run in the event loop.
        QVERIFY(QTest::qWaitFor([scroll] { return scroll->maximum() > 0; }, 20000));
        if (step == QLatin1String("return")) {
            Focus(race->BlankRow()->EditID());
            QVERIFY(QTest::qWaitFor([this] { return FocusInView(); }, 20000));
            // This first character also appends a new blank row, so the page grows while the field
            // is in use. Return then has to move to the ID edit of that new row.
            QTest::keyClick(QApplication::focusWidget(), '9');
            QVERIFY(QTest::qWaitFor([this] { return FocusInView(); }, 20000));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QVERIFY(race->BlankRow()->EditID()->hasFocus());
        } else if (step == QLatin1String("digit")) {
            Focus(last->EditResult(0));
            QVERIFY(QTest::qWaitFor([this] { return FocusInView(); }, 20000));
            QTest::keyClick(last->EditResult(0), '1');
        } else {
            Focus(race->Rows()[0]->EditResult(0));
            QVERIFY(QTest::qWaitFor([this] { return FocusInView(); }, 20000));
            // Starts in row 0 and tabs through rows 1 to 5, waiting after each step until the page
            // has followed the focus.
            for (int row = 1; row <= 5; ++row) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                // Rows without a result take the focus in their result edit.
                QVERIFY(race->Rows()[row]->EditResult(0)->hasFocus());
                QVERIFY(QTest::qWaitFor([this] { return FocusInView(); }, 20000));
            }
        }
        // Makes sure the page really moved; without this the final check could pass on a page
        // where nothing needed scrolling.
        QVERIFY(race->PageScroll() > 0);
        QVERIFY(QTest::qWaitFor([this] { return FocusInView(); }, 20000));
    }

    // With animation time: a keyboard that comes or goes while the bar moves turns it from where it is,
    // and shown and hidden faster than the bar moves leaves it below the form.
    void keyboardBarTurnsWhereItIs()
    {
        Open(QStringLiteral("Shot Put"));
        Focus(race->BlankRow()->EditID());
        // Turned on after opening and focusing, so the bar's movement is the part that takes time.
        Animation::SetScale(1);
        QWidget* bar = race->KeyBar();
        const int below = race->height();
        const int keyboardTop = race->height() - 200;
        const QRect keyboard(race->mapToGlobal(QPoint(0, keyboardTop)), QSize(race->width(), 200));
        // The bar's y while it sits on the keyboard. In a form 640 high the keyboard starts at
        // 440, and the bar stands its own height above that.
        const int riding = keyboardTop - bar->height();
        VirtualKeyboard::ReportShown(keyboard);
        // Checked right after the report: the bar is still on its way up and has not jumped to its
        // place.
        QVERIFY(bar->y() > riding);
        QVERIFY(QTest::qWaitFor([&] { return bar->y() == riding; }, 20000));
        VirtualKeyboard::ReportHidden();
        // Lets the bar get more than 20 pixels down, so that the next report catches it in the
        // middle of its movement.
        QVERIFY(QTest::qWaitFor([&] { return bar->y() > riding + 20; }, 20000));
        const int turnedAt = bar->y();
        VirtualKeyboard::ReportShown(keyboard);
        // A bar that restarted from below the form would have a larger y than the one just noted.
        QVERIFY(bar->y() <= turnedAt);
        QVERIFY(QTest::qWaitFor([&] { return bar->y() == riding; }, 20000));
        // Three reports without the event loop running in between; the last one decides where the
        // bar ends.
        VirtualKeyboard::ReportHidden();
        VirtualKeyboard::ReportShown(keyboard);
        VirtualKeyboard::ReportHidden();
        QVERIFY(QTest::qWaitFor([&] { return bar->y() == below; }, 20000));
        // The scale is set globally and not on the form, so it is put back for the tests that
        // follow.
        Animation::SetScale(0);
    }

    // The layer covers the screen with a spinning indicator while the upload runs, then fades.
    void uploadProgressSpinsThenFades()
    {
        Open(QStringLiteral("Shot Put"));
        TypeRow(QStringLiteral("7"), { QStringLiteral("0950") });
        race->reauthenticate = [] { return true; };
        bool coveredWhileSending = false;
        // The layer has to be looked at from inside the send call, because it is already fading
        // when ButtonUploadClick() returns. The false it returns shows that the layer also goes
        // away after a failed upload.
        race->uploadResults = [&](const RecordList<t_record_upload_data>&) {
            coveredWhileSending = race->ProgressShown() && race->ProgressSpinning();
            const QString folder = qEnvironmentVariable("ARDENTA_GRAB");
            if (!folder.isEmpty())
                race->grab().save(folder + QStringLiteral("/manual_upload_progress.png"));
            return false;
        };
        Animation::SetScale(1);
        race->ButtonUploadClick();
        QVERIFY(coveredWhileSending);
        // Fading out: taps go through and it no longer counts as shown.
        QVERIFY(!race->ProgressShown());
        // The indicator keeps turning during the fade. Once it stops, the layer itself must be
        // hidden as well.
        QVERIFY(QTest::qWaitFor([this] { return !race->ProgressSpinning(); }, 20000));
        QVERIFY(!race->findChild<QWidget*>(QStringLiteral("LayoutProgress"))->isVisible());
        Animation::SetScale(0);
    }

    void screenWithRowsRenders()
    {
        Open(QStringLiteral("Shot Put"));
        TypeRow(QStringLiteral("7"), { QStringLiteral("0950"), QStringLiteral("1010") });
        TypeRow(QStringLiteral("71"), { QStringLiteral("1125") });
        TypeRow(QStringLiteral("3"), { QStringLiteral("0800") });
        // Leaves the last edit so that 0800 is settled and ranked before the picture is taken.
        race->Rows()[2]->EditResult(0)->clearFocus();
        const QImage image = race->grab().toImage();
        QVERIFY(!image.isNull());
        // In Shot Put the longer distance wins and the best attempt counts: 11.25 puts member 71
        // first, and member 7 follows with 10.10 rather than 09.50.
        QCOMPARE(race->Rows()[1]->Place(), 1);
        QCOMPARE(race->Rows()[0]->Place(), 2);
        const QString folder = qEnvironmentVariable("ARDENTA_GRAB");
        if (!folder.isEmpty())
            QVERIFY(image.save(folder + QStringLiteral("/manual_screen.png")));
    }
};

// Supplies main() and runs the slots. The generated moc file is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(RaceManualTest)
#include "tst_racemanual.moc"
