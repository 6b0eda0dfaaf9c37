/*
 * Checks the file layer in three parts: the folder and file names made from the current settings,
 * the reading, cutting and writing of file contents, and the progress reports given along the way.
 * Path tests build a FormsFixture first, then set centre, user and working day in
 * QXData->currentSettings, and only then ask QXFile, whose answers follow those settings. The
 * static functions of TQXFile get paths below the fixture's root, or plain byte arrays and
 * strings. TakeLine has its own test and then serves as the measure for FileLines, which must find
 * the same lines while reading in pieces.
 */
#include "platform/WorkerThread.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/FormsFixture.h"

#include <QtTest>

using namespace FileTestSupport;

class FileFormTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The expected folders are relative to the data folder. An empty name drops its level, and the
    // portraits have a tree of their own with the same levels below Portraits.
    void folderTreeFollowsCentreAndUser_data()
    {
        QTest::addColumn<QString>("centre");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("centreFolder");
        QTest::addColumn<QString>("userFolder");
        QTest::addColumn<QString>("portraits");
        QTest::newRow("neither") << ""
                                 << ""
                                 << ""
                                 << ""
                                 << "Portraits/";
        QTest::newRow("centre only") << "North"
                                     << ""
                                     << "North/"
                                     << "North/"
                                     << "Portraits/North/";
        // Without a centre the centre folder is the data folder itself, and the user's folder lies
        // directly in it.
        QTest::newRow("user only") << ""
                                   << "ana"
                                   << ""
                                   << "ana/"
                                   << "Portraits/ana/";
        QTest::newRow("both") << "North"
                              << "ana"
                              << "North/"
                              << "North/ana/"
                              << "Portraits/North/ana/";
        QTest::newRow("ordinary characters unchanged") << "St. Mary's (East)"
                                                       << "ana-b_2"
                                                       << "St. Mary's (East)/"
                                                       << "St. Mary's (East)/ana-b_2/"
                                                       << "Portraits/St. Mary's (East)/ana-b_2/";
        // The centre is a\b/c once the C++ escape is read. Each separator becomes one underscore,
        // so a name stays a single folder level.
        QTest::newRow("separators replaced") << "a\\b/c"
                                             << "x:y*z"
                                             << "a_b_c/"
                                             << "a_b_c/x_y_z/"
                                             << "Portraits/a_b_c/x_y_z/";
        // Each dot is replaced here, ".." giving "__", while the dot inside "St. Mary's" above
        // stays: only a name that would mean this folder or its parent is changed.
        QTest::newRow("dot names refused") << ".."
                                           << "."
                                           << "__/"
                                           << "__/_/"
                                           << "Portraits/__/_/";
    }
    void folderTreeFollowsCentreAndUser()
    {
        QFETCH(QString, centre);
        QFETCH(QString, user);
        QFETCH(QString, centreFolder);
        QFETCH(QString, userFolder);
        QFETCH(QString, portraits);
        FormsFixture fixture;
        QXData->currentSettings.current_centre = centre;
        QXData->currentSettings.current_user = user;
        const QString data = fixture.Root() + "/Brevanta/Mobile/";
        QCOMPARE(QXFile->GetDataFolder(), data);
        QCOMPARE(QXFile->GetCentreFolder(), data + centreFolder);
        QCOMPARE(QXFile->GetUserFolder(), data + userFolder);
        QCOMPARE(QXFile->GetPortraitsFolder(), data + portraits);
        // Nothing has made these folders explicitly: asking for the path creates them.
        QVERIFY(QFileInfo(QXFile->GetUserFolder()).isDir());
        QVERIFY(QFileInfo(QXFile->GetPortraitsFolder()).isDir());
        // Exactly one level per name: nothing escaped into or above the data folder.
        QCOMPARE(QDir(data).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(),
            centre.isEmpty() && user.isEmpty() ? 1 : 2);
        // Either name alone is enough for a user context.
        QCOMPARE(QXFile->HasUserContext(), !centre.isEmpty() || !user.isEmpty());
    }

    void filesLieInTheirFolders()
    {
        FormsFixture fixture;
        QXData->currentSettings.current_centre = "North";
        QXData->currentSettings.current_user = "ana";
        // The working day differs from the day passed in below, so the expected names show which
        // of the two each file follows.
        QXData->currentSettings.current_date = QDateTime(QDate(2026, 3, 5), QTime(14, 0));
        const QString data = fixture.Root() + "/Brevanta/Mobile/";
        const QString user = data + "North/ana/";
        const QDateTime day(QDate(2026, 12, 16), QTime(9, 0));
        QCOMPARE(QXFile->GetSettingsFileName(), data + "settings.dat");
        QCOMPARE(QXFile->GetEventFileName(), data + "event_data.dat");
        QCOMPARE(QXFile->GetUserDataFileName(), user + "user_data.dat");
        QCOMPARE(QXFile->GetMemberFileName(), user + "member_data.dat");
        QCOMPARE(QXFile->GetCRFileName(), user + "cr_data.dat");
        QCOMPARE(QXFile->GetPBFileName(), user + "pb_data.dat");
        QCOMPARE(QXFile->GetFavouriteEventFileName(), user + "favourite_events.dat");
        // The GUID files go by the day given as argument, the nominations by the working day.
        QCOMPARE(QXFile->GetEventGUIDFileName(day), user + "16-12-2026/event_guid_data.dat");
        QCOMPARE(QXFile->GetEventResultGUIDFileName(day), user + "16-12-2026/event_result_guid_data.dat");
        QCOMPARE(QXFile->GetNominationsFolder(), user + "05-03-2026/Nominations/");
        // The slash in the event name becomes an underscore, so that the file stays directly in
        // the Nominations folder.
        QCOMPARE(QXFile->GetNominationFileName("Heat/1"), user + "05-03-2026/Nominations/Heat_1.dat");

        t_hardware_info info;
        // No info, or an info without a date, leads to the user's folder and not to a day's
        // folder.
        QCOMPARE(QXFile->GetHardwareInfoFileName(nullptr), user + "hardware_info.dat");
        QCOMPARE(QXFile->GetHardwareInfoFileName(&info), user + "hardware_info.dat");
        // Without a date there is no feedback file; the empty name tells the caller so.
        QCOMPARE(QXFile->GetFeedbackFileName(&info), QString());
        info.date = "16-12-2026";
        QCOMPARE(QXFile->GetHardwareInfoFileName(&info), user + "16-12-2026/hardware_info.dat");
        // The info's date only decides whether there is a name. The folder is still the working
        // day's, 05-03-2026, and not 16-12-2026.
        QCOMPARE(QXFile->GetFeedbackFileName(&info), user + "05-03-2026/feedback.dat");

        t_member_data member;
        member.memberGuid = "0f8fad5b-d9cb-469f-a165-70867728950e";
        QCOMPARE(QXFile->GetPortraitFileName(&member),
            data + "Portraits/North/ana/0f8fad5b-d9cb-469f-a165-70867728950e.png");
        // A missing member gets a fixed picture name instead of an empty one.
        QCOMPARE(QXFile->GetPortraitFileName(nullptr), data + "Portraits/North/ana/unknown.png");
        // A member GUID becomes part of a path, so one that would climb out of the portraits
        // folder gives no name at all.
        member.memberGuid = "../../settings";
        QCOMPARE(QXFile->GetPortraitFileName(&member), QString());
    }

    // The rows go up to the last minutes of 2000; the test itself adds 1 January 2001 as the first
    // day that has a folder.
    void dayOfYear2000OrEarlierHasNoFolder_data()
    {
        QTest::addColumn<QDateTime>("day");
        QTest::newRow("last day of 2000") << QDateTime(QDate(2000, 12, 31), QTime(23, 59));
        QTest::newRow("default day") << QDateTime(QDate(2000, 1, 1), QTime(0, 0));
        QTest::newRow("zero date") << QDateTime(QDate(1899, 12, 30), QTime(0, 0));
        QTest::newRow("no date") << QDateTime();
    }
    void dayOfYear2000OrEarlierHasNoFolder()
    {
        QFETCH(QDateTime, day);
        FormsFixture fixture;
        QXData->currentSettings.current_user = "ana";
        // For such a day the user's folder stands in, so a caller still gets a usable path.
        QCOMPARE(QXFile->GetDateFolder(day), QXFile->GetUserFolder());
        QCOMPARE(QXFile->GetDateFolder(QDateTime(QDate(2001, 1, 1), QTime(0, 0))),
            QXFile->GetUserFolder() + "01-01-2001/");
    }

    void folderRemovedWhileRunningIsMadeAgain_data()
    {
        // Paths below the fixture's root, each taking away more levels than the one before: the
        // day, the user with it, then the whole tree.
        QTest::addColumn<QString>("removed");
        QTest::newRow("day") << "Brevanta/Mobile/North/ana/16-12-2026";
        QTest::newRow("user") << "Brevanta/Mobile/North/ana";
        QTest::newRow("whole data folder") << "Brevanta";
    }
    void folderRemovedWhileRunningIsMadeAgain()
    {
        QFETCH(QString, removed);
        FormsFixture fixture;
        QXData->currentSettings.current_centre = "North";
        QXData->currentSettings.current_user = "ana";
        const QDateTime day(QDate(2026, 12, 16), QTime(9, 0));
        const QString folder = fixture.Root() + "/Brevanta/Mobile/North/ana/16-12-2026/";
        QCOMPARE(QXFile->GetDateFolder(day), folder);
        // Removed behind the back of QXFile, after it has already handed out the path once. An
        // answer that relied on the folder made earlier would name a folder that is gone.
        QVERIFY(QDir(fixture.Root() + "/" + removed).removeRecursively());
        QVERIFY(!QFileInfo(folder).isDir());
        QCOMPARE(QXFile->GetDateFolder(day), folder);
        QVERIFY(QFileInfo(folder).isDir());
        // The folder must also take a file, not just exist.
        QVERIFY(TQXFile::WriteFile(QXFile->GetEventResultGUIDFileName(day), "text"));
    }

    // Only CR LF together ends a line; a lone CR or LF is part of the text.
    void takeLineCutsAtCrLf_data()
    {
        QTest::addColumn<QByteArray>("buffer");
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArray>("rest");
        QTest::newRow("lone CR stays in the line")
            << QByteArray("a\rb\r\nc") << QByteArray("a\rb") << QByteArray("c");
        QTest::newRow("no CR LF") << QByteArray("abc") << QByteArray("abc") << QByteArray();
        QTest::newRow("lone LF stays") << QByteArray("a\nb") << QByteArray("a\nb") << QByteArray();
        QTest::newRow("begins with CR LF") << QByteArray("\r\nx") << QByteArray() << QByteArray("x");
        QTest::newRow("empty") << QByteArray() << QByteArray() << QByteArray();
        // A closing CR LF leaves nothing behind, so a loop that runs until the buffer is empty
        // sees one line here and no empty second one.
        QTest::newRow("ends with CR LF") << QByteArray("x\r\n") << QByteArray("x") << QByteArray();
    }
    void takeLineCutsAtCrLf()
    {
        QFETCH(QByteArray, buffer);
        QFETCH(QByteArray, line);
        QFETCH(QByteArray, rest);
        QByteArray cut;
        // The line goes to cut, and the buffer is shortened to what follows the CR LF.
        TQXFile::TakeLine(buffer, cut);
        QCOMPARE(cut, line);
        QCOMPARE(buffer, rest);
    }

    // A file's lines read a piece at a time are the lines TakeLine cuts off the whole text, wherever a CR
    // LF or a long line falls against the pieces.
    void fileLinesAreTheLinesOfTheWholeText_data()
    {
        QTest::addColumn<QByteArray>("text");
        // The rows are sized from the reader's own piece size, so they keep hitting the borders if
        // that size changes.
        const qsizetype piece = qsizetype(TQXFile::FileLines::PieceSize);
        // One byte short of a piece: a CR added to it is the last byte of the first piece, and the
        // LF after it the first byte of the second.
        const QByteArray full(piece - 1, 'a');
        QTest::newRow("lone CR and LF stay in the line") << QByteArray("a\rb\r\nc\nd\r\n");
        QTest::newRow("no CR LF") << QByteArray("abc");
        QTest::newRow("begins with CR LF") << QByteArray("\r\nx");
        QTest::newRow("empty lines") << QByteArray("\r\n\r\nx\r\n\r\n");
        QTest::newRow("ends with a lone CR") << QByteArray("x\r\ny\r");
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("CR LF across two pieces") << full + "\r\nnext\r\n";
        // Two bytes fewer than a piece, so that CR LF fills it exactly and the next line starts
        // with the second piece.
        QTest::newRow("CR LF at the end of a piece") << QByteArray(piece - 2, 'b') + "\r\nnext";
        // The CR is again the last byte of a piece, but an "n" follows it. The reader can decide
        // only after seeing the next piece, and must keep the CR in the line.
        QTest::newRow("lone CR at the end of a piece") << full + "\rnext\r\nlast";
        // Wherever it starts, this line covers more than two pieces and has to be put together
        // from several reads.
        QTest::newRow("line longer than two pieces")
            << QByteArray("first\r\n") + QByteArray(2 * piece + 17, 'c') + "\r\nlast\r\n";
        QByteArray many;
        for (int i = 0; many.size() < 3 * piece; ++i)
            many += "line " + QByteArray::number(i) + (i % 5 ? "\r\n" : "\r\r\n");
        QTest::newRow("many lines over several pieces") << many;
    }
    void fileLinesAreTheLinesOfTheWholeText()
    {
        QFETCH(QByteArray, text);
        FormsFixture fixture;
        const QString path = fixture.Root() + "/lines.dat";
        QVERIFY(WriteBytes(path, text));
        QList<QByteArray> expected;
        // The loop stops once nothing is left, so a text that ends in CR LF adds no empty line,
        // and an empty text has no lines.
        for (QByteArray rest = text, line; !rest.isEmpty();) {
            TQXFile::TakeLine(rest, line);
            expected.append(line);
        }
        // Twice, so that the second reads into the buffer the first left.
        for (int pass = 0; pass < 2; ++pass) {
            TQXFile::FileLines lines;
            QString error;
            QVERIFY(lines.Open(path, &error));
            QList<QByteArray> read;
            QByteArrayView line;
            while (lines.Next(line))
                read.append(line.toByteArray());
            QVERIFY(!lines.Failed());
            QVERIFY(error.isEmpty());
            QCOMPARE(read.size(), expected.size());
            QCOMPARE(read, expected);
            QCOMPARE(lines.Remaining(), 0);
        }
        // Read a run of lines at a time after a first line cut alone, as a load reads its header and then
        // its records: the runs hold the same lines, whatever their size against the lines.
        const qsizetype piece = qsizetype(TQXFile::FileLines::PieceSize);
        // From a single byte, less than a line with its CR LF, up to three pieces, more than one
        // read of a piece can supply.
        for (const qsizetype least : { qsizetype(1), qsizetype(9), piece / 2, 3 * piece }) {
            TQXFile::FileLines lines;
            QVERIFY(lines.Open(path));
            QList<QByteArray> read;
            QByteArrayView first;
            if (lines.Next(first))
                read.append(first.toByteArray());
            QByteArray run;
            while (lines.NextLines(run, least)) {
                // Even a run holding one empty line has that line's CR LF in it, so an empty run
                // would mean true was returned with nothing read.
                QVERIFY(!run.isEmpty());
                // A run must end where a line ends. If it stopped inside one, TakeLine would give
                // the two halves as separate lines and the lists would differ.
                for (QByteArray rest = run, line; !rest.isEmpty();) {
                    TQXFile::TakeLine(rest, line);
                    read.append(line);
                }
            }
            QVERIFY(!lines.Failed());
            QCOMPARE(read, expected);
            QCOMPARE(lines.Remaining(), 0);
        }
    }

    // Lines of a missing file are none; a file that cannot be read fails as ReadFile does.
    void fileLinesOfMissingAndUnreadableFiles()
    {
        FormsFixture fixture;
        TQXFile::FileLines missing;
        // A file that does not exist opens without error and simply has no lines, so a caller
        // cannot tell it from an empty file by this result.
        QVERIFY(missing.Open(fixture.Root() + "/missing.dat"));
        QByteArrayView line;
        QVERIFY(!missing.Next(line));
        QVERIFY(!missing.Failed());

        TQXFile::FileLines folder;
        QString error;
        // A folder serves as something that exists but cannot be read as a file. Unlike the
        // missing file it must fail, and the reader stays failed afterwards.
        QVERIFY(!folder.Open(fixture.Root(), &error));
        QVERIFY(folder.Failed());
        QVERIFY(!folder.Next(line));
        QVERIFY2(error.contains(QDir::toNativeSeparators(fixture.Root())), qPrintable(error));
    }

    void takeFieldCutsAtTheFirstSeparator_data()
    {
        QTest::addColumn<QByteArray>("buffer");
        QTest::addColumn<QByteArray>("separator");
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<QByteArray>("rest");
        QTest::newRow("key and value")
            << QByteArray("key,value,") << QByteArray(",") << QByteArray("key") << QByteArray("value,");
        // Without a separator the whole buffer is the field and nothing remains.
        QTest::newRow("no comma") << QByteArray("abc") << QByteArray(",") << QByteArray("abc")
                                  << QByteArray();
        QTest::newRow("empty") << QByteArray() << QByteArray(",") << QByteArray() << QByteArray();
        QTest::newRow("begins with comma")
            << QByteArray(",x") << QByteArray(",") << QByteArray() << QByteArray("x");
        // The separator "-;" is not looked for as a whole or as a set of characters: the cut is at
        // "-", and the ";" before it stays in the field.
        QTest::newRow("only first separator character counts")
            << QByteArray("a;b-c") << QByteArray("-;") << QByteArray("a;b") << QByteArray("c");
    }
    void takeFieldCutsAtTheFirstSeparator()
    {
        QFETCH(QByteArray, buffer);
        QFETCH(QByteArray, separator);
        QFETCH(QByteArray, field);
        QFETCH(QByteArray, rest);
        QByteArray cut;
        // TakeToken shortens the buffer it is given, so TakeField needs its own copy of the row's
        // text.
        QByteArray copy = buffer;
        TQXFile::TakeToken(buffer, cut, separator);
        QCOMPARE(cut, field);
        QCOMPARE(buffer, rest);
        // TakeField has no separator argument and cuts at commas, so it must match TakeToken on
        // the comma rows; the "-;" row does not apply to it.
        if (separator == ",") {
            TQXFile::TakeField(copy, cut);
            QCOMPARE(cut, field);
            QCOMPARE(copy, rest);
        }
    }

    void readAndWriteWholeFiles()
    {
        FormsFixture fixture;
        const QString path = fixture.Root() + "/f.dat";
        QByteArray buffer = "untouched";
        // Reading a missing file counts as success and leaves the buffer as it was, so what the
        // caller had in it before is still there.
        QVERIFY(TQXFile::ReadFile(path, buffer));
        QCOMPARE(buffer, QByteArray("untouched"));

        // With false the text is added to the end, and the first such call creates the file.
        QVERIFY(TQXFile::WriteText(path, "one\r\n", false));
        QVERIFY(TQXFile::WriteText(path, "two\r\n", false));
        QCOMPARE(ReadBytes(path), QByteArray("one\r\ntwo\r\n"));
        QVERIFY(TQXFile::WriteFile(path, "three"));
        QCOMPARE(ReadBytes(path), QByteArray("three"));
        buffer.clear();
        QVERIFY(TQXFile::ReadFile(path, buffer));
        QCOMPARE(buffer, QByteArray("three"));
        // The replacement goes through a temporary file that does not stay behind.
        QCOMPARE(QDir(fixture.Root()).entryList(QDir::Files), QStringList { "f.dat" });
    }

    // Staged files are whole on disk beside their targets before they take their names; a new file never
    // replaces one that appeared after the staging.
    void stagedFilesTakeTheirNamesOnlyAsAsked()
    {
        FormsFixture fixture;
        const QString replaced = fixture.Root() + "/replaced.dat";
        const QString appeared = fixture.Root() + "/appeared.dat";
        QVERIFY(WriteBytes(replaced, "old"));
        TQXFile::StagedFile replacing { replaced, QString(), QString() };
        TQXFile::StagedFile created { appeared, QString(), QString() };
        // Staging writes the new content to a temporary file and leaves the target alone, as the
        // next checks show: "old" is still in place, and the second target does not exist yet.
        QVERIFY(TQXFile::StageFile(replacing, "new"));
        QVERIFY(TQXFile::StageFile(created, "prepared"));
        QCOMPARE(ReadBytes(replacing.temporary), QByteArray("new"));
        QCOMPARE(ReadBytes(replaced), QByteArray("old"));
        QVERIFY(!QFileInfo::exists(appeared));
        // Plays another writer that creates the target between staging and commit.
        QVERIFY(WriteBytes(appeared, "entered meanwhile"));

        TQXFile::StagedFile fresh { fixture.Root() + "/fresh.dat", QString(), QString() };
        QVERIFY(TQXFile::StageFile(fresh, "first"));
        QVERIFY(TQXFile::CommitNewStagedFile(fresh));
        QCOMPARE(ReadBytes(fresh.path), QByteArray("first"));

        QVERIFY(TQXFile::CommitStagedFile(replacing));
        // True although nothing was put in place: finding the name taken is no failure here. A
        // caller must not take the result to mean that the prepared content is now in the file.
        QVERIFY(TQXFile::CommitNewStagedFile(created));
        QCOMPARE(ReadBytes(replaced), QByteArray("new"));
        QCOMPARE(ReadBytes(appeared), QByteArray("entered meanwhile"));
        // Three targets and nothing else: the temporary file that was not used, holding
        // "prepared", is removed too.
        QCOMPARE(QDir(fixture.Root()).entryList(QDir::Files),
            QStringList({ "appeared.dat", "fresh.dat", "replaced.dat" }));

        // The path goes through replaced.dat, which is a file and not a folder, so there is no
        // place for a temporary file and the failure already comes at staging.
        TQXFile::StagedFile blocked { fixture.Root() + "/replaced.dat/f.dat", QString(), QString() };
        QVERIFY(!TQXFile::StageFile(blocked, "x"));
        QVERIFY2(blocked.error.contains(QDir::toNativeSeparators(blocked.path)), qPrintable(blocked.error));
    }

    // As blocker is a file, nothing can be created beneath it, whether the text is to replace or
    // to be added. The error must name the path that was asked for, in the platform's own
    // separators.
    void writeThatCannotHappenReportsTheFile()
    {
        FormsFixture fixture;
        QVERIFY(WriteBytes(fixture.Root() + "/blocker", "old"));
        const QString path = fixture.Root() + "/blocker/f.dat";
        for (bool overwrite : { true, false }) {
            QString error;
            QVERIFY(!TQXFile::WriteText(path, "new", overwrite, &error));
            QVERIFY2(error.contains(QDir::toNativeSeparators(path)), qPrintable(error));
        }
        // The failed writes must not have turned the blocking file into a folder or touched its
        // content.
        QCOMPARE(ReadBytes(fixture.Root() + "/blocker"), QByteArray("old"));

        QString error;
        QByteArray buffer;
        QVERIFY(!TQXFile::ReadFile(fixture.Root(), buffer, &error));
        QVERIFY(!error.isEmpty());
    }

    void countProgressOnTheInterfaceThreadShowsEveryItem()
    {
        FormsFixture fixture;
        RecordingProgress progress;
        // No worker is passed, as on the interface thread. Item 7 of 5 is held at the total, so
        // text, maximum and value all say 5.
        QXFile->ReportCountProgress(nullptr, &progress, "Loading PB file", 5, 7);
        QCOMPARE(progress.texts, QStringList { "Loading PB file 5 of 5" });
        QCOMPARE(progress.maxima, QList<int> { 5 });
        QCOMPARE(progress.values, QList<int> { 5 });
        // Without a progress display the call does nothing, and the lists above gain no entry.
        QXFile->ReportCountProgress(nullptr, nullptr, "nothing to show", 5, 1);
        QXFile->ReportProgress(&progress, "Saving settings file");
        QCOMPARE(progress.texts.last(), QString("Saving settings file"));
        // A report without a count sets the range to 100 and the value to 0.
        QCOMPARE(progress.maxima.last(), 100);
        QCOMPARE(progress.values.last(), 0);
    }

    // The first and the last item are shown whatever the step, so the display starts at once and
    // ends on the full count.
    void countProgressFromAWorkerIsThinned_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("reports");
        QTest::addColumn<QList<int>>("shown");
        QList<int> of250 { 1 };
        // The multiples of 13 end at 247, so with 1 and 250 there are 21 values for 250 reports.
        for (int i = 13; i <= 250; i += 13)
            of250.append(i);
        of250.append(250);
        QTest::newRow("total 250: every 13th") << 250 << 250 << of250;
        QTest::newRow("total 5: every item") << 5 << 5 << QList<int> { 1, 2, 3, 4, 5 };
        QList<int> of1000 { 1 };
        // The multiples of 97 end at 970, which gives 12 values for 1000 reports.
        for (int i = 97; i <= 1000; i += 97)
            of1000.append(i);
        of1000.append(1000);
        QTest::newRow("total 1000: every 97th") << 1000 << 1000 << of1000;
        // Every third 97th: no more than about a hundred hand-overs.
        QList<int> of20000 { 1 };
        // A step of 97 would give 206 multiples up to 20000; a step of 291 gives 68, and 70 values
        // with the first and last.
        for (int i = 3 * 97; i <= 20000; i += 3 * 97)
            of20000.append(i);
        of20000.append(20000);
        QTest::newRow("total 20000: every 291st") << 20000 << 20000 << of20000;
        // Items 4 and 5 are held at the total of 3 and still shown, hence three times 3.
        QTest::newRow("more items than the total") << 3 << 5 << QList<int> { 1, 2, 3, 3, 3 };
    }
    void countProgressFromAWorkerIsThinned()
    {
        QFETCH(int, total);
        QFETCH(int, reports);
        QFETCH(QList<int>, shown);
        FormsFixture fixture;
        RecordingProgress progress;
        WorkerThread worker;
        worker.Run([&](WorkerThread& self) {
            for (int i = 1; i <= reports; ++i)
                QXFile->ReportCountProgress(&self, &progress, "Loading", total, i);
        });
        // Waiting this way keeps this thread's events running, so that what the worker hands over
        // can be shown here. The recorded lists are read only after the worker has ended.
        QVERIFY(QTest::qWaitFor([&] { return !worker.IsRunning(); }, 20000));
        QCOMPARE(progress.values, shown);
        // The display may be touched on the interface thread only, even though the reports come
        // from the worker.
        QVERIFY(!progress.offThread);
        QCOMPARE(progress.texts.first(), QString("Loading 1 of %1").arg(total));
    }

    void escapeRoundTrips_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("escaped");
        QTest::addColumn<QString>("readBack");
        // Each comma is replaced separately, so the empty field between two commas survives the
        // round trip.
        QTest::newRow("commas") << "a,b,,c"
                                << "a[COMMA]b[COMMA][COMMA]c"
                                << "a,b,,c";
        // The marker itself is not escaped. Text that already contains it cannot be told from an
        // escaped comma and comes back changed.
        QTest::newRow("marker in the text reads as comma") << "x[COMMA]y"
                                                           << "x[COMMA]y"
                                                           << "x,y";
        QTest::newRow("incomplete marker stays") << "x[COMMA"
                                                 << "x[COMMA"
                                                 << "x[COMMA";
        QTest::newRow("plain") << "plain text"
                               << "plain text"
                               << "plain text";
    }
    void escapeRoundTrips()
    {
        QFETCH(QString, text);
        QFETCH(QString, escaped);
        QFETCH(QString, readBack);
        QCOMPARE(TQXFile::EscapeCommas(text), escaped);
        QCOMPARE(TQXFile::UnescapeCommas(TQXFile::EscapeCommas(text)), readBack);
        // EncodeText and DecodeText, which go by way of bytes, must give the same result as the
        // pair that works on strings.
        QCOMPARE(TQXFile::DecodeText(TQXFile::EncodeText(text)), readBack);
    }

    void lineBreaksInValuesBecomeSpaces()
    {
        // CR and LF are replaced one by one, so CR LF leaves two spaces and the lone LF one. The
        // value thus stays on one line when the file is cut at CR LF, and in one field when the
        // line is cut at commas.
        QCOMPARE(TQXFile::EncodeText("one\r\ntwo\nthree,"), QByteArray("one  two three[COMMA]"));
    }
};

QTEST_MAIN(FileFormTest)
#include "tst_fileform.moc"
