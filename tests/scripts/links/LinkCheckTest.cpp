// cmake/KezLibrary.cmake, which makes every library of framework/, grid/ and report/, on a project of two small
// libraries built here: the units a program calls are linked and the others left out, the units that register
// something are linked whole, and the link check of a library fails when the library calls a function or a member
// that only the library above it defines (which the program itself, linking both, never shows).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "tests/common/TestEnv.h"
#include "tests/common/TestTools.h"

namespace {
struct TRun {
  int ExitCode = -1;
  QString Output;
};

TRun RunTool(const QString& Program, const QStringList& Args) {
  QProcess P;
  P.setProcessChannelMode(QProcess::MergedChannels);
  P.start(Program, Args);
  if (!P.waitForFinished(300000)) return {-1, QStringLiteral("timed out: ") + Program};
  return {P.exitStatus() == QProcess::NormalExit ? P.exitCode() : -1, QString::fromUtf8(P.readAll())};
}

void Write(const QString& Top, const QString& Path, const QString& Text) {
  ASSERT_TRUE(TestTools::WriteTextFile(Top + "/" + Path, Text)) << Path.toStdString();
}

// low/: a unit a program calls, one nobody calls, and one that registers its name at start-up; high/ uses low/.
void WriteSoundTree(const QString& Top) {
  Write(Top, "CMakeLists.txt",
        "cmake_minimum_required(VERSION 3.25)\n"
        "project(LinkCheckTree CXX)\n"
        "add_custom_target(check_layers)\n"
        "function(kez_pch target)\nendfunction()\n"
        "include(" + TestEnv::SourceDir() + "/cmake/KezLibrary.cmake)\n"
        "kez_library(low SOURCES low/Low.cpp low/Unused.cpp REGISTERS low/LowRegistry.cpp)\n"
        "kez_library(high SOURCES high/High.cpp USES low)\n"
        "add_executable(prog main.cpp)\n"
        "target_link_libraries(prog PRIVATE high)\n");
  Write(Top, "low/Low.h",
        "#pragma once\n#include <string>\n#include <vector>\n"
        "std::vector<std::string>& Registered();\n"
        "struct TLow {\n  int Twice(int X) const;\n  void Show() const;\n};\n"
        "int UnusedSeven();\n");
  Write(Top, "low/Low.cpp",
        "#include \"Low.h\"\n"
        "std::vector<std::string>& Registered() {\n  static std::vector<std::string> R;\n  return R;\n}\n"
        "int TLow::Twice(int X) const { return 2 * X; }\n");
  Write(Top, "low/Unused.cpp", "#include \"Low.h\"\nint UnusedSeven() { return 7; }\n");
  Write(Top, "low/LowRegistry.cpp",
        "#include \"Low.h\"\n"
        "namespace {\nconst bool Done = [] {\n  Registered().push_back(\"low\");\n  return true;\n}();\n}  // namespace\n");
  Write(Top, "high/High.h", "#pragma once\nint HighValue();\n");
  Write(Top, "high/High.cpp", "#include \"High.h\"\n#include \"../low/Low.h\"\nint HighValue() { return TLow().Twice(21); }\n");
  Write(Top, "main.cpp",
        "#include <cstdio>\n#include \"high/High.h\"\n#include \"low/Low.h\"\n"
        "int main() {\n  for (const std::string& R : Registered()) std::printf(\"%s \", R.c_str());\n"
        "  std::printf(\"%d\\n\", HighValue());\n}\n");
}

TRun Build(const QString& Top) {
  const TRun Configure = RunTool("cmake", {"-S", Top, "-B", Top + "/build", "-G", "Ninja"});
  if (Configure.ExitCode != 0) return Configure;
  return RunTool("cmake", {"--build", Top + "/build", "-j", "2"});
}
}  // namespace

TEST(LinkCheck, ASoundTreeLinksWhatItCallsAndEveryRegistration) {
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  WriteSoundTree(Dir.path());
  const TRun B = Build(Dir.path());
  ASSERT_EQ(B.ExitCode, 0) << B.Output.toStdString();
  for (const char* Check : {"link_check_low", "link_check_high"})
    EXPECT_TRUE(QFileInfo::exists(Dir.path() + "/build/" + Check)) << Check;
  // The registering unit is linked although nothing calls it, and its registration ran.
  const TRun P = RunTool(Dir.path() + "/build/prog", {});
  EXPECT_EQ(P.ExitCode, 0);
  EXPECT_EQ(P.Output.trimmed(), QStringLiteral("low 42"));
  // A unit nothing calls stays out of the program.
  const TRun Nm = RunTool("nm", {"-C", Dir.path() + "/build/prog"});
  ASSERT_EQ(Nm.ExitCode, 0) << Nm.Output.toStdString();
  EXPECT_TRUE(Nm.Output.contains("TLow::Twice")) << Nm.Output.toStdString();
  EXPECT_FALSE(Nm.Output.contains("UnusedSeven")) << Nm.Output.toStdString();
}

TEST(LinkCheck, ALowerLibraryThatNeedsAHigherOneFailsItsCheck) {
  struct TCase {
    const char* Name;
    const char* Path;
    const char* Text;
    const char* Symbol;  // named by the failed link
  };
  const TCase Cases[] = {
      {"a function of the higher library called", "low/Low.cpp",
       "#include \"Low.h\"\nint HighValue();\n"
       "std::vector<std::string>& Registered() {\n  static std::vector<std::string> R;\n  return R;\n}\n"
       "int TLow::Twice(int X) const { return HighValue() + X; }\n",
       "HighValue"},
      {"a member of the lower class defined in the higher library", "high/High.cpp",
       "#include \"High.h\"\n#include \"../low/Low.h\"\n#include <cstdio>\n"
       "void TLow::Show() const { std::puts(\"shown\"); }\n"
       "int HighValue() { return TLow().Twice(21); }\n",
       "TLow::Show"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    WriteSoundTree(Dir.path());
    Write(Dir.path(), C.Path, C.Text);
    if (QString::fromUtf8(C.Path) == "high/High.cpp")  // the lower library calls the member defined above it
      Write(Dir.path(), "low/Unused.cpp", "#include \"Low.h\"\nint UnusedSeven() {\n  TLow().Show();\n  return 7;\n}\n");
    const TRun B = Build(Dir.path());
    EXPECT_NE(B.ExitCode, 0) << B.Output.toStdString();
    EXPECT_TRUE(B.Output.contains("link_check_low")) << B.Output.toStdString();
    EXPECT_TRUE(B.Output.contains(QString::fromUtf8(C.Symbol))) << B.Output.toStdString();
    EXPECT_FALSE(QFileInfo::exists(Dir.path() + "/build/link_check_low"));
    // The program, which links both libraries, builds all the same: only the check shows the fault.
    const TRun Prog = RunTool("cmake", {"--build", Dir.path() + "/build", "--target", "prog"});
    EXPECT_EQ(Prog.ExitCode, 0) << Prog.Output.toStdString();
  }
}
