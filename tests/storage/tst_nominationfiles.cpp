/*
 * Checks how nomination groups are stored, one file for each group in the working day's
 * nominations folder. Lists are saved and compared with golden bytes, or files are written by hand
 * and loaded back, one group at a time or the whole folder at once. The group's name gives the
 * file name after unsuitable characters are replaced, and the same conversion gives the key under
 * which the folder load returns it.
 */
#include "model/DataForm.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/FormsFixture.h"

#include <QtTest>

using namespace FileTestSupport;

namespace {
const QString anaGuid = "0f8fad5b-d9cb-469f-a165-70867728950e";
const QString benGuid = "1b4e28ba-2fa1-11d2-883f-0016d3cca427";

// The day decides which folder holds the nominations, so one test passes a day of its own.
void SignIn(const QDateTime& day = QDateTime(QDate(2026, 12, 16), QTime(10, 30)))
{
    QXData->currentSettings.current_centre = "North Centre";
    QXData->currentSettings.current_user = "official";
    QXData->currentSettings.current_date = day;
}

std::shared_ptr<t_nomination> Nomination(const QString& guid, bool nominated)
{
    auto record = std::make_shared<t_nomination>();
    record->memberGuid = guid;
    record->nominated = nominated;
    return record;
}

// The list is keyed by the member's GUID and keeps this order, Ana and then Ben, which the golden
// file has too.
TQXFile::NominationList TwoNominations()
{
    TQXFile::NominationList list;
    list.Add(Nomination(anaGuid, true));
    list.Add(Nomination(benGuid, false));
    return list;
}
} // namespace

class NominationFilesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void savesTheGoldenBytes()
    {
        FormsFixture fixture;
        SignIn();
        QVERIFY(QXFile->SaveNominations(TwoNominations(), "U13Female"));
        QCOMPARE(ReadBytes(QXFile->GetNominationsFolder() + "U13Female.dat"), Fixture("nominations.dat"));
    }

    void loadsTheGoldenFile()
    {
        FormsFixture fixture;
        SignIn();
        QVERIFY(WriteBytes(QXFile->GetNominationsFolder() + "U13Female.dat", Fixture("nominations.dat")));
        const auto list = QXFile->LoadNominations("U13Female");
        QCOMPARE(list->Count(), 2);
        QCOMPARE(list->KeyAt(0), anaGuid);
        QVERIFY(list->At(0)->nominated);
        QCOMPARE(list->At(1)->memberGuid, benGuid);
        QVERIFY(!list->At(1)->nominated);
    }

    // This header carries no count, so a group without members is two lines long. The file exists
    // all the same, which is enough for HasNominations.
    void emptyGroupIsHeaderAndEnd()
    {
        FormsFixture fixture;
        SignIn();
        QVERIFY(QXFile->SaveNominations({}, "U15Male"));
        QCOMPARE(ReadBytes(QXFile->GetNominationsFolder() + "U15Male.dat"),
            Lines({ "QXNominationsDataFile,", "endoffile" }));
        QCOMPARE(QXFile->LoadNominations("U15Male")->Count(), 0);
        QVERIFY(QXFile->HasNominations());
    }

    void missingOrDamagedFileLoadsWhatItCan()
    {
        FormsFixture fixture;
        SignIn();
        QCOMPARE(QXFile->LoadNominations("U15Male")->Count(), 0);
        // The line for "b" lacks its end mark and is dropped, which leaves the two lines for "a":
        // the count is 2, not 3.
        QVERIFY(WriteBytes(QXFile->GetNominationsFolder() + "U15Male.dat",
            Lines({ "QXNominationsDataFile,", "memberGuid,a,nominated,true,endofnominations,",
                "memberGuid,b,nominated,true,", "memberGuid,a,nominated,false,endofnominations,",
                "endoffile" })));
        const auto list = QXFile->LoadNominations("U15Male");
        QCOMPARE(list->Count(), 2);
        // Both lines of the same member load; a lookup finds the first.
        QVERIFY(list->Find("a")->nominated);
    }

    void sanitisedNameIsFoundAgain_data()
    {
        // Names that could leave the folder or are not allowed in a file name, beside two that
        // must pass unchanged.
        QTest::addColumn<QString>("name");
        QTest::newRow("ordinary") << "U13Female";
        QTest::newRow("separator") << "U13/Girls";
        QTest::newRow("backslash and colon") << "U13\\Mixed:A";
        QTest::newRow("dot dot") << "..";
        QTest::newRow("inner dot kept") << "U13.5Female";
    }
    void sanitisedNameIsFoundAgain()
    {
        QFETCH(QString, name);
        FormsFixture fixture;
        SignIn();
        QVERIFY(QXFile->SaveNominations(TwoNominations(), name));
        // The file must lie directly in the folder: "U13/Girls" may not open a subfolder, and ".."
        // may not climb out.
        QCOMPARE(QFileInfo(QXFile->GetNominationFileName(name)).absolutePath() + "/",
            QXFile->GetNominationsFolder());

        QCOMPARE(QXFile->LoadNominations(name)->Count(), 2);
        const auto all = QXFile->LoadAllNominations();
        QCOMPARE(all.Count(), 1);
        // The folder load knows just the file names, so a group is looked up by its converted name
        // and not by the name it was saved under.
        const auto group = all.Find(TQXFile::NominationKey(name));
        QVERIFY(group);
        QCOMPARE(group->Count(), 2);
        QCOMPARE(group->At(0)->memberGuid, anaGuid);
    }

    void loadAllGivesOneListPerFile()
    {
        FormsFixture fixture;
        SignIn();
        QVERIFY(QXFile->SaveNominations(TwoNominations(), "U13Female"));
        TQXFile::NominationList one;
        one.Add(Nomination(benGuid, true));
        QVERIFY(QXFile->SaveNominations(one, "U15Male"));
        // A file without the .dat ending must not turn up as a third group.
        QVERIFY(WriteBytes(QXFile->GetNominationsFolder() + "notes.txt", "not a nomination file"));

        const auto all = QXFile->LoadAllNominations();
        QCOMPARE(all.Count(), 2);
        QCOMPARE(all.Find("U13Female")->Count(), 2);
        QCOMPARE(all.Find("U15Male")->Count(), 1);
    }

    void hasNominationsCreatesTheFolder()
    {
        FormsFixture fixture;
        SignIn();
        const QString folder
            = QXFile->GetDateFolder(QXData->currentSettings.current_date) + QStringLiteral("Nominations");
        QDir(folder).removeRecursively();
        // The answer is no, yet the folder exists afterwards: asking has this side effect.
        QVERIFY(!QXFile->HasNominations());
        QVERIFY(QFileInfo(folder).isDir());
        QVERIFY(QXFile->LoadAllNominations().IsEmpty());
    }

    void earlyWorkingDayUsesTheUserFolder()
    {
        FormsFixture fixture;
        // For a working day as early as this the date folder is left out, and the nominations lie
        // straight below the user's folder.
        SignIn(QDateTime(QDate(2000, 6, 1), QTime(9, 0)));
        QCOMPARE(QXFile->GetNominationsFolder(), QXFile->GetUserFolder() + "Nominations/");
    }

    void failedWriteNamesTheFile()
    {
        FormsFixture fixture;
        SignIn();
        // A directory in the place of the file makes the write fail, whatever rights the test runs
        // with.
        QVERIFY(QDir().mkpath(QXFile->GetNominationFileName("U13Female")));
        QVERIFY(!QXFile->SaveNominations(TwoNominations(), "U13Female"));
        QVERIFY2(QXFile->LastError().contains("U13Female.dat"), qPrintable(QXFile->LastError()));
    }
};

QTEST_MAIN(NominationFilesTest)
#include "tst_nominationfiles.moc"
