#include "platform/SecretProtector.h"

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
        QVERIFY(!stored.contains(',') && !stored.contains('\r') && !stored.contains('\n'));
        QVERIFY(!stored.contains(secret));
        QCOMPARE(SecretProtector::Unprotect(stored), secret);
        QVERIFY(SecretProtector::Protect(secret) != stored);
    }

    void keyFileIsPrivateToTheUser()
    {
        QVERIFY(!SecretProtector::Protect("x").isEmpty());
        const QFileInfo key(dir->path() + "/config/secret.key");
        QVERIFY(key.exists());
        QCOMPARE(key.size(), 32);
        QCOMPARE(key.permissions() & ~(QFile::ReadUser | QFile::WriteUser),
            QFile::Permissions(QFile::ReadOwner | QFile::WriteOwner));
    }

    void valuesThatDoNotDecryptReadEmpty()
    {
        const QString stored = SecretProtector::Protect("password");
        QString damaged = stored;
        damaged[damaged.size() - 3] = damaged[damaged.size() - 3] == 'A' ? 'B' : 'A';
        QCOMPARE(SecretProtector::Unprotect(damaged), QString());
        QCOMPARE(
            SecretProtector::Unprotect(QString(SecretProtector::ProtectedMarker) + "!!notbase64"), QString());
        QCOMPARE(SecretProtector::Unprotect(QString(SecretProtector::ProtectedMarker)), QString());
        SecretProtector::SetKeyFile(dir->path() + "/elsewhere/secret.key");
        QCOMPARE(SecretProtector::Unprotect(stored), QString());
        // No key is made just to read.
        QVERIFY(!QFileInfo::exists(dir->path() + "/elsewhere/secret.key"));
    }

    void emptySecretStaysEmpty() { QCOMPARE(SecretProtector::Protect(QString()), QString()); }

private:
    std::unique_ptr<QTemporaryDir> dir;
};

QTEST_MAIN(SecretProtectorTest)
#include "tst_secretprotector.moc"
