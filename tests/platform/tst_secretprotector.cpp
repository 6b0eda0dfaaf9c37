/*
 * Checks how SecretProtector encrypts values and looks after its key file. The key file path is
 * shared by the whole process, so each test gets a fresh temporary folder with its own path, and
 * cleanup clears the path before the folder goes. Values are protected first and then read back
 * with the same key, a different path or a moved key.
 */
#include "platform/InstallSettings.h"
#include "platform/SecretProtector.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

class SecretProtectorTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        SecretProtector::SetKeyFile(dir->path() + "/config/secret.key");
    }
    void cleanup()
    {
        SecretProtector::SetKeyFile(QString());
        dir.reset();
    }

    void protectedValueRoundTripsAndFitsALine_data()
    {
        QTest::addColumn<QString>("secret");
        QTest::newRow("plain") << "password";
        QTest::newRow("commas and line breaks") << "a,b\r\nc";
        QTest::newRow("non-ASCII") << QString::fromUtf8("pässwörd€");
    }
    void protectedValueRoundTripsAndFitsALine()
    {
        QFETCH(QString, secret);
        const QString stored = SecretProtector::Protect(secret);
        QVERIFY(SecretProtector::IsProtected(stored));
        // A stored value has to fit in one field of a comma-separated line, even when the secret
        // itself holds commas or line breaks.
        QVERIFY(!stored.contains(',') && !stored.contains('\r') && !stored.contains('\n'));
        QVERIFY(!stored.contains(secret));
        QCOMPARE(SecretProtector::Unprotect(stored), secret);
        // Protecting the same secret twice gives different text, so stored values cannot be
        // compared to see whether the secrets match.
        QVERIFY(SecretProtector::Protect(secret) != stored);
    }

    void keyFileIsPrivateToTheUser()
    {
        // The folder is new, so this first call has to create both the config folder and the key.
        QVERIFY(!SecretProtector::Protect("x").isEmpty());
        const QFileInfo key(dir->path() + "/config/secret.key");
        QVERIFY(key.exists());
        QCOMPARE(key.size(), 32);
        // Qt can report the current user's rights next to the owner's, so those two bits are
        // masked out. Any group or other right still fails the check.
        QCOMPARE(key.permissions() & ~(QFile::ReadUser | QFile::WriteUser),
            QFile::Permissions(QFile::ReadOwner | QFile::WriteOwner));
    }

    void valuesThatDoNotDecryptReadEmpty()
    {
        const QString stored = SecretProtector::Protect("password");
        QString damaged = stored;
        // Swapping in "B" when the character is already "A" makes sure that the value really
        // changes.
        damaged[damaged.size() - 3] = damaged[damaged.size() - 3] == 'A' ? 'B' : 'A';
        QCOMPARE(SecretProtector::Unprotect(damaged), QString());
        QCOMPARE(
            SecretProtector::Unprotect(QString(SecretProtector::ProtectedMarker) + "!!notbase64"), QString());
        QCOMPARE(SecretProtector::Unprotect(QString(SecretProtector::ProtectedMarker)), QString());
        // The value is intact here, but no key exists at the new path.
        SecretProtector::SetKeyFile(dir->path() + "/elsewhere/secret.key");
        QCOMPARE(SecretProtector::Unprotect(stored), QString());
        // No key is made just to read.
        QVERIFY(!QFileInfo::exists(dir->path() + "/elsewhere/secret.key"));
    }

    // The installed program reads ardenta.ini from its settings folder and keeps the key there too; the key
    // that an earlier version kept in a folder of its own moves there, and the login it protected still
    // opens.
    void formerKeyMovesIntoTheSettingsFolder()
    {
        // Also creates the key file that is copied below, so it has to come first.
        const QString stored = SecretProtector::Protect("lane&7+wind=0%");
        QTemporaryDir home;
        const QString former = home.path() + "/Ardenta/secret.key";
        QVERIFY(QDir().mkpath(home.path() + "/Ardenta"));
        QVERIFY(QFile::copy(dir->path() + "/config/secret.key", former));
        QVERIFY(QFile::setPermissions(former, QFile::ReadOwner | QFile::WriteOwner));
        const QString settingsFolder = home.path() + "/Kelvaro";
        QVERIFY(QDir().mkpath(settingsFolder));
        QFile ini(settingsFolder + "/ardenta.ini");
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("serviceBaseAddress=https://results.example.org/api/\n");
        ini.close();

        // The environment variable and the application name belong to the whole process, so both
        // are saved for restoring.
        const QByteArray previousConfig = qgetenv("XDG_CONFIG_HOME");
        const QString previousName = QCoreApplication::applicationName();
        qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
        QCoreApplication::setApplicationName("Kelvaro");
        // Clearing the explicit path makes the key's place follow from the config folder and
        // application name set above.
        SecretProtector::SetKeyFile(QString());
        // Results are only collected here and compared after the restore, because a failing
        // QCOMPARE leaves the function at once and would skip it.
        const QString opened = SecretProtector::Unprotect(stored);
        const QString keyFile = SecretProtector::KeyFile();
        const QString address = InstallSettings::Read().serviceBaseAddress;
        SecretProtector::SetKeyFile(QString());
        QCoreApplication::setApplicationName(previousName);
        // A null value means that the variable was not set, so it is removed again instead of
        // being set to empty.
        if (previousConfig.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", previousConfig);

        QCOMPARE(address, "https://results.example.org/api/");
        QCOMPARE(keyFile, settingsFolder + "/secret.key");
        QCOMPARE(opened, "lane&7+wind=0%");
        QVERIFY(!QFileInfo::exists(former));
        // The old folder has to go as well once the key has left it.
        QVERIFY(!QFileInfo::exists(home.path() + "/Ardenta"));
        const QFileInfo key(settingsFolder + "/secret.key");
        QCOMPARE(key.size(), 32);
        QCOMPARE(key.permissions() & ~(QFile::ReadUser | QFile::WriteUser),
            QFile::Permissions(QFile::ReadOwner | QFile::WriteOwner));
    }

    void emptySecretStaysEmpty() { QCOMPARE(SecretProtector::Protect(QString()), QString()); }

private:
    std::unique_ptr<QTemporaryDir> dir;
};

QTEST_MAIN(SecretProtectorTest)
#include "tst_secretprotector.moc"
