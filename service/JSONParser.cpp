/*
 * Checks a JSON text and replays it as begin, value and end callbacks, in two passes. The first,
 * Reader, verifies the grammar and appends one node per value in pre-order, holding offsets into
 * the source bytes instead of text. The second walks those nodes recursively through
 * ProcessJSONObject, ProcessJSONPair and ProcessJSONElements, and makes a value's text just before
 * it is reported. Both passes work on the caller's bytes, which must stay alive and unchanged
 * until the walk ends. Keys and repeated values get their text from a cache that is emptied after
 * each walk.
 */
#include "service/JSONParser.h"

#include "platform/ByteViews.h"

#include <cstring>
#include <new>
#ifdef __linux__
#include <sys/mman.h>
#endif
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {
bool IsSpace(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
bool IsDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}
int HexValue(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Of every byte of a value, eight at a time: values of a key often share a long head and tail (addresses).
std::uint64_t ValueHash(QByteArrayView raw)
{
    const char* p = raw.data();
    std::size_t n = std::size_t(raw.size());
    // The length seeds the hash because the last partial word is padded with zero bytes. Equal
    // hashes are harmless: the look-up also compares the bytes.
    std::uint64_t hash = std::uint64_t(n) * 0x9E3779B97F4A7C15ull;
    auto mix = [&hash](std::uint64_t word) {
        hash = (((hash << 23) | (hash >> 41)) ^ word) * 0xBF58476D1CE4E5B9ull;
    };
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t word;
        // Copied, since p need not be aligned for a 64-bit read.
        std::memcpy(&word, p, 8);
        mix(word);
    }
    if (n) {
        std::uint64_t word = 0;
        std::memcpy(&word, p, n);
        mix(word);
    }
    // A multiplication carries changes upwards only, while the table index takes the low bits; the
    // shifts bring the high bits down.
    hash ^= hash >> 31;
    hash *= 0x94D049BB133111EBull;
    return hash ^ (hash >> 29);
}

// Resolves the escapes of a string body that the reader has already checked; the runs between escapes are
// UTF-8.
QString Unescape(QByteArrayView raw)
{
    QString out;
    // An upper bound: a UTF-8 sequence never yields more UTF-16 units than it has bytes, and an
    // escape shrinks.
    out.reserve(raw.size());
    const char* p = raw.data();
    const char* end = p + raw.size();
    while (p < end) {
        const char* run = p;
        // Splitting at a backslash byte cannot cut a character, as bytes of a multi-byte UTF-8
        // sequence are all 0x80 or above.
        while (p < end && *p != '\\')
            ++p;
        if (p > run)
            out.append(QString::fromUtf8(run, p - run));
        if (p == end)
            break;
        // No bounds checks from here on: ReadString has made sure that a valid escape character
        // follows, and four hex digits after a u.
        ++p;
        switch (*p++) {
        case '"':
            out.append(u'"');
            break;
        case '\\':
            out.append(u'\\');
            break;
        case '/':
            out.append(u'/');
            break;
        case 'b':
            out.append(u'\b');
            break;
        case 'f':
            out.append(u'\f');
            break;
        case 'n':
            out.append(u'\n');
            break;
        case 'r':
            out.append(u'\r');
            break;
        case 't':
            out.append(u'\t');
            break;
        default: { // u: four hex digits, one UTF-16 unit; a surrogate pair arrives as two escapes
            char16_t unit = 0;
            for (int i = 0; i < 4; ++i)
                unit = static_cast<char16_t>(unit * 16 + HexValue(static_cast<unsigned char>(*p++)));
            out.append(QChar(unit));
        }
        }
    }
    return out;
}
} // namespace

// Checks the whole text and lays its values out as a pre-order array of nodes.
class TJSONParser::Reader {
public:
    Reader(QByteArrayView text, NodeArray& nodes)
        : p(reinterpret_cast<const unsigned char*>(text.data()))
        , begin(p)
        , end(p + text.size())
        , nodes(nodes)
    {
    }

    void Read()
    {
        SkipSpace();
        if (p == end)
            Fail("empty text");
        if (*p != '{' && *p != '[')
            Fail("the root is not an object or an array");
        ReadValue(-1, 0, false, 0);
        SkipSpace();
        if (p != end)
            Fail("unexpected text after the root");
    }

private:
    // Reports the offset of p, so callers leave p at the byte where reading stopped.
    [[noreturn]] void Fail(const char* what) const
    {
        throw JSONParseError(QStringLiteral("JSON parse error at offset %1: %2")
                                 .arg(p - begin)
                                 .arg(QLatin1String(what))
                                 .toStdString());
    }
    void SkipSpace()
    {
        while (p < end && IsSpace(*p))
            ++p;
    }
    std::int32_t Offset() const { return static_cast<std::int32_t>(p - begin); }

    // Reads a string body after its opening quote; leaves p after the closing quote.
    void ReadString(std::int32_t& start, std::int32_t& length, bool& escaped)
    {
        // Hands back a span of offsets, not text; escapes are only checked here and resolved later
        // by Unescape if the flag is set.
        start = Offset();
        escaped = false;
        for (;;) {
#ifdef __SSE2__
            // Sixteen bytes at a time up to the first quote, backslash or control character.
            while (end - p >= 16) {
                const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
                // The unsigned maximum with 0x1F equals 0x1F just for bytes up to 0x1F, so UTF-8
                // bytes from 0x80 up do not count as control characters.
                const __m128i stops = _mm_or_si128(
                    _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\'))),
                    _mm_cmpeq_epi8(_mm_max_epu8(bytes, _mm_set1_epi8(0x1F)), _mm_set1_epi8(0x1F)));
                if (const unsigned stop = unsigned(_mm_movemask_epi8(stops))) {
                    // Bit i of the mask stands for byte i, so the lowest set bit is the first
                    // stop: a mask of binary 101000 moves p by 3. The checks below then decide
                    // what the byte means.
                    p += __builtin_ctz(stop);
                    break;
                }
                p += 16;
            }
#endif
            if (p == end)
                Fail("unterminated string");
            const unsigned char c = *p;
            if (c == '"')
                break;
            if (c < 0x20)
                Fail("control character in a string");
            if (c == '\\') {
                escaped = true;
                if (++p == end)
                    Fail("unterminated string");
                switch (*p) {
                case '"':
                case '\\':
                case '/':
                case 'b':
                case 'f':
                case 'n':
                case 'r':
                case 't':
                    ++p;
                    break;
                case 'u':
                    ++p;
                    // Only the digits are checked, not whether surrogates pair up.
                    for (int i = 0; i < 4; ++i, ++p)
                        if (p == end || HexValue(*p) < 0)
                            Fail("bad \\u escape");
                    break;
                default:
                    Fail("bad escape");
                }
                continue;
            }
            ++p;
        }
        // p stands on the closing quote, which the length leaves out.
        length = Offset() - start;
        ++p;
    }

    // Checks the JSON number grammar and moves p past it; nothing is converted, so no range or
    // precision limit applies.
    void ReadNumber()
    {
        if (p < end && *p == '-')
            ++p;
        if (p == end || !IsDigit(*p))
            Fail("bad number");
        // A leading zero ends the integer part. In [01] the number read is 0, and the array loop
        // then fails on the 1.
        if (*p == '0')
            ++p;
        else
            while (p < end && IsDigit(*p))
                ++p;
        if (p < end && *p == '.') {
            ++p;
            if (p == end || !IsDigit(*p))
                Fail("bad number");
            while (p < end && IsDigit(*p))
                ++p;
        }
        if (p < end && (*p == 'e' || *p == 'E')) {
            ++p;
            if (p < end && (*p == '+' || *p == '-'))
                ++p;
            if (p == end || !IsDigit(*p))
                Fail("bad number");
            while (p < end && IsDigit(*p))
                ++p;
        }
    }

    void ReadLiteral(const char* word, Kind kind, Node& node)
    {
        node.kind = kind;
        // What follows the word is left to the caller: in [truex] the array loop fails on the x.
        for (const char* w = word; *w; ++w, ++p)
            if (p == end || *p != static_cast<unsigned char>(*w))
                Fail("bad literal");
    }

    // Reads one value at p; key is the member's key span (-1 for an array element).
    void ReadValue(std::int32_t keyStart, std::int32_t keyLength, bool keyEscaped, int depth)
    {
        // Kept as an index, not a reference: reading the children appends to nodes and may move
        // the array.
        const std::size_t index = nodes.size();
        nodes.emplace_back();
        nodes[index].keyStart = keyStart;
        nodes[index].keyLength = keyLength;
        nodes[index].keyEscaped = keyEscaped;
        if (p == end)
            Fail("value expected");
        switch (*p) {
        case '{':
        case '[': {
            // The root has depth 0, so 256 containers may nest and the 257th is refused, even if
            // empty. A scalar inside the innermost one still passes.
            if (depth >= MaxDepth)
                Fail("nesting too deep");
            const bool isObject = *p == '{';
            const unsigned char close = isObject ? '}' : ']';
            nodes[index].kind = isObject ? Kind::Object : Kind::Array;
            ++p;
            SkipSpace();
            std::int32_t count = 0;
            // The empty container is settled here, so that the loop can demand a value on each
            // turn. That is also what rejects a trailing comma: after it, [1,] finds no value and
            // {"a":1,} no member name.
            if (p < end && *p == close) {
                ++p;
            } else {
                for (;;) {
                    std::int32_t ks = -1, kl = 0;
                    bool ke = false;
                    if (isObject) {
                        if (p == end || *p != '"')
                            Fail("member name expected");
                        ++p;
                        ReadString(ks, kl, ke);
                        SkipSpace();
                        if (p == end || *p != ':')
                            Fail("':' expected");
                        ++p;
                        SkipSpace();
                    }
                    ReadValue(ks, kl, ke, depth + 1);
                    ++count;
                    SkipSpace();
                    if (p < end && *p == ',') {
                        ++p;
                        SkipSpace();
                        continue;
                    }
                    if (p < end && *p == close) {
                        ++p;
                        break;
                    }
                    Fail(isObject ? "',' or '}' expected" : "',' or ']' expected");
                }
            }
            // Written last, when the whole subtree is in place. For {"a":[1,2],"b":3} the nodes
            // are object, array, 1, 2, 3: the array at index 1 gets count 2 and end 4, the object
            // count 2 and end 5.
            nodes[index].count = count;
            nodes[index].end = static_cast<std::int32_t>(nodes.size());
            return;
        }
        case '"': {
            nodes[index].kind = Kind::String;
            ++p;
            std::int32_t start, length;
            bool escaped;
            ReadString(start, length, escaped);
            nodes[index].start = start;
            nodes[index].length = length;
            nodes[index].valueEscaped = escaped;
            return;
        }
        case 't':
            ReadLiteral("true", Kind::True, nodes[index]);
            return;
        case 'f':
            ReadLiteral("false", Kind::False, nodes[index]);
            return;
        case 'n':
            ReadLiteral("null", Kind::Null, nodes[index]);
            return;
        // Any other first byte lands here too and fails as a bad number.
        default: {
            nodes[index].kind = Kind::Number;
            const std::int32_t start = Offset();
            ReadNumber();
            nodes[index].start = start;
            nodes[index].length = Offset() - start;
            return;
        }
        }
    }

    // Must stay declared before begin and end, whose initialisers read it; members are initialised
    // in the order of declaration.
    const unsigned char* p;
    const unsigned char* begin;
    const unsigned char* end;
    NodeArray& nodes;
};

template <class T> T* TJSONParser::NodeAllocator<T>::allocate(std::size_t n)
{
    const std::size_t bytes = n * sizeof(T);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // At 20 bytes a node, arrays of 419431 nodes or more take this path.
    if (bytes >= HugeBytes) {
        void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        // Only a hint: without huge pages the mapping is as any other.
        madvise(p, bytes, MADV_HUGEPAGE);
        return static_cast<T*>(p);
    }
#endif
    return std::allocator<T>().allocate(n);
}

template <class T> void TJSONParser::NodeAllocator<T>::deallocate(T* p, std::size_t n)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // The vector returns memory with the same n it asked for, so this test must match the one in
    // allocate; otherwise mapped memory would go to the ordinary allocator or the reverse.
    if (n * sizeof(T) >= HugeBytes) {
        munmap(p, n * sizeof(T));
        return;
    }
#endif
    std::allocator<T>().deallocate(p, n);
}

TJSONParser::TJSONParser(QObject* owner)
    : QObject(owner)
{
}

TJSONParser::~TJSONParser() = default;

// Level 0 is the root. A level is open from before its begin event until after its end event, so
// both handlers can ask about it.
int TJSONParser::CurrentCount(int level) const
{
    return walking && level >= 0 && level < Depth() ? counts[static_cast<std::size_t>(level)] : -1;
}

int TJSONParser::Processing(int level) const
{
    // Counts from 1: the third of five members gives 3. It is already 1 during the begin event,
    // even for an empty object.
    return walking && level >= 0 && level < Depth() ? positions[static_cast<std::size_t>(level)] + 1 : -1;
}

void TJSONParser::ProcessJSONString(const QString& text)
{
    // The temporary UTF-8 array lives until the call returns, so the view stays valid for the
    // whole walk.
    ProcessJSONBytes(text.toUtf8());
}

void TJSONParser::ProcessJSONBytes(QByteArrayView utf8)
{
    // The nodes, levels and cache belong to a single walk, so a handler must not start another on
    // the same parser.
    Q_ASSERT(!walking);
    // Whatever ends the walk, nothing of it survives into the next one.
    struct Reset {
        TJSONParser& parser;
        ~Reset()
        {
            parser.walking = false;
            parser.counts.clear();
            parser.positions.clear();
            parser.nodes.clear();
            // The keys' texts and values go; the room for them stays, so that a walk allocates no
            // tables of its own after the first.
            for (std::size_t i = 0; i < parser.keysUsed; ++i)
                parser.keyCache[i].Forget();
            parser.keysUsed = 0;
            parser.keyHint = 0;
            parser.source = QByteArrayView();
        }
    } reset { *this };

    source = utf8;
    // Handlers are given the cached key texts by reference: the cache never moves during a walk.
    keyCache.reserve(MaxCachedKeys);
    // A guess of one node per 24 bytes; a denser text just makes the array grow.
    nodes.reserve(static_cast<std::size_t>(utf8.size() / 24));
    Reader(source, nodes).Read();
    // Set only once the text has passed. If Read throws, no event has fired and Reset drops the
    // partial nodes.
    walking = true;
    ProcessJSONObject(0, QString());
}

std::size_t TJSONParser::Next(std::size_t index) const
{
    // A container's end jumps over its whole subtree; a scalar takes a single node.
    const Node& n = nodes[index];
    return n.kind == Kind::Object || n.kind == Kind::Array ? static_cast<std::size_t>(n.end) : index + 1;
}

std::size_t TJSONParser::KeyPlace(const Node& node, QString& uncached)
{
    const QByteArrayView raw = source.sliced(node.keyStart, node.keyLength);
    // The cache compares raw bytes and an escaped key can be spelt in several ways, so it is
    // decoded afresh each time.
    if (node.keyEscaped) {
        uncached = Unescape(raw);
        return NoKey;
    }
    // A list reply repeats the same few keys in the same order in every record: share one text per key,
    // trying the entry after the last hit first.
    const std::size_t n = keysUsed;
    // Goes once round the used entries from the hint: with three entries and a hint of 2 it tries
    // 2, 0, 1. A hint past the end starts at 0, which suits a record that begins again with its
    // first key.
    for (std::size_t i = 0, at = keyHint < n ? keyHint : 0; i < n; ++i, at = at + 1 == n ? 0 : at + 1) {
        const QByteArrayView cached = keyCache[at].raw;
        if (SameBytes(cached, raw)) {
            keyHint = at + 1;
            return at;
        }
    }
    // The cache is full: further keys are still reported, but decoded at each occurrence.
    if (n >= MaxCachedKeys) {
        uncached = QString::fromUtf8(raw);
        return NoKey;
    }
    // Entries left by earlier walks are reused first. Growth stays within the room reserved in
    // ProcessJSONBytes, so references to key texts hold.
    if (n == keyCache.size())
        keyCache.emplace_back();
    ++keysUsed;
    keyCache[n].raw = raw;
    keyCache[n].text = QString::fromUtf8(raw);
    keyHint = n + 1;
    return n;
}

QString TJSONParser::ValueText(const Node& node) const
{
    switch (node.kind) {
    case Kind::String:
        return node.valueEscaped ? Unescape(source.sliced(node.start, node.length))
                                 : QString::fromUtf8(source.sliced(node.start, node.length));
    case Kind::Number:
        // A checked number is plain ASCII, so Latin-1 gives it exactly.
        return QString::fromLatin1(source.sliced(node.start, node.length));
    case Kind::True:
        return QStringLiteral("true");
    case Kind::False:
        return QStringLiteral("false");
    // Literals are reported as words, so a handler receives the same text for null and for the
    // string "null".
    default:
        return QStringLiteral("null");
    }
}

QString TJSONParser::ValueText(const Node& node, std::size_t key)
{
    // Only plain strings and numbers under a cached key are shared. Equal raw bytes then give
    // equal text whatever the kind, so "5" and 5 may use one entry.
    if (key == NoKey || (node.kind != Kind::String && node.kind != Kind::Number) || node.valueEscaped)
        return ValueText(node);
    CachedKey& cached = keyCache[key];
    if (cached.direct)
        return ValueText(node);
    const QByteArrayView raw = source.sliced(node.start, node.length);
    ++cached.values;
    // A run of one value (every member of one club) costs no look-up.
    if (cached.recent && SameBytes(cached.known[cached.recent - 1].raw, raw)) {
        ++cached.hits;
        return cached.known[cached.recent - 1].text;
    }
    // The size must be a power of two, since the mask below replaces a division; doubling keeps it
    // so.
    if (cached.table.empty())
        cached.table.assign(64, 0);
    const std::uint64_t hash = ValueHash(raw);
    std::size_t mask = cached.table.size() - 1;
    std::size_t at = std::size_t(hash) & mask;
    // Ends because the table is at most half full. On a miss, at is left on the free slot where
    // the new value can go.
    for (; cached.table[at]; at = (at + 1) & mask) {
        const std::uint32_t place = cached.table[at];
        const KnownValue& known = cached.known[place - 1];
        if (known.hash == hash && SameBytes(known.raw, raw)) {
            ++cached.hits;
            cached.recent = place;
            // QString shares its data until written to, so the copy is cheap and a handler that
            // changes its own leaves the cache intact.
            return known.text;
        }
    }
    // Tested on a miss, from the 256th value on: with 63 hits in 256 values, 252 < 256 gives the
    // key up, while 64 hits keep it. From then on, direct sends the key's values past the cache
    // for the rest of the walk.
    if (cached.values >= ValuesJudged && cached.hits * 4 < cached.values) {
        // Mostly values of their own: keeping them would only cost.
        cached.direct = true;
        cached.known.clear();
        cached.table.clear();
        cached.recent = 0;
        return ValueText(node);
    }
    // The table is left as it is, so values already known are still found.
    if (cached.known.size() >= MaxKnownValues)
        return ValueText(node);
    cached.known.push_back({ raw, ValueText(node), hash });
    const auto place = static_cast<std::uint32_t>(cached.known.size());
    // The 33rd value would overfill 64 slots, as 66 > 64, so the table doubles to 128. All places
    // are entered anew, the new one included, because the mask has changed; the stored hashes
    // spare reading the bytes again.
    if (std::size_t(place) * 2 > cached.table.size()) {
        cached.table.assign(cached.table.size() * 2, 0);
        mask = cached.table.size() - 1;
        for (std::uint32_t i = 0; i < place; ++i) {
            std::size_t free = std::size_t(cached.known[i].hash) & mask;
            while (cached.table[free])
                free = (free + 1) & mask;
            cached.table[free] = i + 1;
        }
    } else {
        cached.table[at] = place;
    }
    cached.recent = place;
    return cached.known.back().text;
}

// Walks an object, or a root array as if its elements were members: it opens one level.
void TJSONParser::ProcessJSONObject(std::size_t index, const QString& name)
{
    const Node& node = nodes[index];
    const bool isObject = node.kind == Kind::Object;
    // If a handler throws, the pops below are skipped and Reset clears both stacks instead.
    counts.push_back(node.count);
    positions.push_back(0);
    if (OnNewJSONObject)
        OnNewJSONObject(name);
    std::size_t child = index + 1;
    // One per call, so an uncached name stays valid while the objects nested under it are walked.
    QString uncached;
    for (int i = 0; i < node.count; ++i) {
        // Reached through back() each time, because nested objects push onto the same vector and
        // may move it.
        positions.back() = i;
        if (isObject) {
            const std::size_t key = KeyPlace(nodes[child], uncached);
            ProcessJSONPair(child, key == NoKey ? uncached : keyCache[key].text, key);
        } else {
            // Only a root array comes this way; its scalar elements are reported under the root's
            // empty name.
            ProcessJSONElements(child, name);
        }
        child = Next(child);
    }
    if (OnEndJSONObject)
        OnEndJSONObject(name);
    counts.pop_back();
    positions.pop_back();
}

// An object member under its key; an array under a key opens no level.
void TJSONParser::ProcessJSONPair(std::size_t index, const QString& name, std::size_t key)
{
    const Node& node = nodes[index];
    switch (node.kind) {
    case Kind::Object:
        ProcessJSONObject(index, name);
        break;
    case Kind::Array: {
        // An empty array fires no events, unlike an empty object, which fires begin and end.
        if (node.count == 0)
            break;
        if (OnNewJSONObject)
            OnNewJSONObject(name);
        // "tags":["x","y"] gives begin tags, value x, value y, end tags. CurrentCount and
        // Processing keep describing the enclosing object meanwhile.
        std::size_t child = index + 1;
        for (int i = 0; i < node.count; ++i) {
            ProcessJSONElements(child, name);
            child = Next(child);
        }
        if (OnEndJSONObject)
            OnEndJSONObject(name);
        break;
    }
    default:
        // The text is made only if somebody listens; the key lets it come from the cache.
        if (OnNewJSONValue)
            OnNewJSONValue(name, ValueText(node, key));
    }
}

// One array element, reported under the name of the array that holds it. An array directly inside an
// array reports its elements under the same name, without events of its own.
void TJSONParser::ProcessJSONElements(std::size_t index, const QString& name)
{
    const Node& node = nodes[index];
    switch (node.kind) {
    case Kind::Object:
        // Objects in an array carry no name of their own; the begin event of the array has already
        // given it.
        ProcessJSONObject(index, QString());
        break;
    case Kind::Array: {
        // "m":[[1,2],[3]] reports 1, 2 and 3 under m, with nothing to mark the inner bounds.
        std::size_t child = index + 1;
        for (int i = 0; i < node.count; ++i) {
            ProcessJSONElements(child, name);
            child = Next(child);
        }
        break;
    }
    default:
        if (OnNewJSONValue)
            OnNewJSONValue(name, ValueText(node));
    }
}
