/*
 * Checks how result rows are divided into save groups, one per event, heat, age group and gender,
 * and how the groups reach the result files. The grouping tests hand over a nominated and a
 * denominated list of rows and compare the member guids of the groups in order. The round trip
 * then writes through SaveData, reads back through QXFile and compares the results in their
 * formatted form. The tests share the settings in QXData, which init() fills again before each
 * test function.
 */
#include "results/SaveData.h"
#include "storage/FileForm.h"
#include "tests/results/PlacingTestData.h"
#include "tests/support/FormsFixture.h"

#include <QtTest>

using namespace PlacingTestData;

class SaveGroupsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FormsFixture> forms;

    // Keeps the order of the group, so a comparison with the returned list checks the sequence as
    // well as the members.
    static QStringList Guids(const SaveGroup& group)
    {
        QStringList guids;
        for (const t_result* result : group.results)
            guids << result->memberGuid;
        return guids;
    }

    // Joins the keys in list order, so one string comparison catches a missing, surplus or
    // misplaced result.
    static QString Keys(const TQXFile::ResultList& list)
    {
        QStringList keys;
        for (int i = 0; i < list.Count(); ++i)
            keys << list.KeyAt(i);
        return keys.join(QLatin1Char(','));
    }

private slots:
    void init()
    {
        forms = std::make_unique<FormsFixture>();
        CardTestData::AddEvents();
        QXData->currentSettings.current_centre = QStringLiteral("North Centre");
        QXData->currentSettings.current_user = QStringLiteral("official");
        QXData->currentSettings.current_date = FormsFixture::DefaultNow();
    }
    // Destroys the fixture before the next init() runs. Without this, make_unique would construct
    // the new fixture while the old one still existed, because the assignment destroys the old one
    // only afterwards.
    void cleanup() { forms.reset(); }

    void groupKeyNamesTheResultFile()
    {
        t_event_save_data data;
        data.eventType = QStringLiteral("Long Jump");
        data.heattype = QStringLiteral("Heat");
        data.ageGroup = QStringLiteral("U13");
        data.gender = QStringLiteral("F");
        QCOMPARE(data.ToString(), QStringLiteral("Long Jump-Heat-U13-F"));
        // The group has no results and is still expected to be writable; clearing the gender alone
        // is enough to change that.
        SaveGroup group { data.eventType, data.heattype, data.ageGroup, data.gender, {} };
        QCOMPARE(group.Key(), data.ToString());
        QVERIFY(group.Writable());
        group.gender.clear();
        QVERIFY(!group.Writable());
    }

    void everyNominatedAndDenominatedRowLandsInItsGroup()
    {
        // A row text starts with age group and gender, and the result follows the bar. The guids
        // count from zero in the same order, so "12F|5.00" at index 1 is member m-1 in group 12-F.
        Rows rows = Build(
            QStringLiteral("Long Jump"), { "13M|4.00", "12F|5.00", "13M|3.00", "12F|", "12F|4.50", "13M|" });
        // Rows 0-3 are nominated (row 2 out of view of a search, which changes nothing here); rows 4 and 5
        // are denominated, one of them with a result still marked nominated.
        std::vector<CardState*> nominated { rows.cards[0].get(), rows.cards[1].get(), rows.cards[2].get(),
            rows.cards[3].get() };
        // Row 3 stays in the nominated list although its result says otherwise; this disagreement
        // is what keeps m-3 out of the groups.
        rows.cards[3]->result->nominated = false;
        rows.cards[5]->result->nominated = false;
        std::vector<CardState*> denominated { rows.cards[4].get(), rows.cards[5].get() };

        // Groups are expected in the order their first row turns up, nominated rows before
        // denominated ones. Row 0 opens 13-M, row 1 opens 12-F, row 2 joins the first and row 3 is
        // passed over; then row 4 joins 12-F and row 5 joins 13-M.
        const std::vector<SaveGroup> groups = SaveData::BuildSaveGroups(nominated, denominated);
        QCOMPARE(static_cast<int>(groups.size()), 2);
        QCOMPARE(groups[0].Key(), QStringLiteral("Long Jump-Final-13-M"));
        QCOMPARE(Guids(groups[0]), (QStringList { "m-0", "m-2", "m-5" }));
        QCOMPARE(groups[1].Key(), QStringLiteral("Long Jump-Final-12-F"));
        // A nominated row whose result was denominated is not saved from the nominated side.
        QCOMPARE(Guids(groups[1]), (QStringList { "m-1", "m-4" }));
    }

    void storedResultsOfMembersWithoutARowAreKept()
    {
        Rows rows = Build(QStringLiteral("Long Jump"), { "12F|5.00", "12F|4.00" });
        const auto all = rows.Pointers();
        std::vector<SaveGroup> groups = SaveData::BuildSaveGroups({ all[0] }, { all[1] });
        QCOMPARE(static_cast<int>(groups.size()), 1);

        const auto storedResult = [](const QString& guid) {
            auto result = std::make_shared<t_result>();
            result->memberGuid = guid;
            result->eventType = QStringLiteral("Long Jump");
            result->heattype = QStringLiteral("Final");
            return result;
        };
        // The file holds an older copy of m-0's result and the result of a member not on this screen.
        const std::vector<std::shared_ptr<t_result>> stored { storedResult("m-0"), storedResult("m-other"),
            storedResult("m-1") };
        // The third argument lists the rows on screen. m-0 and m-1 have rows, so their stored
        // copies are dropped, while m-other has none and is appended after the group's own
        // results.
        SaveData::KeepStoredResults(groups[0], stored, all);
        QCOMPARE(Guids(groups[0]), (QStringList { "m-0", "m-1", "m-other" }));
        // Compares addresses, not contents: the row's own result must win over the stored copy
        // with the same guid.
        QCOMPARE(groups[0].results[0], all[0]->result.get());
        // The group holds plain pointers and owns nothing, so the stored list and the rows must
        // live as long as the group is read.
        QCOMPARE(groups[0].results[2], stored[1].get());
    }

    void saveRoundTripKeepsEveryRowAndStoredResultsWithoutARow()
    {
        const QDateTime day = QXData->currentSettings.current_date;
        // A result of a member who has no row on this screen, already in the 12F file.
        auto other = std::make_shared<t_result>();
        other->loading = true;
        other->memberGuid = QStringLiteral("m-other");
        other->eventType = QStringLiteral("Long Jump");
        other->heattype = QStringLiteral("Final");
        other->eventResultGuid = QStringLiteral("r-other");
        other->SetFieldResult(0, QStringLiteral("03.90"));
        TQXFile::ResultList before;
        before.Add(other);
        // The 12F file has to exist before SaveResults runs, so that saving must merge with it and
        // not just create it.
        QVERIFY(QXFile->SaveEventResults(QStringLiteral("Long Jump"), QStringLiteral("Final"),
            QStringLiteral("12"), QStringLiteral("F"), &before));

        Rows rows = Build(
            QStringLiteral("Long Jump"), { "12F|5.00;4.00", "13M|4.10", "12F|4.50|DNF", "13M|", "12F|" });
        rows.cards[0]->SetComment(QStringLiteral("lane 2, windy"));
        // Row 2 is out of view of a search; saving covers it all the same. Row 4 is denominated.
        std::vector<CardState*> nominated { rows.cards[0].get(), rows.cards[1].get(), rows.cards[2].get(),
            rows.cards[3].get() };
        rows.cards[4]->result->nominated = false;
        QString error;
        QVERIFY2(SaveData::SaveResults(nominated, { rows.cards[4].get() }, day, &error), qPrintable(error));

        const auto girls = QXFile->LoadEventResults(
            QStringLiteral("Long Jump"), QStringLiteral("Final"), QStringLiteral("12"), QStringLiteral("F"));
        const auto boys = QXFile->LoadEventResults(
            QStringLiteral("Long Jump"), QStringLiteral("Final"), QStringLiteral("13"), QStringLiteral("M"));
        // Nominated rows 0 and 2 come first, then denominated row 4, then the stored result
        // without a row. The positions used with At() below rely on this order: index 1 is row 2,
        // not row 1.
        QCOMPARE(Keys(*girls), QStringLiteral("r-0,r-2,r-4,r-other"));
        QCOMPARE(Keys(*boys), QStringLiteral("r-1,r-3"));
        // Compares the written form of both results, so a field that FormatResult leaves out would
        // not show up as a difference here.
        const auto sameAs = [](const t_result* read, const CardState& card) {
            return TQXFile::FormatResult(read) == TQXFile::FormatResult(card.result.get());
        };
        QVERIFY(sameAs(girls->At(0).get(), *rows.cards[0]));
        QVERIFY(sameAs(girls->At(1).get(), *rows.cards[2]));
        QVERIFY(sameAs(girls->At(2).get(), *rows.cards[4]));
        // The denominated state must survive in the file, not just decide which list the row was
        // saved from.
        QVERIFY(!girls->At(2)->nominated);
        QCOMPARE(girls->At(0)->comments, QStringLiteral("lane 2, windy"));
        QCOMPARE(girls->At(1)->Status(), QStringLiteral("DNF"));
        QCOMPARE(girls->At(3)->fieldResult(0), QStringLiteral("03.90"));
        QVERIFY(sameAs(boys->At(0).get(), *rows.cards[1]));
        QVERIFY(sameAs(boys->At(1).get(), *rows.cards[3]));
    }

    void aGroupWithoutAgeGroupIsNotWritten()
    {
        Rows rows = Build(QStringLiteral("Long Jump"), { "12F|5.00" });
        rows.cards[0]->member->ageGroup.clear();
        // A group that can't be written is skipped without failing the save, so the call is still
        // expected to return true.
        QVERIFY(SaveData::SaveResults(rows.Pointers(), {}, QXData->currentSettings.current_date));
        QVERIFY(!QXFile->HasEventResults(
            QStringLiteral("Long Jump"), QStringLiteral("Final"), QString(), QStringLiteral("F")));
    }
};

// Supplies main(), which runs the private slots as tests. The moc include after it is needed
// because a Q_OBJECT class is defined in this source file.
QTEST_MAIN(SaveGroupsTest)
#include "tst_savegroups.moc"
