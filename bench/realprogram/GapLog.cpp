// Preloaded into the real program by bench/realprogram.py (LD_PRELOAD; never linked into it), so that the
// same measurement runs on any build. With ARDENTA_GAPLOG naming a file it writes there:
//   start <ms>                       the library's load, the process's first moments
//   paint <ms>                       the first paint of any window
//   gap <end ms> <length ms>         every time the event loop did not turn for longer than 5 ms
//   s <end ms> <module>+<offset> ... a stack of the interface thread, sampled every 3 ms while it is held
//   w <ms> <spec> <shown> x y w h    a watched widget's place on the screen, whenever it changes
//   key <ms> <painted ms>            a key pressed, and the end of the first paint of its window after it
//                                    (its flush to the screen included)
//   beat <ms>                        the loop's last turn, at every flush (about every 90 ms): a gap still
//                                    going on is seen before it ends
// Times are CLOCK_MONOTONIC milliseconds, the clock of the driving script. ARDENTA_GAPLOG_WATCH lists the
// watched widgets, comma-separated: "Form/Child" (object names; Form a top-level window) or "Form/Child:i"
// for the i-th tab of a tab widget or the i-th row of an item view.
#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <execinfo.h>
#include <mutex>
#include <pthread.h>
#include <signal.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
constexpr qint64 LoggedGapNs = 5'000'000;
constexpr qint64 SampleAfterNs = 4'000'000;
constexpr int SampleEveryUs = 3000;
constexpr int MaxFrames = 48;
constexpr int SampleSlots = 1024;

qint64 NowNs()
{
    timespec t {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

double Ms(qint64 ns)
{
    return ns / 1e6;
}

struct Sample {
    std::atomic<qint64> at { 0 };
    int frames = 0;
    void* stack[MaxFrames];
};

Sample samples[SampleSlots];
std::atomic<unsigned> nextSample { 0 };
std::atomic<qint64> heartbeat { 0 };
std::atomic<bool> running { false };
pthread_t uiThread;

// A line of the log, or a sampled stack still to be named: naming its frames (dladdr) is left to the
// watchdog's flush, so that the interface thread, which the log measures, does not pay for it.
struct Entry {
    std::string line;
    double stackEnd = 0;
    std::vector<void*> frames;
};
std::mutex outMutex;
std::vector<Entry> pending;
FILE* out = nullptr;

void Write(const std::string& line)
{
    std::lock_guard lock(outMutex);
    pending.push_back({ line, 0, {} });
}

void WriteStack(double end, std::vector<void*> frames)
{
    std::lock_guard lock(outMutex);
    pending.push_back({ std::string(), end, std::move(frames) });
}

std::string Frame(void* address)
{
    Dl_info info {};
    if (!dladdr(address, &info) || !info.dli_fname)
        return "?";
    char text[600];
    // One before the return address: the call, not the instruction after it.
    std::snprintf(text, sizeof text, "%s+0x%lx", info.dli_fname,
        static_cast<unsigned long>(static_cast<char*>(address) - static_cast<char*>(info.dli_fbase) - 1));
    return text;
}

void Flush()
{
    std::vector<Entry> entries;
    {
        std::lock_guard lock(outMutex);
        entries.swap(pending);
    }
    if (entries.empty())
        return;
    std::string text;
    for (const Entry& entry : entries) {
        if (entry.frames.empty()) {
            text += entry.line;
        } else {
            text += "s " + std::to_string(entry.stackEnd);
            for (void* frame : entry.frames)
                text += ' ' + Frame(frame);
        }
        text += '\n';
    }
    std::fwrite(text.data(), 1, text.size(), out);
    std::fflush(out);
}

void OnSampleSignal(int)
{
    const int saved = errno;
    Sample& s = samples[nextSample.fetch_add(1) % SampleSlots];
    s.at.store(0);
    s.frames = backtrace(s.stack, MaxFrames);
    s.at.store(NowNs());
    errno = saved;
}

// Samples the interface thread while it has not turned the loop for a while; flushes the log.
void Watchdog()
{
    int sinceFlush = 0;
    while (running.load()) {
        usleep(SampleEveryUs);
        if (NowNs() - heartbeat.load() > SampleAfterNs)
            pthread_kill(uiThread, SIGPROF);
        if (++sinceFlush >= 30) {
            sinceFlush = 0;
            char line[64];
            std::snprintf(line, sizeof line, "beat %.2f", Ms(heartbeat.load()));
            Write(line);
            Flush();
        }
    }
}

std::thread watchdog;
qint64 lastTurn = 0;
bool painted = false;

struct Watch {
    QString spec;
    QString form;
    QString child;
    int index = -1;
    QPointer<QWidget> widget;
    QString last;
};
std::vector<Watch> watches;

QWidget* Find(const Watch& w)
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->objectName() != w.form)
            continue;
        if (w.child.isEmpty())
            return top;
        if (auto* found = top->findChild<QWidget*>(w.child))
            return found;
    }
    return nullptr;
}

QString Where(Watch& w)
{
    if (!w.widget)
        w.widget = Find(w);
    QWidget* widget = w.widget;
    if (!widget)
        return QStringLiteral("0 0 0 0 0");
    QRect rect = widget->rect();
    QWidget* frame = widget;
    if (w.index >= 0) {
        rect = QRect();
        if (auto* tabs = qobject_cast<QTabWidget*>(widget)) {
            frame = tabs->tabBar();
            if (w.index < tabs->count())
                rect = tabs->tabBar()->tabRect(w.index);
        } else if (auto* view = qobject_cast<QAbstractItemView*>(widget)) {
            frame = view->viewport();
            if (view->model() && w.index < view->model()->rowCount())
                rect = view->visualRect(view->model()->index(w.index, 0));
        }
    }
    const bool shown = widget->isVisible() && widget->window()->isVisible() && !rect.isEmpty();
    const QPoint at = frame->mapToGlobal(rect.topLeft());
    return QStringLiteral("%1 %2 %3 %4 %5")
        .arg(shown ? 1 : 0)
        .arg(at.x())
        .arg(at.y())
        .arg(rect.width())
        .arg(rect.height());
}

void ReportWatches(qint64 now)
{
    for (Watch& w : watches) {
        const QString where = Where(w);
        if (where == w.last)
            continue;
        w.last = where;
        Write(QStringLiteral("w %1 %2 %3").arg(Ms(now), 0, 'f', 2).arg(w.spec, where).toStdString());
    }
}

void ReportGap(qint64 from, qint64 to)
{
    char line[96];
    std::snprintf(line, sizeof line, "gap %.2f %.2f", Ms(to), Ms(to - from));
    Write(line);
    for (Sample& s : samples) {
        const qint64 at = s.at.load();
        if (at < from || at > to)
            continue;
        if (s.frames > 2)
            WriteStack(Ms(to), std::vector<void*>(s.stack + 2, s.stack + s.frames));
        s.at.store(0);
    }
}

// Keys waiting for their window's next paint: over when the window's update request returns, or else, for a
// paint asked for at once, when the loop turns again.
struct PendingKey {
    qint64 at;
    QPointer<QWidget> window;
    bool painted = false;
};
std::vector<PendingKey> pendingKeys;
ulong lastKeyTimestamp = 0;
int lastKey = 0;

void ReportPaintedKeys(qint64 now)
{
    std::erase_if(pendingKeys, [now](const PendingKey& key) {
        if (!key.painted)
            return !key.window;
        char line[64];
        std::snprintf(line, sizeof line, "key %.2f %.2f", Ms(key.at), Ms(now));
        Write(line);
        return true;
    });
}

class PaintSpy : public QObject {
public:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (!object->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(object);
        if (event->type() == QEvent::KeyPress) {
            // The same press reaches each parent in turn as it propagates: logged once.
            const auto* key = static_cast<const QKeyEvent*>(event);
            if (key->timestamp() != lastKeyTimestamp || key->key() != lastKey) {
                lastKeyTimestamp = key->timestamp();
                lastKey = key->key();
                pendingKeys.push_back({ NowNs(), widget->window() });
            }
        } else if (event->type() == QEvent::UpdateRequest && widget->isWindow()
            && std::any_of(pendingKeys.begin(), pendingKeys.end(),
                [widget](const PendingKey& key) { return key.window == widget; })) {
            // The window paints and flushes in its update request, which may run in a loop the program
            // turns itself before going on with other work: the keys it painted are on the screen when it
            // returns, not when the loop next turns.
            static_cast<QObject*>(widget)->event(event);
            ReportPaintedKeys(NowNs());
            return true;
        } else if (event->type() == QEvent::Paint) {
            if (!painted) {
                char line[64];
                std::snprintf(line, sizeof line, "paint %.2f", Ms(NowNs()));
                Write(line);
                painted = true;
            }
            for (PendingKey& key : pendingKeys)
                if (key.window == widget->window())
                    key.painted = true;
        }
        return false;
    }
};

void Stop()
{
    running.store(false);
    if (watchdog.joinable())
        watchdog.join();
    Flush();
}

void Begin()
{
    uiThread = pthread_self();
    struct sigaction action { };
    action.sa_handler = OnSampleSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGPROF, &action, nullptr);
    void* warm[4];
    backtrace(warm, 4); // loads the unwinder before the first signal needs it

    for (const QString& spec : qEnvironmentVariable("ARDENTA_GAPLOG_WATCH").split(u',', Qt::SkipEmptyParts)) {
        Watch w;
        w.spec = spec;
        QString path = spec;
        if (const int colon = path.indexOf(u':'); colon > 0) {
            w.index = path.mid(colon + 1).toInt();
            path = path.left(colon);
        }
        w.form = path.section(u'/', 0, 0);
        w.child = path.section(u'/', 1);
        watches.push_back(w);
    }

    auto* timer = new QTimer(qApp);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(1);
    QObject::connect(timer, &QTimer::timeout, [] {
        const qint64 now = NowNs();
        if (now - lastTurn > LoggedGapNs)
            ReportGap(lastTurn, now);
        static qint64 lastWatch = 0;
        if (now - lastWatch > 40'000'000) {
            lastWatch = now;
            ReportWatches(now);
        }
        ReportPaintedKeys(now);
        lastTurn = NowNs();
        heartbeat.store(lastTurn);
    });
    timer->start();
    qApp->installEventFilter(new PaintSpy);
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { Stop(); });
    lastTurn = NowNs();
    heartbeat.store(lastTurn);
    running.store(true);
    watchdog = std::thread(Watchdog);
}

struct Loader {
    Loader()
    {
        const char* path = std::getenv("ARDENTA_GAPLOG");
        if (!path || !*path)
            return;
        out = std::fopen(path, "w");
        if (!out)
            return;
        char line[64];
        std::snprintf(line, sizeof line, "start %.2f", Ms(NowNs()));
        Write(line);
        // Qt runs the pre-routines when the application object is made; then sampling can begin.
        qAddPreRoutine(Begin);
    }
    ~Loader()
    {
        if (out)
            Stop();
    }
} loader;
} // namespace
