#pragma once

// Every animation's duration is multiplied by this factor; tests set 0 so end handlers run at once.
namespace Animation {
double Scale();
void SetScale(double factor);
inline int Duration(int milliseconds) { return static_cast<int>(milliseconds * Scale()); }
} // namespace Animation
