/*
 * Renders one keypad label twice, under Qt's own drop shadow and under LabelGlow, and compares the
 * two pictures pixel by pixel. The shadowed pad is drawn once, in its final state. The glowing pad
 * is drawn an extra time first, at another strength and before any change of text or position, so
 * that anything the glow keeps from one frame to the next is put to the test.
 */
#include "widgets/LabelGlow.h"

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QtTest>

namespace {
// A keypad's value label on its blue, as the keypad shows it.
struct Keypad {
    QWidget pad;
    // A child of pad, which deletes it.
    QLabel* label;
    Keypad()
    {
        pad.resize(240, 90);
        pad.setAutoFillBackground(true);
        QPalette blue = pad.palette();
        blue.setColor(QPalette::Window, QColor(0x15, 0x63, 0x9C));
        pad.setPalette(blue);
        label = new QLabel(&pad);
        label->setGeometry(60, 20, 120, 50);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        // Raises the bottom-aligned text: its area ends 15 px above the lower edge, at 35 of the
        // label's 50 px.
        label->setContentsMargins(0, 0, 0, 15);
        QFont font = label->font();
        font.setPixelSize(21);
        label->setFont(font);
        QPalette white = label->palette();
        white.setColor(QPalette::WindowText, Qt::white);
        label->setPalette(white);
    }
};

// The largest difference of any colour channel between two pictures of the same size.
int LargestDifference(const QImage& a, const QImage& b)
{
    int largest = 0;
    // The bounds come from a alone, so the caller has to compare the sizes first.
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({ largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                std::abs(qBlue(p) - qBlue(q)) });
        }
    return largest;
}
} // namespace

class LabelGlowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each frame of the pulse draws the glow once worked out; it must look as the drop shadow did at that
    // strength, and follow the label when its text changes or it moves.
    void looksLikeTheDropShadowAtEveryStrength_data()
    {
        QTest::addColumn<qreal>("strength");
        QTest::addColumn<QString>("typed");
        // An empty "typed" keeps the first text; moveBy is a vertical shift in pixels.
        QTest::addColumn<int>("moveBy");
        QTest::newRow("none") << 0.0 << QString() << 0;
        QTest::newRow("half") << 0.5 << QString() << 0;
        QTest::newRow("full") << 1.0 << QString() << 0;
        QTest::newRow("a value typed after the first frame") << 0.8 << "901" << 0;
        QTest::newRow("the keypad slid after the first frame") << 1.0 << QString() << -12;
    }
    void looksLikeTheDropShadowAtEveryStrength()
    {
        QFETCH(qreal, strength);
        QFETCH(QString, typed);
        QFETCH(int, moveBy);
        Keypad shadowed;
        Keypad glowing;
        auto* shadow = new QGraphicsDropShadowEffect(shadowed.label);
        // Without an offset the shadow lies evenly round the glyphs, as a glow does.
        shadow->setOffset(0, 0);
        shadow->setBlurRadius(18);
        QColor colour(Qt::white);
        // For the shadow, strength is the alpha of its colour.
        colour.setAlphaF(static_cast<float>(strength));
        shadow->setColor(colour);
        shadowed.label->setGraphicsEffect(shadow);
        auto* glow = new LabelGlow(glowing.label, Qt::white, 18);
        glowing.label->setGraphicsEffect(glow);
        for (Keypad* pad : { &shadowed, &glowing })
            pad->label->setText(QStringLiteral("04.10"));
        // A first frame at 0.3, a strength no row uses, with "04.10" at the old place. A glow that
        // kept its picture too long would show it in the second frame.
        glow->SetStrength(0.3);
        glowing.pad.grab();
        glow->SetStrength(strength);
        for (Keypad* pad : { &shadowed, &glowing }) {
            if (!typed.isEmpty())
                pad->label->setText(typed);
            pad->label->move(pad->label->pos() + QPoint(0, moveBy));
        }
        // Both go to one format without alpha, so only the visible colours are compared.
        const QImage expected = shadowed.pad.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage drawn = glowing.pad.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(drawn.size(), expected.size());
        // Rounding apart, the same picture.
        QVERIFY2(LargestDifference(drawn, expected) <= 4,
            qPrintable(QString::number(LargestDifference(drawn, expected))));
    }
};

// The test class is declared in a .cpp file, so its moc output has to be included at the end.
QTEST_MAIN(LabelGlowTest)
#include "tst_labelglow.moc"
