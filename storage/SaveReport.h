#pragma once
#include <QString>

// What the official hears of a save that failed: what was not kept, then the reason, which names the file
// and gives the system's words (the file store's last failure unless given).
namespace SaveReport {
// Shows the failure when `saved` is false; returns `saved`.
bool Shown(bool saved, const QString& what, const QString& reason = {});
// For saves that repeat by themselves (a download pass, the portraits): a failure of one kind is shown
// once, until a save of that kind succeeds again, so that a folder gone bad asks for one answer.
bool ShownOnce(bool saved, const QString& what, const QString& reason = {});
// Saves the settings file; a failure is shown.
bool SaveSettings();
} // namespace SaveReport
