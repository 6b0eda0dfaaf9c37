#pragma once
#include <QByteArrayView>
#include <QObject>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

using TNewJSONObject = std::function<void(const QString& name)>;
using TNewJSONValue = std::function<void(const QString& name, const QString& value)>;

// Raised for a text that is not JSON, whose root is a scalar, or that nests too deep.
class JSONParseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Turns one JSON text into a flat stream of begin, value and end events, so that a reply handler can
// build records without knowing the shape of the tree. Our own reader: keys keep their order and their
// duplicates, numbers keep the exact text they were written with. The whole text is checked before the
// first event fires, so a malformed reply fires nothing.
class TJSONParser : public QObject {
    Q_OBJECT
public:
    // Deeper nesting is refused as a parse error rather than risking the stack.
    static constexpr int MaxDepth = 256;

    explicit TJSONParser(QObject* owner = nullptr);
    ~TJSONParser() override;

    // Parses and walks the text, firing the events on the calling thread. Throws JSONParseError, or
    // whatever a handler throws; the walker is idle again either way.
    void ProcessJSONString(const QString& text);
    // The same for a UTF-8 reply as it came, walked in place without converting it first.
    void ProcessJSONBytes(QByteArrayView utf8);

    // Meant to be read from inside the handlers; -1 outside a walk or for a level that is not open.
    int CurrentCount(int level) const;
    int Processing(int level) const;
    int Depth() const { return static_cast<int>(counts.size()); }
    bool IsWalking() const { return walking; }

    TNewJSONObject OnNewJSONObject;
    TNewJSONValue OnNewJSONValue;
    TNewJSONObject OnEndJSONObject;

private:
    enum class Kind : std::uint8_t { Object, Array, String, Number, True, False, Null };
    struct Node {
        Kind kind;
        bool keyEscaped = false;
        bool valueEscaped = false;
        std::int32_t keyStart = -1; // -1: an array element, no key
        std::int32_t keyLength = 0;
        std::int32_t start = 0; // scalars: the value's text (a string without its quotes)
        std::int32_t length = 0;
        std::int32_t count = 0; // containers: number of members or elements
        std::int32_t end = 0; // containers: index of the first node after the subtree
    };
    class Reader;

    // A key of the walk with its text, and the last few values met under it.
    struct CachedKey {
        static constexpr std::size_t Ways = 2;
        QByteArrayView raw;
        QString text;
        QByteArrayView values[Ways];
        QString valueTexts[Ways];
        std::size_t nextValue = 0;
    };
    static constexpr std::size_t NoKey = std::size_t(-1);

    void ProcessJSONObject(std::size_t index, const QString& name);
    void ProcessJSONPair(std::size_t index, const QString& name, std::size_t key);
    void ProcessJSONElements(std::size_t index, const QString& name);
    std::size_t Next(std::size_t index) const;
    // The key's place in the cache; NoKey for a key not cached, whose text is then in uncached.
    std::size_t KeyPlace(const Node& node, QString& uncached);
    QString ValueText(const Node& node) const;
    QString ValueText(const Node& node, std::size_t key);

    std::vector<Node> nodes;
    QByteArrayView source;
    static constexpr std::size_t MaxCachedKeys = 64;
    std::vector<CachedKey> keyCache;
    std::size_t keyHint = 0;
    std::vector<int> counts;
    std::vector<int> positions;
    bool walking = false;
};
