// A form without a layout of its own and the GUI driver, for the standard-control tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "framework/controls/Forms.h"
#include "tests/common/FormFixture.h"

class TStdTestForm : public TForm {
  DECLARE_CLASS(TStdTestForm, TForm)
 public:
  explicit TStdTestForm(TComponent* AOwner) : TForm(AOwner, 0) {}
};

class StdCtrlsFixture : public TApplicationTest {
 protected:
  void SetUp() override;
  template <class T>
  T* Add(TWinControl* Parent, const TRect& Bounds, const String& Name = String()) {
    return AddControl<T>(Form, Parent, Bounds, Name);
  }
  void ShowForm();
  TStdTestForm* Form = nullptr;
};
