#pragma once
#include <QString>

// Settings of the installation, kept outside "settings.dat": ardenta.ini beside the executable,
// overridden by ardenta.ini in the per-user config folder, overridden by ARDENTA_* environment variables.
// Defaults are placeholders that reach nothing real.
struct InstallSettings {
    QString serviceBaseAddress = QStringLiteral("https://results.invalid/api/");
    QString helpPageAddress = QStringLiteral("https://results.invalid/help/");
    // The address of the service's staging installation; the events screen says when it is in use.
    QString stagingServiceAddress;

    QString smtpHost;
    QString mailUser;
    QString mailPassword;
    QString mailSender;

    QString storageBaseAddress;
    QString storageHost;
    QString storageUser;
    QString storagePassword;
    QString storageApplicationId;
    QString storageAccessKeyId;
    QString storagePrivateAccessKey;
    QString storageSupportFolder;

    // Reads the files and the environment; the result is cached for the run.
    static const InstallSettings& Current();
    // Reads anew (tests change the environment between cases).
    static void Reload();
    static InstallSettings Read();
};
