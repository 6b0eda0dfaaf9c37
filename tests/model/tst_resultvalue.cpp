/*
 * Exercises the free functions that turn a result into text and back, and those that classify
 * units and improvement words. QtTest fills the rows from each _data slot before it runs the slot
 * of the same name. The two case tables feed such slots and are walked again under a German
 * locale, so a new row is checked in both settings. A separate round trip formats, parses and
 * formats again.
 */
#include "model/ResultValue.h"

#include <QtTest>
#include <clocale>

namespace {
struct FormatCase {
    const char* uom;
    float value;
    const char* text;
};
// With a unit containing m.s, minutes are split off before the seconds are rounded: 59.999 leaves
// 0 minutes and 59.999 seconds, giving 00:60.00 and not 01:00.00. Minutes stop at 99 while the
// seconds keep their remainder: 6030.5 is 100 minutes and 30.5 seconds, shown as 99:30.50.
const FormatCase formatCases[] = {
    { "m", 0.0f, "00.00" },
    { "m", 5.5f, "05.50" },
    { "m", 12.345f, "12.35" },
    // The float nearest 10.115 lies just below it.
    { "m", 10.115f, "10.11" },
    { "m", 123.456f, "123.46" },
    { "m", -1.0f, "-1.00" },
    { "m", 0.005f, "00.00" },
    { "sec", 10.5f, "10.50" },
    { "m.s", 0.0f, "00:00.00" },
    { "m.s", 83.45f, "01:23.45" },
    { "M.S", 65.5f, "01:05.50" },
    { "min m.s", 3599.99f, "59:59.99" },
    { "m.s", 59.999f, "00:60.00" },
    { "m.s", 6000.0f, "99:00.00" },
    { "m.s", 6030.5f, "99:30.50" },
    { "m.s", -1.0f, "00:-1.00" },
};

struct ParseCase {
    const char* text;
    float value;
};
// Text that is not one finite number counts as 0, and so does an unreadable minutes part: nan:30
// gives 30. Minutes count 60 each, so 5: gives 300, while 1e38:00 exceeds the float range and
// gives 0.
const ParseCase parseCases[] = {
    { "01:23.45", 83.45f },
    { "1:2:3", 3.0f },
    { ":30", 30.0f },
    { "5:", 300.0f },
    { "12.34", 12.34f },
    { "-1.00", -1.0f },
    { "No Throw", 0.0f },
    { "", 0.0f },
    { "12,34", 0.0f },
    { "NaN", 0.0f },
    { "inf", 0.0f },
    { "-inf", 0.0f },
    { "1e39", 0.0f },
    { "1e38:00", 0.0f },
    { "nan:30", 30.0f },
    { "08.17", 8.17f },
    { "-0.50", -0.5f },
    { "0000000000000012.5", 12.5f },
    { "12345678.9", 12345679.0f },
    { "1.5.2", 0.0f },
    { "1-2", 0.0f },
    { "-", 0.0f },
    { " 8.10 ", 8.1f },
    { "+1.5", 1.5f },
    { "1e2", 100.0f },
};
} // namespace

class ResultValueTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void improvementIsUpOnlyForUp_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("up");
        QTest::newRow("Up") << "Up" << true;
        QTest::newRow("UP") << "UP" << true;
        QTest::newRow("up") << "up" << true;
        QTest::newRow("trailing blank") << "Up " << false;
        QTest::newRow("more letters") << "Upward" << false;
        QTest::newRow("Down") << "Down" << false;
        QTest::newRow("empty") << "" << false;
    }
    void improvementIsUpOnlyForUp()
    {
        QFETCH(QString, text);
        QFETCH(bool, up);
        QCOMPARE(IsImprovementUp(text), up);
    }

    void minutesSecondsUnitsContainMDotS_data()
    {
        QTest::addColumn<QString>("uom");
        QTest::addColumn<bool>("minutesSeconds");
        QTest::newRow("m.s") << "m.s" << true;
        QTest::newRow("M.S") << "M.S" << true;
        QTest::newRow("inside") << "time (mm.ss)" << true;
        QTest::newRow("with a blank") << "m. s" << false;
        // Unicode case folding maps U+017F to a plain s, so a match that folds case that way would
        // wrongly accept this unit.
        QTest::newRow("long s") << QString::fromUtf8("m.\u017F") << false;
        QTest::newRow("without the point") << "ms" << false;
        QTest::newRow("metres") << "m" << false;
    }
    void minutesSecondsUnitsContainMDotS()
    {
        QFETCH(QString, uom);
        QFETCH(bool, minutesSeconds);
        QCOMPARE(IsMinutesSeconds(uom), minutesSeconds);
    }

    void formatsValues_data()
    {
        QTest::addColumn<QString>("uom");
        QTest::addColumn<float>("value");
        QTest::addColumn<QString>("text");
        for (const FormatCase& c : formatCases)
            QTest::addRow("%s %s", c.uom, c.text) << c.uom << c.value << c.text;
    }
    void formatsValues()
    {
        QFETCH(QString, uom);
        QFETCH(float, value);
        QFETCH(QString, text);
        QCOMPARE(FormatResultValue(uom, value), text);
    }

    void formatsValuesOutsideAnyIntegerRange_data()
    {
        QTest::addColumn<float>("value");
        QTest::newRow("largest float") << std::numeric_limits<float>::max();
        QTest::newRow("lowest float") << std::numeric_limits<float>::lowest();
        QTest::newRow("infinity") << std::numeric_limits<float>::infinity();
        QTest::newRow("NaN") << std::numeric_limits<float>::quiet_NaN();
    }
    void formatsValuesOutsideAnyIntegerRange()
    {
        // Only that they come back as text, without undefined conversions (the sanitizer watches).
        QFETCH(float, value);
        QVERIFY(!FormatResultValue("m.s", value).isEmpty());
        QVERIFY(!FormatResultValue("m", value).isEmpty());
        if (value == std::numeric_limits<float>::max())
            QVERIFY(FormatResultValue("m.s", value).startsWith("99:"));
    }

    void parsesTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<float>("value");
        for (const ParseCase& c : parseCases)
            QTest::addRow("\"%s\"", c.text) << c.text << c.value;
    }
    void parsesTexts()
    {
        QFETCH(QString, text);
        QFETCH(float, value);
        // Both units must give the same value: the colon in the text, not the unit, decides
        // whether minutes are read, so 01:23.45 is 83.45 for m too.
        QCOMPARE(ParseResultValue(text, "m.s"), value);
        QCOMPARE(ParseResultValue(text, "m"), value);
    }

    void roundTripsEveryHundredthUpToOneHundredMinutes()
    {
        // The last value is 5999.99, shown as 99:59.99. From 6000 on the minutes are capped, so
        // the text no longer leads back to the value.
        for (int hundredths = 0; hundredths < 600000; ++hundredths) {
            const float value = static_cast<float>(hundredths / 100.0);
            for (const char* uom : { "m.s", "m" }) {
                const QString text = FormatResultValue(uom, value);
                const float back = ParseResultValue(text, uom);
                // Rounding to hundredths may move a value by 0.005; the rest of the tolerance
                // absorbs float error. The second condition demands that the text itself is
                // stable.
                if (std::fabs(back - value) > 0.006f || FormatResultValue(uom, back) != text)
                    QFAIL(qPrintable(QString("%1 %2 -> %3 -> %4").arg(uom).arg(value).arg(text).arg(back)));
            }
        }
    }

    void ignoresTheLocaleForFormattingAndParsing()
    {
        const QLocale previous;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // The name is copied into a string because a later setlocale call may overwrite the buffer
        // it points to.
        const std::string previousC = std::setlocale(LC_ALL, nullptr);
        const bool german = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
        // Faults are collected and compared only after both locales are restored. A failing
        // QCOMPARE returns at once and would leave German set for the tests that follow.
        QStringList faults;
        for (const FormatCase& c : formatCases)
            if (FormatResultValue(c.uom, c.value) != QLatin1String(c.text))
                faults << c.text;
        for (const ParseCase& c : parseCases)
            if (ParseResultValue(c.text) != c.value)
                faults << c.text;
        std::setlocale(LC_ALL, previousC.c_str());
        QLocale::setDefault(previous);
        QCOMPARE(faults, QStringList());
        if (!german)
            qInfo("de_DE.UTF-8 is not installed: only the Qt default locale was German");
    }
};

QTEST_GUILESS_MAIN(ResultValueTest)
#include "tst_resultvalue.moc"
