#pragma once
#include <QObject>
#include <functional>

class ProgressTarget;

// The file store: the data folder tree and every local file.
class TQXFile : public QObject {
    Q_OBJECT
public:
    explicit TQXFile(QObject* parent = nullptr);

    // Reads "settings.dat" into the store's current settings; defaults stay where it holds nothing.
    void LoadSettings(ProgressTarget* progress);
    // Queues the load of the event-type file; completion runs on the interface thread when it has ended.
    void StartEventLoad(ProgressTarget* progress, std::function<void()> completion);
    bool SaveUserData();
    bool SaveSettings();
};

extern TQXFile* QXFile;
