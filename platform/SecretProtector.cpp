/*
 * Turns a secret into marked base64 text and back, under one AES-256-GCM key that is read from a
 * file and then held in memory. Protect gets the key, creating the file if need be, seals the
 * UTF-8 text and adds the marker; Unprotect checks the marker, gets the key without creating one,
 * decodes and opens. The key path and the cached key are shared state, so they are used only under
 * keyMutex. A failure at any step gives an empty string.
 */
#include "platform/SecretProtector.h"

#include "platform/InstallSettings.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace {
constexpr int KeySize = 32;
constexpr int NonceSize = 12;
constexpr int TagSize = 16;

QMutex keyMutex;
QString keyFilePath;
// Empty until a key has been read or created; a failed attempt is not remembered, so the next call
// tries again.
QByteArray cachedKey;

QString DefaultKeyFile()
{
    return InstallSettings::UserFolder() + QStringLiteral("/secret.key");
}

// Earlier versions kept the key in a folder of its own, beside the one that ardenta.ini is read from. The
// key moves into the settings folder the first time it is needed, so that the stored login still opens.
void MoveFormerKey(const QString& path)
{
    const QString former = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Ardenta/secret.key");
    // A key already in the new place wins, and the former one is then left where it is.
    if (QFileInfo::exists(path) || !QFileInfo::exists(former))
        return;
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Across file systems the rename copies, so the owner-only permissions are set again.
    if (!QFile::rename(former, path)
        || !QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return;
    // rmdir removes only an empty folder, so one that holds other files stays.
    QDir().rmdir(QFileInfo(former).absolutePath());
}

bool ReadKey(const QString& path, QByteArray& key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    key = file.readAll();
    // On a wrong size key still holds what was read, so the caller may use it only when the result
    // is true.
    return key.size() == KeySize;
}

// Creates the key file readable by its owner only; the permissions are set before the key goes in.
bool CreateKey(const QString& path, QByteArray& key)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QByteArray fresh(KeySize, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(fresh.data()), KeySize) != 1)
        return false;
    // NewOnly refuses a file that exists, so a damaged one has to go first.
    QFile::remove(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    // A short write or a failed flush removes the file again, so that no partial key is left
    // behind.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) || file.write(fresh) != KeySize
        || !file.flush()) {
        file.close();
        QFile::remove(path);
        return false;
    }
    key = fresh;
    return true;
}

// The key of this user; with create false a missing or damaged key file gives none.
QByteArray Key(bool create)
{
    // Held through reading and creating, so two threads cannot each make a key and replace the
    // other's.
    QMutexLocker lock(&keyMutex);
    if (!cachedKey.isEmpty())
        return cachedKey;
    const QString path = keyFilePath.isEmpty() ? DefaultKeyFile() : keyFilePath;
    // Only the default place has a former key; a path given to SetKeyFile is used as it is.
    if (keyFilePath.isEmpty())
        MoveFormerKey(path);
    QByteArray key;
    if (ReadKey(path, key) || (create && CreateKey(path, key)))
        cachedKey = key;
    return cachedKey;
}

struct CipherDeleter {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using Cipher = std::unique_ptr<EVP_CIPHER_CTX, CipherDeleter>;

const unsigned char* Bytes(const QByteArray& a)
{
    return reinterpret_cast<const unsigned char*>(a.constData());
}
unsigned char* Bytes(QByteArray& a)
{
    return reinterpret_cast<unsigned char*>(a.data());
}

// The result is nonce, ciphertext, tag: a 5-byte secret gives 12 + 5 + 16 = 33 bytes, which
// Protect turns into 44 base64 characters.
QByteArray Seal(const QByteArray& key, const QByteArray& plain)
{
    // GCM must not see the same nonce twice under one key, so each call draws a new one; the same
    // secret therefore seals differently each time.
    QByteArray nonce(NonceSize, '\0');
    if (RAND_bytes(Bytes(nonce), NonceSize) != 1)
        return {};
    Cipher ctx(EVP_CIPHER_CTX_new());
    QByteArray out(plain.size() + TagSize, '\0');
    int len = 0;
    int total = 0;
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, Bytes(key), Bytes(nonce)) != 1
        || EVP_EncryptUpdate(ctx.get(), Bytes(out), &len, Bytes(plain), int(plain.size())) != 1)
        return {};
    total = len;
    if (EVP_EncryptFinal_ex(ctx.get(), Bytes(out) + total, &len) != 1)
        return {};
    total += len;
    QByteArray tag(TagSize, '\0');
    // The tag can be fetched only after the final step.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, TagSize, Bytes(tag)) != 1)
        return {};
    out.truncate(total);
    return nonce + out + tag;
}

bool Open(const QByteArray& key, const QByteArray& sealed, QByteArray& plain)
{
    // Exactly 28 bytes pass: that is a nonce and a tag around an empty body.
    if (sealed.size() < NonceSize + TagSize)
        return false;
    const QByteArray nonce = sealed.left(NonceSize);
    QByteArray tag = sealed.right(TagSize);
    const QByteArray body = sealed.mid(NonceSize, sealed.size() - NonceSize - TagSize);
    Cipher ctx(EVP_CIPHER_CTX_new());
    plain = QByteArray(body.size() + TagSize, '\0');
    int len = 0;
    int total = 0;
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, Bytes(key), Bytes(nonce)) != 1
        || EVP_DecryptUpdate(ctx.get(), Bytes(plain), &len, Bytes(body), int(body.size())) != 1)
        return false;
    total = len;
    // The final step checks the tag, so it must be set before. Until that succeeds plain holds
    // unverified bytes, to be ignored when the result is false.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, TagSize, Bytes(tag)) != 1
        || EVP_DecryptFinal_ex(ctx.get(), Bytes(plain) + total, &len) != 1)
        return false;
    plain.truncate(total + len);
    return true;
}
} // namespace

QString SecretProtector::Protect(const QString& secret)
{
    if (secret.isEmpty())
        return {};
    const QByteArray key = Key(true);
    if (key.isEmpty())
        return {};
    const QByteArray sealed = Seal(key, secret.toUtf8());
    if (sealed.isEmpty())
        return {};
    return QLatin1String(ProtectedMarker) + QString::fromLatin1(sealed.toBase64());
}

QString SecretProtector::Unprotect(const QString& stored)
{
    if (!IsProtected(stored))
        return {};
    // A newly made key could not open a value sealed under another, so none is created here.
    const QByteArray key = Key(false);
    if (key.isEmpty())
        return {};
    const auto decoded = QByteArray::fromBase64Encoding(
        stored.mid(int(qstrlen(ProtectedMarker))).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    QByteArray plain;
    if (!decoded || !Open(key, *decoded, plain))
        return {};
    return QString::fromUtf8(plain);
}

bool SecretProtector::IsProtected(const QString& stored)
{
    return stored.startsWith(QLatin1String(ProtectedMarker));
}

QString SecretProtector::KeyFile()
{
    QMutexLocker lock(&keyMutex);
    return keyFilePath.isEmpty() ? DefaultKeyFile() : keyFilePath;
}

void SecretProtector::SetKeyFile(const QString& path)
{
    QMutexLocker lock(&keyMutex);
    keyFilePath = path;
    cachedKey.clear();
}
