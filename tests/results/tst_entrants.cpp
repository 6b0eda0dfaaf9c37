#include "model/DataForm.h"
#include "results/Entrants.h"
#include "storage/FileForm.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/FormsFixture.h"

#include <QtTest>

using namespace FileTestSupport;

namespace {
const QString EventA = QStringLiteral("e-a"); // Shot Put, Final, 12 F
const QString EventB = QStringLiteral("e-b"); // Shot Put, Final, 13 M

// Compact table texts: "member:resultGuid:event" per entry.
struct Entry {
    QString member, resultGuid, event;
};
QList<Entry> Entries(const QStringList& texts)
{
    QList<Entry> entries;
    for (const QString& text : texts) {
        const QStringList parts = text.split(QLatin1Char(':'));
        // value() gives an empty string past the end of the list, so a two-part text such as
        // "m1:r1" is accepted and leaves event empty.
        entries.append({ parts.value(0), parts.value(1), parts.value(2) });
    }
    return entries;
}

// Builds one line of the day's entry file, where field names and values alternate between commas.
// A field without a value keeps its comma, as in "eventResult,,", or the pairs after it would
// shift. Nothing is quoted, so the values put in must not hold a comma.
QByteArray EntryLine(const Entry& e)
{
    return "nominated,true,eventType,Shot Put,eventGuid," + e.event.toLatin1()
        + ",eventResult,,eventResultGuid," + e.resultGuid.toLatin1() + ",firstname,F,memberGuid,"
        + e.member.toLatin1() + ",membershipNumber,1,surname,S,heattype,Final,endofevent_result_guids,";
}

// The file store as it is, with a web client stand-in that records which entry lists were asked for.
struct Sources {
    // A GUID with no key here acts as a failed download. A key with an empty list would be a
    // download that worked and brought nothing.
    QHash<QString, QList<Entry>> downloads; // by event GUID
    QStringList asked;

    // Keeps the file store's functions and replaces the download alone. The lambda holds a pointer
    // to this object, so the Sources must outlive the returned EntrantSources and stay where it
    // is.
    EntrantSources Make()
    {
        EntrantSources s = FileStoreSources();
        s.downloadEventResults = [this](const QString& guid) {
            // Noted before the lookup, so a download that fails still counts as asked for.
            asked << guid;
            if (!downloads.contains(guid))
                return false;
            // The list is shared by the downloads, so the entries of the event before have to go
            // first. The collector must therefore take over what it needs before it asks for the
            // next event: with "m1:d1:e-a" and then "m3:d3:e-b", both are expected among the
            // entrants.
            QXData->eventResultDownloadList.Clear();
            for (const Entry& e : downloads.value(guid)) {
                auto entry = std::make_shared<t_event_result_guids>();
                entry->eventType = QStringLiteral("Shot Put");
                entry->heattype = QStringLiteral("Final");
                entry->memberGuid = e.member;
                entry->eventResultGuid = e.resultGuid;
                entry->eventGuid = e.event;
                QXData->eventResultDownloadList.Add(entry);
            }
            return true;
        };
        return s;
    }
};

// Writes the result file of a Shot Put final group: "member:resultGuid" per stored result.
void SaveResults(const QString& age, const QString& gender, const QStringList& results)
{
    TQXFile::ResultList list;
    for (const Entry& e : Entries(results)) {
        auto result = std::make_shared<t_result>();
        result->eventType = QStringLiteral("Shot Put");
        result->heattype = QStringLiteral("Final");
        result->memberGuid = e.member;
        result->eventResultGuid = e.resultGuid;
        list.Add(result);
    }
    // An empty list is written as well and leaves a file without results, which the collector
    // treats differently from a missing file. The function returns void because QVERIFY leaves it
    // with a plain return on failure.
    QVERIFY(
        QXFile->SaveEventResults(QStringLiteral("Shot Put"), QStringLiteral("Final"), age, gender, &list));
}
} // namespace

// A slot with a _data partner runs once for each of its rows, and Qt Test calls init and cleanup
// around each run, so nothing a row puts into the fixture is meant for the next one.
class EntrantsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FormsFixture> forms;

    void AddMember(const QString& guid, const QString& age, const QString& gender)
    {
        auto member = std::make_shared<t_member_data>();
        member->memberGuid = guid;
        // The upper case form, "M3" for "m3", lets a test see that an entrant's membershipNumber
        // comes from memberID and not from memberGuid.
        member->memberID = guid.toUpper();
        member->firstname = QStringLiteral("First ") + guid;
        member->ageGroup = age;
        member->gender = gender;
        QXData->memberList.Add(member);
    }

    // Type and heat are the same for each event added here, so age and gender are what tells which
    // event a member belongs to.
    std::shared_ptr<t_event_guids> AddEvent(const QString& guid, const QString& age, const QString& gender)
    {
        auto event = std::make_shared<t_event_guids>();
        event->eventGuid = guid;
        event->eventType = QStringLiteral("Shot Put");
        event->heatType = QStringLiteral("Final");
        event->age = age;
        event->gender = gender;
        QXData->eventGuidList.Add(event);
        return event;
    }

    // Describes an opening of both finals. The events are looked up by GUID, so init must have
    // added them before. newEventGuid is meant for entrants whose group matches none of the opened
    // events; with both finals open, m3 still gets e-b and not this e-a.
    EventOpening Opening(bool fromManual)
    {
        EventOpening opening;
        opening.events = { QXData->GetEventGuid(EventA), QXData->GetEventGuid(EventB) };
        opening.eventTypeName = QStringLiteral("Shot Put");
        opening.heatText = QStringLiteral("Final");
        opening.newEventGuid = EventA;
        opening.eventType = QXData->GetEvent(QStringLiteral("Shot Put"));
        opening.fromManualTab = fromManual;
        return opening;
    }

private Q_SLOTS:
    void init()
    {
        // The fixture comes first, before the settings and lists are filled.
        forms = std::make_unique<FormsFixture>();
        QXData->currentSettings.current_user = QStringLiteral("official");
        // The name of the day's entry file is made from this date, so it has to be set before a
        // test writes that file.
        QXData->currentSettings.current_date = FormsFixture::DefaultNow();
        auto event = std::make_shared<t_event_data>();
        event->shortName = QStringLiteral("Shot Put");
        event->unitOfMeasure = QStringLiteral("m");
        event->eventTypeCategory = QStringLiteral("throwing");
        event->improvement = QStringLiteral("Up");
        QXData->eventList.Add(event);
        AddEvent(EventA, QStringLiteral("12"), QStringLiteral("F"));
        AddEvent(EventB, QStringLiteral("13"), QStringLiteral("M"));
        AddMember(QStringLiteral("m1"), QStringLiteral("12"), QStringLiteral("F"));
        AddMember(QStringLiteral("m2"), QStringLiteral("12"), QStringLiteral("F"));
        AddMember(QStringLiteral("m3"), QStringLiteral("13"), QStringLiteral("M"));
        // No event exists for 14 F. m4 is here to show that members outside the opened groups are
        // not added by themselves, and that a hand-picked member can be without an event.
        AddMember(QStringLiteral("m4"), QStringLiteral("14"), QStringLiteral("F"));
    }
    // Assigning a new fixture in init would build it while the old one still exists. Releasing it
    // here keeps two from being alive at once.
    void cleanup() { forms.reset(); }

    void collectsEntrants_data()
    {
        QTest::addColumn<QStringList>("dayEntries");
        QTest::addColumn<QStringList>("storedA"); // stored results of event A: "member:resultGuid"
        QTest::addColumn<QStringList>("downloadA");
        QTest::addColumn<QStringList>("downloadB");
        QTest::addColumn<bool>("storedB"); // event B has a (empty) result file
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<QStringList>("entrants"); // "member:resultGuid:eventGuid"

        const QStringList day { "m1:r1:e-a", "m2:r2:e-a", "m3:r3:e-b" };
        // Both stored results of event A have their entry in the day list, so e-a is not asked
        // for. m3 has a day entry with r3 but no stored result, so it joins as a plain group
        // member without a result GUID: a day entry alone does not make an entrant.
        QTest::newRow("stored with valid entries need no download")
            << day << QStringList { "m1:r1", "m2:r2" } << QStringList {} << QStringList {} << true
            << QStringList {} << QStringList { "m1:r1:e-a", "m2:r2:e-a", "m3::e-b" };
        QTest::newRow("zero guid asks for the event")
            << QStringList { "m1:00000000-0000-0000-0000-000000000000:e-a" }
            << QStringList { "m1:00000000-0000-0000-0000-000000000000" } << QStringList {} << QStringList {}
            << true << QStringList { "e-a" }
            << QStringList { "m1:00000000-0000-0000-0000-000000000000:e-a", "m2::e-a", "m3::e-b" };
        // The stored r9 has no day entry, so e-a is asked for. That download fails, the stored
        // result is dropped, and m2 comes back as a group member without a result GUID, while m1
        // keeps r1.
        QTest::newRow("stored result missing from day asks")
            << day << QStringList { "m1:r1", "m2:r9" } << QStringList {} << QStringList {} << true
            << QStringList { "e-a" } << QStringList { "m1:r1:e-a", "m2::e-a", "m3::e-b" };
        // Without result files each opened event is asked for, in the order of the opening. The
        // day entries do not prevent this, and after two failed downloads the three members join
        // through their groups.
        QTest::newRow("no result files ask for each event")
            << day << QStringList {} << QStringList {} << QStringList {} << false
            << QStringList { "e-a", "e-b" } << QStringList { "m1::e-a", "m2::e-a", "m3::e-b" };
        // m2 gets r2new from the download in place of the unmatched r9 and m1 keeps its stored r1.
        // The entry of m4 names e-x, which is not an opened event, and m4 stays out.
        QTest::newRow("downloaded entry replaces stored entrant")
            << day << QStringList { "m1:r1", "m2:r9" } << QStringList { "m2:r2new:e-a", "m4:r4:e-x" }
            << QStringList {} << true << QStringList { "e-a" }
            << QStringList { "m1:r1:e-a", "m2:r2new:e-a", "m3::e-b" };
        // Order matters here: the downloaded m1 and m3 come first, and m2 follows because group
        // members are filled in after the entries of both events.
        QTest::newRow("downloaded members of the group are found")
            << QStringList {} << QStringList {} << QStringList { "m1:d1:e-a" } << QStringList { "m3:d3:e-b" }
            << false << QStringList { "e-a", "e-b" } << QStringList { "m1:d1:e-a", "m3:d3:e-b", "m2::e-a" };
    }
    void collectsEntrants()
    {
        QFETCH(QStringList, dayEntries);
        QFETCH(QStringList, storedA);
        QFETCH(QStringList, downloadA);
        QFETCH(QStringList, downloadB);
        QFETCH(bool, storedB);
        QFETCH(QStringList, asked);
        QFETCH(QStringList, entrants);

        // The header carries the number of entries that follow, so it is taken from the same list
        // as the lines. A row without day entries still writes a file, with count 0 and the end
        // mark.
        QList<QByteArray> lines { "QXEventResultGUIDDataFile," + QByteArray::number(dayEntries.size())
            + "," };
        for (const Entry& e : Entries(dayEntries))
            lines << EntryLine(e);
        lines << "endoffile";
        QVERIFY(WriteBytes(
            QXFile->GetEventResultGUIDFileName(QXData->currentSettings.current_date), Lines(lines)));

        Sources sources;
        if (!storedA.isEmpty())
            SaveResults(QStringLiteral("12"), QStringLiteral("F"), storedA);
        // Saves no results on purpose. The file alone is enough to keep event B from being asked
        // for; without it e-b appears in the asked list.
        if (storedB)
            SaveResults(QStringLiteral("13"), QStringLiteral("M"), {});
        if (!downloadA.isEmpty())
            sources.downloads[EventA] = Entries(downloadA);
        if (!downloadB.isEmpty())
            sources.downloads[EventB] = Entries(downloadB);

        const EntrantList got = CollectEventEntrants(Opening(false), sources.Make());
        // Compares lists, so the order of the requests and a repeated request count too.
        QCOMPARE(sources.asked, asked);
        QStringList texts;
        for (const auto& e : got)
            texts << e->memberGuid + ":" + e->eventResultGuid + ":" + e->eventGuid;
        QCOMPARE(texts, entrants);
    }

    // The member list may hold a member twice, and a member may already be an entrant by a download.
    void groupMembersJoinOnce()
    {
        AddMember(QStringLiteral("m2"), QStringLiteral("12"), QStringLiteral("F"));
        AddMember(QStringLiteral("m1"), QStringLiteral("12"), QStringLiteral("F"));
        Sources sources;
        sources.downloads[EventA] = Entries({ "m2:d2:e-a" });
        QStringList texts;
        for (const auto& e : CollectEventEntrants(Opening(false), sources.Make()))
            texts << e->memberGuid + ":" + e->eventResultGuid + ":" + e->eventGuid;
        // m2 is in the member list twice and also downloaded, m1 is in it twice. Each appears
        // once, and m2 keeps d2 from the download instead of being replaced by a bare member
        // entry.
        QCOMPARE(texts, QStringList({ "m2:d2:e-a", "m1::e-a", "m3::e-b" }));
    }

    // New entrants start nominated when two things hold: the opening comes from the manual tab and
    // the startNominated setting is on. The first row has the setting on and still expects false,
    // because it comes from the events tab.
    void newEntrantsTakeMatchingEventAndNomination_data()
    {
        QTest::addColumn<bool>("fromManual");
        QTest::addColumn<bool>("startNominated");
        QTest::addColumn<bool>("nominated");
        QTest::newRow("events tab") << false << true << false;
        QTest::newRow("manual tab, start nominated") << true << true << true;
        QTest::newRow("manual tab, not start nominated") << true << false << false;
    }
    void newEntrantsTakeMatchingEventAndNomination()
    {
        QFETCH(bool, fromManual);
        QFETCH(bool, startNominated);
        QFETCH(bool, nominated);
        QXData->currentSettings.startNominated = startNominated;
        Sources sources;
        EventOpening opening = Opening(fromManual);
        // Differs from the heat of the opened events, so the check for "Final" below shows that a
        // matching event's own heat wins over this text.
        opening.heatText = QStringLiteral("Final, Heat B");
        const EntrantList got = CollectEventEntrants(opening, sources.Make());
        // Checked before got[2] is used. No file is written and no download is set up, so the
        // three entrants come from the groups: m1 and m2 of 12 F, m3 of 13 M.
        QCOMPARE(got.size(), size_t(3));
        for (const auto& e : got) {
            QCOMPARE(e->nominated, nominated);
            QCOMPARE(e->heattype, QStringLiteral("Final"));
            QCOMPARE(e->improvement, QStringLiteral("Up"));
        }
        QCOMPARE(got[2]->memberGuid, QStringLiteral("m3"));
        // The event comes from the member's own group, although the opening gives e-a as
        // newEventGuid.
        QCOMPARE(got[2]->eventGuid, EventB);
        QCOMPARE(got[2]->membershipNumber, QStringLiteral("M3"));
    }

    void newEntrantWithoutMatchingEventTakesGivenHeat()
    {
        // A downloaded entrant of another age group brings that group in; no opened event matches it.
        AddMember(QStringLiteral("m5"), QStringLiteral("13"), QStringLiteral("M"));
        Sources sources;
        sources.downloads[EventA] = Entries({ "m3:r3:e-a" });
        EventOpening opening = Opening(false);
        // Leaves out EventB although it is in QXData, so 13 M has no match among the opened
        // events.
        opening.events = { QXData->GetEventGuid(EventA) };
        opening.heatText = QStringLiteral("Heat A, B");
        opening.newEventGuid = QStringLiteral("given");
        const EntrantList got = CollectEventEntrants(opening, sources.Make());
        QStringList texts;
        for (const auto& e : got)
            texts << e->memberGuid + ":" + e->heattype + ":" + e->eventGuid;
        // m3 stands first as the downloaded entry and keeps the heat and event it came with. m1
        // and m2 match the opened e-a. m5 joins because m3 brought in 13 M, and takes the given
        // heat text and GUID since no opened event fits it.
        QCOMPARE(
            texts, QStringList({ "m3:Final:e-a", "m1:Final:e-a", "m2:Final:e-a", "m5:Heat A, B:given" }));
    }

    void savedNominationOverrides()
    {
        TQXFile::NominationList saved;
        auto nomination = std::make_shared<t_nomination>();
        nomination->memberGuid = QStringLiteral("m2");
        nomination->nominated = true;
        saved.Add(nomination);
        // Nominations are stored per group under age and gender written together. Only 12F is
        // saved here, and it must be on disk before loadAllNominations runs.
        QVERIFY(QXFile->SaveNominations(saved, QStringLiteral("12F")));
        Sources sources;
        const EntrantSources s = sources.Make();
        EntrantList got = CollectEventEntrants(Opening(false), s);
        // Changes the collected entrants in place, matched by member, so it has to follow the
        // collecting.
        ApplySavedNominations(got, s.loadAllNominations());
        QCOMPARE(got[0]->nominated, false);
        // nominationSet tells a saved choice from a default. m1 has no saved nomination, so its
        // false is just the starting value; m2 has both flags set from the file.
        QCOMPARE(got[0]->nominationSet, false);
        QCOMPARE(got[1]->memberGuid, QStringLiteral("m2"));
        QCOMPARE(got[1]->nominated, true);
        QCOMPARE(got[1]->nominationSet, true);
    }

    // Entrants chosen by hand follow the order of the given members. A null member is skipped, so
    // four given pointers lead to three entrants.
    void handPickedMembers()
    {
        QXData->currentSettings.startNominated = true;
        auto entry = std::make_shared<t_event_result_guids>();
        entry->eventType = QStringLiteral("Shot Put");
        entry->heattype = QStringLiteral("Final");
        entry->memberGuid = QStringLiteral("m1");
        entry->eventResultGuid = QStringLiteral("r1");
        entry->nominated = false;
        QXData->eventResultList.Add(entry);
        const EntrantList got = CollectMemberEntrants(
            { QXData->GetMember(QStringLiteral("m1")), nullptr, QXData->GetMember(QStringLiteral("m3")),
                QXData->GetMember(QStringLiteral("m4")) },
            QStringLiteral("Shot Put"), QStringLiteral("Final"));
        QCOMPARE(got.size(), size_t(3));
        // Compares the pointers: an entry already in the event result list is used itself, not a
        // copy, so changes to the entrant reach the list.
        QCOMPARE(got[0], entry);
        QCOMPARE(got[1]->eventGuid, EventB);
        // There is no tab to tell here, so for a new entrant the startNominated setting is enough.
        // m3 also finds its event by group, 13 M.
        QVERIFY(got[1]->nominated);
        QCOMPARE(got[1]->improvement, QStringLiteral("Up"));
        // m4 has no event for 14 F. It is still an entrant, with an empty event GUID, unlike in
        // the collecting by event, where it stays out.
        QCOMPARE(got[2]->eventGuid, QString());
    }

    void currentCRLabel_data()
    {
        QTest::addColumn<QStringList>("records");
        QTest::addColumn<QString>("label");
        QTest::newRow("none") << QStringList {} << QString();
        QTest::newRow("one") << QStringList { "12.50" } << QStringLiteral("Current CR: 12.50");
        // With more than one record the label shows no value and becomes a prompt instead; the
        // values are then found in the lines.
        QTest::newRow("several") << QStringList { "12.50", "11.00" }
                                 << QStringLiteral("Click to view current CRs");
    }
    void currentCRLabel()
    {
        QFETCH(QStringList, records);
        QFETCH(QString, label);
        QList<std::shared_ptr<t_cr_data>> crs;
        for (const QString& r : records) {
            auto cr = std::make_shared<t_cr_data>();
            cr->recordStr = r;
            cr->age = QStringLiteral("12");
            cr->gender = QStringLiteral("F");
            crs << cr;
        }
        QCOMPARE(CurrentCRText(crs), label);
        // Each line starts with age and gender joined, then a tab, " - " and the record, closed by
        // a line break. startsWith checks the first line alone, so it fits rows with one or
        // several records.
        if (!crs.isEmpty())
            QVERIFY(CurrentCRLines(crs).startsWith(QStringLiteral("12F\t - 12.50\n")));
    }
};

// Because the class with Q_OBJECT is defined in this .cpp, its generated .moc has to be included
// after it.
QTEST_MAIN(EntrantsTest)
#include "tst_entrants.moc"
