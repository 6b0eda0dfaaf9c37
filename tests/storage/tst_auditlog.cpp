/*
 * Checks the audit log by the bytes it leaves on disk: calls go in through AuditLog directly or
 * through changes to a t_result, and the tests read back log.dat from the day's folder. The tests
 * that write build a FormsFixture with a fixed clock and then call SignIn, because the log's path
 * is made from the centre, the user and the clock's day. Other cases cover a log that cannot be
 * opened and the reading of time stamps back from text.
 */
#include "model/DataForm.h"
#include "platform/Clock.h"
#include "storage/AuditLog.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/FormsFixture.h"

#include <QtTest>

using namespace FileTestSupport;

namespace {
// The 42 milliseconds make the zero padding visible: the stamp must read 10:30:05.042.
const QDateTime present(QDate(2026, 12, 16), QTime(10, 30, 5, 42));

// Asking for the path can also create the day's folder, so the tests look for the file itself and
// not for its folder.
QString LogOf(const QDateTime& day)
{
    return QXFile->GetDateFolder(day) + "log.dat";
}

void SignIn()
{
    QXData->currentSettings.current_centre = "North Centre";
    QXData->currentSettings.current_user = "official";
    // The working day is another day: the log follows the clock.
    QXData->currentSettings.current_date = QDateTime(QDate(2026, 12, 1), QTime(9, 0));
}

// The fields are filled while loading is true, a state in which result changes leave no line in
// the log. Clearing it at the end makes later changes count as entries.
std::unique_ptr<t_result> Result()
{
    auto result = std::make_unique<t_result>();
    result->loading = true;
    result->eventType = "Shot Put";
    result->membershipNumber = "1042";
    result->improvement = "Up";
    result->SetUom("m");
    result->loading = false;
    return result;
}
} // namespace

// Qt Test runs each private slot as a test of its own; a slot ending in _data supplies the rows
// for the slot it is named after.
class AuditLogTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void writesTheLineLayout_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("new result")
            << 0 << QByteArray("16/12/2026 10:30:05.042,New Result,Shot Put,1042,1,OK,7.85,7.85,");
        // An edit carries one value more than a new result: the old 7.85 stands before the new
        // 8.10.
        QTest::newRow("edit result") << 1
                                     << QByteArray("16/12/2026 10:30:05.042,Edit Result,Shot Put,1042,2,OK,"
                                                   "7.85,8.10,8.10,");
        QTest::newRow("edit status") << 2
                                     << QByteArray(
                                            "16/12/2026 10:30:05.042,Edit Status,Shot Put,1042,DNS,OK,");
    }
    void writesTheLineLayout()
    {
        QFETCH(int, action);
        QFETCH(QByteArray, line);
        FormsFixture fixture(present);
        SignIn();
        bool written = false;
        if (action == 0)
            written = AuditLog::LogNewResult("Shot Put", "1042", 1, "OK", "7.85", "7.85");
        else if (action == 1)
            written = AuditLog::LogEditResult("Shot Put", "1042", 2, "OK", "7.85", "8.10", "8.10");
        else
            written = AuditLog::LogEditStatus("Shot Put", "1042", "DNS", "OK");
        QVERIFY(written);
        // The whole file is compared, so a heading, a second line or a missing CR LF would fail as
        // well.
        QCOMPARE(ReadBytes(LogOf(present)), line + "\r\n");
    }

    void appendsToThePresentDaysFolder()
    {
        FormsFixture fixture(QDateTime(QDate(2026, 12, 16), QTime(23, 59, 59, 999)));
        SignIn();
        QVERIFY(AuditLog::AppendLine({ "A" }));
        // An empty field still gets its comma, hence "B,," in the file.
        QVERIFY(AuditLog::AppendLine({ "B", "" }));
        // Just after midnight the line goes to the new day's folder, created on the spot.
        Clock::SetNow(QDateTime(QDate(2026, 12, 17), QTime(0, 0, 0, 1)));
        QVERIFY(AuditLog::AppendLine({ "C" }));

        QCOMPARE(ReadBytes(LogOf(QDateTime(QDate(2026, 12, 16), QTime()))),
            Lines({ "16/12/2026 23:59:59.999,A,", "16/12/2026 23:59:59.999,B,," }));
        QCOMPARE(ReadBytes(LogOf(QDateTime(QDate(2026, 12, 17), QTime()))),
            Lines({ "17/12/2026 00:00:00.001,C," }));
        QCOMPARE(LogOf(Clock::Now()), QXFile->GetUserFolder() + "17-12-2026/log.dat");
        QVERIFY(!QFileInfo::exists(LogOf(QXData->currentSettings.current_date)));
    }

    void resultChangesReachTheLog()
    {
        FormsFixture fixture(present);
        SignIn();
        auto result = Result();
        // Six calls give three lines. The status goes from DNS to OK; the first 7.85 fills an
        // empty attempt and is a new result; the same 7.85 again changes nothing; 8.10 is an edit
        // of 7.85. The last two calls come while loading is true and are not logged.
        result->SetStatus("OK");
        result->SetFieldResult(0, "7.85");
        result->SetFieldResult(0, "7.85");
        result->SetFieldResult(0, "8.10");
        result->loading = true;
        result->SetFieldResult(1, "9.00");
        result->SetStatus("DNF");

        QCOMPARE(ReadBytes(LogOf(present)),
            Lines({ "16/12/2026 10:30:05.042,Edit Status,Shot Put,1042,DNS,OK,",
                "16/12/2026 10:30:05.042,New Result,Shot Put,1042,0,OK,7.85,07.85,",
                "16/12/2026 10:30:05.042,Edit Result,Shot Put,1042,0,OK,7.85,8.10,08.10," }));
    }

    void nothingIsLoggedOnceTheFileStoreIsGone()
    {
        auto result = Result();
        {
            // The fixture lives for this block only, so the result outlives the file store; the
            // change below must still be kept in the result.
            FormsFixture fixture(present);
        }
        result->SetFieldResult(0, "7.85");
        QCOMPARE(result->fieldResult(0), QString("7.85"));
    }

    void failedWriteKeepsTheEntryAndSaysSoOnce()
    {
        FormsFixture fixture(present);
        SignIn();
        // A folder in the log file's place: the append cannot open it.
        QVERIFY(QDir().mkpath(LogOf(present)));
        auto result = Result();
        result->SetFieldResult(0, "7.85");
        // The second failure in a row, which must not bring a second message.
        result->SetFieldResult(0, "8.10");
        QCOMPARE(result->fieldResult(0), QString("8.10"));
        QVERIFY(AuditLog::LastError().contains("log.dat"));
        QVERIFY(QTest::qWaitFor([&] { return !fixture.prompts.messages.isEmpty(); }, 20000));
        // Gives a second message the chance to arrive before the count is taken.
        QCoreApplication::processEvents();
        QCOMPARE(fixture.prompts.messages.size(), 1);
        QVERIFY(fixture.prompts.messages[0].contains("audit log"));

        // Once a write succeeds again, the next failure is shown again.
        QVERIFY(QDir(LogOf(present)).removeRecursively());
        QVERIFY(AuditLog::AppendLine({ "ok" }));
        // The lines that could not be written came first, in their order.
        const QByteArray kept = ReadBytes(LogOf(present));
        const qsizetype first = kept.indexOf(",7.85,");
        const qsizetype second = kept.indexOf(",8.10,");
        // indexOf gives -1 for a missing entry, which this chain of comparisons also rejects.
        QVERIFY2(first >= 0 && first < second && second < kept.indexOf(",ok,"), kept.constData());
        QVERIFY(QFile::remove(LogOf(present)));
        QVERIFY(QDir().mkpath(LogOf(present)));
        QVERIFY(!AuditLog::AppendLine({ "lost" }));
        QVERIFY(QTest::qWaitFor([&] { return fixture.prompts.messages.size() == 2; }, 20000));
    }

    void readsTimeStamps_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected");
        const QDateTime moment(QDate(2026, 4, 3), QTime(7, 5, 9, 42));
        QTest::newRow("slashes") << "03/04/2026 07:05:09.042" << moment;
        // With dots as separators the time uses them too, in front of the milliseconds as well.
        QTest::newRow("dots") << "03.04.2026 07.05.09.042" << moment;
        QTest::newRow("dashes") << "03-04-2026 07:05:09.042" << moment;
        QTest::newRow("no milliseconds")
            << "03/04/2026 07:05:09" << QDateTime(QDate(2026, 4, 3), QTime(7, 5, 9));
        QTest::newRow("not a date") << "31/02/2026 07:05:09.042" << QDateTime();
        QTest::newRow("hour 25") << "03/04/2026 25:05:09.042" << QDateTime();
        QTest::newRow("text") << "New Result" << QDateTime();
        QTest::newRow("empty") << "" << QDateTime();
    }
    void readsTimeStamps()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        // Text that is no time stamp gives no value, which is turned into the invalid QDateTime
        // that the failing rows expect.
        const auto read = AuditLog::ReadTimeStamp(text);
        QCOMPARE(read.value_or(QDateTime()), expected);
    }
};

// Written out instead of using QTEST_MAIN, because the variable has to be set before QApplication
// is built.
int main(int argc, char** argv)
{
    // The expected lines carry the C locale's separators, "/" and ":".
    qputenv("LC_ALL", "C");
    QApplication app(argc, argv);
    AuditLogTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_auditlog.moc"
