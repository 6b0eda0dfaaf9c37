/*
 * Turns key presses into the text of a distance, a time or a short comment, and answers the
 * keypad's questions about status, foul key and navigation. Open starts a column and resets its
 * flags; Input then sends each key to the comment or the result rules, which edit the one shared
 * text in place. The result rules tell the state of an entry from the positions of its point and
 * colon and from pointPlaced, so these must stay in step with the text. The remaining functions
 * keep no state between calls.
 */
#include "results/Keypad.h"

namespace Keypad {
namespace {
const QString NoThrow = QStringLiteral("No Throw");
const QString NoJump = QStringLiteral("No Jump");

// Position counted from 1 of the last occurrence, 0 when absent.
int LastPos(const QString& text, QChar c)
{
    // lastIndexOf gives -1 when nothing is found, so adding 1 yields 0. A found position counted
    // from 1 is also the index of the character after it, which InputResult uses to cut out the
    // seconds.
    return static_cast<int>(text.lastIndexOf(c)) + 1;
}

// Three or four digits of a distance typed without a point are metres and centimetres, as on a measuring
// tape read aloud: 3 1 2 reads 3.12, 1 2 3 4 reads 12.34. Fewer digits are whole metres.
QString DistanceDigits(const QString& digits)
{
    return digits.size() < 3 ? digits : digits.left(digits.size() - 2) + QLatin1Char('.') + digits.right(2);
}

// Only "0" to "9": other scripts' digits would not read back as a value.
bool IsAsciiDigit(QChar key)
{
    return key >= QLatin1Char('0') && key <= QLatin1Char('9');
}
} // namespace

bool IsFoulText(const QString& text)
{
    return text == NoThrow || text == NoJump;
}

bool IsKeypadKey(QChar key)
{
    return IsAsciiDigit(key) || key == QLatin1Char('.') || key == QLatin1Char(':') || key == Backspace;
}

void EditBuffer::Open(const QString& value, int editColumn, bool time)
{
    column = editColumn;
    timeEvent = time;
    // A comment starts empty whatever value is passed in, while a result stays readable until the
    // first key replaces it.
    text = column == CommentColumn ? QString() : value;
    firstKeyReplaces = true;
    digitRefused = false;
    pointPlaced = false;
    typed = false;
}

bool EditBuffer::Input(QChar key)
{
    if (!IsKeypadKey(key))
        return false;
    if (column == CommentColumn)
        return InputComment(key);
    // Set before the rules run, so a refused key counts as typing too. Comment keys have already
    // returned and do not touch the flag.
    typed = true;
    const bool taken = InputResult(key);
    if (!taken && IsAsciiDigit(key))
        digitRefused = true;
    return taken;
}

bool EditBuffer::InputComment(QChar key)
{
    // Four characters at most, whatever the key: the finishing order is a short number.
    const QString before = text;
    // Backspace reports true even on an empty comment; the other keys report whether the text
    // changed.
    if (key == Backspace) {
        text.chop(1);
        return true;
    }
    if (key == QLatin1Char('.')) {
        if (!text.isEmpty() && !text.contains(QLatin1Char('.')) && text.size() < 4)
            text += key;
    } else if (IsAsciiDigit(key) && text.size() < 4) {
        text += key;
    }
    return text != before;
}

bool EditBuffer::InputResult(QChar key)
{
    // The first key after Open starts afresh, so Backspace on an opened 3.12 removes the whole
    // value and not just its last digit.
    if (firstKeyReplaces) {
        firstKeyReplaces = false;
        text.clear();
    }
    const bool foul = IsFoulText(text);
    const int len = static_cast<int>(text.size());
    const int dot = LastPos(text, QLatin1Char('.'));
    const int colon = LastPos(text, QLatin1Char(':'));

    // Backspace is never refused: on an empty text there is simply nothing left to remove. A text emptied
    // is started again, so a digit refused in it is no longer asked about.
    if (key == Backspace) {
        // A foul text goes as a whole, since part of its words would mean nothing; the chop below
        // then finds an empty text.
        if (foul)
            text.clear();
        if (pointPlaced) {
            // The point moves back with the digits: 12.34 becomes 1.23, then 12. With two digits
            // left the point is gone and pointPlaced is off, so a third digit can place it again.
            QString digits = QString(text).remove(QLatin1Char('.'));
            digits.chop(1);
            text = DistanceDigits(digits);
            pointPlaced = digits.size() >= 3;
        } else {
            text.chop(1);
        }
        if (text.isEmpty())
            digitRefused = false;
        return true;
    }
    if (key == QLatin1Char('.')) {
        if (text.isEmpty()) {
            text = timeEvent ? QStringLiteral("0:00.") : QStringLiteral("0.");
            return true;
        }
        if (foul || dot > 0)
            return false;
        if (timeEvent && colon > 0) {
            // Single-digit seconds are padded before the point: in 1:5 the colon is at 2, the
            // seconds are 5, and the text becomes 1:05. with its point.
            QString seconds = text.mid(colon);
            while (seconds.size() < 2)
                seconds.prepend(QLatin1Char('0'));
            text = text.left(colon) + seconds;
        }
        text += key;
        return true;
    }
    if (key == QLatin1Char(':')) {
        if (!timeEvent)
            return false;
        if (text.isEmpty()) {
            text = QStringLiteral("0:");
            return true;
        }
        // One colon at most, and none behind a point, because minutes cannot follow decimals.
        if (foul || colon > 0 || dot > 0)
            return false;
        text += key;
        return true;
    }
    // A digit.
    if (foul)
        return false;
    if (pointPlaced) {
        // The point is taken out and placed anew for each digit: 3.12 and a 4 give 31.24. A fifth
        // digit is refused.
        const QString digits = QString(text).remove(QLatin1Char('.')) + key;
        if (digits.size() > 4)
            return false;
        text = DistanceDigits(digits);
        return true;
    }
    if (dot > 0) {
        // Two decimals at most: 3.1 has length 3 and its point at 2, so a digit fits; 3.12 has
        // length 4 and 4 - 2 >= 2 refuses it.
        if (len - 2 >= dot)
            return false;
    } else if (colon == 0) {
        if (timeEvent) {
            // Seconds typed without a point, as on a timing console: the third digit brings the point,
            // so 1 5 2 3 reads 15.23. A leading zero is a digit of the seconds (0 5 2 3 reads 05.23).
            if (len == 2)
                text += QLatin1Char('.');
        } else if (text == QLatin1String("0")) {
            // A distance starting with 0 must go on with a point, so 05 cannot arise.
            return false;
        } else if (len == 2) {
            text = DistanceDigits(text + key);
            pointPlaced = true;
            return true;
        }
    } else if (len < colon + 1) {
        // The first digit after the colon is the tens of the seconds, so 6 to 9 are refused: 1:7
        // cannot be typed.
        if (key < QLatin1Char('0') || key > QLatin1Char('5'))
            return false;
    } else if (len >= colon + 2) {
        // Both seconds digits are there, as in 1:23 with length 4 and colon 2; only a point can go
        // on from here.
        return false;
    }
    text += key;
    return true;
}

std::vector<StatusItem> StatusItems(const QString& category)
{
    std::vector<StatusItem> items {
        { QStringLiteral("DNS"), QStringLiteral("Did Not Start") },
        { QStringLiteral("OK"), QStringLiteral("OK") },
        { QStringLiteral("DNF"), QStringLiteral("Did Not Finish") },
        { QStringLiteral("DSQ"), QStringLiteral("Disqualified") },
    };
    if (category == QLatin1String("throwing"))
        items.push_back({ NoThrow, NoThrow });
    if (category == QLatin1String("jumping"))
        items.push_back({ NoJump, NoJump });
    items.push_back({ QStringLiteral("Participate"), QStringLiteral("Participate") });
    return items;
}

int StatusIndexOfCode(const std::vector<StatusItem>& items, const QString& code)
{
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].code == code)
            return static_cast<int>(i);
    return -1;
}

int StatusIndex(const std::vector<StatusItem>& items, const QString& status)
{
    // Either foul text selects the foul item of the list, whichever of the two words it uses. An
    // unknown status falls back to index 0, unlike StatusIndexOfCode, which reports -1.
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].code == status || (IsFoulText(status) && IsFoulText(items[i].code)))
            return static_cast<int>(i);
    return 0;
}

QString FoulKeyLabel(const QString& category, const QString& status)
{
    if (category == QLatin1String("throwing"))
        return NoThrow;
    if (category == QLatin1String("jumping"))
        return NoJump;
    return FoulKeyNextLabel(status);
}

int WalkRows(const std::vector<bool>& visible, int from, int step)
{
    const int count = static_cast<int>(visible.size());
    if (count == 0 || from < 0 || from >= count)
        return -1;
    // Adding count keeps the remainder from going negative: from row 0 of 5 with step -1 the next
    // is (0 - 1 + 5) % 5 = 4. The loop ends on returning to the start row, which is never itself
    // an answer.
    for (int i = (from + step + count) % count; i != from; i = (i + step + count) % count)
        if (visible[static_cast<size_t>(i)])
            return i;
    return -1;
}

int StepColumn(int column, int step, bool singleResult)
{
    static const std::vector<int> all { 0, 1, 2, 3 };
    static const std::vector<int> single { 1, 3 };
    const std::vector<int>& shown = singleResult ? single : all;
    for (size_t i = 0; i < shown.size(); ++i) {
        if (shown[i] != column)
            continue;
        // Steps through the shown columns, not the column numbers: on a single-result card column
        // 1 leads straight to 3. A column that is not shown gives -1.
        const int next = static_cast<int>(i) + step;
        return next >= 0 && next < static_cast<int>(shown.size()) ? shown[static_cast<size_t>(next)] : -1;
    }
    return -1;
}

QString UnexpectedResultText(bool higher, const QString& firstname, const QString& resultText)
{
    return firstname + QStringLiteral("'s result (") + resultText
        + (higher ? QStringLiteral(") is better than expected, are you sure this is correct?")
                  : QStringLiteral(") is lower than expected, are you sure this is correct?"));
}

QString RefusedKeyText(const QString& firstname, const QString& resultText)
{
    return QStringLiteral("Not every key was taken: ") + firstname + QStringLiteral("'s result reads ")
        + (resultText.isEmpty() ? QStringLiteral("nothing") : resultText)
        + QStringLiteral(". Keep it as it reads?");
}

QString ClearForDidNotStartText(const QString& firstname)
{
    return QStringLiteral("Clear ") + firstname + QStringLiteral("'s result and mark Did Not Start?");
}

QString RecordFinishText(const QString& firstname, const QString& resultText)
{
    // The two-argument arg fills both places in one pass, so a percent sign and digit within the
    // name are not taken for a placeholder.
    return QStringLiteral("%1 is marked Did Not Finish. Record %2 as the finish?\n"
                          "No keeps Did Not Finish without the result.")
        .arg(firstname, resultText);
}
} // namespace Keypad
