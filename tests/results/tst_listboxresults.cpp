/*
 * Drives result cards as an official would, by taps at the places the card itself reports, and
 * checks the card's picture, its state and what reaches the host. init() builds the fixture, the
 * events and member, a screen and a list on it; Card() then adds a card tied to the shared
 * RecordingHost, which notes keypad requests and placings. High jump attempts go through the codes
 * 0 open, 1 cleared, 2 cross and 3 pass, one step per tap, and back to 0. Tests that watch
 * movement set the animation scale to 1 and back to 0 when done.
 */
#include "platform/Animation.h"
#include "results/CardList.h"
#include "results/ListBoxResults.h"
#include "tests/results/CardTestData.h"
#include "tests/support/AttemptMarks.h"
#include "tests/support/FormsFixture.h"

#include <QHBoxLayout>
#include <QtTest>

using namespace CardTestData;

namespace {
// Draws nothing and counts its paint events, so a test can tell whether something elsewhere on the
// screen made it repaint.
class PaintCounter : public QWidget {
public:
    using QWidget::QWidget;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};
} // namespace

class ListBoxResultsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FormsFixture> forms;
    std::unique_ptr<QWidget> screen;
    // Belongs to screen and goes with it; each init() sets it anew.
    CardList* list = nullptr;
    // Cards keep its address, so it is a member that lives through the whole test, and init() only
    // replaces its contents.
    RecordingHost host;

    // Makes a card and attaches it, which gives it its height, stripe and visibility. The tests
    // that attach by hand do so to change the entrant or the state first.
    TListBoxResults* Card(const QString& event, const t_result* stored = nullptr)
    {
        auto* card = new TListBoxResults(list, Entrant(event), stored, &host);
        card->SetChevronBitmap(Utilities->ChevronUp);
        card->AttachToList(list);
        return card;
    }

    static void Click(TListBoxResults* card, const QRectF& rect)
    {
        // An area the card does not offer is empty. The check then fails the test but returns from
        // this helper only; the caller runs on.
        QVERIFY(!rect.isEmpty());
        QTest::mouseClick(card, Qt::LeftButton, {}, rect.center().toPoint());
    }

    // A high jumper who cleared 1.20 at the first attempt, with 1.30 next.
    static std::unique_ptr<t_result> ClearedThenHeight()
    {
        auto stored = std::make_unique<t_result>();
        stored->memberGuid = MemberGuid;
        stored->heattype = QStringLiteral("Final");
        stored->SetHjHeight(0, QStringLiteral("1.20"));
        // Height 0, attempt 0, code "1": cleared.
        stored->SetHjResult(0, 0, QStringLiteral("1"));
        stored->SetHjHeight(1, QStringLiteral("1.30"));
        return stored;
    }

private Q_SLOTS:
    void init()
    {
        // The fixture has to stand before events, member and cards are made, as these use the
        // application's shared data.
        forms = std::make_unique<FormsFixture>();
        AddEvents();
        AddMember();
        host = RecordingHost();
        screen = std::make_unique<QWidget>();
        screen->resize(300, 600);
        list = new CardList(screen.get());
        list->setGeometry(0, 0, 300, 600);
        // The host refers to this test's list and screen, so both are set again after it has been
        // replaced.
        host.nominatedList = list;
        host.overlay = screen.get();
        screen->show();
    }

    void cleanup()
    {
        // The widgets go first, while the fixture they were built on is still there.
        screen.reset();
        forms.reset();
    }

    void attachGivesHeightStripeAndVisibility()
    {
        auto* first = Card(QStringLiteral("Shot Put"));
        auto* second = Card(QStringLiteral("Shot Put"));
        auto* third = Card(QStringLiteral("Shot Put"));
        QVERIFY(first->IsValid());
        QCOMPARE(first->height(), TListBoxResults::CollapsedHeight);
        QVERIFY(first->isVisible());
        // Stripes start with grey here: the first and third card are grey, the second is white.
        QCOMPARE(first->StripeColour(), QColor(0xF3, 0xF3, 0xF3));
        QCOMPARE(second->StripeColour(), QColor(Qt::white));
        QCOMPARE(third->StripeColour(), QColor(0xF3, 0xF3, 0xF3));
        QCOMPARE(list->IndexOf(third), 2);

        // Attaching to no list takes the card out of sight.
        third->AttachToList(nullptr);
        QVERIFY(third->isHidden());
    }

    void denominatedCardIsHeaderOnlyAndHidden()
    {
        auto entrant = Entrant(QStringLiteral("Shot Put"));
        // Has to be set before the card is made and attached, since attaching chooses the height
        // and visibility.
        entrant->nominated = false;
        auto* card = new TListBoxResults(list, entrant, nullptr, &host);
        card->AttachToList(list);
        QCOMPARE(card->height(), TListBoxResults::DenominatedHeight);
        QVERIFY(card->isHidden());
    }

    void highJumpCardOutAtPreviousHeightStaysHidden()
    {
        const auto stored = ClearedThenHeight();
        // Three crosses at 1.30 put the jumper out, which counts from the height after it, 1.40 at
        // index 2.
        for (int a = 0; a < 3; ++a)
            stored->SetHjResult(1, a, QStringLiteral("2"));
        stored->SetHjHeight(2, QStringLiteral("1.40"));
        auto* card = new TListBoxResults(list, Entrant(QStringLiteral("High Jump")), stored.get(), &host);
        // Writes the index directly instead of through SetHJIndex(), so the card learns of it only
        // from AttachToList() or ShowItem().
        card->State().hjIndex = 2;
        card->AttachToList(list);
        QVERIFY(card->isHidden());
        // Even an explicit request to show does not bring back a jumper who is out.
        card->ShowItem();
        QVERIFY(card->isHidden());

        // At index 1 the height before is 1.20, which was cleared, so the card may be shown again.
        card->State().hjIndex = 1;
        card->ShowItem();
        QVERIFY(!card->isHidden());
        QCOMPARE(card->height(), TListBoxResults::CollapsedHeight);
        card->HideItem();
        QVERIFY(card->isHidden());
    }

    void cardFollowsTheCurrentHeight()
    {
        const auto stored = ClearedThenHeight();
        // Both start from the same stored result: 1.20 cleared, 1.30 next. They differ only in the
        // taps that follow.
        auto* out = new TListBoxResults(list, Entrant(QStringLiteral("High Jump")), stored.get(), &host);
        auto* passed = new TListBoxResults(list, Entrant(QStringLiteral("High Jump")), stored.get(), &host);
        for (TListBoxResults* card : { out, passed }) {
            card->AttachToList(list);
            card->State().SetHJIndex(1);
            QVERIFY(card->isVisible());
        }
        // Two taps make a cross, and a cross opens the next attempt, so the attempts have to be
        // tapped in order. After the third cross this jumper is out.
        for (int i = 0; i < 3; ++i) {
            Click(out, out->StatusIconRect(i));
            Click(out, out->StatusIconRect(i));
        }
        // Three taps make a pass, which keeps the jumper in for 1.40.
        Click(passed, passed->StatusIconRect(0));
        Click(passed, passed->StatusIconRect(0));
        Click(passed, passed->StatusIconRect(0));
        QCOMPARE(out->State().HJTag(2), 2);
        QCOMPARE(passed->State().HJTag(0), 3);

        for (TListBoxResults* card : { out, passed }) {
            card->State().SetHJHeightValue(2, 1.40f);
            // Moving on through SetHJIndex() makes the card hide or show itself, with no call to
            // ShowItem().
            card->State().SetHJIndex(2);
        }
        QVERIFY(out->isHidden());
        QVERIFY(passed->isVisible());
        // Back at 1.30, which was passed: the best value is 0 and no attempt counts as the
        // clearing one, although 1.20 was cleared.
        passed->State().SetHJIndex(1);
        QCOMPARE(passed->State().bestValue, 0.0f);
        QCOMPARE(passed->State().clearedAttempt, -1);

        // At 1.30 itself the jumper was still competing, so the card returns.
        out->State().SetHJIndex(1);
        QVERIFY(out->isVisible());
    }

    void attemptIconsTakeTapsWhenExpanded()
    {
        auto* card = Card(QStringLiteral("High Jump"));
        // The collapsed card has no attempt cells to tap.
        QVERIFY(card->FieldRect(0).isEmpty());
        card->SetExpanded(true, false);
        // Two taps turn attempt 1 into a cross and so open attempt 2, which one tap then marks as
        // cleared.
        Click(card, card->FieldRect(0));
        Click(card, card->FieldRect(0));
        Click(card, card->FieldRect(1));
        QCOMPARE(card->State().HJTag(0), 2);
        QCOMPARE(card->State().HJTag(1), 1);
        QCOMPARE(card->ShownIconCode(1), 1);
        QCOMPARE(card->ShownIconCode(CardState::OverallIcon), 1);
        // Each of the three taps asks the host for new placings, and none of them opens the
        // keypad.
        QCOMPARE(host.placings, 3);
        QVERIFY(host.keypadColumns.empty());
    }

    // Taps faster than the pop: the picture changes only at each pop's low point, and every icon ends at
    // its full size showing the last code.
    void iconPopsSwapThePictureAtTheLowPoint()
    {
        Animation::SetScale(1);
        auto* card = Card(QStringLiteral("High Jump"));
        card->SetExpanded(true, false);
        card->State().AttemptClick(0);
        QVERIFY(card->IconPopping(0));
        // The state has moved on to 1, but the icon still shows the old code while it shrinks.
        QCOMPARE(card->ShownIconCode(0), 0);
        QVERIFY(QTest::qWaitFor([&] { return card->ShownIconCode(0) == 1; }, 20000));
        // The picture has changed, but the icon still has to grow back.
        QVERIFY(card->IconPopping(0));
        // Three more taps go from 1 through 2 and 3 to 0, faster than the pops can follow. The
        // cross on the way opens attempt 2 and the last tap closes it again, so its icon may be
        // moving too.
        for (int i = 0; i < 3; ++i)
            card->State().AttemptClick(0);
        QVERIFY(QTest::qWaitFor(
            [&] {
                return !card->IconPopping(0) && !card->IconPopping(1)
                    && !card->IconPopping(CardState::OverallIcon);
            },
            20000));
        QCOMPARE(card->ShownIconCode(0), 0);
        QCOMPARE(card->IconSize(0), 30.0);
        // With attempt 1 open again, attempt 2 and the overall icon have nothing to show, which
        // reads as -1.
        QCOMPARE(card->ShownIconCode(1), -1);
        QCOMPARE(card->ShownIconCode(CardState::OverallIcon), -1);
        // The overall icon is half the size of an attempt's icon.
        QCOMPARE(card->IconSize(CardState::OverallIcon), 15.0);
        Animation::SetScale(0);
    }

    void toggleExpandsAndCollapses()
    {
        auto* card = Card(QStringLiteral("Shot Put"));
        // The portrait is part of the area that expands and collapses the card.
        Click(card, card->PortraitRect());
        QCOMPARE(card->height(), TListBoxResults::ExpandedHeight);
        QCOMPARE(card->ChevronAngle(), 180.0);
        QVERIFY(card->FieldsTakeTaps());
        Click(card, card->FieldRect(2));
        // The tapped cell's index reaches the host as the keypad column.
        QCOMPARE(host.keypadColumns, std::vector<int> { 2 });

        Click(card, card->ChevronRect());
        QCOMPARE(card->height(), TListBoxResults::CollapsedHeight);
        QCOMPARE(card->ChevronAngle(), 0.0);
        QVERIFY(!card->FieldsTakeTaps());
        // Where the field labels were there is nothing to tap now.
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(250, 105));
        QCOMPARE(host.keypadColumns.size(), std::size_t(1));

        card->SetExpanded(true, false);
        QCOMPARE(card->height(), TListBoxResults::ExpandedHeight);
        // Expanding an expanded card leaves its height as it is.
        card->SetExpanded(true, true);
        QCOMPARE(card->height(), TListBoxResults::ExpandedHeight);
        card->SetExpanded(false, true);
        QCOMPARE(card->height(), TListBoxResults::CollapsedHeight);
    }

    void tapsOpenTheKeypad()
    {
        auto* card = Card(QStringLiteral("Shot Put"));
        Click(card, card->CommentRect());
        Click(card, card->OverallRect());
        // The result slots are columns 0 to 2 and the comment is column 3. On a card with no
        // results yet, a tap on the overall result opens slot 0.
        QCOMPARE(host.keypadColumns, (std::vector<int> { 3, 0 }));
    }

    void cardFollowsANewPortraitOfItsMember()
    {
        auto* card = Card(QStringLiteral("Shot Put"));
        const QPoint centre = card->PortraitRect().center().toPoint();
        const QColor fallback = card->grab().toImage().pixelColor(centre);
        auto member = QXData->GetMember(MemberGuid);
        QImage red(200, 200, QImage::Format_RGB32);
        red.fill(Qt::red);
        // The member's data changes here, but the card is not told yet.
        member->portrait = red;
        t_member_data stranger;
        // The signal is for someone else, so even a fresh grab has to show the old picture: the
        // card fetches a portrait again only for its own member.
        Q_EMIT QXData->PortraitChanged(&stranger);
        QCOMPARE(card->grab().toImage().pixelColor(centre), fallback);
        Q_EMIT QXData->PortraitChanged(member.get());
        QCOMPARE(card->grab().toImage().pixelColor(centre), QColor(Qt::red));
    }

    void runningCardUsesOnlyTheMiddleSlot_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<bool>("single");
        // A race has one result, held in slot 1; a throw has three.
        QTest::newRow("running") << "100m" << true;
        QTest::newRow("throwing") << "Shot Put" << false;
    }

    void runningCardUsesOnlyTheMiddleSlot()
    {
        QFETCH(QString, event);
        QFETCH(bool, single);
        auto* card = Card(event);
        QCOMPARE(card->SlotShown(0), !single);
        QCOMPARE(card->SlotShown(1), true);
        QCOMPARE(card->SlotShown(2), !single);
        card->SetExpanded(true, false);
        // The unused cell still has an area, which Click() insists on, but the tap there must not
        // open a keypad.
        Click(card, card->FieldRect(0));
        QCOMPARE(host.keypadColumns, single ? std::vector<int> {} : std::vector<int> { 0 });
    }

    void canEditHidesChevronAndCollapses()
    {
        auto* card = Card(QStringLiteral("Shot Put"));
        card->SetExpanded(true, false);
        // Closing a card to editing also folds it up.
        card->SetCanEdit(false);
        QCOMPARE(card->height(), TListBoxResults::CollapsedHeight);
        QCOMPARE(card->ChevronAngle(), 0.0);
        // The tap is sent to the chevron's place, and the card has to stay collapsed.
        Click(card, card->ChevronRect());
        QCOMPARE(card->height(), TListBoxResults::CollapsedHeight);
    }

    void swipeRightDenominates()
    {
        auto* card = Card(QStringLiteral("Shot Put"));
        TListBoxResults* swiped = nullptr;
        card->SwipeRightCallBack = [&swiped](TListBoxResults* c) { swiped = c; };
        // A tap on the arrow does what a swipe to the right does: it calls the callback, takes the
        // nomination away and closes the card to editing.
        Click(card, card->NominateRect());
        QCOMPARE(swiped, card);
        QVERIFY(!card->canEdit());
        QVERIFY(!card->State().result->nominated);
        // More than its own width: the card has slid out completely.
        QVERIFY(card->SwipeOffset() > card->width());
        card->ResetSwipe();
        QCOMPARE(card->SwipeOffset(), 0.0);
    }

    void placeLabelFollowsPlace()
    {
        auto* card = Card(QStringLiteral("Shot Put"));
        // The adjustment is added to the place given: 2 + 1 shows as 3.
        card->State().countbackAdjust = 1;
        card->SetPlace(2);
        QCOMPARE(card->Place(), 3);
        // A place of -1 reads back as 0.
        card->SetPlace(-1);
        QCOMPARE(card->Place(), 0);
    }

    void badgePopsOnTheScreenOverlayAndSettles()
    {
        AddPB(QStringLiteral("Shot Put"), QStringLiteral("5.00"));
        AddCR(QStringLiteral("Shot Put"), QStringLiteral("5.20"));
        auto* card = Card(QStringLiteral("Shot Put"));
        // 5.30 is beyond both the 5.00 and the 5.20, so both badges appear.
        card->State().SetFieldResult(QStringLiteral("5.30"), 0);
        QVERIFY(card->State().PBVisible());
        QVERIFY(card->State().CRVisible());
        QVERIFY(!card->BadgeMoving(CardBadge::PB));
        // Places are counted from the right edge of a 300 px card: 300 - 30 = 270 for PB and 300 -
        // 60 = 240 for CR.
        QCOMPARE(card->BadgeRect(CardBadge::PB), QRectF(270, 35, 25, 25));
        QCOMPARE(card->BadgeRect(CardBadge::CR), QRectF(240, 35, 25, 25));
        QVERIFY(screen->findChild<QWidget*>(QStringLiteral("CardBadgeOverlay")));

        // Confirming the record on the nominated list plays the celebration on the screen.
        Click(card, card->BadgeRect(CardBadge::CR));
        QCOMPARE(card->State().isCR(), QStringLiteral("YES"));
        QVERIFY(screen->findChild<QWidget*>(QStringLiteral("Celebration")));

        // 4.00 beats neither mark, so the PB badge goes. The CR badge's place stays the same
        // through it all.
        card->State().SetFieldResult(QStringLiteral("4.00"), 0);
        QVERIFY(!card->State().PBVisible());
        QVERIFY(!card->BadgeMoving(CardBadge::CR));
        QCOMPARE(card->BadgeRect(CardBadge::CR), QRectF(240, 35, 25, 25));
    }

    // A card at a phone's width: the list fills a 420 px screen less its scroll bar.
    TListBoxResults* WideCard(const QString& event, const t_result* stored = nullptr)
    {
        screen->resize(420, 600);
        list->setGeometry(0, 0, 405, 600);
        auto* card = Card(event, stored);
        // Sets the width directly, since the card works out its areas from its width and the tests
        // read them at once.
        card->resize(405, card->height());
        return card;
    }

    static int MarkedPixels(TListBoxResults* card, const QRectF& where)
    {
        const QImage image = card->grab().toImage();
        const QColor stripe = card->StripeColour();
        int marked = 0;
        const QRect r = where.toRect();
        // top() to bottom() and left() to right() include the last row and column, hence <=. The
        // area has to lie within the card.
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                marked += image.pixelColor(x, y) != stripe && image.pixelColor(x, y) != Qt::white;
        return marked;
    }

    // Each open attempt of the current height is drawn, and a tap anywhere on its 40 x 40 area counts: in
    // the status column of the collapsed card (the bottom of the title bar and the row under it) and in the
    // whole cell of the expanded row.
    void attemptMarksShowAndTakeATapAnywhereOnTheirArea_data()
    {
        QTest::addColumn<bool>("expanded");
        QTest::addColumn<QString>("corner");
        QTest::newRow("status column, top left") << false << "top left";
        QTest::newRow("status column, bottom right") << false << "bottom right";
        QTest::newRow("expanded cell, top left") << true << "top left";
        QTest::newRow("expanded cell, bottom right") << true << "bottom right";
    }
    void attemptMarksShowAndTakeATapAnywhereOnTheirArea()
    {
        QFETCH(bool, expanded);
        QFETCH(QString, corner);
        auto* card = WideCard(QStringLiteral("High Jump"));
        card->SetExpanded(expanded, false);
        // 405 / 3 = 135, the width of a cell and of the status column.
        const qreal w = card->width() / 3.0;
        // Attempt 1's place: a third of the status column from 10 px above the row, or the row's cell.
        const QRectF area = expanded ? QRectF(0, 110, w, 55) : QRectF(2 * w, 70, w / 3, 40);
        // Finds the reported area that covers the middle of the expected one. If none does, the
        // empty rectangle fails the size check below.
        const QRect tapArea = [&] {
            for (const QRect& r : card->TapAreas())
                if (r.contains(area.center().toPoint()))
                    return r;
            return QRect();
        }();
        QVERIFY(tapArea.width() >= 40 && tapArea.height() >= 40);
        // The open attempt is drawn; the two closed ones too, fainter; in the collapsed card as in the row.
        const QRectF mark = expanded ? QRectF(w / 2 - 15, 110 + 12.5, 30, 30) : card->StatusIconRect(0);
        QVERIFY(MarkedPixels(card, mark) > 10);
        // Two pixels in from the corner, so the whole area is shown to take taps and not just the
        // icon in its middle.
        const QPoint at = corner == QLatin1String("top left") ? tapArea.topLeft() + QPoint(2, 2)
                                                              : tapArea.bottomRight() - QPoint(2, 2);
        QTest::mouseClick(card, Qt::LeftButton, {}, at);
        QCOMPARE(card->State().HJTag(0), 1);
        QCOMPARE(host.placings, 1);
    }

    // Whatever the status, every attempt of the current height that a tap changes shows its mark on the
    // collapsed card and takes a finger's tap: a "No Jump" after the first cross, or one carried to the
    // next height by a pass, and a status the official set, are shown without covering the marks.
    void attemptMarksStayInSightWhateverTheStatus_data()
    {
        QTest::addColumn<QList<int>>("taps"); // per attempt of the first height, how often it is tapped
        QTest::addColumn<bool>("nextHeight");
        QTest::addColumn<QString>("status"); // set by the official afterwards, or ""
        QTest::addColumn<QString>("shownStatus");
        QTest::addColumn<int>("openAttempt");
        QTest::newRow("cross opens attempt 2") << QList<int> { 2 } << false << ""
                                               << "No Jump" << 1;
        // Each list entry is one attempt: { 2, 2 } is a cross at the first and another at the
        // second, which leaves the third open.
        QTest::newRow("two crosses open attempt 3") << QList<int> { 2, 2 } << false << ""
                                                    << "No Jump" << 2;
        // The pass after the cross keeps the jumper in. At the next height the attempts start
        // afresh, so attempt 0 is the open one, while the status is carried over.
        QTest::newRow("cross and pass, next height") << QList<int> { 2, 3 } << true << ""
                                                     << "No Jump" << 0;
        QTest::newRow("disqualified") << QList<int> { 2 } << false << "DSQ"
                                      << "DSQ" << 1;
    }
    void attemptMarksStayInSightWhateverTheStatus()
    {
        QFETCH(QList<int>, taps);
        QFETCH(bool, nextHeight);
        QFETCH(QString, status);
        QFETCH(QString, shownStatus);
        QFETCH(int, openAttempt);
        auto* card = WideCard(QStringLiteral("High Jump"));
        // The height needs its value and has to be the current one before its attempts are tapped.
        card->State().SetHJHeightValue(0, 1.20f);
        card->State().SetHJIndex(0);
        // In order, as an attempt opens only once the one before it holds a cross or a pass.
        for (int k = 0; k < taps.size(); ++k)
            AttemptMarks::Tap(card, k, taps[k]);
        if (nextHeight) {
            card->State().SetHJHeightValue(1, 1.25f);
            card->State().SetHJIndex(1);
            // A jumper who is out would be hidden here and the rest would prove nothing.
            QVERIFY(card->isVisible());
        }
        // Set last, so the official's status replaces the "No Jump" that came from the taps.
        if (!status.isEmpty())
            card->State().SetStatus(status);
        QCOMPARE(card->State().Status(), shownStatus);
        // The status overlay has to be on show, or the marks could not be covered by it in the
        // first place.
        QVERIFY(card->State().Overlay().visible);
        QCOMPARE(card->State().HJTag(openAttempt), 0);
        // Lists each mark that cannot be seen or tapped; the texts are joined so that a failure
        // names them all at once.
        const QStringList faults = AttemptMarks::Faults(card);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
        // The open attempt still takes the official's tap.
        AttemptMarks::Tap(card, openAttempt);
        QCOMPARE(card->State().HJTag(openAttempt), 1);
    }

    // Only attempts that a tap changes are reported as tap areas; every area is at least 40 px each way.
    void cardReportsItsTapAreas()
    {
        AddPB(QStringLiteral("Shot Put"), QStringLiteral("5.00"));
        AddCR(QStringLiteral("Shot Put"), QStringLiteral("5.20"));
        auto* field = WideCard(QStringLiteral("Shot Put"));
        // A result of 5.30 brings up the CR badge, and with it the trophy's tap area.
        field->State().SetFieldResult(QStringLiteral("5.30"), 0);
        field->SetExpanded(true, false);
        for (const QRect& r : field->TapAreas())
            QVERIFY2(r.width() >= 40 && r.height() >= 40,
                qPrintable(
                    QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())));
        // Field card: arrow, toggle, comment, trophy, overall and three cells.
        QCOMPARE(field->TapAreas().size(), 8);
        auto* jump = WideCard(QStringLiteral("High Jump"));
        // Arrow, toggle, comment and attempt 1 in the status column; attempts 2 and 3 are closed.
        QCOMPARE(jump->TapAreas().size(), 4);
        // The trophy's area meets the arrow's: a tap there confirms the record and keeps the competitor.
        field->SwipeRightCallBack = [](TListBoxResults*) { QFAIL("denominated"); };
        // The two areas share some pixels; the tap goes to the middle of the shared part, where
        // only the order in which the card tries them decides.
        const QRectF overlap = field->CRTapRect().intersected(field->NominateTapRect());
        QVERIFY(!overlap.isEmpty());
        QTest::mouseClick(field, Qt::LeftButton, {}, overlap.center().toPoint());
        QCOMPARE(field->State().isCR(), QStringLiteral("YES"));
        QVERIFY(field->canEdit());
    }

    // With the animations at their real length the badges rise, beat and shrink inside their 25 x 25
    // places, never over the arrow beside them.
    void badgesStayInTheirPlaceThroughoutTheAnimation()
    {
        Animation::SetScale(1);
        AddPB(QStringLiteral("Shot Put"), QStringLiteral("5.00"));
        AddCR(QStringLiteral("Shot Put"), QStringLiteral("5.20"));
        auto* card = WideCard(QStringLiteral("Shot Put"));
        // Allowing for rounding in the last digit.
        const QRectF pbPlace = QRectF(card->width() - 30, 35, 25, 25).adjusted(-0.01, -0.01, 0.01, 0.01);
        const QRectF crPlace = QRectF(card->width() - 60, 35, 25, 25).adjusted(-0.01, -0.01, 0.01, 0.01);
        QList<QRectF> outside;
        int frames = 0;
        // Runs at every poll of the wait, so it both samples where the badges are and tells when
        // both have come to rest.
        auto settled = [&] {
            ++frames;
            for (CardBadge badge : { CardBadge::PB, CardBadge::CR }) {
                const QRectF rect = card->BadgeRect(badge);
                if (!(badge == CardBadge::PB ? pbPlace : crPlace).contains(rect)
                    || rect.intersects(card->NominateRect()))
                    outside << rect;
            }
            return !card->BadgeMoving(CardBadge::PB) && !card->BadgeMoving(CardBadge::CR);
        };
        card->State().SetFieldResult(QStringLiteral("5.30"), 0);
        QVERIFY(card->BadgeMoving(CardBadge::PB));
        QVERIFY(QTest::qWaitFor(settled, 20000));
        // Falling below both marks plays the way out, which has to stay in place as well.
        card->State().SetFieldResult(QStringLiteral("4.00"), 0);
        QVERIFY(card->BadgeMoving(CardBadge::PB));
        QVERIFY(QTest::qWaitFor(settled, 20000));
        Animation::SetScale(0);
        // Makes sure that positions during the movement were sampled; with too few polls an empty
        // list would prove little.
        QVERIFY(frames > 10);
        QCOMPARE(outside, QList<QRectF>());
    }

    // A pop repaints where its badges are and were. The overlay spans the screen: an update of all of it, or
    // a raise because the screen made an animation since, would repaint every widget beneath it at every
    // frame, holding each key typed meanwhile.
    void badgePopRepaintsOnlyWhereTheBadgesAre()
    {
        AddPB(QStringLiteral("Shot Put"), QStringLiteral("5.00"));
        auto* card = Card(QStringLiteral("Shot Put"));
        // Lies at the bottom of the screen, beneath the overlay but far from the card and its
        // badges.
        auto* far = new PaintCounter(screen.get());
        far->setGeometry(0, 500, 300, 100);
        far->show();
        card->State().SetFieldResult(QStringLiteral("5.30"), 0);
        QVERIFY(QTest::qWaitForWindowExposed(screen.get()));
        // The first paint comes from the window being shown. It has to be over before the count
        // starts, or it would be taken for one caused by the pop.
        QVERIFY(QTest::qWaitFor([far] { return far->paints > 0; }));
        Animation::SetScale(1);
        card->State().SetFieldResult(QStringLiteral("4.00"), 0);
        QVERIFY(card->BadgeMoving(CardBadge::PB));
        // Set to 0 after the pop has begun, with no events handled in between, so whatever the
        // running pop causes is counted.
        far->paints = 0;
        int frames = 0;
        QVERIFY(QTest::qWaitFor(
            [&] {
                // The screen's own animations, made as a pop runs.
                new QObject(screen.get());
                ++frames;
                return !card->BadgeMoving(CardBadge::PB);
            },
            20000));
        Animation::SetScale(0);
        // The pop has to have run for several polls, or a count of 0 would say nothing.
        QVERIFY(frames > 5);
        QCOMPARE(far->paints, 0);
    }

    // A slot that holds no result shows empty; a foul and a value show as entered.
    void slotWithoutAResultShowsEmpty_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("declined");
        QTest::addColumn<QString>("shown");
        QTest::newRow("committed with nothing typed") << "Shot Put"
                                                      << "" << false << "";
        // A zero counts as no result, the same as nothing typed.
        QTest::newRow("zero typed") << "Shot Put"
                                    << "0" << false << "";
        QTest::newRow("time with nothing typed") << "800m"
                                                 << "" << false << "";
        // 9.10 is so far beyond the 5.00 that the host is asked about it; the answer no empties
        // the slot.
        QTest::newRow("question declined") << "Shot Put"
                                           << "9.10" << true << "";
        QTest::newRow("foul") << "Shot Put"
                              << "No Throw" << false << "No Throw";
        // Values are shown with two digits before the point, so 5.30 reads 05.30.
        QTest::newRow("value") << "Shot Put"
                               << "5.30" << false << "05.30";
    }
    void slotWithoutAResultShowsEmpty()
    {
        QFETCH(QString, event);
        QFETCH(QString, typed);
        QFETCH(bool, declined);
        QFETCH(QString, shown);
        AddPB(QStringLiteral("Shot Put"), QStringLiteral("5.00"));
        auto* card = Card(event);
        // A race keeps its only result in the middle slot.
        const int slot = event == QLatin1String("800m") ? 1 : 0;
        card->State().SetFieldResult(typed, slot);
        if (declined) {
            // While the question is open the slot already shows the value.
            QCOMPARE(card->State().ShownFieldText(slot), QStringLiteral("09.10"));
            host.answer(false);
        }
        QCOMPARE(card->State().ShownFieldText(slot), shown);
        // Stored as the files have always held it.
        if (shown.isEmpty())
            QVERIFY(!card->State().result->fieldResult(slot).isEmpty());
    }

    // Not a check of behaviour: the picture of three cards that is looked at before the work is done.
    void screenshotOfThreeCards()
    {
        // Without the variable the test is skipped, so an ordinary run writes no file.
        const QString path = qEnvironmentVariable("ARDENTA_CARD_SHOT");
        if (path.isEmpty())
            QSKIP("set ARDENTA_CARD_SHOT to a PNG path to grab the cards");
        AddPB(QStringLiteral("Shot Put"), QStringLiteral("5.00"));
        AddCR(QStringLiteral("Shot Put"), QStringLiteral("5.20"));
        AddPB(QStringLiteral("100m"), QStringLiteral("13.20"));
        AddPB(QStringLiteral("High Jump"), QStringLiteral("1.10"));
        // Owns the layout, the lists and their cards, and takes them down when the test ends.
        QWidget row;
        auto* layout = new QHBoxLayout(&row);
        layout->setSpacing(8);
        std::vector<CardList*> lists;
        for (int i = 0; i < 3; ++i) {
            auto* l = new CardList(&row);
            l->setFixedWidth(300);
            layout->addWidget(l);
            lists.push_back(l);
        }
        // Does what Card() does, but for a list of the caller's choice and without the shared
        // screen.
        auto add = [&](CardList* l, const QString& event, const t_result* stored) {
            auto* card = new TListBoxResults(l, Entrant(event), stored, &host);
            card->SetChevronBitmap(Utilities->ChevronUp);
            card->AttachToList(l);
            return card;
        };
        auto* field = add(lists[0], QStringLiteral("Shot Put"), nullptr);
        // One card with a valid throw, a foul and a better throw: both plain text and values are
        // in the picture.
        field->State().SetFieldResult(QStringLiteral("5.10"), 0);
        field->State().SetFieldResult(QStringLiteral("No Throw"), 1);
        field->State().SetFieldResult(QStringLiteral("5.30"), 2);
        field->SetComment(QStringLiteral("4"));
        field->SetPlace(1);
        field->SetExpanded(true, false);
        auto* fouls = add(lists[0], QStringLiteral("Shot Put"), nullptr);
        // Fouls in all three slots, to show a card with no valid result.
        for (int i = 0; i < 3; ++i)
            fouls->State().SetFieldResult(QStringLiteral("No Throw"), i);

        auto* running = add(lists[1], QStringLiteral("100m"), nullptr);
        running->State().SetFieldResult(QStringLiteral("12.84"), 1);
        running->SetPlace(2);
        running->SetExpanded(true, false);
        auto* dnf = add(lists[1], QStringLiteral("100m"), nullptr);
        // A card with a status set by the official.
        dnf->State().SetStatus(QStringLiteral("DNF"));

        auto stored = std::make_unique<t_result>();
        stored->memberGuid = MemberGuid;
        stored->heattype = QStringLiteral("Final");
        stored->SetHjHeight(0, QStringLiteral("1.20"));
        // A cross and then a clearance at 1.20, so the expanded row holds two different marks.
        stored->SetHjResult(0, 0, QStringLiteral("2"));
        stored->SetHjResult(0, 1, QStringLiteral("1"));
        auto* hj = add(lists[2], QStringLiteral("High Jump"), stored.get());
        hj->SetPlace(1);
        hj->SetExpanded(true, false);
        add(lists[2], QStringLiteral("High Jump"), nullptr);

        // The width comes from the three fixed lists and the spacing, the height is set by hand.
        row.resize(row.sizeHint().width(), 340);
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        // save() returns false when the file cannot be written, which fails the test.
        QVERIFY(row.grab().save(path));
    }
};

QTEST_MAIN(ListBoxResultsTest)
#include "tst_listboxresults.moc"
