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

// Creates the twelve forms once, in the start-up order; no constructor reaches a form created after it.
void CreateForms();
// Destroys them in the reverse order and clears the pointers.
void DestroyForms();
