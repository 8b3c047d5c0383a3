// The end of a program's platform application (the counterpart of StartPlatformApplication in Forms.h).
#pragma once

// Ends what StartPlatformApplication started, after the program's message loop: frees every form and data module
// the application owns (their destructors run while the platform's application object still lives), then that
// object. main calls it last, so that nothing of the program's windows is left for the exit handlers, which run in
// no order the program controls.
void EndPlatformApplication();
