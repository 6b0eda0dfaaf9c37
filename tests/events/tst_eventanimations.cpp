#include "app/Forms.h"
#include "events/DownloadScheduler.h"
#include "events/GroupedView.h"
#include "events/ListBoxEvents.h"
#include "platform/Animation.h"
#include "platform/Clock.h"
#include "tests/events/EventTestData.h"
#include "tests/support/EventsTestSupport.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/FormsFixture.h"

#include <QCursor>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QVariantAnimation>
#include <QtTest>
#include <algorithm>
#include <functional>

namespace {
// The events screen on a tab, with a placed result in its one event and a nomination file for the day.
void ShowBuilt(int tab)
{
    QXData->currentSettings.current_centre = QStringLiteral("Centre");
    QXData->currentSettings.current_user = QStringLiteral("official");
    QXData->currentSettings.current_date = Clock::Now();
    // Leaving a summary would bring the feedback form up over the screen.
    QXData->currentSettings.last_feedback_date = Clock::Now();
    QXData->currentSettings.allowManual = true;
    QXData->eventList.Add(EventsTestSupport::EventType(QStringLiteral("100m"), QStringLiteral("running")));
    auto member = std::make_shared<t_member_data>();
    member->memberGuid = QStringLiteral("m-1");
    QXData->memberList.Add(member);
    const auto event = EventTestData::AddEvent(QStringLiteral("ev-1"), "100m", "Heat", "U10", "M");
    EventTestData::SaveResults(*event, { EventTestData::Placed("m-1", 1, "00:14.00") });
    QVERIFY(FileTestSupport::WriteBytes(
        QXFile->GetNominationsFolder() + QStringLiteral("U10M.dat"), QByteArray("nomination\r\n")));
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

// Where a control of a layer lies, in the screen, once the layer has come to rest at `rest`.
QPoint AtRest(const QWidget* control, const QWidget* layer, QPoint rest = {})
{
    return rest + control->mapTo(layer, control->rect().center());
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
    return Events->LayoutMenuPage->isVisible() && Events->LayoutMenu->x() == 0;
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
    // The offscreen platform's pointer stays where it was; a page hidden under a real finger or mouse makes
    // the window look for what is under the pointer now, so it is brought to the tap first.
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

const QMap<QString, AimedInput>& Inputs()
{
    static const QMap<QString, AimedInput> inputs {
        { "selection bar growing: Summary",
            { TEvents::TabGroupedIndex,
                [] {
                    AtOnce(TapCell);
                    summaryButtonAtRest = AtRest(Events->ButtonSummary, Events);
                    AtOnce(TapCell);
                    TapCell();
                },
                [] { Tap(summaryButtonAtRest); }, [] { return Events->SummaryShown(); } } },
        { "summary sliding in: Back",
            { TEvents::TabEventOrderIndex, [] { Events->ShowItemSummary(Item()); },
                [] { Tap(AtRest(Events->ButtonBack, Events->LayoutSummary)); },
                [] { return !Events->SummaryShown() && Events->LayoutSummary->isHidden(); } } },
        { "summary sliding in: the event sliding away is not opened",
            { TEvents::TabEventOrderIndex, [] { Events->ShowItemSummary(Item()); },
                [] { Tap(AtRest(Item(), Events->LayoutPage) - QPoint(Item()->width() / 2 - 10, 0)); },
                [] {
                    return Events->SummaryShown() && Events->LayoutSummary->geometry() == Events->rect()
                        && !Events->Startup().pendingRequests.openRacePending;
                } } },
        { "summary sliding out: an event of the page",
            { TEvents::TabEventOrderIndex,
                [] {
                    AtOnce([] { Events->ShowItemSummary(Item()); });
                    Events->ButtonBackClick();
                },
                [] { Tap(AtRest(Item(), Events->LayoutPage) - QPoint(Item()->width() / 2 - 10, 0)); },
                [] { return Events->Startup().pendingRequests.openRacePending; } } },
        { "summary sliding in: the Back key",
            { TEvents::TabEventOrderIndex, [] { Events->ShowItemSummary(Item()); }, BackKey,
                [] { return !Events->SummaryShown() && Events->LayoutSummary->isHidden(); } } },
        { "picker sliding in: the Back key",
            { TEvents::TabCustomIndex, [] { Events->ButtonSelectEventClick(); }, BackKey,
                [] { return !Events->SelectEventShown() && Events->LayoutSelectEvent->isHidden(); } } },
        { "drawer sliding in: the Back key",
            { TEvents::TabEventOrderIndex, [] { Events->ShowMenu(); }, BackKey,
                [] { return Events->LayoutMenuPage->isHidden(); } } },
        { "favourite star fading out: the star again",
            { TEvents::TabCustomIndex,
                [] {
                    AtOnce([] {
                        Events->LabelEventSelected->setText(QStringLiteral("100m"));
                        Events->ButtonConfirmEventSelectClick();
                        Events->ImageFavouriteClick();
                    });
                    Events->ImageFavouriteClick();
                },
                [] { Tap(AtRest(Events->ImageIsFavourite, Events)); },
                [] {
                    return Events->ImageIsFavourite->isVisible()
                        && QXData->favouriteEventList.Find(QStringLiteral("100m"));
                } } },
        { "picker sliding in: Cancel",
            { TEvents::TabCustomIndex, [] { Events->ButtonSelectEventClick(); },
                [] { Tap(AtRest(Events->ButtonCancelEventSelect, Events->LayoutSelectEvent)); },
                [] { return !Events->SelectEventShown() && Events->LayoutSelectEvent->isHidden(); } } },
        { "picker sliding out: the event heading",
            { TEvents::TabCustomIndex,
                [] {
                    AtOnce([] { Events->ButtonSelectEventClick(); });
                    Events->ButtonCancelEventSelectClick();
                },
                [] { Tap(AtRest(Events->LabelSelectedEvent, Events->LayoutPage)); },
                [] { return Events->SelectEventShown() && Events->LayoutSelectEvent->isVisible(); } } },
        { "drawer sliding out: the menu button",
            { TEvents::TabEventOrderIndex,
                [] {
                    AtOnce([] { Events->ShowMenu(); });
                    Events->HideMenu();
                },
                [] { Tap(AtRest(Events->ButtonMenu, Events->LayoutPage)); }, DrawerOpen } },
        { "date panel dropping in: Cancel",
            { TEvents::TabEventOrderIndex, [] { Events->ShowChangeDate(); },
                [] {
                    Tap(Centred(Events->LayoutChangeDateCenter)
                        + AtRest(Events->LayoutDateCancel, Events->LayoutChangeDateCenter));
                },
                [] { return Events->LayoutChangeDate->isHidden(); } } },
        { "date panel fading out: the menu button",
            { TEvents::TabEventOrderIndex,
                [] {
                    AtOnce([] { Events->ShowChangeDate(); });
                    Events->ButtonCancelClick();
                },
                [] { Tap(AtRest(Events->ButtonMenu, Events->LayoutPage)); }, DrawerOpen } },
        { "nominations dropping in: close",
            { TEvents::TabEventOrderIndex, [] { Events->ShowManualNominations(); },
                [] {
                    Tap(Centred(Events->LayoutSubManualNominations)
                        + AtRest(Events->LayoutManualNominationsClose, Events->LayoutSubManualNominations));
                },
                [] { return Events->LayoutManualNominations->isHidden(); } } },
        { "nominations fading out: the menu button",
            { TEvents::TabEventOrderIndex,
                [] {
                    AtOnce([] { Events->ShowManualNominations(); });
                    Events->LayoutManualNominationsCloseClick();
                },
                [] { Tap(AtRest(Events->ButtonMenu, Events->LayoutPage)); }, DrawerOpen } },
        { "progress fading out: the menu button",
            { TEvents::TabEventOrderIndex,
                [] {
                    AtOnce([] { Events->ShowProgress(); });
                    Events->HideProgress();
                },
                [] { Tap(AtRest(Events->ButtonMenu, Events->LayoutPage)); }, DrawerOpen } },
    };
    return inputs;
}
} // namespace

class EventAnimationsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { fixture = std::make_unique<FormsFixture>(); }
    void cleanup()
    {
        Animation::SetScale(0);
        fixture.reset();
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
        ShowBuilt(aimed.tab);
        Animation::SetScale(1);
        aimed.start();
        QVERIFY(QTest::qWaitFor(UnderWay, 5000));
        aimed.input();
        QVERIFY(QTest::qWaitFor(AtRestEverywhere, 20000));
        QVERIFY(aimed.reached());
    }

private:
    std::unique_ptr<FormsFixture> fixture;
};

QTEST_MAIN(EventAnimationsTest)
#include "tst_eventanimations.moc"
