#pragma once
#include <QString>

// Settings of the installation, kept outside "settings.dat": ardenta.ini beside the executable,
// overridden by ardenta.ini in the per-user config folder, overridden by ARDENTA_* environment variables.
// Defaults are placeholders that reach nothing real. Passwords and keys may be stored in their
// SecretProtector form, which is read back here.
struct InstallSettings {
    QString serviceBaseAddress = QStringLiteral("https://results.invalid/api/");
    QString helpPageAddress = QStringLiteral("https://results.invalid/help/");
    // The address of the service's staging installation; the events screen says when it is in use.
    QString stagingServiceAddress;

    QString smtpHost = QStringLiteral("smtp.invalid");
    QString mailUser;
    QString mailPassword;
    QString mailSender = QStringLiteral("support@ardenta.invalid");

    QString storageBaseAddress = QStringLiteral("https://storage.invalid");
    QString storageHost = QStringLiteral("storage.invalid");
    QString storageUser;
    QString storagePassword;
    QString storageApplicationId;
    QString storageAccessKeyId;
    QString storagePrivateAccessKey;
    QString storageSupportFolder = QStringLiteral("https://storage.invalid/folder/support");
    // One more CA certificate file (PEM) that the support tool trusts beside the system's.
    QString supportCaFile;
    // The mail host's port; empty for 587.
    QString smtpPort;

    // The per-user settings folder (~/.config/Kelvaro for the installed program): ardenta.ini is read from
    // it and the key of the stored secrets is kept in it.
    static QString UserFolder();

    // Reads the files and the environment; the result is cached for the run.
    static const InstallSettings& Current();
    // Reads anew (tests change the environment between cases).
    static void Reload();
    static InstallSettings Read();
};
