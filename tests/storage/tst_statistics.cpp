/*
 * Checks what the usage log leaves on disk. Each test builds a FormsFixture, calls Log or LogLines
 * on the shared Statistics object, then looks for statistics.dat in a folder named after the
 * clock's day. Signed-in entries are compared byte for byte below the user's folder; others are
 * only looked for below the data folder.
 */
#include "platform/Clock.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/FormsFixture.h"

#include <QtTest>

using namespace FileTestSupport;

class StatisticsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The expected 16/12/2026 depends on British separators, and the default locale is
    // process-wide.
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); }
    void cleanup() { QLocale::setDefault(QLocale::system()); }

    void linesAreAppendedToTheDaysLog()
    {
        FormsFixture fixture(QDateTime(QDate(2026, 12, 16), QTime(23, 59, 59, 250)));
        QXData->currentSettings.current_centre = "North";
        QXData->currentSettings.current_user = "ana";
        QVERIFY(Statistics->Log("Signed in as ana"));
        QVERIFY(Statistics->LogLines({ "Editing 100m, Heat 1", "second" }));
        const QString user = QXFile->GetUserFolder();
        QCOMPARE(ReadBytes(user + "16-12-2026/statistics.dat"),
            QByteArray("16/12/2026 23:59:59.250,Signed in as ana,\r\n"
                       "16/12/2026 23:59:59.250,Editing 100m, Heat 1,second,\r\n"));
        // Crossing midnight starts a new folder, 17-12-2026, and 5 milliseconds must be padded to
        // .005.
        Clock::SetNow(QDateTime(QDate(2026, 12, 17), QTime(0, 0, 0, 5)));
        QVERIFY(Statistics->Log("Finished edit"));
        QCOMPARE(ReadBytes(user + "17-12-2026/statistics.dat"),
            QByteArray("17/12/2026 00:00:00.005,Finished edit,\r\n"));
    }

    void entriesBeforeSignInLandBelowTheDataFolder()
    {
        FormsFixture fixture;
        QVERIFY(Statistics->Log("FinishedLaunching"));
        QVERIFY(QFileInfo::exists(QXFile->GetDataFolder() + "16-12-2026/statistics.dat"));
    }

    void failureIsReturnedNotRaised()
    {
        FormsFixture fixture;
        QVERIFY(WriteBytes(QXFile->GetDataFolder() + "16-12-2026", "a file in the way"));
        QVERIFY(!Statistics->Log("Finished edit"));
    }
};

QTEST_MAIN(StatisticsTest)
#include "tst_statistics.moc"
