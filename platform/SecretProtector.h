#pragma once
#include <QString>

// Protects secrets (passwords, PINs, service keys) that must be stored between runs. A protected value is
// ProtectedMarker followed by base64 text: it never holds ",", CR or LF, so it fits any line of our files.
//
// On Linux and other systems without a per-user data protection service, values are sealed with
// AES-256-GCM under a random key kept in a 0600 file in the per-user config folder (never in the data
// folder, which the support archive packs). A Windows build puts DPAPI (CryptProtectData with the user's
// scope) behind these same functions, in a source of its own.
namespace SecretProtector {
inline constexpr const char* ProtectedMarker = "ardenta-protected:";

// The protected form of the text; an empty text stays empty. When the key cannot be had, the result is
// empty too: a secret is never stored in clear.
QString Protect(const QString& secret);
// The secret inside a protected value; empty when it does not decrypt (another user's key, damage).
QString Unprotect(const QString& stored);
bool IsProtected(const QString& stored);

// The key file; by default "secret.key" in the per-user config folder. Tests point it into a temporary
// folder. Changing it drops the key held in memory.
QString KeyFile();
void SetKeyFile(const QString& path);
} // namespace SecretProtector
