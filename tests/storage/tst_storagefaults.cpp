/*
 * Checks that loads, saves and logs survive full disks, damaged files, blocked folders and sudden
 * death without losing what was already stored. Most write faults are staged in a forked child
 * whose files may not grow past a limit; it shares the disk with the test but not its memory, so
 * it reports through a pipe as one string that the test takes apart. The helpers build members,
 * events, entries and results of known size, so that a chosen file crosses the limit. Background
 * writes go through MergeEventResultGUIDs, and a test that needs their outcome calls
 * FinishDayEntryWrite first.
 */
#include "model/DataForm.h"
#include "platform/Clock.h"
#include "platform/Prompts.h"
#include "storage/AuditLog.h"
#include "storage/SaveReport.h"
#include "storage/StatisticsForm.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/FormsFixture.h"

#include <QtTest>
#include <algorithm>
#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace FileTestSupport;

namespace {
// Runs work in a child process whose files may not grow past limit bytes. SIGXFSZ is ignored, so a write
// that crosses the limit fails part-way with EFBIG, as on a full disk. Returns what work returned.
QByteArray InChildWithFileLimit(rlim_t limit, const std::function<QByteArray()>& work)
{
    // The pipe is the only way back for the child's result: after the fork each process has its
    // own copy of QXData, QXFile and the fixture, so whatever work changes in memory is gone when
    // the child ends. Only files and these bytes remain.
    int fds[2];
    if (pipe(fds) != 0)
        return "pipe failed";
    // A fork copies the calling thread alone. No background write may therefore be running in the
    // parent at this point, and work has to wait in the child for writes it starts there if it
    // wants their outcome.
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        std::signal(SIGXFSZ, SIG_IGN);
        // Both the soft and the hard limit are set. An ordinary process cannot raise a hard limit
        // again, so a test that wants to lift the limit later passes RLIM_INFINITY here and uses
        // SetSoftFileLimit inside work.
        const rlimit r { limit, limit };
        setrlimit(RLIMIT_FSIZE, &r);
        const QByteArray out = work();
        qsizetype done = 0;
        // A write may take fewer bytes than offered, so the loop goes on from what was accepted.
        // The file limit does not count against a pipe, so the report gets through even when work
        // has used up its room.
        while (done < out.size()) {
            const ssize_t n = write(fds[1], out.constData() + done, size_t(out.size() - done));
            if (n <= 0)
                break;
            done += n;
        }
        // Leaves without running exit handlers or static destructors, which belong to the parent's
        // test run and would otherwise run a second time in the copy.
        _exit(0);
    }
    // The parent's copy of the write end has to go before the loop below: as long as any process
    // holds it open, read waits for more instead of returning 0 at the end.
    close(fds[1]);
    QByteArray out;
    char chunk[4096];
    ssize_t n;
    // Reading comes before waitpid. A child with more to report than the pipe can buffer blocks in
    // write until someone reads, and waiting for it first would hang both.
    while ((n = read(fds[0], chunk, sizeof chunk)) > 0)
        out.append(chunk, n);
    close(fds[0]);
    int status = 0;
    // Reaps the child so that none is left as a zombie. The status is not looked at: a child that
    // was killed simply yields what it had written so far, which is empty in the tests that kill
    // themselves.
    waitpid(pid, &status, 0);
    return out;
}

// Flattens a result and its reason into bytes that fit through the pipe. Success drops the error
// text, so a test can look for exactly "ok" or for the prefix "failed: ".
QByteArray Outcome(bool ok, const QString& error)
{
    return ok ? QByteArray("ok") : "failed: " + error.toUtf8();
}

void SignIn()
{
    QXData->currentSettings.current_centre = "North";
    QXData->currentSettings.current_user = "ana";
}

// Replaces the member list with count records that differ by number: i = 7 gives a guid ending in
// 000000000007 and the ID 1007. The guids are the same on each call, so calling again with a
// longer name changes only the size of the file, not who is in it.
void FillMembers(int count, const QString& name)
{
    QXData->memberList.Clear();
    for (int i = 0; i < count; ++i) {
        auto m = std::make_shared<t_member_data>();
        m->memberGuid = QStringLiteral("5a000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'));
        m->memberID = QString::number(1000 + i);
        m->firstname = name;
        m->surname = QStringLiteral("Competitor number %1 of the centre").arg(i);
        m->ageGroup = "U13";
        m->gender = "F";
        QXData->memberList.Add(m);
    }
}

// Leaves exactly one entry staged for the next save or merge, whatever was staged before. Staging
// the same key again with another name stands for a changed entry, a new key for an added one. The
// returned pointer lets a test look for the entry's text in the file afterwards.
std::shared_ptr<t_event_result_guids> StagedEntry(const QString& key, const QString& firstname)
{
    auto entry = std::make_shared<t_event_result_guids>();
    entry->eventResultGuid = key;
    entry->firstname = firstname;
    QXData->eventResultDownloadList.Clear();
    QXData->eventResultDownloadList.Add(entry);
    return entry;
}

// One scheduled event of the day with its file's texts.
std::shared_ptr<t_event_guids> DayEvent(int n)
{
    // The number ends up in both the guid and the age: DayEvent(1) has a guid ending in
    // 000000000001 and the age U9, DayEvent(2) the age U10. As type, heat and gender are the same
    // for all, the age is what gives each event a result file of its own. Tests keep the returned
    // pointer and set downloaded on it.
    auto event = std::make_shared<t_event_guids>();
    event->eventGuid = QStringLiteral("e7000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
    event->eventType = "Shot Put";
    event->heatType = "Final";
    event->age = QStringLiteral("U%1").arg(8 + n);
    event->gender = "F";
    QXData->eventGuidList.Add(event);
    return event;
}

QString ResultFileOf(const t_event_guids& event)
{
    return QXFile->GetEventResultFileName(event.eventType, event.heatType, event.age, event.gender);
}

// Results as the offline download prepares them, with enough text to make the file a few kB.
TQXFile::ResultList PreparedFor(const t_event_guids& event, int count)
{
    // Each result carries 100 characters of comment, so 40 of them hold 4000 before any key is
    // counted, and with their 36-character guids they pass the 4096-byte limit used below. A
    // single one stays far under it. The key is the first 30 characters of the event's guid plus i
    // in six digits, so i = 59 ends in 000059.
    TQXFile::ResultList results;
    for (int i = 0; i < count; ++i) {
        auto result = std::make_shared<t_result>();
        result->eventGuid = event.eventGuid;
        result->eventResultGuid
            = event.eventGuid.left(30) + QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'));
        result->comments = QString(100, QLatin1Char('c'));
        result->nominated = true;
        results.Add(result);
    }
    return results;
}

// The event's entries staged as a download leaves them.
void StageEntriesOf(const t_event_guids& event, int count)
{
    // Uses the same key formula as PreparedFor, so entry i and prepared result i of an event
    // belong together. The staged list is replaced, not extended: a caller has to merge one event
    // before it stages the next.
    QXData->eventResultDownloadList.Clear();
    for (int i = 0; i < count; ++i) {
        auto entry = std::make_shared<t_event_result_guids>();
        entry->eventGuid = event.eventGuid;
        entry->eventResultGuid
            = event.eventGuid.left(30) + QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'));
        entry->firstname = QStringLiteral("Entrant %1").arg(i);
        QXData->eventResultDownloadList.Add(entry);
    }
}

// A record file read whole: its header's count is the number of records it holds, and it ends as written.
bool Whole(const QByteArray& text, const QByteArray& tag, const QByteArray& terminator)
{
    // Splitting at the line feed leaves the carriage return on each line, which is why the record
    // test below ends in ",\r". For a header "QXEventGUIDDataFile,8," the second field gives 8,
    // and the text passes only if eight lines end with the terminator. An empty or cut-off text
    // already fails at the missing "endoffile".
    const QList<QByteArray> lines = text.split('\n');
    if (!text.endsWith("endoffile\r\n") || lines.isEmpty() || !lines.front().startsWith(tag + ','))
        return false;
    const int count = lines.front().split(',').value(1).toInt();
    int records = 0;
    for (const QByteArray& line : lines)
        records += line.endsWith(terminator + ",\r");
    return records == count;
}

// A file of each kind that a load reads and a change saves, and its name in the message.
enum class Kind { Settings, Members, DayEntries, Results };

// PathOf, Load and ChangeAndSave have to name the same file for a kind. For results that means the
// same four words, 100m, Heat, U15 and Male, in all three; if one differs, the test blocks one
// file and saves another.
QString PathOf(Kind kind)
{
    switch (kind) {
    case Kind::Settings:
        return QXFile->GetSettingsFileName();
    case Kind::Members:
        return QXFile->GetMemberFileName();
    case Kind::DayEntries:
        return QXFile->GetEventResultGUIDFileName(QXData->currentSettings.current_date);
    case Kind::Results:
        return QXFile->GetEventResultFileName("100m", "Heat", "U15", "Male");
    }
    return {};
}

void Load(Kind kind)
{
    switch (kind) {
    case Kind::Settings:
        QXFile->LoadSettings(nullptr);
        return;
    case Kind::Members:
        QXFile->LoadMembers();
        return;
    case Kind::DayEntries:
        QXFile->LoadEventResultGUIDs(QXData->currentSettings.current_date);
        return;
    case Kind::Results:
        QXFile->LoadEventResults("100m", "Heat", "U15", "Male");
        return;
    }
}

// A change to what the file holds, saved as the program saves it.
bool ChangeAndSave(Kind kind)
{
    switch (kind) {
    case Kind::Settings:
        // Flipping the flag makes sure that the settings differ from what was last saved, whatever
        // the default is.
        QXData->currentSettings.autoUpload = !QXData->currentSettings.autoUpload;
        return QXFile->SaveSettings();
    case Kind::Members:
        FillMembers(1, "Ana");
        return QXFile->SaveMembers();
    case Kind::DayEntries:
        // The entry is staged anew at each call, so the second attempt in a test has something to
        // merge whatever became of the first.
        StagedEntry("e-9", "Ana");
        return QXFile->SaveEventResultGUIDs(QXData->currentSettings.current_date);
    case Kind::Results: {
        TQXFile::ResultList results;
        auto result = std::make_shared<t_result>();
        result->eventResultGuid = "r-1";
        results.Add(result);
        return QXFile->SaveEventResults("100m", "Heat", "U15", "Male", &results);
    }
    }
    return false;
}

// Only the soft limit moves, so that a child can lift it again.
void SetSoftFileLimit(rlim_t limit)
{
    // The soft limit is the one that writes run into, and it may be raised again only up to the
    // hard one. This works in a child started with RLIM_INFINITY, whose hard limit has been left
    // open.
    const rlimit r { limit, RLIM_INFINITY };
    setrlimit(RLIMIT_FSIZE, &r);
}

QStringList FilesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files);
}
} // namespace

// Lets Kind be a column of test data, fetched by type in the test for unreadable files. The macro
// specialises a Qt template and so has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Kind)

class StorageFaultsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The default locale belongs to the whole process and one test switches it to German, so each
    // test starts from British English and cleanup puts the system's back.
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); }
    void cleanup() { QLocale::setDefault(QLocale::system()); }

    // A save that runs out of room part-way fails with the system's reason and leaves the old file whole.
    void fullDiskKeepsThePreviousFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("member file") << "members";
        QTest::newRow("settings file") << "settings";
        QTest::newRow("portrait file") << "portrait";
    }
    void fullDiskKeepsThePreviousFile()
    {
        QFETCH(QString, kind);
        FormsFixture fixture;
        SignIn();
        QXData->currentSettings.current_password = "secret";
        FillMembers(20, "Old");
        QVERIFY(QXFile->SaveMembers());
        QVERIFY(QXFile->SaveSettings());
        const QString staging = QXFile->GetPortraitStagingFolder();
        const QString portrait = QXFile->GetPortraitsFolder() + "6d000000-0000-4000-8000-000000000101.png";
        // The portrait writer is static and takes its staging folder as an argument. It fills a
        // temporary place apart from the target, which is why both folders are searched for
        // leftovers at the end.
        QVERIFY(TQXFile::WritePortraitFile(portrait, QByteArray(600, 'p'), staging));
        const QString path = kind == "members" ? QXFile->GetMemberFileName()
            : kind == "settings"               ? QXFile->GetSettingsFileName()
                                               : portrait;
        const QByteArray before = ReadBytes(path);
        // The old size becomes the child's limit, so it has to come from a real file with content.
        // The portrait passes with its 600 bytes.
        QVERIFY(before.size() > 400);

        // Changed before the fork so that the child inherits it. The first name grows from 3 to 36
        // characters, which adds 660 over 20 members; the description adds up to 4000 to the
        // settings, and the portrait goes from 600 to 4000 bytes. Each new file thus outgrows a
        // limit equal to the old size.
        FillMembers(20, "A much longer first name than before");
        QXData->currentSettings.device_description = QString(4000, QLatin1Char('d'));
        const QByteArray outcome = InChildWithFileLimit(rlim_t(before.size()), [&] {
            QString error;
            const bool ok = kind == "members" ? QXFile->SaveMembers()
                : kind == "settings"
                ? QXFile->SaveSettings()
                : TQXFile::WritePortraitFile(portrait, QByteArray(4000, 'q'), staging, &error);
            // WritePortraitFile reports through its error argument, the two saves through
            // LastError. The text has to be fetched in the child, because the parent's QXFile
            // never sees this failure.
            return Outcome(ok, kind == "portrait" ? error : QXFile->LastError());
        });

        QVERIFY2(outcome.startsWith("failed: "), outcome.constData());
        QVERIFY2(outcome.contains(QDir::toNativeSeparators(path).toUtf8()), outcome.constData());
        // This is the system's own wording for EFBIG, which shows that the save failed at the
        // limit and not for some other reason.
        QVERIFY2(outcome.contains("File too large"), outcome.constData());
        QCOMPARE(ReadBytes(path), before);
        // Looks for temporary files named after the target with something added, such as the
        // file's name, a dot and a suffix. The target itself does not match, as nothing follows
        // its name.
        QCOMPARE(
            FilesIn(QFileInfo(path).absolutePath()).filter(QFileInfo(path).fileName() + "."), QStringList());
        QCOMPARE(FilesIn(staging).filter(QFileInfo(path).fileName() + "."), QStringList());
    }

    // An append that fails part-way is cut back, so the next line starts on a line of its own.
    void failedAppendIsCutBack()
    {
        FormsFixture fixture;
        const QString path = fixture.Root() + "/log.dat";
        QVERIFY(WriteBytes(path, "first,\r\n"));
        // The file holds 8 bytes, "first," and its line end, so a limit of 12 lets 4 of the new
        // line's 27 bytes through. Without the cut back the file would end in "a li", and the next
        // append would run on from there.
        const QByteArray outcome = InChildWithFileLimit(12, [&] {
            QString error;
            const bool ok = TQXFile::WriteText(path, "a line that does not fit,\r\n", false, &error);
            return Outcome(ok, error);
        });
        QVERIFY2(outcome.contains("File too large"), outcome.constData());
        QCOMPARE(ReadBytes(path), QByteArray("first,\r\n"));
        // Runs in the parent, which has no limit, and appends because the third argument is false.
        // The exact comparison below would show any remnant between the two lines.
        QVERIFY(TQXFile::WriteText(path, "second,\r\n", false));
        QCOMPARE(ReadBytes(path), QByteArray("first,\r\nsecond,\r\n"));
    }

    void auditLogFailureLeavesNoHalfLine()
    {
        FormsFixture fixture(QDateTime(QDate(2026, 12, 16), QTime(10, 30, 5, 42)));
        SignIn();
        QVERIFY(AuditLog::LogEditStatus("Shot Put", "1042", "DNS", "OK"));
        const QString path = AuditLog::FileName(Clock::Now());
        const QByteArray before = ReadBytes(path);
        // Ten bytes of room are less than the time stamp alone needs, so the second line breaks
        // off inside it. The limit is taken from the file as it stands, which keeps the test
        // independent of the length of the first line.
        const QByteArray outcome = InChildWithFileLimit(rlim_t(before.size() + 10), [] {
            const bool ok = AuditLog::LogEditStatus("Shot Put", "1042", "OK", "DNF");
            return Outcome(ok, AuditLog::LastError());
        });
        QVERIFY2(outcome.contains("File too large"), outcome.constData());
        QCOMPARE(ReadBytes(path), before);
    }

    // The two logs stamp their lines alike, whatever the locale's own separators.
    void logsShareTheTimeStamp()
    {
        // Set after init and before the first line is logged. German dates use dots where British
        // ones use slashes, so a log with a fixed pattern of its own would differ from the other
        // here.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        FormsFixture fixture(QDateTime(QDate(2026, 12, 16), QTime(9, 5, 7, 3)));
        QVERIFY(AuditLog::LogEditStatus("Shot Put", "1042", "DNS", "OK"));
        QVERIFY(Statistics->Log("Finished edit"));
        const QByteArray audit = ReadBytes(AuditLog::FileName(Clock::Now()));
        const QByteArray usage = ReadBytes(QXFile->GetDateFolder(Clock::Now()) + "statistics.dat");
        // The stamp is whatever stands before the first comma. The chosen time also checks the
        // padding: 9:05:07 and 3 milliseconds become 09:05:07.003.
        QCOMPARE(audit.left(audit.indexOf(',')), QByteArray("16.12.2026 09:05:07.003"));
        QCOMPARE(usage.left(usage.indexOf(',')), audit.left(audit.indexOf(',')));
    }

    // The count in a header never sizes memory: a damaged one loads what the text holds.
    void damagedHeaderCountLoadsWhatIsThere_data()
    {
        QTest::addColumn<QByteArray>("count");
        QTest::newRow("largest int") << QByteArray("2147483647");
        QTest::newRow("far more than the lines") << QByteArray("900000000");
    }
    void damagedHeaderCountLoadsWhatIsThere()
    {
        QFETCH(QByteArray, count);
        FormsFixture fixture;
        SignIn();
        // One event stands under a header that promises up to 2147483647. Both counts are valid
        // integers, so the file is not refused as damaged, and the single record has to load
        // without room being set aside for the rest.
        QVERIFY(WriteBytes(QXFile->GetEventFileName(),
            Lines({ "QXEventDataFile," + count + ",", "shortName,100m,endofevent,", "endoffile" })));
        QXFile->LoadEvents();
        QCOMPARE(QXData->eventList.Count(), 1);

        const QDateTime day = QXData->currentSettings.current_date;
        QVERIFY(WriteBytes(QXFile->GetEventResultGUIDFileName(day),
            Lines({ "QXEventResultGUIDDataFile," + count + ",",
                "eventType,100m,memberGuid,m-1,heattype,Final,endofevent_result_guids,", "endoffile" })));
        // Nothing has been staged, so the one entry counted afterwards can only come from the
        // file: the save reads what is on disk and merges it before it writes.
        QVERIFY(QXFile->SaveEventResultGUIDs(day));
        QCOMPARE(QXData->eventResultList.Count(), 1);
    }

    // A merge whose write failed is not taken for what the file holds: the next save writes it.
    void failedDayFileWriteIsWrittenAtTheNextSave()
    {
        FormsFixture fixture;
        SignIn();
        const QDateTime day = QXData->currentSettings.current_date;
        const QString path = QXFile->GetEventResultGUIDFileName(day);
        StagedEntry("e-1", "Ana");
        QVERIFY(QXFile->SaveEventResultGUIDs(day));
        const QByteArray before = ReadBytes(path);

        // The child starts without a limit because it has to fail first and succeed later in the
        // same process. What is tested lives in memory: the save must remember that its merge
        // never reached the disk.
        const QByteArray outcome = InChildWithFileLimit(RLIM_INFINITY, [&] {
            // The key e-1 is already in the file. The new name of 2000 characters makes the merged
            // file larger than the old one, whose size is the limit set next.
            const auto longer = StagedEntry("e-1", QString(2000, QLatin1Char('a')));
            SetSoftFileLimit(rlim_t(before.size()));
            const bool first = QXFile->SaveEventResultGUIDs(day);
            // Read before the limit is lifted, so that it shows the file as the failed save left
            // it and not as the second save rewrites it.
            const QByteArray afterFailure = ReadBytes(path);
            SetSoftFileLimit(RLIM_INFINITY);
            // Nothing is staged again in between. A save that took the merged list for already
            // written would find no change and skip the file, and the report would end in
            // "missing".
            const bool second = QXFile->SaveEventResultGUIDs(day);
            return Outcome(first, QXFile->LastError()) + (afterFailure == before ? " kept" : " damaged")
                + " / " + Outcome(second, QString())
                + (ReadBytes(path).contains(longer->firstname.toUtf8()) ? " written" : " missing");
        });
        QVERIFY2(outcome.startsWith("failed: "), outcome.constData());
        QVERIFY2(outcome.endsWith(" kept / ok written"), outcome.constData());
    }

    // A merge the worker could not write is said, with the file and the reason, and written by the next save.
    void failedBackgroundWriteIsShownAndWrittenLater()
    {
        FormsFixture fixture;
        SignIn();
        const QDateTime day = QXData->currentSettings.current_date;
        const QString path = QXFile->GetEventResultGUIDFileName(day);
        StagedEntry("e-1", "Ana");
        QVERIFY(QXFile->SaveEventResultGUIDs(day));
        const QByteArray before = ReadBytes(path);

        const QByteArray outcome = InChildWithFileLimit(RLIM_INFINITY, [&] {
            const auto longer = StagedEntry("e-2", QString(2000, QLatin1Char('b')));
            SetSoftFileLimit(rlim_t(before.size()));
            // The merge only hands the write over. FinishDayEntryWrite waits until it has ended,
            // and the event loop then has to run once for the message to reach the fixture's
            // prompts; read any earlier, the list could still be empty.
            QXFile->MergeEventResultGUIDs(day);
            QXFile->FinishDayEntryWrite();
            QCoreApplication::processEvents();
            const QByteArray shown = fixture.prompts.messages.join('|').toUtf8();
            const bool kept = ReadBytes(path) == before;
            SetSoftFileLimit(RLIM_INFINITY);
            // A normal save in the foreground has to pick up what the worker could not write. The
            // entry is not staged a second time, so its text can only come from the merged list.
            const bool saved = QXFile->SaveEventResultGUIDs(day);
            const bool written = ReadBytes(path).contains(longer->firstname.toUtf8());
            return shown + (kept ? " kept" : " damaged") + (saved && written ? " written" : " missing");
        });
        QVERIFY2(outcome.contains("event_result_guid_data.dat"), outcome.constData());
        QVERIFY2(outcome.contains("File too large"), outcome.constData());
        QVERIFY2(outcome.endsWith(" kept written"), outcome.constData());
    }

    // A background write of the day that runs out of room part-way is said once, naming what the file
    // held; the event is not marked fetched on disk meanwhile, and the next merge writes everything.
    void failedDayWriteHoldsBackTheEventsMark_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("results");
        QTest::addColumn<QString>("said");
        // The two rows make different files fail under the 4096-byte limit. With 3 entries and 40
        // results the result file is too large and the entry file fits; with 400 entries their
        // 36-character keys alone need 14400 bytes, and there is no result file at all. A results
        // value of 0 also switches off the steps that prepare and check results.
        QTest::newRow("prepared results") << 3 << 40 << "The results prepared for offline entry";
        QTest::newRow("downloaded entries") << 400 << 0 << "The downloaded entries";
    }
    void failedDayWriteHoldsBackTheEventsMark()
    {
        QFETCH(int, entries);
        QFETCH(int, results);
        QFETCH(QString, said);
        FormsFixture fixture;
        SignIn();
        const QDateTime day = QXData->currentSettings.current_date;
        const auto event = DayEvent(1);
        // Both day files exist before the fault, so the event file has a known state without a
        // mark that it can be compared with.
        QVERIFY(QXFile->SaveEventResultGUIDs(day));
        QVERIFY(QXFile->SaveEventGUIDs(day));
        const QString events = QXFile->GetEventGUIDFileName(day);
        const QString resultFile = ResultFileOf(*event);
        const QString failing = results ? resultFile : QXFile->GetEventResultGUIDFileName(day);
        const QByteArray eventsBefore = ReadBytes(events);
        const TQXFile::ResultList prepared = PreparedFor(*event, results);

        const QByteArray outcome = InChildWithFileLimit(RLIM_INFINITY, [&] {
            StageEntriesOf(*event, entries);
            // The mark is set in memory at once, as a download does it. It may reach the event
            // file only after the entries and results it vouches for, and that order is what the
            // test watches.
            event->downloaded = true;
            SetSoftFileLimit(4096);
            // The condition groups as (no results, or prepared) before the choice is made.
            // "queued" therefore means only that the results were accepted for writing; the write
            // itself fails later, in the background.
            QByteArray out = !results
                    || QXFile->PrepareEventResults(
                        event->eventType, event->heatType, event->age, event->gender, &prepared)
                ? "queued"
                : "refused";
            // Twice: the second failure is not said again.
            QXFile->MergeEventResultGUIDs(day);
            // Waiting between the merges makes them two separate attempts that each fail. Without
            // it the second could be joined to the first, and nothing would show that a repeated
            // failure stays quiet.
            QXFile->FinishDayEntryWrite();
            QXFile->MergeEventResultGUIDs(day);
            QXFile->FinishDayEntryWrite();
            QCoreApplication::processEvents();
            out += " / " + fixture.prompts.messages.join('|').toUtf8();
            out += QFileInfo::exists(resultFile) ? " / results there" : " / no results";
            out += ReadBytes(events) == eventsBefore ? " / not marked" : " / marked";
            // Lists temporary files left beside the event file. None are expected, which is why
            // the report is compared with two spaces between slashes further down.
            out += " / " + FilesIn(QFileInfo(events).absolutePath()).filter(".dat.").join(' ').toUtf8();
            SetSoftFileLimit(RLIM_INFINITY);
            // No entry is staged and no result prepared again. This merge has to work from what
            // the failed ones held back, and with room on the disk it writes results, entries and
            // mark together.
            QXFile->MergeEventResultGUIDs(day);
            QXFile->FinishDayEntryWrite();
            QCoreApplication::processEvents();
            const bool written
                = (!results || Whole(ReadBytes(resultFile), "QXEventResultDataFile", "endofresult"))
                && ReadBytes(QXFile->GetEventResultGUIDFileName(day)).contains(",firstname,Entrant 0,");
            out += written ? " / written" : " / missing";
            out += ReadBytes(events).contains("downloaded,true,") ? " / marked" : " / not marked";
            // Counted at the very end, so 1 means that neither the second failure nor the write
            // that succeeded added a message.
            out += " / " + QByteArray::number(fixture.prompts.messages.size());
            return out;
        });
        QVERIFY2(
            outcome.startsWith("queued / " + said.toUtf8() + " could not be saved.\n"), outcome.constData());
        // In plain words, with the file by its place in the data folder.
        QVERIFY2(outcome.contains("\nThe disk is full.\n"), outcome.constData());
        // Cutting off the length of the data folder leaves the place relative to it, which is what
        // the message should show; the check after this one makes sure that the full path does not
        // appear.
        QVERIFY2(outcome.contains(
                     QDir::toNativeSeparators(failing.mid(QXFile->GetDataFolder().size())).toUtf8()
                     + ": File too large"),
            outcome.constData());
        QVERIFY2(!outcome.contains(QXFile->GetDataFolder().toUtf8()), outcome.constData());
        QVERIFY2(
            outcome.endsWith(" / no results / not marked /  / written / marked / 1"), outcome.constData());
    }

    // A write that starts while a failing one still runs marks no event fetched either: the event whose
    // results could not be saved would otherwise be marked by the later write's newer list.
    void writeAfterAFailingOneMarksNothing()
    {
        FormsFixture fixture;
        SignIn();
        const QDateTime day = QXData->currentSettings.current_date;
        const auto first = DayEvent(1);
        const auto second = DayEvent(2);
        QVERIFY(QXFile->SaveEventResultGUIDs(day));
        QVERIFY(QXFile->SaveEventGUIDs(day));
        const QString events = QXFile->GetEventGUIDFileName(day);
        const QByteArray eventsBefore = ReadBytes(events);
        // Only the first event can fail: 40 results pass the 4096-byte limit, one does not come
        // near it. The second event's write is good, which makes it the one that could wrongly
        // carry the first one's mark along.
        const TQXFile::ResultList large = PreparedFor(*first, 40);
        const TQXFile::ResultList small = PreparedFor(*second, 1);

        const QByteArray outcome = InChildWithFileLimit(RLIM_INFINITY, [&] {
            SetSoftFileLimit(4096);
            for (const auto& [event, prepared] : { std::pair(first, &large), std::pair(second, &small) }) {
                StageEntriesOf(*event, 3);
                event->downloaded = true;
                QXFile->PrepareEventResults(
                    event->eventType, event->heatType, event->age, event->gender, prepared);
                // There is deliberately no wait inside the loop, so the second event can be queued
                // while the first is still being written. The wait after the loop covers both
                // before the files are looked at.
                QXFile->MergeEventResultGUIDs(day);
            }
            QXFile->FinishDayEntryWrite();
            QByteArray out = QFileInfo::exists(ResultFileOf(*first)) ? "first there" : "first missing";
            out += QFileInfo::exists(ResultFileOf(*second)) ? " / second there" : " / second missing";
            out += ReadBytes(events) == eventsBefore ? " / not marked" : " / marked";
            return out;
        });
        QCOMPARE(outcome, QByteArray("first missing / second there / not marked"));
    }

    // Killed while the day's files are being written: each file is whole, old or new, and every event the
    // day's event file marks fetched has its entries and its prepared results on disk; the others are
    // fetched again by the next pass.
    void killedWhileTheDayIsWrittenLeavesFilesThatAgree()
    {
        FormsFixture fixture;
        SignIn();
        const QDateTime day = QXData->currentSettings.current_date;
        QList<std::shared_ptr<t_event_guids>> events;
        for (int n = 1; n <= 8; ++n)
            events << DayEvent(n);
        const QString entriesPath = QXFile->GetEventResultGUIDFileName(day);
        const QString eventsPath = QXFile->GetEventGUIDFileName(day);
        // Each round lets one more event be handed over before the kill, from 1 to 8, so that
        // death falls at different points of the background write. What has reached the disk
        // varies from run to run, and the checks therefore hold for any mixture of old and new
        // files.
        for (int killedAfter = 1; killedAfter <= events.size(); ++killedAfter) {
            for (const auto& event : events) {
                // Each round starts from a day with nothing fetched. Results, entry file and
                // merged list of the round before have to go, or they would satisfy the checks
                // below in place of what this round wrote.
                event->downloaded = false;
                QFile::remove(ResultFileOf(*event));
            }
            QFile::remove(entriesPath);
            QXData->eventResultList.Clear();
            // A day already holding a few thousand entries, so that the write takes a while.
            QXData->eventResultDownloadList.Clear();
            // The surnames alone come to 3000 times 60, or 180000 characters, which are written
            // again with each merge of the day.
            for (int i = 0; i < 3000; ++i) {
                auto entry = std::make_shared<t_event_result_guids>();
                entry->eventResultGuid = QStringLiteral("earlier-%1").arg(i);
                entry->surname = QString(60, QLatin1Char('s'));
                QXData->eventResultDownloadList.Add(entry);
            }
            QVERIFY(QXFile->SaveEventResultGUIDs(day));
            QVERIFY(QXFile->SaveEventGUIDs(day));

            InChildWithFileLimit(RLIM_INFINITY, [&] {
                for (int n = 0; n < killedAfter; ++n) {
                    const auto& event = events[n];
                    StageEntriesOf(*event, 60);
                    event->downloaded = true;
                    const TQXFile::ResultList prepared = PreparedFor(*event, 60);
                    QXFile->PrepareEventResults(
                        event->eventType, event->heatType, event->age, event->gender, &prepared);
                    QXFile->MergeEventResultGUIDs(day);
                }
                // SIGKILL cannot be caught, so no destructor or exit handler gets to finish the
                // files, and FinishDayEntryWrite is left out on purpose. The line after it only
                // satisfies the lambda's return type.
                kill(getpid(), SIGKILL);
                return QByteArray();
            });

            const QByteArray entries = ReadBytes(entriesPath);
            const QByteArray marks = ReadBytes(eventsPath);
            QVERIFY2(Whole(entries, "QXEventResultGUIDDataFile", "endofevent_result_guids"),
                qPrintable(QStringLiteral("killed after %1").arg(killedAfter)));
            QVERIFY(Whole(marks, "QXEventGUIDDataFile", "endofevent_guids"));
            for (const auto& event : events) {
                const QByteArray results = ReadBytes(ResultFileOf(*event));
                // An event without a result file is fine here, as the kill may have come before it
                // was written. Half a file is not.
                if (!results.isEmpty())
                    QVERIFY(Whole(results, "QXEventResultDataFile", "endofresult"));
                bool marked = false;
                // A record takes one line, so the guid and the mark have to stand on the same line
                // to belong to the same event.
                for (const QByteArray& line : marks.split('\n'))
                    marked |= line.contains(event->eventGuid.toUtf8()) && line.contains("downloaded,true,");
                if (!marked)
                    continue;
                QVERIFY2(!results.isEmpty(), qPrintable(event->eventGuid));
                // The keys end in 000000 to 000059 for the 60 staged entries, so this looks for
                // the last of them.
                QVERIFY2(entries.contains(event->eventGuid.left(30).toUtf8() + "000059"),
                    qPrintable(event->eventGuid));
            }

            // A later start: every event that loads as fetched has its entries and its prepared results,
            // and the pass fetches the others again.
            const RecordList<t_event_guids> scheduled = QXData->eventGuidList;
            QXFile->LoadDayFiles(nullptr, nullptr);
            QCOMPARE(QXData->eventGuidList.Count(), events.size());
            for (const auto& [guid, loaded] : QXData->eventGuidList) {
                if (!loaded->downloaded)
                    continue;
                QVERIFY2(Whole(ReadBytes(ResultFileOf(*loaded)), "QXEventResultDataFile", "endofresult"),
                    qPrintable(guid));
                const auto& entries = QXData->eventResultList;
                QVERIFY2(std::any_of(entries.begin(), entries.end(),
                             [&](const auto& entry) { return entry.second->eventGuid == loaded->eventGuid; }),
                    qPrintable(guid));
            }
            QXData->eventGuidList = scheduled;
        }
    }

    // The day's downloaded files are handed to the system without a flush: the program killed at once
    // after the pass leaves them all in place, whole, and every event marked fetched loads as fetched.
    void killedAfterThePassLeavesTheDayFetched()
    {
        FormsFixture fixture;
        SignIn();
        const QDateTime day = QXData->currentSettings.current_date;
        QList<std::shared_ptr<t_event_guids>> events;
        for (int n = 1; n <= 4; ++n)
            events << DayEvent(n);
        QVERIFY(QXFile->SaveEventResultGUIDs(day));
        QVERIFY(QXFile->SaveEventGUIDs(day));

        InChildWithFileLimit(RLIM_INFINITY, [&] {
            for (const auto& event : events) {
                // Entries of each event under keys of its own, as the service gives them.
                QXData->eventResultDownloadList.Clear();
                for (int i = 0; i < 60; ++i) {
                    auto entry = std::make_shared<t_event_result_guids>();
                    entry->eventGuid = event->eventGuid;
                    entry->eventResultGuid = event->eventGuid + QStringLiteral("-%1").arg(i);
                    QXData->eventResultDownloadList.Add(entry);
                }
                event->downloaded = true;
                const TQXFile::ResultList prepared = PreparedFor(*event, 60);
                QXFile->PrepareEventResults(
                    event->eventType, event->heatType, event->age, event->gender, &prepared);
                QXFile->MergeEventResultGUIDs(day);
            }
            // The difference from the test above: the writes have ended before the kill. Data
            // handed to the system outlives the process that wrote it, even without a flush, so
            // here every event has to be there and not just a consistent part.
            QXFile->FinishDayEntryWrite();
            kill(getpid(), SIGKILL);
            return QByteArray();
        });

        QXFile->LoadDayFiles(nullptr, nullptr);
        QCOMPARE(QXData->eventGuidList.Count(), events.size());
        for (const auto& [guid, loaded] : QXData->eventGuidList) {
            QVERIFY2(loaded->downloaded, qPrintable(guid));
            QVERIFY(Whole(ReadBytes(ResultFileOf(*loaded)), "QXEventResultDataFile", "endofresult"));
        }
        // Four events with 60 entries each make 240. That adds up because each key is the event's
        // whole guid with -0 to -59 behind it, so no event's entries replace another's.
        QCOMPARE(QXData->eventResultList.Count(), 4 * 60);
        QVERIFY(
            FilesIn(QFileInfo(QXFile->GetEventGUIDFileName(day)).absolutePath()).filter(".dat.").isEmpty());
    }

    // A file that is there but cannot be read is said once, as a failed save is: what it is, the reason in
    // plain words and its place in the data folder. The program goes on, and no save writes over it until
    // it is put right.
    void unreadableFileIsToldOnceAndNotWrittenOver_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QString>("told");
        const QString folder = QStringLiteral("could not be read: a folder stands where the file belongs.");
        const QString damaged = QStringLiteral("could not be read: its first line is damaged.");
        QTest::newRow("folder for settings.dat")
            << Kind::Settings << QByteArray() << "The settings file " + folder;
        QTest::newRow("folder for member_data.dat")
            << Kind::Members << QByteArray() << "The member file " + folder;
        QTest::newRow("folder for the day's entry file")
            << Kind::DayEntries << QByteArray() << "The day's entry file " + folder;
        QTest::newRow("folder for a result file")
            << Kind::Results << QByteArray() << "The result file " + folder;
        // None of these is a usable count: the first exceeds the largest int, the second is
        // negative, the third is not written in plain digits and the last is empty. Compare the
        // merely exaggerated counts above, which are valid integers and load. The empty text is
        // still not null, and that is what tells it from the folder rows.
        for (const char* count : { "99999999999", "-5", "1e9", "" })
            QTest::addRow("member count \"%s\"", count)
                << Kind::Members << QByteArray(count) << "The member file " + damaged;
    }
    void unreadableFileIsToldOnceAndNotWrittenOver()
    {
        QFETCH(Kind, kind);
        QFETCH(QByteArray, header);
        QFETCH(QString, told);
        FormsFixture fixture;
        SignIn();
        const QString path = PathOf(kind);
        const QByteArray text
            = Lines({ "QXMemberDataFile," + header + ",", "memberGuid,m-1,endofmember,", "endoffile" });
        // A null header marks the rows where a folder takes the file's place; the others write a
        // member file with the damaged count. The same test decides below what has to be found
        // unchanged and how it is removed.
        if (header.isNull())
            QVERIFY(QDir().mkpath(path));
        else
            QVERIFY(WriteBytes(path, text));

        Load(kind);
        // The message arrives through the event loop, so the test waits for the first one. The
        // second load is then given a turn of the loop as well, or a repeated message could still
        // be pending when the count is taken.
        QTRY_VERIFY(!fixture.prompts.messages.isEmpty());
        Load(kind);
        QCoreApplication::processEvents();
        QCOMPARE(fixture.prompts.messages.size(), 1);
        const QString message = fixture.prompts.messages.front();
        QVERIFY2(message.startsWith(
                     told + "\nThe program goes on without what it holds and writes nothing over it."),
            qPrintable(message));
        QVERIFY2(message.contains(QDir::toNativeSeparators(path.mid(QXFile->GetDataFolder().size()))),
            qPrintable(message));
        QVERIFY2(!message.contains(fixture.Root()), qPrintable(message));
        if (kind == Kind::Members)
            QCOMPARE(QXData->memberList.Count(), 0);

        // The refusal protects what could not be read: writing now would replace a file whose
        // content the program never saw. The checks that follow make sure that the folder or the
        // text is still there and that the refused save adds no message.
        QVERIFY(!ChangeAndSave(kind));
        QVERIFY2(SaveReport::PlainReason(QXFile->LastError()).contains("could not be read, so it is kept"),
            qPrintable(QXFile->LastError()));
        if (header.isNull())
            QVERIFY(QFileInfo(path).isDir());
        else
            QCOMPARE(ReadBytes(path), text);
        QCOMPARE(fixture.prompts.messages.size(), 1);

        // Put right (here: taken away), the file is written again.
        QVERIFY(header.isNull() ? QDir(path).removeRecursively() : QFile::remove(path));
        // No load comes in between. The save has to notice by itself that the obstacle is gone, or
        // the file would stay locked for the rest of the run.
        QVERIFY2(ChangeAndSave(kind), qPrintable(QXFile->LastError()));
        QVERIFY(QFileInfo(path).isFile());
    }

    // A file far larger than any centre's is refused whole, with a message that names it.
    void oversizedFileIsRefused()
    {
        FormsFixture fixture;
        SignIn();
        const QString path = QXFile->GetMemberFileName();
        QVERIFY(
            WriteBytes(path, Lines({ "QXMemberDataFile,1,", "memberGuid,m-1,endofmember,", "endoffile" })));
        QFile file(path);
        // Opened for reading and writing because opening for writing alone would empty the file.
        // The valid start stays in place, so only the size, one byte over the limit, can be the
        // reason for the refusal.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.resize(TQXFile::MaxReadSize + 1));
        file.close();
        // With one member already in memory, a refusal that emptied the list would leave 0 and one
        // that added the file's record beside it would leave 2.
        QXData->memberList.Add(std::make_shared<t_member_data>());

        QXFile->LoadMembers();
        QCOMPARE(QXData->memberList.Count(), 1);
        QTRY_COMPARE(fixture.prompts.messages.size(), 1);
        QVERIFY2(fixture.prompts.messages[0].contains(QDir::toNativeSeparators(path)),
            qPrintable(fixture.prompts.messages[0]));

        QByteArray buffer;
        QString error;
        // The reader is also called directly: it has to return false, leave the buffer empty
        // instead of partly filled, and give the reason.
        QVERIFY(!TQXFile::ReadFile(path, buffer, &error));
        QVERIFY(buffer.isEmpty());
        QVERIFY2(error.contains("too large"), qPrintable(error));
    }

    // A folder that cannot be made is reported once, with its name and the reason; saves still fail.
    void folderThatCannotBeMadeIsReportedOnce()
    {
        FormsFixture fixture;
        SignIn();
        const QString centre = QXFile->GetDataFolder() + "North";
        // SignIn sets the centre to North, so a file of that name stands exactly where the
        // centre's folder has to be made.
        QVERIFY(WriteBytes(centre, "a file in the way"));
        QVERIFY(!QXFile->SaveMembers());
        QVERIFY(!QXFile->SavePBs());
        QVERIFY(!QXFile->SaveCRs());
        // Three saves failed on the same folder. Waiting for the first message and then running
        // the loop once more gives a second or third one the chance to show up before the count is
        // repeated.
        QTRY_COMPARE(fixture.prompts.messages.size(), 1);
        QCoreApplication::processEvents();
        QCOMPARE(fixture.prompts.messages.size(), 1);
        QVERIFY2(fixture.prompts.messages[0].contains(QDir::toNativeSeparators(centre)),
            qPrintable(fixture.prompts.messages[0]));
        // The system's wording for EEXIST, which making a folder gives when the name is already
        // taken.
        QVERIFY2(
            fixture.prompts.messages[0].contains("File exists"), qPrintable(fixture.prompts.messages[0]));
    }
};

QTEST_MAIN(StorageFaultsTest)
#include "tst_storagefaults.moc"
