// Input-method settings of a window. The platform's IME modes map onto Qt's input-method hints: a disabled or
// closed mode turns the input method off for the window, the alphanumeric modes ask for Latin input, the
// Far East conversion modes leave the input method on with no restriction, and imDontCare leaves the window as
// it is. A named IME cannot be chosen through Qt; the name is kept for the window and otherwise left to the
// platform.
#pragma once

#include "framework/rtl/System.h"

// The modes in the platform's order; the grid library's own TImeMode has the same ordinals.
namespace ime {
enum TImeMode { imDisable, imClose, imOpen, imDontCare, imSAlpha, imAlpha, imHira, imSKata, imKata, imChinese,
                imSHanguel, imHanguel };
}

// Applies Mode to the window Wnd (nothing without a window).
void SetWindowImeMode(HWND Wnd, ime::TImeMode Mode);
// Remembers Name as the IME asked for by Wnd; WindowImeName reads it back (empty when none was asked for).
void SetWindowImeName(HWND Wnd, const String& Name);
String WindowImeName(HWND Wnd);
