/*
 * Drives the shared Race screen through its own handlers and compares the first names on the
 * visible cards, or the lines of the second tab, with the expected order. Athletes supplies the
 * same three girls to the tests, and the settings that decide how the screen opens are changed
 * before it opens. What must outlast the screen is read back from storage: SavedSettings reloads
 * the settings, and Stored gives the group's saved results. Timer handlers are called directly, so
 * a search takes effect without waiting.
 */
#include "model/DataForm.h"
#include "results/RaceForm.h"
#include "tests/results/RaceScreenTestData.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QtTest>

using namespace RaceScreenTestData;

// The results screen's order and search: the sort list and direction saved at once, the cards kept in
// order, and the search that parks rows out of view while they still count.
class RaceSortingTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FormsFixture> forms;

    // Joanne Smith (1001), Ann Lee (1002) and Bob Jones (1003), girls of 12.
    static QList<std::shared_ptr<t_member_data>> Athletes()
    {
        QList<std::shared_ptr<t_member_data>> members;
        // Number order (Joanne, Ann, Bob) differs from first-name order (Ann, Bob, Joanne), so a
        // sort that does nothing cannot pass.
        const char* names[][2] = { { "Joanne", "Smith" }, { "Ann", "Lee" }, { "Bob", "Jones" } };
        for (int i = 0; i < 3; ++i)
            members << CardTestData::AddMember(QStringLiteral("m-%1").arg(i), QString::number(1001 + i),
                QLatin1String(names[i][0]), QLatin1String(names[i][1]));
        return members;
    }
    static QStringList ShownNames()
    {
        QStringList names;
        for (int i = 0; i < Race->NominatedList()->Count(); ++i)
            if (!Race->NominatedList()->At(i)->isHidden())
                names << Race->NominatedList()->At(i)->State().member->firstname;
        return names;
    }
    static QStringList Lines()
    {
        QStringList lines;
        for (int i = 0; i < Race->DenominatedView()->count(); ++i)
            lines << Race->DenominatedView()->item(i)->text();
        return lines;
    }
    static void ShowTab(int index) { Race->findChild<QTabWidget*>()->setCurrentIndex(index); }
    static void Search(const QString& text)
    {
        Race->SearchEdit()->setText(text);
        Race->TimerSearchTimer();
    }
    // The settings as the file holds them.
    static s_settings SavedSettings()
    {
        const s_settings inMemory = QXData->currentSettings;
        // LoadSettings fills currentSettings itself. Clearing it first keeps a value that is only
        // in memory from passing as saved, and the copy taken above is put back afterwards so the
        // running test goes on unchanged.
        QXData->currentSettings = s_settings();
        QXFile->LoadSettings(nullptr);
        const s_settings saved = QXData->currentSettings;
        QXData->currentSettings = inMemory;
        return saved;
    }

private Q_SLOTS:
    void init() { forms = SignedInScreen(); }
    void cleanup()
    {
        // The screen is closed while the fixture it was opened under still exists.
        Race->close();
        forms.reset();
    }

    void sortListAndArrowReorderBothTabsAndSaveAtOnce()
    {
        // Cy is added last but has the lowest number, so coming first shows that the cards are
        // ordered by number, not by insertion.
        const auto members = Athletes() << CardTestData::AddMember("m-3", "1000", "Cy", "Adams");
        QVERIFY(OpenForMembers(members, QStringLiteral("Shot Put")));
        QCOMPARE(ShownNames(), QStringList({ "Cy", "Joanne", "Ann", "Bob" }));
        // Tapping the nominate area moves Cy and Joanne to the other tab, which leaves two
        // athletes on each side for the sort to reorder.
        for (const char* guid : { "m-3", "m-0" }) {
            TListBoxResults* out = Row(guid);
            QTest::mouseClick(out, Qt::LeftButton, {}, out->NominateRect().center().toPoint());
        }

        Race->SortList()->setCurrentIndex(Race->SortList()->findText(QStringLiteral("Firstname")));
        QCOMPARE(Race->SortKey(), 1);
        QCOMPARE(ShownNames(), QStringList({ "Ann", "Bob" }));
        QVERIFY(Lines().first().contains(QStringLiteral("Cy")));
        QCOMPARE(SavedSettings().sorting, QStringLiteral("Firstname"));

        Race->ImageSortOrderClick();
        QCOMPARE(ShownNames(), QStringList({ "Bob", "Ann" }));
        QVERIFY(Lines().first().contains(QStringLiteral("Joanne")));
        QVERIFY(!SavedSettings().sortAscending);
        QCOMPARE(Race->SortArrowAngle(), 180.0);
    }

    void pbOrderFromTheSettingPutsHighestFirstAndNoPBLast()
    {
        const auto members = Athletes();
        CardTestData::AddPB(QStringLiteral("Shot Put"), QStringLiteral("9.00"), QStringLiteral("m-0"));
        CardTestData::AddPB(QStringLiteral("Shot Put"), QStringLiteral("11.00"), QStringLiteral("m-2"));
        QXData->currentSettings.sorting = QStringLiteral("PB");
        QVERIFY(OpenForMembers(members, QStringLiteral("Shot Put")));
        QCOMPARE(Race->SortList()->currentText(), QStringLiteral("PB"));
        // Bob's 11.00 comes before Joanne's 9.00, which a comparison as text would reverse.
        QCOMPARE(ShownNames(), QStringList({ "Bob", "Joanne", "Ann" }));
        Race->ImageSortOrderClick();
        // Only the two with a PB change places; Ann, who has none, stays last in either direction.
        QCOMPARE(ShownNames(), QStringList({ "Joanne", "Bob", "Ann" }));
    }

    // The list follows places as they change, but not while the keypad is open on it.
    void placeOrderWaitsForTheKeypadToClose()
    {
        QXData->currentSettings.sorting = QStringLiteral("Place");
        QVERIFY(OpenForMembers(Athletes(), QStringLiteral("Shot Put")));
        Enter("m-2", 0, "9");
        QCOMPARE(ShownNames(), QStringList({ "Bob", "Joanne", "Ann" }));
        Race->OpenKeypad(Row("m-1"), 0);
        QTest::keyClicks(Race, "12");
        // Next commits Ann's 12, which beats Bob's 9, but keeps the keypad open, so the old order
        // must still show.
        Race->ButtonNextClick();
        QCOMPARE(ShownNames(), QStringList({ "Bob", "Joanne", "Ann" }));
        Race->ButtonCancelEditClick();
        QCOMPARE(ShownNames(), QStringList({ "Ann", "Bob", "Joanne" }));
    }

    void searchParksRowsThatStillArePlacedAndSaved()
    {
        QVERIFY(OpenForMembers(Athletes(), QStringLiteral("Shot Put")));
        Enter("m-2", 0, "9.5");
        Race->ButtonSearchClick();
        QVERIFY(Race->SearchOpen());
        // The search ignores case and matches inside a name: "ann" finds Joanne as well as Ann,
        // and only Bob is parked.
        Search(QStringLiteral("ann"));
        QCOMPARE(ShownNames(), QStringList({ "Joanne", "Ann" }));
        QCOMPARE(Race->NominatedRows().size(), 3);

        // Ann's 10 beats the 9.5 of the parked Bob, so his stored place must become 2 although his
        // card is out of view.
        Enter("m-1", 0, "10");
        const auto stored = Stored("Shot Put", "12", "F");
        QCOMPARE(stored.size(), 3);
        QCOMPARE(stored.value("m-1")->Place, 1);
        QCOMPARE(stored.value("m-2")->Place, 2);
        QVERIFY(stored.value("m-2")->nominated);

        Race->ButtonCancelSearchClick();
        Race->TimerSearchTimer();
        QVERIFY(!Race->SearchOpen());
        QCOMPARE(ShownNames(), QStringList({ "Joanne", "Ann", "Bob" }));
    }

    void denominatedLinesFilterByNumberOrNameOnTabChange()
    {
        // With this off, the athletes start as lines on the second tab.
        QXData->currentSettings.startNominated = false;
        Race->OpenForMembers(Athletes(), QStringLiteral("Shot Put"), QStringLiteral("Final"));
        QVERIFY(QTest::qWaitFor([] { return !Race->Busy(); }, 20000));
        ShowTab(0);
        Search(QStringLiteral("ann"));
        // The text was applied while the first tab was showing, so the second tab's lines are
        // still unfiltered; the same text cuts them to Joanne and Ann once that tab is in front.
        QCOMPARE(Lines().size(), 3);
        ShowTab(1);
        Race->TimerSearchTimer();
        QCOMPARE(Lines().size(), 2);
        Search(QStringLiteral("1003"));
        QCOMPARE(Lines().size(), 1);
        QVERIFY(Lines().first().contains(QStringLiteral("Bob")));
        Search(QString());
        QCOMPARE(Lines().size(), 3);
    }
};

QTEST_MAIN(RaceSortingTest)
#include "tst_racesorting.moc"
