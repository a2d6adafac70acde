#pragma once

#include <functional>

struct AppContext;

// The whole program: windows in their fixed order, the event loop, the exit code. prepare runs
// on the application's records before the first window is created (a test-owned program uses it
// to reach the records' seams; the shipped one passes nothing).
int runTamblin(int argc, char *argv[], const std::function<void(AppContext &)> &prepare = {});
