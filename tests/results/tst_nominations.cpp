/*
 * Checks the nomination helpers on hand-made data, with no widget involved. TapLock is stepped by
 * calling Tick by hand, and the other tests pass lists in and compare the index, group or list
 * that comes back. An index of -1 means that no row was found. Nominations are compared as short
 * text lines, so order and flag are checked in one go.
 */
#include "model/Records.h"
#include "results/Nominations.h"

#include <QtTest>

// Makes the type known to Qt's meta-type system, which addColumn and QFETCH use for the "visible"
// column.
Q_DECLARE_METATYPE(std::vector<bool>)

// The nomination moves without the screen: the tap lock, where the keypad goes after its row left, the row
// that "Nominate all" takes out next and the merge of copied nominations into a group's file.
class NominationsTest : public QObject {
    Q_OBJECT

    static std::shared_ptr<t_nomination> Entry(const QString& guid, bool nominated)
    {
        auto entry = std::make_shared<t_nomination>();
        entry->memberGuid = guid;
        entry->nominated = nominated;
        return entry;
    }
    static QStringList Lines(const TQXFile::NominationList& list)
    {
        QStringList lines;
        for (const auto& [key, entry] : list)
            lines << entry->memberGuid + (entry->nominated ? QStringLiteral("+") : QStringLiteral("-"));
        return lines;
    }

private Q_SLOTS:
    void lockDropsTapsUntilReleasedByEndOrSecondTick()
    {
        Nominations::TapLock lock;
        QVERIFY(lock.Take());
        QVERIFY(!lock.Take());
        lock.Tick();
        // This refused tap must not arm the lock anew: with a fresh count the next Tick would
        // still leave it locked.
        QVERIFY(!lock.Take());
        lock.Tick();
        QVERIFY(!lock.Locked());
        QVERIFY(lock.Take());
        // Release frees the lock at once, where ticks alone would take two.
        lock.Release();
        QVERIFY(lock.Take());
    }

    // A tick while unlocked disarms, so a tap just after it still holds for a full tick more.
    void tickWhileUnlockedDoesNotShortenTheNextLock()
    {
        Nominations::TapLock lock;
        lock.Tick();
        QVERIFY(lock.Take());
        lock.Tick();
        QVERIFY(lock.Locked());
        lock.Tick();
        QVERIFY(!lock.Locked());
    }

    void nextAfterRemovalGoesOnFromWhereTheRowStood_data()
    {
        // "visible" describes the list after the removal and "removedAt" is the index the row had,
        // so it may equal the list's size.
        QTest::addColumn<std::vector<bool>>("visible");
        QTest::addColumn<int>("removedAt");
        QTest::addColumn<int>("expected");
        QTest::newRow("the row that followed") << std::vector<bool> { true, true } << 1 << 1;
        QTest::newRow("skips hidden rows") << std::vector<bool> { true, false, true } << 1 << 2;
        QTest::newRow("wraps after the last") << std::vector<bool> { true, true } << 2 << 0;
        // Index 2 is hidden, the search wraps to 0, which is hidden too, and ends at 1.
        QTest::newRow("wraps past hidden rows") << std::vector<bool> { false, true, false } << 2 << 1;
        QTest::newRow("no visible row left") << std::vector<bool> { false, false } << 0 << -1;
        QTest::newRow("the list is empty") << std::vector<bool> {} << 0 << -1;
    }
    void nextAfterRemovalGoesOnFromWhereTheRowStood()
    {
        QFETCH(std::vector<bool>, visible);
        QFETCH(int, removedAt);
        QFETCH(int, expected);
        QCOMPARE(Nominations::NextAfterRemoval(visible, removedAt), expected);
    }

    void nominateAllTakesOutRowsWithoutValidResult()
    {
        // A result counts from 0.001 up, so 0.0009 at index 1 is the first row without one; the 0
        // after it is not reached.
        QCOMPARE(Nominations::NextWithoutResult({ 8.5f, 0.0009f, 0 }), 1);
        QCOMPARE(Nominations::NextWithoutResult({ 8.5f, -1 }), 1);
        QCOMPARE(Nominations::NextWithoutResult({ 0.001f, 12 }), -1);
        QCOMPARE(Nominations::NextWithoutResult({}), -1);
    }

    void groupsAreAgeGroupAndGenderWithFirstEntryKept()
    {
        Nominations::Groups groups;
        t_member_data girl;
        girl.memberGuid = QStringLiteral("g");
        girl.ageGroup = QStringLiteral("U13");
        girl.gender = QStringLiteral("F");
        t_member_data boy = girl;
        boy.memberGuid = QStringLiteral("b");
        boy.gender = QStringLiteral("M");
        Nominations::AddNomination(groups, girl, true);
        Nominations::AddNomination(groups, boy, false);
        // The second nomination of the same member is dropped, so "g" keeps the flag of its first.
        Nominations::AddNomination(groups, girl, false);
        QCOMPARE(groups.keys(), QStringList({ "U13F", "U13M" }));
        QCOMPARE(Lines(groups.value("U13F")), QStringList({ "g+" }));
        QCOMPARE(Lines(groups.value("U13M")), QStringList({ "b-" }));
    }

    void mergeReplacesThisScreensMembersAndKeepsTheRest()
    {
        TQXFile::NominationList saved;
        saved.Add(Entry("other", true));
        saved.Add(Entry("m-1", true));
        saved.Add(Entry("far", false));
        // Guids match without regard to case: our m-1 takes the place of the saved m-1, this M-1
        // goes, and m-2, which was not saved, lands at the end.
        saved.Add(Entry("M-1", false));
        TQXFile::NominationList ours;
        ours.Add(Entry("m-1", false));
        ours.Add(Entry("m-2", true));
        QCOMPARE(Lines(Nominations::Merge(saved, ours)), QStringList({ "other+", "m-1-", "far-", "m-2+" }));
        QCOMPARE(Lines(Nominations::Merge({}, ours)), QStringList({ "m-1-", "m-2+" }));
    }
};

QTEST_MAIN(NominationsTest)
#include "tst_nominations.moc"
