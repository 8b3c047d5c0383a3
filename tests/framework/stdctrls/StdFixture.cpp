#include "tests/framework/stdctrls/StdFixture.h"

IMPLEMENT_CLASS(TStdTestForm, TForm)

void StdCtrlsFixture::SetUp() {
  Driver = std::make_unique<TTestDriver>(60);
  Driver->OnFailure = [](const String& M) { ADD_FAILURE() << M.toStdString(); };
  Form = NewObject<TStdTestForm>(Application);
  Form->SetBounds(40, 40, 480, 360);
}

void StdCtrlsFixture::TearDown() {
  Driver.reset();
  for (TComponent* c : std::vector<TComponent*>(Application->ComponentList())) delete c;
  Application->Reset();
}

void StdCtrlsFixture::ShowForm() {
  Form->Show();
  Driver->ProcessEvents();
}
