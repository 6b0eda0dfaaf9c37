/*
 * Makes a short-lived CA and a server certificate signed by it, writes them as PEM files and loads
 * the server's pair back as a TLS configuration. Make has MakeCert build the CA first, since the
 * server certificate takes its issuer name and signature from it, and then saves each object
 * through WritePem. ServerConfiguration works only from the written files, so it needs a Make that
 * succeeded.
 */
#include "tests/support/TestCertificates.h"

#include <QDir>
#include <QFile>
#include <QSslKey>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <functional>
#include <memory>

namespace {
// Turns a libcrypto free function into a unique_ptr deleter, so early returns release keys and
// certificates too.
template <typename T, void (*Free)(T*)> struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using Key = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using Cert = std::unique_ptr<X509, Deleter<X509, X509_free>>;

bool AddExtension(X509* cert, X509* issuer, int nid, const char* value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext)
        return false;
    // X509_add_ext stores a copy, so ext is freed here whether or not it was added.
    const bool added = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return added;
}

Cert MakeCert(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey, long serial, bool ca)
{
    Cert cert(X509_new());
    // Versions count from zero: 2 means X.509 v3, which extensions require.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    // Valid from an hour ago, which tolerates a small clock difference, until seven days from now.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 7 * 24 * 3600);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(
        name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    // Without an issuer the certificate names itself as issuer and is signed with its own key.
    X509* signer = issuer ? issuer : cert.get();
    X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
    // The public key must be set by now, as the "hash" identifier is computed from it. The
    // server's "keyid" is taken from the CA's subject key identifier, so the CA needs that
    // extension.
    const bool ok = ca ? AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE")
            && AddExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign")
            && AddExtension(cert.get(), signer, NID_subject_key_identifier, "hash")
                       : AddExtension(cert.get(), signer, NID_basic_constraints, "CA:FALSE")
            && AddExtension(cert.get(), signer, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1")
            && AddExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth")
            && AddExtension(cert.get(), signer, NID_authority_key_identifier, "keyid:always");
    // Signed last, because the signature covers everything set above.
    if (!ok || X509_sign(cert.get(), issuerKey ? issuerKey : key, EVP_sha256()) == 0)
        return nullptr;
    return cert;
}

bool WritePem(const QString& path, const std::function<int(BIO*)>& write)
{
    BIO* bio = BIO_new(BIO_s_mem());
    const bool ok = write(bio) == 1;
    char* data = nullptr;
    // data points into the BIO's own buffer, so the BIO is freed only after the file is written.
    const long size = BIO_get_mem_data(bio, &data);
    QFile file(path);
    const bool written = ok && file.open(QIODevice::WriteOnly) && file.write(data, size) == size;
    BIO_free(bio);
    return written;
}
} // namespace

bool TestCertificates::Make(const QString& folder, const QString& prefix, TestCertificates& out)
{
    QDir().mkpath(folder);
    Key caKey(EVP_EC_gen("P-256"));
    Key serverKey(EVP_EC_gen("P-256"));
    if (!caKey || !serverKey)
        return false;
    // Kept across calls: the first Make uses serials 1 and 2, the next 3 and 4, though the CA's
    // name stays the same.
    static long serial = 1;
    Cert ca = MakeCert(caKey.get(), "Ardenta test CA", nullptr, nullptr, serial++, true);
    Cert server
        = ca ? MakeCert(serverKey.get(), "127.0.0.1", ca.get(), caKey.get(), serial++, false) : nullptr;
    if (!server)
        return false;
    const QDir dir(folder);
    out.caFile = dir.filePath(prefix + QStringLiteral("ca.pem"));
    out.certFile = dir.filePath(prefix + QStringLiteral("server.pem"));
    out.keyFile = dir.filePath(prefix + QStringLiteral("server.key"));
    return WritePem(out.caFile, [&](BIO* b) { return PEM_write_bio_X509(b, ca.get()); })
        && WritePem(out.certFile, [&](BIO* b) { return PEM_write_bio_X509(b, server.get()); })
        && WritePem(out.keyFile, [&](BIO* b) {
               return PEM_write_bio_PrivateKey(b, serverKey.get(), nullptr, nullptr, 0, nullptr, nullptr);
           });
}

QSslConfiguration TestCertificates::ServerConfiguration() const
{
    QFile cert(certFile);
    QFile key(keyFile);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    if (!cert.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly))
        return tls;
    tls.setLocalCertificate(QSslCertificate(cert.readAll()));
    // The algorithm has to be named when loading; Ec matches the P-256 keys of Make.
    tls.setPrivateKey(QSslKey(key.readAll(), QSsl::Ec));
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    return tls;
}
