#pragma once
#include "app/Forms.h"
#include "platform/Animation.h"
#include "platform/Documents.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <functional>

// Runs the registered benchmarks with the program's forms built offscreen on a temporary documents root
// and no animation time: setUp fills what they measure, tearDown releases what they kept.
inline int RunWithForms(
    int argc, char** argv, const std::function<void()>& setUp, const std::function<void()>& tearDown = {})
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir documents;
    Documents::SetRoot(documents.path());
    Animation::SetScale(0);
    CreateForms();
    setUp();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (tearDown)
        tearDown();
    DestroyForms();
    return 0;
}
