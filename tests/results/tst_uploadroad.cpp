/*
 * Runs the results screen against the fixture's service and compares the card on the screen, the
 * saved group file and the result the service holds. Each test signs in, downloads the lists,
 * opens one 100m heat and then types, corrects or uploads through the helpers of the class. The
 * uploaded flag of a result ties the parts together: a successful upload sets it, a later change
 * clears it, and the upload icon follows. An upload waits inside an event loop, so timers and
 * other events can arrive before the click that started it returns.
 */
#include "model/DataForm.h"
#include "results/CardList.h"
#include "results/ListBoxResults.h"
#include "results/RaceForm.h"
#include "service/UploadStatus.h"
#include "service/WebForm.h"
#include "service/ui/UploadStatusList.h"
#include "storage/FileForm.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/UploadTestSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

namespace {
const QString HeatA = QStringLiteral("e7000000-0000-4000-8000-000000000001"); // 100m Heat_A 10 M
// Two different keys for one entrant: the member GUID finds the row on the screen, the entry GUID
// finds the result on the service.
const QString Finn = QStringLiteral("6d000000-0000-4000-8000-000000000111");
const QString FinnEntry = QStringLiteral("e5000000-0000-4000-8000-000100000111");
const QString Gus = QStringLiteral("6d000000-0000-4000-8000-000000000112");
const QString GusEntry = QStringLiteral("e5000000-0000-4000-8000-000100000112");

// The members posted in one upload body.
QStringList PostedMembers(const QByteArray& body)
{
    // Order and repeats are kept, so comparing with a list of one member also proves that nobody
    // else was posted.
    QStringList members;
    for (const QJsonValue& v : PostedResults(body))
        members << v.toObject().value(QLatin1String("memberGuid")).toString();
    return members;
}
} // namespace

// The road of one result: typed on the results screen's keypad, uploaded, ticked in the status list and
// stored by the service.
class UploadRoadTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ServiceFixture> forms;

    // Brings a test to its common start, with the user signed in, the lists loaded and the heat
    // open with nominated rows. A failed check in here leaves only this helper, not the test that
    // called it, so the first reported failure is the one to read.
    void SignInAndDownload()
    {
        // The password contains characters with a meaning of their own in form-encoded text, so
        // signing in succeeds only if they are escaped.
        QCOMPARE(QXWeb->SignIn(QStringLiteral("official"), QStringLiteral("lane&7+wind=0%")), srSignedIn);
        // What the login screen keeps for the silent sign-in before an upload.
        QXData->currentSettings.current_password = QStringLiteral("lane&7+wind=0%");
        // These lists have to be there before the screen opens: the event, its type and the
        // members behind the rows are looked up in them.
        QVERIFY(QXWeb->DownloadEventTypes(nullptr));
        QVERIFY(QXWeb->DownloadMembers(nullptr));
        QVERIFY(QXWeb->DownloadSeasonEvents(QXData->currentSettings.current_date));
        // The helpers search the nominated rows, so the entrants have to start out as nominated.
        QXData->currentSettings.startNominated = true;
        const auto event = QXData->GetEventGuid(HeatA);
        QVERIFY(event);
        Race->resize(420, 800);
        Race->show();
        Race->OpenForEvents({ event }, QStringLiteral("100m"), QStringLiteral("Heat_A"), HeatA,
            QXData->GetEvent(QStringLiteral("100m")), false);
        // The screen can still be busy when OpenForEvents returns. Rows are read only after that,
        // with 20 seconds as the limit.
        QVERIFY(QTest::qWaitFor([] { return !Race->Busy(); }, 20000));
        QVERIFY(Race->NominatedList()->Count() > 0);
    }

    // Searches by member GUID and not by position, so the order of the rows does not matter. Rows
    // without a member are passed over, and null means that no nominated row belongs to the
    // member.
    TListBoxResults* RowOf(const QString& memberGuid) const
    {
        for (TListBoxResults* row : Race->NominatedRows())
            if (row->State().member && row->State().member->memberGuid == memberGuid)
                return row;
        return nullptr;
    }

    // Enters a value the way an official does: the keypad opens on slot 0, the text arrives as key
    // presses on the screen and the finish button ends the edit. The icon is then updated by hand,
    // so the next check sees its current state.
    void TypeResult(TListBoxResults* row, const QString& text)
    {
        Race->OpenKeypad(row, 0);
        QTest::keyClicks(Race, text);
        Race->ButtonFinishEditClick();
        Race->UpdateUploadIcon();
    }

    // The official's correction to "Did Not Start": every value cleared on the keypad, then the status
    // chosen.
    void CorrectToDNS(TListBoxResults* row)
    {
        // Opens only the slots that hold a value; the small threshold keeps a float remainder from
        // counting as one. One Backspace has to empty a slot, which the empty BestResult at the
        // end confirms.
        for (int slot = 0; slot < CardState::SlotCount; ++slot)
            if (row->State().result->fieldResultFloat(slot) > 0.001f) {
                Race->OpenKeypad(row, slot);
                QTest::keyClick(Race, Qt::Key_Backspace);
                Race->ButtonFinishEditClick();
            }
        Race->OpenKeypad(row, 1);
        auto* status = Race->findChild<QComboBox*>(QStringLiteral("ComboBoxStatus"));
        QVERIFY(status);
        // The first choice in the box is DNS, as the status check below proves.
        status->setCurrentIndex(0);
        Race->ButtonFinishEditClick();
        Race->UpdateUploadIcon();
        QCOMPARE(row->State().Status(), QStringLiteral("DNS"));
        QCOMPARE(row->State().BestResult(), QString());
    }

    // Found by object name, so the name given in the screen and the one here must stay the same.
    QPushButton* UploadImage() const { return Race->findChild<QPushButton*>(QStringLiteral("ImageUpload")); }

    // Reads the status from a property of the row's label, not from its visible text. An item
    // without a widget gives -1.
    int StatusOfRow(int i) const
    {
        QListWidget* view = Race->UploadStatusOverlay()->List();
        QWidget* row = view->itemWidget(view->item(i));
        return row ? row->findChild<QLabel*>(QStringLiteral("Status"))->property("uploadStatus").toInt() : -1;
    }

private Q_SLOTS:
    void init() { forms = std::make_unique<ServiceFixture>(); }
    void cleanup()
    {
        // The screen is closed while the fixture behind it still exists.
        Race->close();
        forms.reset();
    }

    void keypadResultIsUploadedTickedAndStored()
    {
        SignInAndDownload();
        TListBoxResults* row = RowOf(Finn);
        QVERIFY(row);
        TypeResult(row, QStringLiteral("14.5"));
        QVERIFY(Race->UploadIconShown());

        QTest::mouseClick(UploadImage(), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([] { return Race->UploadStatusShown(); }, 20000));
        QVERIFY(row->State().result->uploaded);
        QCOMPARE(row->State().result->eventResultGuid, FinnEntry);

        // The status list has its rows in the order of the upload records, so the index found here
        // also picks the row to look at.
        const RecordList<t_record_upload_data>& records = Race->UploadRecords();
        int finnAt = -1;
        for (int i = 0; i < records.Count(); ++i)
            if (records.At(i)->memberGuid == Finn)
                finnAt = i;
        QVERIFY(finnAt >= 0);
        QCOMPARE(StatusOfRow(finnAt), int(UploadStatus::Uploaded));
        // The overlay has to follow the screen: after shrinking, its parent must still cover the
        // screen's whole area.
        Race->resize(300, 600);
        QCOMPARE(Race->UploadStatusOverlay()->parentWidget()->geometry(), Race->rect());

        // The same result seen from the service: the typed text 14.5 has arrived there as a
        // number, under the entry's GUID.
        const QJsonObject stored = forms->service.StoredResult(FinnEntry);
        QCOMPARE(stored.value("memberGuid").toString(), Finn);
        QCOMPARE(stored.value("result").toDouble(), 14.5);
        QCOMPARE(stored.value("eventGuid").toString(), HeatA);
        QCOMPARE(forms->prompts.messages, QStringList());

        // The screen saved again after the upload: the group file holds the result as uploaded.
        const auto saved = QXFile->LoadEventResults(
            QStringLiteral("100m"), QStringLiteral("Heat_A"), QStringLiteral("10"), QStringLiteral("M"));
        QVERIFY(saved);
        const auto finnSaved = saved->FindIf([](const t_result& r) { return r.memberGuid == Finn; });
        QVERIFY(finnSaved);
        QCOMPARE(finnSaved->eventResultGuid, FinnEntry);
        QVERIFY(finnSaved->uploaded);
        QCOMPARE(finnSaved->BestResultFloat(), 14.5f);

        // Nothing is left to send: the image goes, and the status list closes.
        QVERIFY(!Race->UploadIconShown());
        // The list need not be gone when the click returns, so the check waits for it.
        Race->UploadStatusOverlay()->CloseButton()->click();
        QVERIFY(QTest::qWaitFor([] { return !Race->UploadStatusShown(); }, 20000));
    }

    // A centre record confirmed after the upload is pending again: saved at once, and Back's automatic
    // upload sends the confirmation.
    void confirmedRecordIsSavedAndSentByBack()
    {
        // A record of 16.00 for the age and gender of this heat, which the typed 14.5 beats.
        // SignInAndDownload fetches no centre records, so this one stays in the list.
        auto cr = std::make_shared<t_cr_data>();
        cr->eventName = QStringLiteral("100m");
        cr->gender = QStringLiteral("M");
        cr->age = QStringLiteral("10");
        cr->recordStr = QStringLiteral("16.00");
        cr->unitofmeasure = QStringLiteral("m.s");
        QXData->crList.Add(cr);
        SignInAndDownload();
        TListBoxResults* row = RowOf(Finn);
        TypeResult(row, QStringLiteral("14.5"));
        QCOMPARE(row->State().isCR(), QStringLiteral("Unconfirmed"));
        // The first upload goes out with the record still unconfirmed and leaves nothing pending.
        Race->ButtonUploadClick();
        QVERIFY(!Race->UploadIconShown());
        Race->LayoutSubUploadStatusCloseClick();

        // Confirming turns the flag to YES and takes the uploaded mark away again, so the icon
        // returns. The file read next proves that both changes were saved without leaving the
        // screen.
        QVERIFY(row->State().CRTapped(true));
        QVERIFY(Race->UploadIconShown());
        const auto saved = QXFile->LoadEventResults(
            QStringLiteral("100m"), QStringLiteral("Heat_A"), QStringLiteral("10"), QStringLiteral("M"));
        QVERIFY(saved);
        const auto finnSaved = saved->FindIf([](const t_result& r) { return r.memberGuid == Finn; });
        QVERIFY(finnSaved);
        QCOMPARE(finnSaved->isCR, QStringLiteral("YES"));
        QVERIFY(!finnSaved->uploaded);

        QXData->currentSettings.autoUpload = true;
        // Forgets the first upload, so the one counted below can only be the one Back made.
        forms->service.ClearReceived();
        Race->ButtonBackClick();
        QCOMPARE(forms->service.Uploads().size(), 1);
        QCOMPARE(forms->service.StoredResult(FinnEntry).value("isCr").toString(), QStringLiteral("YES"));
    }

    void backUploadsFirstWhenAutomatic_data()
    {
        QTest::addColumn<bool>("autoUpload");
        QTest::newRow("automatic") << true;
        QTest::newRow("by hand") << false;
    }
    // Types the same result in both rows. Back must reach the summary and close the screen either
    // way, but may send the result only when autoUpload is on.
    void backUploadsFirstWhenAutomatic()
    {
        QFETCH(bool, autoUpload);
        SignInAndDownload();
        QXData->currentSettings.autoUpload = autoUpload;
        bool summary = false;
        // Takes the place of the next screen and notes success only when it is called with this
        // one event.
        Race->showEventsSummary = [&](const QList<std::shared_ptr<t_event_guids>>& events, bool) {
            summary = events.size() == 1 && events[0]->eventGuid == HeatA;
        };
        TypeResult(RowOf(Finn), QStringLiteral("15.02"));
        forms->service.ClearReceived();
        Race->findChild<QPushButton*>(QStringLiteral("ButtonBack"))->click();
        QVERIFY(summary);
        QVERIFY(!Race->isVisible());
        QCOMPARE(forms->service.Uploads().isEmpty(), !autoUpload);
        QCOMPARE(forms->service.StoredResultCount() > 0, autoUpload);
        // The handler refers to a local variable, so it is removed before that variable goes out
        // of scope.
        Race->showEventsSummary = nullptr;
    }

    // Back and closing the window are both asked for in the middle of an upload and must have no
    // effect, because the row that receives the answer belongs to this screen. The zero timer
    // fires once the waiting upload runs the event loop.
    void screenStaysWhileTheUploadWaits()
    {
        SignInAndDownload();
        TypeResult(RowOf(Finn), QStringLiteral("14.5"));
        // Both land while the upload waits for the service.
        QTimer::singleShot(0, Race, [] {
            Race->ButtonBackClick();
            Race->close();
        });
        QTest::mouseClick(UploadImage(), Qt::LeftButton);
        QVERIFY(Race->isVisible());
        QVERIFY(RowOf(Finn)->State().result->uploaded);
    }

    // A row the service holds a value for, corrected to "DNS", must clear that value on the service;
    // rows that never held one stay at home.
    void correctionToDNSReachesTheService_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("uploadedFirst");
        // The rows differ in what the service holds before the correction: a time, a status
        // without a value, or a result that came with the entry list. The empty text in the last
        // row means that no first upload is made.
        QTest::newRow("time uploaded from here") << Gus << GusEntry << "15.3";
        QTest::newRow("status uploaded from here") << Gus << GusEntry << "DNF";
        QTest::newRow("entry arrived with a result") << Finn << FinnEntry << "";
    }
    void correctionToDNSReachesTheService()
    {
        QFETCH(QString, member);
        QFETCH(QString, entry);
        QFETCH(QString, uploadedFirst);
        SignInAndDownload();
        TListBoxResults* row = RowOf(member);
        QVERIFY(row);
        // DNF is not typed: the No button on slot 1 sets it.
        if (uploadedFirst == QLatin1String("DNF")) {
            Race->OpenKeypad(row, 1);
            Race->ButtonNoClick();
            Race->ButtonFinishEditClick();
            Race->UpdateUploadIcon();
        } else if (!uploadedFirst.isEmpty()) {
            TypeResult(row, uploadedFirst);
        }
        if (!uploadedFirst.isEmpty()) {
            QTest::mouseClick(UploadImage(), Qt::LeftButton);
            const QJsonObject first = forms->service.StoredResult(entry);
            QCOMPARE(first.value("eventStatus").toString(), row->State().Status());
            // Works for both kinds of first upload: 15.3 is compared as a number, and DNF converts
            // to 0, which is what the service stores for it.
            QCOMPARE(first.value("result").toDouble(), uploadedFirst.toDouble());
            Race->LayoutSubUploadStatusCloseClick();
        }

        CorrectToDNS(row);
        // A card at DNS is normally not pending. This one is, because the service still holds
        // something for it.
        QVERIFY(Race->UploadIconShown());
        forms->service.ClearReceived();
        QTest::mouseClick(UploadImage(), Qt::LeftButton);
        QCOMPARE(forms->service.Uploads().size(), 1);
        QCOMPARE(PostedMembers(forms->service.Uploads().at(0)), QStringList { member });
        const QJsonObject stored = forms->service.StoredResult(entry);
        QCOMPARE(stored.value("eventStatus").toString(), QStringLiteral("DNS"));
        QCOMPARE(stored.value("result").toDouble(), 0.0);
        QVERIFY(row->State().result->uploaded);
        QVERIFY(!Race->UploadIconShown());
        QCOMPARE(forms->prompts.messages, QStringList());

        // The entrants that never held a value were never sent.
        QCOMPARE(forms->service.StoredResultCount(), uploadedFirst.isEmpty() ? 1 : 2);
    }

    // The link was up and the request arrived: the official hears that the answer was lost, that the results
    // are kept, and the next upload settles it without a second copy.
    void lostAnswerKeepsTheResultsForTheNextUpload_data()
    {
        QTest::addColumn<SampleFault>("fault");
        QTest::addColumn<bool>("storedFirst");
        SampleFault cut;
        // Limits the fault to the posting request, so the sign-in that precedes it gets through.
        cut.path = QStringLiteral("events/posteventresult/");
        cut.cutReply = true;
        QTest::newRow("reply cut after the results were stored") << cut << true;
        // Keeps the path and changes only the kind of fault. Both leave the screen without an
        // answer, but here nothing has been stored, so the count after the first attempt is 0 and
        // not 1.
        SampleFault dropped = cut;
        dropped.cutReply = false;
        dropped.dropConnection = true;
        QTest::newRow("connection closed after the request was read") << dropped << false;
    }
    void lostAnswerKeepsTheResultsForTheNextUpload()
    {
        QFETCH(SampleFault, fault);
        QFETCH(bool, storedFirst);
        SignInAndDownload();
        TListBoxResults* row = RowOf(Finn);
        TypeResult(row, QStringLiteral("14.5"));
        // Scripted only now, so the downloads are not disturbed. The second upload succeeds
        // without clearing the script, so the first one uses the fault up.
        forms->service.Script(fault);

        QTest::mouseClick(UploadImage(), Qt::LeftButton);
        QCOMPARE(forms->prompts.messages.size(), 1);
        const QString message = forms->prompts.messages[0];
        QVERIFY2(message.startsWith(QStringLiteral("The connection was lost before Brevanta answered")),
            qPrintable(message));
        QVERIFY2(
            message.contains(QStringLiteral("The results are kept on this device")), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("The next upload checks what Brevanta already holds")),
            qPrintable(message));
        QVERIFY(!message.contains(QStringLiteral("No internet connection")));
        // Without an answer the screen cannot know what was stored, so the result stays pending
        // and can be sent again.
        QVERIFY(!row->State().result->uploaded);
        QVERIFY(Race->UploadIconShown());
        QCOMPARE(forms->service.StoredResultCount(), storedFirst ? 1 : 0);
        Race->LayoutSubUploadStatusCloseClick();

        QTest::mouseClick(UploadImage(), Qt::LeftButton);
        // Still the one message from before: the second upload succeeds in silence. The stored
        // count ends at 1 in both rows, even where the first attempt had already stored the
        // result.
        QCOMPARE(forms->prompts.messages.size(), 1);
        QVERIFY(row->State().result->uploaded);
        QVERIFY(!Race->UploadIconShown());
        QCOMPARE(forms->service.StoredResultCount(), 1);
        QCOMPARE(forms->service.StoredResult(FinnEntry).value("result").toDouble(), 14.5);
    }

    // An upload signs in first with the password kept in the settings, so a wrong one there ends
    // it before anything is posted. The result stays pending, and neither the status list nor a
    // message appears.
    void rejectedSignInUploadsNothing()
    {
        SignInAndDownload();
        TypeResult(RowOf(Finn), QStringLiteral("14.5"));
        QXData->currentSettings.current_password = QStringLiteral("wrong");
        forms->service.ClearReceived();
        QTest::mouseClick(UploadImage(), Qt::LeftButton);
        QCOMPARE(forms->service.Uploads().size(), 0);
        QVERIFY(Race->UploadIconShown());
        QVERIFY(!Race->UploadStatusShown());
        QCOMPARE(forms->prompts.messages, QStringList());
    }
};

QTEST_MAIN(UploadRoadTest)
#include "tst_uploadroad.moc"
