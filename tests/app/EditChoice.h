// How a user chooses in the library's combo box on an application window: the list dropped down, moved to the
// entry and taken with Enter.
#pragma once

#include <gtest/gtest.h>

#include "grid/DBCtrlsEh.h"
#include "grid/ListboxEh.h"
#include "tests/support/TestDriver.h"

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
