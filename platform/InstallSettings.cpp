/*
 * Builds the settings in layers, each overwriting only the fields it names: defaults, the ini file
 * beside the executable, the user's ini file, then the environment. Protected secrets are decoded
 * last, and Current keeps the result until Reload. One table of keys and member pointers drives
 * both the files and the environment.
 */
#include "platform/InstallSettings.h"

#include "platform/SecretProtector.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <optional>

namespace {
// Reload assigns into this same object, so a reference from Current stays valid but shows the new
// values; copy a setting that must not change.
std::optional<InstallSettings> cached;

// Ties a key to the member it fills. A new setting needs a row here to be read at all, and one in
// secrets as well if it may be stored protected.
struct Entry {
    const char* key;
    QString InstallSettings::*field;
};

// ini key, with its environment variable ARDENTA_ + the key in capitals.
const Entry entries[] = {
    { "serviceBaseAddress", &InstallSettings::serviceBaseAddress },
    { "helpPageAddress", &InstallSettings::helpPageAddress },
    { "stagingServiceAddress", &InstallSettings::stagingServiceAddress },
    { "smtpHost", &InstallSettings::smtpHost },
    { "mailUser", &InstallSettings::mailUser },
    { "mailPassword", &InstallSettings::mailPassword },
    { "mailSender", &InstallSettings::mailSender },
    { "storageBaseAddress", &InstallSettings::storageBaseAddress },
    { "storageHost", &InstallSettings::storageHost },
    { "storageUser", &InstallSettings::storageUser },
    { "storagePassword", &InstallSettings::storagePassword },
    { "storageApplicationId", &InstallSettings::storageApplicationId },
    { "storageAccessKeyId", &InstallSettings::storageAccessKeyId },
    { "storagePrivateAccessKey", &InstallSettings::storagePrivateAccessKey },
    { "storageSupportFolder", &InstallSettings::storageSupportFolder },
    { "supportCaFile", &InstallSettings::supportCaFile },
    { "smtpPort", &InstallSettings::smtpPort },
};

QString InstallSettings::*const secrets[] = { &InstallSettings::mailPassword,
    &InstallSettings::storagePassword, &InstallSettings::storagePrivateAccessKey };

void ApplyIni(InstallSettings& s, const QString& path)
{
    if (path.isEmpty() || !QFile::exists(path))
        return;
    QSettings ini(path, QSettings::IniFormat);
    for (const Entry& e : entries) {
        // A missing key keeps the value of the layer before, while a key that is present but empty
        // clears it.
        const QVariant v = ini.value(QLatin1String(e.key));
        if (v.isValid())
            s.*e.field = v.toString();
    }
}
} // namespace

InstallSettings InstallSettings::Read()
{
    InstallSettings s;
    // The executable's folder is known only once the application object exists. A first Current()
    // before that caches settings without this file.
    if (QCoreApplication::instance())
        ApplyIni(s, QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("ardenta.ini")));
    const QString userConfig = UserFolder();
    if (!userConfig.isEmpty())
        ApplyIni(s, QDir(userConfig).filePath(QStringLiteral("ardenta.ini")));
    for (const Entry& e : entries) {
        // The key smtpHost becomes ARDENTA_SMTPHOST. Testing for set rather than non-empty lets an
        // empty variable clear a value from the files.
        const QByteArray name = "ARDENTA_" + QByteArray(e.key).toUpper();
        if (qEnvironmentVariableIsSet(name.constData()))
            s.*e.field = qEnvironmentVariable(name.constData());
    }
    // Decoding after all layers means a protected value may come from any of them, and only the
    // one that won is decoded.
    for (QString InstallSettings::*field : secrets)
        if (SecretProtector::IsProtected(s.*field))
            s.*field = SecretProtector::Unprotect(s.*field);
    return s;
}

QString InstallSettings::UserFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

const InstallSettings& InstallSettings::Current()
{
    if (!cached)
        cached = Read();
    return *cached;
}

void InstallSettings::Reload()
{
    cached = Read();
}
