#pragma once

#include <QString>

#include <functional>

// Runs body in a child process for which file permissions hold: when this process is root
// (which reads and writes whatever the permissions say), the child first becomes the user
// "nobody". Files body uses must be reachable by that user. Returns body's answer; false, with
// *error saying why, when the child could not be made, could not drop root, or did not end
// within timeoutMs (it is then killed).
bool runUnprivileged(const std::function<bool()> &body, QString *error, int timeoutMs = 60000);
