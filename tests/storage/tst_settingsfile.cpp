/*
 * Saves, loads and parses the settings line and checks both the values and the bytes. SaveSettings
 * and LoadSettings work on the shared QXData->currentSettings, so the round-trip tests keep a copy
 * or known values and reset that object in between; otherwise a load that did nothing would pass.
 * Damaged and unusual lines go straight to ParseSettings or are written to the file by hand. Date
 * texts follow the default locale, which is set before each test and put back after it, and the
 * last tests cover how password and PIN are stored.
 */
#include "platform/SecretProtector.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/FormsFixture.h"

#include <QtTest>

using namespace FileTestSupport;

namespace {
// Compares field by field, so a field added to s_settings has to be added here too, or its loss in
// a round trip goes unseen. A failing QCOMPARE returns from this helper only: the test is marked
// as failed, but the caller carries on.
void CompareSettings(const s_settings& a, const s_settings& b)
{
    QCOMPARE(a.firstTime, b.firstTime);
    QCOMPARE(a.eventListTab, b.eventListTab);
    QCOMPARE(a.autoUpload, b.autoUpload);
    QCOMPARE(a.startNominated, b.startNominated);
    QCOMPARE(a.allowManual, b.allowManual);
    QCOMPARE(a.showManualHeatSelection, b.showManualHeatSelection);
    QCOMPARE(a.showManualDivisionSelection, b.showManualDivisionSelection);
    QCOMPARE(a.fieldCountBack, b.fieldCountBack);
    QCOMPARE(a.isPack, b.isPack);
    QCOMPARE(a.simpleHJ, b.simpleHJ);
    QCOMPARE(a.startLane, b.startLane);
    QCOMPARE(a.laneCount, b.laneCount);
    QCOMPARE(a.sorting, b.sorting);
    QCOMPARE(a.sortAscending, b.sortAscending);
    QCOMPARE(a.current_centre, b.current_centre);
    QCOMPARE(a.current_guid, b.current_guid);
    QCOMPARE(a.current_school_guid, b.current_school_guid);
    QCOMPARE(a.current_user, b.current_user);
    QCOMPARE(a.current_password, b.current_password);
    QCOMPARE(a.current_pin, b.current_pin);
    QCOMPARE(a.current_access_level, b.current_access_level);
    QCOMPARE(a.current_date, b.current_date);
    QCOMPARE(a.last_login, b.last_login);
    QCOMPARE(a.selected_events, b.selected_events);
    QCOMPARE(a.position, b.position);
    QCOMPARE(a.build_rules, b.build_rules);
    QCOMPARE(a.start_line_tab, b.start_line_tab);
    QCOMPARE(a.rfid_reader_port, b.rfid_reader_port);
    QCOMPARE(a.rfid_tag_count, b.rfid_tag_count);
    QCOMPARE(a.device_description, b.device_description);
    QCOMPARE(a.last_used_event, b.last_used_event);
    QCOMPARE(a.last_used_rfid_prefix, b.last_used_rfid_prefix);
    QCOMPARE(a.serial_port, b.serial_port);
    QCOMPARE(a.last_feedback_date, b.last_feedback_date);
}

// Serves both as what settings.dat must read as and as what must write those same bytes, so the
// file and these values have to change together. Fields not named here stay at their defaults.
s_settings GoldenSettings()
{
    s_settings s;
    s.firstTime = false;
    s.eventListTab = 2;
    s.autoUpload = true;
    s.startNominated = true;
    s.showManualHeatSelection = true;
    s.fieldCountBack = true;
    s.simpleHJ = true;
    s.startLane = 3;
    s.laneCount = 8;
    s.sorting = "Lastname";
    s.sortAscending = false;
    s.current_centre = "North Centre";
    s.current_guid = "6fa459ea-ee8a-3ca4-894e-db77e160355e";
    s.current_school_guid = "00000000-0000-0000-0000-000000000000";
    s.current_user = "official";
    s.current_access_level = "Official";
    // One date at midnight and, below, one with a time of day: DateTimeText writes the first as a
    // date alone and the second with its time.
    s.current_date = QDateTime(QDate(2026, 12, 16), QTime(0, 0));
    s.last_login = QDateTime(QDate(2026, 12, 15), QTime(8, 5, 9));
    s.selected_events = QStringList { "100m", "Long Jump" };
    s.position = "Back Straight";
    // This text and the next two hold commas, so the golden file also covers values that contain
    // the field separator.
    s.device_description = "Tablet, east stand";
    s.last_used_event = "Shot, U13";
    s.last_used_rfid_prefix = "AB,CD";
    return s;
}

// Wraps a single settings line in header and end line. Unlike the header of a result file, this
// one carries no count.
QByteArray SettingsFile(const QByteArray& line)
{
    return Lines({ "QXSettingsDataFile,", line, "endoffile" });
}

// The value written under a key of the settings line.
QByteArray ValueOf(const QByteArray& text, const QByteArray& key)
{
    // The commas on both sides keep a key from matching inside a longer one. They also mean that
    // the first key of a line, which has no comma before it, is not found and gives an empty
    // value.
    const qsizetype at = text.indexOf("," + key + ",");
    if (at < 0)
        return {};
    // Skips the key and its two commas: for an 8-letter key found at 10, the value starts at 20.
    // The text comes back as it stands in the file, so a protected value still has its marker.
    const qsizetype start = at + key.size() + 2;
    return text.mid(start, text.indexOf(',', start) - start);
}
} // namespace

class SettingsFileTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QTest runs this before each test and each data row. The day/month/year texts expected below
    // hold for this locale and would fail on a machine set up differently.
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); }
    // Also undoes the locale that yearIsAlwaysFourDigits sets for itself.
    void cleanup() { QLocale::setDefault(QLocale::system()); }

    void settingsFileMatchesItsGoldenFile()
    {
        FormsFixture fixture;
        QVERIFY(WriteBytes(QXFile->GetSettingsFileName(), Fixture("settings.dat")));
        QXFile->LoadSettings(nullptr);
        CompareSettings(QXData->currentSettings, GoldenSettings());
        // Set afresh so that the written bytes come from known values and not from what the load
        // has just left here.
        QXData->currentSettings = GoldenSettings();
        QVERIFY(QXFile->SaveSettings());
        QCOMPARE(ReadBytes(QXFile->GetSettingsFileName()), Fixture("settings.dat"));
    }

    void defaultsRoundTrip()
    {
        FormsFixture fixture;
        // Ends at whole seconds because the date text carries nothing finer; milliseconds would be
        // lost and the comparison would fail.
        QXData->currentSettings.current_date = QDateTime(QDate(2026, 12, 16), QTime(10, 30, 15));
        const s_settings written = QXData->currentSettings;
        RecordingProgress progress;
        QVERIFY(QXFile->SaveSettings(&progress));
        QCOMPARE(progress.texts, QStringList { "Saving settings file" });
        // Clears the live settings, so that equal values afterwards can only have come from the
        // file.
        QXData->currentSettings = s_settings();
        QXFile->LoadSettings(&progress);
        QCOMPARE(progress.texts.last(), QString("Loading settings file"));
        CompareSettings(QXData->currentSettings, written);
        const QByteArray text = ReadBytes(QXFile->GetSettingsFileName());
        // An empty list is written as its end marker right behind the key, with no empty field
        // between them. An empty field would read back as one empty item.
        QVERIFY(text.contains(",selected_events,--ENDOFSELECTEDEVENTS--,position,"));
        QVERIFY(text.endsWith("endofsettings,\r\nendoffile\r\n"));
    }

    // An empty first item once signed the user out and reset every option after it.
    void emptySelectedEventKeepsTheRestOfTheLine()
    {
        FormsFixture fixture;
        QXData->currentSettings = GoldenSettings();
        // Written out, the first item is an empty field directly after the key. A reader that took
        // it for the end of the list would then read 100m as a key and be out of step for the rest
        // of the line.
        QXData->currentSettings.selected_events = QStringList { "", "100m" };
        const s_settings written = QXData->currentSettings;
        QVERIFY(QXFile->SaveSettings());
        QXData->currentSettings = s_settings();
        QXFile->LoadSettings(nullptr);
        CompareSettings(QXData->currentSettings, written);
    }

    void keysAreWrittenInFileOrder()
    {
        FormsFixture fixture;
        // Not const, because TakeField cuts the field it returns off the front of the line; the
        // loop moves forward by that alone.
        QByteArray line = QXFile->FormatSettings(QXData->defaultSettings);
        QByteArrayList keys;
        QByteArray field;
        while (!line.isEmpty()) {
            TQXFile::TakeField(line, field);
            keys.append(field);
            if (field == "endofsettings")
                break;
            // The one key with a varying number of values. They are skipped up to the marker,
            // while any other key is followed by exactly one value, which is taken and thrown
            // away.
            if (field == "selected_events") {
                do
                    TQXFile::TakeField(line, field);
                while (field != "--ENDOFSELECTEDEVENTS--");
            } else {
                TQXFile::TakeField(line, field);
            }
        }
        // Indexes 29 to 33 are the five keys just before the terminator at index 34. That makes 34
        // settings and 35 keys in all, so a new setting changes these numbers.
        QCOMPARE(keys.mid(29, 5),
            (QByteArrayList { "device_description", "serial_port", "last_used_event", "last_used_rfid_prefix",
                "last_feedback_date" }));
        QCOMPARE(keys.size(), 35);
        QCOMPARE(keys.last(), QByteArray("endofsettings"));
    }

    void everyTextValueKeepsItsCommas_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("comma") << "Tablet, east stand";
        // Has commas at both ends and a doubled one. Split as it stands it would fall into five
        // fields, three of them empty.
        QTest::newRow("several commas") << ",a,,b,";
    }
    void everyTextValueKeepsItsCommas()
    {
        QFETCH(QString, text);
        FormsFixture fixture;
        // Refers to the live settings, so the reset further down clears what it names. That is why
        // the checks compare with the fetched text.
        s_settings& s = QXData->currentSettings;
        s.device_description = s.last_used_event = s.last_used_rfid_prefix = s.position = s.current_centre
            = text;
        // The plain second item shows that the commas of the first did not break the list into
        // more items.
        s.selected_events = QStringList { text, "plain" };
        QVERIFY(QXFile->SaveSettings());
        QXData->currentSettings = s_settings();
        QXFile->LoadSettings(nullptr);
        QCOMPARE(QXData->currentSettings.device_description, text);
        QCOMPARE(QXData->currentSettings.last_used_event, text);
        QCOMPARE(QXData->currentSettings.last_used_rfid_prefix, text);
        QCOMPARE(QXData->currentSettings.position, text);
        QCOMPARE(QXData->currentSettings.current_centre, text);
        QCOMPARE(QXData->currentSettings.selected_events, (QStringList { text, "plain" }));
    }

    void markerTextReadsBackAsAComma()
    {
        FormsFixture fixture;
        // The marker becomes a comma only after the line has been split into fields; done earlier,
        // the value would be cut off at a and b would be read as a key.
        const auto s = QXFile->ParseSettings("device_description,a[COMMA]b,endofsettings,");
        QVERIFY(s);
        QCOMPARE(s->device_description, QString("a,b"));
    }

    void parserReadsLinesAsTheyCome_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("parsed");
        QTest::addColumn<int>("startLane");
        QTest::addColumn<int>("laneCount");
        QTest::addColumn<QStringList>("selected");
        // A field with text that is no number and an empty field both leave the default, 1 for
        // startLane and 5 for laneCount, and the line still counts as parsed.
        QTest::newRow("not a number takes the fallback")
            << QByteArray("startLane,x,laneCount,,endofsettings,") << true << 1 << 5 << QStringList();
        QTest::newRow("empty list reads back empty")
            << QByteArray("selected_events,--ENDOFSELECTEDEVENTS--,startLane,4,endofsettings,") << true << 4
            << 5 << QStringList();
        // The items are an empty text and b, up to the marker. That startLane reads 4 and
        // laneCount 6 shows that keys and values are still paired rightly behind the list.
        QTest::newRow("empty first item stays in step")
            << QByteArray("selected_events,,b,--ENDOFSELECTEDEVENTS--,startLane,4,laneCount,6,endofsettings,")
            << true << 4 << 6 << QStringList { "", "b" };
        QTest::newRow("empty item inside stays in step")
            << QByteArray("selected_events,a,,--ENDOFSELECTEDEVENTS--,startLane,7,endofsettings,") << true
            << 7 << 5 << QStringList { "a", "" };
        // With no marker the list has no end, so the fields after it cannot be told from items and
        // the whole line is refused.
        QTest::newRow("list without its marker")
            << QByteArray("selected_events,a,,startLane,7,endofsettings,") << false << 0 << 0
            << QStringList();
        // The unknown key is skipped together with its value, and of two values for laneCount the
        // later one, 9, counts.
        QTest::newRow("unknown and repeated keys")
            << QByteArray("colour,red,laneCount,6,laneCount,9,endofsettings,") << true << 1 << 9
            << QStringList();
        // Both values are readable, but a line without endofsettings may have been cut short, so
        // none of it is used.
        QTest::newRow("no terminator")
            << QByteArray("startLane,4,laneCount,6,") << false << 0 << 0 << QStringList();
    }
    void parserReadsLinesAsTheyCome()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, parsed);
        QFETCH(int, startLane);
        QFETCH(int, laneCount);
        QFETCH(QStringList, selected);
        FormsFixture fixture;
        const auto s = QXFile->ParseSettings(line);
        QCOMPARE(bool(s), parsed);
        // A refused line has no settings to look at, so the remaining columns of such a row are
        // not compared.
        if (!s)
            return;
        QCOMPARE(s->startLane, startLane);
        QCOMPARE(s->laneCount, laneCount);
        QCOMPARE(s->selected_events, selected);
    }

    void booleansReadTrueOnlyWhenExactlyTrue()
    {
        FormsFixture fixture;
        // The match is exact and minds the case: True and 1 both read as false, even though a
        // person might mean them as yes.
        const auto s = QXFile->ParseSettings(
            "startNominated,true,autoUpload,True,sortAscending,false,firstTime,1,endofsettings,");
        QVERIFY(s);
        QVERIFY(s->startNominated);
        QVERIFY(!s->autoUpload);
        QVERIFY(!s->sortAscending);
        QVERIFY(!s->firstTime);
    }

    void lastParsedLineIsInForce()
    {
        FormsFixture fixture;
        // Two lines are complete, and the later of them wins with 3. The last line has no
        // terminator, so its 4 is passed over and does not undo what was read before.
        QVERIFY(WriteBytes(QXFile->GetSettingsFileName(),
            Lines({ "QXSettingsDataFile,", "startLane,2,endofsettings,", "startLane,3,endofsettings,",
                "startLane,4,", "endoffile" })));
        QXFile->LoadSettings(nullptr);
        QCOMPARE(QXData->currentSettings.startLane, 3);
    }

    void unreadableFilesChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("missing header")
            << Lines({ "current_user,x,startLane,2,endofsettings,", "endoffile" });
        QTest::newRow("no terminator") << SettingsFile("current_user,x,startLane,2,");
        // Complete except for its line ends: without CR LF the file is not recognised.
        QTest::newRow("LF line ends")
            << QByteArray("QXSettingsDataFile,\ncurrent_user,x,endofsettings,\nendoffile\n");
    }
    void unreadableFilesChangeNothing()
    {
        QFETCH(QByteArray, text);
        FormsFixture fixture;
        // A value no row contains, so settings replaced by fresh defaults would be noticed as well
        // as settings taken from the file.
        QXData->currentSettings.current_centre = "kept";
        QVERIFY(WriteBytes(QXFile->GetSettingsFileName(), text));
        QXFile->LoadSettings(nullptr);
        QCOMPARE(QXData->currentSettings.current_centre, QString("kept"));
        QCOMPARE(QXData->currentSettings.current_user, QString());
        // Two of the rows carry startLane 2, so the default of 1 shows that nothing was taken over
        // from a half-read file.
        QCOMPARE(QXData->currentSettings.startLane, 1);
    }

    void unreadableDateKeepsItsDefaultAndTheRest()
    {
        FormsFixture fixture;
        QVERIFY(WriteBytes(QXFile->GetSettingsFileName(),
            SettingsFile(
                "current_user,ana,current_date,32/13/2026,last_login,16/12/2026 10:00:00,endofsettings,")));
        QXFile->LoadSettings(nullptr);
        QCOMPARE(QXData->currentSettings.current_user, QString("ana"));
        QCOMPARE(QXData->currentSettings.current_date, QXData->defaultSettings.current_date);
        QCOMPARE(QXData->currentSettings.last_login, QDateTime(QDate(2026, 12, 16), QTime(10, 0)));
    }

    void dateTimeTextsTakeThreeForms_data()
    {
        QTest::addColumn<QDateTime>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("date and time")
            << QDateTime(QDate(2026, 3, 5), QTime(9, 7, 3)) << "05/03/2026 09:07:03";
        QTest::newRow("midnight: date alone") << QDateTime(QDate(2026, 3, 5), QTime(0, 0)) << "05/03/2026";
        // 30 December 1899 stands for no date at all, so only the time is written, and reading a
        // time alone gives that day back.
        QTest::newRow("zero day: time alone") << QDateTime(QDate(1899, 12, 30), QTime(13, 0)) << "13:00:00";
        QTest::newRow("year 2000 or earlier kept")
            << QDateTime(QDate(1999, 7, 1), QTime(0, 0)) << "01/07/1999";
    }
    void dateTimeTextsTakeThreeForms()
    {
        QFETCH(QDateTime, value);
        QFETCH(QString, text);
        QCOMPARE(TQXFile::DateTimeText(value), text);
        // A text that cannot be read turns into an invalid QDateTime here and fails the
        // comparison, so the empty result is never dereferenced.
        QCOMPARE(TQXFile::ReadDateTimeText(text).value_or(QDateTime()), value);
    }

    void yearIsAlwaysFourDigits()
    {
        // Replaces the locale set by init, since the short US date form has a two-digit year. A
        // bare 30 would leave open whether 1930 or 2030 is meant.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        const QDateTime value(QDate(1930, 6, 2), QTime(0, 0));
        const QString text = TQXFile::DateTimeText(value);
        QVERIFY2(text.contains("1930"), qPrintable(text));
        QCOMPARE(TQXFile::ReadDateTimeText(text).value_or(QDateTime()), value);
    }

    void passwordAndPinAreStoredProtected()
    {
        FormsFixture fixture;
        // Holds a comma, so the value has to survive both the protection and the splitting into
        // fields.
        QXData->currentSettings.current_password = "s3cret,pass";
        QXData->currentSettings.current_pin = "4711";
        QVERIFY(QXFile->SaveSettings());
        const QByteArray text = ReadBytes(QXFile->GetSettingsFileName());
        // Looks for the part before the comma, which would be found even if the comma itself had
        // been written as a marker.
        QVERIFY(!text.contains("s3cret"));
        QVERIFY(!text.contains("4711"));
        QVERIFY(ValueOf(text, "current_password").startsWith(SecretProtector::ProtectedMarker));
        QVERIFY(ValueOf(text, "current_pin").startsWith(SecretProtector::ProtectedMarker));
        QXData->currentSettings = s_settings();
        QXFile->LoadSettings(nullptr);
        QCOMPARE(QXData->currentSettings.current_password, QString("s3cret,pass"));
        // The PIN is not read back: the sign-in gives it anew.
        QCOMPARE(QXData->currentSettings.current_pin, QXData->defaultSettings.current_pin);
    }

    void clearTextPasswordIsReadAndWrittenProtected()
    {
        FormsFixture fixture;
        QVERIFY(WriteBytes(QXFile->GetSettingsFileName(),
            SettingsFile("current_user,ana,current_password,plainpass,endofsettings,")));
        // A value without the marker is taken as the password as it stands. It becomes protected
        // in the file with the next save, so older files need no separate conversion.
        QXFile->LoadSettings(nullptr);
        QCOMPARE(QXData->currentSettings.current_password, QString("plainpass"));
        QVERIFY(QXFile->SaveSettings());
        const QByteArray text = ReadBytes(QXFile->GetSettingsFileName());
        QVERIFY(!text.contains("plainpass"));
        QVERIFY(ValueOf(text, "current_password").startsWith(SecretProtector::ProtectedMarker));
    }

    void passwordProtectedUnderAnotherKeyReadsEmpty()
    {
        FormsFixture fixture;
        QXData->currentSettings.current_user = "ana";
        QXData->currentSettings.current_password = "s3cret";
        QVERIFY(QXFile->SaveSettings());
        // Switches keys between the save and the load. The call to Protect is there for its side
        // effect of making a key in the new place, and its result is dropped.
        SecretProtector::SetKeyFile(fixture.Root() + "/other-config/secret.key");
        SecretProtector::Protect("makes the other key");
        QXData->currentSettings = s_settings();
        QXFile->LoadSettings(nullptr);
        // The failure stays with the one value: the user name is still read, and the password
        // comes back empty, not as the protected text.
        QCOMPARE(QXData->currentSettings.current_user, QString("ana"));
        QCOMPARE(QXData->currentSettings.current_password, QString());
    }
};

QTEST_MAIN(SettingsFileTest)
#include "tst_settingsfile.moc"
