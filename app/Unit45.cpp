/*
 * Prepares the production window and runs Form19 modally as the time sheet for the month picked in
 * DateT, closing three DataModule6 data sets afterwards.
 */
#include "app/Unit45.h"

#include "app/KezErp.h"
#include "app/Unit19.h"
#include "app/Unit6.h"
#include "framework/rtl/DateUtils.h"

TForm45* Form45 = nullptr;

IMPLEMENT_CLASS(TForm45, TForm)
PUBLISHED_BEGIN(TForm45)
  PUBLISH_COMPONENT(Panel1);
  PUBLISH_COMPONENT(RadioButton1);
  PUBLISH_COMPONENT(RadioButton2);
  PUBLISH_COMPONENT(RadioButton3);
  PUBLISH_COMPONENT(RadioButton4);
  PUBLISH_COMPONENT(DateT);
  PUBLISH_COMPONENT(CBox1);
  PUBLISH_COMPONENT(DBGrid2);
  PUBLISH_COMPONENT(Panel2);
  PUBLISH_COMPONENT(Button1);
  PUBLISH_COMPONENT(Button2);
  PUBLISH_COMPONENT(Button3);
  PUBLISH_COMPONENT(Button5);
  PUBLISH_COMPONENT(Button6);
  PUBLISH_COMPONENT(Button8);
  PUBLISH_COMPONENT(Button4);
  PUBLISH_METHOD(FormCreate);
  PUBLISH_METHOD(Button7Click);
PUBLISHED_END

void TForm45::FormCreate(TObject*) { PrepareAppWindow(this); }

void TForm45::Button7Click(TObject*) {
  const TDateTime day = DateT->Date();
  // The day is dropped and the month goes first: 15 March 2024 gives (3, 2024).
  Form19->SelectMonth(MonthOf(day), YearOf(day));
  // Called directly, after the month is set and before the window is shown.
  Form19->ComboBox1Change(Form19->ComboBox1);
  Form19->ShowModal();
  // ShowModal blocks until Form19 is dismissed, so these closes cannot run while the sheet is on
  // screen.
  DataModule6->H_Tabel_1->Close();
  DataModule6->H_Tabel_2->Close();
  DataModule6->H_Tabel_3->Close();
}
