/*
 * Checks how event types become grouped rows, how members give the age and gender selectors and
 * the member counts, and how far content scrolls and grows when the on-screen keyboard covers a
 * control. Small helpers build record lists in memory, the code under test turns them into rows,
 * names or counts, and rows are flattened to one string that a data row can state. Nothing here
 * uses a fixture or a stored file, so the tests share no state and may run in any order.
 */
#include "events/EventCatalogue.h"
#include "tests/support/EventsTestSupport.h"
#include "widgets/KeyboardAvoidance.h"

#include <QtTest>

using EventCatalogue::Row;
using EventsTestSupport::EventType;

namespace {
std::shared_ptr<t_member_data> Member(const QString& id, const QString& age, const QString& gender)
{
    auto member = std::make_shared<t_member_data>();
    member->memberGuid = QStringLiteral("m-") + id;
    member->memberID = id;
    member->firstname = QStringLiteral("First") + id;
    member->surname = QStringLiteral("Last");
    member->ageGroup = age;
    member->gender = gender;
    return member;
}

// Numbers the members from 1, so entries with the same age and gender still get different
// identifiers and names; the first is "First1 Last".
RecordList<t_member_data> Members(const QList<QPair<QString, QString>>& ageGenders)
{
    RecordList<t_member_data> members;
    int n = 0;
    for (const auto& [age, gender] : ageGenders)
        members.Add(Member(QString::number(++n), age, gender));
    return members;
}

// Puts headers in square brackets and joins the rows with bars, so one comparison covers order,
// grouping and text. No rows give an empty string, which is what a search without a match expects.
QString Describe(const QList<Row>& rows)
{
    QStringList parts;
    for (const Row& row : rows)
        parts.append(row.header ? QLatin1Char('[') + row.text + QLatin1Char(']') : row.text);
    return parts.join(QLatin1Char('|'));
}

// The types are listed out of order: 200m with order 2 stands before 100m with order 1, and
// Sprints is split by Hurdles. A list that merely kept the order of insertion would fail the
// category rows.
RecordList<t_event_data> SampleTypes()
{
    RecordList<t_event_data> types;
    for (const auto& type : { EventType("200m", "running", "Sprints", "2"),
             EventType("Hurdles", "running", "Hurdles", "1"), EventType("100m", "running", "Sprints", "1"),
             EventType("Relay", "running", "Sprints", "x"), EventType("Cross", "Running", "Distance", "1"),
             EventType("High Jump Fosbury", "jumping", "Vertical", "2"),
             EventType("High Jump", "jumping", "Vertical", "1"),
             EventType("Long Jump", "jumping", "Horizontal", "1"),
             EventType("Triple Jump", "jumping", "Horizontal", "3"),
             EventType("Shot", "throwing", "Put", "1"), EventType("Tug", "other", "Fun", "1") })
        types.Add(type);
    return types;
}
} // namespace

class EventCatalogueTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Category 0 is running, 1 is jumping and 2 is throwing. Sub-categories come out in
    // alphabetical order, and the order number counts only within one of them.
    void categoryListsGroupBySubCategoryThenOrder_data()
    {
        QTest::addColumn<int>("category");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("rows");
        // "Running" is not "running"; "other" is in no list; "x" sorts as 99.
        QTest::newRow("running") << 0 << ""
                                 << "[Hurdles]|Hurdles|[Sprints]|100m|200m|Relay";
        QTest::newRow("jumping")
            << 1 << ""
            << "[Horizontal]|Long Jump|Triple Jump|[Vertical]|High Jump|High Jump Fosbury";
        QTest::newRow("throwing") << 2 << ""
                                  << "[Put]|Shot";
        // All jumping names contain "jump", so this search gives the same rows as no search at all
        // and shows that letter case is ignored.
        QTest::newRow("search keeps matches, drops empty headers")
            << 1 << "JUMP"
            << "[Horizontal]|Long Jump|Triple Jump|[Vertical]|High Jump|High Jump Fosbury";
        QTest::newRow("search in lower case") << 1 << "high jump"
                                              << "[Vertical]|High Jump|High Jump Fosbury";
        // Neither Hurdles nor Relay contains an "m", so the Hurdles header goes with its one event
        // while Sprints keeps two of its three.
        QTest::newRow("search drops a sub-category without a match") << 0 << "m"
                                                                     << "[Sprints]|100m|200m";
        QTest::newRow("search without a match") << 2 << "jump"
                                                << "";
    }
    void categoryListsGroupBySubCategoryThenOrder()
    {
        QFETCH(int, category);
        QFETCH(QString, search);
        QFETCH(QString, rows);
        EventCatalogue::Lists lists;
        lists.Build(SampleTypes());
        QCOMPARE(Describe(lists.Rows(category, search)), rows);
    }

    void recordsCarryTheFiveFields()
    {
        EventCatalogue::Lists lists;
        lists.Build(SampleTypes());
        // Relay comes last because Sprints follows Hurdles and its order "x" became 99. The
        // reference points into the built list, so it is read before the rebuild below and not
        // after it.
        const EventCatalogue::Record& relay = lists.Records(0).last();
        QCOMPARE(relay.Event, QString("Relay"));
        QCOMPARE(relay.Guid, QString("guid-Relay"));
        QCOMPARE(relay.Category, QString("running"));
        QCOMPARE(relay.SubCategory, QString("Sprints"));
        QCOMPARE(relay.Order, 99);
        // A rebuild replaces the lists.
        lists.Build(RecordList<t_event_data>());
        QVERIFY(lists.Records(0).isEmpty());
    }

    // Headers follow the first appearance of a category, here jumping, running, other, and not the
    // alphabet. Names within a group sort without regard to case: by character code "Long Jump"
    // would come before "high Jump". Unlike the category lists, "other" gets a group here.
    void favouritesGroupByFirstCategoryMetAndSortNames()
    {
        RecordList<t_event_data> favourites;
        for (const auto& type : { EventType("Long Jump", "jumping"), EventType("800m", "running"),
                 EventType("high Jump", "jumping"), EventType("Tug", "other") })
            favourites.Add(type);
        QCOMPARE(Describe(EventCatalogue::FavouriteRows(favourites)),
            QString("[Jumping]|high Jump|Long Jump|[Running]|800m|[Other]|Tug"));
        QVERIFY(EventCatalogue::FavouriteRows(RecordList<t_event_data>()).isEmpty());
    }

    void selectorsFoldLetterCaseAndOrderAges_data()
    {
        QTest::addColumn<QStringList>("ages");
        QTest::addColumn<QStringList>("genders");
        QTest::addColumn<QStringList>("ageButtons");
        QTest::addColumn<QStringList>("genderButtons");
        QTest::newRow("numbers before names")
            << QStringList { "14", "U12", "9" } << QStringList { "M", "M", "M" }
            << QStringList { "9", "14", "U12" } << QStringList { "M" };
        // The spelling met first is the one kept: "U10" stays and "u10" is folded into it, and "m"
        // stays although "M" follows. Genders are then sorted without regard to case, so F comes
        // before m.
        QTest::newRow("one button per age and gender whatever the case")
            << QStringList { "U10", "u10", "U11" } << QStringList { "m", "F", "M" }
            << QStringList { "U10", "U11" } << QStringList { "F", "m" };
        // The number 11 changes places with U13 at the front, so U13 lands behind Senior. A stable
        // sort would give 11, U13, Senior, U9 and fail this row.
        QTest::newRow("exchange order of names kept as met")
            << QStringList { "U13", "Senior", "11", "U9" } << QStringList { "F", "f", "F", "F" }
            << QStringList { "11", "Senior", "U13", "U9" } << QStringList { "F" };
    }
    // Ages and genders are parallel lists paired by index, so a data row needs as many genders as
    // ages.
    void selectorsFoldLetterCaseAndOrderAges()
    {
        QFETCH(QStringList, ages);
        QFETCH(QStringList, genders);
        QFETCH(QStringList, ageButtons);
        QFETCH(QStringList, genderButtons);
        QList<QPair<QString, QString>> pairs;
        for (int i = 0; i < ages.size(); ++i)
            pairs.append({ ages[i], genders[i] });
        const RecordList<t_member_data> members = Members(pairs);
        QCOMPARE(EventCatalogue::SelectorAges(members), ageButtons);
        QCOMPARE(EventCatalogue::SelectorGenders(members), genderButtons);
    }

    void memberTableCountsByAgeAndGenderWithoutCase()
    {
        RecordList<t_member_data> members
            = Members({ { "U10", "M" }, { "u10", "m" }, { "U10", "F" }, { "U11", "M" }, { "U10", "M" } });
        // A key without a record must be passed over: the table below still holds five members.
        members.Add(QStringLiteral("empty"), nullptr);
        EventCatalogue::MemberTable table;
        QVERIFY(!table.IsOpen());
        table.Build(members);
        QVERIFY(table.IsOpen());
        QCOMPARE(table.Members().size(), 5);
        QCOMPARE(table.Members().first().Name, QString("First1 Last"));
        QCOMPARE(table.Members().at(1).AG, QString("u10m"));
        QCOMPARE(table.Count({ "U10M" }), 3);
        // A group named twice, in whatever case, counts its members once: U10M, u10m and U10M make
        // 3, not 6. The text in AG still keeps the case of the member record, as the check on
        // entry 1 shows.
        QCOMPARE(table.Count({ "U10M", "u10m" }), 3);
        QCOMPARE(table.Count({ "U10M", "U10F", "U11M" }), 5);
        QCOMPARE(table.Count({ "U12M" }), 0);
    }

    void keyboardLiftsTheFocusedControlByTheOverlap_data()
    {
        QTest::addColumn<QRect>("focus");
        QTest::addColumn<int>("viewportTop");
        QTest::addColumn<QRect>("keyboard");
        QTest::addColumn<bool>("scrolled");
        QTest::addColumn<int>("newTop");
        const QRect keyboard(0, 500, 480, 300);
        // The bottom edge lies at 600 + 30 = 630 and the keyboard begins at 500, so the view moves
        // by 130. An edge at exactly 500 is not covered, and one pixel more scrolls by 1.
        QTest::newRow("covered") << QRect(10, 600, 200, 30) << 0 << keyboard << true << 130;
        QTest::newRow("bottom on the keyboard's top edge")
            << QRect(10, 470, 200, 30) << 0 << keyboard << false << 0;
        QTest::newRow("just covered") << QRect(10, 471, 200, 30) << 0 << keyboard << true << 1;
        QTest::newRow("above the keyboard") << QRect(10, 100, 200, 30) << 0 << keyboard << false << 0;
        // The result is the new absolute position, not the step: the overlap of 550 - 500 = 50 is
        // added to the 50 already scrolled.
        QTest::newRow("already scrolled") << QRect(10, 520, 200, 30) << 50 << keyboard << true << 100;
        QTest::newRow("keyboard hidden") << QRect(10, 600, 200, 30) << 0 << QRect() << false << 0;
        // The control spans x 300 to 399 and the keyboard ends at 199, so being low enough is not
        // sufficient; the two must also overlap sideways.
        QTest::newRow("beside the keyboard")
            << QRect(300, 600, 100, 30) << 0 << QRect(0, 500, 200, 300) << false << 0;
    }
    void keyboardLiftsTheFocusedControlByTheOverlap()
    {
        QFETCH(QRect, focus);
        QFETCH(int, viewportTop);
        QFETCH(QRect, keyboard);
        QFETCH(bool, scrolled);
        QFETCH(int, newTop);
        const KeyboardAvoidance::Scroll scroll = KeyboardAvoidance::Avoid(focus, viewportTop, keyboard);
        QCOMPARE(scroll.scrolled, scrolled);
        QCOMPARE(scroll.viewportTop, newTop);
    }

    // While scrolled, the bottom moves from 800 to 1100, by the keyboard's height of 300, which
    // leaves room to scroll. Content that already reaches 1500 keeps its bottom, and a keyboard
    // rectangle starting at 0 adds nothing.
    void contentGrowsWhileScrolledForTheKeyboard()
    {
        const QRect keyboard(0, 500, 480, 300);
        QCOMPARE(KeyboardAvoidance::ContentBottom(800, true, keyboard, 800), 1100);
        QCOMPARE(KeyboardAvoidance::ContentBottom(1500, true, keyboard, 800), 1500);
        QCOMPARE(KeyboardAvoidance::ContentBottom(800, false, keyboard, 800), 800);
        QCOMPARE(KeyboardAvoidance::ContentBottom(800, true, QRect(0, 0, 480, 300), 800), 800);
    }
};

// Runs with a QCoreApplication alone, so a test added here must not create widgets. The moc
// include below is needed because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(EventCatalogueTest)
#include "tst_eventcatalogue.moc"
