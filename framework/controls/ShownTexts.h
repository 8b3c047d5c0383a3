// The end-to-end tests' view of the texts each window shows (ShownTexts.cpp).
#pragma once

#include <QStringList>
#include <functional>

#include "framework/controls/Controls.h"

// On when the environment variable KEZ_TEXT_LOG names a file; TApplication::Initialize calls it.
void WatchShownTexts();

// The texts a kind of control draws that its captions and published parts do not hold (a grid's column titles),
// added to Texts; a library registers it for its controls at start-up.
using TShownTextsOf = std::function<void(TControl* Control, QStringList& Texts)>;
void RegisterShownTexts(TClass ControlClass, TShownTextsOf Texts);
