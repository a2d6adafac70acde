#pragma once

#include <QString>

// The folder that holds the settings files, with a trailing '/': the executable's folder, or the
// folder named by the environment variable TAMBLIN_PROGRAM_FOLDER for installs into read-only
// folders.
QString programFolderPath();
