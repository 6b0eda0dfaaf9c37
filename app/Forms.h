#pragma once
// Every form of the program, each reached through its global instance pointer.
#include "app/EventForm.h"
#include "app/FeedbackForm.h"
#include "app/MainForm.h"
#include "app/SplashForm.h"
#include "model/DataForm.h"
#include "model/UtilitiesForm.h"
#include "results/RaceForm.h"
#include "results/RaceManualForm.h"
#include "service/WebForm.h"
#include "storage/FileForm.h"
#include "storage/StatisticsForm.h"
#include "storage/ui/LogForm.h"

// Creates the twelve forms once, in the start-up order; no constructor reaches a form created after it.
void CreateForms();
// Destroys them in the reverse order and clears the pointers.
void DestroyForms();
