/*
 * Drives the event picker and the manual selection tab through the real screen, with clicks, key
 * presses and direct handler calls, then checks widgets, stored data and the favourites file. The
 * tests share the global data and the global screen, which a fixture sets up anew around each run.
 * The order inside a test matters: members and settings go in first, ShowBuilt adds the event
 * types, shows the screen and builds the lists from them, and only then is the picker opened, an
 * event chosen and the choice confirmed. Data-driven tests repeat this path for each row.
 */
#include "app/Forms.h"
#include "events/EventPicker.h"
#include "events/KeyboardCover.h"
#include "events/ManualSelection.h"
#include "events/SelectButton.h"
#include "events/SelectionBar.h"
#include "model/UtilitiesForm.h"
#include "platform/VirtualKeyboard.h"
#include "storage/FileForm.h"
#include "support/SupportPanel.h"
#include "tests/events/EventTestData.h"
#include "tests/support/EventsTestSupport.h"
#include "tests/support/FormsFixture.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QtTest>

namespace {
// Tests that call this need no order of their own: the default puts a type first in its
// subcategory.
void AddType(const QString& name, const QString& category, const QString& sub, const QString& order = "1")
{
    QXData->eventList.Add(EventsTestSupport::EventType(name, category, sub, order));
}

// Has to run before ShowBuilt, which builds the member lists from what is stored by then. The
// identifier comes from the count before the add, so the first member is m0 and the next m1; they
// stay distinct while the list only grows.
void AddMember(const QString& age, const QString& gender)
{
    auto member = std::make_shared<t_member_data>();
    member->memberGuid = QStringLiteral("m%1").arg(QXData->memberList.Count());
    member->memberID = member->memberGuid;
    member->ageGroup = age;
    member->gender = gender;
    QXData->memberList.Add(member);
}

// The screen with the day's lists built, without its start-up step.
void ShowBuilt()
{
    // The six types below give each category different content: two running events under one
    // subcategory, three jumps under two, and a single throw. The expected lists and search
    // results in the tests depend on exactly these names.
    QXData->currentSettings.current_centre = QStringLiteral("Centre");
    QXData->currentSettings.current_user = QStringLiteral("official");
    for (const char* name : { "100m", "200m" })
        AddType(name, "running", "Sprints");
    // This name is also the start of the next one, which lets the tests tell an exact match from a
    // partial one.
    AddType("High Jump", "jumping", "Vertical", "1");
    AddType("High Jump Fosbury", "jumping", "Vertical", "2");
    AddType("Long Jump", "jumping", "Horizontal");
    AddType("Shot", "throwing", "Put");
    QVERIFY(EventTestData::ShowQuiet());
    // Both builds read the global lists as they stand now, so a type or member added later would
    // not appear in the picker or the selectors.
    Events->BuildPickerLists();
    Events->BuildMemberLists();
}

// Subcategory and category headings are items of the list too, so they appear in the result among
// the event names, in display order.
QStringList Texts(QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts.append(list->item(i)->text());
    return texts;
}

// Tabs are numbered 0 for favourites, 1 for running, 2 for jumping and 3 for throwing. Because
// headings are list items, a heading such as Vertical can be chosen in the same way as an event.
void Choose(int tab, const QString& name)
{
    Events->LayoutSelectEvent->TabControlEventSelect->setCurrentIndex(tab);
    QListWidget* list = Events->LayoutSelectEvent->PickerList(tab);
    // With an exact match, High Jump does not also find High Jump Fosbury.
    const QList<QListWidgetItem*> found = list->findItems(name, Qt::MatchExactly);
    // Guards the call to first() below, which needs a list that is not empty.
    QVERIFY(!found.isEmpty());
    list->setCurrentItem(found.first());
}

// A file that cannot be opened reads as empty, so a check that a name is absent also holds when
// there is no file.
QByteArray FavouritesFile()
{
    QFile file(QXFile->GetFavouriteEventFileName());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class EventPickerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test function and each data row, so favourites, members and settings
    // changed by one run do not reach the next.
    void init() { fixture = std::make_unique<FormsFixture>(); }
    void cleanup() { fixture.reset(); }

    void opensOnRunningWithoutFavouritesAndTheStarSavesThem()
    {
        ShowBuilt();
        QCOMPARE(Events->LayoutSelectEvent->TabControlEventSelect->tabText(2), QString("Jumping"));
        Events->LayoutSelectEvent->ButtonSelectEventClick();
        QVERIFY(Events->LayoutSelectEvent->SelectEventShown());
        QVERIFY(Events->LayoutPage->isHidden());
        // With no favourites stored, the picker skips tab 0 and opens on running, where the search
        // box is available.
        QCOMPARE(Events->LayoutSelectEvent->TabControlEventSelect->currentIndex(), 1);
        QVERIFY(!Events->LayoutSelectEvent->LayoutFilterEvents->isHidden());

        Choose(2, "High Jump");
        QCOMPARE(Events->LayoutSelectEvent->LabelEventSelected->text(), QString("High Jump"));
        Events->LayoutSelectEvent->ButtonConfirmEventSelectClick();
        QVERIFY(!Events->LayoutSelectEvent->SelectEventShown());
        QVERIFY(Events->LayoutSelectEvent->isHidden());
        QCOMPARE(Events->TabCustom->LabelSelectedEvent->text(), QString("High Jump"));
        QVERIFY(!Events->TabCustom->LayoutFavouriteEvent->isHidden());
        QVERIFY(!Events->TabCustom->ImageIsNotFavourite->isHidden());
        QVERIFY(Events->TabCustom->ImageIsFavourite->isHidden());

        // Clicking the hollow star does three things checked below: it swaps the two images, adds
        // the event to the list in memory and writes the file.
        QTest::mouseClick(Events->TabCustom->ImageIsNotFavourite, Qt::LeftButton);
        QVERIFY(!Events->TabCustom->ImageIsFavourite->isHidden());
        QVERIFY(Events->TabCustom->ImageIsNotFavourite->isHidden());
        QVERIFY(QXData->favouriteEventList.Find("High Jump"));
        QVERIFY(FavouritesFile().contains("High Jump"));
        Events->LayoutSelectEvent->ButtonSelectEventClick();
        // Favourites are grouped under their category, so a single favourite gives two rows. The
        // picker is opened to refresh this list and then cancelled, which leaves the chosen event
        // and its star in place for the next click.
        QCOMPARE(
            Texts(Events->LayoutSelectEvent->ListBoxFavourites), QStringList({ "Jumping", "High Jump" }));
        Events->LayoutSelectEvent->ButtonCancelEventSelectClick();

        QTest::mouseClick(Events->TabCustom->ImageIsFavourite, Qt::LeftButton);
        QVERIFY(Events->TabCustom->ImageIsFavourite->isHidden());
        QVERIFY(!QXData->favouriteEventList.Find("High Jump"));
        QVERIFY(!FavouritesFile().contains("High Jump"));
        QVERIFY(fixture->prompts.messages.isEmpty());
    }

    void favouritesAreSavedAlsoWhenNothingChanges()
    {
        ShowBuilt();
        Events->LayoutSelectEvent->AddFavourite(QXData->GetEvent("Long Jump"));
        Events->LayoutSelectEvent->AddFavourite(QXData->GetEvent("100m"));
        // The lookup ignores letter case: this call yields High Jump, and the next one names Long
        // Jump again, so four calls leave three favourites.
        Events->LayoutSelectEvent->AddFavourite(QXData->GetEvent("high jump"));
        Events->LayoutSelectEvent->AddFavourite(QXData->GetEvent("LONG JUMP"));
        QCOMPARE(QXData->favouriteEventList.Count(), 3);
        // The built list does not follow the order of adding: Long Jump went in first, yet High
        // Jump stands above it, and Jumping comes before Running.
        Events->LayoutSelectEvent->BuildFavouritesList();
        QCOMPARE(Texts(Events->LayoutSelectEvent->ListBoxFavourites),
            QStringList({ "Jumping", "High Jump", "Long Jump", "Running", "100m" }));
        // The file is deleted so that its return can only come from the next call, which removes
        // nothing and still writes the whole list.
        QVERIFY(QFile::remove(QXFile->GetFavouriteEventFileName()));
        Events->LayoutSelectEvent->RemoveFavourite(nullptr);
        QVERIFY(FavouritesFile().contains("Long Jump"));
        // With favourites, the picker opens on them.
        Events->LayoutSelectEvent->TabControlEventSelect->setCurrentIndex(0);
        Events->LayoutSelectEvent->ButtonSelectEventClick();
        QCOMPARE(Events->LayoutSelectEvent->TabControlEventSelect->currentIndex(), 0);
        QVERIFY(Events->LayoutSelectEvent->LayoutFilterEvents->isHidden());
    }

    void searchFiltersTheCategoryLists()
    {
        ShowBuilt();
        Events->LayoutSelectEvent->ButtonSelectEventClick();
        Events->LayoutSelectEvent->TabControlEventSelect->setCurrentIndex(2);
        // Typed in capitals to show that the search ignores case. A heading stays as long as an
        // event beneath it matches, so both jumping subcategories remain here.
        QTest::keyClicks(Events->LayoutSelectEvent->EditFilterEvents, "JUMP");
        QVERIFY(!Events->LayoutSelectEvent->LabelClearEventSelectFilter->isHidden());
        QCOMPARE(Texts(Events->LayoutSelectEvent->ListBox2),
            QStringList({ "Horizontal", "Long Jump", "Vertical", "High Jump", "High Jump Fosbury" }));
        Events->LayoutSelectEvent->EditFilterEvents->clear();
        // The text is matched as one run of characters, space included: only High Jump Fosbury
        // contains "jump f", so Long Jump and its Horizontal heading drop out.
        QTest::keyClicks(Events->LayoutSelectEvent->EditFilterEvents, "jump f");
        QCOMPARE(
            Texts(Events->LayoutSelectEvent->ListBox2), QStringList({ "Vertical", "High Jump Fosbury" }));
        QVERIFY(Texts(Events->LayoutSelectEvent->ListBox1).isEmpty());
        // Delivers posted events, pending layout among them, before the label that has just
        // appeared is clicked.
        QCoreApplication::processEvents();

        QTest::mouseClick(Events->LayoutSelectEvent->LabelClearEventSelectFilter, Qt::LeftButton);
        QVERIFY(Events->LayoutSelectEvent->EditFilterEvents->text().isEmpty());
        QVERIFY(Events->LayoutSelectEvent->LabelClearEventSelectFilter->isHidden());
        QCOMPARE(Texts(Events->LayoutSelectEvent->ListBox1), QStringList({ "Sprints", "100m", "200m" }));

        QTest::keyClicks(Events->LayoutSelectEvent->EditFilterEvents, "Shot");
        // Escape empties the box as the clear label does, and the lists return to their full
        // content.
        QTest::keyClick(Events->LayoutSelectEvent->EditFilterEvents, Qt::Key_Escape);
        QVERIFY(Events->LayoutSelectEvent->EditFilterEvents->text().isEmpty());
        QCOMPARE(Texts(Events->LayoutSelectEvent->ListBox3), QStringList({ "Put", "Shot" }));
    }

    // The search covers all three categories: a tab left blank by it turns to the first tab with a match.
    void searchTurnsToATabWithMatches_data()
    {
        QTest::addColumn<int>("startTab");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("shownTab");
        // Running holds only 100m and 200m, so the first typed letter already leaves that tab
        // blank.
        QTest::newRow("jump on Running") << 1 << "jump" << 2;
        // Keys arrive one at a time: "S" is still found in High Jump Fosbury, and "Sh" leaves Shot
        // as the only match, on tab 3.
        QTest::newRow("shot on Jumping") << 2 << "Shot" << 3;
        QTest::newRow("match on the tab shown") << 2 << "long" << 2;
        // Both High Jump and Shot contain the letter, but tab 3 is not blank, so there is no
        // reason to turn to the earlier tab 2.
        QTest::newRow("a match on two tabs keeps the one shown") << 3 << "h" << 3;
        QTest::newRow("no match anywhere") << 1 << "zzz" << 1;
    }
    void searchTurnsToATabWithMatches()
    {
        QFETCH(int, startTab);
        QFETCH(QString, text);
        QFETCH(int, shownTab);
        ShowBuilt();
        Events->LayoutSelectEvent->ButtonSelectEventClick();
        Events->LayoutSelectEvent->TabControlEventSelect->setCurrentIndex(startTab);
        QTest::keyClicks(Events->LayoutSelectEvent->EditFilterEvents, text);
        QCOMPARE(Events->LayoutSelectEvent->TabControlEventSelect->currentIndex(), shownTab);
    }

    void aHeaderOrNothingChosenRestoresThePlaceholder()
    {
        ShowBuilt();
        Events->LayoutSelectEvent->ButtonSelectEventClick();
        Choose(1, "100m");
        QCOMPARE(Events->LayoutSelectEvent->LabelEventSelected->text(), QString("100m"));
        // Vertical is a heading, not an event. Choosing it clears the label and also drops the
        // selection made in the running list, so a choice on one tab does not linger on another.
        Choose(2, "Vertical");
        QVERIFY(Events->LayoutSelectEvent->LabelEventSelected->text().isEmpty());
        QVERIFY(Events->LayoutSelectEvent->ListBox1->selectedItems().isEmpty());
        // Confirming without an event is allowed: the tab falls back to its placeholder text, and
        // neither the favourite star nor the manual bar is shown.
        Events->LayoutSelectEvent->ButtonConfirmEventSelectClick();
        QCOMPARE(Events->TabCustom->LabelSelectedEvent->text(), QString("Event"));
        QVERIFY(Events->TabCustom->LayoutFavouriteEvent->isHidden());
        QVERIFY(!Events->LayoutSelection->SelectionBarShown());
    }

    void selectorsFoldLetterCaseAndFeedTheManualBar()
    {
        QXData->currentSettings.allowManual = true;
        // With case folded, these six members give two genders and four age groups. U10 with M
        // occurs twice, once in small letters, and U10 with F once, which the counts below rely
        // on.
        for (const auto& [age, gender] : { std::pair { "U10", "M" }, { "u10", "m" }, { "U10", "F" },
                 { "14", "M" }, { "U12", "F" }, { "9", "m" } })
            AddMember(age, gender);
        ShowBuilt();
        Events->TabControl->setCurrentIndex(TEvents::TabCustomIndex);
        QCOMPARE(Events->TabCustom->findChildren<QWidget*>("SelectorSection").size(), 2);
        QStringList genders, ages;
        // True asks for the gender buttons and false for the age buttons. Ages that are numbers
        // come first, by value, so 9 stands before 14; U12 stays ahead of U10 although U10 was
        // added first.
        for (TSelectButton* button : Events->TabCustom->SelectorButtons(true))
            genders.append(button->Text());
        for (TSelectButton* button : Events->TabCustom->SelectorButtons(false))
            ages.append(button->Text());
        QCOMPARE(genders, QStringList({ "F", "M" }));
        // The exchange sort leaves names as the exchanges put them.
        QCOMPARE(ages, QStringList({ "9", "14", "U12", "U10" }));

        Events->LayoutSelectEvent->ButtonSelectEventClick();
        Choose(1, "100m");
        Events->LayoutSelectEvent->ButtonConfirmEventSelectClick();
        QVERIFY(Events->LayoutSelection->SelectionBarShown());
        QCOMPARE(Events->LayoutSelection->LabelSelectionCounts->text(),
            QString("Select Age/Gender to work with nominations"));
        // The indexes follow the orders checked above: gender 1 is M and age 3 is U10. Both U10/M
        // and u10/m members count, hence 2.
        QTest::mouseClick(Events->TabCustom->SelectorButtons(true).at(1), Qt::LeftButton);
        QTest::mouseClick(Events->TabCustom->SelectorButtons(false).at(3), Qt::LeftButton);
        QCOMPARE(Events->LayoutSelection->LabelAgeGender->text(), QString("U10M"));
        QCOMPARE(Events->LayoutSelection->LabelSelectionCounts->text(),
            QString("0 of 2 results recorded, 0 uploaded"));
        // Adds F to the selection instead of replacing M: the two boys' entries and the one U10/F
        // member make 3, where a replacement would give 1.
        QTest::mouseClick(Events->TabCustom->SelectorButtons(true).at(0), Qt::LeftButton);
        QCOMPARE(Events->LayoutSelection->LabelSelectionCounts->text(),
            QString("0 of 3 results recorded, 0 uploaded"));
    }

    void manualHighJumpEnteredTheOtherWayDoesNotOpen_data()
    {
        QTest::addColumn<bool>("simpleBefore");
        QTest::newRow("simple, then with attempts") << true;
        QTest::newRow("with attempts, then simple") << false;
    }
    // Members picked on the manual tab open a heat of their own: when its high jumps were entered the
    // other way, it is named and stays shut, as an event of the day does, instead of opening without them.
    void manualHighJumpEnteredTheOtherWayDoesNotOpen()
    {
        QFETCH(bool, simpleBefore);
        QXData->currentSettings.allowManual = true;
        AddMember("U10", "M");
        ShowBuilt();
        Events->TabControl->setCurrentIndex(TEvents::TabCustomIndex);
        Events->LayoutSelectEvent->ButtonSelectEventClick();
        Choose(2, "High Jump");
        Events->LayoutSelectEvent->ButtonConfirmEventSelectClick();
        QTest::mouseClick(Events->TabCustom->SelectorButtons(true).at(0), Qt::LeftButton);
        QTest::mouseClick(Events->TabCustom->SelectorButtons(false).at(0), Qt::LeftButton);

        // Built from the heat and division labels on the tab, so the result is stored under the
        // name the screen will look up when it opens this selection.
        const QString heat = Utilities->MakeHeatName(
            Events->TabCustom->LabelSelectedHeat->text(), Events->TabCustom->LabelSelectedDivision->text());
        QXData->currentSettings.simpleHJ = simpleBefore;
        auto result = std::make_shared<t_result>();
        result->memberGuid = QXData->memberList.At(0)->memberGuid;
        result->isSimpleHJ = simpleBefore;
        // Each way of entry gets a result that fits it: the simple one has a height, the one with
        // attempts only a status.
        result->SetStatus(simpleBefore ? QStringLiteral("OK") : QStringLiteral("No Jump"));
        if (simpleBefore)
            result->SetFieldResult(1, QStringLiteral("0.85"));
        TQXFile::ResultList results;
        results.Add(QStringLiteral("r-1"), result);
        QVERIFY(QXFile->SaveEventResults(QStringLiteral("High Jump"), heat, "U10", "M", &results));
        // From here the setting disagrees with the stored result, which is the condition that has
        // to keep the heat shut.
        QXData->currentSettings.simpleHJ = !simpleBefore;

        // Exactly one message is expected, and it must name the event with its age and gender; the
        // selection screen stays visible because nothing was opened.
        Events->ImageGroupedClick();
        QCOMPARE(fixture->prompts.messages.size(), 1);
        QVERIFY2(fixture->prompts.messages.front().contains(QStringLiteral("High Jump U10M")),
            qPrintable(fixture->prompts.messages.front()));
        QVERIFY(Events->isVisible());

        // Switched back, the heat opens the way it was entered.
        fixture->prompts.Clear();
        QXData->currentSettings.simpleHJ = simpleBefore;
        Events->ImageGroupedClick();
        QVERIFY(fixture->prompts.messages.isEmpty());
        // Opening a heat hides this screen, so its visibility tells whether the heat opened.
        QVERIFY(!Events->isVisible());
    }

    // The screen fits the caption while it is hidden and has no room; shown beside a chosen event, it is
    // fitted again to the room it is given, so its text can be read.
    void favouriteCaptionIsReadableOnceShown()
    {
        QXData->currentSettings.allowManual = true;
        ShowBuilt();
        Events->TabControl->setCurrentIndex(TEvents::TabCustomIndex);
        QLabel* caption = Events->TabCustom->LabelFavouriteEvent;
        // The size after the first build serves as the reference that the caption has to regain
        // once it has room.
        const qreal built = caption->font().pointSizeF();
        // Shown again with the caption still hidden and without room: the screen's show fits it.
        Events->hide();
        // Four pixels leave no space for the text, so the fit done while showing works from a
        // useless width.
        caption->resize(4, 4);
        QVERIFY(EventTestData::ShowQuiet());
        Events->LayoutSelectEvent->ButtonSelectEventClick();
        Choose(1, "100m");
        Events->LayoutSelectEvent->ButtonConfirmEventSelectClick();
        QVERIFY(QTest::qWaitFor([] { return Events->TabCustom->LayoutFavouriteEvent->isVisible(); }));
        // The refit may come some time after the layout becomes visible, so the size is polled,
        // for up to 20 seconds, instead of read once.
        QVERIFY(QTest::qWaitFor([caption, built] { return caption->font().pointSizeF() == built; }, 20000));
        // A restored size alone would not prove the text readable; it must also fit the width it
        // was given.
        QVERIFY(QFontMetrics(caption->font()).horizontalAdvance(caption->text()) <= caption->width());
    }

    void theKeyboardLiftsTheFocusedBoxByTheOverlap_data()
    {
        QTest::addColumn<bool>("emailBox");
        QTest::newRow("picker's search box") << false;
        QTest::newRow("support panel's e-mail box") << true;
    }
    void theKeyboardLiftsTheFocusedBoxByTheOverlap()
    {
        QFETCH(bool, emailBox);
        ShowBuilt();
        Events->activateWindow();
        // A widget can only hold keyboard focus in an active window, and the scrolling depends on
        // which box has focus.
        QVERIFY(QTest::qWaitForWindowActive(Events));
        QLineEdit* edit = Events->LayoutSelectEvent->EditFilterEvents;
        QScrollArea* box = Events->LayoutSelectEvent->VertScrollBoxSelectEvents;
        if (emailBox) {
            Events->ButtonBackupClick();
            // The panel runs a step of its own after opening; the test waits for it to end before
            // using the e-mail box.
            QVERIFY(QTest::qWaitFor([] { return !Events->SupportPanel->StepRunning(); }, 20000));
            edit = Events->SupportPanel->EditEmail;
            box = Events->SupportPanel->VertScrollBoxBackup;
        } else {
            Events->LayoutSelectEvent->ButtonSelectEventClick();
            Events->LayoutSelectEvent->TabControlEventSelect->setCurrentIndex(1);
        }
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        QScrollBar* bar = box->verticalScrollBar();
        QCOMPARE(bar->value(), 0);
        const int overlap = 12;
        // The bottom edge is mapped into the screen's coordinates, since the box lies inside a
        // scroll area and other layouts.
        const int editBottom = edit->mapTo(Events, QPoint(0, edit->height())).y();
        // The keyboard is reported in global coordinates. Its top lies 12 pixels above the bottom
        // of the box, so exactly 12 pixels are covered and the scroll bar should move from 0 to
        // 12.
        const QRect keyboard(
            Events->mapToGlobal(QPoint(0, editBottom - overlap)), QSize(Events->width(), 300));
        VirtualKeyboard::ReportShown(keyboard);
        QCOMPARE(Events->LayoutDisableSelectEvents->KeyboardBounds().top(), editBottom - overlap);
        QCOMPARE(bar->value(), overlap);
        // The cover is shown for the picker only; the support panel scrolls without it.
        QCOMPARE(Events->LayoutDisableSelectEvents->isHidden(), emailBox);
        if (!emailBox) {
            // A tap on the cover takes focus from the search box and gives it to the confirm
            // button.
            QTest::mouseClick(Events->LayoutDisableSelectEvents, Qt::LeftButton);
            QVERIFY(Events->LayoutSelectEvent->ButtonConfirmEventSelect->hasFocus());
        }

        // Hiding the keyboard undoes everything: the scroll returns to 0, the bounds become null
        // and the cover goes away.
        VirtualKeyboard::ReportHidden();
        QCOMPARE(bar->value(), 0);
        QVERIFY(Events->LayoutDisableSelectEvents->KeyboardBounds().isNull());
        QVERIFY(Events->LayoutDisableSelectEvents->isHidden());
    }

private:
    // Owned here and released in cleanup, so one fixture is gone before init creates the next.
    std::unique_ptr<FormsFixture> fixture;
};

QTEST_MAIN(EventPickerTest)
#include "tst_eventpicker.moc"
