#include "platform/Animation.h"
#include "results/HeightSelector.h"
#include "results/HeightsBar.h"
#include "results/RaceForm.h"
#include "tests/results/RaceScreenTestData.h"

#include <QCursor>
#include <QPushButton>
#include <QTabWidget>
#include <QVariantAnimation>
#include <QtTest>
#include <algorithm>
#include <functional>

using namespace RaceScreenTestData;

namespace {
TListBoxResults* At(int i)
{
    return Race->NominatedList()->At(i);
}

QPushButton* Button(const QString& text)
{
    for (QPushButton* button : Race->findChildren<QPushButton*>())
        if (button->isVisible() && button->text() == text)
            return button;
    return nullptr;
}

QPoint Centre(const QWidget* widget)
{
    return widget->mapTo(Race, widget->rect().center());
}

// Where a card's Result strip lies on the screen.
QPoint ResultStrip(const TListBoxResults* card)
{
    return card->mapTo(Race, QPoint(card->width() / 6, 95));
}

// Where a card's portrait lies, which opens and shuts it.
QPoint Portrait(const TListBoxResults* card)
{
    return card->mapTo(Race, QPoint(30, 30));
}

// A tap where the window system delivers it, at a place on the screen.
void Tap(QPoint at)
{
    // The offscreen platform's pointer does not follow the test's taps, as a real one follows the finger.
    QCursor::setPos(Race->mapToGlobal(at));
    QTest::mouseClick(Race->windowHandle(), Qt::LeftButton, {}, at);
}

// The tweens that run to an end (the keypad's glowing label pulses for as long as it is open).
bool AnyTween(const std::function<bool(const QVariantAnimation*)>& test)
{
    const QList<QVariantAnimation*> tweens = Race->findChildren<QVariantAnimation*>();
    return std::any_of(tweens.begin(), tweens.end(), [&](const QVariantAnimation* tween) {
        return tween->loopCount() > 0 && tween->state() == QAbstractAnimation::Running && test(tween);
    });
}

// The change has drawn its first step: until then what moves may still stand where it started.
bool UnderWay()
{
    return AnyTween([](const QVariantAnimation* tween) { return tween->currentTime() > 0; });
}

bool AtRest()
{
    return !AnyTween([](const QVariantAnimation*) { return true; });
}

// Runs `change` with no animation time, so that what it shows is at rest before the change under test.
void AtOnce(const std::function<void()>& change)
{
    Animation::SetScale(0);
    change();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    Animation::SetScale(1);
}

QTabWidget* Tabs()
{
    return Race->findChild<QTabWidget*>();
}

// The first height of a high jump chosen on the selector.
void ChooseFirstHeight()
{
    HeightSelector* selector = Race->HeightSelectorWidget();
    selector->LayoutTrackBarMouseDown(selector->Scale().YOfValue(1.20));
    selector->LayoutTrackBarMouseUp();
    selector->ButtonConfirmClick();
}

// One animated change of the results screen, opened for `event`: `start` brings it to rest where it begins
// and sets it going at its real speed, `input` is the official's tap while it runs, aimed at where things
// come to rest, and `reached` tells that the tap did what it was meant for once everything is at rest.
struct AimedInput {
    QString event;
    std::function<void()> start;
    std::function<void()> input;
    std::function<bool()> reached;
};

// Where the test aims, measured at rest before the change starts.
QPoint aim;

bool EditingCard(int i)
{
    return Race->KeypadOpen() && Race->EditRow() == At(i);
}

bool AllExpanded()
{
    for (int i = 0; i < Race->NominatedList()->Count(); ++i)
        if (At(i)->height() != TListBoxResults::ExpandedHeight)
            return false;
    return true;
}

// The first card tapped open or shut, then the next card's Result strip where the first card's turn leaves
// it.
AimedInput NextCardWhileTheFirstTurns(bool opening)
{
    return { "100m",
        [opening] {
            AtOnce([opening] { At(0)->SetExpanded(opening, false); });
            aim = ResultStrip(At(1));
            AtOnce([opening] { At(0)->SetExpanded(!opening, false); });
            Tap(Portrait(At(0)));
        },
        [] { Tap(aim); }, [] { return EditingCard(1); } };
}

const QMap<QString, AimedInput>& Inputs()
{
    static const QMap<QString, AimedInput> inputs {
        { "page sliding after Next: Next again",
            { "100m",
                [] {
                    AtOnce([] { Race->OpenKeypad(At(0), 1); });
                    aim = Centre(Button(QStringLiteral("Next")));
                    Tap(aim);
                },
                [] { Tap(aim); }, [] { return EditingCard(2); } } },
        { "page sliding after Next: Prev",
            { "100m",
                [] {
                    AtOnce([] { Race->OpenKeypad(At(1), 1); });
                    aim = Centre(Button(QStringLiteral("Prev")));
                    Tap(Centre(Button(QStringLiteral("Next"))));
                },
                [] { Tap(aim); }, [] { return EditingCard(1); } } },
        { "expand bar growing: Expand all",
            { "100m",
                [] {
                    aim = Centre(Button(QStringLiteral("Expand all")));
                    AtOnce([] { Tabs()->setCurrentIndex(1); });
                    Tabs()->setCurrentIndex(0);
                },
                [] { Tap(aim); }, AllExpanded } },
        { "card opening: the next card's Result strip", NextCardWhileTheFirstTurns(true) },
        { "card shutting: the next card's Result strip", NextCardWhileTheFirstTurns(false) },
        { "heights bar growing in: a card's portrait",
            { "High Jump",
                [] {
                    AtOnce(ChooseFirstHeight);
                    aim = Portrait(At(1));
                    // The bar grows in again at the next placing.
                    AtOnce([] { Race->HeightsBarWidget()->Collapse(); });
                    At(0)->State().AttemptClick(0);
                },
                [] { Tap(aim); },
                [] {
                    return At(1)->height() == TListBoxResults::ExpandedHeight
                        && At(0)->height() == TListBoxResults::CollapsedHeight
                        && At(2)->height() == TListBoxResults::CollapsedHeight;
                } } },
    };
    return inputs;
}
} // namespace

// Taps while the results screen slides, grows or shuts something, at the animations' real speed.
class RaceAnimationsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FormsFixture> forms;

private Q_SLOTS:
    void init() { forms = SignedInScreen(); }
    void cleanup()
    {
        Race->close();
        Animation::SetScale(0);
        forms.reset();
    }

    // A tap while the page slides or a bar or card grows or shuts goes to what the official aimed at: the
    // control where it comes to rest, and it is never dropped.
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
        QVERIFY(OpenForMembers(AddMembers({ "12F", "12F", "12F", "12F" }), aimed.event));
        QVERIFY(Race->windowHandle());
        aimed.start();
        QVERIFY(QTest::qWaitFor(UnderWay, 5000));
        aimed.input();
        QVERIFY(QTest::qWaitFor(AtRest, 20000));
        QVERIFY(aimed.reached());
    }
};

QTEST_MAIN(RaceAnimationsTest)
#include "tst_raceanimations.moc"
