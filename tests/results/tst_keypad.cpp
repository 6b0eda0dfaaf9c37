/*
 * Tests the rules behind a result keypad: how keys build up a distance, a time or a comment, which
 * statuses an event category offers, what the foul key shows and sets, and how the selection moves
 * between rows and columns. The edit buffer is the one part with state: it is opened with a start
 * text, column and kind, then fed key by key, and each key depends on what came before. The other
 * functions get what they need as arguments, so their cases are plain tables of input and expected
 * output.
 */
#include "results/Keypad.h"

#include <QtTest>

using namespace Keypad;

namespace {
// "<" stands for the backspace key in the tables.
QString Type(const QString& start, int column, bool time, const QString& keys)
{
    // A new buffer for each case, because it remembers whether a key has been pressed since Open.
    EditBuffer buffer;
    buffer.Open(start, column, time);
    for (QChar key : keys)
        buffer.Input(key == QLatin1Char('<') ? Backspace : key);
    return buffer.Text();
}
} // namespace

class KeypadTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Columns 0 to 2 take a distance or a time, depending on the flag, and column 3 takes a
    // comment, which has rules of its own. A refused key leaves the text as it is, and the keys
    // after it still count.
    void buildsBufferFromKeys_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("time");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("expected");

        // A typed point stays where it is, and two decimals are the limit, so the 5 is refused.
        QTest::newRow("distance decimals") << "" << 0 << false << "12.345"
                                           << "12.34";
        // After a leading 0 a point has to come next; the row below shows that decimals are then
        // accepted.
        QTest::newRow("distance zero refuses digit") << "" << 0 << false << "05"
                                                     << "0";
        QTest::newRow("distance zero then decimals") << "" << 0 << false << "0.125"
                                                     << "0.12";
        // The point set by the buffer moves as digits arrive: "12", then "1.23", then "12.34". A
        // fifth digit is refused.
        QTest::newRow("distance four digits") << "" << 1 << false << "12345"
                                              << "12.34";
        QTest::newRow("distance third digit brings the point") << "" << 0 << false << "312"
                                                               << "3.12";
        // Going back from three digits to two takes away the placed point together with the digit,
        // "3.12" to "31" and not "3.1".
        QTest::newRow("distance backspace takes the point back") << "" << 0 << false << "312<"
                                                                 << "31";
        QTest::newRow("distance placed point refuses a point") << "" << 0 << false << "312."
                                                               << "3.12";
        QTest::newRow("distance dot on empty") << "" << 2 << false << "."
                                               << "0.";
        QTest::newRow("distance second dot") << "" << 0 << false << "1.."
                                             << "1.";
        QTest::newRow("distance colon ignored") << "" << 0 << false << "1:2"
                                                << "12";
        // The start text counts as selected: the first key replaces it as a whole, and a first
        // backspace clears it as a whole. From the second key on, digits are added and backspace
        // removes one.
        QTest::newRow("first key replaces") << "10.50" << 0 << false << "5"
                                            << "5";
        QTest::newRow("first backspace empties") << "10.50" << 0 << false << "<"
                                                 << "";
        QTest::newRow("later backspace removes one") << "10.50" << 0 << false << "12<"
                                                     << "1";
        QTest::newRow("foul blocks digits") << "No Throw" << 0 << false << "<5"
                                            << "5";
        // Missing parts in front are filled with zeros, a minute of 0 for the colon and "0:00" for
        // the point.
        QTest::newRow("time colon on empty") << "" << 1 << true << ":"
                                             << "0:";
        QTest::newRow("time dot on empty") << "" << 1 << true << "."
                                           << "0:00.";
        // The first seconds digit after a colon can be 5 at most, since 60 seconds would be a
        // minute. 7 and, in the next row, 6 are refused.
        QTest::newRow("time high seconds digit refused") << "" << 1 << true << "1:7"
                                                         << "1:";
        QTest::newRow("time 1:6 refused") << "" << 1 << true << "1:6"
                                          << "1:";
        // The point ends the seconds, so a single digit is taken as units and padded: "1:5"
        // becomes "1:05." and an empty field "1:00.".
        QTest::newRow("time pads one seconds digit") << "" << 1 << true << "1:5."
                                                     << "1:05.";
        QTest::newRow("time pads no seconds digit") << "" << 1 << true << "1:."
                                                    << "1:00.";
        QTest::newRow("time two minute digits") << "" << 1 << true << "59:"
                                                << "59:";
        // Without a colon the digits are seconds, and the third one brings the point as it does
        // for a distance: "591" is 59.1 seconds and not a time with minutes.
        QTest::newRow("time third digit brings the point") << "" << 1 << true << "591"
                                                           << "59.1";
        QTest::newRow("time full") << "" << 1 << true << "2:35.678"
                                   << "2:35.67";
        QTest::newRow("time third seconds digit") << "" << 1 << true << "2:355"
                                                  << "2:35";
        // A colon is refused once there is a point, as minutes cannot follow the fractions.
        QTest::newRow("time colon after dot") << "" << 1 << true << "12.3:"
                                              << "12.3";
        QTest::newRow("time second colon") << "" << 1 << true << "1:2:"
                                           << "1:2";
        // Unlike a result, a comment is not carried over: the old "7" is gone before the first
        // digit.
        QTest::newRow("comment starts empty") << "7" << 3 << false << "12"
                                              << "12";
        // Four characters at most, and a point counts as one of them. No point is placed by itself
        // here, so "1234" stays as typed.
        QTest::newRow("comment fifth digit") << "" << 3 << false << "12345"
                                             << "1234";
        QTest::newRow("comment dot first refused") << "" << 3 << false << ".1"
                                                   << "1";
        QTest::newRow("comment second dot") << "" << 3 << false << "1.2."
                                            << "1.2";
        QTest::newRow("comment dot as fifth char") << "" << 3 << false << "1234."
                                                   << "1234";
        QTest::newRow("comment colon ignored") << "" << 3 << false << "1:"
                                               << "1";
        QTest::newRow("comment backspace") << "" << 3 << false << "12<"
                                           << "1";
        QTest::newRow("other keys ignored") << "" << 0 << false << "1a-2"
                                            << "12";
        // Arabic-Indic and fullwidth digits are digits to Unicode but no result or finishing order.
        QTest::newRow("other scripts' digits ignored in a result")
            << "" << 0 << false << QStringLiteral("1\u0663\uFF152") << "12";
        QTest::newRow("other scripts' digits ignored in a comment")
            << "" << 3 << false << QStringLiteral("\u0663\u09697") << "7";
    }
    void buildsBufferFromKeys()
    {
        QFETCH(QString, start);
        QFETCH(int, column);
        QFETCH(bool, time);
        QFETCH(QString, keys);
        QFETCH(QString, expected);
        QCOMPARE(Type(start, column, time, keys), expected);
    }

    void foulTextBlocksUntilBackspace()
    {
        EditBuffer buffer;
        buffer.Open(QString(), 0, false);
        // One key before SetText ends the state in which the next key would replace the whole
        // text. The refused keys below thus show the block itself.
        buffer.Input(QLatin1Char('4'));
        buffer.SetText(QStringLiteral("No Jump"));
        for (QChar key : QStringLiteral("5.:"))
            buffer.Input(key);
        QCOMPARE(buffer.Text(), QStringLiteral("No Jump"));
        // A single backspace removes the whole foul text, not just its last letter, and opens the
        // buffer for digits again.
        buffer.Input(Backspace);
        QCOMPARE(buffer.Text(), QString());
    }

    // The lists share their order, and the field events have their foul text as an extra item
    // before "Participate". That moves "Participate" from index 4 in running to 5 in the other
    // two.
    void statusListPerCategory_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("running") << "running" << QStringList { "DNS", "OK", "DNF", "DSQ", "Participate" };
        QTest::newRow("throwing") << "throwing"
                                  << QStringList { "DNS", "OK", "DNF", "DSQ", "No Throw", "Participate" };
        QTest::newRow("jumping") << "jumping"
                                 << QStringList { "DNS", "OK", "DNF", "DSQ", "No Jump", "Participate" };
    }
    void statusListPerCategory()
    {
        QFETCH(QString, category);
        QFETCH(QStringList, codes);
        QStringList got;
        for (const StatusItem& item : StatusItems(category))
            got << item.code;
        QCOMPARE(got, codes);
        // Index 2 is the same status in each of the three lists, because the extra item comes
        // later.
        QCOMPARE(StatusItems(category)[2].text, QStringLiteral("Did Not Finish"));
    }

    void statusSelection()
    {
        const auto throwing = StatusItems(QStringLiteral("throwing"));
        // "No Jump" is not in the throwing list, but as a foul it selects the list's own foul item
        // at index 4.
        QCOMPARE(StatusIndex(throwing, QStringLiteral("No Jump")), 4);
        QCOMPARE(StatusIndex(throwing, QStringLiteral("Participate")), 5);
        // An unknown text selects the first item. StatusIndexOfCode below reports -1 instead when
        // the code is not in the list, so a caller can tell the two apart.
        QCOMPARE(StatusIndex(throwing, QStringLiteral("bogus")), 0);
        QCOMPARE(StatusIndexOfCode(StatusItems(QStringLiteral("running")), QStringLiteral("No Throw")), -1);
    }

    // For throwing and jumping the label is the foul text of the category. For running it depends
    // on the status: the key offers DNF, or DSQ if the status is DNF already.
    void foulKeyLabelAndToggle_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("label");
        QTest::newRow("throwing") << "throwing"
                                  << "DNF"
                                  << "No Throw";
        QTest::newRow("jumping") << "jumping"
                                 << "OK"
                                 << "No Jump";
        QTest::newRow("running ok") << "running"
                                    << "OK"
                                    << "DNF";
        QTest::newRow("running dnf") << "running"
                                     << "DNF"
                                     << "DSQ";
        QTest::newRow("running dsq") << "running"
                                     << "DSQ"
                                     << "DNF";
    }
    void foulKeyLabelAndToggle()
    {
        QFETCH(QString, category);
        QFETCH(QString, status);
        QFETCH(QString, label);
        QCOMPARE(FoulKeyLabel(category, status), label);
        // Only running switches between two labels. With status OK the label is DNF, pressing sets
        // DNF, and the next label is DSQ; pressing that leads back to DNF.
        if (category == QLatin1String("running")) {
            // Pressing the key sets its label as status and relabels it for the other one.
            const QString set = FoulKeyStatus(label);
            QCOMPARE(FoulKeyNextLabel(set), set == QLatin1String("DNF") ? QString("DSQ") : QString("DNF"));
        }
    }

    // A walk goes on past either end of the list and leaves out hidden rows. From row 0 a step of
    // -1 over { true, false, true, false } wraps to 3, which is hidden, and stops at 2.
    void walksRows_data()
    {
        QTest::addColumn<QList<bool>>("visible");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("expected");
        const QList<bool> all { true, true, true, true };
        QTest::newRow("next") << all << 1 << 1 << 2;
        QTest::newRow("next wraps") << all << 3 << 1 << 0;
        QTest::newRow("prev wraps") << all << 0 << -1 << 3;
        QTest::newRow("skips hidden") << QList<bool> { true, false, false, true } << 0 << 1 << 3;
        QTest::newRow("prev skips hidden") << QList<bool> { true, false, true, false } << 0 << -1 << 2;
        // Coming back to the starting row is no move, so the answer is -1 and not the row itself.
        // An empty list gives -1 as well, although from is 0 and points at no row.
        QTest::newRow("one visible row") << QList<bool> { false, true, false } << 1 << 1 << -1;
        QTest::newRow("only row") << QList<bool> { true } << 0 << -1 << -1;
        QTest::newRow("no rows") << QList<bool> {} << 0 << 1 << -1;
    }
    void walksRows()
    {
        QFETCH(QList<bool>, visible);
        QFETCH(int, from);
        QFETCH(int, step);
        QFETCH(int, expected);
        // WalkRows takes a std::vector<bool>, while the table holds a QList, hence the conversion.
        QCOMPARE(WalkRows(std::vector<bool>(visible.begin(), visible.end()), from, step), expected);
    }

    // Columns do not wrap as rows do: a step past either edge gives -1.
    void stepsOnlyThroughShownColumns_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("single");
        QTest::addColumn<int>("expected");
        QTest::newRow("right") << 0 << 1 << false << 1;
        QTest::newRow("left edge") << 0 << -1 << false << -1;
        QTest::newRow("right edge") << 3 << 1 << false << -1;
        // In single mode just columns 1 and 3 are shown, so one step to the right goes from 1 to
        // 3, and a step to the left from 1 finds no column although 0 exists.
        QTest::newRow("single right") << 1 << 1 << true << 3;
        QTest::newRow("single left") << 3 << -1 << true << 1;
        QTest::newRow("single left edge") << 1 << -1 << true << -1;
    }
    void stepsOnlyThroughShownColumns()
    {
        QFETCH(int, column);
        QFETCH(int, step);
        QFETCH(bool, single);
        QFETCH(int, expected);
        QCOMPARE(StepColumn(column, step, single), expected);
    }

    void unexpectedResultQuestion()
    {
        // The flag picks "better" for true and "lower" for false. Name and result go in as given,
        // so "12.00" keeps its zeros.
        QCOMPARE(UnexpectedResultText(true, QStringLiteral("Ava"), QStringLiteral("12.00")),
            QStringLiteral("Ava's result (12.00) is better than expected, are you sure this is correct?"));
        QCOMPARE(UnexpectedResultText(false, QStringLiteral("Ava"), QStringLiteral("1.00")),
            QStringLiteral("Ava's result (1.00) is lower than expected, are you sure this is correct?"));
    }
};

// The tested functions need no window, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(KeypadTest)
#include "tst_keypad.moc"
