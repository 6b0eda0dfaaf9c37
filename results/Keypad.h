#pragma once
#include <QChar>
#include <QString>
#include <vector>

// The keypad's rules without widgets: how a key changes the typed text, the status choice per event
// category, the foul key, and the walk from row to row and column to column.
namespace Keypad {
inline constexpr int CommentColumn = 3;
inline const QChar Backspace = QChar(0x08);

struct StatusItem {
    QString code;
    QString text;
};

// The typed text of one column. A result column (0 to 2) follows the distance or time rules; the comment
// column takes up to four characters.
class EditBuffer {
public:
    void Open(const QString& text, int column, bool timeEvent);
    // Keys that break the rules, and keys that are no keypad keys, leave the text as it was: false.
    bool Input(QChar key);
    // The foul key's text ("No Throw", "No Jump") replaces what was typed.
    void SetText(const QString& value)
    {
        text = value;
        pointPlaced = false;
        typed = true;
    }

    const QString& Text() const { return text; }
    int Column() const { return column; }
    bool FirstKeyReplaces() const { return firstKeyReplaces; }
    // The official typed in this result column since it opened: only then is there a value to store.
    bool Typed() const { return typed; }
    void MarkStored() { typed = false; }
    // A digit was refused in a result column since the column opened or since the official kept the
    // value as it reads: what is on the keypad may not be what was meant.
    bool DigitRefused() const { return digitRefused; }
    void KeepAsItReads() { digitRefused = false; }

private:
    bool InputComment(QChar key);
    bool InputResult(QChar key);

    QString text;
    int column = 0;
    bool timeEvent = false;
    bool firstKeyReplaces = false;
    bool digitRefused = false;
    // The point of a distance was placed by the digits, not typed: the next digit moves it along.
    bool pointPlaced = false;
    bool typed = false;
};

bool IsFoulText(const QString& text);
// The keys the keypad and a hardware keyboard may type.
bool IsKeypadKey(QChar key);

// The status list in display order for the event category ("running", "throwing", "jumping").
std::vector<StatusItem> StatusItems(const QString& category);
// Index in `items` of the row's status ("No Throw" and "No Jump" select the foul item); 0 when absent.
int StatusIndex(const std::vector<StatusItem>& items, const QString& status);
int StatusIndexOfCode(const std::vector<StatusItem>& items, const QString& code);
// The foul key's label for the category and the row's current status.
QString FoulKeyLabel(const QString& category, const QString& status);
// Running events: the status the foul key sets, by its label ("DNF" or "DSQ").
inline QString FoulKeyStatus(const QString& label)
{
    return label;
}
inline QString FoulKeyNextLabel(const QString& status)
{
    return status == QLatin1String("DNF") ? QStringLiteral("DSQ") : QStringLiteral("DNF");
}

// The next visible row from `from` in `step` direction (+1 or -1), wrapping round; -1 when no other
// visible row exists.
int WalkRows(const std::vector<bool>& visible, int from, int step);
// The next shown column from `column` in `step` direction without wrapping; -1 at the edge. A single-result
// card shows only the middle result column and the comment.
int StepColumn(int column, int step, bool singleResult);

// The confirmation overlay's questions.
QString UnexpectedResultText(bool higher, const QString& firstname, const QString& resultText);
QString RefusedKeyText(const QString& firstname, const QString& resultText);
// The status questions, asked through the prompts on both results screens.
QString ClearForDidNotStartText(const QString& firstname);
QString RecordFinishText(const QString& firstname, const QString& resultText);
} // namespace Keypad
