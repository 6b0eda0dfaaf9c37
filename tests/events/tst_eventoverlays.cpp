#include "app/Forms.h"
#include "events/ChangeDatePanel.h"
#include "events/EventMenu.h"
#include "events/EventPicker.h"
#include "events/EventSummary.h"
#include "events/GroupedView.h"
#include "events/ListBoxEvents.h"
#include "events/ManualNominationsPanel.h"
#include "events/ManualSelection.h"
#include "events/SelectionBar.h"
#include "platform/Animation.h"
#include "platform/Clock.h"
#include "tests/events/EventTestData.h"
#include "tests/support/EventsTestSupport.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/FormsFixture.h"
#include "widgets/FloatAnimation.h"

#include <QCheckBox>
#include <QCursor>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVariantAnimation>
#include <QtTest>
#include <algorithm>
#include <functional>

namespace {
void SignIn()
{
    QXData->currentSettings.current_centre = QStringLiteral("Centre");
    QXData->currentSettings.current_user = QStringLiteral("official");
    QXData->currentSettings.current_date = Clock::Now();
}

void ShowBuilt()
{
    SignIn();
    QVERIFY(EventTestData::ShowQuiet());
}

QString NominationFile(const QString& name)
{
    return QXFile->GetNominationsFolder() + name + QStringLiteral(".dat");
}

void WriteNominations(const QStringList& names)
{
    for (const QString& name : names)
        QVERIFY(FileTestSupport::WriteBytes(NominationFile(name), QByteArray("nomination\r\n")));
}

QStringList Rows()
{
    QStringList names;
    for (int i = 0; i < Events->LayoutManualNominations->ListViewNominations->count(); ++i)
        names.append(Events->LayoutManualNominations->ListViewNominations
                         ->itemWidget(Events->LayoutManualNominations->ListViewNominations->item(i))
                         ->findChild<QLabel*>("AG")
                         ->text());
    return names;
}

void TapTrash(int row)
{
    QWidget* widget = Events->LayoutManualNominations->ListViewNominations->itemWidget(
        Events->LayoutManualNominations->ListViewNominations->item(row));
    QTest::mouseClick(widget->findChild<QPushButton*>("Delete"), Qt::LeftButton);
}

// The events screen on a tab, with a placed result in its one event and a nomination file for the day, its
// downloads left to the test.
void ShowWithAnEvent(int tab)
{
    SignIn();
    // Leaving a summary would bring the feedback form up over the screen.
    QXData->currentSettings.last_feedback_date = Clock::Now();
    QXData->currentSettings.allowManual = true;
    QXData->eventList.Add(EventsTestSupport::EventType(QStringLiteral("100m"), QStringLiteral("running")));
    auto member = std::make_shared<t_member_data>();
    member->memberGuid = QStringLiteral("m-1");
    QXData->memberList.Add(member);
    const auto event = EventTestData::AddEvent(QStringLiteral("ev-1"), "100m", "Heat", "U10", "M");
    EventTestData::SaveResults(*event, { EventTestData::Placed("m-1", 1, "00:14.00") });
    WriteNominations({ "U10M" });
    QVERIFY(EventTestData::ShowQuiet(480, EventTestData::Downloads::Stopped));
    Events->RebuildViews();
    Events->TabControl->setCurrentIndex(tab);
}

TListBoxEvents* Item()
{
    return qobject_cast<TListBoxEvents*>(Events->ListBox->itemWidget(Events->ListBox->item(0)));
}

void TapCell()
{
    QTest::mouseClick(Events->LayoutGrouped->findChild<GroupedCell*>(), Qt::LeftButton);
}

// Where the selection bar's Summary button lies once the bar has grown.
QPoint summaryButtonAtRest;

// Where a control lies in a layer that comes to rest at the screen's corner, or in a panel.
QPoint AtRest(const QWidget* control, const QWidget* layer)
{
    return control->mapTo(layer, control->rect().center());
}

// Where a panel centred in its layer comes to rest, in the screen.
QPoint Centred(const QWidget* panel)
{
    const QWidget* layer = panel->parentWidget();
    return layer->mapTo(
        Events, QPoint((layer->width() - panel->width()) / 2, (layer->height() - panel->height()) / 2));
}

bool AnyTween(const std::function<bool(const QVariantAnimation*)>& test)
{
    const QList<QVariantAnimation*> tweens = Events->findChildren<QVariantAnimation*>();
    return std::any_of(tweens.begin(), tweens.end(), test);
}

bool Running(const QVariantAnimation* tween)
{
    return tween->state() == QAbstractAnimation::Running;
}

// The change has drawn its first step: until then what moves may still stand where it started.
bool UnderWay()
{
    return AnyTween(
        [](const QVariantAnimation* tween) { return Running(tween) && tween->currentTime() > 0; });
}

bool AtRestEverywhere()
{
    return !AnyTween(Running);
}

bool DrawerOpen()
{
    return Events->LayoutMenuPage->isVisible() && Events->LayoutMenuPage->LayoutMenu->x() == 0;
}

// Runs `open` with no animation time, so that what it shows is at rest before the change under test.
void AtOnce(const std::function<void()>& open)
{
    Animation::SetScale(0);
    open();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    Animation::SetScale(1);
}

// A tap aimed at where a control will lie when the change has ended.
void Tap(QPoint at)
{
    // The offscreen platform's pointer does not follow the test's taps, as a real one follows the finger:
    // hiding the page under the tap makes the window tell the pointer's own place to the press under way.
    QCursor::setPos(Events->mapToGlobal(at));
    QTest::mouseClick(Events->windowHandle(), Qt::LeftButton, {}, at);
}

void BackKey()
{
    QTest::keyClick(Events->windowHandle(), Qt::Key_Back);
}

// One animated change of the screen: `start` begins it at its real speed, `input` is the official's tap or
// key while it runs, `reached` tells that the input did what it was meant for once everything has come to
// rest.
struct AimedInput {
    int tab;
    std::function<void()> start;
    std::function<void()> input;
    std::function<bool()> reached;
};

// `open` shown at rest, then `close` at its real speed: the tap is aimed at the page's menu button behind.
AimedInput MenuButtonWhileClosing(std::function<void()> open, std::function<void()> close)
{
    return { TEvents::TabEventOrderIndex,
        [open = std::move(open), close = std::move(close)] {
            AtOnce(open);
            close();
        },
        [] { Tap(AtRest(Events->ButtonMenu, Events->LayoutPage)); }, DrawerOpen };
}

const QMap<QString, AimedInput>& Inputs()
{
    static const QMap<QString, AimedInput> inputs {
        { "selection bar growing: Summary",
            { TEvents::TabGroupedIndex,
                [] {
                    AtOnce(TapCell);
                    summaryButtonAtRest = AtRest(Events->LayoutSelection->ButtonSummary, Events);
                    AtOnce(TapCell);
                    TapCell();
                },
                [] { Tap(summaryButtonAtRest); }, [] { return Events->LayoutSummary->SummaryShown(); } } },
        { "summary sliding in: Back",
            { TEvents::TabEventOrderIndex, [] { Events->ShowItemSummary(Item()); },
                [] { Tap(AtRest(Events->LayoutSummary->ButtonBack, Events->LayoutSummary)); },
                [] {
                    return !Events->LayoutSummary->SummaryShown() && Events->LayoutSummary->isHidden();
                } } },
        { "summary sliding in: the event sliding away is not opened",
            { TEvents::TabEventOrderIndex, [] { Events->ShowItemSummary(Item()); },
                [] { Tap(AtRest(Item(), Events->LayoutPage) - QPoint(Item()->width() / 2 - 10, 0)); },
                [] {
                    return Events->LayoutSummary->SummaryShown()
                        && Events->LayoutSummary->geometry() == Events->rect()
                        && !Events->Startup().pendingRequests.openRacePending;
                } } },
        { "summary sliding out: an event of the page",
            { TEvents::TabEventOrderIndex,
                [] {
                    AtOnce([] { Events->ShowItemSummary(Item()); });
                    Events->LayoutSummary->ButtonBackClick();
                },
                [] { Tap(AtRest(Item(), Events->LayoutPage) - QPoint(Item()->width() / 2 - 10, 0)); },
                [] { return Events->Startup().pendingRequests.openRacePending; } } },
        { "summary sliding in: the Back key",
            { TEvents::TabEventOrderIndex, [] { Events->ShowItemSummary(Item()); }, BackKey,
                [] {
                    return !Events->LayoutSummary->SummaryShown() && Events->LayoutSummary->isHidden();
                } } },
        { "picker sliding in: the Back key",
            { TEvents::TabCustomIndex, [] { Events->LayoutSelectEvent->ButtonSelectEventClick(); }, BackKey,
                [] {
                    return !Events->LayoutSelectEvent->SelectEventShown()
                        && Events->LayoutSelectEvent->isHidden();
                } } },
        { "drawer sliding in: the Back key",
            { TEvents::TabEventOrderIndex, [] { Events->LayoutMenuPage->ShowMenu(); }, BackKey,
                [] { return Events->LayoutMenuPage->isHidden(); } } },
        { "favourite star fading out: the star again",
            { TEvents::TabCustomIndex,
                [] {
                    AtOnce([] {
                        Events->LayoutSelectEvent->LabelEventSelected->setText(QStringLiteral("100m"));
                        Events->LayoutSelectEvent->ButtonConfirmEventSelectClick();
                        Events->TabCustom->ImageFavouriteClick();
                    });
                    Events->TabCustom->ImageFavouriteClick();
                },
                [] { Tap(AtRest(Events->TabCustom->ImageIsFavourite, Events)); },
                [] {
                    return Events->TabCustom->ImageIsFavourite->isVisible()
                        && QXData->favouriteEventList.Find(QStringLiteral("100m"));
                } } },
        { "picker sliding in: Cancel",
            { TEvents::TabCustomIndex, [] { Events->LayoutSelectEvent->ButtonSelectEventClick(); },
                [] {
                    Tap(AtRest(
                        Events->LayoutSelectEvent->ButtonCancelEventSelect, Events->LayoutSelectEvent));
                },
                [] {
                    return !Events->LayoutSelectEvent->SelectEventShown()
                        && Events->LayoutSelectEvent->isHidden();
                } } },
        { "picker sliding out: the event heading",
            { TEvents::TabCustomIndex,
                [] {
                    AtOnce([] { Events->LayoutSelectEvent->ButtonSelectEventClick(); });
                    Events->LayoutSelectEvent->ButtonCancelEventSelectClick();
                },
                [] { Tap(AtRest(Events->TabCustom->LabelSelectedEvent, Events->LayoutPage)); },
                [] {
                    return Events->LayoutSelectEvent->SelectEventShown()
                        && Events->LayoutSelectEvent->isVisible();
                } } },
        { "drawer sliding out: the menu button",
            MenuButtonWhileClosing(
                [] { Events->LayoutMenuPage->ShowMenu(); }, [] { Events->LayoutMenuPage->HideMenu(); }) },
        { "date panel dropping in: Cancel",
            { TEvents::TabEventOrderIndex, [] { Events->LayoutChangeDate->ShowChangeDate(); },
                [] {
                    Tap(Centred(Events->LayoutChangeDate->LayoutChangeDateCenter)
                        + AtRest(Events->LayoutChangeDate->LayoutDateCancel,
                            Events->LayoutChangeDate->LayoutChangeDateCenter));
                },
                [] { return Events->LayoutChangeDate->isHidden(); } } },
        { "date panel fading out: the menu button",
            MenuButtonWhileClosing([] { Events->LayoutChangeDate->ShowChangeDate(); },
                [] { Events->LayoutChangeDate->ButtonCancelClick(); }) },
        { "nominations dropping in: close",
            { TEvents::TabEventOrderIndex, [] { Events->LayoutManualNominations->ShowManualNominations(); },
                [] {
                    Tap(Centred(Events->LayoutManualNominations->LayoutSubManualNominations)
                        + AtRest(Events->LayoutManualNominations->LayoutManualNominationsClose,
                            Events->LayoutManualNominations->LayoutSubManualNominations));
                },
                [] { return Events->LayoutManualNominations->isHidden(); } } },
        { "nominations fading out: the menu button",
            MenuButtonWhileClosing([] { Events->LayoutManualNominations->ShowManualNominations(); },
                [] { Events->LayoutManualNominations->LayoutManualNominationsCloseClick(); }) },
        { "progress fading out: the menu button",
            MenuButtonWhileClosing([] { Events->ShowProgress(); }, [] { Events->HideProgress(); }) },
    };
    return inputs;
}
} // namespace

class EventOverlaysTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { fixture = std::make_unique<FormsFixture>(); }
    void cleanup()
    {
        Animation::SetScale(0);
        fixture.reset();
    }

    // A tap while the drawer slides in goes where it was aimed: at a box of the drawer where it comes to
    // rest, or beside the drawer, which closes it.
    void aTapWhileTheDrawerSlidesInGoesWhereItWasAimed_data()
    {
        QTest::addColumn<bool>("onTheBox");
        QTest::newRow("a box of the drawer") << true;
        QTest::newRow("beside the drawer") << false;
    }
    void aTapWhileTheDrawerSlidesInGoesWhereItWasAimed()
    {
        QFETCH(bool, onTheBox);
        ShowBuilt();
        QCheckBox* box = Events->LayoutMenuPage->CheckBoxAutoUpload;
        const bool before = box->isChecked();
        Animation::SetScale(1);
        Events->LayoutMenuPage->ShowMenu();
        QVERIFY(Events->LayoutMenuPage->LayoutMenu->x() < 0);
        // The drawer comes to rest at the page's left edge, so its own coordinates are the page's there.
        const QPoint inPage = onTheBox ? box->mapTo(Events->LayoutMenuPage->LayoutMenu, box->rect().center())
                                       : QPoint(Events->LayoutMenuPage->width() - 20, 400);
        QTest::mouseClick(
            Events->windowHandle(), Qt::LeftButton, {}, Events->LayoutMenuPage->mapTo(Events, inPage));
        if (onTheBox) {
            QCOMPARE(box->isChecked(), !before);
            QCOMPARE(Events->LayoutMenuPage->LayoutMenu->x(), 0);
            QVERIFY(Events->LayoutMenuPage->isVisible());
        } else {
            QVERIFY(QTest::qWaitFor([] { return Events->LayoutMenuPage->isHidden(); }, 20000));
            QCOMPARE(box->isChecked(), before);
        }
    }

    // A tap or key while a page slides or an overlay drops or fades goes to what the official aimed at: the
    // control where it comes to rest, never what is sliding or fading away under the finger.
    void anInputDuringAnAnimatedChangeGoesWhereItWasAimed_data()
    {
        QTest::addColumn<QString>("change");
        for (const QString& name : Inputs().keys())
            QTest::newRow(qPrintable(name)) << name;
    }
    void anInputDuringAnAnimatedChangeGoesWhereItWasAimed()
    {
        QFETCH(QString, change);
        const AimedInput& aimed = Inputs()[change];
        ShowWithAnEvent(aimed.tab);
        Animation::SetScale(1);
        aimed.start();
        QVERIFY(QTest::qWaitFor(UnderWay, 5000));
        aimed.input();
        QVERIFY(QTest::qWaitFor(AtRestEverywhere, 20000));
        QVERIFY(aimed.reached());
    }

    void nominationsOverlayListsAndDeletesTheDaysFiles()
    {
        ShowBuilt();
        WriteNominations({ "U10M", "U11F" });
        Events->ShowManualNominationsButton(true);
        Events->ButtonManualNominationsClick();
        QVERIFY(!Events->LayoutManualNominations->isHidden());
        QCOMPARE(Rows(), QStringList({ "U10M", "U11F" }));
        QCOMPARE(Events->LayoutManualNominations->LayoutSubManualNominations->size(), QSize(350, 500));

        TapTrash(0);
        QVERIFY(!QFile::exists(NominationFile("U10M")));
        QCOMPARE(Rows(), QStringList({ "U11F" }));
        Events->LayoutManualNominations->LayoutManualNominationsCloseClick();
        QVERIFY(Events->LayoutManualNominations->isHidden());
        QVERIFY(!Events->LayoutMenuPage->ButtonManualNominations->isHidden());

        Events->ButtonManualNominationsClick();
        TapTrash(0);
        QVERIFY(Rows().isEmpty());
        Events->LayoutManualNominations->LayoutManualNominationsCloseClick();
        QVERIFY(Events->LayoutMenuPage->ButtonManualNominations->isHidden());
        // With no file left, the overlay does not open.
        Events->ButtonManualNominationsClick();
        QVERIFY(Events->LayoutManualNominations->isHidden());
    }

    void aFileRemovedBeforeTheTapLeavesItsRow()
    {
        ShowBuilt();
        WriteNominations({ "U10M", "U11F" });
        Events->ButtonManualNominationsClick();
        QVERIFY(QFile::remove(NominationFile("U11F")));
        TapTrash(1);
        QCOMPARE(Rows(), QStringList({ "U10M", "U11F" }));
        QVERIFY(QFile::exists(NominationFile("U10M")));
        QVERIFY(fixture->prompts.messages.isEmpty());
    }

    // The trash icon tapped again during its row's shrink, the overlay closed or opened anew meanwhile:
    // each tapped row goes once with its file, and the list keeps every other row.
    void aRowShrinkingAwayIsDeletedOnce_data()
    {
        QTest::addColumn<QString>("during");
        QTest::addColumn<QStringList>("rowsAfter");
        QTest::newRow("second tap") << "tap" << QStringList { "U11F", "U12M" };
        QTest::newRow("overlay reopened") << "reopen" << QStringList { "U11F", "U12M" };
        QTest::newRow("overlay closed") << "close" << QStringList { "U11F", "U12M" };
        QTest::newRow("next row tapped") << "next" << QStringList { "U12M" };
    }
    void aRowShrinkingAwayIsDeletedOnce()
    {
        QFETCH(QString, during);
        QFETCH(QStringList, rowsAfter);
        ShowBuilt();
        WriteNominations({ "U10M", "U11F", "U12M" });
        Events->ButtonManualNominationsClick();
        Animation::SetScale(1);
        TapTrash(0);
        auto shrinking = [] {
            const auto animations
                = Events->LayoutManualNominations->ListViewNominations->findChildren<FloatAnimation*>();
            return std::any_of(animations.begin(), animations.end(), [](auto* a) { return a->IsRunning(); });
        };
        QVERIFY(shrinking());
        if (during == QLatin1String("tap")) {
            TapTrash(0);
        } else if (during == QLatin1String("reopen")) {
            Events->ButtonManualNominationsClick();
        } else if (during == QLatin1String("close")) {
            Events->LayoutManualNominations->LayoutManualNominationsCloseClick();
        } else {
            TapTrash(1);
            TapTrash(0);
        }
        QVERIFY(QTest::qWaitFor([&] { return !shrinking(); }, 20000));
        Animation::SetScale(0);
        QCOMPARE(Rows(), rowsAfter);
        for (const char* name : { "U10M", "U11F", "U12M" })
            QCOMPARE(QFile::exists(NominationFile(name)), rowsAfter.contains(QLatin1String(name)));
        QVERIFY(fixture->prompts.messages.isEmpty());
    }

    void thePanelFitsASmallWindow()
    {
        ShowBuilt();
        WriteNominations({ "U10M" });
        Events->ButtonManualNominationsClick();
        Events->resize(300, 450);
        QCOMPARE(Events->LayoutManualNominations->LayoutSubManualNominations->size(), QSize(250, 350));
        Events->resize(480, 800);
        QCOMPARE(Events->LayoutManualNominations->LayoutSubManualNominations->size(), QSize(350, 500));
    }

    void aCollapsedBarComesBackOnTheSecondTick()
    {
        ShowBuilt();
        Events->LayoutSelection->ShowSelectionBar();
        QVERIFY(Events->LayoutSelection->SelectionBarShown());
        QVERIFY(Events->LayoutSelection->height() > 1);
        // An animation cut short leaves the bar collapsed although it should be shown.
        Events->LayoutSelection->setFixedHeight(1);
        Events->TimerMakeSureSummaryIsVisible->stop();
        const auto tick
            = [] { QVERIFY(QMetaObject::invokeMethod(Events->TimerMakeSureSummaryIsVisible, "timeout")); };
        tick();
        QCOMPARE(Events->LayoutSelection->height(), 1);
        tick();
        QVERIFY(Events->LayoutSelection->height() > 1);
        // A bar that is meant to be hidden stays collapsed.
        Events->LayoutSelection->HideSelectionBar();
        tick();
        tick();
        QVERIFY(Events->LayoutSelection->isHidden());
    }

    void theLogsButtonShowsTodaysLog()
    {
        ShowBuilt();
        Events->LayoutMenuPage->ButtonLogsClick();
        QVERIFY(QXLog->isVisible());
        QXLog->hide();
    }

private:
    std::unique_ptr<FormsFixture> fixture;
};

QTEST_MAIN(EventOverlaysTest)
#include "tst_eventoverlays.moc"
