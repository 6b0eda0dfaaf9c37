/*
 * Checks what an event shows in the list, where a tap on it goes, and what is sent when its
 * results are uploaded. Helpers put an event into the shared data and write a result file for it;
 * the counting rules then find that file through the event's type, heat, age and gender, and the
 * list item shows what the rules return. A fresh fixture surrounds each test, and an event has to
 * exist before its results can be saved. The upload tests skip the file and hand result lists
 * straight to the rules.
 */
#include "app/Forms.h"
#include "events/EventItemRules.h"
#include "events/ListBoxEvents.h"
#include "model/DataForm.h"
#include "model/UtilitiesForm.h"
#include "storage/FileForm.h"
#include "tests/support/FormsFixture.h"

#include <QListWidget>
#include <QtTest>

namespace {
// Adds the event to the shared list as well as returning it, so both hold the same object and a
// test may still change its fields. The view order of 3 is the number that opens the expected
// titles, and the member count of 12 is the total shown while there is no result file.
std::shared_ptr<t_event_guids> Event(const QString& type = QStringLiteral("Long Jump"),
    const QString& heat = QStringLiteral("Heat"), const QString& age = QStringLiteral("U13"),
    const QString& gender = QStringLiteral("F"), const QString& memberCount = QStringLiteral("12"))
{
    auto event = std::make_shared<t_event_guids>();
    // The last group is the list size plus one, padded to twelve digits: the first event ends in
    // 000000000001. The identifiers stay distinct as long as no event is removed in between.
    event->eventGuid = QStringLiteral("e7000000-0000-4000-8000-%1")
                           .arg(QXData->eventGuidList.Count() + 1, 12, 10, QLatin1Char('0'));
    event->eventType = type;
    event->heatType = heat;
    event->age = age;
    event->gender = gender;
    event->memberCount = memberCount;
    event->EventViewOrder = QStringLiteral("3");
    QXData->eventGuidList.Add(event->eventGuid, event);
    return event;
}

// One result per letter: p placed, P placed and uploaded, z "OK" without a place, f "DNF", F "DNF" uploaded,
// d "DNS", n placed but not nominated.
std::shared_ptr<RecordList<t_result>> Results(const t_event_guids& event, const QString& kinds)
{
    auto list = std::make_shared<RecordList<t_result>>();
    int n = 0;
    for (const QChar kind : kinds) {
        auto result = std::make_shared<t_result>();
        result->loading = true;
        result->eventType = event.eventType;
        result->eventGuid = event.eventGuid;
        result->heattype = event.heatType;
        // The counter moves on here, so this line must stay ahead of the two that use it below.
        // The first letter gets 1, which gives membership number 101 and, if it is placed, place
        // 1. A place is therefore the position of the letter, not a rank: in "zzp" the only placed
        // result has place 3.
        result->memberGuid = QStringLiteral("6d000000-0000-4000-8000-%1").arg(++n, 12, 10, QLatin1Char('0'));
        result->membershipNumber = QString::number(100 + n);
        result->nominated = kind != u'n';
        result->uploaded = kind == u'P' || kind == u'F';
        // The search is case-sensitive, so p, P and n get a place while z, f, F and d get 0.
        result->Place = QStringLiteral("pPn").contains(kind) ? n : 0;
        result->SetStatus(kind == u'd'   ? QStringLiteral("DNS")
                : kind.toLower() == u'f' ? QStringLiteral("DNF")
                                         : QStringLiteral("OK"));
        result->loading = false;
        // The key is the index as text, starting at "0". The test of the upload records relies on
        // it to find the result behind each record.
        list->Add(QString::number(list->Count()), result);
    }
    return list;
}

// Writes the results to the event's own file. Which file that is can also depend on the simple
// high jump setting, so a test that changes the setting has to do so before saving. A failed check
// here marks the test as failed but does not stop the caller.
void Save(const t_event_guids& event, const QString& kinds)
{
    const auto list = Results(event, kinds);
    QVERIFY(QXFile->SaveEventResults(event.eventType, event.heatType, event.age, event.gender, list.get()));
}
} // namespace

class EventItemsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test function and again before each data row, so no event or result file is
    // carried from one row to the next.
    void init() { fixture = std::make_unique<FormsFixture>(); }
    // The old fixture is destroyed here. Left to the assignment in init, the new one would be
    // built while the old one still existed, and the two would overlap on the same global forms.
    void cleanup() { fixture.reset(); }

    void itemShowsTitleTimeAndInfo_data()
    {
        QTest::addColumn<QString>("age");
        QTest::addColumn<QString>("gender");
        QTest::addColumn<QString>("heat");
        QTest::addColumn<QString>("eventTime");
        QTest::addColumn<QString>("eventInfo");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("timeLine");
        QTest::addColumn<QString>("infoLine");
        // The title is view order, type, age with gender, then heat. The time is cut after the
        // seconds, so 09:30:00.000 loses its fraction.
        QTest::newRow("all set") << "U13"
                                 << "F"
                                 << "Heat"
                                 << "09:30:00.000"
                                 << "Pit 2"
                                 << "3 - Long Jump U13F Heat"
                                 << "Event Time: 09:30:00"
                                 << "Event Info: Pit 2";
        QTest::newRow("no time") << "U13"
                                 << "F"
                                 << "Heat"
                                 << ""
                                 << ""
                                 << "3 - Long Jump U13F Heat"
                                 << ""
                                 << "";
        // A time of 00:00:00 counts as not set, so its line is left out just as for an empty time.
        QTest::newRow("midnight") << "U13"
                                  << "F"
                                  << "Heat"
                                  << "00:00:00"
                                  << ""
                                  << "3 - Long Jump U13F Heat"
                                  << ""
                                  << "";
        // A time shorter than hours, minutes and seconds is shown as it stands, without padding.
        QTest::newRow("short time") << "U13"
                                    << "F"
                                    << "Heat"
                                    << "09:30"
                                    << ""
                                    << "3 - Long Jump U13F Heat"
                                    << "Event Time: 09:30"
                                    << "";
        // Age and gender appear together or not at all: with one of them empty, the other is
        // dropped from the title too.
        QTest::newRow("no age") << ""
                                << "F"
                                << "Heat"
                                << ""
                                << ""
                                << "3 - Long Jump Heat"
                                << ""
                                << "";
        QTest::newRow("no gender") << "U13"
                                   << ""
                                   << "Heat"
                                   << ""
                                   << ""
                                   << "3 - Long Jump Heat"
                                   << ""
                                   << "";
        QTest::newRow("no heat") << "U13"
                                 << "F"
                                 << ""
                                 << ""
                                 << ""
                                 << "3 - Long Jump U13F"
                                 << ""
                                 << "";
        // An underscore in the heat separates heat and division in the data and is shown as a
        // space.
        QTest::newRow("heat with division") << "U13"
                                            << "F"
                                            << "Heat_A"
                                            << ""
                                            << ""
                                            << "3 - Long Jump U13F Heat A"
                                            << ""
                                            << "";
    }
    void itemShowsTitleTimeAndInfo()
    {
        QFETCH(QString, age);
        QFETCH(QString, gender);
        QFETCH(QString, heat);
        QFETCH(QString, eventTime);
        QFETCH(QString, eventInfo);
        QFETCH(QString, title);
        QFETCH(QString, timeLine);
        QFETCH(QString, infoLine);
        const auto event = Event(QStringLiteral("Long Jump"), heat, age, gender);
        event->eventTime = eventTime;
        event->eventInfo = eventInfo;
        const EventItemRules::Texts texts = EventItemRules::TextsOf(*event);
        QCOMPARE(texts.title, title);
        QCOMPARE(texts.eventTime, timeLine);
        QCOMPARE(texts.eventInfo, infoLine);

        // Declared before the items, which live on the stack and have it as parent. They are
        // destroyed first and leave its child list; in the other order the parent would try to
        // delete them.
        QWidget list;
        TListBoxEvents item(&list, event);
        QCOMPARE(item.LabelTitle.text, title);
        QCOMPARE(!item.LabelEventTime.shown, timeLine.isEmpty());
        QCOMPARE(!item.LabelEventInfo.shown, infoLine.isEmpty());
        // Each shown line adds its height to the item.
        TListBoxEvents bare(&list, Event());
        // The bare item has neither time nor info, so the item under test must be taller exactly
        // when one of its two lines is shown.
        QCOMPARE(
            item.sizeHint().height() > bare.sizeHint().height(), !timeLine.isEmpty() || !infoLine.isEmpty());
    }

    void countsFollowTheResultFile_data()
    {
        QTest::addColumn<QString>("results"); // "-": no result file
        QTest::addColumn<QString>("memberCount");
        QTest::addColumn<QString>("info");
        QTest::addColumn<bool>("upload");
        QTest::addColumn<bool>("summary");
        // Three p and one P make 4 recorded and 1 uploaded. The n has a place but is not
        // nominated, so it is not recorded, yet it still counts in the total of 10. Unsent p
        // results bring up the upload button.
        QTest::newRow("ten results") << "pppPzzdddn"
                                     << "12"
                                     << "4 of 10 results recorded, 1 uploaded" << true << true;
        // Without a file the total comes from the event's member count, and both buttons stay
        // hidden.
        QTest::newRow("no file") << "-"
                                 << "12"
                                 << "0 of 12 results recorded, 0 uploaded" << false << false;
        // A member count that is empty, zero or not a number cannot serve as a total, so the plain
        // text replaces "0 of".
        QTest::newRow("no file, no count") << "-"
                                           << ""
                                           << "No results recorded" << false << false;
        QTest::newRow("no file, zero") << "-"
                                       << "0"
                                       << "No results recorded" << false << false;
        QTest::newRow("no file, not a number") << "-"
                                               << "x"
                                               << "No results recorded" << false << false;
        // A file that exists but holds no results takes precedence over the member count: the text
        // does not fall back to 12.
        QTest::newRow("empty file") << ""
                                    << "12"
                                    << "No results recorded" << false << false;
        // The z has no place, so 1 of 2 is recorded, but its OK status still has to be sent and
        // keeps the upload button.
        QTest::newRow("unplaced OK is sent, not counted")
            << "Pz"
            << "2"
            << "1 of 2 results recorded, 1 uploaded" << true << true;
        // A DNF is left out of both numbers, so the line reads as complete with 2 recorded and 2
        // uploaded. The button shows that something is still waiting.
        QTest::newRow("only a DNF unsent") << "PPf"
                                           << "3"
                                           << "2 of 3 results recorded, 2 uploaded" << true << true;
        // An uploaded DNF does not raise the uploaded number, but with nothing left to send the
        // button goes. The summary remains available.
        QTest::newRow("all sent") << "PPF"
                                  << "3"
                                  << "2 of 3 results recorded, 2 uploaded" << false << true;
        // Neither a DNS nor a result that is not nominated is sent or summarised, although the n
        // does have a place.
        QTest::newRow("DNS and denominated only") << "dn"
                                                  << "2"
                                                  << "0 of 2 results recorded, 0 uploaded" << false << false;
    }
    void countsFollowTheResultFile()
    {
        QFETCH(QString, results);
        QFETCH(QString, memberCount);
        QFETCH(QString, info);
        QFETCH(bool, upload);
        QFETCH(bool, summary);
        const auto event = Event(QStringLiteral("Long Jump"), QStringLiteral("Heat"), QStringLiteral("U13"),
            QStringLiteral("F"), memberCount);
        // A dash leaves the file unwritten, while an empty text writes a file without results; the
        // two give different lines.
        if (results != QLatin1String("-"))
            Save(*event, results);
        QWidget list;
        TListBoxEvents item(&list, event);
        QCOMPARE(item.LabelInfo.text, info);
        QCOMPARE(item.ButtonUpload.shown, upload);
        QCOMPARE(item.ButtonSummary.shown, summary);
    }

    // Each line fits where it is drawn, inside its margins, beside both buttons on a narrow screen.
    void linesFitInsideTheirMargins()
    {
        const auto event = Event(QStringLiteral("100m"), QStringLiteral("Heat_A"), QStringLiteral("10"),
            QStringLiteral("M"), QStringLiteral("2500"));
        event->eventTime = QStringLiteral("09:30:00");
        event->eventInfo = QStringLiteral("100m Heat A 10M");
        Save(*event, QStringLiteral("pppPzzdddn"));
        QWidget list;
        TListBoxEvents item(&list, event);
        item.resize(400, item.sizeHint().height());
        // Painted once at the narrow width, so the boxes and fonts read below belong to an item
        // that has been drawn at that size.
        item.grab();
        // With a button missing the lines would have more room, and the widths below would prove
        // less.
        QVERIFY(item.ButtonUpload.shown && item.ButtonSummary.shown);
        for (const TListBoxEvents::Line* line :
            { &item.LabelTitle, &item.LabelEventTime, &item.LabelEventInfo, &item.LabelInfo }) {
            QVERIFY(line->shown);
            // The room is the box less its margins, and the text is measured on one line in the
            // font chosen for it. A text exactly as wide as the room still passes.
            const int room = line->box.marginsRemoved(line->margins).width();
            QVERIFY2(QFontMetricsF(line->fitted).size(0, line->text).width() <= room, qPrintable(line->text));
        }
    }

    void tapGoesToTheButtonItLandsOn_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("upload image") << "upload"
                                      << "upload";
        QTest::newRow("summary button") << "summary"
                                        << "summary";
        QTest::newRow("title") << "title"
                               << "open";
        QTest::newRow("counts line") << "counts"
                                     << "open";
    }
    // The item paints its buttons: a tap on one is the item's, any other tap is the list's, which opens
    // the event.
    void tapGoesToTheButtonItLandsOn()
    {
        QFETCH(QString, where);
        QFETCH(QString, outcome);
        const auto event = Event();
        Save(*event, QStringLiteral("pppPzzdddn"));
        QListWidget list;
        list.resize(420, 300);
        // Not deleted here: the list takes over the item through setItemWidget, and the row
        // belongs to the list because it was created with it.
        auto* item = new TListBoxEvents(&list, event);
        auto* row = new QListWidgetItem(&list);
        // The row takes its height from the item; without this it would keep the default height of
        // a text row and squeeze the item.
        row->setSizeHint(item->sizeHint());
        list.setItemWidget(row, item);
        list.show();
        // The tap areas are read after the window is up, when the item has been given its final
        // size in the row.
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QStringList happened;
        // Declining the upload ends it before the web client is asked.
        item->CanUpload = [&happened](TListBoxEvents*) {
            happened << QStringLiteral("upload");
            return false;
        };
        item->OnSummary = [&happened](TListBoxEvents*) { happened << QStringLiteral("summary"); };
        connect(&list, &QListWidget::itemClicked, &list, [&happened] { happened << QStringLiteral("open"); });

        // Upload comes first and summary second, and the areas must be the same rectangles as the
        // buttons use.
        QCOMPARE(item->TapAreas(), QList<QRect>({ item->ButtonUpload.area, item->ButtonSummary.area }));
        for (const QRect& area : item->TapAreas())
            QVERIFY2(area.width() >= 35 && area.height() >= 40,
                qPrintable(QStringLiteral("%1x%2").arg(area.width()).arg(area.height())));
        // QRect::right is the last column inside the rectangle, so the two areas may share one
        // column at most. By the same counting, an area that touches the item's right edge ends at
        // width - 1.
        QVERIFY(item->ButtonSummary.area.left() >= item->ButtonUpload.area.right());
        QVERIFY(item->ButtonSummary.area.right() == item->width() - 1);
        // The taps on title and counts line lie 20 pixels from the left, well away from the
        // buttons: one near the top, the other 12 pixels above the bottom.
        const QPoint at = where == QLatin1String("upload") ? item->ButtonUpload.area.center()
            : where == QLatin1String("summary")            ? item->ButtonSummary.area.center()
            : where == QLatin1String("title")              ? QPoint(20, 15)
                                                           : QPoint(20, item->height() - 12);
        QTest::mouseClick(item, Qt::LeftButton, {}, at);
        // The whole list is compared, so a tap on a button that also reached the list would fail
        // with a second entry, "open".
        QCOMPARE(happened, QStringList({ outcome }));
    }

    void simpleHighJumpEntryCountsItsOwnFile()
    {
        const auto event = Event(QStringLiteral("High Jump"), QStringLiteral("Final"), QStringLiteral("11"),
            QStringLiteral("M"), QStringLiteral("5"));
        // The setting picks the file for both saving and counting, so it is switched before each
        // of them. With it on, two results are written to the simple entry's file.
        QXData->currentSettings.simpleHJ = true;
        Save(*event, QStringLiteral("pP"));
        QCOMPARE(EventItemRules::CountsOf(*event).InfoText(),
            QStringLiteral("2 of 2 results recorded, 1 uploaded"));
        QXData->currentSettings.simpleHJ = false;
        // The ordinary file does not exist yet, so the total comes from the member count of 5 and
        // not from the two results just saved.
        QCOMPARE(EventItemRules::CountsOf(*event).InfoText(),
            QStringLiteral("0 of 5 results recorded, 0 uploaded"));
        Save(*event, QStringLiteral("ppp"));
        QXData->currentSettings.simpleHJ = true;
        // Saving three results in the ordinary way has left the simple file alone: it still gives
        // 2 of 2 and not 3 of 3.
        QCOMPARE(EventItemRules::CountsOf(*event).InfoText(),
            QStringLiteral("2 of 2 results recorded, 1 uploaded"));
    }

    void countsFollowEveryChangeOfTheFile()
    {
        const auto event = Event();
        const auto other = Event(QStringLiteral("Shot Put"));
        // Works the counts out afresh at each call, so the same expression can be asked after each
        // change of the file.
        const auto counts = [&event] { return EventItemRules::CountsOf(*event).InfoText(); };
        const auto fileOf = [](const t_event_guids& e) {
            return QXFile->GetEventResultFileName(e.eventType, e.heatType, e.age, e.gender);
        };
        const QString path = fileOf(*event);
        Save(*event, QStringLiteral("zz"));
        // This first question matters: a count remembered from it would show up as stale in the
        // checks that follow.
        QCOMPARE(counts(), QStringLiteral("0 of 2 results recorded, 0 uploaded"));
        // Saved again to the same size within one step of the file system's clock: only the save itself
        // says that the file changed.
        const QDateTime counted = QFileInfo(path).lastModified();
        Save(*event, QStringLiteral("pz"));
        QFile saved(path);
        // Setting a file time needs an open file. Opening for reading and writing keeps the
        // content, while opening for writing alone would empty the file.
        QVERIFY(saved.open(QIODevice::ReadWrite));
        QVERIFY(saved.setFileTime(counted, QFileDevice::FileModificationTime));
        saved.close();
        QCOMPARE(counts(), QStringLiteral("1 of 2 results recorded, 0 uploaded"));
        // Replaced by another hand.
        Save(*other, QStringLiteral("pPp"));
        // Removed first because QFile::copy does not overwrite an existing file. The check in
        // between shows the fall back to the member count of 12 once the file is gone.
        QVERIFY(QFile::remove(path));
        QCOMPARE(counts(), QStringLiteral("0 of 12 results recorded, 0 uploaded"));
        QVERIFY(QFile::copy(fileOf(*other), path));
        // The copied results name another event type and are counted all the same: what matters is
        // the file's name, not the type inside it.
        QCOMPARE(counts(), QStringLiteral("3 of 3 results recorded, 1 uploaded"));
    }

    void recordCarriesTheTwentyTexts()
    {
        const auto event = Event(QStringLiteral("Long Jump"), QStringLiteral("Heat"));
        // The event type is found in the shared list by its short name, which is how its
        // identifier gets into the record.
        auto type = std::make_shared<t_event_data>();
        type->shortName = QStringLiteral("Long Jump");
        type->eventTypeGuid = QStringLiteral("e1000000-0000-4000-8000-000000000002");
        QXData->eventList.Add(type);
        t_result result;
        result.loading = true;
        result.membershipNumber = QStringLiteral("121");
        result.memberGuid = QStringLiteral("6d000000-0000-4000-8000-000000000121");
        result.eventType = QStringLiteral("Long Jump");
        result.eventGuid = event->eventGuid;
        result.eventResultGuid = QStringLiteral("e5000000-0000-4000-8000-000400000121");
        // Differs from the event's "Heat" on purpose of the check: the record must carry the heat
        // of the event, not that of the result.
        result.heattype = QStringLiteral("Heat B");
        result.Place = 2;
        result.isPB = QStringLiteral("YES");
        // Only the exact text "YES" is passed on as such, so this lower-case value ends up as
        // "NO".
        result.isCR = QStringLiteral("yes");
        result.comments = QStringLiteral("windy");
        result.SetUom(QStringLiteral("m"));
        result.SetFieldResult(0, QStringLiteral("4.25"));
        result.SetStatus(QStringLiteral("OK"));
        const QDateTime day(QDate(2026, 12, 16), QTime(0, 0));

        const auto record = EventItemRules::BuildUploadRecord(*event, result, day);
        const QStringList texts { record->memberNumber, record->memberGuid, record->eventGuid,
            record->eventResultGuid, record->heatType, record->position, record->result, record->isPb,
            record->isCr, record->eventStatus, record->eventdate, record->eventTypeGuid, record->raceNumber,
            record->racePlace, record->laneNumber, record->timingType, record->raceTime, record->heatNumber,
            record->comments, record->location };
        // In the order of the list above. The place of 2 goes to position, while racePlace stays
        // "0". The day appears in two forms, 16-DEC-26 and 2026-12-16 00:00:00, and the comment
        // "windy" is not carried over.
        const QStringList expected { "121", "6d000000-0000-4000-8000-000000000121", event->eventGuid,
            "e5000000-0000-4000-8000-000400000121", "Heat", "2", result.BestResult(), "YES", "NO", "OK",
            "16-DEC-26", "e1000000-0000-4000-8000-000000000002", "1", "0", "0", "Mobile",
            "2026-12-16 00:00:00", "1", "", "" };
        QCOMPARE(texts, expected);
        QVERIFY(!result.BestResult().isEmpty());
        // The record points at the caller's result and holds no copy, so the result has to outlive
        // the record.
        QCOMPARE(record->sourceResult, &result);
        QVERIFY(!record->sourceEntry);
        QVERIFY(!record->onUploaded);
    }

    void recordsAreBuiltForNominatedResultsOtherThanDNS()
    {
        const auto event = Event();
        // By index these are 0 DNS, 1 placed, 2 not nominated, 3 OK without a place, 4 DNF and 5
        // already uploaded.
        const auto results = Results(*event, QStringLiteral("dpnzfP"));
        const auto records = EventItemRules::BuildUploadRecords(
            *event, *results, QDateTime(QDate(2026, 12, 16), QTime(0, 0)));
        QStringList keys;
        for (const auto& entry : records) {
            keys << entry.first;
            QCOMPARE(entry.second->sourceResult, results->At(entry.first.toInt()).get());
        }
        // Indexes 0 and 2 drop out and the rest keep their keys, leaving gaps, so a key still
        // leads back to its result. The uploaded result at 5 is included: leaving out what has
        // been sent is not done at this step.
        QCOMPARE(keys, QStringList({ "1", "3", "4", "5" }));
    }

    void identifiersGoWhereTheyAreMissing_data()
    {
        QTest::addColumn<QString>("recordGuid");
        QTest::addColumn<QString>("resultGuid");
        QTest::addColumn<QString>("expected"); // both end with it
        const QString a = QStringLiteral("e5000000-0000-4000-8000-00000000000a");
        const QString b = QStringLiteral("e5000000-0000-4000-8000-00000000000b");
        const QString zero = QStringLiteral("00000000-0000-0000-0000-000000000000");
        QTest::newRow("record's wins") << a << b << a;
        QTest::newRow("result's fills an empty record") << "" << b << b;
        QTest::newRow("result's fills a zero record") << zero << b << b;
    }
    // Both sides must end with the same result identifier, whichever of them supplied it. The
    // event identifier goes one way: the record's "new" replaces the result's "old" in each row.
    void identifiersGoWhereTheyAreMissing()
    {
        QFETCH(QString, recordGuid);
        QFETCH(QString, resultGuid);
        QFETCH(QString, expected);
        t_result result;
        result.eventResultGuid = resultGuid;
        result.eventGuid = QStringLiteral("old");
        RecordList<t_record_upload_data> records;
        auto record = std::make_shared<t_record_upload_data>();
        // A plain pointer to a local object, which is declared before the records and so is still
        // there when they are destroyed.
        record->sourceResult = &result;
        record->eventResultGuid = recordGuid;
        record->eventGuid = QStringLiteral("new");
        records.Add(QStringLiteral("0"), record);
        EventItemRules::ExchangeIdentifiers(records);
        QCOMPARE(result.eventResultGuid, expected);
        QCOMPARE(record->eventResultGuid, expected);
        QCOMPARE(result.eventGuid, QStringLiteral("new"));
    }

    void itemsCompareByViewOrder_data()
    {
        QTest::addColumn<QString>("left"); // "null": no event
        QTest::addColumn<QString>("right");
        QTest::addColumn<int>("expected");
        // As texts "3" would come after "10"; as numbers it comes before.
        QTest::newRow("numbers, not texts") << "3"
                                            << "10" << -1;
        QTest::newRow("greater") << "10"
                                 << "3" << 1;
        QTest::newRow("equal") << "2"
                               << "2" << 0;
        // An order that is not a number sorts below 0, so such items come before those numbered
        // from 0 upwards.
        QTest::newRow("not a number before zero") << "x"
                                                  << "0" << -1;
        // A missing event and an empty order are treated alike, so the comparison accepts null on
        // either side without a check by the caller.
        QTest::newRow("no event like not a number") << "null"
                                                    << "" << 0;
    }
    void itemsCompareByViewOrder()
    {
        QFETCH(QString, left);
        QFETCH(QString, right);
        QFETCH(int, expected);
        const auto event = [](const QString& order) {
            std::shared_ptr<t_event_guids> e;
            if (order != QLatin1String("null")) {
                e = std::make_shared<t_event_guids>();
                e->EventViewOrder = order;
            }
            return e;
        };
        // The events are temporaries that last until the comparison has returned. The result must
        // be exactly -1, 0 or 1, not merely of the right sign.
        QCOMPARE(EventItemRules::CompareViewOrder(event(left).get(), event(right).get()), expected);
    }

private:
    std::unique_ptr<FormsFixture> fixture;
};

QTEST_MAIN(EventItemsTest)
#include "tst_eventitems.moc"
