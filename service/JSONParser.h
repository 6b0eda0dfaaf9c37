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
// The value is the walker's own copy, which a handler may take; a handler taking const QString& fits too.
using TNewJSONValue = std::function<void(const QString& name, QString&& value)>;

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
        // Twenty bytes a node: a scalar's text and a container's extent share their room.
        union {
            std::int32_t start = 0; // scalars: the value's text (a string without its quotes)
            std::int32_t count; // containers: number of members or elements
        };
        union {
            std::int32_t length = 0;
            std::int32_t end; // containers: index of the first node after the subtree
        };
    };
    static_assert(sizeof(Node) == 20);
    class Reader;

    // The node array's memory. One of a large reply is mapped in huge pages where the system has them: a
    // first walk of a 100 MB reply would otherwise fault in some 20 000 fresh pages one by one.
    template <class T> struct NodeAllocator {
        using value_type = T;
        static constexpr std::size_t HugeBytes = std::size_t(8) << 20;
        NodeAllocator() = default;
        template <class U> NodeAllocator(const NodeAllocator<U>&) { }
        T* allocate(std::size_t n);
        void deallocate(T* p, std::size_t n);
        template <class U> bool operator==(const NodeAllocator<U>&) const { return true; }
    };
    using NodeArray = std::vector<Node, NodeAllocator<Node>>;

    // A value met under a key, and its text.
    struct KnownValue {
        QByteArrayView raw;
        QString text;
        std::uint64_t hash;
    };
    // A key of the walk with its text, and the values met under it. Values that repeat down a list (a
    // club, a status, an age group, a first name) share one text; a key whose values mostly do not (a
    // GUID, a number of each record) stops keeping them, and its values are then made straight away.
    struct CachedKey {
        static constexpr std::size_t KeptValues = 1024;
        QByteArrayView raw;
        QString text;
        std::vector<KnownValue> known;
        // Places of known values by hash (1 + their index; 0 free), linear probing, at most half full.
        std::vector<std::uint32_t> table;
        std::uint32_t recent = 0; // the place of the last value found or added
        std::uint32_t values = 0;
        std::uint32_t hits = 0;
        bool direct = false;

        // Empty for another walk, keeping the room of its tables unless they grew large.
        void Forget()
        {
            raw = {};
            text = QString();
            known.clear();
            table.clear();
            if (known.capacity() > KeptValues) {
                known.shrink_to_fit();
                table.shrink_to_fit();
            }
            recent = values = hits = 0;
            direct = false;
        }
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

    NodeArray nodes;
    QByteArrayView source;
    static constexpr std::size_t MaxCachedKeys = 64;
    // A key's values are judged once this many have been met; a key keeps at most so many values.
    static constexpr std::uint32_t ValuesJudged = 256;
    static constexpr std::size_t MaxKnownValues = 4096;
    std::vector<CachedKey> keyCache;
    std::size_t keysUsed = 0;
    std::size_t keyHint = 0;
    std::vector<int> counts;
    std::vector<int> positions;
    bool walking = false;
};
