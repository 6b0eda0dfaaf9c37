/*
 * Resolves the documents root on first use and keeps it; after SetRoot with an empty path, the
 * next Root call resolves it again.
 */
#include "platform/Documents.h"

#include <QStandardPaths>

namespace {
QString root;
}

QString Documents::Root()
{
    if (root.isEmpty())
        InitFromEnvironment();
    return root;
}

void Documents::SetRoot(const QString& path) { root = path; }

void Documents::InitFromEnvironment()
{
    const QString overridden = qEnvironmentVariable("ARDENTA_DOCUMENTS");
    root = !overridden.isEmpty() ? overridden : QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}
