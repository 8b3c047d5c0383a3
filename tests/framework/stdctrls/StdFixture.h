// A form without a layout of its own and the GUI driver, for the standard-control tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "framework/controls/Forms.h"
#include "tests/support/TestDriver.h"

class TStdTestForm : public TForm {
  DECLARE_CLASS(TStdTestForm, TForm)
 public:
  explicit TStdTestForm(TComponent* AOwner) : TForm(AOwner, 0) {}
};

class StdCtrlsFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  template <class T>
  T* Add(TWinControl* Parent, const TRect& Bounds, const String& Name = String()) {
    auto* c = new T(Form);
    if (!Name.isEmpty()) c->SetName(Name);
    c->SetParent(Parent);
    c->SetBoundsRect(Bounds);
    return c;
  }
  void ShowForm();
  std::unique_ptr<TTestDriver> Driver;
  TStdTestForm* Form = nullptr;
};
