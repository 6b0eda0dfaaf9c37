#pragma once
#include <QString>

// What the official hears of a save that failed: what was not kept, then the file store's reason, which
// names the file and gives the system's words.
namespace SaveReport {
// Shows the failure of the file store's last save when `saved` is false; returns `saved`.
bool Shown(bool saved, const QString& what);
// Saves the settings file; a failure is shown.
bool SaveSettings();
} // namespace SaveReport
