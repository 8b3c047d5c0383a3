// The window the program shows while a statement waits for the database server's reply longer than a moment (a
// busy server, a stalled network link): what it waits on and for how long, the windows below kept painted but
// taking no input, and "Прекратить ожидание", which gives the statement up. It closes by itself when the reply
// comes.
#pragma once

#include "framework/controls/Forms.h"
#include "framework/controls/StdCtrls.h"

class TServerWaitForm : public TForm {
  DECLARE_CLASS(TServerWaitForm, TForm)
 public:
  explicit TServerWaitForm(TComponent* AOwner);
  TLabel* WhatLabel = nullptr;   // the server and the action waited on
  TLabel* TimeLabel = nullptr;   // the seconds waited so far
  TButton* GiveUpButton = nullptr;
  bool GivenUp = false;
};

// Makes the window the database layer's wait hook (WinMain does it).
void InstallServerWaitWindow();
// The waiting window while it is shown, else null.
TServerWaitForm* ServerWaitWindow();
// What a statement does, in the user's words ("добавление записи"), by its first word.
String StatementAction(const String& Statement);
// The error says that the user gave up waiting for the server's reply.
bool IsGivenUpWait(const Exception& E);
// Re-reads the lists on the program's connection (the open data sets that nobody edits), so that after a given-up
// action the user sees what the server holds; it waits for the server as any statement does.
void RereadListsAfterGiveUp();
