#pragma once
#include <QString>

// How a result value (seconds, or metres) is shown and read back everywhere. Values are single precision:
// the rounding of the shown hundredths depends on it. Texts always use a decimal point, whatever the locale,
// because they are stored in files and sent to the service.

// True when the improvement direction is "Up" (ASCII letter case ignored).
bool IsImprovementUp(const QString& improvement);
// True when the unit of measure means minutes and seconds: it contains "m.s" in any letter case.
bool IsMinutesSeconds(const QString& uom);
// "mm:ss.hh" for a minutes-and-seconds unit (minutes shown at most 99), otherwise at least "00.00".
QString FormatResultValue(const QString& uom, float value);
// Reads "minutes:seconds" or a plain number; a part that does not read, or a value a float cannot hold,
// counts as 0. The unit is not consulted.
float ParseResultValue(const QString& text, const QString& uom = QString());
