#pragma once
#include <QString>

// What the official hears of a save that failed: what was not kept, then the reason, which names the file
// and gives the system's words (the file store's last failure unless given).
namespace SaveReport {
// Shows the failure when `saved` is false: what was not kept, the reason in plain words where the system's
// tells it, then the detail with the file by its place in the data folder. Returns `saved`.
bool Shown(bool saved, const QString& what, const QString& reason = {});
// For saves that repeat by themselves (a download pass, the portraits): a failure of one kind is shown
// once, until a save of that kind succeeds again, so that a folder gone bad asks for one answer.
bool ShownOnce(bool saved, const QString& what, const QString& reason = {});
// Saves the settings file; a failure is shown.
bool SaveSettings();

// The text Shown shows: what was not kept (a sentence), the plain reason as a sentence of its own, what
// happens next when given, then the detail.
QString ShownText(const QString& what, const QString& error, const QString& next = {});
// The message of a failed save or read: what was not done (a sentence without its full stop), why in plain
// words where the system's reason tells it, what happens next when given, and then the detail: the file by
// its place in the data folder and the system's words.
QString FailureText(const QString& what, const QString& error, const QString& next = {});
// The text with every whole path inside the data folder cut to its place in that folder.
QString InDataFolder(const QString& text);
// Whether the system's reason is a full disk (or a file past the size it allows), which goes away by itself
// once there is room again.
bool DiskFull(const QString& error);
// "the disk is full", "the folder cannot be written", ...: the system's reason in the official's words;
// empty when it says nothing an official can act on.
QString PlainReason(const QString& error);
} // namespace SaveReport
