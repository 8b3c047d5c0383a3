// The frame of every window a user opens: the program's icon, a single (not resizable) border, and no minimise or
// maximise button in its title bar, as the window system is asked to show it.
#include <gtest/gtest.h>

#include <QWidget>

#include "framework/controls/Forms.h"
#include "tests/app/AppWindowTest.h"
#include "tests/common/TestEnv.h"

namespace {
class WindowFrameTest : public TAppWindowTest {
 protected:
  void SetUp() override { REQUIRE_TEST_DB(); }
};

TEST_F(WindowFrameTest, EveryWindowHasTheProgramsFrame) {
  // The operation types' list and dialog (Form8, Form9) keep the frame of their layouts.
  const char* const names[] = {"Form30", "Form31", "Form26", "Form27", "Form5",  "Form2",  "Form32",
                               "Form35", "Form34", "Form14", "Form28", "Form29", "Form3",  "Form7",
                               "Form4",  "Form33", "Form10", "Form36", "Form37", "Form38", "Form39",
                               "Form40", "Form41", "Form42", "Form43", "Form44", "Form45", "Form11", "Form24",
                               "Form46", "Form47", "Form48", "Form18", "Form19"};
  for (const char* n : names) {
    SCOPED_TRACE(n);
    auto* f = dynamic_cast<TCustomForm*>(Application->FindComponent(QString::fromLatin1(n)));
    ASSERT_NE(f, nullptr);
    f->HandleNeeded();
    const Qt::WindowFlags flags = f->Widget()->windowFlags();
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_EQ(f->BorderStyle(), bsSingle);
    EXPECT_FALSE(f->Icon()->Empty());
  }
}
}  // namespace
