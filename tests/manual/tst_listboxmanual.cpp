/*
 * Drives manual entry rows the way an official does, with key presses and mouse clicks sent to the
 * widgets of an exposed window, and compares what the edits show with what the row's record holds.
 * Before each test init builds a fixture, a filled store and an empty list; Row() then adds rows
 * to that list and wires their callbacks to counters the tests read. Most checks come in pairs,
 * the visible text first and the record after focus has left the edit. Prompts are answered from a
 * queue in the fixture, so an answer has to be queued before the key that raises the question.
 */
#include "manual/FixedShapeEdit.h"
#include "manual/ListBoxManual.h"
#include "model/AuditHook.h"
#include "tests/manual/ManualRowTestData.h"
#include "tests/support/FormsFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

using namespace ManualRowTestData;

namespace {
// The official's answer to the question asked.
void AnswerRows()
{
    // A test that fetches this column runs twice, with cleanup and init between the two runs, so
    // the second answer starts from a fresh store and an empty list.
    QTest::addColumn<bool>("yes");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
}
} // namespace

// QtTest reuses one object for every test and data row, so state shared between tests lives in
// these members and init has to reset it.
class ListBoxManualTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FormsFixture> forms;
    // Declared after forms, so it is destroyed before forms even without cleanup. It owns the list
    // and, through the list, the rows.
    std::unique_ptr<QWidget> screen;
    // Borrowed from screen. The pointer dangles after cleanup until init sets it again.
    QWidget* list = nullptr;
    int nextCount = 0;
    int resultExits = 0;
    // Field numbers in the order they were entered: 0 for the member edit, 1 to 3 for the result
    // edits.
    std::vector<int> enteredFields;

    // The list becomes the row's parent and deletes it with the screen, so tests hold a bare
    // pointer and must not delete it.
    TListBoxManual* Row(const QString& event)
    {
        auto* row = new TListBoxManual(list, Event(event), Heat);
        auto* column = static_cast<QVBoxLayout*>(list->layout());
        // The stretch added by init stays the last layout item, so count() - 1 is the place just
        // before it. The first row gets index 0, the second 1, in the order of the calls.
        const int index = column->count() - 1;
        column->insertWidget(index, row);
        row->SetListIndex(index);
        row->OnNext = [this](TListBoxManual*) { ++nextCount; };
        row->OnResultExit = [this](TListBoxManual*) { ++resultExits; };
        row->OnEditEnter = [this](TListBoxManual*, QWidget*, int field) { enteredFields.push_back(field); };
        // A child added to a window that is already visible is not shown at once, and the tests
        // send keys and check visibility straight after this call.
        row->show();
        return row;
    }

    // Focus can arrive late, once the window system has activated the window, so the helper waits
    // for it instead of checking at once. A failing QVERIFY leaves this helper, not the calling
    // test.
    static void Focus(QWidget* edit)
    {
        edit->setFocus(Qt::OtherFocusReason);
        QVERIFY(QTest::qWaitFor([edit] { return edit->hasFocus(); }, 20000));
    }

    // A row may have fewer than MaxResults edits, hence the null check before isVisible(). That
    // call is true only when the parents are shown too, so the count means something only after
    // init has shown the screen.
    static int VisibleEdits(const TListBoxManual* row)
    {
        int count = 0;
        for (int i = 0; i < ManualRowState::MaxResults; ++i)
            count += row->EditResult(i) && row->EditResult(i)->isVisible();
        return count;
    }

    // Where on the edit the official taps.
    enum Tap { Centre, LeftEdge, RightEdge };

    static void TapEdit(FixedShapeEdit* edit, Tap tap)
    {
        // The edge taps land just inside the edit. On an edit 100 pixels wide the three positions
        // are x = 50, 2 and 97.
        const int x = tap == Centre ? edit->width() / 2 : tap == LeftEdge ? 2 : edit->width() - 3;
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(x, edit->height() / 2));
        QVERIFY(QTest::qWaitFor([edit] { return edit->hasFocus(); }, 20000));
    }

private Q_SLOTS:
    void init()
    {
        // The store is filled and the rows are built while the fixture exists, so it is made first
        // here and released last in cleanup.
        forms = std::make_unique<FormsFixture>();
        FillStore();
        nextCount = 0;
        resultExits = 0;
        enteredFields.clear();
        screen = std::make_unique<QWidget>();
        screen->resize(480, 640);
        list = new QWidget(screen.get());
        list->setGeometry(0, 0, 480, 640);
        auto* column = new QVBoxLayout(list);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        // The stretch takes the spare height and keeps the rows together at the top. Row() relies
        // on it being the last item.
        column->addStretch();
        screen->show();
        // Focus and clicks need a window that is really on screen, so no test starts before it is
        // exposed.
        QVERIFY(QTest::qWaitForWindowExposed(screen.get()));
    }

    void cleanup()
    {
        // Takes the list and its rows along, while the fixture they were built under is still
        // there.
        screen.reset();
        forms.reset();
    }

    void showsOneEditForRunningAndHighJump_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<int>("edits");
        QTest::addColumn<QString>("empty");
        QTest::newRow("running") << "100m" << 1 << "00.00";
        QTest::newRow("running time") << "800m" << 1 << "00:00.00";
        QTest::newRow("high jump") << "High Jump" << 1 << "00.00";
        // The throw is the contrast to the three events above: three edits share the space that
        // the others give to one.
        QTest::newRow("throw") << "Shot Put" << 3 << "00.00";
    }

    void showsOneEditForRunningAndHighJump()
    {
        QFETCH(QString, event);
        QFETCH(int, edits);
        QFETCH(QString, empty);
        auto* row = Row(event);
        QCOMPARE(VisibleEdits(row), edits);
        QCOMPARE(row->EditResult(0)->text(), empty);
        QCOMPARE(row->height(), TListBoxManual::RowHeight());
        // Nothing has been typed yet, so the box stands on DNS, the status of a row without a
        // result.
        QCOMPARE(row->Status()->count(), 7);
        QCOMPARE(row->Status()->currentText(), QStringLiteral("DNS"));
        // The result columns take 12 of the row's 20 parts, each of three edits 4.
        const double u = (row->width() - 5) / 20.0;
        // At a row width of 480, u is 23.75: a single edit gets 285 - 12 = 273 pixels and each of
        // three gets 95 - 12 = 83. One pixel of difference is allowed for rounding.
        QVERIFY(qAbs(row->EditResult(0)->width() - (12 * u / edits - 12)) <= 1);
    }

    void storesWhatWasTypedWhereverTapped_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<bool>("heldBefore");
        QTest::addColumn<int>("tap");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("refused");
        struct Case {
            const char *name, *event, *keys, *stored;
            int refused;
        };
        // Digits alone fill from the right, while a typed point or colon fixes the places before
        // it. The last number counts refused keys: in "12345" the 5 finds no room after 12.34, in
        // "a-1" the letter and the sign are dropped and the 1 gives 00.01.
        const Case cases[] = {
            { "100 m digits", "100m", "1642", "16.42", 0 },
            { "100 m with point", "100m", "16.42", "16.42", 0 },
            { "800 m digits", "800m", "23456", "02:34.56", 0 },
            { "800 m with colon", "800m", "2:34.56", "02:34.56", 0 },
            { "800 m seconds only", "800m", "1642", "00:16.42", 0 },
            { "800 m seconds with point", "800m", "16.42", "00:16.42", 0 },
            { "800 m minutes before point", "800m", "234.56", "02:34.56", 0 },
            { "800 m colon then digits", "800m", "1:5.25", "01:05.25", 0 },
            { "long jump digits", "Long Jump", "312", "03.12", 0 },
            { "long jump with point", "Long Jump", "3.12", "03.12", 0 },
            { "shot full", "Shot Put", "12.45", "12.45", 0 },
            { "shot point closes the metres", "Shot Put", "5.3", "05.30", 0 },
            { "shot fifth digit refused", "Shot Put", "12345", "12.34", 1 },
            { "third decimal refused", "Shot Put", "1.234", "01.23", 1 },
            { "letters and signs refused", "Shot Put", "a-1", "00.01", 2 },
            { "colon in a distance refused", "Long Jump", "3:12", "03.12", 1 },
            { "high jump digits", "High Jump", "145", "01.45", 0 },
            { "high jump with point", "High Jump", "1.45", "01.45", 0 },
        };
        const std::pair<const char*, Tap> taps[]
            = { { "centre", Centre }, { "left edge", LeftEdge }, { "right edge", RightEdge } };
        // Each case runs for three tap positions, with and without an earlier value, so 18 cases
        // make 108 rows. Position and earlier value are part of the row name, so that a failure
        // shows which combination broke.
        for (const Case& c : cases)
            for (const auto& [tapName, tap] : taps)
                for (bool held : { false, true })
                    QTest::addRow("%s, %s%s", c.name, tapName, held ? ", over a value" : "")
                        << QString::fromLatin1(c.event) << held << int(tap) << QString::fromLatin1(c.keys)
                        << QString::fromLatin1(c.stored) << c.refused;
    }

    // The official taps the result edit anywhere and types; the edit shows and the record stores what
    // was meant, also when the edit held another value before.
    void storesWhatWasTypedWhereverTapped()
    {
        QFETCH(QString, event);
        QFETCH(bool, heldBefore);
        QFETCH(int, tap);
        QFETCH(QString, keys);
        QFETCH(QString, stored);
        QFETCH(int, refused);
        auto* row = Row(event);
        Focus(row->EditID());
        // Naming member 7 first means the result typed below goes into that member's record.
        QTest::keyClick(row->EditID(), '7');
        QTest::keyClick(row->EditID(), Qt::Key_Tab);
        FixedShapeEdit* edit = row->EditResult(0);
        // 99 leaves a small value in the edit, 00.99 for a distance. The keys typed after the tap
        // have to replace it; if they were appended to it, the stored text would differ from the
        // same case without an earlier value.
        if (heldBefore) {
            QTest::keyClicks(edit, QStringLiteral("99"));
            QTest::keyClick(edit, Qt::Key_Tab);
            QVERIFY(row->Result(0) > 0);
        }
        TapEdit(edit, static_cast<Tap>(tap));
        int refusals = 0;
        // Connected only now, so the count covers the keys of the case and not those typed to set
        // the row up.
        connect(edit, &FixedShapeEdit::Refused, this, [&refusals] { ++refusals; });
        for (QChar key : keys)
            QTest::keyClick(edit, key.toLatin1());
        // Compared before Tab, because the edit has to show the finished shape while typing, not
        // only once it is left.
        QCOMPARE(edit->text(), stored);
        QCOMPARE(refusals, refused);
        QTest::keyClick(edit, Qt::Key_Tab);
        // SlotOf turns the edit's index into the record's slot, which differs by event: the first
        // edit of 100m writes slot 1, that of Shot Put slot 0.
        QCOMPARE(row->rowResult().fieldResult(row->State().SlotOf(0)), stored);
        QCOMPARE(row->BestResultStr(), stored);
    }

    void backspaceTakesBackTheLastKey()
    {
        auto* row = Row(QStringLiteral("800m"));
        FixedShapeEdit* edit = row->EditResult(0);
        Focus(edit);
        QTest::keyClicks(edit, QStringLiteral("1642"));
        QCOMPARE(edit->text(), QStringLiteral("00:16.42"));
        // Takes the last digit off and moves the rest one place right: 1642 becomes 164, shown as
        // 00:01.64. The 5 typed next makes it 1645.
        QTest::keyClick(edit, Qt::Key_Backspace);
        QCOMPARE(edit->text(), QStringLiteral("00:01.64"));
        QTest::keyClick(edit, '5');
        QCOMPARE(edit->text(), QStringLiteral("00:16.45"));
        // The row's value follows each key; the edit has not been left yet.
        QCOMPARE(row->Result(0), 16.45f);
        // Entered again, Backspace works on what the edit shows; a digit then goes on from there.
        QTest::keyClick(edit, Qt::Key_Tab);
        // A digit as the first key after this tap would start a new value. Backspace instead has
        // to go on from the text shown.
        TapEdit(edit, Centre);
        QTest::keyClick(edit, Qt::Key_Backspace);
        QCOMPARE(edit->text(), QStringLiteral("00:01.64"));
        QTest::keyClick(edit, '2');
        QCOMPARE(edit->text(), QStringLiteral("00:16.42"));
        // Delete empties the whole edit, where Backspace takes one digit. The edit goes back to
        // zeros in the shape of the event, and the row's state goes with it.
        QTest::keyClick(edit, Qt::Key_Delete);
        QCOMPARE(edit->text(), QStringLiteral("00:00.00"));
        QCOMPARE(row->State().ResultText(0), QStringLiteral("00:00.00"));
    }

    void keysMoveOnAndRaiseNext()
    {
        auto* row = Row(QStringLiteral("Shot Put"));
        Focus(row->EditID());
        // Tab, Return and Escape are each tried once, since any of the three has to lead on from
        // one edit to the next.
        QTest::keyClick(row->EditID(), Qt::Key_Tab);
        QVERIFY(row->EditResult(0)->hasFocus());
        QTest::keyClick(row->EditResult(0), Qt::Key_Return);
        QVERIFY(row->EditResult(1)->hasFocus());
        QTest::keyClick(row->EditResult(1), Qt::Key_Escape);
        QVERIFY(row->EditResult(2)->hasFocus());
        // Moving between the edits of one row must not raise OnNext; that waits until the last
        // edit is left.
        QCOMPARE(nextCount, 0);
        QTest::keyClick(row->EditResult(2), Qt::Key_Tab);
        QCOMPARE(nextCount, 1);
        QVERIFY(!row->EditResult(2)->hasFocus());
        // One exit for each of the three result edits. Leaving the member edit does not count.
        QCOMPARE(resultExits, 3);

        Focus(row->EditID());
        // Return in the member edit skips the results and goes straight to the next row, unlike
        // Tab above. The list below therefore ends in 0, with no result field after it.
        QTest::keyClick(row->EditID(), Qt::Key_Return);
        QCOMPARE(nextCount, 2);
        QVERIFY(!row->EditID()->hasFocus());
        QCOMPARE(enteredFields, (std::vector<int> { 0, 1, 2, 3, 0 }));

        // With a single result edit the first is also the last, so one Tab is enough to raise
        // OnNext.
        auto* running = Row(QStringLiteral("100m"));
        Focus(running->EditResult(0));
        QTest::keyClick(running->EditResult(0), Qt::Key_Tab);
        QCOMPARE(nextCount, 3);
    }

    void memberEditCompletesAndShowsTheMember()
    {
        // The record belongs to member 71, so its label can appear only if the row has really
        // changed from member 7 to 71.
        CardTestData::AddPB(QStringLiteral("Shot Put"), QStringLiteral("5.00"), QStringLiteral("m-71"));
        auto* row = Row(QStringLiteral("Shot Put"));
        int memberChanges = 0;
        row->OnMemberChanged = [&memberChanges](TListBoxManual*, bool) { ++memberChanges; };
        QLineEdit* id = row->EditID();
        Focus(id);
        QTest::keyClick(id, '7');
        QCOMPARE(id->text(), QStringLiteral("7 - First Last"));
        // The completed part is left selected, so the next character overwrites it and the
        // official can type on.
        QCOMPARE(id->selectedText(), QStringLiteral(" - First Last"));
        // Removes the selected tail and must not complete again at once, or the text could never
        // be shortened to a plain 7.
        QTest::keyClick(id, Qt::Key_Backspace);
        QCOMPARE(id->text(), QStringLiteral("7"));
        QTest::keyClick(id, '1');
        QCOMPARE(id->text(), QStringLiteral("71 - Seventy One"));
        QCOMPARE(row->member_data()->memberGuid, QStringLiteral("m-71"));
        QCOMPARE(row->findChildren<QLabel*>().size() > 0, true);
        // One change each for the 7, the Backspace and the 1. Leaving the edit adds the fourth
        // below.
        QCOMPARE(memberChanges, 3);

        // Leaving the edit shows the display form; the PB and the age group show beside the comment.
        QTest::keyClick(id, Qt::Key_Tab);
        QCOMPARE(id->text(), QStringLiteral("71 - Seventy One"));
        QCOMPARE(memberChanges, 4);
        QStringList labels;
        for (const QLabel* label : row->findChildren<QLabel*>())
            labels << label->text();
        QVERIFY(labels.contains(QStringLiteral("PB: 5.00")));
        QVERIFY(labels.contains(QStringLiteral("12F")));
    }

    void statusBoxWritesTheRecord()
    {
        std::vector<AuditChange> logged;
        SetAuditHook([&logged](const AuditChange& change) { logged.push_back(change); });
        auto* row = Row(QStringLiteral("Shot Put"));
        Focus(row->EditID());
        QTest::keyClick(row->EditID(), '7');
        QTest::keyClick(row->EditID(), Qt::Key_Tab);
        // The keys give 05.12, and the first result moves the status from DNS to OK without anyone
        // touching the box.
        QTest::keyClicks(row->EditResult(0), QStringLiteral("0512"));
        QCOMPARE(row->Status()->currentText(), QStringLiteral("OK"));
        QCOMPARE(row->rowResult().Status(), QStringLiteral("OK"));

        // Leaving the result edit logs the typed value; the choice that follows logs only itself.
        row->Status()->setFocus();
        QCOMPARE(logged.size(), std::size_t(2));
        // Emptied so that the next count covers the choice in the status box alone.
        logged.clear();
        // The box starts with DNS, OK, DNF in that order, so one step down from OK gives DNF.
        QTest::keyClick(row->Status(), Qt::Key_Down);
        QCOMPARE(row->CurrentStatus(), QStringLiteral("DNF"));
        QCOMPARE(row->rowResult().Status(), QStringLiteral("DNF"));
        QCOMPARE(logged.size(), std::size_t(1));
        QCOMPARE(logged[0].action, AuditAction::EditStatus);
        // The hook refers to the local vector, so it is taken out before the vector goes away.
        SetAuditHook({});
    }

    // Did Not Start chosen in the status box over a time asks first; yes clears the time, no leaves the
    // row as it was.
    void didNotStartOverATimeAsksFirst_data() { AnswerRows(); }
    void didNotStartOverATimeAsksFirst()
    {
        QFETCH(bool, yes);
        auto* row = Row(QStringLiteral("100m"));
        Focus(row->EditID());
        QTest::keyClick(row->EditID(), '7');
        QTest::keyClick(row->EditID(), Qt::Key_Tab);
        QTest::keyClicks(row->EditResult(0), QStringLiteral("1642"));
        QTest::keyClick(row->EditResult(0), Qt::Key_Tab);
        QCOMPARE(row->CurrentStatus(), QStringLiteral("OK"));
        // The question is asked and answered while the key press is being handled, so the answer
        // has to be waiting beforehand.
        forms->prompts.QueueAnswer(yes ? PromptButton::Yes : PromptButton::No);
        // One step up from OK is DNS, the choice that would throw the time away.
        QTest::keyClick(row->Status(), Qt::Key_Up);
        QCOMPARE(forms->prompts.questions,
            QStringList { QStringLiteral("Clear First's result and mark Did Not Start?") });
        const QString status = yes ? QStringLiteral("DNS") : QStringLiteral("OK");
        const QString time = yes ? QStringLiteral("00.00") : QStringLiteral("16.42");
        // After "no" the box has to go back as well. Row, box, record and edit are compared one by
        // one because each could be left behind.
        QCOMPARE(row->CurrentStatus(), status);
        QCOMPARE(row->Status()->currentText(), status);
        QCOMPARE(row->rowResult().Status(), status);
        QCOMPARE(row->EditResult(0)->text(), time);
        QCOMPARE(row->rowResult().fieldResult(1), time);
        // Without a result nothing is asked.
        if (yes) {
            // Down to OK and up to DNS again, now with the time cleared: the count of questions
            // has to stay at one. After "no" the time is still there, so this holds for "yes"
            // only.
            QTest::keyClick(row->Status(), Qt::Key_Down);
            QTest::keyClick(row->Status(), Qt::Key_Up);
            QCOMPARE(forms->prompts.questions.size(), 1);
            QCOMPARE(row->CurrentStatus(), QStringLiteral("DNS"));
        }
    }

    // A time typed on a row marked Did Not Finish asks whether it is the finish: yes records it with OK,
    // no keeps DNF without it.
    void timeOnDidNotFinishAsks_data() { AnswerRows(); }
    void timeOnDidNotFinishAsks()
    {
        QFETCH(bool, yes);
        auto* row = Row(QStringLiteral("100m"));
        Focus(row->EditID());
        QTest::keyClick(row->EditID(), '7');
        // Two steps from DNS by way of OK to DNF. There is no time yet, so no question may come
        // up.
        QTest::keyClick(row->Status(), Qt::Key_Down);
        QTest::keyClick(row->Status(), Qt::Key_Down);
        QCOMPARE(row->CurrentStatus(), QStringLiteral("DNF"));
        QVERIFY(forms->prompts.questions.isEmpty());
        QTest::keyClick(row->EditID(), Qt::Key_Tab);
        forms->prompts.QueueAnswer(yes ? PromptButton::Yes : PromptButton::No);
        QTest::keyClicks(row->EditResult(0), QStringLiteral("1642"));
        // Asking at the first digit would offer a half-typed time. The question waits until the
        // edit is left and then names the whole value, 16.42.
        QVERIFY(forms->prompts.questions.isEmpty());
        QTest::keyClick(row->EditResult(0), Qt::Key_Tab);
        QCOMPARE(forms->prompts.questions.size(), 1);
        QVERIFY2(forms->prompts.questions[0].startsWith(
                     QStringLiteral("First is marked Did Not Finish. Record 16.42 as the finish?")),
            qPrintable(forms->prompts.questions[0]));
        const QString status = yes ? QStringLiteral("OK") : QStringLiteral("DNF");
        const QString time = yes ? QStringLiteral("16.42") : QStringLiteral("00.00");
        QCOMPARE(row->CurrentStatus(), status);
        QCOMPARE(row->Status()->currentText(), status);
        QCOMPARE(row->rowResult().Status(), status);
        QCOMPARE(row->EditResult(0)->text(), time);
        QCOMPARE(row->rowResult().fieldResult(1), time);
    }

    void trophyTapConfirmsAndCelebrates()
    {
        CardTestData::AddCR(QStringLiteral("Shot Put"), QStringLiteral("5.20"));
        auto* row = Row(QStringLiteral("Shot Put"));
        Focus(row->EditID());
        QTest::keyClick(row->EditID(), '7');
        QTest::keyClick(row->EditID(), Qt::Key_Tab);
        // 05.30 beats the record of 5.20, which brings up the trophy. No personal best was stored
        // for member 7, so the other badge stays hidden.
        QTest::keyClicks(row->EditResult(0), QStringLiteral("0530"));
        QTest::keyClick(row->EditResult(0), Qt::Key_Tab);
        QVERIFY(row->CRBadge()->isVisible());
        QCOMPARE(row->CRBadge()->geometry(), row->BadgeHome(CardBadge::CR));
        QVERIFY(!row->PBBadge()->isVisible());

        // Confirming adds objects to the window, so a growing number of children shows that the
        // celebration has started.
        const int before = int(screen->children().size());
        QTest::mouseClick(row->CRBadge(), Qt::LeftButton, {}, row->CRBadge()->rect().center());
        QCOMPARE(row->State().isCR(), QStringLiteral("YES"));
        QVERIFY(int(screen->children().size()) > before);
        // A second tap takes the confirmation back but leaves the record standing as unconfirmed.
        QTest::mouseClick(row->CRBadge(), Qt::LeftButton, {}, row->CRBadge()->rect().center());
        QCOMPARE(row->State().isCR(), QStringLiteral("Unconfirmed"));

        // A worse best hides the trophy.
        Focus(row->EditResult(0));
        // Replaces 05.30 by 04.00, and as the other two edits are empty this is now the row's
        // best, below 5.20.
        QTest::keyClicks(row->EditResult(0), QStringLiteral("0400"));
        QTest::keyClick(row->EditResult(0), Qt::Key_Tab);
        QVERIFY(!row->CRBadge()->isVisible());
    }

    void portraitFollowsTheStoreSignal()
    {
        auto* row = Row(QStringLiteral("Shot Put"));
        Focus(row->EditID());
        QTest::keyClick(row->EditID(), '7');
        // Takes the first label among the row's children for the portrait, so this depends on the
        // order in which the row creates its labels.
        auto* portrait = row->findChildren<QLabel*>().front();
        const QImage before = portrait->pixmap().toImage();
        QImage picture(200, 200, QImage::Format_RGB32);
        picture.fill(Qt::red);
        const auto member = QXData->GetMember(QStringLiteral("m-7"));
        member->portrait = picture;
        // No event loop runs between the signal and the next read, so the row has to redraw the
        // portrait within this call.
        Q_EMIT QXData->PortraitChanged(member.get());
        const QImage after = portrait->pixmap().toImage();
        QVERIFY(after != before);
        QCOMPARE(after.pixelColor(25, 25), QColor(Qt::red));
    }

    // Rows of a running, a field and a high-jump event as the official fills them; the picture is kept
    // for looking at when ARDENTA_GRAB names a folder.
    void rowsOfEachKindRender()
    {
        CardTestData::AddPB(QStringLiteral("Shot Put"), QStringLiteral("5.00"), QStringLiteral("m-7"));
        CardTestData::AddCR(QStringLiteral("Shot Put"), QStringLiteral("5.20"));
        // The keys are typed with separators: 2:13.5 becomes 02:13.50, 5.3 becomes 05.30 and 1.45
        // becomes 01.45.
        const std::pair<const char*, const char*> rows[]
            = { { "800m", "2:13.5" }, { "Shot Put", "5.3" }, { "High Jump", "1.45" } };
        for (const auto& [event, keys] : rows) {
            auto* row = Row(QLatin1String(event));
            Focus(row->EditID());
            QTest::keyClick(row->EditID(), '7');
            QTest::keyClick(row->EditID(), Qt::Key_Tab);
            QTest::keyClicks(row->EditResult(0), QLatin1String(keys));
            QTest::keyClick(row->EditResult(0), Qt::Key_Return);
            row->SetPlace(1);
        }
        // Row() inserts in order, so items 0 to 2 are the rows of the table above and the stretch
        // follows them.
        QCOMPARE(static_cast<TListBoxManual*>(list->layout()->itemAt(0)->widget())->BestResultStr(),
            QStringLiteral("02:13.50"));
        QCOMPARE(static_cast<TListBoxManual*>(list->layout()->itemAt(1)->widget())->BestResult(), 5.3f);
        QCOMPARE(static_cast<TListBoxManual*>(list->layout()->itemAt(2)->widget())->BestResultStr(),
            QStringLiteral("01.45"));
        const QImage image = screen->grab().toImage();
        QVERIFY(!image.isNull());
        const QString folder = qEnvironmentVariable("ARDENTA_GRAB");
        // Without the variable the test still proves that the rows can be drawn, and writes no
        // file.
        if (!folder.isEmpty())
            QVERIFY(image.save(folder + QStringLiteral("/manual_rows.png")));
    }
};

QTEST_MAIN(ListBoxManualTest)
#include "tst_listboxmanual.moc"
