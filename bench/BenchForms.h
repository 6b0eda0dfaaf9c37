#pragma once
#include "app/Forms.h"
#include "model/DataForm.h"
#include "platform/Animation.h"
#include "platform/Documents.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>

// The throwing event every results-screen benchmark measures, added to the store.
inline std::shared_ptr<t_event_data> AddShotPut()
{
    auto event = std::make_shared<t_event_data>();
    event->shortName = QStringLiteral("Shot Put");
    event->unitOfMeasure = QStringLiteral("m");
    event->eventTypeCategory = QStringLiteral("throwing");
    event->improvement = QStringLiteral("Up");
    QXData->eventList.Add(event);
    return event;
}

// Runs the registered benchmarks with the program's forms built offscreen on a temporary documents root
// and no animation time: setUp fills what they measure, tearDown releases what they kept. A stored login's
// secret and the installation's settings go to a temporary folder too, never to the real home.
// With a reporter, it prints the ratios too.
inline int RunWithForms(int argc, char** argv, const std::function<void()>& setUp,
    const std::function<void()>& tearDown = {}, benchmark::BenchmarkReporter* reporter = nullptr)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QApplication app(argc, argv);
    QTemporaryDir documents;
    Documents::SetRoot(documents.path());
    Animation::SetScale(0);
    CreateForms();
    setUp();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(reporter);
    benchmark::Shutdown();
    if (tearDown)
        tearDown();
    DestroyForms();
    return 0;
}
