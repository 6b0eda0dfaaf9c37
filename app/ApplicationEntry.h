#pragma once

// Sets up the application, creates the forms, runs the event loop; returns 0.
int ApplicationEntry(int argc, char** argv);
