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

    // Lets the walker write the texts of values into blocks that it keeps from walk to walk, many values
    // to one allocation (off unless set; not during a walk). Each value is then a QString of its own, but
    // values of one block share its data pointer: isSharedWith() between two of them is true whatever
    // their texts, so it must never stand for "the same text" with such values (compare the texts, or
    // constData() and size()).
    void SetBlockTexts(bool on)
    {
        Q_ASSERT(!walking);
        blockTexts = on;
    }

    TNewJSONObject OnNewJSONObject;
    TNewJSONValue OnNewJSONValue;
    TNewJSONObject OnEndJSONObject;

private:
    enum class Kind : std::uint8_t { Object, Array, String, Number, True, False, Null };
    struct Node {
        Kind kind;
        bool keyEscaped = false;
        bool valueEscaped = false;
        bool valueWide = false; // a string with a byte outside ASCII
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

    // The texts of a walk's values, many to one allocation: each value is a QString of its own that shares
    // the block's data (and its reference count), closed by a zero as every QString is. The walker keeps a
    // reference to each block, so a value never sees its block unshared and any change to it copies it
    // first. A block is written again only once no value of it is left (its count is the walker's one), so
    // that a download after a download takes the memory of the list freed meanwhile instead of fresh pages.
    class TextBlocks {
    public:
        // A value is put in a block only up to this many characters; a longer one gets its own text.
        static constexpr qsizetype MaxChars = 1024;
        ~TextBlocks();
        // The text of n ASCII bytes (0 < n <= MaxChars).
        QString Ascii(const char* bytes, qsizetype n);
        // Blocks whose values are all gone are kept up to the number the last walk wrote to, the rest freed.
        void EndWalk();
        std::size_t Blocks() const { return blocks.size(); }

    private:
        static constexpr qsizetype BlockChars = 16 * 1024 - 16;
        struct Block {
            QString store;
            char16_t* data;
            qsizetype used;
        };
        static bool Unused(const Block& block);
        Block* Room(qsizetype chars);
        std::vector<Block> blocks;
        std::size_t next = 0; // blocks before it have been looked at in this walk
        Block* current = nullptr;
        std::size_t written = 0; // blocks this walk wrote to
    };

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
    QString ValueText(const Node& node);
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
    TextBlocks texts;
    bool blockTexts = false;
    bool walking = false;

public:
    // For tests: the text blocks the walker keeps.
    std::size_t KeptTextBlocks() const { return texts.Blocks(); }
};
