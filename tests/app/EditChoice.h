// How a user chooses in the library's combo box on an application window: the list dropped down, moved to the
// entry and taken with Enter; how a box is emptied before typing; pasting into a number box.
#pragma once

#include <gtest/gtest.h>

#include "framework/graphics/Clipbrd.h"
#include "grid/editors/DBCtrlsEh.h"
#include "grid/editors/DBCtrlsEhNumber.h"
#include "grid/engine/ListboxEh.h"
#include "tests/support/TestDriver.h"

// Empties a text or number box through its own setter, so that a number box also forgets its value.
inline void ClearBox(TWinControl* Edit) {
  if (auto* n = dynamic_cast<TCustomDBEditEh*>(Edit))
    n->SetText(String());
  else if (auto* e = dynamic_cast<TCustomEdit*>(Edit))
    e->SetText(String());
}

// Text from the clipboard, pasted as Ctrl+V pastes it.
inline void PasteInto(TTestDriver& Driver, TCustomDBNumberEditEh* Box, const QString& Text) {
  Clipboard()->SetAsText(Text);
  Driver.Focus(Box);
  Box->Perform(WM_PASTE, 0, 0);
  Driver.ProcessEvents();
}

inline void ChooseInCombo(TTestDriver& Driver, TDBComboBoxEh* Box, const QString& Text) {
  const Integer i = Box->Items()->IndexOf(Text);
  ASSERT_GE(i, 0) << "'" << Text.toStdString() << "' is not in " << Box->Name().toStdString();
  Driver.Focus(Box);
  Box->DropDown();
  Driver.ProcessEvents();
  ASSERT_TRUE(Box->ListVisible());
  auto* list = dynamic_cast<TPopupListboxFormEh*>(Box->PopupListbox());
  ASSERT_NE(list, nullptr);
  list->SetItemIndex(i);
  Driver.KeyClick(VK_RETURN);
  EXPECT_FALSE(Box->ListVisible());
  EXPECT_EQ(Box->Text(), Text);
}
