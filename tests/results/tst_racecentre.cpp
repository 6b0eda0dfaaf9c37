/*
 * Fills a store of 900 members, opens the results screen on one group of them and checks the order
 * and pace of the build, the timing of the save and the bytes that reach the disk. The tests step
 * the load timer by hand until Busy() ends, so they can count ticks and look at the files between
 * them. Values go in as key events sent to Race, and the result file and the day file are then
 * read back raw. Store, file layer and screen are globals, so init() sets up a new fixture and
 * cleanup() drops it.
 */
#include "model/DataForm.h"
#include "results/CardList.h"
#include "results/ListBoxResults.h"
#include "results/RaceForm.h"
#include "storage/FileForm.h"
#include "tests/support/FormsFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QProcess>
#include <QtTest>
#include <csignal>
#include <cstdio>

namespace {
// Ties the scheduled event, its day entries and its stored results together; FillStore also uses
// it to pick the entries that get a stored result.
const QString EventGuid = QStringLiteral("e-shot");
constexpr int GroupSize = 300;
// Takes effect up to 150, the size of the opened group. With 40, the other 110 members of the
// group come to the screen without a stored result.
constexpr int StoredEntrants = 40;

// Pads the index to twelve decimal digits, so 7 ends in 000000000007. The same index gives the
// same text in each run, which the comparison of two runs byte for byte depends on.
QString MemberGuid(int i)
{
    return QStringLiteral("6d000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'));
}

// A store shaped like a centre's, scaled down: three groups of members with PBs in several events, a day of
// entries in other events too, and a stored result file for part of the opened group.
void FillStore()
{
    s_settings& s = QXData->currentSettings;
    s.current_user = QStringLiteral("official");
    // The day file is named after this date, so it has to be set before the save below and stay
    // the same for DayFile() to find that file.
    s.current_date = FormsFixture::DefaultNow();
    for (const char* name : { "Shot Put", "Discus", "Long Jump" }) {
        auto event = std::make_shared<t_event_data>();
        event->shortName = QLatin1String(name);
        event->unitOfMeasure = QStringLiteral("m");
        event->eventTypeCategory = QStringLiteral("throwing");
        event->improvement = QStringLiteral("Up");
        QXData->eventList.Add(event);
    }
    auto scheduled = std::make_shared<t_event_guids>();
    scheduled->eventGuid = EventGuid;
    scheduled->eventType = QStringLiteral("Shot Put");
    scheduled->heatType = QStringLiteral("Final");
    scheduled->age = QStringLiteral("U12");
    scheduled->gender = QStringLiteral("F");
    QXData->eventGuidList.Add(scheduled);

    TQXFile::ResultList results;
    for (int i = 0; i < 3 * GroupSize; ++i) {
        auto member = std::make_shared<t_member_data>();
        member->memberGuid = MemberGuid(i);
        member->memberID = QString::number(5000 + i);
        member->firstname = QStringLiteral("First%1").arg(i);
        member->surname = QStringLiteral("Surname");
        // The two remainders together pick the opened group: U12 needs i % 3 == 0 and F needs i %
        // 2 == 0, which leaves i = 0, 6, 12 and so on, 150 of the 900 members.
        member->ageGroup = i % 3 ? QStringLiteral("U14") : QStringLiteral("U12");
        member->gender = i % 2 ? QStringLiteral("M") : QStringLiteral("F");
        QXData->memberList.Add(member);
        // Discus goes in before Shot Put, so a lookup that ignored the event name and took the
        // member's first PB would fail the opening test.
        for (const char* name : { "Discus", "Shot Put" }) {
            auto pb = std::make_shared<t_pb_data>();
            pb->memberGuid = member->memberGuid;
            pb->eventName = QLatin1String(name);
            pb->resultValue = QStringLiteral("9");
            QXData->pbList.Add(pb);
        }
        auto entry = std::make_shared<t_event_result_guids>();
        // Within the group i / 6 is the running number: i = 234 gives 39 and is the last Shot Put
        // entry, i = 240 gives 40 and falls to Discus, as do the members outside the group.
        entry->eventType
            = i % 6 == 0 && i / 6 < StoredEntrants ? scheduled->eventType : QStringLiteral("Discus");
        entry->heattype = scheduled->heatType;
        entry->eventGuid = entry->eventType == scheduled->eventType ? EventGuid : QStringLiteral("e-discus");
        entry->memberGuid = member->memberGuid;
        entry->membershipNumber = member->memberID;
        entry->eventResultGuid
            = QStringLiteral("00000000-0000-4000-9000-%1").arg(i, 12, 10, QLatin1Char('0'));
        QXData->eventResultDownloadList.Add(entry);
        if (entry->eventGuid != EventGuid)
            continue;
        auto result = std::make_shared<t_result>();
        result->eventType = entry->eventType;
        result->heattype = entry->heattype;
        result->eventGuid = EventGuid;
        result->memberGuid = member->memberGuid;
        // Entry and result carry the same guid, so the day file and the result file speak of the
        // same record.
        result->eventResultGuid = entry->eventResultGuid;
        result->membershipNumber = member->memberID;
        result->nominated = true;
        result->SetUom(QStringLiteral("m"));
        results.Add(result);
    }
    // The save takes the entries from the download list, so the list may be cleared only
    // afterwards. Once it is empty, the opening has to find the entries through what was saved.
    QVERIFY(QXFile->SaveEventResultGUIDs(s.current_date));
    QXData->eventResultDownloadList.Clear();
    QVERIFY(QXFile->SaveEventResults(QStringLiteral("Shot Put"), QStringLiteral("Final"),
        QStringLiteral("U12"), QStringLiteral("F"), &results));
}

void OpenAndBuild(int* ticks = nullptr)
{
    // The download reports failure, so the opening has nothing but the stored files to work from.
    Race->sources.downloadEventResults = [](const QString&) { return false; };
    Race->OpenForEvents({ QXData->GetEventGuid(EventGuid) }, QStringLiteral("Shot Put"),
        QStringLiteral("Final"), EventGuid, QXData->GetEvent(QStringLiteral("Shot Put")), false);
    int n = 0;
    // Calling the timer's handler directly keeps the event loop and real time out of the build, so
    // n counts build steps and does not vary with the speed of the machine.
    while (Race->Busy()) {
        Race->TimerLoadTimer();
        ++n;
    }
    if (ticks)
        *ticks = n;
}

QByteArray Read(const QString& path)
{
    // A file that cannot be opened reads as empty, and two missing files would compare equal. The
    // burst test therefore looks for a known field before it compares.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString ResultFile()
{
    return QXFile->GetEventResultFileName(
        QStringLiteral("Shot Put"), QStringLiteral("Final"), QStringLiteral("U12"), QStringLiteral("F"));
}
QString DayFile()
{
    return QXFile->GetEventResultGUIDFileName(QXData->currentSettings.current_date);
}

// Entries typed on the first rows: a value, Next, a value, Next, ...
// Within the range around the PBs, so that no confirmation is asked.
const QString Typed = QStringLiteral("8.5\r9.2\r7.25\r9\r10.5\r");

// Enters the values of Typed from the first nominated row on, either with the events handled after
// each key or with the whole sequence queued first. Both ways send the same keys and end with the
// same finish click, so a difference in the files can come only from how the keys were delivered.
void Type(bool burst)
{
    Race->OpenKeypad(Race->NominatedList()->At(0), 0);
    for (const QChar c : Typed) {
        // Qt's key codes for the digits and the full stop equal their character codes, so '8' can
        // be passed on as it is; Return needs its own code and carries no text here.
        const int key = c == QLatin1Char('\r') ? int(Qt::Key_Return) : int(c.unicode());
        const QString text = c == QLatin1Char('\r') ? QString() : QString(c);
        // Posted events belong to the event queue, which deletes them after delivery, so they must
        // be created with new. The 20 characters of Typed make 40 events, a press and a release
        // for each.
        if (burst) {
            // Queued all at once, before any of them is handled.
            QCoreApplication::postEvent(Race, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
            QCoreApplication::postEvent(Race, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
        } else {
            if (text.isEmpty())
                QTest::keyClick(Race, Qt::Key_Return);
            else
                QTest::keyClick(Race, c.toLatin1());
            QCoreApplication::processEvents();
        }
    }
    // Nothing of a burst has been handled up to here. The queue must be emptied before the finish
    // click, or the edit would end ahead of its keys.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    Race->ButtonFinishEditClick();
}
} // namespace

// Runs against real files in the fixture's folder, as several tests judge the screen by what it
// has written and not by what it holds in memory.
class RaceCentreTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FormsFixture> forms;

private Q_SLOTS:
    // The fixture comes first, since the resize and FillStore already use the globals.
    void init()
    {
        forms = std::make_unique<FormsFixture>();
        Race->resize(420, 800);
        FillStore();
    }
    // Closes the screen while the fixture still exists. The burst test also calls this itself
    // between its two runs.
    void cleanup()
    {
        Race->close();
        forms.reset();
    }

    void openingBuildsEveryRowInEntrantOrderSeveralPerTick()
    {
        int ticks = 0;
        OpenAndBuild(&ticks);
        // Expected are 3 * 300 / 6 = 150 entrants, the members with i divisible by 6.
        const EntrantList& entrants = Race->Entrants();
        // The stored entrants, then every other member of the opened group.
        QCOMPARE(int(entrants.size()), 3 * GroupSize / 6);
        QList<TListBoxResults*> rows = Race->NominatedRows() + Race->DenominatedRows();
        QCOMPARE(rows.size(), int(entrants.size()));
        QList<QString> rowOrder;
        for (const TListBoxResults* row : Race->NominatedRows())
            rowOrder << row->State().entrant->memberGuid;
        QList<QString> expected;
        for (const auto& entrant : entrants)
            if (entrant->nominated)
                expected << entrant->memberGuid;
        QCOMPARE(rowOrder, expected);
        for (const TListBoxResults* row : rows) {
            const CardState& state = row->State();
            // Compares pointers: a row must refer to the store's own member object, not to a copy
            // with the same content.
            QCOMPARE(state.member.get(), QXData->GetMember(state.entrant->memberGuid).get());
            QVERIFY(state.pbRecord);
            QCOMPARE(state.pbRecord->memberGuid, state.entrant->memberGuid);
            QCOMPARE(state.pbRecord->eventName, QStringLiteral("Shot Put"));
        }
        // Rows are built by the dozen per tick, not one by one.
        QVERIFY2(ticks < int(entrants.size()) / 2, qPrintable(QString::number(ticks)));
    }

    // The opening formats the lines of its save a tick ahead of it: what a row holds when the save is made
    // is written all the same, by one tick alone.
    void openingSavesWhatTheRowsHoldWhenItSaves()
    {
        Race->sources.downloadEventResults = [](const QString&) { return false; };
        Race->OpenForEvents({ QXData->GetEventGuid(EventGuid) }, QStringLiteral("Shot Put"),
            QStringLiteral("Final"), EventGuid, QXData->GetEvent(QStringLiteral("Shot Put")), false);
        int tick = 0;
        int writes = 0;
        QString written;
        while (Race->Busy()) {
            const QList<TListBoxResults*> rows = Race->NominatedRows();
            // Once there is a row for each entrant, the first one can be changed between ticks.
            // Before that, no comment is set.
            const bool built
                = rows.size() + Race->DenominatedRows().size() == qsizetype(Race->Entrants().size());
            // The comment differs from tick to tick, so the text found in the file later tells
            // which tick's state was saved.
            const QString comment = QStringLiteral("tick %1").arg(tick);
            if (built)
                rows.front()->State().result->comments = comment;
            const QByteArray before = Read(ResultFile());
            Race->TimerLoadTimer();
            // A write is noticed by a change of content. The new comment makes the bytes differ
            // even if nothing else in the file has changed.
            if (Read(ResultFile()) != before) {
                ++writes;
                written = comment;
            }
            ++tick;
        }
        QCOMPARE(writes, 1);
        const QByteArray file = Read(ResultFile());
        const QString guid = Race->NominatedRows().front()->State().result->eventResultGuid;
        // Finds the first row's record by its guid and cuts from there to the line end, so that a
        // comment in another record cannot satisfy the check.
        const qsizetype at = file.indexOf("eventResultGuid," + guid.toLocal8Bit() + ',');
        QVERIFY(at >= 0);
        const QByteArray line = file.mid(at, file.indexOf("\r\n", at) - at);
        QVERIFY2(line.contains(",comments," + written.toLocal8Bit() + ','), line.constData());
    }

    void burstOfKeysSavesTheSameFilesAsKeysTypedSlowly()
    {
        OpenAndBuild();
        Type(false);
        const QByteArray slowResults = Read(ResultFile());
        const QByteArray slowDay = Read(DayFile());
        QVERIFY(slowResults.contains("fieldResults,,08.50,"));

        // Starting over by hand drops the first fixture before the second is made, so the burst
        // run begins with the same store and none of the values typed slowly.
        cleanup();
        init();
        OpenAndBuild();
        Type(true);
        QCOMPARE(Read(ResultFile()), slowResults);
        QCOMPARE(Read(DayFile()), slowDay);
    }

    // The screen saves before a commit returns: a process killed right after it leaves the value and its
    // place on disk. The commit runs in a second run of this test, which names its file and kills itself.
    void committedResultSurvivesAKillAtOnce()
    {
        OpenAndBuild();
        CardState& row = Race->NominatedList()->At(1)->State();
        // The variable is set for the child process alone, which keeps the child from starting a
        // child of its own.
        if (qEnvironmentVariableIsSet("ARDENTA_COMMIT_THEN_KILL")) {
            std::printf("kill-test:%s\nkill-test:%s\nkill-test:%s\n", qPrintable(forms->Root()),
                qPrintable(ResultFile()), qPrintable(row.result->eventResultGuid));
            // SIGKILL ends the process without flushing stdio buffers, so the three lines would be
            // lost without this.
            std::fflush(stdout);
            Race->OpenKeypad(Race->NominatedList()->At(1), 0);
            QTest::keyClicks(Race, QStringLiteral("10.25"));
            // Nothing runs between the return of the commit and the kill, so a save left to a
            // timer or the event loop would not happen and the parent would miss the value.
            Race->CommitEdit();
            std::raise(SIGKILL);
        }
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ARDENTA_COMMIT_THEN_KILL"), QStringLiteral("1"));
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(),
            { QStringLiteral("committedResultSurvivesAKillAtOnce") });
        QVERIFY(child.waitForFinished(20000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QStringList named;
        // The test framework also prints to standard output. The ten characters of the prefix mark
        // the child's own lines and are cut off by mid(10).
        for (const QByteArray& line : child.readAllStandardOutput().split('\n'))
            if (line.startsWith("kill-test:"))
                named << QString::fromLocal8Bit(line.mid(10));
        QCOMPARE(named.size(), 3);
        // The killed child could not remove its folder, so the parent does it, but only after
        // reading the file into memory.
        const QByteArray file = Read(named[1]);
        QDir(named[0]).removeRecursively();
        const qsizetype at = file.indexOf("eventResultGuid," + named[2].toLocal8Bit() + ',');
        QVERIFY(at >= 0);
        const QByteArray line = file.mid(at, file.indexOf("\r\n", at) - at);
        QVERIFY2(line.contains(",fieldResults,,10.25,"), line.constData());
        QVERIFY2(line.contains(",Place,1,"), line.constData());
    }

    void commitLeavesAnUnchangedDayFileAlone()
    {
        OpenAndBuild();
        const QDateTime old(QDate(2026, 1, 2), QTime(3, 4, 5));
        {
            // The file has to be open for its time to be changed, and the block closes it again
            // before the screen gets to work on it.
            QFile day(DayFile());
            QVERIFY(day.open(QIODevice::ReadWrite));
            QVERIFY(day.setFileTime(old, QFileDevice::FileModificationTime));
        }
        const QByteArray before = Read(DayFile());
        Race->OpenKeypad(Race->NominatedList()->At(0), 0);
        QTest::keyClicks(Race, QStringLiteral("10.25"));
        Race->ButtonFinishEditClick();
        QVERIFY(Read(ResultFile()).contains("fieldResults,,10.25,"));
        // A rewrite with the same content would pass the byte comparison below; the modification
        // time gives it away.
        QCOMPARE(QFileInfo(DayFile()).lastModified(), old);
        QCOMPARE(Read(DayFile()), before);

        // A staged entry that changes the day's list is written.
        auto staged = std::make_shared<t_event_result_guids>(*QXData->eventResultList.At(0));
        // The change is made on a copy, so the entry in the day's list keeps its old value and the
        // staged one really differs from it.
        staged->eventResult = QStringLiteral("5");
        QXData->eventResultDownloadList.Add(staged);
        QVERIFY(QXFile->SaveEventResultGUIDs(QXData->currentSettings.current_date));
        QVERIFY(QFileInfo(DayFile()).lastModified() != old);
        QVERIFY(Read(DayFile()).contains("eventResult,5,"));
    }
};

QTEST_MAIN(RaceCentreTest)
#include "tst_racecentre.moc"
