#pragma once

// Sets up the application, creates the forms, runs the event loop; returns 0.
int ApplicationEntry(int argc, char** argv);

// A write past the process's file-size limit fails as on a full disk, which every save reports and keeps
// from harm, instead of ending the program.
void KeepRunningPastFileLimits();

class QApplication;

// The program's palette, font and style sheet.
void ApplyStyleSheet(QApplication& app);

// The results screens hand what was recorded back to the events screen's summaries when the official
// goes back.
void ConnectResultScreensToTheSummaries();
