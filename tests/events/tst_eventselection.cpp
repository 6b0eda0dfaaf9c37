/*
 * Checks the functions of EventSelection that order sub-section names, pick band colours, place
 * sticky headers and compose the texts of the bar above the event list. Larger cases are
 * table-driven: a function ending in _data fills rows, and the test of the same name runs once per
 * row. The Event helper registers events in the shared QXData, and SaveResults writes their result
 * files through QXFile; the bar's counts are then compared with what was stored. FormsFixture is
 * rebuilt around each run, but after the _data function, so rows hold plain values and the events
 * are made inside the test.
 */
#include "app/Forms.h"
#include "events/EventSelection.h"
#include "model/DataForm.h"
#include "platform/Clock.h"
#include "storage/FileForm.h"
#include "tests/support/FormsFixture.h"

#include <QtTest>

namespace {
// The list in QXData and the caller share one object, so a later change to the returned event is
// seen by code that looks it up by GUID. The member count is text, which lets a row pass something
// that is no number.
std::shared_ptr<t_event_guids> Event(const QString& guid, const QString& type, const QString& heat,
    const QString& age, const QString& gender, const QString& memberCount = QStringLiteral("0"))
{
    auto event = std::make_shared<t_event_guids>();
    event->eventGuid = guid;
    event->eventType = type;
    event->heatType = heat;
    event->age = age;
    event->gender = gender;
    event->memberCount = memberCount;
    QXData->eventGuidList.Add(guid, event);
    return event;
}

// One result per letter: r entered, u recorded and uploaded, d "DNS", n not nominated, U uploaded but
// not nominated.
void SaveResults(const t_event_guids& event, const QString& results)
{
    // The file is found again by event type, heat type, age and gender, so two events that agree
    // in all four would share one file.
    RecordList<t_result> list;
    for (const QChar kind : results) {
        auto result = std::make_shared<t_result>();
        // Nomination and upload are set independently: "Ud" gives a denominated result that was
        // uploaded, then a nominated one still at "DNS".
        result->nominated = kind != u'n' && kind != u'U';
        result->uploaded = kind == u'u' || kind == u'U';
        // A new result stands as "DNS" until a value is entered.
        if (kind != u'd')
            result->SetStatus(QString());
        // The key is the count before the add, so "rud" gets the keys 0, 1 and 2 and keeps the
        // order of its letters.
        list.Add(QString::number(list.Count()), result);
    }
    // A failed QVERIFY leaves only this helper; the test is marked as failed but runs on. An empty
    // string still saves a list, one without results.
    QVERIFY(QXFile->SaveEventResults(event.eventType, event.heatType, event.age, event.gender, &list));
}
} // namespace

class EventSelectionTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { fixture = std::make_unique<FormsFixture>(); }
    void cleanup() { fixture.reset(); }

    void subSectionsOrderByHeatTypeThenDivision()
    {
        QFETCH(QStringList, heats);
        QFETCH(QStringList, expected);
        QCOMPARE(EventSelection::OrderSubSections(heats), expected);
        // The comparisons are no strict order; the exchange still ends the same way every time.
        QCOMPARE(EventSelection::OrderSubSections(heats), expected);
    }
    void subSectionsOrderByHeatTypeThenDivision_data()
    {
        QTest::addColumn<QStringList>("heats");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("known names") << QStringList { "Final", "Heat_B", "Heat_A", "Semi" }
                                     << QStringList { "Heat_A", "Heat_B", "Semi", "Final" };
        // The order of divisions is not alphabetical: a heat without a division comes first, and N
        // goes behind R.
        QTest::newRow("no division first") << QStringList { "Heat_B", "Heat", "Heat_N", "Heat_R" }
                                           << QStringList { "Heat", "Heat_B", "Heat_R", "Heat_N" };
        // Z goes ahead of A, and the two unknown names land on either side of Semi. The expected
        // list holds for this input order, so shuffling the input may need another expectation.
        QTest::newRow("unknown names and division Z")
            << QStringList { "Final", "Repechage", "Heat_B", "Heat_Z", "Heat_A", "Semi", "Open" }
            << QStringList { "Heat_Z", "Heat_A", "Heat_B", "Open", "Semi", "Repechage", "Final" };
    }

    void bandsAlternateWhiteAndLightBlue()
    {
        // Four indexes cover the pair of colours twice, so a rule that merely singled out the
        // first band would fail at index 2.
        QCOMPARE(EventSelection::BandColour(0), QColor(Qt::white));
        QCOMPARE(EventSelection::BandColour(1), QColor(0xBE, 0xE0, 0xEA));
        QCOMPARE(EventSelection::BandColour(2), QColor(Qt::white));
        QCOMPARE(EventSelection::BandColour(3), QColor(0xBE, 0xE0, 0xEA));
    }

    void headersStickWhileTheirSectionIsCut_data()
    {
        QTest::addColumn<int>("viewportTop");
        QTest::addColumn<int>("expected");
        // A section at 300, 400 high, with its 60-high header.
        QTest::newRow("above the section") << 0 << 0;
        QTest::newRow("at its top") << 300 << 0;
        // The offset is measured from the section's own top: 450 - 300 = 150.
        QTest::newRow("cut") << 450 << 150;
        // 680 - 300 would be 380, but the 60-high header must stay inside the 400-high section, so
        // the offset stops at 400 - 60 = 340.
        QTest::newRow("pushed out by its end") << 680 << 340;
        // The section ends at 300 + 400 = 700. That end is exclusive, so the header is back at 0
        // there.
        QTest::newRow("past it") << 700 << 0;
    }
    void headersStickWhileTheirSectionIsCut()
    {
        QFETCH(int, viewportTop);
        QFETCH(int, expected);
        QCOMPARE(EventSelection::StickyHeaderTop(300, 400, 60, viewportTop), expected);
    }

    void groupKeyJoinsEventTypeAndHeatType()
    {
        // The division and the gender do not enter the key: Heat_A for boys and Heat_B for girls
        // share one group, while the final gets its own.
        QCOMPARE(
            EventSelection::GroupKey(*Event("1", "100m", "Heat_A", "U10", "M")), QStringLiteral("100mHeat"));
        QCOMPARE(
            EventSelection::GroupKey(*Event("2", "100m", "Heat_B", "U10", "F")), QStringLiteral("100mHeat"));
        QCOMPARE(
            EventSelection::GroupKey(*Event("3", "100m", "Final", "U10", "F")), QStringLiteral("100mFinal"));
    }

    void groupedBarNamesHeatsAndAgeGroups()
    {
        const auto a = Event("1", "100m", "Heat_A", "U10", "M");
        const auto b = Event("2", "100m", "Heat_B", "U10", "F");
        const auto c = Event("3", "100m", "Heat_B", "U10", "F");
        // Events b and c agree in heat, age and gender, yet B and U10F are named once. U10F also
        // comes before U10M although the U10M event was passed first.
        const EventSelection::BarTexts bar = EventSelection::GroupedBar({ a, b, c });
        QVERIFY(bar.shown);
        QCOMPARE(bar.eventHeat, QStringLiteral("100m - Heat A, B"));
        QCOMPARE(bar.ageGender, QStringLiteral("U10F, U10M"));
        QVERIFY(!bar.summaryVisible);
        // Without events there is nothing to name, so the bar is not shown at all.
        QVERIFY(!EventSelection::GroupedBar({}).shown);
    }

    void groupedBarCountsTheResultFiles_data()
    {
        QTest::addColumn<QStringList>("memberCounts");
        QTest::addColumn<QStringList>("results");
        QTest::addColumn<QString>("counts");
        QTest::addColumn<bool>("summary");
        // The figures are summed over the group: 8 + 4 = 12 members, two results from "rr" and one
        // from "u" make 3 recorded, of which 1 is uploaded.
        QTest::newRow("recorded and uploaded") << QStringList { "8", "4" } << QStringList { "rr", "u" }
                                               << "3 of 12 results recorded, 1 uploaded" << true;
        // With a member total of 0 the text gives no figures, although three results are stored;
        // the summary follows the stored results and stays visible.
        QTest::newRow("members 0 with results recorded")
            << QStringList { "0", "0" } << QStringList { "rr", "u" } << "No results recorded" << true;
        // The count "x" adds 0, which leaves 0 + 5 = 5 members. The second event has an empty but
        // not null string, so it gets a file without results.
        QTest::newRow("member count not a number") << QStringList { "x", "5" } << QStringList { "r", "" }
                                                   << "1 of 5 results recorded, 0 uploaded" << true;
        // Neither the uploaded flag nor an entered value helps a denominated result: "U" counts in
        // neither figure.
        QTest::newRow("DNS and denominated are not recorded")
            << QStringList { "6", "6" } << QStringList { "dn", "Ud" }
            << "0 of 12 results recorded, 0 uploaded" << false;
        QTest::newRow("no result files") << QStringList { "6", "6" } << QStringList { QString(), QString() }
                                         << "0 of 12 results recorded, 0 uploaded" << false;
    }
    void groupedBarCountsTheResultFiles()
    {
        QFETCH(QStringList, memberCounts);
        QFETCH(QStringList, results);
        QFETCH(QString, counts);
        QFETCH(bool, summary);
        const auto a = Event("1", "Long Jump", "Heat", "U10", "M", memberCounts[0]);
        const auto b = Event("2", "Long Jump", "Heat", "U11", "M", memberCounts[1]);
        // Null and empty differ here: null writes no file, empty writes a file without results.
        if (!results[0].isNull())
            SaveResults(*a, results[0]);
        if (!results[1].isNull())
            SaveResults(*b, results[1]);
        const EventSelection::BarTexts bar = EventSelection::GroupedBar({ a, b });
        QCOMPARE(bar.counts, counts);
        QCOMPARE(bar.summaryVisible, summary);
        QCOMPARE(bar.eventHeat, QStringLiteral("Long Jump - Heat"));
    }

    void manualBarTexts_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QStringList>("genders");
        QTest::addColumn<QStringList>("ages");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("ageGender");
        QTest::addColumn<QString>("counts");
        QTest::newRow("no event") << "" << QStringList { "F" } << QStringList { "U10" } << false << ""
                                  << "";
        QTest::newRow("placeholder") << "Event" << QStringList() << QStringList() << false << ""
                                     << "";
        QTest::newRow("nothing picked") << "100m" << QStringList() << QStringList() << true << "Manual Entry"
                                        << "Select Age/Gender to work with nominations";
        QTest::newRow("only a gender")
            << "100m" << QStringList { "F" } << QStringList() << true << "Manual Entry"
            << "Select Age to work with nominations";
        QTest::newRow("only ages") << "100m" << QStringList() << QStringList { "U10" } << true
                                   << "Manual Entry"
                                   << "Select Gender to work with nominations";
        // The two picks are crossed with gender as the outer loop, so both ages of F come before
        // those of M. No member counter is passed, and the counts stay empty.
        QTest::newRow("genders outer, ages inner")
            << "100m" << QStringList { "F", "M" } << QStringList { "U10", "U11" } << true
            << "U10F, U11F, U10M, U11M"
            << "";
    }
    void manualBarTexts()
    {
        QFETCH(QString, event);
        QFETCH(QStringList, genders);
        QFETCH(QStringList, ages);
        QFETCH(bool, shown);
        QFETCH(QString, ageGender);
        QFETCH(QString, counts);
        // The heat is a real choice while "Division" is the picker's caption, so the expected
        // title ends in "Heat" without a division.
        EventSelection::ManualChoice choice { event, "Heat", "Division", genders, ages, nullptr };
        const EventSelection::BarTexts bar = EventSelection::ManualBar(choice);
        QCOMPARE(bar.shown, shown);
        // A hidden bar is checked for nothing else, so the empty texts in those rows are fillers.
        if (!shown)
            return;
        QCOMPARE(bar.eventHeat, event + QStringLiteral(": Heat"));
        QCOMPARE(bar.ageGender, ageGender);
        QCOMPARE(bar.counts, counts);
        QVERIFY(!bar.summaryVisible);
    }

    void manualBarCountsMembersOfThePickedGroups()
    {
        // The heat type is stored as "Semi_B", the form the choice of "Semi" and "B" is joined to,
        // so the bar finds this file.
        SaveResults(*Event("1", "100m", "Semi_B", "U10", "F"), QStringLiteral("rud"));
        QStringList asked;
        EventSelection::ManualChoice choice { "100m", "Semi", "B", { "F" }, { "U10", "U11" },
            [&](const QStringList& ageGenders) {
                asked = ageGenders;
                return 7;
            } };
        const EventSelection::BarTexts bar = EventSelection::ManualBar(choice);
        QCOMPARE(bar.eventHeat, QStringLiteral("100m: Semi_B"));
        QCOMPARE(asked, (QStringList { "U10F", "U11F" }));
        // "rud" gives two recorded results, one of them uploaded; "d" counts in neither. U11F has
        // no file and adds nothing, and the 7 is what the callback returned for both groups
        // together.
        QCOMPARE(bar.counts, QStringLiteral("2 of 7 results recorded, 1 uploaded"));
    }

private:
    std::unique_ptr<FormsFixture> fixture;
};

QTEST_MAIN(EventSelectionTest)
#include "tst_eventselection.moc"
