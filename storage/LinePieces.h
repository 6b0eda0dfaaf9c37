#pragma once
#include "model/RecordList.h"

#include <QByteArrayView>
#include <QThread>
#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The record lines of a large file parsed a piece at a time on helper threads, and their records taken
// back into the list in file order on the thread of the load. The load hands over each line as it reads
// it; a piece is a copy of a run of whole lines, so no line is ever cut between two pieces. Each helper
// parses with a parser of its own (a parser's value cache is not shared); the records of a piece and their
// keys' hashes are made on the helper, and the load then appends and indexes them, first key first, as a
// load of one thread does.
template <class T> class LinePieces {
public:
    using Ptr = std::shared_ptr<T>;
    // A parser: the record of a line, null for a line that gives none.
    using Parser = std::function<Ptr(QByteArrayView)>;
    using MakeParser = std::function<Parser()>;
    // Run on the load's thread for each record in file order before it joins the list; may drop it.
    using Keep = std::function<void(Ptr&)>;

    // The lines a piece holds at least, large enough that handing it over costs little beside its parse.
    static constexpr std::size_t PieceBytes = 128 * 1024;

    // Helpers only for a text of several pieces; none parses each piece on the load's thread.
    static int HelpersFor(qint64 textBytes)
    {
        const qint64 pieces = textBytes / qint64(PieceBytes);
        if (pieces < 4)
            return 0;
        return int(std::clamp<qint64>(std::min<qint64>(QThread::idealThreadCount() - 1, pieces / 2), 0, 6));
    }

    LinePieces(RecordList<T>& list, MakeParser makeParser, Keep keep, int helpers)
        : list(list)
        , makeParser(std::move(makeParser))
        , keep(std::move(keep))
    {
        for (int i = 0; i < helpers; ++i)
            threads.emplace_back([this] { Help(); });
        if (threads.empty())
            inlineParser = this->makeParser();
    }
    LinePieces(const LinePieces&) = delete;
    LinePieces& operator=(const LinePieces&) = delete;
    // Without Finish (a stopped load), the pieces still parsing are waited for and dropped.
    ~LinePieces() { StopHelpers(); }

    void Take(QByteArrayView line)
    {
        if (!current)
            current = FreshPiece();
        current->Append(line);
        if (current->bytes.size() >= PieceBytes)
            Dispatch();
    }

    // Every line taken is in the list.
    void Finish()
    {
        if (current)
            Dispatch();
        while (!inFlight.empty())
            JoinFront(true);
        StopHelpers();
    }

private:
    struct Parsed {
        QString key;
        Ptr record;
        std::uint32_t hash;
    };
    struct Piece {
        std::vector<char> bytes;
        // The end of each line in bytes; a line begins where the one before it ends.
        std::vector<std::uint32_t> ends;
        std::vector<Parsed> parsed;
        bool done = false;

        void Append(QByteArrayView line)
        {
            bytes.insert(bytes.end(), line.data(), line.data() + line.size());
            ends.push_back(std::uint32_t(bytes.size()));
        }
        void Parse(const Parser& parse)
        {
            std::uint32_t begin = 0;
            for (const std::uint32_t end : ends) {
                if (Ptr record = parse(QByteArrayView(bytes.data() + begin, qsizetype(end - begin)))) {
                    QString key = record->ToString();
                    const std::uint32_t hash = RecordIndex::FoldedHash(key);
                    parsed.push_back({ std::move(key), std::move(record), hash });
                }
                begin = end;
            }
        }
        void Reset()
        {
            bytes.clear();
            ends.clear();
            parsed.clear();
            done = false;
        }
    };

    std::unique_ptr<Piece> FreshPiece()
    {
        if (spare.empty()) {
            auto piece = std::make_unique<Piece>();
            piece->bytes.reserve(PieceBytes + 4096);
            return piece;
        }
        std::unique_ptr<Piece> piece = std::move(spare.back());
        spare.pop_back();
        return piece;
    }

    void Dispatch()
    {
        Piece* piece = current.get();
        if (threads.empty()) {
            piece->Parse(inlineParser);
            piece->done = true;
            inFlight.push_back(std::move(current));
            JoinFront(false);
            return;
        }
        {
            std::lock_guard lock(mutex);
            queue.push_back(piece);
            inFlight.push_back(std::move(current));
        }
        work.notify_one();
        // The pieces that are done are taken back while the next are read; the load waits only when as
        // many pieces are out as keep every helper busy.
        while (!inFlight.empty() && JoinFront(inFlight.size() > 2 * threads.size() + 1)) { }
    }

    // Takes the first piece out into the list, waiting for it when wait; whether it was taken.
    bool JoinFront(bool wait)
    {
        Piece* piece = inFlight.front().get();
        if (!threads.empty()) {
            std::unique_lock lock(mutex);
            if (!piece->done && !wait)
                return false;
            parsedOne.wait(lock, [piece] { return piece->done; });
        }
        const std::size_t n = piece->parsed.size();
        for (std::size_t i = 0; i < n; ++i) {
            // Their places in the index are asked for a few records ahead, so that the memory brings them
            // together.
            if (i + 8 < n)
                list.PrefetchKey(piece->parsed[i + 8].hash);
            Parsed& p = piece->parsed[i];
            if (keep)
                keep(p.record);
            if (p.record)
                list.AddHashed(std::move(p.key), std::move(p.record), p.hash);
        }
        piece->Reset();
        spare.push_back(std::move(inFlight.front()));
        inFlight.pop_front();
        return true;
    }

    void Help()
    {
        const Parser parse = makeParser();
        while (true) {
            Piece* piece = nullptr;
            bool dropped = false;
            {
                std::unique_lock lock(mutex);
                work.wait(lock, [this] { return closing || !queue.empty(); });
                if (queue.empty())
                    return;
                piece = queue.front();
                queue.pop_front();
                dropped = closing;
            }
            if (!dropped)
                piece->Parse(parse);
            {
                std::lock_guard lock(mutex);
                piece->done = true;
            }
            parsedOne.notify_all();
        }
    }

    void StopHelpers()
    {
        {
            std::lock_guard lock(mutex);
            closing = true;
        }
        work.notify_all();
        for (std::thread& thread : threads)
            thread.join();
        threads.clear();
    }

    RecordList<T>& list;
    MakeParser makeParser;
    Keep keep;
    Parser inlineParser;
    std::unique_ptr<Piece> current;
    // The pieces handed out and not yet taken back, in file order.
    std::deque<std::unique_ptr<Piece>> inFlight;
    std::vector<std::unique_ptr<Piece>> spare;

    std::mutex mutex;
    std::condition_variable work;
    std::condition_variable parsedOne;
    std::deque<Piece*> queue;
    bool closing = false;
    std::vector<std::thread> threads;
};
