/*
 * Starts the driver and makes the test's form; ShowForm shows it and processes pending events.
 */
#include "tests/framework/stdctrls/StdFixture.h"

IMPLEMENT_CLASS(TStdTestForm, TForm)

void StdCtrlsFixture::SetUp() {
  StartDriver();
  Form = NewObject<TStdTestForm>(Application);
  Form->SetBounds(40, 40, 480, 360);
}

void StdCtrlsFixture::ShowForm() {
  Form->Show();
  Driver->ProcessEvents();
}
