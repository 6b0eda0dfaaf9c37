#pragma once
#include <QByteArray>
#include <QString>
#include <vector>

// Writes a JSON body in the order its members are given, with the service's spacing: a space after every
// ":" and none after ",". Strings are escaped; a bare value is written as it stands, so the caller hands
// only checked numbers.
class JsonBodyWriter {
public:
    JsonBodyWriter();

    void BeginObject(const char* key = nullptr);
    void BeginArray(const char* key);
    void End();
    void String(const char* key, const QString& value);
    // Written unchanged, for a value that was escaped before.
    void EscapedString(const char* key, const QString& escapedValue);
    void Bare(const char* key, const QString& number);

    // The text, closing nothing that is still open.
    QByteArray Text() const { return text; }

    static QString Escape(const QString& value);

private:
    void Key(const char* key);

    QByteArray text;
    std::vector<char> closers;
    bool first = true;
};
