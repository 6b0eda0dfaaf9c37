#pragma once
#include <QString>
#include <optional>

// The fixed shape of a typed result on the manual results screen: "mm:ss.hh" for a time, "dd.hh" for a
// distance. Typing overwrites one digit at a time; the separators never move.
namespace ResultShape {
// The text of an emptied edit: "00:00.00" or "00.00".
QString Empty(bool minutesSeconds);
// Pads with "0" to the shape's length, cuts what is longer, puts the separators in their places (2 and 5
// for a time, 2 for a distance) and turns anything but a digit elsewhere into "0".
QString Shape(const QString& text, bool minutesSeconds);
// The characters a result edit takes from the keyboard.
bool Accepts(QChar c);
bool IsSeparator(int position, int length);
// The character that typing at the caret overwrites: a caret before ":" (2) moves past it, one before the
// "." of a time (5) moves past it, and the end of a distance (5) steps back to its last digit.
int OverwriteStart(int caret, int length);
// A "." or ":" typed at the caret closes the part typed before it: its digits move right against that
// separator, zeros in front, and the caret goes past it ("5." gives "05.00"; in a time "5." gives
// "00:05.00" and "1:5." gives "01:05.00"). Nothing for a separator with no part before it to close.
struct Typing {
    QString text;
    int caret = 0;
};
std::optional<Typing> TypeSeparator(const QString& text, int caret, QChar separator);
// The digit left or right of a position, skipping separators; the position itself at either end.
int PreviousDigit(int position, int length);
int NextDigit(int position, int length);
} // namespace ResultShape
