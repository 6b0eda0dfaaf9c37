/*
 * Checks the in-memory data store: its defaults, its look-ups, its access rules and the filters
 * that shorten its lists. Each test builds its own store, fills the lists it needs with records
 * from the small builder functions and compares what the store returns, so no state passes from
 * one test to the next. The look-ups fall into two kinds, those that ignore case and those that
 * compare exactly, and the tests fix which search belongs to which kind. Records are held by
 * shared pointers, so a result can be compared by identity and can outlive the list it came from.
 */
#include "model/DataForm.h"
#include "platform/Clock.h"

#include <QtTest>

namespace {
// The school is left empty unless a test is about filtering by school.
std::shared_ptr<t_member_data> Member(const QString& guid, const QString& id, const QString& first,
    const QString& last, const QString& school = {})
{
    auto m = std::make_shared<t_member_data>();
    m->memberGuid = guid;
    m->memberID = id;
    m->firstname = first;
    m->surname = last;
    m->SchoolGuid = school;
    return m;
}

// Takes gender before age, the opposite of Access() below. All parameters are strings, so a
// swapped pair compiles without complaint.
std::shared_ptr<t_event_guids> Scheduled(
    const QString& guid, const QString& type, const QString& heat, const QString& gender, const QString& age)
{
    auto e = std::make_shared<t_event_guids>();
    e->eventGuid = guid;
    e->eventType = type;
    e->heatType = heat;
    e->gender = gender;
    e->age = age;
    return e;
}

// Takes the age group before the gender. One test swaps the two on purpose to show that their
// order matters.
std::shared_ptr<t_user_event_access> Access(const QString& type, const QString& age, const QString& gender)
{
    auto a = std::make_shared<t_user_event_access>();
    a->shortName = type;
    a->ageGroup = age;
    a->gender = gender;
    return a;
}

// Turns a null result into a text, so that "nothing found" can stand in a data table and a failed
// comparison prints something readable.
QString GuidOf(const std::shared_ptr<t_member_data>& m) { return m ? m->memberGuid : QStringLiteral("<none>"); }
} // namespace

class DataFormTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void freshStoreHoldsTheDefaults()
    {
        const QDateTime moment(QDate(2026, 12, 16), QTime(9, 15));
        // The clock is fixed while the store is constructed, because the store takes current_date
        // from it. It is released straight afterwards; the checks use the saved moment.
        Clock::SetNow(moment);
        TQXData data;
        Clock::Reset();
        // Both sets of settings must start out equal, so the same checks run over the two of them.
        for (const s_settings* s : { &data.defaultSettings, &data.currentSettings }) {
            QCOMPARE(s->firstTime, true);
            QCOMPARE(s->eventListTab, 0);
            QCOMPARE(s->autoUpload, false);
            QCOMPARE(s->startNominated, false);
            QCOMPARE(s->allowManual, false);
            QCOMPARE(s->showManualHeatSelection, false);
            QCOMPARE(s->showManualDivisionSelection, false);
            QCOMPARE(s->fieldCountBack, false);
            QCOMPARE(s->isPack, false);
            QCOMPARE(s->simpleHJ, false);
            QCOMPARE(s->startLane, 1);
            QCOMPARE(s->laneCount, 5);
            QCOMPARE(s->sorting, QString("ID Number"));
            QCOMPARE(s->sortAscending, true);
            for (const QString* text : { &s->current_centre, &s->current_guid, &s->current_school_guid,
                     &s->current_user, &s->current_password, &s->current_pin, &s->current_access_level,
                     &s->build_rules, &s->start_line_tab, &s->device_description, &s->last_used_event,
                     &s->last_used_rfid_prefix })
                QVERIFY(text->isEmpty());
            QCOMPARE(s->current_date, moment);
            // A fixed early date stands for "no login yet" in a new store; last_feedback_date
            // below starts with the same one.
            QCOMPARE(s->last_login, QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
            QVERIFY(s->selected_events.isEmpty());
            QCOMPARE(s->position, QString("Front Straight"));
            QCOMPARE(s->rfid_reader_port, -1);
            QCOMPARE(s->rfid_tag_count, 5);
            QCOMPARE(s->serial_port, 0);
            QCOMPARE(s->last_feedback_date, QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
        }
        QCOMPARE(data.userDataKeys.username, QString("username"));
        QCOMPARE(data.userDataKeys.centreGuid, QString("centreGuid"));
        QCOMPARE(data.userDataKeys.centreName, QString("centreName"));
        QCOMPARE(data.userDataKeys.clubAccessGuid, QString("clubAccessGuid"));
        QCOMPARE(data.userDataKeys.userEventAccess, QString("userEventAccess"));
        QVERIFY(data.userDataKeys.AllowCalendarAPI.isEmpty());
        QCOMPARE(data.objectName(), QString("Data"));
    }

    void keySearchesIgnoreCaseAndTheFirstOfEqualKeysWins()
    {
        TQXData data;
        // On empty lists the searches return null.
        QVERIFY(!data.GetMember("a"));
        QVERIFY(!data.GetPB("a", "b"));
        QVERIFY(!data.GetCR("a", "b", "c"));
        QVERIFY(!data.GetEvent("a"));
        QVERIFY(!data.GetEventGuid("a"));
        // The two GUIDs differ only in case and so count as the same key. The search has to return
        // the member added first, ID 1.
        data.memberList.Add(Member("abc-DEF", "1", "Ann", "Lee"));
        data.memberList.Add(Member("ABC-def", "2", "Bob", "Ray"));
        QCOMPARE(data.GetMember("aBc-dEf")->memberID, QString("1"));
        auto pb = std::make_shared<t_pb_data>();
        pb->memberGuid = "G1";
        pb->eventName = "Shot Put";
        data.pbList.Add(pb);
        // Compares the pointers, so the store must hand out the very record that was added and not
        // a copy.
        QCOMPARE(data.GetPB("g1", "shot put"), pb);
        // Case is ignored, but the whole name must match: the beginning of "Shot Put" finds
        // nothing.
        QVERIFY(!data.GetPB("G1", "Shot"));
        auto cr = std::make_shared<t_cr_data>();
        cr->eventName = "100m";
        cr->gender = "Male";
        cr->age = "U12";
        data.crList.Add(cr);
        QCOMPARE(data.GetCR("100M", "male", "u12"), cr);
        // The same values with gender and age exchanged, which must not match.
        QVERIFY(!data.GetCR("100m", "U12", "Male"));
        auto type = std::make_shared<t_event_data>();
        type->shortName = "High Jump";
        data.eventList.Add(type);
        QCOMPARE(data.GetEvent("HIGH JUMP"), type);
        data.eventGuidList.Add(Scheduled("e-1", "100m", "Heat_A_1", "Male", "U12"));
        QVERIFY(data.GetEventGuid("E-1"));
    }

    void exactFieldSearchesHonourCase_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("heat");
        QTest::addColumn<QString>("gender");
        QTest::addColumn<QString>("age");
        QTest::addColumn<QString>("found");
        QTest::newRow("exact") << "100m" << "Heat_A_1" << "Male" << "U12" << "e-1";
        // Differs from the row above only in the capital M and must find nothing, whereas
        // GetEvent() and GetPB() would accept it.
        QTest::newRow("other case") << "100M" << "Heat_A_1" << "Male" << "U12" << "";
        // Entries e-2 and e-3 have the same four fields; the one added first is returned.
        QTest::newRow("first of two") << "Long Jump" << "Final" << "Female" << "U10" << "e-2";
        QTest::newRow("empty") << "" << "" << "" << "" << "";
    }
    void exactFieldSearchesHonourCase()
    {
        QFETCH(QString, type);
        QFETCH(QString, heat);
        QFETCH(QString, gender);
        QFETCH(QString, age);
        QFETCH(QString, found);
        TQXData data;
        data.eventGuidList.Add(Scheduled("e-1", "100m", "Heat_A_1", "Male", "U12"));
        data.eventGuidList.Add(Scheduled("e-2", "Long Jump", "Final", "Female", "U10"));
        data.eventGuidList.Add(Scheduled("e-3", "Long Jump", "Final", "Female", "U10"));
        auto event = data.FindEventGuid(type, heat, gender, age);
        // A null result becomes QString(), which compares equal to the empty text in the table.
        QCOMPARE(event ? event->eventGuid : QString(), found);

        // The entry search uses the same exact rule over event type, heat and member.
        auto entry = std::make_shared<t_event_result_guids>();
        entry->eventType = "100m";
        entry->heattype = "Heat_A_1";
        entry->memberGuid = "m-1";
        entry->eventResultGuid = "r-1";
        data.eventResultList.Add(entry);
        QCOMPARE(data.FindEventResult("100m", "Heat_A_1", "m-1"), entry);
        // One letter in another case, in the member here and in the heat below, is enough to miss
        // the entry.
        QVERIFY(!data.FindEventResult("100m", "Heat_A_1", "M-1"));
        QVERIFY(!data.FindEventResult("100m", "heat_a_1", "m-1"));
    }

    void memberSearches_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("found");
        QTest::newRow("empty finds nothing") << "" << "<none>";
        QTest::newRow("digits match the ID only") << "12" << "g-12";
        // The ID 70 and the first name "7even" both begin with 7, yet neither is found: a number
        // is compared with whole IDs and does not fall back to names.
        QTest::newRow("digits never match a name") << "7" << "<none>";
        // The text counts as a number, so names are not tried, but no member has the ID "+12" and
        // the ID "12" is not the same text.
        QTest::newRow("plus sign reads as a number") << "+12" << "<none>";
        // Found through the first name "-5x". The member's ID is 5, which plays no part in this
        // search.
        QTest::newRow("minus sign searches names") << "-5" << "g-minus";
        // Jane and Jack both begin this way, and Jane was added first.
        QTest::newRow("first name prefix") << "Ja" << "g-jane";
        // First name and surname are joined by a space and matched from the start, so the search
        // may end inside the surname.
        QTest::newRow("full name prefix") << "Jane D" << "g-jane";
        QTest::newRow("surname prefix") << "Sm" << "g-12";
        QTest::newRow("other case does not match") << "ja" << "<none>";
        // The whole search text has to fit into the name; a name that is merely its beginning does
        // not count.
        QTest::newRow("longer than every name") << "Jane Doe-Smithson" << "<none>";
    }
    void memberSearches()
    {
        QFETCH(QString, search);
        QFETCH(QString, found);
        TQXData data;
        data.memberList.Add(Member("g-12", "12", "Tom", "Smith"));
        data.memberList.Add(Member("g-7", "70", "7even", "Seven"));
        data.memberList.Add(Member("g-jane", "3", "Jane", "Doe"));
        data.memberList.Add(Member("g-jack", "4", "Jack", "Jones"));
        data.memberList.Add(Member("g-minus", "5", "-5x", "Minus"));
        QCOMPARE(GuidOf(data.FindMember(search)), found);
    }

    void memberByIdIsExact()
    {
        TQXData data;
        // IDs are compared as text: "12" does not find "012", although both read as the same
        // number.
        data.memberList.Add(Member("g-1", "012", "A", "B"));
        QVERIFY(!data.GetMemberByID(""));
        QVERIFY(!data.GetMemberByID("12"));
        QCOMPARE(GuidOf(data.GetMemberByID("012")), QString("g-1"));
    }

    void eventAccessJoinsTypeAgeGroupAndGender()
    {
        TQXData data;
        // Age group and gender of this entry read as a valid key only in the right order.
        data.userEventAccessList.Add(Access("Shot Put", "Male", "U12"));
        data.userEventAccessList.Add(Access("100m", "U10", "Female"));
        // The call takes gender and then age group, which matches the second entry: gender Female,
        // age group U10.
        QVERIFY(data.HasEventAccess("100m", "Female", "U10"));
        QVERIFY(data.HasEventAccess("100M", "female", "u10"));
        QVERIFY(!data.HasEventAccess("100m", "U10", "Female"));
        // Asks for gender Male and age group U12, but the entry holds them exchanged, so there is
        // no access. The next check, with both exchanged in the call too, succeeds.
        QVERIFY(!data.HasEventAccess("Shot Put", "Male", "U12"));
        QVERIFY(data.HasEventAccess("Shot Put", "U12", "Male"));
        // The level is recognised although another word stands in front of it, and the filter test
        // below shows that capitals are accepted too.
        data.currentSettings.current_access_level = "centre superuser";
        QVERIFY(data.IsSuperUser());
        // No access entry mentions Javelin; the access level alone is enough.
        QVERIFY(data.HasEventAccess("Javelin", "Male", "U17"));
    }

    void eventsWithoutAccessAreFilteredInOrder()
    {
        TQXData data;
        data.userEventAccessList.Add(Access("100m", "U10", "Female"));
        data.eventGuidList.Add(Scheduled("e-1", "100m", "A", "Female", "U10"));
        data.eventGuidList.Add(Scheduled("e-2", "100m", "A", "Male", "U10"));
        // Differs from e-1 in the heat alone. It stays in the list, since access depends on type,
        // age group and gender.
        data.eventGuidList.Add(Scheduled("e-3", "100m", "B", "Female", "U10"));
        data.FilterEventGuidsByAccess();
        QCOMPARE(data.eventGuidList.Count(), 2);
        // The survivors keep their order, and e-3 moves up from index 2 to index 1 once e-2 is
        // gone.
        QCOMPARE(data.eventGuidList.At(0)->eventGuid, QString("e-1"));
        QCOMPARE(data.eventGuidList.At(1)->eventGuid, QString("e-3"));

        // This store has no access entries at all, so the event can survive only because of the
        // access level.
        TQXData super;
        super.currentSettings.current_access_level = "SUPERUSER";
        super.eventGuidList.Add(Scheduled("e-2", "100m", "A", "Male", "U10"));
        super.FilterEventGuidsByAccess();
        QCOMPARE(super.eventGuidList.Count(), 1);
    }

    void membersAreFilteredBySchool_data()
    {
        QTest::addColumn<QString>("school");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("no school") << "" << QStringList({ "a", "b", "c" });
        QTest::newRow("zero guid") << QString(ZeroGuid) << QStringList({ "a", "b", "c" });
        QTest::newRow("one school") << "S1" << QStringList({ "a", "c" });
        // School GUIDs are compared with case, unlike the look-ups by GUID above, so "s1" keeps
        // nobody.
        QTest::newRow("other case differs") << "s1" << QStringList();
    }
    void membersAreFilteredBySchool()
    {
        QFETCH(QString, school);
        QFETCH(QStringList, kept);
        TQXData data;
        // The filter takes no argument and reads the school from the current settings, so it has
        // to be set before the call.
        data.currentSettings.current_school_guid = school;
        data.memberList.Add(Member("a", "1", "A", "A", "S1"));
        data.memberList.Add(Member("b", "2", "B", "B", "S2"));
        data.memberList.Add(Member("c", "3", "C", "C", "S1"));
        data.FilterMembersBySchool();
        // Collected in list order, so the comparison also shows that the members left over were
        // not rearranged.
        QStringList guids;
        for (const auto& e : data.memberList)
            guids << e.second->memberGuid;
        QCOMPARE(guids, kept);
    }

    void clearListsKeepsFavouritesSettingsAndHeldRecords()
    {
        TQXData data;
        auto held = Member("m", "1", "Ann", "Lee");
        data.memberList.Add(held);
        auto favourite = std::make_shared<t_event_data>();
        favourite->shortName = "100m";
        data.favouriteEventList.Add(favourite);
        // The same record goes into two lists; clearing the event list must leave the favourites
        // with theirs.
        data.eventList.Add(favourite);
        data.eventResultDownloadList.Add(std::make_shared<t_event_result_guids>());
        data.userDataList.Add(std::make_shared<t_user_data>());
        data.currentSettings.current_user = "official";
        // Drops the test's first pointer, so that the one fetched from the list is the only owner
        // outside the store.
        held.reset();
        std::shared_ptr<t_member_data> keep = data.memberList.At(0);
        data.ClearLists();
        QVERIFY(data.memberList.IsEmpty());
        QVERIFY(data.eventList.IsEmpty());
        QVERIFY(data.eventResultDownloadList.IsEmpty());
        QVERIFY(data.userDataList.IsEmpty());
        QCOMPARE(data.favouriteEventList.Count(), 1);
        QCOMPARE(data.currentSettings.current_user, QString("official"));
        // The record is still readable after its list was emptied, because the pointer shares
        // ownership of it.
        QCOMPARE(keep->firstname, QString("Ann"));
    }
};

// Supplies main() and runs the slots; the moc output included below is needed because the Q_OBJECT
// class is defined in this source file.
QTEST_MAIN(DataFormTest)
#include "tst_dataform.moc"
