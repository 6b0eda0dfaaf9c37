/*
 * Keeps the duration factor in one process-wide variable, starting at 1.0.
 */
#include "platform/Animation.h"

namespace {
double scale = 1.0;
}

double Animation::Scale() { return scale; }
void Animation::SetScale(double factor) { scale = factor; }
