#include "model/DataForm.h"
#include "platform/Animation.h"
#include "platform/Clock.h"
#include "results/RaceForm.h"
#include "results/SaveData.h"
#include "storage/AuditLog.h"
#include "tests/results/RaceScreenTestData.h"
#include "tests/support/FileTestSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QShowEvent>
#include <QTabWidget>
#include <QtTest>

using namespace RaceScreenTestData;

// The results screen as an official uses it at the trackside: pointer taps on and around the keypad,
// hardware keys faster than the animations, the window minimised, restored and closed.
class RaceTracksideTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FormsFixture> forms;
    QList<std::shared_ptr<t_member_data>> members;

    static TListBoxResults* At(int i) { return Race->NominatedList()->At(i); }
    static QWidget* Child(const char* name) { return Race->findChild<QWidget*>(QLatin1String(name)); }
    static QPushButton* Button(const QString& text)
    {
        for (QPushButton* button : Race->findChildren<QPushButton*>())
            if (button->text() == text && button->isVisible())
                return button;
        return nullptr;
    }
    static void Tap(QWidget* widget, QPoint at) { QTest::mouseClick(widget, Qt::LeftButton, {}, at); }
    static bool RowsShown()
    {
        const auto* tabs = Race->findChild<QTabWidget*>();
        return Race->NominatedRows().size() == 12 && Race->PlacedRows().size() == 12 && tabs
            && tabs->currentIndex() == 0;
    }

private Q_SLOTS:
    void init()
    {
        forms = SignedInScreen();
        QStringList groups;
        for (int i = 0; i < 12; ++i)
            groups << QStringLiteral("12F");
        members = AddMembers(groups);
        QVERIFY(OpenForMembers(members, QStringLiteral("Shot Put")));
    }
    void cleanup()
    {
        Race->close();
        Animation::SetScale(0);
        forms.reset();
    }

    // Only the dimmed area above the keypad means OK; a header label moves the edit to its column; the
    // keypad's own background takes a near-miss without closing; a key tapped before the keypad has slid up
    // to it still takes the tap.
    void keypadTapsByPlace_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("open");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("committed");
        QTest::addColumn<QString>("typed");
        QTest::newRow("header label") << "label" << true << 2 << true << "";
        QTest::newRow("keypad side margin") << "margin" << true << 0 << false << "8";
        QTest::newRow("gap between keys") << "gap" << true << 0 << false << "8";
        QTest::newRow("dimmed area") << "dimmed" << false << 0 << true << "";
        QTest::newRow("a key before the keypad has slid up to it") << "sliding" << true << 0 << false << "81";
    }
    void keypadTapsByPlace()
    {
        QFETCH(QString, where);
        QFETCH(bool, open);
        QFETCH(int, column);
        QFETCH(bool, committed);
        QFETCH(QString, typed);
        if (where == QLatin1String("sliding"))
            Animation::SetScale(1);
        Race->OpenKeypad(At(0), 0);
        QTest::keyClicks(Race, QStringLiteral("8"));
        QWidget* keypad = Child("Keypad");
        QVERIFY(keypad);
        if (where == QLatin1String("label")) {
            Tap(Child("LabelKeyPadResult3"), QPoint(5, 5));
        } else if (where == QLatin1String("margin")) {
            Tap(keypad, QPoint(2, keypad->height() / 2));
        } else if (where == QLatin1String("gap")) {
            QPushButton* one = Button(QStringLiteral("1"));
            QPushButton* two = Button(QStringLiteral("2"));
            const QPoint left = one->mapTo(keypad, QPoint(one->width(), one->height() / 2));
            const QPoint right = two->mapTo(keypad, QPoint(0, two->height() / 2));
            QVERIFY(right.x() - left.x() >= 2);
            Tap(keypad, (left + right) / 2);
        } else if (where == QLatin1String("sliding")) {
            QVERIFY(keypad->y() > Race->height() - keypad->height() / 4);
            QPushButton* one = Button(QStringLiteral("1"));
            const QPoint resting(0, Race->height() - keypad->height());
            Tap(Child("LayoutKeypadParent"), resting + one->mapTo(keypad, one->rect().center()));
        } else {
            Tap(Child("LayoutKeypadParent"), QPoint(Race->width() / 2, 60));
        }
        QCOMPARE(Race->KeypadOpen(), open);
        if (open)
            QCOMPARE(Race->EditColumn(), column);
        QCOMPARE(At(0)->State().result->fieldResultFloat(0), committed ? 8.0f : 0.0f);
        if (open && !committed)
            QCOMPARE(Race->EditText(), typed);
    }

    // Next then Cancel: the value typed stays on its row, and the row that Next opened shows its empty
    // slots empty, on the card and on the keypad, instead of zeros nobody entered.
    void nextThenCancelShowsNoValueNobodyEntered()
    {
        Race->OpenKeypad(At(0), 0);
        for (QLabel* label :
            Race->findChildren<QLabel*>(QRegularExpression(QStringLiteral("^LabelKeyPadResult"))))
            QCOMPARE(label->text(), QString());
        QTest::keyClicks(Race, QStringLiteral("1.05"));
        Race->ButtonNextClick();
        Race->ButtonCancelEditClick();
        QVERIFY(!Race->KeypadOpen());
        QCOMPARE(At(1)->height(), TListBoxResults::ExpandedHeight);
        QCOMPARE(At(0)->State().ShownFieldText(0), QStringLiteral("01.05"));
        for (int slot = 0; slot < 3; ++slot) {
            QCOMPARE(At(1)->State().ShownFieldText(slot), QString());
            if (slot > 0)
                QCOMPARE(At(0)->State().ShownFieldText(slot), QString());
        }
    }

    // Not a check: the screen after Next then Cancel, at both sizes, written when ARDENTA_SCREENSHOTS names a
    // folder.
    void screenshotsAfterNextThenCancel()
    {
        const QString folder = qEnvironmentVariable("ARDENTA_SCREENSHOTS");
        if (folder.isEmpty())
            QSKIP("ARDENTA_SCREENSHOTS not set");
        for (const QSize size : { QSize(420, 800), QSize(1000, 740) }) {
            Race->resize(size);
            Race->show();
            QVERIFY(QTest::qWaitForWindowExposed(Race));
            Race->OpenKeypad(At(0), 0);
            QTest::keyClicks(Race, QStringLiteral("1.05"));
            Race->ButtonNextClick();
            Race->ButtonCancelEditClick();
            QVERIFY(Race->grab().save(
                QStringLiteral("%1/%2x%3-next-cancel.png").arg(folder).arg(size.width()).arg(size.height())));
            At(1)->SetExpanded(false, false);
        }
    }

    // A window-system show is no opening: the rows, the open keypad and a live comment all stay.
    void minimiseAndRestoreKeepTheRows()
    {
        Race->OpenKeypad(At(2), 3);
        QTest::keyClicks(Race, QStringLiteral("4"));
        Race->showMinimized();
        Race->showNormal();
        Race->hide();
        Race->show();
        QShowEvent expose;
        QCoreApplication::sendEvent(Race, &expose);
        QVERIFY(RowsShown());
        QVERIFY(Race->KeypadOpen());
        QTest::keyClicks(Race, QStringLiteral("2"));
        Race->ButtonFinishEditClick();
        const auto stored = Stored("Shot Put", "12", "F");
        QCOMPARE(stored.size(), 12);
        QCOMPARE(stored.value("m-2")->comments, QStringLiteral("42"));
    }

    // Enter at the speed of a practised official, with every animation at its real length: each
    // value goes to its own row, none is dropped while the page slides.
    void enterDuringTheSlideIsNotLost()
    {
        Animation::SetScale(1);
        Race->OpenKeypad(At(0), 0);
        for (const char* value : { "5", "6", "7", "8" }) {
            QTest::keyClicks(Race, QLatin1String(value));
            QTest::keyClick(Race, Qt::Key_Return);
        }
        QCOMPARE(Race->EditRow(), At(4));
        QTest::keyClick(Race, Qt::Key_Down);
        QTest::keyClick(Race, Qt::Key_Up);
        QTest::keyClick(Race, Qt::Key_Tab);
        QCOMPARE(Race->EditRow(), At(5));
        for (int i = 0; i < 4; ++i)
            QCOMPARE(At(i)->State().result->fieldResultFloat(0), 5.0f + i);
        QTRY_VERIFY(Button(QStringLiteral("Next"))->isEnabled());
    }

    void closingTheWindowSavesAndQuitsWithoutEventsScreen_data()
    {
        QTest::addColumn<bool>("eventsShown");
        QTest::newRow("events screen hidden") << false;
        QTest::newRow("events screen shown") << true;
    }
    void closingTheWindowSavesAndQuitsWithoutEventsScreen()
    {
        QFETCH(bool, eventsShown);
        int quits = 0;
        Race->eventsScreenVisible = [eventsShown] { return eventsShown; };
        Race->closeApplication = [&quits] { ++quits; };
        Race->OpenKeypad(At(1), 3);
        QTest::keyClicks(Race, QStringLiteral("3"));
        QVERIFY(Race->close());
        QCOMPARE(quits, eventsShown ? 0 : 1);
        const auto stored = Stored("Shot Put", "12", "F").value("m-1");
        QVERIFY(stored);
        QCOMPARE(stored->comments, eventsShown ? QString() : "3");
        Race->eventsScreenVisible = nullptr;
        Race->closeApplication = nullptr;
    }

    // The window closed with a value on the keypad keeps it as OK would, for the next start to read.
    void closingTheWindowKeepsTheValueOnTheKeypad_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<float>("value");
        QTest::addColumn<QString>("status");
        QTest::newRow("first result") << 0 << "2.75" << 2.75f << "OK";
        QTest::newRow("third result") << 2 << "8" << 8.0f << "OK";
    }
    void closingTheWindowKeepsTheValueOnTheKeypad()
    {
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(float, value);
        QFETCH(QString, status);
        int quits = 0;
        Race->eventsScreenVisible = [] { return false; };
        Race->closeApplication = [&quits] { ++quits; };
        Race->OpenKeypad(At(1), column);
        QTest::keyClicks(Race, typed);
        QVERIFY(Race->close());
        Race->eventsScreenVisible = nullptr;
        Race->closeApplication = nullptr;
        QCOMPARE(quits, 1);
        const auto stored = Stored("Shot Put", "12", "F").value("m-1");
        QVERIFY(stored);
        QCOMPARE(stored->fieldResultFloat(column), value);
        QCOMPARE(stored->Status(), status);
        QCOMPARE(stored->Place, 1);
    }

    // An official who opens a card and taps its first field at once, then enters four results on the
    // hardware keys, with every animation at its real length: the tap lands on the field the card is
    // opening to show, and each value goes to its own row.
    void tapOnAFieldWhileItsCardOpensIsNotLost()
    {
        Animation::SetScale(1);
        QVERIFY(OpenForMembers(members, QStringLiteral("Shot Put")));
        TListBoxResults* card = At(0);
        QVERIFY(!card->FieldsTakeTaps());
        Tap(card, card->ChevronRect().center().toPoint());
        // The middle of the first field on the open card, where the official sees it come.
        const QPoint field(
            card->width() / 6, (TListBoxResults::CollapsedHeight + TListBoxResults::ExpandedHeight) / 2);
        Tap(card, field);
        QVERIFY(Race->KeypadOpen());
        QCOMPARE(Race->EditRow(), card);
        QCOMPARE(Race->EditColumn(), 0);
        for (const char* value : { "5", "6", "7", "8" }) {
            QTest::keyClicks(Race, QLatin1String(value));
            QTest::keyClick(Race, Qt::Key_Return);
        }
        for (int i = 0; i < 4; ++i)
            QCOMPARE(At(i)->State().result->fieldResultFloat(0), 5.0f + i);
    }

    // A value kept after the plausibility question sets the row's status; committing the next column does
    // not write back the status the keypad showed before the answer, nor log that change nobody made.
    void keptValueIsLoggedOnceAndItsStatusStays()
    {
        CardTestData::AddPB(QStringLiteral("Shot Put"), QStringLiteral("8.00"), QStringLiteral("m-1"));
        QVERIFY(OpenForMembers(members, QStringLiteral("Shot Put")));
        Race->OpenKeypad(Row("m-1"), 0);
        QTest::keyClicks(Race, QStringLiteral("5"));
        Tap(Child("LabelKeyPadResult2"), QPoint(5, 5));
        QVERIFY(Race->ConfirmShown());
        Race->ButtonConfirmEntryClick();
        QCOMPARE(Row("m-1")->State().Status(), QStringLiteral("OK"));
        QTest::keyClicks(Race, QStringLiteral("7"));
        Race->ButtonFinishEditClick();

        QCOMPARE(Row("m-1")->State().Status(), QStringLiteral("OK"));
        const QString member = Row("m-1")->State().result->membershipNumber;
        QCOMPARE(FileTestSupport::AuditLogEntries(AuditLog::FileName(Clock::Now())),
            QStringList({ "New Result,Shot Put," + member + ",0,DNS,05.00,05.00,",
                "Edit Status,Shot Put," + member + ",DNS,OK,",
                "New Result,Shot Put," + member + ",1,OK,07.00,07.00," }));
        QCOMPARE(Stored("Shot Put", "12", "F").value("m-1")->Status(), QStringLiteral("OK"));
    }

    // The file written after an entry holds that entry's badges, not the previous entry's.
    void savedFileHoldsTheEntrysBadges()
    {
        CardTestData::AddPB(QStringLiteral("Shot Put"), QStringLiteral("8.00"), QStringLiteral("m-5"));
        QVERIFY(OpenForMembers(members, QStringLiteral("Shot Put")));
        Enter("m-5", 0, "9");
        QCOMPARE(Row("m-5")->State().isPB(), QStringLiteral("YES"));
        QCOMPARE(Stored("Shot Put", "12", "F").value("m-5")->isPB, QStringLiteral("YES"));
    }

    void statusWithoutAFinishSetsNoBadge_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("code");
        QTest::newRow("Did Not Finish") << "Did Not Finish"
                                        << "DNF";
        QTest::newRow("Disqualified") << "Disqualified"
                                      << "DSQ";
    }
    // A value kept beside Did Not Finish or Disqualified is no performance: the PB badge goes with the
    // choice, on the card and in the file, and comes back when OK is chosen again.
    void statusWithoutAFinishSetsNoBadge()
    {
        QFETCH(QString, choice);
        QFETCH(QString, code);
        CardTestData::AddPB(QStringLiteral("Shot Put"), QStringLiteral("8.00"), QStringLiteral("m-5"));
        QVERIFY(OpenForMembers(members, QStringLiteral("Shot Put")));
        Enter("m-5", 0, "9");
        QVERIFY(Row("m-5")->State().PBVisible());
        for (const QString& status : { choice, QStringLiteral("OK") }) {
            Race->OpenKeypad(Row("m-5"), 0);
            auto* list = Child("Keypad")->findChild<QComboBox*>();
            QVERIFY(list);
            list->setCurrentIndex(list->findText(status));
            Race->ButtonFinishEditClick();
            const bool finished = status == QLatin1String("OK");
            QCOMPARE(Row("m-5")->State().Status(), finished ? QStringLiteral("OK") : code);
            QCOMPARE(Row("m-5")->State().PBVisible(), finished);
            QCOMPARE(Stored("Shot Put", "12", "F").value("m-5")->isPB,
                finished ? QStringLiteral("YES") : QStringLiteral("NO"));
        }
    }

    void openingForMembersKeepsTheDayEntriesAsLoaded()
    {
        int loads = 0;
        Race->sources.loadDayEntries = [&loads] { ++loads; };
        QVERIFY(OpenForMembers(members, QStringLiteral("Shot Put")));
        QCOMPARE(loads, 0);
    }

    void statusChoicesAndFoulKeyOnTheScreen_data()
    {
        QTest::addColumn<QString>("event");
        QTest::newRow("running: Did Not Finish") << "100m";
        QTest::newRow("throwing: foul key") << "Shot Put";
    }
    void statusChoicesAndFoulKeyOnTheScreen()
    {
        QFETCH(QString, event);
        QVERIFY(OpenForMembers(members, event));
        Race->OpenKeypad(At(0), 1);
        if (event == QLatin1String("100m")) {
            auto* status = Child("Keypad")->findChild<QComboBox*>();
            QVERIFY(status);
            status->setCurrentIndex(status->findText(QStringLiteral("Did Not Finish")));
            QCOMPARE(At(0)->State().Status(), QStringLiteral("DNF"));
            QCOMPARE(Race->FoulKeyText(), QStringLiteral("DSQ"));
            Race->ButtonFinishEditClick();
            QCOMPARE(Stored(event, "12", "F").value("m-0")->Status(), QStringLiteral("DNF"));
        } else {
            QCOMPARE(Race->FoulKeyText(), QStringLiteral("No Throw"));
            Button(QStringLiteral("No Throw"))->click();
            QCOMPARE(Race->EditText(), QStringLiteral("No Throw"));
            Race->ButtonFinishEditClick();
            QCOMPARE(At(0)->State().result->fieldResult(1), QStringLiteral("No Throw"));
        }
    }

    void walkSkipsHiddenCards()
    {
        At(1)->hide();
        Race->OpenKeypad(At(0), 0);
        QTest::keyClick(Race, Qt::Key_Down);
        QCOMPARE(Race->EditRow(), At(2));
        QTest::keyClick(Race, Qt::Key_Up);
        QCOMPARE(Race->EditRow(), At(0));
    }

    // The title stays readable at a phone's width as at a desktop's: beside the back button when the bar has
    // room for it, else on a line of its own; the upload image arriving with the first result moves nothing.
    void titleStaysReadable_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("inBar");
        QTest::newRow("phone") << 420 << false;
        QTest::newRow("desktop") << 1000 << true;
    }
    void titleStaysReadable()
    {
        QFETCH(int, width);
        QFETCH(bool, inBar);
        CardTestData::AddCR(QStringLiteral("Shot Put"), QStringLiteral("9.80m"));
        Race->currentCRs = { QXData->crList.At(0) };
        Race->LabelTitle->setText(QStringLiteral("Shot Put - Final - Under 12 Girls"));
        Race->resize(width, 800);
        QVERIFY(OpenForMembers(members, QStringLiteral("Shot Put")));
        QWidget* bar = Child("TopBar");
        QWidget* back = Child("ButtonBack");
        QWidget* upload = Child("ImageUpload");
        for (const bool withUpload : { false, true }) {
            if (withUpload)
                Enter("m-0", 0, "8.5");
            QCOMPARE(upload->isVisible(), withUpload);
            QCOMPARE(Race->LabelTitle->parentWidget() == bar, inBar);
            QVERIFY(Race->LabelTitle->isVisible());
            const QFontMetrics title(Race->LabelTitle->font());
            QVERIFY2(title.height() >= 16, qPrintable(QString::number(title.height())));
            QVERIFY(title.horizontalAdvance(Race->LabelTitle->text()) <= Race->LabelTitle->width());
            QVERIFY(Child("LabelCR")->isVisible());
            QVERIFY(back->width() >= back->sizeHint().width());
            for (QWidget* image : bar->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
                if (image != back && image->isVisible()) {
                    QVERIFY(!image->geometry().intersects(back->geometry()));
                    QVERIFY(bar->rect().contains(image->geometry()));
                }
            if (inBar)
                QVERIFY(!Race->LabelTitle->geometry().intersects(back->geometry()));
        }
    }

    // Not a check: pictures to look at, written when ARDENTA_SCREENSHOTS names a folder.
    void screenshots()
    {
        const QString folder = qEnvironmentVariable("ARDENTA_SCREENSHOTS");
        if (folder.isEmpty())
            QSKIP("ARDENTA_SCREENSHOTS not set");
        CardTestData::AddCR(QStringLiteral("Shot Put"), QStringLiteral("9.80m"));
        Race->currentCRs = { QXData->crList.At(0) };
        Race->LabelTitle->setText(QStringLiteral("Shot Put - Final - Under 12 Girls"));
        for (const QSize size : { QSize(420, 800), QSize(1000, 740) }) {
            const QString tag = QStringLiteral("%1/%2x%3-").arg(folder).arg(size.width()).arg(size.height());
            Race->resize(size);
            QVERIFY(OpenForMembers(members, QStringLiteral("Shot Put")));
            Race->resize(size);
            Enter("m-0", 0, "8.5");
            Enter("m-1", 1, "9.25");
            At(0)->SwipeRightCallBack(At(0));
            QVERIFY(Race->grab().save(tag + "screen.png"));
            Race->OpenKeypad(At(4), 1);
            QTest::keyClicks(Race, QStringLiteral("12.3"));
            QVERIFY(Race->grab().save(tag + "keypad.png"));
            Race->ButtonCancelEditClick();
            SaveData::UploadBatch batch
                = SaveData::BuildUploadRecords(Race->PlacedRows(), FormsFixture::DefaultNow());
            Race->ShowUploadStatus(batch);
            QVERIFY(Race->grab().save(tag + "upload.png"));
            Race->LayoutSubUploadStatusCloseClick();
            Race->findChild<QTabWidget*>()->setCurrentIndex(1);
            QVERIFY(Race->grab().save(tag + "denominated.png"));
            Race->close();
        }
    }
};

QTEST_MAIN(RaceTracksideTest)
#include "tst_racetrackside.moc"
