#pragma once

// The date edit serves windows of several folders and lives with the other shared controls.
#include "ui/forms/TDateEdit.h"
