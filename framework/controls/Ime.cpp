/*
 * Keeps a window's input-method settings on its QWidget and ignores a null handle.
 */
#include "framework/controls/Ime.h"

#include <QVariant>
#include <QWidget>

using namespace ime;

void SetWindowImeMode(HWND Wnd, TImeMode Mode) {
  auto* W = static_cast<QWidget*>(Wnd);
  if (!W || Mode == imDontCare) return;
  // Both Latin hints are cleared first, so an earlier alphanumeric mode does not linger when
  // another mode is set; other hints stay.
  Qt::InputMethodHints Hints = W->inputMethodHints() & ~(Qt::ImhLatinOnly | Qt::ImhPreferLatin);
  if (Mode == imSAlpha)
    Hints |= Qt::ImhLatinOnly;
  else if (Mode == imAlpha)
    Hints |= Qt::ImhPreferLatin;
  W->setInputMethodHints(Hints);
  W->setAttribute(Qt::WA_InputMethodEnabled, Mode != imDisable && Mode != imClose);
}

void SetWindowImeName(HWND Wnd, const String& Name) {
  if (auto* W = static_cast<QWidget*>(Wnd)) W->setProperty("kezImeName", Name);
}

String WindowImeName(HWND Wnd) {
  auto* W = static_cast<QWidget*>(Wnd);
  return W ? W->property("kezImeName").toString() : String();
}
