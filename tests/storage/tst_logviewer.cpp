/*
 * Checks the log viewer: which days its strip offers, which one it marks, and how the lines of a
 * day's log are worded. The clock is fixed, log lines are written at chosen moments through
 * AuditLog, and the form is opened on a day and waited for until it is no longer busy. The tests
 * then read the form's own list widgets through small helpers. Member 1042 is in the member list
 * and 2001 is not, so both ways of naming a member are seen.
 */
#include "model/DataForm.h"
#include "platform/Clock.h"
#include "storage/ui/LogForm.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/FormsFixture.h"

#include <QListWidget>
#include <QPushButton>
#include <QtTest>

using namespace FileTestSupport;

namespace {
const QDateTime today(QDate(2026, 12, 16), QTime(10, 30));
// Day before month: a month-first reading would open the 4th of March, or nothing for the 13th.
const QDateTime april3(QDate(2026, 4, 3), QTime(9, 15, 1));
const QDateTime april13(QDate(2026, 4, 13), QTime(14, 0, 0));

// The viewer looks up the member of a log line here: "1042" becomes "1042 [Ana Okafor]", and the
// age group and gender give the "U13Female" after the event name.
void SignIn()
{
    QXData->currentSettings.current_centre = "North Centre";
    QXData->currentSettings.current_user = "official";
    auto ana = std::make_shared<t_member_data>();
    ana->memberID = "1042";
    ana->firstname = "Ana";
    ana->surname = "Okafor";
    ana->ageGroup = "U13";
    ana->gender = "Female";
    QXData->memberList.Add(ana);
}

// Moves the clock for one log call, so that the line gets that time and lands in that day's
// folder, then puts it back to today for whatever follows.
void LogAt(const QDateTime& moment, const std::function<void()>& log)
{
    Clock::SetNow(moment);
    log();
    Clock::SetNow(today);
}

// One line on each of two past days and three today, at 09:30 (3600 seconds before 10:30), 10:29
// and 10:30. The tests count on these numbers.
void FillDays()
{
    LogAt(april3, [] { AuditLog::LogNewResult("Shot Put", "1042", 0, "OK", "7.85", "7.85"); });
    LogAt(april13, [] { AuditLog::LogEditStatus("100m", "2001", "DNS", "DNF"); });
    LogAt(today.addSecs(-3600), [] { AuditLog::LogNewResult("Shot Put", "1042", 0, "OK", "7.85", "7.85"); });
    LogAt(today.addSecs(-60),
        [] { AuditLog::LogEditResult("Shot Put", "1042", 1, "OK", "7.85", "8.10", "8.10"); });
    LogAt(today, [] { AuditLog::LogEditStatus("100m", "2001", "DNS", "DNF"); });
}

QStringList StripTexts()
{
    QStringList texts;
    for (int i = 0; i < QXLog->ListBoxDates->count(); ++i)
        texts << QXLog->ListBoxDates->item(i)->text();
    return texts;
}

// The role picks which half of an entry is read: the display role holds the time and the kind of
// change, DetailRole the event, member and values.
QStringList Lines(int role)
{
    QStringList texts;
    for (int i = 0; i < QXLog->ListView->count(); ++i)
        texts << QXLog->ListView->item(i)->data(role).toString();
    return texts;
}

// ShowDay returns while the form may still be building its strip, so the lists are fit to read
// only once busy is false. Returns false if that takes longer than 20 seconds.
bool OpenOn(const QDateTime& day)
{
    QXLog->ShowDay(day);
    return QTest::qWaitFor([] { return !QXLog->busy; }, 20000);
}

QListWidgetItem* StripEntry(const QString& text)
{
    const auto found = QXLog->ListBoxDates->findItems(text, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.first();
}

// Asks the widget laid over the entry, not the list's selection, because that widget is what shows
// the mark. A day that is not in the strip counts as unmarked.
bool EntryMarked(const QString& text)
{
    QListWidgetItem* entry = StripEntry(text);
    auto* item = entry ? qobject_cast<TListBoxDateItem*>(QXLog->ListBoxDates->itemWidget(entry)) : nullptr;
    return item && item->Selected();
}
} // namespace

class LogViewerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opensOnTheDayWithItsLinesAndTheDaysNewestFirst()
    {
        FormsFixture fixture(today);
        SignIn();
        FillDays();
        // Folders that are not days, or days without a log, stay out of the strip.
        QVERIFY(WriteBytes(QXFile->GetUserFolder() + "Portraits/log.dat", "x"));
        QVERIFY(QDir().mkpath(QXFile->GetUserFolder() + "01-12-2026"));

        QVERIFY(OpenOn(today));
        QVERIFY(QXLog->isVisible());
        // The order is by date, not by text or by the order of writing: December comes before both
        // April days.
        QCOMPARE(StripTexts(), QStringList({ "16/12/2026", "13/04/2026", "03/04/2026" }));
        QVERIFY(EntryMarked("16/12/2026"));
        QVERIFY(!EntryMarked("03/04/2026"));
        QVERIFY(QXLog->LabelNoLogs->isHidden());
        QVERIFY(QXLog->LayoutLoading->isHidden());
        QCOMPARE(Lines(Qt::DisplayRole),
            QStringList({ "09:30:00 - New Result", "10:29:00 - Edit Result", "10:30:00 - Edit Status" }));
        // A new result shows one value and an edit shows old and new. Number 2001 belongs to no
        // member in the list, so it stands without a name.
        QCOMPARE(Lines(TQXLog::DetailRole),
            QStringList({ "Shot Put U13Female - 1042 [Ana Okafor]: 7.85",
                "Shot Put U13Female - 1042 [Ana Okafor]: 7.85 -> 8.10", "100m - 2001: DNS -> DNF" }));
    }

    void pickingADayShowsItsLines()
    {
        FormsFixture fixture(today);
        SignIn();
        FillDays();
        QVERIFY(OpenOn(today));

        // Selecting the entry in code takes the same path as a pick by the user, and the lines are
        // there at once, without a wait.
        StripEntry("03/04/2026")->setSelected(true);
        QCOMPARE(QXLog->pickedDate, QString("03/04/2026"));
        QCOMPARE(Lines(Qt::DisplayRole), QStringList({ "09:15:01 - New Result" }));
        QVERIFY(EntryMarked("03/04/2026"));
        QVERIFY(!EntryMarked("16/12/2026"));
        QVERIFY(QXLog->LayoutLoading->isHidden());

        StripEntry("13/04/2026")->setSelected(true);
        QCOMPARE(Lines(TQXLog::DetailRole), QStringList({ "100m - 2001: DNS -> DNF" }));
    }

    void pickingWhileTheStripIsBuiltDoesNothing()
    {
        FormsFixture fixture(today);
        SignIn();
        FillDays();
        QVERIFY(OpenOn(today));
        // Sets by hand the state the form has while it fills the strip, when selection changes
        // come from the filling and not from the user. The three lines of today must stay.
        QXLog->busy = true;
        StripEntry("03/04/2026")->setSelected(true);
        QCOMPARE(QXLog->ListView->count(), 3);
        QCOMPARE(QXLog->pickedDate, QString("16/12/2026"));
    }

    void todayWithoutALogShowsTheOtherDays()
    {
        FormsFixture fixture(today);
        SignIn();
        LogAt(april3, [] {
            AuditLog::AppendLine({ "New Result", "Shot Put", "1042", "0", "OK", "7.85", "7.85" });
        });
        // Today has no log, so it gets no entry in the strip, and no other day is marked in its
        // place.
        QVERIFY(OpenOn(today));
        QCOMPARE(QXLog->ListView->count(), 0);
        QCOMPARE(StripTexts(), QStringList({ "03/04/2026" }));
        QVERIFY(!EntryMarked("03/04/2026"));
    }

    void noLogsAtAll()
    {
        FormsFixture fixture(today);
        SignIn();
        QVERIFY(OpenOn(today));
        QCOMPARE(QXLog->ListView->count(), 0);
        QVERIFY(!QXLog->LabelNoLogs->isHidden());
        QVERIFY(QXLog->ListBoxDates->isHidden());
        QCOMPARE(QXLog->LabelNoLogs->text(), QString("No Logs Available"));
    }

    void unreadableLinesAreSkipped()
    {
        FormsFixture fixture(today);
        SignIn();
        // FileTestSupport is written out because the Lines helper above hides it. A line that does
        // not start with a time is dropped, as is the empty one. An unknown kind of change is kept
        // under its own name, and a time alone gives an entry with an empty title.
        QVERIFY(WriteBytes(QXFile->GetDateFolder(today) + "log.dat",
            FileTestSupport::Lines({ "not a time,New Result,Shot Put,1042,0,OK,1.00,1.00,", "",
                "16/12/2026 08:00:00.000,Edit Status,100m,2001,DNS,OK,",
                "16/12/2026 08:01:00.000,Something Else,100m,2001,", "16/12/2026 08:02:00.000" })));
        QVERIFY(OpenOn(today));
        QCOMPARE(Lines(Qt::DisplayRole),
            QStringList({ "08:00:00 - Edit Status", "08:01:00 - Something Else", "08:02:00 - " }));
        QCOMPARE(Lines(TQXLog::DetailRole)[1], QString("100m - 2001"));
    }

    void reopeningStartsAgainWithTheDayGiven()
    {
        FormsFixture fixture(today);
        SignIn();
        FillDays();
        QVERIFY(OpenOn(today));
        QTest::mouseClick(QXLog->ButtonBack, Qt::LeftButton);
        QVERIFY(!QXLog->isVisible());
        QVERIFY(OpenOn(april13));
        // Three days again, not six: reopening replaces the strip and does not add to it.
        QCOMPARE(StripTexts(), QStringList({ "16/12/2026", "13/04/2026", "03/04/2026" }));
        QCOMPARE(QXLog->pickedDate, QString("13/04/2026"));
        QVERIFY(EntryMarked("13/04/2026"));
        QCOMPARE(QXLog->ListView->count(), 1);
    }

    void daysCompareNewestFirst_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");
        QTest::newRow("later first") << "13/04/2026"
                                     << "03/04/2026" << -1;
        QTest::newRow("earlier after") << "31/12/2025"
                                       << "01/01/2026" << 1;
        QTest::newRow("same") << "03/04/2026"
                              << "03/04/2026" << 0;
        // Texts that are not dates are compared as text without regard to case: "abc" comes before
        // "ABD", while by character code "a" (97) would come after "A" (65).
        QTest::newRow("not a date by text") << "abc"
                                            << "ABD" << -1;
    }
    void daysCompareNewestFirst()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        // Just the sign is promised by the comparison, so the result is cut to -1, 0 or 1 first.
        QCOMPARE(qBound(-1, TQXLog::ListBoxDatesCompare(a, b), 1), order);
    }
};

// Written out where QTEST_MAIN would do elsewhere, because the locale has to be set before the
// application object is made.
int main(int argc, char** argv)
{
    // A month-first locale: day folders must still be read day first.
    qputenv("LC_ALL", "en_US.UTF-8");
    QApplication app(argc, argv);
    LogViewerTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_logviewer.moc"
