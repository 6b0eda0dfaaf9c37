/*
 * Tests the select button by itself, both as a toggle and as a plain push button. Mouse events or
 * SetSelected change its state, and the tests compare CurrentLook with the resting look that
 * StopLook gives for that state. The animation scale decides how they read it: at 0 the look is
 * checked at once, at 1 it is polled until it arrives.
 */
#include "events/SelectButton.h"
#include "platform/Animation.h"

#include <QMouseEvent>
#include <QtTest>

namespace {
QImage Picture(int size, QColor colour)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// The point (10, 10) lies inside the button's 75 by 50 face, so both halves of the click land on
// it.
void Press(TSelectButton& button)
{
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(10, 10));
}

// Compares field by field, so a failure names the value that differs; the first mismatch ends the
// helper.
void CompareLook(const TSelectButton::Look& actual, const TSelectButton::Look& expected)
{
    QCOMPARE(actual.moveX, expected.moveX);
    QCOMPARE(actual.moveY, expected.moveY);
    QCOMPARE(actual.front, expected.front);
    QCOMPARE(actual.text, expected.text);
    QCOMPARE(actual.blur, expected.blur);
    QCOMPARE(actual.shadowRight, expected.shadowRight);
    QCOMPARE(actual.shadowBottom, expected.shadowBottom);
}
} // namespace

class SelectButtonTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Some tests set the scale to 1, so it is put back to 0 before each one.
    void init() { Animation::SetScale(0); }

    // The radius is a fifth of the smaller side: 50 / 5 = 10 at the initial size, then 40 / 5 = 8
    // after the resize.
    void cornerRadiusFollowsTheSmallerSide()
    {
        TSelectButton button(nullptr, Picture(38, Qt::white), Picture(44, Qt::blue));
        QCOMPARE(button.size(), QSize(75, 50));
        QCOMPARE(button.CornerRadius(), 10.0);
        button.resize(50, 40);
        QCOMPARE(button.CornerRadius(), 8.0);
    }

    void selectableButtonTogglesOnEveryPress()
    {
        TSelectButton button(nullptr, Picture(38, Qt::white), Picture(44, Qt::blue));
        Press(button);
        QVERIFY(button.Selected());
        CompareLook(button.CurrentLook(), TSelectButton::StopLook(true));
        QCOMPARE(button.CurrentLook().text, QColor(Qt::white));
        Press(button);
        QVERIFY(!button.Selected());
        CompareLook(button.CurrentLook(), TSelectButton::StopLook(false));
        QCOMPARE(button.CurrentLook().text, QColor(0x15, 0x63, 0x9C));
    }

    // moveX rests at 5 when not selected, so a value above 5 means the run has begun. Once it is
    // back at 5 the whole look is compared with no further wait, so the other values must arrive
    // together with it.
    void valuesRunTogetherFromWhereTheyAre()
    {
        Animation::SetScale(1);
        TSelectButton button(nullptr, Picture(38, Qt::white), Picture(44, Qt::blue));
        button.SetSelected(true);
        QVERIFY(QTest::qWaitFor([&] { return button.CurrentLook().moveX > 5; }, 20000));
        // Turned back half way: everything ends at the not-selected column.
        button.SetSelected(false);
        QVERIFY(QTest::qWaitFor([&] { return button.CurrentLook().moveX == 5; }, 20000));
        CompareLook(button.CurrentLook(), TSelectButton::StopLook(false));
    }

    void pushButtonReportsEachPressOnceAndKeepsItsFace()
    {
        QFETCH(double, scale);
        Animation::SetScale(scale);
        TSelectButton button(nullptr, Picture(38, Qt::white), Picture(44, Qt::blue));
        button.SetSelectable(false);
        int presses = 0;
        // A wrong sender leaves the lambda before the count goes up, so the wait for that press
        // fails too.
        button.OnPress = [&](TSelectButton* sender) {
            QCOMPARE(sender, &button);
            ++presses;
        };
        for (int press = 1; press <= 2; ++press) {
            Press(button);
            // Waits for the exact count, since the report may come only after the animation has
            // run.
            QVERIFY(QTest::qWaitFor([&] { return presses == press; }, 20000));
            QVERIFY(QTest::qWaitFor([&] { return button.CurrentLook().moveX == 5; }, 20000));
            QVERIFY(!button.Selected());
            QCOMPARE(button.CurrentLook().front, 1.0);
            QCOMPARE(button.CurrentLook().text, QColor(0x15, 0x63, 0x9C));
        }
        // Gives a late extra report the chance to arrive before the final count.
        QTest::qWait(0);
        QCOMPARE(presses, 2);
    }
    // QtTest pairs this with the test through the _data suffix and runs the test once per row. The
    // column name and type must match its QFETCH.
    void pushButtonReportsEachPressOnceAndKeepsItsFace_data()
    {
        QTest::addColumn<double>("scale");
        QTest::newRow("no animation time") << 0.0;
        QTest::newRow("animated") << 1.0;
    }

    void captionIsFittedInsideTheFace()
    {
        QFETCH(QString, caption);
        QFETCH(bool, shrinks);
        TSelectButton button(nullptr, Picture(38, Qt::white), Picture(44, Qt::blue));
        button.SetText(caption);
        QCOMPARE(button.Text(), caption);
        // An empty caption has nothing to shrink for and keeps the full 15 points.
        if (!shrinks) {
            QCOMPARE(button.CaptionFontSize(), 15.0);
            return;
        }
        QVERIFY(button.CaptionFontSize() < 15);
        // Rebuilds the caption's font in bold at the fitted size to measure the width
        // independently.
        QFont font = button.font();
        font.setBold(true);
        font.setPointSizeF(button.CaptionFontSize());
        // A size of 1.2 or less also passes, even if the text is still wider than its rectangle.
        QVERIFY(QFontMetricsF(font).horizontalAdvance(caption) <= button.CaptionRect().width()
            || button.CaptionFontSize() <= 1.2);
    }
    void captionIsFittedInsideTheFace_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("shrinks");
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("long") << QStringLiteral("U17M Open Championship") << true;
    }

    // The scale is 0, so the second grab already shows the selected look. The picture has to
    // change while no graphics effect is set on the widget.
    void paintsWithoutAnEffect()
    {
        TSelectButton button(nullptr, Picture(38, Qt::white), Picture(44, Qt::blue));
        button.SetText(QStringLiteral("U10M"));
        const QImage before = button.grab().toImage();
        button.SetSelected(true);
        QVERIFY(button.graphicsEffect() == nullptr);
        QVERIFY(button.grab().toImage() != before);
    }
};

QTEST_MAIN(SelectButtonTest)
#include "tst_selectbutton.moc"
