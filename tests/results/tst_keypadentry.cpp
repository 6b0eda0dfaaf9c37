#include "model/DataForm.h"
#include "platform/Animation.h"
#include "platform/Clock.h"
#include "results/RaceForm.h"
#include "storage/AuditLog.h"
#include "tests/results/RaceScreenTestData.h"
#include "tests/support/FileTestSupport.h"

#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>
#include <functional>
#include <optional>

using namespace RaceScreenTestData;

namespace {
// Calls `painted` at each paint of a widget of the window, while it lives.
class PaintWatch : public QObject {
public:
    using Painted = std::function<void(QWidget* widget, const QPaintEvent& paint)>;
    PaintWatch(const QWidget* window, Painted painted)
        : window(window)
        , painted(std::move(painted))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->window() == window)
            painted(static_cast<QWidget*>(watched), *static_cast<QPaintEvent*>(event));
        return false;
    }

private:
    const QWidget* window;
    Painted painted;
};
} // namespace

// Results typed on the results screen's keypad as an official types them, on the keypad's own keys and on
// a keyboard: what reaches the card, and when the screen asks first.
class KeypadEntryTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FormsFixture> forms;
    QList<std::shared_ptr<t_member_data>> members;

    static TListBoxResults* At(int i) { return Race->NominatedList()->At(i); }
    static QWidget* Keypad() { return Race->findChild<QWidget*>(QStringLiteral("Keypad")); }
    // A key of the keypad by the text it types, or by its label for the other keys.
    static QPushButton* Key(const QString& text)
    {
        for (QPushButton* key : Keypad()->findChildren<QPushButton*>())
            if (key->isVisible() && (key->property("keyText").toString() == text || key->text() == text))
                return key;
        return nullptr;
    }
    static QPushButton* ConfirmButton(const QString& text)
    {
        for (QPushButton* button :
            Race->findChild<QWidget*>(QStringLiteral("LayoutConfirmEntry"))->findChildren<QPushButton*>())
            if (button->text() == text)
                return button;
        return nullptr;
    }
    static int SlotOf(const QString& event)
    {
        return event == QLatin1String("100m") || event == QLatin1String("800m")
                || event == QLatin1String("High Jump")
            ? 1
            : 0;
    }
    static void Type(const QString& keys, bool onKeypad)
    {
        if (!onKeypad) {
            QTest::keyClicks(Race, keys);
            return;
        }
        for (QChar c : keys) {
            QPushButton* key = Key(QString(c));
            QVERIFY2(key, qPrintable(QString(c)));
            QTest::mouseClick(key, Qt::LeftButton);
        }
    }
    // OK on the keypad, Enter (Next) on a keyboard; each question asked is answered with `keep`.
    static int FinishAnswering(bool onKeypad, bool keep)
    {
        int questions = 0;
        if (onKeypad)
            QTest::mouseClick(Key(QStringLiteral("OK")), Qt::LeftButton);
        else
            QTest::keyClick(Race, Qt::Key_Return);
        while (Race->ConfirmShown()) {
            ++questions;
            if (onKeypad)
                QTest::mouseClick(ConfirmButton(keep ? QStringLiteral("Confirm") : QStringLiteral("Cancel")),
                    Qt::LeftButton);
            else
                QTest::keyClick(Race, keep ? Qt::Key_Return : Qt::Key_Escape);
        }
        return questions;
    }

    static void ChooseStatus(const QString& text)
    {
        auto* list = Keypad()->findChild<QComboBox*>();
        QVERIFY(list);
        const int item = list->findText(text);
        QVERIFY(item >= 0);
        list->setCurrentIndex(item);
    }
    // A tap where the window system would deliver it: to the topmost widget at that place on the screen.
    static void TapScreen(QPoint at)
    {
        QWidget* target = Race->childAt(at);
        QVERIFY(target);
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(Race, at));
    }
    static QStringList Log() { return FileTestSupport::AuditLogEntries(AuditLog::FileName(Clock::Now())); }

private Q_SLOTS:
    void init()
    {
        forms = SignedInScreen();
        // Times as the service gives them: minutes and seconds.
        QXData->GetEvent(QStringLiteral("100m"))->unitOfMeasure = QStringLiteral("m.s");
        QXData->currentSettings.simpleHJ = true;
        members = AddMembers({ QStringLiteral("12F"), QStringLiteral("12F") });
    }
    void cleanup()
    {
        Race->close();
        Animation::SetScale(0);
        forms.reset();
    }

    void typedKeysGiveTheStoredText_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("onKeypad");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("questions");
        struct Row {
            const char *name, *event, *keys, *stored;
            int questions;
        };
        for (const Row& r : {
                 Row { "100 m digits only", "100m", "1523", "00:15.23", 0 },
                 Row { "100 m with the point", "100m", "15.23", "00:15.23", 0 },
                 Row { "100 m leading zero", "100m", "0523", "00:05.23", 0 },
                 Row { "100 m three digits", "100m", "152", "00:15.20", 0 },
                 Row { "100 m third decimal refused", "100m", "15235", "00:15.23", 1 },
                 Row { "800 m with the colon", "800m", "2:34.56", "02:34.56", 0 },
                 Row { "800 m minute digit over 5 refused", "800m", "2:74.56", "02:04.56", 1 },
                 Row { "800 m digits only", "800m", "23456", "00:23.45", 1 },
                 Row { "long jump", "Long Jump", "3.12", "03.12", 0 },
                 Row { "long jump third decimal refused", "Long Jump", "5.678", "05.67", 1 },
                 Row { "long jump digits only", "Long Jump", "312", "03.12", 0 },
                 Row { "long jump fifth digit refused", "Long Jump", "12345", "12.34", 1 },
                 Row { "long jump digits corrected", "Long Jump", "312\b5", "03.15", 0 },
                 Row { "long jump retyped after a refused digit", "Long Jump", "05\b312", "03.12", 0 },
                 Row { "100 m retyped after a refused digit", "100m", "15235\b\b\b\b\b1523", "00:15.23", 0 },
                 Row { "shot", "Shot Put", "8.5", "08.50", 0 },
                 Row { "shot whole metres", "Shot Put", "12", "12.00", 0 },
                 Row { "shot digits only", "Shot Put", "1234", "12.34", 0 },
                 Row { "shot digits then a point refused", "Shot Put", "845.", "08.45", 0 },
                 Row { "shot second point refused", "Shot Put", "8.5.5", "08.55", 0 },
                 Row { "high jump", "High Jump", "1.45", "01.45", 0 },
                 Row { "high jump digits only", "High Jump", "145", "01.45", 0 },
                 Row { "high jump third decimal refused", "High Jump", "1.455", "01.45", 1 },
             })
            for (bool onKeypad : { true, false })
                QTest::addRow("%s, %s", r.name, onKeypad ? "keypad" : "keyboard")
                    << QString::fromLatin1(r.event) << QString::fromLatin1(r.keys) << onKeypad
                    << QString::fromLatin1(r.stored) << r.questions;
    }
    void typedKeysGiveTheStoredText()
    {
        QFETCH(QString, event);
        QFETCH(QString, keys);
        QFETCH(bool, onKeypad);
        QFETCH(QString, stored);
        QFETCH(int, questions);
        QVERIFY(OpenForMembers(members, event));
        const int slot = SlotOf(event);
        Race->OpenKeypad(At(0), slot);
        Type(keys, onKeypad);
        QCOMPARE(FinishAnswering(onKeypad, true), questions);
        QCOMPARE(At(0)->State().result->fieldResult(slot), stored);
        QCOMPARE(
            Stored(event, QStringLiteral("12"), QStringLiteral("F")).value("m-0")->fieldResult(slot), stored);
    }

    // A key's face is white, light blue while it is held down and pink while the value refuses it.
    void keyFacesShowHoldingAndRefusal()
    {
        QVERIFY(OpenForMembers(members, QStringLiteral("Long Jump")));
        Race->OpenKeypad(At(0), 0);
        QPushButton* eight = Key(QStringLiteral("8"));
        const auto face = [eight] { return eight->grab().toImage().pixelColor(6, eight->height() / 2); };
        QCOMPARE(face(), QColor(Qt::white));
        QTest::mousePress(eight, Qt::LeftButton);
        QCOMPARE(face(), QColor(0xBE, 0xE0, 0xEA));
        QTest::mouseRelease(eight, Qt::LeftButton);
        QCOMPARE(face(), QColor(Qt::white));
        Type(QStringLiteral("5.67"), false);
        Animation::SetScale(1);
        QTest::keyClicks(Race, QStringLiteral("8"));
        QVERIFY(eight->property("refused").toBool());
        QCOMPARE(face(), QColor(0xF2, 0xB8, 0xB5));
        QTRY_COMPARE(face(), QColor(Qt::white));

        // A face drawn once is drawn again for a new text or size: Next reads First on the last row.
        QPushButton* next = Key(QStringLiteral("Next"));
        const QImage readingNext = next->grab().toImage();
        Race->OpenKeypad(At(1), 0);
        QCOMPARE(next->text(), QStringLiteral("First"));
        QVERIFY(next->grab().toImage() != readingNext);
        Race->OpenKeypad(At(0), 0);
        QCOMPARE(next->grab().toImage(), readingNext);
        const QSize size = eight->size();
        Race->resize(Race->width() + 60, Race->height());
        QTRY_VERIFY(eight->size() != size);
        QCOMPARE(
            eight->grab().toImage().pixelColor(eight->width() - 6, eight->height() / 2), QColor(Qt::white));
    }

    // A refused key flashes with the value it was refused in; declining to keep the value leaves the
    // keypad open on it with nothing stored, and the value corrected then goes in without a question.
    void refusedKeyFlashesAndDecliningKeepsTheKeypad()
    {
        Animation::SetScale(1);
        QVERIFY(OpenForMembers(members, QStringLiteral("Long Jump")));
        Race->OpenKeypad(At(0), 0);
        QTRY_VERIFY(!Race->findChild<QWidget*>(QStringLiteral("LayoutKeypadParent"))->isHidden());
        Type(QStringLiteral("5.678"), true);
        QWidget* value = Race->findChild<QWidget*>(QStringLiteral("LabelKeyPadResult1"));
        QVERIFY(value->property("refused").toBool());
        QVERIFY(Key(QStringLiteral("8"))->property("refused").toBool());
        QTRY_VERIFY(!value->property("refused").toBool());

        QTest::mouseClick(Key(QStringLiteral("OK")), Qt::LeftButton);
        QVERIFY(Race->ConfirmShown());
        QTest::mouseClick(ConfirmButton(QStringLiteral("Cancel")), Qt::LeftButton);
        QVERIFY(Race->KeypadOpen());
        QCOMPARE(Race->EditText(), QStringLiteral("5.67"));
        QCOMPARE(At(0)->State().result->fieldResultFloat(0), 0.0f);

        Type(QString(QChar(0x08)) + QStringLiteral("8"), true);
        QTest::mouseClick(Key(QStringLiteral("OK")), Qt::LeftButton);
        QVERIFY(!Race->ConfirmShown());
        QCOMPARE(At(0)->State().result->fieldResult(0), QStringLiteral("05.68"));
    }

    // "Did Not Start" over a time: asked first; Yes empties the slot and keeps DNS (sent as DNS where the
    // service holds the time), No leaves the card, its file and the status list as they were.
    void didNotStartOverAResult_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void didNotStartOverAResult()
    {
        QFETCH(bool, yes);
        QVERIFY(OpenForMembers(members, QStringLiteral("100m")));
        CardState& card = At(0)->State();
        card.result->heldByService = true;
        Enter(QStringLiteral("m-0"), 1, QStringLiteral("15.23"));
        QCOMPARE(card.Status(), QStringLiteral("OK"));
        card.result->uploaded = true;
        const QStringList logBefore = Log();
        forms->prompts.Clear();
        forms->prompts.QueueAnswer(yes ? PromptButton::Yes : PromptButton::No);

        Race->OpenKeypad(At(0), 1);
        ChooseStatus(QStringLiteral("Did Not Start"));
        QCOMPARE(forms->prompts.questions,
            QStringList { QStringLiteral("Clear Athlete0's result and mark Did Not Start?") });
        QTest::mouseClick(Key(QStringLiteral("OK")), Qt::LeftButton);

        const auto stored
            = Stored(QStringLiteral("100m"), QStringLiteral("12"), QStringLiteral("F")).value("m-0");
        const QString member = card.result->membershipNumber;
        if (yes) {
            QCOMPARE(card.Status(), QStringLiteral("DNS"));
            QCOMPARE(card.BestResult(), QString());
            QCOMPARE(card.ShownOverallText(), QStringLiteral("DNS"));
            QCOMPARE(stored->Status(), QStringLiteral("DNS"));
            QCOMPARE(stored->BestResult(), QString());
            QVERIFY(!card.result->uploaded);
            QVERIFY(card.result->StatusForService());
            QCOMPARE(Log().mid(logBefore.size()),
                QStringList({ "Edit Status,100m," + member + ",OK,DNS,",
                    "Edit Result,100m," + member + ",1,DNS,00:15.23,00:00.00,," }));
        } else {
            QCOMPARE(card.Status(), QStringLiteral("OK"));
            QCOMPARE(card.result->fieldResult(1), QStringLiteral("00:15.23"));
            QCOMPARE(stored->Status(), QStringLiteral("OK"));
            QCOMPARE(stored->fieldResult(1), QStringLiteral("00:15.23"));
            QVERIFY(card.result->uploaded);
            QCOMPARE(Log(), logBefore);
            Race->OpenKeypad(At(0), 1);
            QCOMPARE(Race->StatusText(), QStringLiteral("OK"));
        }
    }

    // A time typed on a card marked Did Not Finish: asked whether the athlete finished. Yes records it with
    // status OK; No keeps Did Not Finish and no time.
    void finishTypedOnADidNotFinishCard_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("record the finish") << true;
        QTest::newRow("keep Did Not Finish") << false;
    }
    void finishTypedOnADidNotFinishCard()
    {
        QFETCH(bool, yes);
        QVERIFY(OpenForMembers(members, QStringLiteral("100m")));
        Race->OpenKeypad(At(0), 1);
        ChooseStatus(QStringLiteral("Did Not Finish"));
        Race->ButtonFinishEditClick();
        QCOMPARE(At(0)->State().Status(), QStringLiteral("DNF"));
        forms->prompts.Clear();
        forms->prompts.QueueAnswer(yes ? PromptButton::Yes : PromptButton::No);

        Enter(QStringLiteral("m-0"), 1, QStringLiteral("16.00"));
        QCOMPARE(forms->prompts.questions.size(), 1);
        QVERIFY(forms->prompts.questions[0].startsWith(QStringLiteral("Athlete0 is marked Did Not Finish.")));
        const auto stored
            = Stored(QStringLiteral("100m"), QStringLiteral("12"), QStringLiteral("F")).value("m-0");
        QCOMPARE(At(0)->State().Status(), yes ? QStringLiteral("OK") : QStringLiteral("DNF"));
        QCOMPARE(stored->Status(), yes ? QStringLiteral("OK") : QStringLiteral("DNF"));
        QCOMPARE(stored->BestResult(), yes ? QStringLiteral("00:16.00") : QString());
        QCOMPARE(At(0)->State().Place(), yes ? 1 : 0);
    }

    // Keys tapped at their resting place while the keypad is still sliding up, at its real speed, after a
    // tap on the card's Result strip: each reaches the key it was aimed at.
    void tapsDuringTheSlideReachTheKeysAimedAt_data()
    {
        QTest::addColumn<qreal>("travelled");
        QTest::newRow("at once") << 0.0;
        QTest::newRow("a third of the way") << 0.33;
        QTest::newRow("half way") << 0.5;
    }
    void tapsDuringTheSlideReachTheKeysAimedAt()
    {
        QFETCH(qreal, travelled);
        QVERIFY(OpenForMembers(members, QStringLiteral("100m")));
        // Where each key sits once the keypad is up.
        Race->OpenKeypad(At(0), 1);
        QMap<QString, QPoint> resting;
        for (const QString& k :
            { QStringLiteral("0"), QStringLiteral("5"), QStringLiteral("."), QStringLiteral("OK") })
            resting.insert(k, Key(k)->mapTo(Race, Key(k)->rect().center()));
        Race->ButtonCancelEditClick();

        Animation::SetScale(1);
        QWidget* keypad = Keypad();
        TListBoxResults* card = At(0);
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(card->width() / 6, 95));
        QVERIFY(Race->KeypadOpen());
        const int from = Race->height();
        const int to = Race->height() - keypad->height();
        QVERIFY(QTest::qWaitFor([&] { return keypad->y() <= from - (from - to) * travelled; }, 2000));
        QVERIFY(keypad->y() > to);
        // The first key low on the keypad, where the sliding keypad's upper rows pass.
        for (const QString& k : { QStringLiteral("0"), QStringLiteral("."), QStringLiteral("5"),
                 QStringLiteral("5"), QStringLiteral("OK") })
            TapScreen(resting.value(k));
        QVERIFY(!Race->KeypadOpen());
        QCOMPARE(card->State().result->fieldResult(1), QStringLiteral("00:00.55"));
    }

    // OK, then at once a tap on another card's Result strip while the keypad slides down: the tap reaches
    // that card, which opens the keypad on it, instead of the dimmed layer that is going away.
    void tapDuringTheSlideDownReachesTheList()
    {
        QVERIFY(OpenForMembers(members, QStringLiteral("100m")));
        Animation::SetScale(1);
        Race->OpenKeypad(At(0), 1);
        QWidget* keypad = Keypad();
        QVERIFY(QTest::qWaitFor([&] { return keypad->y() == Race->height() - keypad->height(); }, 2000));
        Type(QStringLiteral("1523"), true);
        QTest::mouseClick(Key(QStringLiteral("OK")), Qt::LeftButton);
        QVERIFY(!Race->KeypadOpen());
        TListBoxResults* other = At(1);
        TapScreen(other->mapTo(Race, QPoint(other->width() / 6, 95)));
        QVERIFY(Race->KeypadOpen());
        QCOMPARE(Race->EditRow(), other);
        QCOMPARE(At(0)->State().result->fieldResult(1), QStringLiteral("00:15.23"));
    }

    // Enter paints the next row before the result is written, and the result is in its file before the
    // press returns: the official does not wait for the disk to see the value, and nothing typed waits in
    // memory for a later turn of the loop.
    void enterPaintsFirstAndSavesBeforeThePressEnds()
    {
        QVERIFY(OpenForMembers(members, QStringLiteral("Shot Put")));
        Race->show();
        QVERIFY(QTest::qWaitForWindowExposed(Race));
        Race->OpenKeypad(At(0), 0);
        Type(QStringLiteral("845"), false);
        const QString path = QXFile->GetEventResultFileName(
            QStringLiteral("Shot Put"), QStringLiteral("Final"), QStringLiteral("12"), QStringLiteral("F"));
        const auto saved = [&path] {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) && file.readAll().contains("08.45");
        };
        // What the typing left to paint is painted before the press.
        QCoreApplication::processEvents();
        std::optional<bool> savedAtPaint;
        PaintWatch watch(Race, [&](QWidget*, const QPaintEvent&) {
            if (!savedAtPaint)
                savedAtPaint = saved();
        });
        QTest::keyClick(Race, Qt::Key_Return);
        QCOMPARE(Race->EditRow(), At(1));
        QCOMPARE(savedAtPaint, std::optional<bool>(false));
        QVERIFY(saved());
    }

    // While the page slides under the keypad nothing the keypad covers is painted: painting the page and the
    // dimming beneath it at every frame of the slide held the keys typed meanwhile.
    void pageSlidePaintsNothingUnderTheKeypad()
    {
        Animation::SetScale(1);
        QVERIFY(OpenForMembers(members, QStringLiteral("Shot Put")));
        Race->resize(420, 800);
        Race->show();
        QVERIFY(QTest::qWaitForWindowExposed(Race));
        Race->OpenKeypad(At(0), 0);
        QWidget* keypad = Keypad();
        QTRY_COMPARE(keypad->y(), Race->height() - keypad->height());
        QTest::qWait(400);
        int underKeypad = 0;
        int elsewhere = 0;
        PaintWatch paints(Race, [&](QWidget* widget, const QPaintEvent& paint) {
            if (widget == keypad || keypad->isAncestorOf(widget))
                return;
            const QRect painted(widget->mapTo(Race, paint.rect().topLeft()), paint.rect().size());
            ++(painted.intersects(keypad->geometry()) ? underKeypad : elsewhere);
        });
        // The page the tabs sit on.
        QWidget* page = Race->findChild<QTabWidget*>()->parentWidget();
        const int pageTop = page->y();
        QTest::mouseClick(Key(QStringLiteral("Next")), Qt::LeftButton);
        QCOMPARE(Race->EditRow(), At(1));
        QTest::qWait(400);
        QVERIFY(page->y() < pageTop);
        QVERIFY(elsewhere > 0);
        QCOMPARE(underKeypad, 0);
    }

    // Next opens the following card, whose stored value lies outside its PB's range; a tap on the dimmed
    // layer (where "Event Select" is) closes the keypad without storing that value again or asking about it.
    void closingStoresOnlyWhatWasTyped()
    {
        QVERIFY(OpenForMembers(members, QStringLiteral("Shot Put")));
        Enter(QStringLiteral("m-1"), 0, QStringLiteral("4.20"));
        CardTestData::AddPB(QStringLiteral("Shot Put"), QStringLiteral("8.00"), QStringLiteral("m-1"));
        QVERIFY(OpenForMembers(members, QStringLiteral("Shot Put")));
        const QStringList logBefore = Log();

        Race->OpenKeypad(Row(QStringLiteral("m-0")), 0);
        QTest::keyClicks(Race, QStringLiteral("9"));
        QTest::mouseClick(Key(QStringLiteral("Next")), Qt::LeftButton);
        QCOMPARE(Race->EditRow(), Row(QStringLiteral("m-1")));
        TapScreen(QPoint(Race->width() / 2, 20));

        QVERIFY(!Race->KeypadOpen());
        QVERIFY(!Race->ConfirmShown());
        QCOMPARE(Row(QStringLiteral("m-1"))->State().result->fieldResult(0), QStringLiteral("04.20"));
        const QString member = Row(QStringLiteral("m-0"))->State().result->membershipNumber;
        QCOMPARE(Log().mid(logBefore.size()),
            QStringList({ "New Result,Shot Put," + member + ",0,DNS,09.00,09.00,",
                "Edit Status,Shot Put," + member + ",DNS,OK," }));
    }
};

QTEST_MAIN(KeypadEntryTest)
#include "tst_keypadentry.moc"
