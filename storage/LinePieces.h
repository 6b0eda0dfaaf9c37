#pragma once
#include "model/RecordList.h"
#include "storage/RecordFormat.h"

#include <QByteArray>
#include <QByteArrayView>
#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Threads that parse the pieces of every load, kept for the whole run of the program: a load pays
// neither their start nor their end, and the memory their parses take stays with the same threads from
// load to load. Several loads may share them.
class LineHelpers {
public:
    // A job is told which helper runs it, so that it can use what that helper alone touches.
    using Job = std::function<void(int helper)>;

    // Started at the first use; none where the machine has a single processor.
    static LineHelpers& Instance();
    ~LineHelpers();
    LineHelpers(const LineHelpers&) = delete;
    LineHelpers& operator=(const LineHelpers&) = delete;

    int Count() const { return int(threads.size()); }
    void Post(Job job);

private:
    explicit LineHelpers(int count);
    void Run(int helper);

    std::mutex mutex;
    std::condition_variable work;
    std::deque<Job> jobs;
    bool closing = false;
    std::vector<std::thread> threads;
};

// The record lines of a large file parsed a piece at a time on the helpers, and their records taken back
// into the list in file order on the thread of the load. A piece is a run of whole lines read straight
// into it from the file, so no line is ever cut between two pieces, and the load's thread neither copies
// nor cuts the lines: the thread that parses a piece does. Each parses with a parser of its own (a
// parser's value cache is not shared); the records of a piece and their keys' hashes are made there, and
// the load then appends and indexes them, first key first, as a load on one thread does. A small text is
// parsed on the load's thread alone.
template <class T> class LinePieces {
public:
    using Ptr = std::shared_ptr<T>;
    // A parser: the record of a line, null for a line that gives none.
    using Parser = std::function<Ptr(QByteArrayView)>;
    using MakeParser = std::function<Parser()>;

    // The lines a piece holds at least, large enough that handing it over costs little beside its parse.
    static constexpr std::size_t PieceBytes = 128 * 1024;

    // textBytes: what is left of the file.
    LinePieces(RecordList<T>& list, MakeParser makeParser, qint64 textBytes)
        : list(list)
        , makeParser(std::move(makeParser))
    {
        if (textBytes >= 4 * qint64(PieceBytes))
            helpers = &LineHelpers::Instance();
        if (helpers && helpers->Count() > 0)
            parsers.resize(std::size_t(helpers->Count()));
        else
            helpers = nullptr;
    }
    LinePieces(const LinePieces&) = delete;
    LinePieces& operator=(const LinePieces&) = delete;
    // Without Finish (a stopped load), the pieces handed out are waited for, unparsed where not begun.
    ~LinePieces()
    {
        std::unique_lock lock(mutex);
        dropping = true;
        parsedOne.wait(lock, [this] { return running == 0; });
    }

    // Hands over the next run of whole lines, which fill(bytes) reads into the piece's bytes; false when
    // fill finds none.
    template <class Fill> bool Take(Fill fill)
    {
        if (!current)
            current = FreshPiece();
        if (!fill(current->bytes))
            return false;
        Dispatch();
        return true;
    }

    // The lines of the pieces whose records are in the list, those that gave none included.
    std::size_t LinesJoined() const { return linesJoined; }

    // Takes the first piece out into the list, waiting for it; false when none is out.
    bool JoinNext() { return !inFlight.empty() && JoinFront(true); }

    // Every line taken is in the list.
    void Finish()
    {
        while (JoinNext()) { }
        // The parsers hold a text of every value they shared out: let go on a helper, off the load's path.
        if (helpers) {
            parsers.push_back(std::move(inlineParser));
            helpers->Post(
                [held = std::make_shared<std::vector<Parser>>(std::move(parsers))](int) { held->clear(); });
        }
    }

private:
    struct Parsed {
        QString key;
        Ptr record;
        std::uint32_t hash;
    };
    struct Piece {
        QByteArray bytes;
        std::vector<Parsed> parsed;
        std::size_t lines = 0;
        bool done = false;

        void Parse(const Parser& parse)
        {
            for (QByteArrayView rest(bytes); !rest.isEmpty(); ++lines) {
                if (Ptr record = parse(RecordFormat::NextLine(rest))) {
                    QString key = record->ToString();
                    const std::uint32_t hash = RecordIndex::FoldedHash(key);
                    parsed.push_back({ std::move(key), std::move(record), hash });
                }
            }
        }
        void Reset()
        {
            parsed.clear();
            lines = 0;
            done = false;
        }
    };

    std::unique_ptr<Piece> FreshPiece()
    {
        if (spare.empty()) {
            auto piece = std::make_unique<Piece>();
            piece->bytes.reserve(qsizetype(PieceBytes));
            return piece;
        }
        std::unique_ptr<Piece> piece = std::move(spare.back());
        spare.pop_back();
        return piece;
    }

    const Parser& InlineParser()
    {
        if (!inlineParser)
            inlineParser = makeParser();
        return inlineParser;
    }

    void Dispatch()
    {
        if (!helpers) {
            Piece* piece = current.get();
            inFlight.push_back(std::move(current));
            piece->Parse(InlineParser());
            piece->done = true;
            JoinFront(false);
            return;
        }
        {
            std::lock_guard lock(mutex);
            inFlight.push_back(std::move(current));
            ++running;
        }
        // A job parses the first piece not yet begun, which the load's thread may have parsed itself.
        helpers->Post([this](int helper) { ParseOn(helper); });
        // The pieces that are done are taken back while the next are read; the load waits only when many
        // pieces are out. A helper can stall for a few milliseconds (its thread not run, as on a busy
        // virtual machine), and the first piece out waits for it: the others go on with the pieces after
        // it for as long, rather than wait with the load for the one piece.
        const std::size_t most = 8 * parsers.size();
        while (!inFlight.empty() && JoinFront(inFlight.size() > most)) { }
    }

    // The first piece not yet begun, now begun; null when none is left. Under the lock.
    Piece* Claim()
    {
        if (dropping || claimed == joined + inFlight.size())
            return nullptr;
        return inFlight[claimed++ - joined].get();
    }

    void ParseOn(int helper)
    {
        Piece* piece = nullptr;
        {
            std::lock_guard lock(mutex);
            piece = Claim();
        }
        if (piece) {
            // Only this helper ever touches its parser.
            Parser& parse = parsers[std::size_t(helper)];
            if (!parse)
                parse = makeParser();
            piece->Parse(parse);
        }
        // Told under the lock: once it is let go, the load may end and take the lock and signal with it.
        std::lock_guard lock(mutex);
        if (piece)
            piece->done = true;
        --running;
        parsedOne.notify_all();
    }

    // Takes the first piece out into the list, waiting for it when wait; whether it was taken.
    bool JoinFront(bool wait)
    {
        Piece* piece = inFlight.front().get();
        if (helpers) {
            std::unique_lock lock(mutex);
            if (!piece->done && !wait)
                return false;
            while (!piece->done) {
                // Rather than sleep while the helpers are all busy, the load's thread parses a piece that
                // none has begun: a sleep and its wake cost as much as a good part of a piece.
                if (Piece* other = Claim()) {
                    lock.unlock();
                    other->Parse(InlineParser());
                    lock.lock();
                    other->done = true;
                } else {
                    parsedOne.wait(lock);
                }
            }
        }
        const std::size_t n = piece->parsed.size();
        for (std::size_t i = 0; i < n; ++i) {
            // Their places in the index are asked for a few records ahead, so that the memory brings them
            // together.
            if (i + 8 < n)
                list.PrefetchKey(piece->parsed[i + 8].hash);
            Parsed& p = piece->parsed[i];
            list.AddHashed(std::move(p.key), std::move(p.record), p.hash);
        }
        linesJoined += piece->lines;
        piece->Reset();
        std::lock_guard lock(mutex);
        spare.push_back(std::move(inFlight.front()));
        inFlight.pop_front();
        ++joined;
        return true;
    }

    RecordList<T>& list;
    MakeParser makeParser;
    LineHelpers* helpers = nullptr;
    // One parser for each helper, made by it at its first piece.
    std::vector<Parser> parsers;
    Parser inlineParser;
    std::unique_ptr<Piece> current;
    // The pieces handed out and not yet taken back, in file order; changed under the lock, which the
    // helpers take to read it.
    std::deque<std::unique_ptr<Piece>> inFlight;
    std::vector<std::unique_ptr<Piece>> spare;
    std::size_t linesJoined = 0;

    std::mutex mutex;
    std::condition_variable parsedOne;
    bool dropping = false;
    // Counts of pieces since the load began: taken back, and begun; the first piece out is the joined-th.
    std::size_t joined = 0;
    std::size_t claimed = 0;
    // Jobs posted that have not yet returned.
    std::size_t running = 0;
};
