#pragma once
// Every form of the program, each reached through its global instance pointer.
#include "app/SplashForm.h"
#include "events/EventForm.h"
#include "feedback/FeedbackForm.h"
#include "login/MainForm.h"
#include "manual/RaceManualForm.h"
#include "model/DataForm.h"
#include "model/UtilitiesForm.h"
#include "results/RaceForm.h"
#include "service/WebForm.h"
#include "storage/FileForm.h"
#include "storage/StatisticsForm.h"
#include "storage/ui/LogForm.h"

#include <exception>
#include <functional>

// Creates the twelve forms once, in the start-up order; no constructor reaches a form created after it.
void CreateForms();
// The same order, but only the splash at once, shown: the other forms are built after its first paint,
// one a turn of the event loop, so that the splash is on the screen at once and the screens' constructors
// never hold the loop all together. `created` runs once all exist, before the splash's start-up goes on;
// `failed` takes what a constructor threw, and no form is built after it.
void CreateFormsBehindTheSplash(
    std::function<void()> created, std::function<void(std::exception_ptr)> failed);
// Destroys them in the reverse order and clears the pointers.
void DestroyForms();
