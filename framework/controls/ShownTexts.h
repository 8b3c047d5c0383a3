// The end-to-end tests' view of the texts each window shows (ShownTexts.cpp).
#pragma once

// On when the environment variable KEZ_TEXT_LOG names a file; TApplication::Initialize calls it.
void WatchShownTexts();
