/*
 * Checks the record classes through their field tables, which link the service's key names to
 * member fields. Names reads a class's table, and the two Check templates use it to write through
 * SetValue and read through Value, so they need no field list of their own. Other tests fix the
 * table contents and order, the report of unknown keys, the list keys built by ToString and some
 * defaults of new records. The tests name the classes one by one, so a new record class has to be
 * added to them by hand.
 */
#include "model/Records.h"

#include <QtTest>

// Runs the same checks over every record class through its field table, so a class added or a name
// mistyped shows here once.
namespace {
template <class T>
QStringList Names()
{
    QStringList names;
    for (const auto& f : T::Fields())
        names << QLatin1String(f.name);
    return names;
}

template <class T>
void CheckEveryKeyRoundTrips()
{
    // The whole record is written before the first read. If two names shared a field, the later
    // write would replace the earlier value: with names 0 and 3 on one field, name 0 would read
    // back v3 and fail.
    T record;
    const QStringList names = Names<T>();
    for (int i = 0; i < names.size(); ++i)
        record.SetValue(names[i], QStringLiteral("v%1").arg(i));
    for (int i = 0; i < names.size(); ++i)
        QCOMPARE(record.Value(names[i]), QStringLiteral("v%1").arg(i));
    // Each name reaches its own field: writing one changes no other.
    for (int i = 0; i < names.size(); ++i) {
        // A fresh record per name keeps the values of earlier rounds out of the comparison, so the
        // fields not written must still read as empty.
        T other;
        other.SetValue(names[i], QStringLiteral("x"));
        for (int j = 0; j < names.size(); ++j)
            QCOMPARE(other.Value(names[j]), i == j ? QStringLiteral("x") : QString());
    }
}

template <class T>
void CheckOtherCaseAndUnknownKeysChangeNothing()
{
    T record;
    for (const QString& name : Names<T>()) {
        const QString upper = name.toUpper();
        if (!Names<T>().contains(upper))
            record.SetValue(upper, QStringLiteral("changed"));
        const QString lower = name.toLower();
        // The changed spelling may itself be a field, as club in lower case is still club. Writing
        // it would rightly change the record, so such forms are skipped.
        if (!Names<T>().contains(lower))
            record.SetValue(lower, QStringLiteral("changed"));
        // A name cut short or run on names no field.
        for (const QString& near : { name.chopped(1), name + QLatin1Char('s') })
            if (!Names<T>().contains(near))
                record.SetValue(near, QStringLiteral("changed"));
    }
    record.SetValue(QStringLiteral("noSuchKey"), QStringLiteral("changed"));
    // No write above named a field, so the record must still be as empty as when it was created.
    for (const QString& name : Names<T>())
        QCOMPARE(record.Value(name), QString());
    // Reading an unknown key gives an empty string, the same answer as an unset field.
    QCOMPARE(record.Value(QStringLiteral("noSuchKey")), QString());
}
} // namespace


class RecordsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The lists are compared as wholes, so a name added, dropped, respelled or moved in a table
    // fails here.
    void fieldTablesHoldTheServiceNamesInOrder_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("event_data") << Names<t_event_data>()
                                    << QString("shortName eventTypeGuid unitOfMeasure eventTypeCategory improvement "
                                               "viewOrder useStatus subCategory")
                                           .split(' ');
        QTest::newRow("member_data") << Names<t_member_data>()
                                     << QString("memberGuid memberID firstname surname ageGroup gender club SchoolGuid "
                                                "rfid status usestatus memberportrait")
                                            .split(' ');
        // Spelling differs between classes, and keys match by exact case: this class has
        // unitofmeasure where event_data has unitOfMeasure.
        QTest::newRow("cr_data") << Names<t_cr_data>()
                                 << QString("eventName record recordStr unitofmeasure gender age").split(' ');
        QTest::newRow("pb_data") << Names<t_pb_data>()
                                 << QString("memberID memberGuid resultValue unitofmeasure eventName").split(' ');
        QTest::newRow("event_guids") << Names<t_event_guids>()
                                     << QString("age eventGuid eventType heatType gender uom UseRounding EventViewOrder "
                                                "hasRaceSetup setupLaneCount memberCount eventTime eventInfo")
                                            .split(' ');
        // eventGuid and EventGuid, and memberGuid and MemberGuid, are four separate fields here,
        // so a look-up that ignored case would mix them up.
        QTest::newRow("event_result_guids")
            << Names<t_event_result_guids>()
            << QString("eventType eventGuid eventResult eventResultGuid firstname memberGuid membershipNumber surname "
                       "heattype ispb seasonBest improvement raceInfo raceNumber racePlace laneNumber timingType "
                       "raceTime heatNumber comments location handicapSetup ObjectId EventGuid MemberGuid WaveId "
                       "TimeHC DistHC HCResult")
                   .split(' ');
        QTest::newRow("user_data") << Names<t_user_data>()
                                   << QString("username centreGuid centreName clubAccessGuid userEventAccess "
                                              "AllowCalendarAPI AccessLevel CentrePin")
                                          .split(' ');
        QTest::newRow("user_event_access") << Names<t_user_event_access>()
                                           << QString("eventTypeGuid shortName ageGroup gender").split(' ');
        QTest::newRow("hardware_info") << Names<t_hardware_info>()
                                       << QString("uploaded date time position version rating description").split(' ');
    }
    void fieldTablesHoldTheServiceNamesInOrder()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, expected);
        QCOMPARE(names, expected);
    }

    void everyKeyIsWrittenAndReadBack()
    {
        CheckEveryKeyRoundTrips<t_event_data>();
        CheckEveryKeyRoundTrips<t_member_data>();
        CheckEveryKeyRoundTrips<t_cr_data>();
        CheckEveryKeyRoundTrips<t_pb_data>();
        CheckEveryKeyRoundTrips<t_event_guids>();
        CheckEveryKeyRoundTrips<t_event_result_guids>();
        CheckEveryKeyRoundTrips<t_user_data>();
        CheckEveryKeyRoundTrips<t_user_event_access>();
        CheckEveryKeyRoundTrips<t_hardware_info>();
    }

    void keysInAnotherLetterCaseOrUnknownChangeNothing()
    {
        CheckOtherCaseAndUnknownKeysChangeNothing<t_event_data>();
        CheckOtherCaseAndUnknownKeysChangeNothing<t_member_data>();
        CheckOtherCaseAndUnknownKeysChangeNothing<t_cr_data>();
        CheckOtherCaseAndUnknownKeysChangeNothing<t_pb_data>();
        CheckOtherCaseAndUnknownKeysChangeNothing<t_event_guids>();
        CheckOtherCaseAndUnknownKeysChangeNothing<t_event_result_guids>();
        CheckOtherCaseAndUnknownKeysChangeNothing<t_user_data>();
        CheckOtherCaseAndUnknownKeysChangeNothing<t_user_event_access>();
        CheckOtherCaseAndUnknownKeysChangeNothing<t_hardware_info>();
    }

    void unknownKeyIsReportedWithTheClassLabel()
    {
        QStringList reported;
        // The observer holds a reference to the local list, so it must be taken off before the
        // test returns. No check stands between the two SetUnknownKeyObserver calls, because a
        // failing QCOMPARE would return early and leave it installed.
        SetUnknownKeyObserver([&](const QString& label, const QString& key) { reported << label + ":" + key; });
        t_member_data member;
        member.SetValue("MemberGuid", "x");
        member.SetValue("memberGuid", "y");
        t_event_result_guids entry;
        // The class has a member nominated but no table name for it, so this key counts as unknown
        // like other names outside the table.
        entry.SetValue("Nominated", "x");
        SetUnknownKeyObserver(nullptr);
        QCOMPARE(reported, QStringList({ "member_data:MemberGuid", "event_result_guids:Nominated" }));
        QCOMPARE(member.memberGuid, QString("y"));
    }

    void entryGuidsThatDifferInCaseAreDistinctFields()
    {
        t_event_result_guids entry;
        entry.SetValue("eventGuid", "a");
        entry.SetValue("EventGuid", "B");
        entry.SetValue("memberGuid", "c");
        entry.SetValue("MemberGuid", "D");
        QCOMPARE(entry.eventGuid, QString("a"));
        QCOMPARE(entry.EventGuid, QString("B"));
        QCOMPARE(entry.memberGuid, QString("c"));
        QCOMPARE(entry.MemberGuid, QString("D"));
        entry.SetValue("memberGuid", "e");
        QCOMPARE(entry.memberGuid, QString("e"));
    }

    void listKeysJoinTheirFieldsWithoutSeparator()
    {
        t_cr_data cr;
        QCOMPARE(cr.ToString(), QString());
        cr.eventName = "100m";
        cr.gender = "Female";
        cr.age = "U12";
        // Nothing marks where one field ends, so different splits can give the same key: "ab" with
        // "c" and "a" with "bc" both join to "abc".
        QCOMPARE(cr.ToString(), QString("100mFemaleU12"));
        t_pb_data pb;
        pb.memberGuid = "G";
        pb.eventName = "Shot Put";
        QCOMPARE(pb.ToString(), QString("GShot Put"));
        t_user_event_access access;
        access.shortName = "Long Jump";
        access.ageGroup = "U10";
        access.gender = "Male";
        // Age group comes before gender here, the other way round from t_cr_data; a key put
        // together by hand has to follow the order of its class.
        QCOMPARE(access.ToString(), QString("Long JumpU10Male"));
        t_member_data member;
        member.memberGuid = "M";
        QCOMPARE(member.ToString(), QString("M"));
        t_event_guids event;
        event.eventGuid = "E";
        QCOMPARE(event.ToString(), QString("E"));
        t_event_result_guids entry;
        entry.eventResultGuid = "R";
        // An entry is keyed by its own GUID, not by the event or member it belongs to.
        QCOMPARE(entry.ToString(), QString("R"));
        t_user_data user;
        user.clubAccessGuid = "C";
        QCOMPARE(user.ToString(), QString("C"));
        t_hardware_info info;
        info.date = "16-12-2026";
        QCOMPARE(info.ToString(), QString("16-12-2026"));
        t_event_data type;
        type.shortName = "High Jump";
        QCOMPARE(type.ToString(), QString("High Jump"));
    }

    void newRecordsHaveTheirDefaults()
    {
        t_event_result_guids entry;
        // nominated starts true while nominationSet starts false, so the first flag alone does not
        // tell that a nomination was set.
        QVERIFY(entry.nominated);
        QVERIFY(!entry.nominationSet);
        t_member_data member;
        QVERIFY(member.portrait.isNull());
        QVERIFY(!member.memberportraitdownloaded);
        t_event_guids event;
        QVERIFY(!event.downloaded);
    }
};

QTEST_MAIN(RecordsTest)
#include "tst_records.moc"
