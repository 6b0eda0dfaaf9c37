#pragma once
#include "storage/FileForm.h"

#include <QFile>
#include <QString>

#include <cstdio>
#include <cstdlib>

// A benchmark whose fixture could not be written would time another path than it names: the run stops,
// saying which file and why.
inline void MustSave(bool saved, const char* what)
{
    if (saved)
        return;
    std::fprintf(stderr, "%s could not be saved: %s\n", what, qPrintable(QXFile->LastError()));
    std::exit(1);
}

// Writes a file of the fixture whole, or stops the run.
inline void MustWrite(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush())
        return;
    std::fprintf(stderr, "%s could not be written: %s\n", qPrintable(path), qPrintable(file.errorString()));
    std::exit(1);
}
