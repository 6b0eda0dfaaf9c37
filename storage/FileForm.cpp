#include "storage/FileForm.h"

#include <QMetaObject>

TQXFile* QXFile = nullptr;

TQXFile::TQXFile(QObject* parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("QXFile"));
}

void TQXFile::LoadSettings(ProgressTarget*) { }

void TQXFile::StartEventLoad(ProgressTarget*, std::function<void()> completion)
{
    // The completion always arrives from the event loop, as it will from the load queue's worker.
    QMetaObject::invokeMethod(
        this,
        [completion = std::move(completion)] {
            if (completion)
                completion();
        },
        Qt::QueuedConnection);
}

bool TQXFile::SaveUserData()
{
    return true;
}

bool TQXFile::SaveSettings()
{
    return true;
}
