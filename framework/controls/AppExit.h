// The framework's process-wide caches (cursor handles, the hidden application window) are freed when the Qt
// application object goes, before Qt frees its own cursor and window data, so that nothing of ours outlives it
// and a leak check at exit sees only real leaks. A later application object fills the caches again.
#pragma once

#include <qnamespace.h>

#include "framework/controls/Messages.h"

namespace controls_detail {
// Runs Free (once, however often it is registered) when the application object is destroyed.
void AtApplicationExit(void (*Free)());
// The cursor of a standard shape, made once; the framework owns every cursor handle it makes.
HCURSOR ShapeCursor(Qt::CursorShape Shape);
}  // namespace controls_detail
