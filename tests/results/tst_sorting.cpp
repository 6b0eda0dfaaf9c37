/*
 * Checks the comparison, sorting and search functions behind the results screen on rows built in
 * memory. The comparison test is driven by a table: each entry holds two SampleRow values, which
 * Build() turns into cards, plus a key, a direction and the expected outcome. Further tests cover
 * the translation of the setting text into a key, two sorting routines run on the same rows, and
 * the search match on members. The cards belong to the test object and are released before the
 * fixture under which they were built.
 */
#include "model/DataForm.h"
#include "results/CardState.h"
#include "results/Nominations.h"
#include "results/Sorting.h"
#include "tests/results/CardTestData.h"
#include "tests/support/FormsFixture.h"

#include <QtTest>

// A row of the comparison table: the entrant's number and names, its PB text (none when null), its place and
// its Order# comment.
struct SampleRow {
    // Needed for the metatype below, since QVariant works with types that can be default
    // constructed.
    SampleRow() = default;
    // A null pb becomes a null string, which Build() tells apart from an empty one: with "" the
    // card would still get a PB record, just with an empty text.
    SampleRow(const char* id, const char* first, const char* last = "Lee", const char* pb = nullptr,
        int place = 0, const char* order = "")
        : id(QLatin1String(id))
        , first(QLatin1String(first))
        , last(QLatin1String(last))
        , pb(pb ? QString(QLatin1String(pb)) : QString())
        , place(place)
        , order(QLatin1String(order))
    {
    }
    QString id;
    QString first;
    QString last;
    QString pb;
    // Zero means unplaced, and such a row sorts behind the placed ones.
    int place = 0;
    QString order;
};
// Lets QTest::addColumn and QFETCH carry a SampleRow. It must stand outside the class and after
// the complete type.
Q_DECLARE_METATYPE(SampleRow)

// The order of the results screen's rows and its search match, without the screen.
class SortingTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FormsFixture> forms;
    // Owns the cards through pointers, so a reference returned by Build() stays valid when the
    // vector grows. With cards stored by value, building rowB could leave rowA dangling.
    std::vector<std::unique_ptr<CardState>> built;

    CardState& Build(const SampleRow& sample, const QString& event)
    {
        // The guid comes from the number of cards built so far, so two samples with the same
        // membership number still become different members. cleanup() empties the list, so every
        // test starts again at m-0.
        const QString guid = QStringLiteral("m-%1").arg(built.size());
        CardTestData::AddMember(guid, sample.id, sample.first, sample.last);
        auto entrant = CardTestData::Entrant(event, QStringLiteral("Final"), guid);
        entrant->membershipNumber = sample.id;
        auto card = std::make_unique<CardState>();
        card->Build(entrant, nullptr);
        if (!sample.pb.isNull()) {
            card->pbRecord = std::make_shared<t_pb_data>();
            card->pbRecord->resultValue = sample.pb;
        }
        card->SetPlace(sample.place);
        // The Order# value has no field of its own here; it travels in the comments of the result.
        card->result->comments = sample.order;
        built.push_back(std::move(card));
        // The local pointer is empty after the move, so the card has to be reached through the
        // vector.
        return *built.back();
    }

private Q_SLOTS:
    void init()
    {
        forms = std::make_unique<FormsFixture>();
        CardTestData::AddEvents();
    }
    void cleanup()
    {
        // The cards go first, so that none of them outlives the fixture whose data they were built
        // from.
        built.clear();
        forms.reset();
    }

    // Qt Test pairs this with the function of the same name without _data and runs that once per
    // row, with init() and cleanup() around each run.
    void compareRowsFollowsKeyAndDirection_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("ascending");
        QTest::addColumn<SampleRow>("a");
        QTest::addColumn<SampleRow>("b");
        // -1 puts a before b, 1 puts it after, and 0 leaves them equal. The test compares the
        // exact value, so a comparison returning some other negative or positive number would
        // fail.
        QTest::addColumn<int>("expected");
        const QString shot = QStringLiteral("Shot Put");
        using S = Sorting::SortKey;
        // As texts, "10" would come before "9", because '1' is less than '9'.
        QTest::newRow("numbers, not texts: 9 before 10")
            << shot << int(S::IdNumber) << true << SampleRow { "9", "Ann" } << SampleRow { "10", "Ann" }
            << -1;
        QTest::newRow("descending turns the number order")
            << shot << int(S::IdNumber) << false << SampleRow { "9", "Ann" } << SampleRow { "10", "Ann" }
            << 1;
        // The tie on the number is broken by the first name with regard to case: 'A' has a lower
        // character code than 'a'.
        QTest::newRow("equal numbers: capitals first")
            << shot << int(S::IdNumber) << true << SampleRow { "12", "Ann" } << SampleRow { "12", "ann" }
            << -1;
        QTest::newRow("equal number and first name")
            << shot << int(S::IdNumber) << true << SampleRow { "12", "Ann" } << SampleRow { "12", "Ann" }
            << 0;
        // The partner is 0 to pin the value down: if "X7" were read as 0, number and name would
        // tie and the result would be 0.
        QTest::newRow("a number that is not an integer sorts as -1")
            << shot << int(S::IdNumber) << true << SampleRow { "X7", "Ann" } << SampleRow { "0", "Ann" }
            << -1;
        QTest::newRow("first names without regard to case")
            << shot << int(S::Firstname) << true << SampleRow { "5", "bob" } << SampleRow { "4", "Ann" } << 1;
        QTest::newRow("equal first names fall back to the number")
            << shot << int(S::Firstname) << true << SampleRow { "5", "ann" } << SampleRow { "4", "Ann" } << 1;
        QTest::newRow("surnames, descending")
            << shot << int(S::Lastname) << false << SampleRow { "1", "Ann", "Adams" }
            << SampleRow { "2", "Ann", "Brown" } << 1;
        QTest::newRow("PB with Up, ascending: the highest first")
            << shot << int(S::PB) << true << SampleRow { "1", "Ann", "Lee", "9.50" }
            << SampleRow { "2", "Ann", "Lee", "10.20" } << 1;
        // 2:10.00 is 130 seconds and 2:05.50 is 125.5, so the second row is the better one and a
        // goes after it.
        QTest::newRow("PB with Down, ascending: the lowest first")
            << QStringLiteral("800m") << int(S::PB) << true << SampleRow { "1", "Ann", "Lee", "2:10.00" }
            << SampleRow { "2", "Ann", "Lee", "2:05.50" } << 1;
        QTest::newRow("PB with Up, descending: the lowest first")
            << shot << int(S::PB) << false << SampleRow { "1", "Ann", "Lee", "9.50" }
            << SampleRow { "2", "Ann", "Lee", "10.20" } << -1;
        // "9.5" and "09.50" differ as texts but are the same value, so the numbers 2 and 1 decide.
        QTest::newRow("equal PBs fall back to the number")
            << shot << int(S::PB) << true << SampleRow { "2", "Ann", "Lee", "9.5" }
            << SampleRow { "1", "Ann", "Lee", "09.50" } << 1;
        QTest::newRow("a row without a PB is last, ascending")
            << shot << int(S::PB) << true << SampleRow { "1", "Ann" }
            << SampleRow { "2", "Ann", "Lee", "9.0" } << 1;
        // The same answer as in the ascending case above: a missing PB is settled before the
        // direction is applied.
        QTest::newRow("a row without a PB is last, descending")
            << shot << int(S::PB) << false << SampleRow { "1", "Ann" }
            << SampleRow { "2", "Ann", "Lee", "9.0" } << 1;
        QTest::newRow("neither has a PB: the number, in the direction")
            << shot << int(S::PB) << false << SampleRow { "1", "Ann" } << SampleRow { "2", "Ann" } << 1;
        // Descending by number would put 6 before 5 and give 1; the expected -1 shows that this
        // fallback ignores the direction, unlike the one for two missing PBs.
        QTest::newRow("an unreadable PB: number ascending, whatever the direction")
            << shot << int(S::PB) << false << SampleRow { "5", "Ann", "Lee", "n/a" }
            << SampleRow { "6", "Ann", "Lee", "9.0" } << -1;
        QTest::newRow("places: the smaller first")
            << shot << int(S::Place) << true << SampleRow { "1", "Ann", "Lee", nullptr, 2 }
            << SampleRow { "2", "Ann", "Lee", nullptr, 1 } << 1;
        QTest::newRow("places descending: the larger first")
            << shot << int(S::Place) << false << SampleRow { "1", "Ann", "Lee", nullptr, 2 }
            << SampleRow { "2", "Ann", "Lee", nullptr, 1 } << -1;
        QTest::newRow("places descending: unplaced still last")
            << shot << int(S::Place) << false << SampleRow { "1", "Ann", "Lee", nullptr, 0 }
            << SampleRow { "2", "Ann", "Lee", nullptr, 3 } << 1;
        QTest::newRow("equal places fall back to the number")
            << shot << int(S::Place) << true << SampleRow { "2", "Ann", "Lee", nullptr, 1 }
            << SampleRow { "1", "Ann", "Lee", nullptr, 1 } << 1;
        // Unlike the ID number, this key is compared character by character, and '1' comes before
        // '9'.
        QTest::newRow("Order# as text: 10 before 9")
            << shot << int(S::OrderNumber) << true << SampleRow { "1", "Ann", "Lee", nullptr, 0, "10" }
            << SampleRow { "2", "Ann", "Lee", nullptr, 0, "9" } << -1;
        QTest::newRow("Order# descending: an empty one still last")
            << shot << int(S::OrderNumber) << false << SampleRow { "1", "Ann", "Lee", nullptr, 0, "" }
            << SampleRow { "2", "Ann", "Lee", nullptr, 0, "3" } << 1;
        // The numbers 9 and 10 differ, so a silent fallback to the number would give -1 and not 0.
        QTest::newRow("an unknown key keeps the order")
            << shot << 6 << true << SampleRow { "9", "Ann" } << SampleRow { "10", "Ann" } << 0;
    }
    void compareRowsFollowsKeyAndDirection()
    {
        QFETCH(QString, event);
        QFETCH(int, key);
        QFETCH(bool, ascending);
        QFETCH(SampleRow, a);
        QFETCH(SampleRow, b);
        QFETCH(int, expected);
        CardState& rowA = Build(a, event);
        CardState& rowB = Build(b, event);
        QCOMPARE(Sorting::CompareRows(rowA, rowB, key, ascending), expected);
    }

    void sortKeyComesFromTheSettingText_data()
    {
        // The expected keys are written as plain numbers, so renumbering the keys would fail here.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        QTest::newRow("Order#") << "Order#" << 5;
        QTest::newRow("ID Number") << "ID Number" << 0;
        QTest::newRow("PB") << "PB" << 3;
        QTest::newRow("letter case matters") << "pb" << 2;
        QTest::newRow("unknown text") << "Lane" << 2;
    }
    void sortKeyComesFromTheSettingText()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        // The second argument is the key to keep when the text is not recognised, which is why
        // "pb" and "Lane" both give 2.
        QCOMPARE(Sorting::UpdateSortKey(text, 2), expected);
    }

    // Unreadable PBs make the comparison inconsistent: both sorts still end, and the insertion keeps rows
    // that compare equal in the order they came.
    void sortsEndAndKeepEqualRowsInPlace()
    {
        const QString shot = QStringLiteral("Shot Put");
        std::vector<CardState*> rows;
        // The first and last samples are identical in every field, and "Di" has no PB, so she must
        // end up last.
        for (const SampleRow& sample : { SampleRow { "3", "Cy", "Lee", "9.0" },
                 SampleRow { "1", "Al", "Lee", "x" }, SampleRow { "2", "Bo", "Lee", "12.0" },
                 SampleRow { "4", "Di" }, SampleRow { "3", "Cy", "Lee", "9.0" } })
            rows.push_back(&Build(sample, shot));
        // Rows with an unreadable PB are ordered by number, which can form a circle. Take number 1
        // with 9.0, number 2 with "x" and number 3 with 12.0: 1 goes before 2 and 2 before 3 by
        // number, yet 3 goes before 1 by PB. std::sort has undefined behaviour with such a
        // comparison.
        const std::function<int(CardState* const&, CardState* const&)> byPB
            = [](CardState* const& a, CardState* const& b) {
                  return Sorting::CompareRows(*a, *b, Sorting::PB, true);
              };
        // Sorts a copy of the pointers, so rows keeps the original order for the lookups below.
        std::vector<CardState*> inserted = rows;
        Sorting::InsertionSort(inserted, byPB);
        QCOMPARE(inserted.size(), rows.size());
        QCOMPARE(inserted.back(), rows[3]);
        // The two equal rows stay in their order.
        const auto first = std::find(inserted.begin(), inserted.end(), rows[0]);
        // The search is by address, because the fields of the two equal rows can't tell them
        // apart.
        const auto second = std::find(inserted.begin(), inserted.end(), rows[4]);
        QVERIFY(first < second);

        const std::function<int(CardState* const&, CardState* const&)> byNumber
            = [](CardState* const& a, CardState* const& b) { return Sorting::CompareByIdNumber(*a, *b); };
        std::vector<CardState*> exchanged = rows;
        Sorting::ExchangeSort(exchanged, byNumber);
        QStringList numbers;
        for (CardState* row : exchanged)
            numbers << row->entrant->membershipNumber;
        // Only the numbers are compared, so this says nothing about which of the two rows numbered
        // 3 comes first.
        QCOMPARE(numbers, QStringList({ "1", "2", "3", "3", "4" }));
    }

    void searchMatchesNumberOrFullName_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("joanne");
        QTest::addColumn<bool>("ann");
        QTest::addColumn<bool>("bob");
        // "Joanne" contains "ann" in the middle, so a match need not start at the beginning of the
        // name.
        QTest::newRow("part of a first name, any case") << "ann" << true << true << false;
        // The text spans the space in "Joanne Smith", so the names must be joined before
        // searching; neither name alone contains it.
        QTest::newRow("first and surname together") << "ne sm" << true << false << false;
        // Found inside "1204", so part of the number is enough.
        QTest::newRow("membership number") << "204" << false << false << true;
        QTest::newRow("empty matches all") << "" << true << true << true;
    }
    void searchMatchesNumberOrFullName()
    {
        QFETCH(QString, text);
        QFETCH(bool, joanne);
        QFETCH(bool, ann);
        QFETCH(bool, bob);
        QCOMPARE(
            Sorting::MatchesSearch(*CardTestData::AddMember("a", "101", "Joanne", "Smith"), text), joanne);
        QCOMPARE(Sorting::MatchesSearch(*CardTestData::AddMember("b", "102", "Ann", "Lee"), text), ann);
        QCOMPARE(Sorting::MatchesSearch(*CardTestData::AddMember("c", "1204", "Bob", "Jones"), text), bob);
    }
};

QTEST_MAIN(SortingTest)
#include "tst_sorting.moc"
