/*
 * Checks the usage record that is posted to the service once a day: its JSON text, the values it
 * takes from the day and settings, and when it is sent again. UpdateDailyHardwareInfo posts the
 * record, and a copy marked as uploaded can be loaded from storage after a success. After a
 * failure nothing is stored, so the next call on the same day posts a new record. Failures of this
 * post are kept from the user.
 */
#include "model/DataForm.h"
#include "model/UtilitiesForm.h"
#include "platform/Clock.h"
#include "service/WebForm.h"
#include "storage/FileForm.h"
#include "tests/support/ServiceFixture.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {
const QString Centre = QStringLiteral("c3a1e2f0-5b7d-4c21-9a0e-1f2d3c4b5a60");
const QString UsagePath = QStringLiteral("hardwareinfo/posthardwareinfo");

struct SignedIn : ServiceFixture {
    SignedIn()
    {
        // Kept in a variable so that signing in also happens in builds where Q_ASSERT is empty.
        const bool signedIn = SignInAsOfficial();
        Q_ASSERT(signedIn);
        Q_UNUSED(signedIn);
    }
    QList<ReceivedRequest> Posts() const { return service.ReceivedFor(UsagePath); }
    QDateTime Day() const { return QXData->currentSettings.current_date; }
};
} // namespace

class UsageRecordTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void bodyIsWrittenInItsFixedOrder()
    {
        t_hardware_info record;
        record.date = QStringLiteral("16-12-2026");
        record.time = QStringLiteral("10:30:00");
        // Holds bare quotes, which the body must escape. The value is sent under the key Location.
        record.position = QStringLiteral("Back \"Straight\"");
        record.version = QStringLiteral("V1.0.0.1");
        record.rating = QStringLiteral("4");
        // This text already contains a backslash before each quote, and the body carries it over
        // unchanged. The description is therefore expected in escaped form, unlike the position,
        // which is escaped while the body is written.
        record.description = QStringLiteral("Loved it \\\"really\\\"");
        const QByteArray expected
            = "{\"CentreGuid\": \"C1\",\"Date\": \"16-12-2026\",\"Time\": \"10:30:00\","
              "\"Location\": \"Back \\\"Straight\\\"\",\"Version\": \"V1.0.0.1\",\"Rating\": 4,"
              "\"Description\": \"Loved it \\\"really\\\"\"}";
        const QByteArray body = TQXWeb::HardwareInfoBody(QStringLiteral("C1"), record);
        QCOMPARE(body, expected);
        // Parsing gives back the original position, which shows that its quotes were escaped once
        // and not twice.
        QCOMPARE(QJsonDocument::fromJson(body).object().value("Location").toString(), record.position);
    }

    void ratingMustBeANumber()
    {
        t_hardware_info record;
        // The rating is written without quotes, so this text would add a key of its own to the
        // body.
        record.rating = QStringLiteral("4, \"x\": 1");
        // An empty body stands for refusal, and PostHardwareInfo then returns false without
        // sending a request.
        QCOMPARE(TQXWeb::HardwareInfoBody(Centre, record), QByteArray());
        SignedIn f;
        QVERIFY(!QXWeb->PostHardwareInfo(&record));
        QVERIFY(!QXWeb->PostHardwareInfo(nullptr));
        QCOMPARE(f.Posts().size(), 0);
    }

    void dailyDescriptionNamesThePlatform_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<QString>("description");
        // The platform word brings its own trailing blank, so an empty word leaves no gap: [6.1].
        QTest::newRow("Windows 10") << "Windows " << 10 << 0 << "Ardenta Mobile [Windows 10.0]";
        QTest::newRow("other platform") << "" << 6 << 1 << "Ardenta Mobile [6.1]";
    }
    void dailyDescriptionNamesThePlatform()
    {
        QFETCH(QString, word);
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(QString, description);
        QCOMPARE(TQXWeb::DailyDescription(word, major, minor), description);
    }

    void dailyRecordTakesTheDayAndSettings()
    {
        SignedIn f;
        QXData->currentSettings.position = QStringLiteral("Finish \"Line\"");
        const auto record = TQXWeb::NewDailyHardwareInfo(f.Day());
        // The mark is the text "false" or "true", not a bool.
        QCOMPARE(record->uploaded, QString("false"));
        QCOMPARE(record->date, QString("16-12-2026"));
        QCOMPARE(record->time, QString("10:30:00"));
        QCOMPARE(record->position, QXData->currentSettings.position);
        QCOMPARE(record->version, TUtilities::GetAppVersion());
        QCOMPARE(record->rating, QString("0"));
        // The part in brackets depends on the machine that runs the test, so just the two ends are
        // compared.
        QVERIFY(record->description.startsWith("Ardenta Mobile ["));
        QVERIFY(record->description.endsWith("]"));
    }

    void sentOnceADay()
    {
        SignedIn f;
        QXWeb->UpdateDailyHardwareInfo(f.Day());
        // The second call for the same day finds the work done and sends nothing.
        QXWeb->UpdateDailyHardwareInfo(f.Day());
        QCOMPARE(f.Posts().size(), 1);
        const QJsonObject body = QJsonDocument::fromJson(f.Posts()[0].body).object();
        QCOMPARE(body.value("CentreGuid").toString(), Centre);
        QCOMPARE(body.value("Date").toString(), QString("16-12-2026"));
        // The body is built by hand, so the header has to say that it is JSON.
        QCOMPARE(f.Posts()[0].headers.value("content-type"), QByteArray("application/json"));
        const auto saved = QXFile->LoadHardwareInfo(QStringLiteral("16-12-2026"));
        QVERIFY(saved);
        QCOMPARE(saved->uploaded, QString("true"));
        QCOMPARE(f.prompts.messages, QStringList());
    }

    void sentAgainAfterAFailureWithANewTime()
    {
        SignedIn f;
        SampleFault fault;
        fault.path = UsagePath;
        fault.status = 503;
        // The fault meets the first post, and the second one below gets through.
        f.service.Script(fault);
        QXWeb->UpdateDailyHardwareInfo(f.Day());
        QCOMPARE(f.Posts().size(), 1);
        // Neither a loadable record nor a file may remain, or the day could be taken for done.
        QVERIFY(!QXFile->LoadHardwareInfo(QStringLiteral("16-12-2026")));
        QVERIFY(!QFile::exists(QXFile->GetHardwareInfoFileName(TQXWeb::NewDailyHardwareInfo(f.Day()).get())));
        QCOMPARE(f.prompts.messages, QStringList());

        // The clock moves on so that the two posts can be told apart: sending the first record
        // again would show 10:30:00.
        Clock::SetNow(QDateTime(QDate(2026, 12, 16), QTime(11, 15, 5)));
        QXWeb->UpdateDailyHardwareInfo(f.Day());
        QCOMPARE(f.Posts().size(), 2);
        QCOMPARE(QJsonDocument::fromJson(f.Posts()[1].body).object().value("Time").toString(),
            QString("11:15:05"));
        QCOMPARE(QXFile->LoadHardwareInfo(QStringLiteral("16-12-2026"))->uploaded, QString("true"));
    }

    void unreachableServiceIsSilent()
    {
        SignedIn f;
        // Changed after the fixture has signed in, because signing in needs a service that
        // answers. Here the connection itself fails, whereas the test before gets an error status.
        ServiceFixture::SetServiceAddress(QStringLiteral("http://127.0.0.1:1/api/"));
        QXWeb->UpdateDailyHardwareInfo(f.Day());
        QVERIFY(!QXFile->LoadHardwareInfo(QStringLiteral("16-12-2026")));
        QCOMPARE(f.prompts.messages, QStringList());
    }
};

QTEST_MAIN(UsageRecordTest)
#include "tst_usagerecord.moc"
