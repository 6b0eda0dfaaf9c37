#pragma once
// The spinner is shared with the results screens and lives with the other widget helpers.
#include "model/ui/ActivityIndicator.h"
