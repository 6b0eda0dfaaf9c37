#include "storage/LinePieces.h"

#include <QThread>
#include <algorithm>

LineHelpers& LineHelpers::Instance()
{
    // Half the processors, four at most: the parse makes memory more than it computes, and past four
    // helpers (with the load's own thread, which reads the lines, joins the records and parses too) a
    // load of the member or PB file took longer on eight processors, not less. The rest is left to the
    // program and the machine.
    static LineHelpers helpers(std::clamp(QThread::idealThreadCount() / 2, 0, 4));
    return helpers;
}

LineHelpers::LineHelpers(int count)
{
    for (int i = 0; i < count; ++i)
        threads.emplace_back([this, i] { Run(i); });
}

LineHelpers::~LineHelpers()
{
    {
        std::lock_guard lock(mutex);
        closing = true;
    }
    work.notify_all();
    for (std::thread& thread : threads)
        thread.join();
}

void LineHelpers::Post(Job job)
{
    {
        std::lock_guard lock(mutex);
        if (!closing) {
            jobs.push_back(std::move(job));
            job = nullptr;
        }
    }
    // Once the helpers are gone (the program ending), the job runs where it was posted.
    if (job)
        job(0);
    else
        work.notify_one();
}

void LineHelpers::Run(int helper)
{
    while (true) {
        Job job;
        {
            std::unique_lock lock(mutex);
            work.wait(lock, [this] { return closing || !jobs.empty(); });
            // The jobs posted are run before the end, so that no load waits for a piece forever.
            if (jobs.empty())
                return;
            job = std::move(jobs.front());
            jobs.pop_front();
        }
        job(helper);
    }
}
