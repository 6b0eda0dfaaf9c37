#pragma once
#include <QString>

// The user's documents folder, under which the data folder lives. ARDENTA_DOCUMENTS overrides it
// (tests and the demo), read once by the application entry.
namespace Documents {
QString Root();
void SetRoot(const QString& path);
// Reads ARDENTA_DOCUMENTS, else the platform's documents location.
void InitFromEnvironment();
} // namespace Documents
