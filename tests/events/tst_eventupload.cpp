/*
 * Drives the upload of event results from the events screen through to the sample service and
 * back. Screen signs in the official and loads members and the season's events; Save writes an
 * event's result file, Show brings up the screen, and the upload starts from an item, its image or
 * the Upload All button. The outcome is read in four places: the posted bodies, the stored file,
 * the images and texts on screen, and the overlay and prompts. A test that rewrites a file behind
 * a screen already shown calls RefreshEventItems before looking at it. Faults are scripted on the
 * service just ahead of the step they should hit.
 */
#include "app/ApplicationEntry.h"
#include "app/Forms.h"
#include "events/EventForm.h"
#include "events/GroupedView.h"
#include "events/ListBoxEvents.h"
#include "events/ProgressOverlay.h"
#include "events/SelectionBar.h"
#include "model/DataForm.h"
#include "platform/Clock.h"
#include "results/ListBoxResults.h"
#include "results/RaceForm.h"
#include "service/UploadStatus.h"
#include "service/WebForm.h"
#include "service/ui/UploadStatusList.h"
#include "storage/FileForm.h"
#include "tests/events/EventTestData.h"
#include "tests/support/UploadTestSupport.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QtTest>

namespace {
const QString UploadPath = QStringLiteral("events/posteventresult");
const QString EntryListPath = QStringLiteral("events/geteventresultsbyevent");
const QString NoGuid = QStringLiteral("00000000-0000-0000-0000-000000000000");

QString SampleEvent(int k)
{
    // The number is padded to the twelve digits of the last group, so event 1 ends in
    // 000000000001.
    return QStringLiteral("e7000000-0000-4000-8000-%1").arg(k, 12, 10, QLatin1Char('0'));
}
QString Member(int number)
{
    return QStringLiteral("6d000000-0000-4000-8000-%1").arg(number, 12, 10, QLatin1Char('0'));
}
// The sample entry of a member in the sample event k.
QString SampleEntry(int k, int number)
{
    // The last group joins four digits of the event and eight of the member: event 1 and member
    // 111 give 000100000111. An event above 9999 would make the group too long.
    return QStringLiteral("e5000000-0000-4000-8000-%1%2")
        .arg(k, 4, 10, QLatin1Char('0'))
        .arg(number, 8, 10, QLatin1Char('0'));
}

// The events screen of the signed-in official, over the sample centre's members and working day.
struct Screen : ServiceFixture {
    Screen()
    {
        // The day, user and password are stored before the requests below, which depend on them.
        QXData->currentSettings.current_date = Clock::Now();
        QXData->currentSettings.current_user = QStringLiteral("official");
        QXData->currentSettings.current_password = OfficialPassword;
        // The steps stop at the first failure. They run outside the assertion because Q_ASSERT may
        // compile to nothing, and the requests have to be made in that build too.
        const bool ready = SignInAsOfficial() && QXWeb->DownloadMembers(nullptr)
            && QXWeb->DownloadSeasonEvents(QXData->currentSettings.current_date);
        Q_ASSERT(ready);
        Q_UNUSED(ready);
        // Removes the sign-in and the downloads from the record, so the tests count only their own
        // requests.
        service.ClearReceived();
    }

    // One result per (member number, entry, place, status, uploaded) of the sample event k, saved as its
    // file.
    struct Line {
        // An empty entry means that the member has no entry in the event, and an empty time leaves
        // the result without a value. A line with held set describes a row for which the service
        // may already store something.
        int member;
        QString entry;
        int place;
        QString status;
        bool uploaded = false;
        bool held = false;
        QString time = QString();
    };
    static void Save(int k, const QList<Line>& lines)
    {
        const auto event = QXData->GetEventGuid(SampleEvent(k));
        QVERIFY(event);
        RecordList<t_result> list;
        for (const Line& line : lines) {
            auto result = std::make_shared<t_result>();
            // The flag covers the filling of the fields and is taken back before the result joins
            // the list; a new field belongs between the two.
            result->loading = true;
            result->membershipNumber = QString::number(line.member);
            result->memberGuid = Member(line.member);
            result->eventType = event->eventType;
            result->heattype = event->heatType;
            result->eventGuid = event->eventGuid;
            result->eventResultGuid = line.entry;
            result->Place = line.place;
            result->SetStatus(line.status);
            result->uploaded = line.uploaded;
            result->heldByService = line.held;
            result->SetUom(QStringLiteral("m.s"));
            if (!line.time.isEmpty())
                result->SetFieldResult(0, line.time);
            result->loading = false;
            list.Add(QString::number(list.Count()), result);
        }
        QVERIFY(
            QXFile->SaveEventResults(event->eventType, event->heatType, event->age, event->gender, &list));
    }
    static std::shared_ptr<RecordList<t_result>> Stored(int k)
    {
        const auto event = QXData->GetEventGuid(SampleEvent(k));
        // Asks the file store for the event's results, so a test sees what an upload wrote back.
        // The event must be among those loaded by the constructor.
        return QXFile->LoadEventResults(event->eventType, event->heatType, event->age, event->gender);
    }

    void Show()
    {
        // The offline download would otherwise fetch the entry lists these tests script or leave out.
        QVERIFY(EventTestData::ShowQuiet(480, EventTestData::Downloads::Stopped));
        Events->RebuildViews();
    }
    static TListBoxEvents* Item(int k)
    {
        // Rows whose widget is no event item fail the cast and are passed over. The callers use
        // the result without a test, so the event has to be in the list.
        for (int i = 0; i < Events->ListBox->count(); ++i)
            if (auto* item
                = qobject_cast<TListBoxEvents*>(Events->ListBox->itemWidget(Events->ListBox->item(i))))
                if (item->Event()->eventGuid == SampleEvent(k))
                    return item;
        return nullptr;
    }
    // The first result upload is accepted, the next answered 500.
    void FailUploadsAfterTheFirst()
    {
        SampleFault fault;
        fault.path = UploadPath;
        fault.status = 500;
        fault.skip = 1;
        service.Script(fault);
    }
    // Being shown differs from being enabled: while the web client is busy the image is disabled
    // but may still be shown.
    static bool UploadShown(int k) { return Item(k)->ButtonUpload.shown; }
    // isHidden asks for the widget's own hidden state, so the answer does not depend on whether
    // the windows around it are visible.
    static bool UploadAllShown() { return !Events->LayoutUpload->isHidden(); }

    // The member GUIDs posted in the result uploads.
    QStringList PostedMembers() const
    {
        QStringList members;
        // The posts are read in the order they arrived and the results in their order within each
        // body, so the list also proves the sequence of events and batches.
        for (const QByteArray& body : service.Uploads())
            for (const QJsonValue& v : PostedResults(body))
                members << v.toObject().value(QLatin1String("memberGuid")).toString();
        return members;
    }
};

// The legends of the pictures the overlay shows, row by row.
QStringList OverlayPictures()
{
    QStringList pictures;
    QListWidget* list = Events->UploadStatus()->List();
    for (int i = 0; i < list->count(); ++i)
        if (QWidget* row = list->itemWidget(list->item(i)))
            if (auto* status = row->findChild<QLabel*>(QStringLiteral("Status")))
                pictures << status->toolTip();
    return pictures;
}
} // namespace

class EventUploadTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void onlyResultsTheReplyNamesAreMarkedUploaded()
    {
        Screen f;
        // Hal is sent but not named; Ivo has no entry (the entry lists cannot be fetched again); Pavel, of
        // 12 M, is outside the official's access.
        Screen::Save(1,
            { { 111, SampleEntry(1, 111), 1, "OK" }, { 112, SampleEntry(1, 112), 2, "OK" },
                { 113, SampleEntry(1, 113), 3, "OK" }, { 114, QString(), 4, "OK" },
                { 131, SampleEntry(3, 131), 5, "OK" } });
        f.Show();
        SampleFault entries;
        // Keeps the upload from finding an entry for Ivo by fetching the list again.
        entries.path = EntryListPath;
        entries.status = 500;
        entries.times = -1;
        f.service.Script(entries);
        SampleFault reply;
        reply.path = UploadPath;
        // The answer is a success that names two members only, so what is marked must follow from
        // the names and not from the status of the reply.
        reply.body = SampleFault::Body::Text;
        reply.text = "[{\"memberGuid\": \"" + Member(111).toUtf8() + "\", \"eventResultGuid\": \""
            + SampleEntry(1, 111).toUtf8() + "\"}, {\"memberGuid\": \"" + Member(112).toUtf8()
            + "\", \"eventResultGuid\": \"" + SampleEntry(1, 112).toUtf8() + "\"}]";
        reply.times = -1;
        f.service.Script(reply);

        TListBoxEvents* item = Screen::Item(1);
        // True although three results stay behind: the return value speaks for the exchange with
        // the service and not for each result.
        QVERIFY(item->Upload());
        QList<bool> uploaded;
        for (const auto& entry : *Screen::Stored(1))
            uploaded << entry.second->uploaded;
        QCOMPARE(uploaded, QList<bool>({ true, true, false, false, false }));
        // Ivo is sent even without an entry, while Pavel is held back before the post because of
        // his age group.
        QCOMPARE(f.PostedMembers(), QStringList({ Member(111), Member(112), Member(113), Member(114) }));
        QVERIFY(Events->UploadStatusShown());
        // The overlay has a row for each of the five results, including the one that was not
        // posted, and gives a reason for each that failed.
        QCOMPARE(OverlayPictures(),
            QStringList({ "Successfully Uploaded", "Successfully Uploaded", "Failed to Upload",
                "Not nominated in Brevanta event", "Wrong user access privileges" }));
        QCOMPARE(item->LabelInfo.text, QStringLiteral("5 of 5 results recorded, 2 uploaded"));
        // What is left stays to be sent.
        QVERIFY(Screen::UploadShown(1));
        QVERIFY(Screen::UploadAllShown());
        // Five rows but four legends, since the two successes share one picture.
        QCOMPARE(Events->UploadStatus()->findChildren<QLabel*>(QStringLiteral("Legend")).size(), 4);

        QTest::mouseClick(Events->UploadStatus()->CloseButton(), Qt::LeftButton);
        QVERIFY(!Events->UploadStatusShown());
    }

    void batchesAcceptedBeforeAFailureAreWrittenBack()
    {
        Screen f;
        // Members the store does not know, on entries the service creates: ten in the first batch, two in
        // the second.
        RecordList<t_result> list;
        const auto event = QXData->GetEventGuid(SampleEvent(1));
        // Twelve results are chosen to need a second batch of two, with membership numbers 901 to
        // 912.
        for (int i = 1; i <= 12; ++i) {
            auto result = std::make_shared<t_result>();
            result->loading = true;
            result->membershipNumber = QString::number(900 + i);
            result->memberGuid = StrangerGuid(i);
            result->eventType = event->eventType;
            result->heattype = event->heatType;
            result->eventResultGuid = NoGuid;
            result->Place = i;
            result->SetStatus(QStringLiteral("OK"));
            list.Add(QString::number(i), result);
        }
        QVERIFY(
            QXFile->SaveEventResults(event->eventType, event->heatType, event->age, event->gender, &list));
        f.Show();
        // The first batch is taken and the second answered with an error, so the upload breaks off
        // halfway.
        f.FailUploadsAfterTheFirst();

        TListBoxEvents* item = Screen::Item(1);
        QVERIFY(!item->Upload());
        QCOMPARE(f.service.Uploads().size(), 2);
        QCOMPARE(f.prompts.messages.size(), 1);
        const auto stored = Screen::Stored(1);
        QCOMPARE(stored->Count(), 12);
        for (int i = 0; i < 12; ++i) {
            const t_result& result = *stored->At(i);
            // The first ten must be marked in the file although the upload as a whole failed.
            // Losing that would send them a second time.
            QCOMPARE(result.uploaded, i < 10);
            // The entries created by the service are written back along with the flag, so a later
            // correction can name the entry it belongs to.
            QCOMPARE(TQXWeb::IsRealGuid(result.eventResultGuid), i < 10);
        }
        QCOMPARE(item->LabelInfo.text, QStringLiteral("12 of 12 results recorded, 10 uploaded"));
        QVERIFY(Screen::UploadShown(1));

        // The next upload sends only the two that are left.
        f.service.ClearScript();
        f.service.ClearReceived();
        QVERIFY(item->Upload());
        // The ten marked results are skipped, and the rest goes out in the order of the list.
        QCOMPARE(f.PostedMembers(), QStringList({ StrangerGuid(11), StrangerGuid(12) }));
        QVERIFY(!Screen::UploadShown(1));
    }

    // Five results keyed and left with Back while the service is down: the official is told once; every
    // event keeps its upload image and "Upload All" stays. A tap on an upload image always answers, and once
    // the service has answered again, the next outage is told again.
    void outageAcrossAutomaticUploadsIsToldOnce()
    {
        Screen f;
        // The event types must be loaded first, because keyAndLeave looks up each event's type to
        // open the results screen.
        QVERIFY(QXWeb->DownloadEventTypes(nullptr));
        for (const int k : { 1, 2, 4, 6 })
            QVERIFY(QXWeb->DownloadEventResults(SampleEvent(k)));
        // With this set, leaving the results screen starts an upload without any tap, and it is
        // these uploads that should complain once only.
        QXData->currentSettings.autoUpload = true;
        QXData->currentSettings.startNominated = true;
        ConnectResultScreensToTheSummaries();
        f.Show();
        // The port is kept because the service must come back at the same address for the client
        // to reach it.
        const quint16 port = f.service.Port();
        // Opens an event, enters a value in the first nominated row if one is given, leaves with
        // Back and recounts the items. A failed check inside ends this function only, and the test
        // goes on.
        const auto keyAndLeave = [](int k, const QString& typed) {
            const auto event = QXData->GetEventGuid(SampleEvent(k));
            QVERIFY(event);
            Race->OpenForEvents({ event }, event->eventType, event->heatType, event->eventGuid,
                QXData->GetEvent(event->eventType), false);
            // The screen may still be loading its entries after opening, and the rows are not
            // ready to be used until it is idle.
            QVERIFY(QTest::qWaitFor([] { return !Race->Busy(); }, 20000));
            QVERIFY(!Race->NominatedRows().isEmpty());
            if (!typed.isEmpty()) {
                Race->OpenKeypad(Race->NominatedRows().first(), 0);
                QTest::keyClicks(Race, typed);
                // Finishes the entry so that the value is taken over before the upload icon is
                // checked.
                Race->ButtonFinishEditClick();
                QVERIFY(Race->UploadIconShown());
            }
            Race->ButtonBackClick();
            QVERIFY(!Race->isVisible());
            Events->RefreshEventItems();
        };
        // The official's events: two 100 m, a long jump and a shot put, the first of them twice.
        const int events[] = { 1, 2, 4, 6, 1 };
        const QString typed[] = { "14.5", "15.2", "3.12", "8.45", "14.9" };
        // Opened once while the link is up, as the morning's downloads leave each event's file.
        for (int i = 0; i < 4; ++i)
            keyAndLeave(events[i], QString());
        QCOMPARE(f.prompts.messages, QStringList());
        f.service.Stop();
        const QString noInternet
            = QStringLiteral("No internet connection available, running offline for now");
        for (int i = 0; i < 5; ++i) {
            keyAndLeave(events[i], typed[i]);
            // Still a single message after each of the five rounds, so a repeated failure adds
            // nothing.
            QCOMPARE(f.prompts.messages, QStringList { noInternet });
            // The events of earlier rounds are checked again as well: a later failure must not
            // take away their upload images.
            for (int j = 0; j <= i; ++j)
                QVERIFY(Screen::UploadShown(events[j]));
            QVERIFY(Screen::UploadAllShown());
        }

        // The official's tap answers, down as the link still is.
        Screen::Item(1)->UploadClick();
        // A tap is a question from the official, so it gets its answer even though the outage was
        // already reported.
        QCOMPARE(f.prompts.messages, QStringList({ noInternet, noInternet }));
        QVERIFY(Screen::UploadShown(1));

        // Back again: the tap's upload went through, so a new outage is news.
        QVERIFY(f.service.Start(port));
        Screen::Item(1)->UploadClick();
        QVERIFY(!Screen::UploadShown(1));
        // The successful upload is silent, and it also ends the outage: the next failure counts as
        // new and brings the third message below.
        QCOMPARE(f.prompts.messages.size(), 2);
        f.service.Stop();
        keyAndLeave(2, QStringLiteral("12.8"));
        QCOMPARE(f.prompts.messages, QStringList({ noInternet, noInternet, noInternet }));
        QVERIFY(Screen::UploadShown(2));
        Race->close();
    }

    void refusedSignInStopsBeforeAnyPost()
    {
        Screen f;
        Screen::Save(1, { { 111, SampleEntry(1, 111), 1, "OK" } });
        f.Show();
        // Changed only after the screen is up, so the refusal hits the sign-in that the upload
        // makes for itself.
        QXData->currentSettings.current_password = QStringLiteral("wrong");
        TListBoxEvents* item = Screen::Item(1);
        int uploadedCalls = 0;
        item->Uploaded = [&uploadedCalls](TListBoxEvents*) { ++uploadedCalls; };

        QVERIFY(!item->Upload());
        QCOMPARE(f.prompts.messages, QStringList({ "Check user credentials" }));
        QVERIFY(f.service.Uploads().isEmpty());
        QVERIFY(f.service.ReceivedFor(QStringLiteral("hardwareinfo")).isEmpty());
        // Uploaded is not called when the sign-in is refused, so code hooked to it must not count
        // on hearing of every attempt.
        QCOMPARE(uploadedCalls, 0);
        // The item must be free again after the refusal, or a second try would be blocked.
        QVERIFY(!item->Busy());
        QVERIFY(Screen::UploadShown(1));
        QVERIFY(!Events->UploadStatusShown());
    }

    void unsentDNFKeepsTheUploadImage()
    {
        Screen f;
        Screen::Save(
            1, { { 111, SampleEntry(1, 111), 1, "OK", true }, { 112, SampleEntry(1, 112), 0, "DNF" } });
        f.Show();
        // A DNF has no place or value but is still news for the service, so it keeps the upload
        // open just as a time does.
        QVERIFY(Screen::UploadShown(1));
        QVERIFY(Screen::UploadAllShown());

        QTest::mouseClick(Events->ButtonUpload, Qt::LeftButton);
        // The result already uploaded is not posted again.
        QCOMPARE(f.PostedMembers(), QStringList({ Member(112) }));
        QVERIFY(!Screen::UploadShown(1));
        QVERIFY(!Screen::UploadAllShown());

        // A DNF entered afterwards is pending again.
        Screen::Save(1,
            { { 111, SampleEntry(1, 111), 1, "OK", true }, { 112, SampleEntry(1, 112), 0, "DNF", true },
                { 113, SampleEntry(1, 113), 0, "DNF" } });
        // The file was written past the screen, so the images change only with this recount.
        Events->RefreshEventItems();
        QVERIFY(Screen::UploadShown(1));
        QVERIFY(Screen::UploadAllShown());
    }

    // "DNS" is the status of a result never recorded, and stays at home; once the service may hold a value
    // for the row, "DNS" goes with an empty result so that the service drops it.
    void dnsIsSentOnlyOverAValueTheServiceMayHold()
    {
        Screen f;
        Screen::Save(1,
            { { 111, SampleEntry(1, 111), 1, "OK", false, false, "00:15.10" },
                { 112, SampleEntry(1, 112), 0, "DNS" } });
        f.Show();
        QTest::mouseClick(Events->ButtonUpload, Qt::LeftButton);
        QCOMPARE(f.PostedMembers(), QStringList({ Member(111) }));
        // The time "00:15.10" in minutes and seconds reaches the service as the number 15.1.
        QCOMPARE(f.service.StoredResult(SampleEntry(1, 111)).value("result").toDouble(), 15.1);
        // Once a value has been sent the row remembers it, which decides later whether a "DNS"
        // must be sent. The other row never went out and stays unmarked.
        QVERIFY(Screen::Stored(1)->At(0)->heldByService);
        QVERIFY(!Screen::Stored(1)->At(1)->heldByService);
        // The remaining "DNS" does not count as something to send, so it cannot keep the image
        // alive.
        QVERIFY(!Screen::UploadShown(1));

        // The uploaded time corrected to "DNS", as the results screen saves it: not uploaded, no value.
        Screen::Save(1,
            { { 111, SampleEntry(1, 111), 0, "DNS", false, true }, { 112, SampleEntry(1, 112), 0, "DNS" } });
        Events->RefreshEventItems();
        QVERIFY(Screen::UploadShown(1));
        // Nothing counts as recorded and yet the upload is offered: the text counts values, while
        // the image looks at what the service has to be told.
        QCOMPARE(Screen::Item(1)->LabelInfo.text, QStringLiteral("0 of 2 results recorded, 0 uploaded"));
        f.service.ClearReceived();
        QTest::mouseClick(Events->ButtonUpload, Qt::LeftButton);
        // Both rows stand at "DNS", but only the one the service may hold a value for is posted.
        QCOMPARE(f.PostedMembers(), QStringList({ Member(111) }));
        const QJsonObject held = f.service.StoredResult(SampleEntry(1, 111));
        QCOMPARE(held.value("eventStatus").toString(), QStringLiteral("DNS"));
        QCOMPARE(held.value("result").toDouble(), 0.0);
        QVERIFY(f.service.StoredResult(SampleEntry(1, 112)).isEmpty());
        QVERIFY(!Screen::UploadShown(1));
        // The withdrawn result is marked as uploaded too, so the image goes and the "DNS" is not
        // sent over and over.
        QVERIFY(Screen::Stored(1)->At(0)->uploaded);
        QCOMPARE(f.prompts.messages, QStringList());
    }

    // The selected event's counts follow an upload of it from the Upload All area.
    void selectionCountsFollowAnUpload()
    {
        Screen f;
        Screen::Save(4, { { 126, SampleEntry(4, 126), 1, "OK" } });
        f.Show();
        GroupedCell* cell = nullptr;
        // Looks among the cells of the grouped view, since a click there selects the event and
        // fills the selection bar.
        for (GroupedCell* each : Events->LayoutGrouped->findChildren<GroupedCell*>())
            if (each->Event()->eventGuid == SampleEvent(4))
                cell = each;
        QVERIFY(cell);
        QTest::mouseClick(cell, Qt::LeftButton);
        const QString before = Events->LayoutSelection->LabelSelectionCounts->text();
        QVERIFY2(before.endsWith(", 0 uploaded"), qPrintable(before));

        QTest::mouseClick(Events->ButtonUpload, Qt::LeftButton);
        QCOMPARE(f.PostedMembers(), QStringList { Member(126) });
        // Only the uploaded figure may change. Deriving the expected text from the one before
        // avoids writing out the member total of the sample data.
        QCOMPARE(Events->LayoutSelection->LabelSelectionCounts->text(),
            QString(before).replace(", 0 uploaded", ", 1 uploaded"));
    }

    void uploadAllStopsAtTheFirstFailure()
    {
        Screen f;
        // In list order: 100m 10 M, 100m 10 F, then Long Jump 11 F.
        Screen::Save(1, { { 111, SampleEntry(1, 111), 1, "OK" } });
        Screen::Save(2, { { 116, SampleEntry(2, 116), 1, "OK" } });
        Screen::Save(4, { { 126, SampleEntry(4, 126), 1, "OK" } });
        f.Show();
        // The first post belongs to event 1 and succeeds, and the second belongs to event 2 and
        // fails.
        f.FailUploadsAfterTheFirst();

        QTest::mouseClick(Events->ButtonUpload, Qt::LeftButton);
        // Member 126 is missing, so event 4 was not tried after the failure.
        QCOMPARE(f.PostedMembers(), QStringList({ Member(111), Member(116) }));
        QVERIFY(!Screen::UploadShown(1));
        QVERIFY(Screen::UploadShown(2));
        QVERIFY(Screen::UploadShown(4));
        QVERIFY(Events->UploadStatusShown());
        // The overlay covers the events that were tried; the untouched long jump has no row.
        QCOMPARE(OverlayPictures(), QStringList({ "Successfully Uploaded", "Failed to Upload" }));
        QCOMPARE(Events->LayoutProgress->LabelProgress->text(), QStringLiteral("Uploading result data..."));

        f.service.ClearScript();
        f.service.ClearReceived();
        QTest::mouseClick(Events->ButtonUpload, Qt::LeftButton);
        // The second run begins at the event that failed, because event 1 has nothing left to
        // send.
        QCOMPARE(f.PostedMembers(), QStringList({ Member(116), Member(126) }));
        QVERIFY(!Screen::UploadAllShown());
        // Two rows and not four: the overlay starts afresh with each run.
        QCOMPARE(OverlayPictures(), QStringList({ "Successfully Uploaded", "Successfully Uploaded" }));
    }

    void positionsAreKeptForHighJump_data()
    {
        QTest::addColumn<int>("event");
        QTest::addColumn<int>("member");
        QTest::addColumn<QString>("recalc");
        QTest::newRow("high jump") << 7 << 121 << "NO";
        QTest::newRow("sprint") << 1 << 111 << "YES";
    }
    void positionsAreKeptForHighJump()
    {
        QFETCH(int, event);
        QFETCH(int, member);
        QFETCH(QString, recalc);
        Screen f;
        // Fixed for both rows, so the difference in the answer comes from the event and not from
        // this setting.
        QXData->currentSettings.fieldCountBack = false;
        Screen::Save(event, { { member, SampleEntry(event, member), 1, "OK" } });
        f.Show();
        QVERIFY(Screen::Item(event)->Upload());
        QCOMPARE(f.service.Uploads().size(), 1);
        const QJsonObject body = QJsonDocument::fromJson(f.service.Uploads()[0]).object();
        // The flag travels as the text YES or NO and not as a JSON boolean.
        QCOMPARE(body.value(QLatin1String("recalcPositions")).toString(), recalc);
    }

    void uploadWaitsWhileTheWebClientIsBusy()
    {
        Screen f;
        Screen::Save(1, { { 111, SampleEntry(1, 111), 1, "OK" } });
        f.Show();
        TListBoxEvents* item = Screen::Item(1);
        QVERIFY(item->ButtonUpload.enabled);
        QVERIFY(Events->ButtonUpload->isEnabled());
        // Delaying the entry list by 300 ms keeps the download below waiting long enough for the
        // timer to fire in the middle of it.
        SampleFault slow;
        slow.path = EntryListPath;
        slow.delayMs = 300;
        f.service.Script(slow);
        // Both start as true, so the checks fail as well if the timer function does not run during
        // the download.
        bool uploadEnabled = true;
        bool uploadAllEnabled = true;
        // Runs as soon as the download below turns the event loop. The locals it refers to are
        // still alive then, because that call has not returned yet.
        QTimer::singleShot(0, [&] {
            uploadEnabled = item->ButtonUpload.enabled;
            uploadAllEnabled = Events->ButtonUpload->isEnabled();
            // A tap that lands meanwhile starts nothing.
            QTest::mouseClick(Events->ButtonUpload, Qt::LeftButton);
            // Goes past the disabled image straight to the function, which has to refuse by itself
            // while the client is busy.
            item->Upload();
        });
        QVERIFY(QXWeb->DownloadEventResults(SampleEvent(2)));
        QVERIFY(!uploadEnabled);
        QVERIFY(!uploadAllEnabled);
        QVERIFY(f.service.Uploads().isEmpty());

        // Both come back by themselves once the download ends, without a recount by the test.
        QVERIFY(item->ButtonUpload.enabled);
        QVERIFY(Events->ButtonUpload->isEnabled());
        // The upload image is an area within the item and not a widget of its own, so the click
        // goes to the item at the middle of that area.
        QTest::mouseClick(item, Qt::LeftButton, {}, item->ButtonUpload.area.center());
        QCOMPARE(f.PostedMembers(), QStringList({ Member(111) }));
        QVERIFY(!Screen::UploadShown(1));
    }

    void eventWithoutResultFilePostsNothing()
    {
        Screen f;
        f.Show();
        TListBoxEvents* item = Screen::Item(1);
        // Having nothing to send counts as success, so an event without results does not look like
        // a failed one.
        QVERIFY(item->Upload());
        QVERIFY(f.service.Uploads().isEmpty());
        const auto event = QXData->GetEventGuid(SampleEvent(1));
        // Trying to upload must not leave an empty result file behind.
        QVERIFY(!QXFile->HasEventResults(event->eventType, event->heatType, event->age, event->gender));
        QVERIFY(!Events->UploadStatusShown());
    }
};

QTEST_MAIN(EventUploadTest)
#include "tst_eventupload.moc"
