// A layout with a font size no page has shows on a form: the label keeps its size, the form draws at its own size.
// The picture goes to <temp>/kez-graphics/ for a look.
#include <gtest/gtest.h>

#include <QDir>

#include "framework/controls/Forms.h"
#include "framework/controls/StdCtrls.h"
#include "framework/rtl/Filer.h"
#include "tests/support/TestDriver.h"

namespace {

// Declares no members for its labels, so the test reaches them by component name. The class name
// is also the key its layout is registered under.
class THugeFontForm : public TForm {
  DECLARE_CLASS(THugeFontForm, TForm)
 public:
  explicit THugeFontForm(TComponent* AOwner) : TForm(AOwner) {}
};
IMPLEMENT_CLASS(THugeFontForm, TForm)
THugeFontForm* HugeFontForm = nullptr;

}  // namespace

TEST(HugeSizes, ALayoutWithAHugeFontSizeShowsOnAForm) {
  TTestDriver driver(60);
  // Registered before CreateForm so that the layout is there when the form is built. Label1 gets
  // the huge font and Label2 sets none, and the client width of 360 is what the saved picture is
  // measured against.
  RegisterLayoutResource(QStringLiteral("THugeFontForm"), QByteArray("object HugeFontForm: THugeFontForm\n"
                                                                     "  Left = 40\n"
                                                                     "  Top = 40\n"
                                                                     "  Caption = 'Итоги'\n"
                                                                     "  ClientHeight = 160\n"
                                                                     "  ClientWidth = 360\n"
                                                                     "  object Label1: TLabel\n"
                                                                     "    Left = 8\n"
                                                                     "    Top = 8\n"
                                                                     "    Caption = 'Итого'\n"
                                                                     "    Font.Size = 16777204\n"
                                                                     "  end\n"
                                                                     "  object Label2: TLabel\n"
                                                                     "    Left = 8\n"
                                                                     "    Top = 130\n"
                                                                     "    Caption = 'Подпись'\n"
                                                                     "  end\n"
                                                                     "end\n"));
  // CreateForm fills the global pointer, whose declared type picks the form class.
  Application->CreateForm(HugeFontForm);
  ASSERT_NE(HugeFontForm, nullptr);
  // The cast gives null both when no component has this name and when it is not a TLabel, so one
  // check covers both.
  auto* big = dynamic_cast<TLabel*>(HugeFontForm->FindComponent(QStringLiteral("Label1")));
  ASSERT_NE(big, nullptr);
  // Compared exactly and before the form is shown: reading the layout must not clamp or round the
  // size.
  EXPECT_EQ(big->Font()->Size(), 16777204);
  HugeFontForm->Show();
  driver.ProcessEvents();
  const QString dir = QDir::temp().filePath(QStringLiteral("kez-graphics"));
  QDir().mkpath(dir);
  const QString png = dir + QStringLiteral("/huge-font-form.png");
  ASSERT_TRUE(driver.SavePng(HugeFontForm, png));
  // Loaded back from disk, so the checks apply to the written file; an unreadable one gives a null
  // image.
  const QImage shot(png);
  ASSERT_FALSE(shot.isNull());
  // Equal to ClientWidth in the layout: the huge label has not widened the form.
  EXPECT_EQ(shot.width(), 360);
  // The form goes while the driver still exists, and the global is cleared so that it does not
  // dangle.
  delete HugeFontForm;
  HugeFontForm = nullptr;
  UnregisterLayoutResource(QStringLiteral("THugeFontForm"));
}
