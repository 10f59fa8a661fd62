#pragma once

#include <QtGlobal>

#include <functional>

// Told now and then how far a long run (a layout, an export, a print) has come, so that a screen
// can show it and redraw.
using ReportProgress = std::function<void(qsizetype done, qsizetype total)>;
