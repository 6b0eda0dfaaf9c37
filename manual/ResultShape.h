#pragma once
#include <QString>
#include <optional>

// The fixed shape of a typed result on the manual results screen: "mm:ss.hh" for a time, "dd.hh" for a
// distance. The separators never move.
namespace ResultShape {
// The text of an emptied edit: "00:00.00" or "00.00".
QString Empty(bool minutesSeconds);
// Pads with "0" to the shape's length, cuts what is longer, puts the separators in their places (2 and 5
// for a time, 2 for a distance) and turns anything but a digit elsewhere into "0".
QString Shape(const QString& text, bool minutesSeconds);
// The characters a result edit takes from the keyboard.
bool Accepts(QChar c);
// The text that the keys typed since the edit was entered give, read as officials type results: digits
// fill the shape from the right as they arrive, as on a calculator ("1642" gives "00:16.42" or "16.42");
// a "." places the digits before it as the whole seconds or metres and the digits after it are the
// hundredths ("16.42", "234.56" gives "02:34.56"); in a time a ":" places the digits before it as the
// minutes and the digits after it are the seconds, then the hundredths ("2:34.56", "2:3456"). Nothing
// when the keys do not fit the shape (a digit too many, a second point, a colon in a distance).
std::optional<QString> Entered(const QString& keys, bool minutesSeconds);
// The keys that give a shaped text again: its digits without the zeros in front.
QString KeysOf(const QString& shaped);
} // namespace ResultShape
