#pragma once

#include "StartUp.h"

// The parts of the start that need the widgets: the main window with the program's real parts,
// and the receipt on paper for --poll-once.
StartUp::Parts startUpScreens();
