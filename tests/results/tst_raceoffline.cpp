#include "model/DataForm.h"
#include "results/RaceForm.h"
#include "service/WebForm.h"
#include "tests/support/ServiceFixture.h"

#include <QtTest>

namespace {
QString EventGuid(int k)
{
    return QStringLiteral("e7000000-0000-4000-8000-%1").arg(k, 12, 10, QLatin1Char('0'));
}
} // namespace

// The results screen opened while the service cannot give an event's entries shows the entrants the
// device knows of itself, and never the entries of an event downloaded before.
class RaceOfflineTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void failedEntryDownloadShowsOnlyLocallyKnownEntrants_data()
    {
        QTest::addColumn<SampleFault>("fault");
        SampleFault status;
        status.path = QStringLiteral("events/geteventresultsbyevent");
        status.status = 500;
        status.times = -1;
        QTest::newRow("server error") << status;
        SampleFault dropped = status;
        dropped.status = 0;
        dropped.dropConnection = true;
        QTest::newRow("dropped connection") << dropped;
    }
    void failedEntryDownloadShowsOnlyLocallyKnownEntrants()
    {
        QFETCH(SampleFault, fault);
        ServiceFixture f;
        QVERIFY(f.SignInAsOfficial());
        QVERIFY(QXWeb->DownloadEventTypes(nullptr));
        QVERIFY(QXWeb->DownloadMembers(nullptr));
        QVERIFY(QXWeb->DownloadSeasonEvents(QXData->currentSettings.current_date));
        const auto boys = QXData->GetEventGuid(EventGuid(1));
        const auto girls = QXData->GetEventGuid(EventGuid(2));
        QVERIFY(boys && girls);
        // The girls' entries are downloaded and stay in the store's staging list.
        QVERIFY(QXWeb->DownloadEventResults(girls->eventGuid));
        QVERIFY(!QXData->eventResultDownloadList.IsEmpty());

        f.service.ClearReceived();
        f.service.Script(fault);
        Race->OpenForEvents({ boys }, boys->eventType, boys->heatType, boys->eventGuid,
            QXData->GetEvent(boys->eventType), false);
        QVERIFY(QTest::qWaitFor([] { return !Race->Busy(); }, 20000));
        QVERIFY(!f.service.ReceivedFor(QStringLiteral("events/geteventresultsbyevent")).isEmpty());

        QStringList expected;
        for (const auto& [key, member] : QXData->memberList)
            if (member->ageGroup == boys->age && member->gender == boys->gender)
                expected << member->memberGuid;
        QVERIFY(!expected.isEmpty());
        QStringList shown;
        for (const auto& entrant : Race->Entrants()) {
            shown << entrant->memberGuid;
            QCOMPARE(entrant->eventGuid, boys->eventGuid);
            QCOMPARE(entrant->heattype, boys->heatType);
            // Not an entry of the service: those come only from a download.
            QVERIFY(!entrant->eventResultGuid.startsWith(QLatin1String("e5000000")));
        }
        QCOMPARE(shown, expected);
        QVERIFY(f.prompts.messages.isEmpty());
    }
};

QTEST_MAIN(RaceOfflineTest)
#include "tst_raceoffline.moc"
