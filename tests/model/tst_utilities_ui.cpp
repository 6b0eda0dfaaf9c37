/*
 * Checks the UtilitiesUi helpers on real widgets: fitting fonts to a box, showing progress,
 * colouring labels, filling combo boxes and playing the celebration overlay. Slots ending in _data
 * supply rows, and QtTest runs the slot of the same name once for each row. The animation scale is
 * state shared by the whole process, so it is set before each run and put back after it. The
 * celebration tests choose their own scale and watch the overlay through a QPointer, which turns
 * null when the widget is destroyed.
 */
#include "model/ui/Celebration.h"
#include "model/ui/UtilitiesUi.h"
#include "platform/Animation.h"

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

class UtilitiesUiTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QtTest calls this before each data row, so a test that needs real animation time has to set
    // the scale itself.
    void init() { Animation::SetScale(0); }
    // Runs even after a failed check, so a scale changed inside a test does not reach the next
    // one.
    void cleanup() { Animation::SetScale(1); }

    void fitTextLeavesAFittingTextAlone_data()
    {
        QTest::addColumn<bool>("button");
        QTest::newRow("label") << false;
        QTest::newRow("button") << true;
    }
    void fitTextLeavesAFittingTextAlone()
    {
        QFETCH(bool, button);
        QWidget form;
        // The cast gives both branches of the conditional a common pointer type. The form is the
        // parent and deletes the control at the end of the slot.
        QWidget* control
            = button ? static_cast<QWidget*>(new QPushButton("Go", &form)) : new QLabel("Go", &form);
        QFont font = control->font();
        font.setPointSizeF(12);
        control->setFont(font);
        // The box is far larger than "Go" at 12 points in both directions, so any change of size
        // would be an error.
        control->resize(400, 200);
        UtilitiesUi::FitText(control, true, true);
        QCOMPARE(control->font().pointSizeF(), 12.0);
    }

    void fitTextShrinksALongTextIntoTheBox_data()
    {
        QTest::addColumn<bool>("toWidth");
        QTest::addColumn<bool>("toHeight");
        QTest::newRow("width") << true << false;
        QTest::newRow("height") << false << true;
        QTest::newRow("both") << true << true;
    }
    // Pins the chosen size from both sides: the text fits on the requested axes, and the next step
    // up would not.
    void fitTextShrinksALongTextIntoTheBox()
    {
        QFETCH(bool, toWidth);
        QFETCH(bool, toHeight);
        QLabel label("Processing the member list of the centre");
        QFont font = label.font();
        font.setPointSizeF(40);
        label.setFont(font);
        label.resize(120, 14);
        UtilitiesUi::FitText(&label, toWidth, toHeight);
        const qreal size = label.font().pointSizeF();
        QVERIFY(size < 40);
        // The size must be reached from 40 in half-point steps: 31.5, for example, leaves 8.5,
        // which divides by 0.5 without remainder. Halves are exact in floating point, so comparing
        // with zero is sound.
        QCOMPARE(std::fmod(40 - size, 0.5), 0.0);
        const QFontMetricsF metrics(label.font());
        // Only the requested axis is checked. At 1.2 points or less the text may still be too
        // large, because shrinking stops there.
        if (toWidth)
            QVERIFY(metrics.horizontalAdvance(label.text()) <= label.width() || size <= 1.2);
        if (toHeight)
            QVERIFY(metrics.height() <= label.height() || size <= 1.2);
        // Half a point larger would not have fitted.
        QFont larger = label.font();
        larger.setPointSizeF(size + 0.5);
        const QFontMetricsF largerMetrics(larger);
        // With both axes requested, one that overflows is enough, since the tighter axis decides
        // the size.
        QVERIFY((toWidth && largerMetrics.horizontalAdvance(label.text()) > label.width())
            || (toHeight && largerMetrics.height() > label.height()));
    }

    void fitTextStopsAtItsSmallestSize()
    {
        // No readable size gets 500 letters into 10 pixels, so only the lower limit can end the
        // shrinking.
        QLabel label(QString(500, 'W'));
        label.resize(10, 10);
        UtilitiesUi::FitTextToWidth(&label);
        QVERIFY(label.font().pointSizeF() <= 1.2);
        QVERIFY(label.font().pointSizeF() > 0.5);
        // A missing control and a label without text have no size to compare; these calls only
        // have to return.
        UtilitiesUi::FitText(nullptr, true, true);
        QLabel empty;
        UtilitiesUi::FitText(&empty, true, true);
    }

    void fitListItemTextStartsAtTwelve()
    {
        QLabel item("short");
        QFont font = item.font();
        font.setPointSizeF(30);
        item.setFont(font);
        item.resize(300, 20);
        // The font goes from 30 down to 12 although the text is short, so 12 is where fitting
        // starts and not merely an upper bound on the old size.
        UtilitiesUi::FitListItemText(&item);
        QCOMPARE(item.font().pointSizeF(), 12.0);
        item.setText("a much longer name of a member than the row has room for");
        item.resize(60, 20);
        UtilitiesUi::FitListItemText(&item);
        QVERIFY(item.font().pointSizeF() < 12);
        QVERIFY(QFontMetricsF(item.font()).horizontalAdvance(item.text()) <= 60
            || item.font().pointSizeF() <= 1.5);
    }

    void showsProgressOnALabelAndBar()
    {
        QWidget form;
        auto* label = new QLabel(&form);
        auto* bar = new QProgressBar(&form);
        label->resize(600, 30);
        // The total is passed before the position: 10, 3 reads "3 of 10".
        UtilitiesUi::ShowProgressCount(label, bar, "Processing member list", 10, 3);
        QCOMPARE(label->text(), QString("Processing member list 3 of 10"));
        QCOMPARE(label->font().pointSizeF(), 12.0);
        QCOMPARE(bar->maximum(), 10);
        QCOMPARE(bar->value(), 3);
        // Text without a count puts the bar back to 0 of 100, so the earlier 3 of 10 does not
        // linger.
        UtilitiesUi::ShowProgressText(label, bar, "Saving");
        QCOMPARE(label->text(), QString("Saving"));
        QCOMPARE(bar->maximum(), 100);
        QCOMPARE(bar->value(), 0);
        // Either widget may be null. The second call shows that the label is still updated when
        // there is no bar.
        UtilitiesUi::ShowProgressText(nullptr, bar, "Saving");
        UtilitiesUi::ShowProgressCount(label, nullptr, "Saving", 5, 1);
        QCOMPARE(label->text(), QString("Saving 1 of 5"));
    }

    void themesEveryLabelAtAnyDepth()
    {
        QWidget form;
        auto* top = new QLabel("top", &form);
        auto* panel = new QWidget(&form);
        // This label sits three levels below the form, so a walk over direct children alone would
        // miss it.
        auto* inner = new QLabel("inner", new QWidget(panel));
        auto* button = new QPushButton("button", panel);
        // Read before the theme is applied, to show that buttons keep their own colour.
        const QColor buttonColour = button->palette().color(QPalette::ButtonText);
        UtilitiesUi::ApplyLabelTheme(&form);
        QCOMPARE(top->palette().color(QPalette::WindowText), QColor::fromRgba(0xFF15639C));
        QCOMPARE(inner->palette().color(QPalette::WindowText), QColor::fromRgba(0xFF15639C));
        QCOMPARE(button->palette().color(QPalette::ButtonText), buttonColour);
    }

    void combosKeepTheirSelection_data()
    {
        QTest::addColumn<bool>("divisions");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<int>("selectedBefore");
        QTest::addColumn<QString>("selected");
        QTest::newRow("heat: kept") << false << QStringList { "Heat", "Final" } << 1 << "Final";
        QTest::newRow("heat: unknown") << false << QStringList { "Round" } << 0 << "Heat";
        // An index of -1 means that nothing is selected, as in an empty combo.
        QTest::newRow("heat: empty") << false << QStringList {} << -1 << "Heat";
        QTest::newRow("division: kept") << true << QStringList { "R" } << 0 << "R";
        // Matching is case-sensitive: "b" is not "B", so the selection falls back to the first
        // entry.
        QTest::newRow("division: other case") << true << QStringList { "b" } << 0 << "--";
    }
    void combosKeepTheirSelection()
    {
        QFETCH(bool, divisions);
        QFETCH(QStringList, before);
        QFETCH(int, selectedBefore);
        QFETCH(QString, selected);
        QComboBox combo;
        combo.addItems(before);
        combo.setCurrentIndex(selectedBefore);
        if (divisions)
            UtilitiesUi::FillDivisionCombo(&combo);
        else
            UtilitiesUi::FillHeatTypeCombo(&combo);
        QStringList items;
        for (int i = 0; i < combo.count(); ++i)
            items << combo.itemText(i);
        // Comparing the whole list also proves that the old entries are replaced, not added to,
        // and that the order is fixed.
        QCOMPARE(items,
            divisions ? QStringList({ "--", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "R", "N" })
                      : QStringList({ "Heat", "Semi", "Final" }));
        QCOMPARE(combo.currentText(), selected);
    }

    void celebrationOverlayIsGoneWhenItEnds_data()
    {
        QTest::addColumn<double>("scale");
        QTest::newRow("no animation time") << 0.0;
        QTest::newRow("real time") << 1.0;
    }
    void celebrationOverlayIsGoneWhenItEnds()
    {
        QFETCH(double, scale);
        // Overrides the zero scale from init for the real-time row.
        Animation::SetScale(scale);
        QWidget form;
        form.resize(300, 300);
        form.show();
        QPointer<QWidget> overlay = UtilitiesUi::PlayCelebration(&form, 150, 200);
        QVERIFY(overlay);
        QCOMPARE(overlay->geometry(), form.rect());
        QVERIFY(overlay->testAttribute(Qt::WA_TransparentForMouseEvents));
        if (scale > 0)
            QCOMPARE(static_cast<CelebrationOverlay*>(overlay.data())->PieceCount(), 10);
        // Waiting this way keeps the event loop running, so timers and deferred deletions can take
        // place.
        QVERIFY(QTest::qWaitFor([&] { return overlay.isNull(); }, 5000));
        QVERIFY(form.findChildren<CelebrationPiece*>().isEmpty());
    }

    void closingTheFormDuringACelebrationIsSafe()
    {
        Animation::SetScale(1);
        // Made on the heap so that the test can delete it while the animation is still running.
        auto* form = new QWidget;
        form->show();
        QPointer<QWidget> overlay = UtilitiesUi::PlayCelebration(form, 10, 100);
        const QPointer<CelebrationPiece> piece = form->findChild<CelebrationPiece*>();
        // The piece starts from a height of 100, so a smaller y shows that it is already moving.
        // The pointer is tested first because it may be null.
        QVERIFY(QTest::qWaitFor([&] { return piece && piece->y < 100; }, 5000));
        delete form;
        QVERIFY(overlay.isNull());
        // Carries out deletions still queued, so one that touched the dead form would show up
        // inside this test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(UtilitiesUi::PlayCelebration(nullptr, 0, 0) == nullptr);
    }
};

QTEST_MAIN(UtilitiesUiTest)
#include "tst_utilities_ui.moc"
