/*
 * Drives a real TRaceManual widget with simulated keys and clicks and compares what reaches the
 * service, the heat file and the summary callback. init signs in and downloads event types,
 * members and season events before the form is built, so typed numbers can be matched to members.
 * Typing order becomes row order, which the later checks by index rely on.
 */
#include "manual/FixedShapeEdit.h"
#include "manual/RaceManualForm.h"
#include "model/DataForm.h"
#include "service/WebForm.h"
#include "storage/FileForm.h"
#include "tests/support/ServiceFixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// A manual session against the sample service: three members typed in, uploaded and handed back.
class ManualUploadTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ServiceFixture> forms;
    // The form works on the fixture's data, so cleanup destroys it first.
    std::unique_ptr<TRaceManual> race;

    // Focus may arrive some time after the request, so this waits up to 20 seconds before any keys
    // are sent.
    static void Focus(QWidget* edit)
    {
        edit->setFocus(Qt::OtherFocusReason);
        QVERIFY(QTest::qWaitFor([edit] { return edit->hasFocus(); }, 20000));
    }

    // Asks for the blank row on every call, so each member lands in a new row. An empty result
    // leaves just the number, which makes the "DNS" row.
    void TypeRow(const QString& member, const QString& result)
    {
        TListBoxManual* row = race->BlankRow();
        Focus(row->EditID());
        QTest::keyClicks(row->EditID(), member);
        if (result.isEmpty())
            return;
        Focus(row->EditResult(0));
        QTest::keyClicks(row->EditResult(0), result);
    }

private Q_SLOTS:
    void init()
    {
        forms = std::make_unique<ServiceFixture>();
        QCOMPARE(QXWeb->SignIn(QStringLiteral("official"), ServiceFixture::OfficialPassword), srSignedIn);
        QXData->currentSettings.current_password = ServiceFixture::OfficialPassword;
        QVERIFY(QXWeb->DownloadEventTypes(nullptr));
        QVERIFY(QXWeb->DownloadMembers(nullptr));
        QVERIFY(QXWeb->DownloadSeasonEvents(QXData->currentSettings.current_date));
        race = std::make_unique<TRaceManual>();
        race->resize(500, 640);
    }

    void cleanup()
    {
        race.reset();
        forms.reset();
    }

    void typedUploadedAndHandedBack()
    {
        std::vector<std::shared_ptr<TResultManual>> summary;
        race->showManualSummary
            = [&summary](const QString&, const QString&, const auto& list) { summary = list; };
        race->OpenManual(QXData->GetEvent(QStringLiteral("100m")), QStringLiteral("Heat_A"));
        TypeRow(QStringLiteral("111"), QStringLiteral("001450"));
        TypeRow(QStringLiteral("112"), QStringLiteral("001390"));
        TypeRow(QStringLiteral("113"), QString());
        race->Rows()[1]->EditResult(0)->clearFocus();
        QVERIFY(race->UploadIconShown());

        // Forgets earlier requests, so that Uploads holds just what the click below sends.
        forms->service.ClearReceived();
        QTest::mouseClick(race->UploadButton(), Qt::LeftButton);
        QVERIFY(race->UploadStatusShown());
        QVERIFY(!race->UploadIconShown());
        const QList<QByteArray> uploads = forms->service.Uploads();
        QVERIFY(!uploads.isEmpty());
        // The "DNS" row with a number goes too; the blank row does not.
        const QByteArray body = uploads.join();
        // Accepts the JSON with or without a space after the colon.
        QVERIFY(body.contains("\"memberNumber\":113") || body.contains("\"memberNumber\": 113"));
        QVERIFY(race->Rows()[0]->State().Record().uploaded);
        const auto saved = QXFile->LoadEventResults(
            QStringLiteral("100m"), QStringLiteral("Heat_A"), QStringLiteral("10"), QStringLiteral("M"));
        QVERIFY(saved && saved->Count() >= 2);

        QTest::mouseClick(race->BackButton(), Qt::LeftButton);
        // Member 113 was uploaded but has no result, so two entries remain. The shorter time wins:
        // 13.90 is place 1 and 14.50 place 2, while the list keeps typing order.
        QCOMPARE(summary.size(), std::size_t(2));
        QCOMPARE(summary[0]->memberID, QStringLiteral("111"));
        QCOMPARE(summary[0]->place, 2);
        QCOMPARE(summary[1]->memberID, QStringLiteral("112"));
        QCOMPARE(summary[1]->place, 1);
        QCOMPARE(summary[1]->resultText, QStringLiteral("00:13.90"));
        // The entry's guid in the saved heat file leads to the service's own record, where
        // "001390" must have become the number 13.9.
        QCOMPARE(forms->service
                     .StoredResult(saved
                                       ->FindIf([](const t_result& r) {
                                           return r.membershipNumber == QLatin1String("112");
                                       })
                                       ->eventResultGuid)
                     .value("result")
                     .toDouble(),
            13.9);
    }
};

QTEST_MAIN(ManualUploadTest)
#include "tst_manualupload.moc"
