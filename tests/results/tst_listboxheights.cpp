/*
 * Checks the items of a height list: what their labels say, how they lay out at different list
 * heights, their stripe colours, and what they report when tapped. Each test starts with an empty
 * list from init() and adds items to it; an item's place in the list decides its number, its
 * stripe and the limits it offers for editing. Items made by Item() write their edit request into
 * the shared report, which the tests then read. Animations are switched off except in the fade
 * test, so that showing and hiding can be checked straight after the call.
 */
#include "platform/Animation.h"
#include "results/ListBoxHeights.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QToolButton>
#include <QtTest>
#include <cmath>

namespace {
// Holds the arguments of the latest edit request, and in count the number of requests since
// init().
struct EditReport {
    TListBoxHeights* sender = nullptr;
    float min = 0;
    float max = 0;
    float current = 0;
    int count = 0;
};
} // namespace

class ListBoxHeightsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<HeightList> list;
    EditReport report;

    // Adds an item whose edit requests land in report. Items made directly with new have no such
    // callback.
    TListBoxHeights* Item(float height, bool withMax = false)
    {
        auto* item = new TListBoxHeights(list.get(), height);
        item->OnEditHeightClick = [this](TListBoxHeights* sender, float min, float max, float current) {
            // The braces are evaluated before the assignment, so count goes up by one while the
            // other values are replaced.
            report = { sender, min, max, current, report.count + 1 };
        };
        // Only the last item of the list is expected to use this limit; see the "middle" row
        // below.
        if (withMax)
            item->GetMaxHeight = [] { return 1.824f; };
        return item;
    }

private Q_SLOTS:
    void init()
    {
        // At scale 0 a fade is over at once, so isHidden() holds right after SetEditing(false).
        Animation::SetScale(0);
        list = std::make_unique<HeightList>();
        list->resize(400, 100);
        report = {};
    }

    // Ends the list and its items before the next init() builds a new one.
    void cleanup() { list.reset(); }

    void labelsOfAnItem_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<float>("height");
        QTest::addColumn<QString>("label");

        QTest::newRow("number") << "1.5" << 1.5f << "1.50m";
        // Text that is no number gives the height 0.4, yet the label still shows the text as it
        // came, with "m" after it.
        QTest::newRow("not a number") << "abc" << 0.4f << "abcm";
        QTest::newRow("empty") << "" << 0.4f << "m";
    }
    void labelsOfAnItem()
    {
        QFETCH(QString, text);
        QFETCH(float, height);
        QFETCH(QString, label);

        // Takes the first place, so that the item under test is numbered 2.
        new TListBoxHeights(list.get(), 1.2f);
        auto* item = new TListBoxHeights(list.get(), text);
        QCOMPARE(item->hjHeight(), height);
        QCOMPARE(item->HeightLabel()->text(), label);
        QCOMPARE(item->IndexLabel()->text(), QStringLiteral("2"));
        QCOMPARE(item->CountLabel()->text(), QStringLiteral("0 of 0"));
        QCOMPARE(item->width(), TListBoxHeights::ItemWidth);
        QVERIFY(!item->Editing());
        QVERIFY(item->EditLayout()->isHidden());
    }

    void heightAndCountsWrite()
    {
        auto* item = Item(1.2f);
        item->SetHjHeight(1.5f);
        QCOMPARE(item->HeightLabel()->text(), QStringLiteral("1.50m"));
        item->SetCountSuccessful(3);
        item->SetCountTotal(7);
        QCOMPARE(item->CountLabel()->text(), QStringLiteral("3 of 7"));
    }

    void compactAndTallLayouts_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<int>("indexFont");
        QTest::addColumn<int>("heightFont");
        QTest::addColumn<int>("countFont");
        QTest::addColumn<int>("countHeight");

        QTest::newRow("50") << 50 << true << 11 << 16 << 12 << 15;
        // 74 and 75 stand on either side of the change: up to 74 px the item is compact, from 75
        // px it is tall.
        QTest::newRow("74") << 74 << true << 11 << 16 << 12 << 15;
        QTest::newRow("75") << 75 << false << 15 << 18 << 15 << 25;
        QTest::newRow("100") << 100 << false << 15 << 18 << 15 << 25;
    }
    void compactAndTallLayouts()
    {
        QFETCH(int, height);
        QFETCH(bool, compact);
        QFETCH(int, indexFont);
        QFETCH(int, heightFont);
        QFETCH(int, countFont);
        QFETCH(int, countHeight);

        auto* item = Item(1.2f);
        list->setFixedHeight(height);
        list->show();
        // The geometry below is only settled once the list has been shown and laid out.
        QVERIFY(QTest::qWaitForWindowExposed(list.get()));
        QCOMPARE(item->height(), height);
        QCOMPARE(item->Compact(), compact);
        QCOMPARE(item->IndexLabel()->font().pixelSize(), indexFont);
        // The height keeps its standard size where it fits, and shrinks until it fits where it does not.
        QLabel* heightLabel = item->HeightLabel();
        // Measures the text at the standard size on a copy of the font. That tells whether the
        // label should have kept the size or gone below it, whatever the width of the platform's
        // font.
        QFont standard = heightLabel->font();
        standard.setPixelSize(heightFont);
        const int room = heightLabel->contentsRect().width();
        QVERIFY(heightLabel->fontMetrics().horizontalAdvance(heightLabel->text()) <= room);
        if (QFontMetrics(standard).horizontalAdvance(heightLabel->text()) <= room)
            QCOMPARE(heightLabel->font().pixelSize(), heightFont);
        else
            QVERIFY(heightLabel->font().pixelSize() < heightFont);
        QCOMPARE(item->CountLabel()->font().pixelSize(), countFont);
        QCOMPARE(item->CountLabel()->height(), countHeight);
        // Compact: the number stands at the far left; tall: along the top, over the whole width.
        if (compact) {
            QCOMPARE(item->IndexLabel()->width(), 15);
            QVERIFY(item->IndexLabel()->alignment() & Qt::AlignLeft);
            // right() is the last column inside the index label, so >= lets the two share at most
            // that one column.
            QVERIFY(item->HeightLabel()->x() >= item->IndexLabel()->geometry().right());
        } else {
            QCOMPARE(item->IndexLabel()->height(), 30);
            QVERIFY(item->HeightLabel()->y() >= item->IndexLabel()->geometry().bottom());
        }
        QVERIFY(item->HeightLabel()->geometry().bottom() < item->CountLabel()->y());
        // The edit overlay covers the whole item in both layouts.
        QCOMPARE(item->EditLayout()->geometry(), item->rect());
    }

    void stripesAndHighlight()
    {
        QList<TListBoxHeights*> items;
        for (float h : { 1.1f, 1.2f, 1.3f })
            items << Item(h);
        // Stripes go by position: white for the first and third item, grey for the second.
        QCOMPARE(items[0]->BackgroundColour(), QColor(Qt::white));
        QCOMPARE(items[1]->BackgroundColour(), QColor(0xF3, 0xF3, 0xF3));
        QCOMPARE(items[2]->BackgroundColour(), QColor(Qt::white));
        items[1]->SetHighlighted(true);
        QCOMPARE(items[1]->BackgroundColour(), QColor(0xBE, 0xE0, 0xEA));
        // Taking the highlight away brings back the stripe, not plain white.
        items[1]->SetHighlighted(false);
        QCOMPARE(items[1]->BackgroundColour(), QColor(0xF3, 0xF3, 0xF3));
    }

    void editLimitsFromTheNeighbours_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("withMax");
        QTest::addColumn<float>("min");
        QTest::addColumn<float>("max");

        // An item may move between its neighbours' heights. With 1.2, 1.3 and 1.4 the first has
        // none below it and starts at 0.4, and ends at 1.3.
        QTest::newRow("first") << 0 << false << 0.4f << 1.3f;
        // The item has GetMaxHeight, but the next item's 1.4 is the limit, not 1.824.
        QTest::newRow("middle") << 1 << true << 1.2f << 1.4f;
        // With no item after it and no GetMaxHeight the upper limit is 3.0.
        QTest::newRow("last without GetMaxHeight") << 2 << false << 1.3f << 3.0f;
        QTest::newRow("last with GetMaxHeight") << 2 << true << 1.3f << 1.824f;
    }
    void editLimitsFromTheNeighbours()
    {
        QFETCH(int, index);
        QFETCH(bool, withMax);
        QFETCH(float, min);
        QFETCH(float, max);

        QList<TListBoxHeights*> items;
        for (float h : { 1.2f, 1.3f, 1.4f })
            items << Item(h, withMax);
        items[index]->SetEditing(true);
        items[index]->EditButton()->click();
        // One click gives exactly one report, so the values below are from this click.
        QCOMPARE(report.count, 1);
        QCOMPARE(report.sender, items[index]);
        QCOMPARE(report.min, min);
        QVERIFY(std::abs(report.max - max) < 1e-6f);
        QCOMPARE(report.current, items[index]->hjHeight());
    }

    void tapsOnTheItemAndItsOverlay()
    {
        list->show();
        QVERIFY(QTest::qWaitForWindowExposed(list.get()));
        auto* item = Item(1.2f);
        QList<TListBoxHeights*> selected;
        item->OnSelect = [&selected](TListBoxHeights* sender) { selected << sender; };
        QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(10, 10));
        // Outside edit mode a tap selects the item and asks for no edit.
        QCOMPARE(selected, QList<TListBoxHeights*> { item });
        QCOMPARE(report.count, 0);

        item->SetEditing(true);
        QVERIFY(item->EditLayout()->isVisible());
        // In edit mode the overlay takes the tap: it asks for an edit, and the selection stays at
        // its one entry.
        QTest::mouseClick(item->EditLayout(), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(report.count, 1);
        QCOMPARE(selected.size(), 1);

        item->SetEditing(false);
        QVERIFY(item->EditLayout()->isHidden());
        // Without a callback the click must pass quietly; count stays 1.
        item->OnEditHeightClick = nullptr;
        item->EditButtonClick(item->EditButton());
        QCOMPARE(report.count, 1);
    }

    void editOverlayFadesOut()
    {
        // The fade needs its real length here. If a check below ends the test early, the next
        // init() still sets the scale back to 0.
        Animation::SetScale(1);
        list->show();
        auto* item = Item(1.2f);
        item->SetEditing(true);
        QVERIFY(item->EditLayout()->isVisible());
        item->SetEditing(false);
        // Visible while it fades, hidden at the end; a new edit mode during the fade keeps it.
        QVERIFY(item->EditLayout()->isVisible());
        QVERIFY(QTest::qWaitFor([item] { return item->EditLayout()->isHidden(); }, 20000));
        // On, off and on again without returning to the event loop: the end of the fade-out must
        // not hide the overlay of the new edit mode.
        item->SetEditing(true);
        item->SetEditing(false);
        item->SetEditing(true);
        const auto* effect = qobject_cast<QGraphicsOpacityEffect*>(item->EditLayout()->graphicsEffect());
        QVERIFY(effect);
        // Waits for full opacity first; by then a late hide from the cancelled fade would show in
        // the next check.
        QVERIFY(QTest::qWaitFor([effect] { return effect->opacity() >= 1.0; }, 20000));
        QVERIFY(item->EditLayout()->isVisible());
        Animation::SetScale(0);
    }
};

QTEST_MAIN(ListBoxHeightsTest)
#include "tst_listboxheights.moc"
