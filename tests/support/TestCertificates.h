#pragma once
#include <QSslConfiguration>
#include <QString>

// A throw-away CA and a server certificate for 127.0.0.1 and localhost, made with libcrypto in a folder
// of the test's own, so the fake peers speak verified TLS without any file checked in.
struct TestCertificates {
    QString caFile; // the CA certificate (PEM), the value for the support tool's CA-file setting
    QString certFile; // the server certificate (PEM)
    QString keyFile; // the server's private key (PEM)

    // Writes the three files into folder with the given prefix; false when libcrypto fails.
    // The server side's TLS configuration; without a local certificate when the files do not read.
    QSslConfiguration ServerConfiguration() const;

    static bool Make(const QString& folder, const QString& prefix, TestCertificates& out);
};
