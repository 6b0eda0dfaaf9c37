/*
 * Drives the shared feedback form against the test service and checks what is posted, what is
 * written to the feedback file, which date is remembered and which message appears. Most tests
 * build a Form first, which sets the working day and shows the window, then pick a thumb, fill the
 * memo and click Send. Checks follow the click directly, so they rely on the send being finished
 * when the click returns. The due rule, the JSON escaping and the page shift are static functions
 * and are tested from data rows without a fixture.
 */
#include "app/Forms.h"
#include "events/EventForm.h"
#include "feedback/FeedbackForm.h"
#include "model/DataForm.h"
#include "platform/Clock.h"
#include "service/WebForm.h"
#include "storage/FileForm.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/ServiceFixture.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

namespace {
// Names the request both for counting posts and for scripting a fault, so the two refer to the
// same call.
const QString UsagePath = QStringLiteral("hardwareinfo/posthardwareinfo");

// The feedback form shown on the working day of the fixture's clock, with a fixed system text.
struct Form : ServiceFixture {
    // The base fixture is constructed before this body runs, and settings and system text are in
    // place before the form is shown.
    Form()
    {
        QXData->currentSettings.current_date = Clock::Now();
        QXData->currentSettings.current_guid = QStringLiteral("c3a1e2f0-5b7d-4c21-9a0e-1f2d3c4b5a60");
        // Appears in the description prefix, which the tests expect as "[6.1]" on whatever machine
        // they run.
        Feedback->State().systemText = QStringLiteral("6.1");
        Feedback->ShowForm();
    }
    // The day must match the fixture's clock. With another day the tests that expect no file would
    // look under a wrong name and pass without proving anything.
    static QString FilePath()
    {
        t_hardware_info dated;
        dated.date = QStringLiteral("16-12-2026");
        return QXFile->GetFeedbackFileName(&dated);
    }
    // Counts requests that reached the service, whatever it answered: a post answered with status
    // 500 counts too. The cast gives QCOMPARE an int on both sides.
    int Posts() const { return static_cast<int>(service.ReceivedFor(UsagePath).size()); }
    // The thumb comes first because Send without a rating is refused. It is a member pointer, so
    // the caller chooses up or down.
    static void Send(void (TFeedback::*thumb)(), const QString& comment)
    {
        (Feedback->*thumb)();
        Feedback->MemoFeedback->setPlainText(comment);
        QTest::mouseClick(Feedback->ButtonSend, Qt::LeftButton);
    }
};
} // namespace

class FeedbackTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The test compares with 16 December 10:30. 23:59 yesterday is only 10 hours 31 minutes back
    // and is due, while 00:01 today is 10 hours 29 minutes back and is not: the date decides, not
    // the hours passed.
    void dueOnAnEarlierCalendarDay_data()
    {
        QTest::addColumn<QDateTime>("last");
        QTest::addColumn<bool>("due");
        const QDate today(2026, 12, 16);
        QTest::newRow("23:59 yesterday") << QDateTime(today.addDays(-1), QTime(23, 59)) << true;
        QTest::newRow("00:01 today") << QDateTime(today, QTime(0, 1)) << false;
        // 16 November has the same day number, so comparing day numbers alone would fail here.
        QTest::newRow("same day last month") << QDateTime(today.addMonths(-1), QTime(10, 30)) << true;
        // A remembered date in the future is not due, so the rule is "earlier", not merely
        // "different".
        QTest::newRow("tomorrow") << QDateTime(today.addDays(1), QTime(0, 0)) << false;
        QTest::newRow("default") << QDateTime(QDate(2000, 1, 1), QTime(0, 0)) << true;
    }
    void dueOnAnEarlierCalendarDay()
    {
        QFETCH(QDateTime, last);
        QFETCH(bool, due);
        QCOMPARE(TEvents::FeedbackDue(last, QDateTime(QDate(2026, 12, 16), QTime(10, 30))), due);
    }

    // Both columns are C++ literals, so each expected backslash is written twice: "a\\\"b" stands
    // for the four characters a, backslash, quote, b.
    void escapesForAJsonString_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("escaped");
        QTest::newRow("quote") << "a\"b"
                               << "a\\\"b";
        QTest::newRow("backslash") << "a\\b"
                                   << "a\\\\b";
        QTest::newRow("CR") << "a\rb"
                            << "a\\rb";
        QTest::newRow("LF") << "a\nb"
                            << "a\\nb";
        QTest::newRow("tab") << "a\tb"
                             << "a\\tb";
        QTest::newRow("backspace") << "a\bb"
                                   << "a\\bb";
        QTest::newRow("form feed") << "a\fb"
                                   << "a\\fb";
        QTest::newRow("U+0001") << QString(QChar(0x01)) << "\\u0001";
        QTest::newRow("U+001F") << QString(QChar(0x1F)) << "\\u001f";
        // Characters beyond ASCII pass through unchanged, including the emoji, which takes two
        // UTF-16 units in a QString.
        QTest::newRow("e acute") << QStringLiteral("caf\u00e9") << QStringLiteral("caf\u00e9");
        QTest::newRow("emoji") << QStringLiteral("\U0001F44D") << QStringLiteral("\U0001F44D");
    }
    void escapesForAJsonString()
    {
        QFETCH(QString, text);
        QFETCH(QString, escaped);
        QCOMPARE(TFeedback::EscapeJSON(text), escaped);
        // As the service reads it back.
        const QJsonDocument doc = QJsonDocument::fromJson(("[\"" + escaped + "\"]").toUtf8());
        // The text is wrapped in an array to make a complete JSON document. If parsing fails the
        // array is empty and the comparison fails, as no row has an empty text.
        QCOMPARE(doc.array().at(0).toString(), text);
    }

    void postedDescriptionDecodesToTheComment()
    {
        Form f;
        const QString comment = QStringLiteral("Quick \"and\" clean \\ no\nlag\t\u00e9 \U0001F44D");
        Form::Send(&TFeedback::ThumbsDownClick, comment);
        // Must stand before the body is read: a failed QCOMPARE leaves the test, so index 0 is not
        // taken from an empty list.
        QCOMPARE(f.Posts(), 1);
        QJsonParseError error;
        const QJsonObject body
            = QJsonDocument::fromJson(f.service.ReceivedFor(UsagePath)[0].body, &error).object();
        // Malformed JSON would give an empty object; this check tells that apart from a wrong
        // description.
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(
            body.value("Description").toString(), QStringLiteral("Ardenta Mobile Feedback [6.1],") + comment);
        // Thumbs down is rating 1, in the post as in the feedback file.
        QCOMPARE(body.value("Rating").toInt(), 1);
        QCOMPARE(f.prompts.messages, QStringList({ "Thank you for your feedback" }));
        QVERIFY(!Feedback->isVisible());
        QVERIFY(!Events->FeedbackDue());
    }

    // A refused send must lose nothing: the text stays, the form stays open, and neither file nor
    // post is made.
    void sendWithoutRatingKeepsTheComment()
    {
        Form f;
        Feedback->MemoFeedback->setPlainText(QStringLiteral("half written"));
        QTest::mouseClick(Feedback->ButtonSend, Qt::LeftButton);
        QCOMPARE(f.prompts.messages,
            QStringList({ "Please select a rating by clicking on either the thumb's up or down" }));
        QCOMPARE(Feedback->MemoFeedback->toPlainText(), QStringLiteral("half written"));
        QVERIFY(Feedback->isVisible());
        QVERIFY(!QFile::exists(Form::FilePath()));
        QCOMPARE(f.Posts(), 0);
    }

    void thumbsUpWritesTheFeedbackFile_data()
    {
        QTest::addColumn<int>("postStatus"); // 0: accepted
        QTest::newRow("accepted") << 0;
        QTest::newRow("post failed") << 500;
    }
    void thumbsUpWritesTheFeedbackFile()
    {
        QFETCH(int, postStatus);
        Form f;
        // Status 0 scripts no fault and leaves the service to its normal answer.
        if (postStatus) {
            SampleFault fault;
            fault.path = UsagePath;
            fault.status = postStatus;
            f.service.Script(fault);
        }
        Form::Send(&TFeedback::ThumbsUpClick, QStringLiteral("Great \"day\"\nthanks"));
        QCOMPARE(f.Posts(), 1);
        // Both rows expect the same bytes, line ends included, so the file does not depend on the
        // service accepting the post.
        QCOMPARE(FileTestSupport::ReadBytes(Form::FilePath()), FileTestSupport::Fixture("feedback.dat"));
        QCOMPARE(f.prompts.messages, QStringList({ "Thank you for your feedback" }));
    }

    void secondFeedbackOfTheDayReplacesTheFirst()
    {
        Form f;
        Form::Send(&TFeedback::ThumbsUpClick, QStringLiteral("first"));
        Feedback->ShowForm();
        QVERIFY(Feedback->MemoFeedback->toPlainText().isEmpty());
        Form::Send(&TFeedback::ThumbsDownClick, QStringLiteral("second"));
        const QByteArray text = FileTestSupport::ReadBytes(Form::FilePath());
        QCOMPARE(text.count("\r\n"), 3);
        // The comma after the system text is stored as [COMMA], because plain commas separate the
        // fields of the line.
        QVERIFY(text.contains(",rating,1,description,Ardenta Mobile Feedback [6.1][COMMA]second,"));
        QVERIFY(!text.contains("first"));
    }

    void remindMeLaterSavesTheDateOnly()
    {
        Form f;
        // Checked first, so that the later silence is known to come from the click.
        QVERIFY(Events->FeedbackDue());
        QTest::mouseClick(Feedback->ButtonRemindLater, Qt::LeftButton);
        QCOMPARE(QXData->currentSettings.last_feedback_date, Clock::Now());
        QVERIFY(!Feedback->isVisible());
        QCOMPARE(f.Posts(), 0);
        QVERIFY(!QFile::exists(Form::FilePath()));
        // Saved: a restart reads it back.
        QXData->currentSettings.last_feedback_date = QDateTime(QDate(2000, 1, 1), QTime(0, 0));
        QXFile->LoadSettings(nullptr);
        // Only the day is compared after reading back, since the day is what the due rule looks
        // at.
        QCOMPARE(QXData->currentSettings.last_feedback_date.date(), Clock::Now().date());
        // Until the next calendar day.
        Events->PromptFeedback();
        QVERIFY(!Feedback->isVisible());
        // One minute past midnight is enough, because a new calendar day has begun.
        Clock::SetNow(QDateTime(QDate(2026, 12, 17), QTime(0, 1)));
        Events->PromptFeedback();
        QVERIFY(Feedback->isVisible());
        QVERIFY(Feedback->isModal());
    }

    void workingDayBefore2001StoresAndSendsNothing()
    {
        Form f;
        // Has to follow the construction of Form, which sets the working day from the clock.
        QXData->currentSettings.current_date = QDateTime(QDate(2000, 6, 1), QTime(0, 0));
        const QDateTime before = QXData->currentSettings.last_feedback_date;
        Form::Send(&TFeedback::ThumbsUpClick, QStringLiteral("old day"));
        QCOMPARE(f.Posts(), 0);
        QVERIFY(f.prompts.messages.isEmpty());
        QCOMPARE(QXData->currentSettings.last_feedback_date, before);
        QVERIFY(!Feedback->isVisible());
        QVERIFY(!QFile::exists(Form::FilePath()));
    }

    // A thumb is already chosen when the window closes, yet nothing is sent and the reminder stays
    // due.
    void systemCloseChangesNothing()
    {
        Form f;
        const QDateTime before = QXData->currentSettings.last_feedback_date;
        Feedback->ThumbsUpClick();
        Feedback->close();
        QCOMPARE(QXData->currentSettings.last_feedback_date, before);
        QCOMPARE(f.Posts(), 0);
        QVERIFY(Events->FeedbackDue());
        // The next showing starts afresh.
        Feedback->ShowForm();
        // A rating left over from the last showing would let Send go through without a new choice.
        QCOMPARE(Feedback->State().rating, int(FeedbackState::NoRating));
    }

    void pageMovesUpOnlyWhileTheCaretIsUnderTheKeyboard_data()
    {
        QTest::addColumn<QRect>("keyboard");
        QTest::addColumn<int>("caretBottom");
        QTest::addColumn<int>("presentShift");
        QTest::addColumn<int>("shift");
        const QRect keyboard(0, 500, 480, 300);
        QTest::newRow("caret above") << keyboard << 450 << 0 << 0;
        // The keyboard's top is at 500 and the caret ends at 560, so the page has to rise by 60.
        QTest::newRow("caret under") << keyboard << 560 << 0 << 60;
        // Shifted already by 60: the box and the caret stand 60 higher than they would.
        QTest::newRow("already shifted") << keyboard << 500 << 60 << 60;
        // This keyboard starts at x 600, while the box spans x 20 to 459, so they share no column
        // and nothing moves.
        QTest::newRow("keyboard elsewhere") << QRect(600, 500, 100, 300) << 560 << 0 << 0;
    }
    void pageMovesUpOnlyWhileTheCaretIsUnderTheKeyboard()
    {
        QFETCH(QRect, keyboard);
        QFETCH(int, caretBottom);
        QFETCH(int, presentShift);
        QFETCH(int, shift);
        // The box is passed where it stands now: with a present shift of 60 its top is at 240, not
        // 300.
        const QRect box(20, 300 - presentShift, 440, 200);
        QCOMPARE(FeedbackState::PageShift(box, caretBottom, keyboard, presentShift), shift);
    }
};

QTEST_MAIN(FeedbackTest)
#include "tst_feedback.moc"
