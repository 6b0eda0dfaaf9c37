#pragma once
#include "platform/WorkerThread.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>

// The support tool's packing: the data folder the official works in becomes one zip archive in the
// documents folder, ready to be mailed or uploaded to the maker's support staff. No widgets here; the
// panel starts the steps and shows their outcome texts.
class SupportArchive : public QObject {
    Q_OBJECT
public:
    explicit SupportArchive(QObject* parent = nullptr);
    ~SupportArchive() override;

    // "Ardenta Linux - centre [user] - YYYY-MM-DD HH-mm.zip"; centre and user each as one safe name.
    static QString ArchiveName(const QString& centre, const QString& user, const QDateTime& now);
    // Writes every file below folder into a new archive at path, deflated or stored. Each file's bytes
    // are taken when it is added, so a log appended meanwhile cannot fail the archive. An empty folder
    // gives a valid empty archive. On failure no file is left at path.
    static bool PackFolder(
        const QString& folder, const QString& path, bool compress, QString* error = nullptr);

    // Starts ZipThread unless a support step runs; the folder and names are taken here, on the
    // interface thread. Returns whether packing started.
    bool StartZip();
    // The body of ZipThread.
    void ZipDataFolder();
    // True while packing, mailing or uploading runs.
    bool Busy() const;
    // Stops the workers, waits for them, and deletes the archive.
    void Shutdown();

    WorkerThread* ZipThread;

    QString zipPath;
    QString zipDisplayName;
    QString zipError;
    // Set by a packing that failed: the panel closes when the thread ends.
    bool closeRequested = false;

    // Tests replace the packer to make one compression fail.
    std::function<bool(const QString& folder, const QString& path, bool compress)> packer;

signals:
    void ZipFinished();

private:
    void ZipThreadTerminate();

    QString packFolder;
    QString packCentre;
    QString packUser;
};
