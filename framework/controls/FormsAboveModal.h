// Showing a form for a caller that waits for it without a modal loop of the form's own (a report preview, a
// progress window).
#pragma once

#include "framework/controls/Forms.h"

// Shows Form. While a modal window is open, a plain Show would leave Form blocked by that window (only the
// newest modal window takes input); Form comes above it instead, as the modal window of the moment, until Form is
// hidden or freed: it takes the input, the windows below wait, and the window that was active before gets the
// activation back. Without a modal window open this is Form->Show(), unless Always: then Form is modal all the same
// (a window that the program shows while it waits, whose windows must take no input meanwhile).
void ShowAboveModal(TCustomForm* Form, bool Always = false);
