// scripts/check-layers.sh, run by every build, against small trees with one planted fault each, compiled by the
// check itself as a build compiles them: the grid library's folder order, include cycles inside grid/, the links
// grid/CMakeLists.txt declares, the report engine's folder order and links, the grid library and the report engine
// beside each other, the framework's links, the units listed to be linked whole (those that register something at
// start-up, in any spelling, and only those), forward declarations and elaborated types of a higher folder's class,
// includes that hide their file from a reader of the text (angle brackets, a macro, comments, digraphs, continued
// lines, #include_next, included .inc files, a header no unit of its folder reaches), members of a class defined
// outside its folder however the definition is written, the platform reached beside the framework; and the real
// tree with the records of its own build.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "tests/common/TestEnv.h"
#include "tests/common/TestTools.h"

namespace {
// The result of one run of the check. The tests expect exit code 0 or 1, so the initial -1 fails
// either expectation when no result was obtained.
struct TLayersRun {
  int ExitCode = -1;
  // Standard output and standard error together, in one text; empty when the run did not finish.
  QString Output;
};

// Starts the script that lies under Top. Top is not passed as an argument and no working directory
// is set, so the choice of script copy is what selects the tree to be checked. The small trees use
// the default --compile; the test on the repository passes --deps with a build folder instead.
TLayersRun RunCheck(const QString& Top, const QStringList& Args = {"--compile"}) {
  QProcess P;
  // Has to be set before the start. The tests search one text for a message, so it does not matter
  // to them which stream the script or a compiler it runs writes to.
  P.setProcessChannelMode(QProcess::MergedChannels);
  P.start("bash", QStringList{Top + "/scripts/check-layers.sh"} + Args);
  // False after two minutes or when bash could not be started. The empty result then carries -1
  // and no text, and the destructor of P kills a process that is still running.
  if (!P.waitForFinished(120000)) return {};
  return {P.exitCode(), QString::fromUtf8(P.readAll())};
}

// Text becomes the whole content of the file, so a test plants a fault by writing a path of the
// sound tree a second time. ASSERT_TRUE leaves only this function: a failed write is recorded as a
// test failure, but the caller goes on with the tree as it stands.
void Write(const QString& Top, const QString& Path, const QString& Text) {
  ASSERT_TRUE(TestTools::WriteTextFile(Top + "/" + Path, Text)) << Path.toStdString();
}

// A grid library of three folders that keeps every rule: dbgrid uses base; print uses base. A report engine of
// two folders above it: pdf uses core. Lower classes are declared upward, never the other way.
void WriteSoundTree(const QString& Top) {
  // QFile::copy does not overwrite and returns false when the target exists, hence the second
  // condition, which accepts a copy already in place. The trees run the repository's own script
  // and layers.txt, so a change to either is tested here without touching this file.
  for (const char* Script : {"check-layers.sh", "layers.txt"})
    ASSERT_TRUE(QFile::copy(TestEnv::SourceDir() + "/scripts/" + Script, Top + "/scripts/" + Script) ||
                QFile::exists(Top + "/scripts/" + Script));
  // dbgrid and print both use base but not each other, which gives the cases a folder that is
  // beside and not below. LowRegistry.cpp is the one unit under REGISTERS; the cases about
  // registration move it to SOURCES, or move High.cpp the other way.
  Write(Top, "grid/CMakeLists.txt",
        "kez_grid_part(base\n  REGISTERS LowRegistry.cpp\n  SOURCES Low.cpp)\n"
        "kez_grid_part(dbgrid\n  USES base\n  SOURCES High.cpp)\n"
        "kez_grid_part(print\n  USES base\n  SOURCES Side.cpp)\n");
  // The constructor, the static member and the operator are declared here and defined nowhere in
  // the sound tree. That leaves each of them free for a case that defines it from grid/dbgrid/ and
  // must be reported for it.
  Write(Top, "grid/base/Low.h",
        "#pragma once\nclass TLow {\n public:\n  TLow();\n  static const char* Name;\n"
        "  bool operator<(const TLow&) const;\n};\n");
  Write(Top, "grid/base/LowRegistry.cpp",
        "#include \"grid/base/Low.h\"\nnamespace {\nconst bool LowRegistered = [] {\n  return true;\n}();\n}  // namespace\n");
  // Standard headers in angle brackets have to pass, in contrast to the cases with
  // <report/pdf/Pdf.h> and <sys/mman.h>, which use the same brackets and are faults.
  Write(Top, "grid/base/Low.cpp", "#include \"grid/base/Low.h\"\n\n#include <cstring>\n#include <vector>\n");
  // Including and deriving from a class of a lower folder is the permitted direction. Cases that
  // forward declare THigh from base or print depend on this file being the place where the class
  // is defined, because the expected message names it.
  Write(Top, "grid/dbgrid/High.h",
        "#pragma once\n#include \"grid/base/Low.h\"\nclass THigh : public TLow {\n public:\n  THigh();\n"
        "  void Show(bool Modal);\n  static int Count;\n  bool operator==(const THigh&) const;\n};\n");
  // Serves two cases. Inside its folder only High.cpp includes it, and an include from print must
  // be reported as private to dbgrid. It also includes High.h, so a High.h that includes it back
  // closes a cycle of two headers.
  Write(Top, "grid/dbgrid/HighInternal.h", "#pragma once\n#include \"grid/dbgrid/High.h\"\n");
  // Defines a constructor, a member function, a static member and an operator within the folder of
  // their class. These are the kinds of member that the cases define from a wrong folder, so here
  // the check must stay silent about them.
  Write(Top, "grid/dbgrid/High.cpp",
        "#include \"grid/dbgrid/High.h\"\n#include \"grid/dbgrid/HighInternal.h\"\n"
        "THigh::THigh() = default;\nvoid THigh::Show(bool Modal) {}\nint THigh::Count = 0;\n"
        "bool THigh::operator==(const THigh&) const { return true; }\n");
  // Side.h declares no class and reaches only base, so a case can add one include, friend or
  // registration to print and have that as its single fault.
  Write(Top, "grid/print/Side.h", "#pragma once\n#include \"grid/base/Low.h\"\n");
  Write(Top, "grid/print/Side.cpp", "#include \"grid/print/Side.h\"\n");
  Write(Top, "report/CMakeLists.txt",
        "kez_report_part(core\n  SOURCES Engine.cpp)\n"
        "kez_report_part(pdf\n  USES core\n  SOURCES Pdf.cpp)\n");
  // The opening brace stands on its own line, so the check has to find the class in this layout
  // too: the case that defines PreviewPdf in report/pdf/ expects TEngine to be traced to this
  // header. The member is left undefined for that case.
  Write(Top, "report/core/Engine.h", "#pragma once\nclass TEngine\n{\n public:\n  void PreviewPdf(bool Modal);\n};\n");
  Write(Top, "report/core/Engine.cpp", "#include \"report/core/Engine.h\"\n");
  // The forward declaration repeats what the include already gives, but points downward and so
  // must pass. TPdf is a struct, yet the expected messages call it "class TPdf": both keywords are
  // reported alike.
  Write(Top, "report/pdf/Pdf.h", "#pragma once\n#include \"report/core/Engine.h\"\nclass TEngine;\nstruct TPdf {};\n");
  Write(Top, "report/pdf/Pdf.cpp", "#include \"report/pdf/Pdf.h\"\n");
  // The application above both, one folder per activity: production uses warehouse, which uses shared.
  Write(Top, "app/CMakeLists.txt",
        "add_library(app STATIC\n  shared/Data.cpp warehouse/Stock.cpp\n  timesheet/Sheet.cpp production/Shift.cpp)\n");
  Write(Top, "app/shared/Data.h", "#pragma once\nclass TData {};\n");
  Write(Top, "app/shared/Data.cpp", "#include \"app/shared/Data.h\"\n");
  Write(Top, "app/warehouse/Stock.h", "#pragma once\n#include \"app/shared/Data.h\"\nclass TStock {};\n");
  // The application lies above the report engine, so this include of a report header must pass
  // although it leaves app/.
  Write(Top, "app/warehouse/Stock.cpp", "#include \"app/warehouse/Stock.h\"\n#include \"report/pdf/Pdf.h\"\n");
  Write(Top, "app/timesheet/Sheet.cpp", "#include \"app/shared/Data.h\"\n");
  // Holds no declaration; it exists so that a case can include it from warehouse and be reported
  // for reaching upward.
  Write(Top, "app/production/Shift.h", "#pragma once\n");
  // Production lies above warehouse, so the forward declaration of TStock is allowed here. The
  // same declaration in app/timesheet/Sheet.cpp is one of the planted faults, because warehouse is
  // not below timesheet.
  Write(Top, "app/production/Shift.cpp", "#include \"app/warehouse/Stock.h\"\nclass TStock;\n");
}
}  // namespace

// With the compiler's records of the build that made this program.
TEST(CheckLayers, TheRepositoryKeepsTheOrder) {
  // The build folder is taken to be the parent of the folder that holds this test program.
  const QString Build = QCoreApplication::applicationDirPath() + "/..";
  // Ninja keeps the header dependencies reported by the compiler in this file. Without it there
  // are no records to hand to --deps, so the test is skipped and does not fail.
  if (!QFile::exists(Build + "/.ninja_deps")) GTEST_SKIP() << "not a Ninja build";
  const TLayersRun R = RunCheck(TestEnv::SourceDir(), {"--deps", Build});
  EXPECT_EQ(R.ExitCode, 0) << R.Output.toStdString();
}

// The baseline for the planted faults: they expect exit code 1, which would say little about the
// fault if the unchanged tree already failed. A rule added to the check needs this tree to keep it
// as well.
TEST(CheckLayers, ASoundTreePasses) {
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  // Comes before WriteSoundTree because QFile::copy does not create the folder it copies into.
  QDir(Dir.path()).mkpath("scripts");
  WriteSoundTree(Dir.path());
  const TLayersRun R = RunCheck(Dir.path());
  EXPECT_EQ(R.ExitCode, 0) << R.Output.toStdString();
}

// Each row gets a new sound tree, one fault written over it and a run that compiles it. The run
// must end with 1 and its output must contain the row's message, so a failure for some other
// reason does not pass.
TEST(CheckLayers, EachPlantedFaultFailsTheCheck) {
  struct TCase {
    const char* Name;
    // Either a file of the sound tree, which is replaced, or a new one such as grid/Loose.cpp.
    const char* Path;
    const char* Text;
    // Only a part of the output has to match, so a row may stop early: the one for the spaced
    // operator leaves out the closing "outside grid/base/".
    const char* Expected;  // in the report
    // Rows of four strings leave this null and change one file. The row for Alone.h needs both:
    // High.cpp includes that header, a permitted downward include, and so gives the compiler a
    // unit through which Alone.h is seen to reach High.h.
    const char* OtherPath = nullptr;  // a second file of the fault
    const char* OtherText = nullptr;
  };
  const TCase Cases[] = {
      {"upward include", "grid/base/Low.h", "#pragma once\n#include \"grid/dbgrid/High.h\"\n",
       "grid/base/Low.h:2: \"grid/dbgrid/High.h\" is not below grid/base/"},
      {"upward include from a unit", "grid/base/Low.cpp", "#include \"grid/base/Low.h\"\n#include \"grid/print/Side.h\"\n",
       "grid/base/Low.cpp:2: \"grid/print/Side.h\" is not below grid/base/"},
      {"include of a folder beside, not below", "grid/print/Side.cpp",
       "#include \"grid/print/Side.h\"\n#include \"grid/dbgrid/High.h\"\n",
       "\"grid/dbgrid/High.h\" is not below grid/print/"},
      {"cycle inside a folder", "grid/dbgrid/High.h", "#pragma once\n#include \"grid/dbgrid/HighInternal.h\"\n",
       "include cycle: grid/dbgrid/"},
      {"private header of another folder", "grid/print/Side.cpp",
       "#include \"grid/print/Side.h\"\n#include \"grid/dbgrid/HighInternal.h\"\n",
       "\"grid/dbgrid/HighInternal.h\" is private to grid/dbgrid/"},
      {"link upward", "grid/CMakeLists.txt",
       "kez_grid_part(base\n  USES dbgrid\n  REGISTERS LowRegistry.cpp\n  SOURCES Low.cpp)\n"
       "kez_grid_part(dbgrid\n  USES base\n  SOURCES High.cpp)\n"
       "kez_grid_part(print\n  USES base\n  SOURCES Side.cpp)\n",
       "grid/base/ may not link grid/dbgrid/"},
      // The units linked whole are those that register something at start-up, and only those.
      {"registering unit listed as a plain one", "grid/CMakeLists.txt",
       "kez_grid_part(base\n  SOURCES Low.cpp LowRegistry.cpp)\n"
       "kez_grid_part(dbgrid\n  USES base\n  SOURCES High.cpp)\n"
       "kez_grid_part(print\n  USES base\n  SOURCES Side.cpp)\n",
       "grid/base/LowRegistry.cpp:3: registers at start-up: list it under REGISTERS in grid/CMakeLists.txt"},
      {"published properties in a plain unit", "grid/print/Side.cpp",
       "#include \"grid/print/Side.h\"\nPUBLISHED_BEGIN(TSide)\nPUBLISHED_END\n",
       "grid/print/Side.cpp:2: registers at start-up: list it under REGISTERS in grid/CMakeLists.txt"},
      {"plain unit listed as registering", "grid/CMakeLists.txt",
       "kez_grid_part(base\n  REGISTERS LowRegistry.cpp\n  SOURCES Low.cpp)\n"
       "kez_grid_part(dbgrid\n  USES base\n  REGISTERS High.cpp)\n"
       "kez_grid_part(print\n  USES base\n  SOURCES Side.cpp)\n",
       "grid/dbgrid/High.cpp: listed under REGISTERS in grid/CMakeLists.txt but registers nothing at start-up"},
      {"source outside the folders", "grid/Loose.cpp", "#include \"grid/base/Low.h\"\n",
       "grid/Loose.cpp: the grid library keeps its sources in its folders"},
      {"forward declaration of a higher folder's class", "grid/base/Low.h", "#pragma once\nclass THigh;\n",
       "grid/base/Low.h:2: class THigh (grid/dbgrid/High.h) is not below grid/base/"},
      {"friend of a class beside, not below", "grid/print/Side.h",
       "#pragma once\nstruct TSide {\n  friend class THigh;\n};\n",
       "grid/print/Side.h:3: class THigh (grid/dbgrid/High.h) is not below grid/print/"},
      {"forward declaration of the report engine's class in the grid library", "grid/dbgrid/High.cpp",
       "#include \"grid/dbgrid/High.h\"\nstruct TPdf;\n", "grid/dbgrid/High.cpp:2: class TPdf (report/pdf/Pdf.h) is not below grid/dbgrid/"},
      {"forward declaration of the grid library's class in the report engine", "report/core/Engine.h",
       "#pragma once\nclass TLow;\nclass TEngine {};\n", "report/core/Engine.h:2: class TLow (grid/base/Low.h) is not below report/core/"},
      {"report: include of the grid library", "report/core/Engine.cpp",
       "#include \"report/core/Engine.h\"\n#include \"grid/base/Low.h\"\n",
       "report/core/Engine.cpp: reaches \"grid/base/Low.h\" as compiled, which is not below report/core/"},
      {"grid: include of the report engine", "grid/dbgrid/High.cpp",
       "#include \"grid/dbgrid/High.h\"\n#include \"report/core/Engine.h\"\n",
       "grid/dbgrid/High.cpp: reaches \"report/core/Engine.h\" as compiled, which is not below grid/dbgrid/"},
      {"report: upward include", "report/core/Engine.cpp",
       "#include \"report/core/Engine.h\"\n#include \"report/pdf/Pdf.h\"\n",
       "report/core/Engine.cpp:2: \"report/pdf/Pdf.h\" is not below report/core/"},
      {"report: forward declaration upward", "report/core/Engine.h", "#pragma once\nclass TPdf;\n",
       "report/core/Engine.h:2: class TPdf (report/pdf/Pdf.h) is not below report/core/"},
      {"report: link upward", "report/CMakeLists.txt",
       "kez_report_part(core\n  USES pdf\n  SOURCES Engine.cpp)\n"
       "kez_report_part(pdf\n  USES core\n  SOURCES Pdf.cpp)\n",
       "report/core/ may not link report/pdf/"},
      {"framework: link upward", "framework/CMakeLists.txt",
       "kez_framework_layer(rtl\n  LIBS Qt6::Core\n  SOURCES A.cpp)\n"
       "kez_framework_layer(db\n  USES rtl\n  SOURCES B.cpp)\n"
       "kez_framework_layer(ado\n  USES rtl controls\n  SOURCES C.cpp)\n",
       "framework/ado/ may not link framework/controls/"},
      {"report: source outside the folders", "report/Loose.h", "#pragma once\n",
       "report/Loose.h: the report engine keeps its sources in its folders"},
      // Forms that compile and hid an upward use from the check.
      {"project header in angle brackets", "report/core/Engine.cpp",
       "#include \"report/core/Engine.h\"\n#include <report/pdf/Pdf.h>\n",
       "report/core/Engine.cpp:2: <report/pdf/Pdf.h> is a header of the project"},
      {"include through a macro", "report/core/Engine.cpp",
       "#include \"report/core/Engine.h\"\n#define PDF_H \"report/pdf/Pdf.h\"\n#include PDF_H\n",
       "report/core/Engine.cpp:3: #include PDF_H: an include through a macro"},
      {"comment before the name", "report/core/Engine.cpp",
       "#include \"report/core/Engine.h\"\n#include /* for the pages */ \"report/pdf/Pdf.h\"\n",
       "report/core/Engine.cpp:2: \"report/pdf/Pdf.h\" is not below report/core/"},
      {"second declaration on one line", "grid/base/Low.h", "#pragma once\nclass TOther; class THigh;\n",
       "grid/base/Low.h:2: class THigh (grid/dbgrid/High.h) is not below grid/base/"},
      {"elaborated type", "grid/print/Side.cpp", "#include \"grid/print/Side.h\"\nextern class THigh* Current;\n",
       "grid/print/Side.cpp:2: class THigh (grid/dbgrid/High.h) is not below grid/print/"},
      // Members of a lower folder's class defined in a higher folder: the lower library would need the higher one.
      // Read from the symbols the compiler emitted, so the spelling of the definition does not matter.
      {"member function defined upward", "report/pdf/Pdf.cpp",
       "#include \"report/pdf/Pdf.h\"\nvoid TEngine::PreviewPdf(bool Modal) {\n}\n",
       "report/pdf/Pdf.cpp: defines TEngine::PreviewPdf(bool), a member of class TEngine (report/core/Engine.h), outside report/core/"},
      {"static member defined upward", "grid/dbgrid/High.cpp",
       "#include \"grid/dbgrid/High.h\"\nconst char* TLow::Name = \"low\";\n",
       "grid/dbgrid/High.cpp: defines TLow::Name, a member of class TLow (grid/base/Low.h), outside grid/base/"},
      {"constructor defined upward, indented", "grid/dbgrid/High.cpp", "#include \"grid/dbgrid/High.h\"\n  TLow::TLow() {}\n",
       "grid/dbgrid/High.cpp: defines TLow::TLow(), a member of class TLow (grid/base/Low.h), outside grid/base/"},
      {"operator defined upward, spaced", "grid/dbgrid/High.cpp",
       "#include \"grid/dbgrid/High.h\"\n\nbool TLow :: operator<(const TLow&) const { return false; }\n",
       "grid/dbgrid/High.cpp: defines TLow::operator<(TLow const&) const, a member of class TLow (grid/base/Low.h)"},
      {"member defined upward through a macro", "grid/dbgrid/High.cpp",
       "#include \"grid/dbgrid/High.h\"\n#define KEZ_NAME(C) const char* C::Name = #C;\nKEZ_NAME(TLow)\n",
       "grid/dbgrid/High.cpp: defines TLow::Name, a member of class TLow (grid/base/Low.h), outside grid/base/"},
      {"member of a class beside, not below", "grid/print/Side.cpp",
       "#include \"grid/print/Side.h\"\n#include \"grid/dbgrid/High.h\"\nvoid THigh::Show(bool) {}\n",
       "grid/print/Side.cpp: defines THigh::Show(bool), a member of class THigh (grid/dbgrid/High.h), outside grid/dbgrid/"},
      {"app: upward include", "app/warehouse/Stock.cpp",
       "#include \"app/warehouse/Stock.h\"\n#include \"app/production/Shift.h\"\n",
       "app/warehouse/Stock.cpp:2: \"app/production/Shift.h\" is not below app/warehouse/"},
      {"app: a folder beside, not below", "app/timesheet/Sheet.cpp", "class TStock;\n",
       "app/timesheet/Sheet.cpp:1: class TStock (app/warehouse/Stock.h) is not below app/timesheet/"},
      {"app: unit not listed", "app/shared/More.cpp", "#include \"app/shared/Data.h\"\n",
       "app/shared/More.cpp: not listed in app/CMakeLists.txt"},
      {"the platform beside the framework", "grid/base/Low.cpp",
       "#include \"grid/base/Low.h\"\n#include <sys/mman.h>\n",
       "grid/base/Low.cpp:2: <sys/mman.h> is the platform: reach it through framework/"},
      // Includes that compile, however they are spelled: the compiler's records hold the file they reached.
      {"#include_next", "grid/base/Low.cpp", "#include \"grid/base/Low.h\"\n#include_next \"grid/dbgrid/High.h\"\n",
       "grid/base/Low.cpp: reaches \"grid/dbgrid/High.h\" as compiled, which is not below grid/base/"},
      {"digraph", "grid/base/Low.cpp", "#include \"grid/base/Low.h\"\n%:include \"grid/dbgrid/High.h\"\n",
       "grid/base/Low.cpp: reaches \"grid/dbgrid/High.h\" as compiled, which is not below grid/base/"},
      {"comment inside the directive", "grid/base/Low.cpp", "#include \"grid/base/Low.h\"\n#/**/include \"grid/dbgrid/High.h\"\n",
       "grid/base/Low.cpp: reaches \"grid/dbgrid/High.h\" as compiled, which is not below grid/base/"},
      {"continued line", "grid/base/Low.cpp", "#include \"grid/base/Low.h\"\n#include \\\n  \"grid/dbgrid/High.h\"\n",
       "grid/base/Low.cpp: reaches \"grid/dbgrid/High.h\" as compiled, which is not below grid/base/"},
      {"include in an included .inc", "grid/base/Low.cpp", "#include \"grid/base/Low.h\"\n#include \"grid/base/Low.inc\"\n",
       "grid/base/Low.cpp: reaches \"grid/dbgrid/High.h\" as compiled, which is not below grid/base/",
       "grid/base/Low.inc", "#include \"grid/dbgrid/High.h\"\n"},
      {"include in an .ipp of a header", "grid/base/Low.h", "#pragma once\nclass TLow {};\n#include \"grid/base/Low.ipp\"\n",
       "grid/base/Low.cpp: reaches \"grid/print/Side.h\" as compiled, which is not below grid/base/",
       "grid/base/Low.ipp", "%:include \"grid/print/Side.h\"\n"},
      {"header that no unit of its folder reaches", "grid/base/Alone.h", "#pragma once\n%:include \"grid/dbgrid/High.h\"\n",
       "grid/base/Alone.h: reaches \"grid/dbgrid/High.h\" as compiled, which is not below grid/base/",
       "grid/dbgrid/High.cpp", "#include \"grid/dbgrid/High.h\"\n#include \"grid/base/Alone.h\"\n"},
      // Class names however they are written.
      {"comment between class and name", "grid/base/Low.h", "#pragma once\nclass /* later */ THigh;\n",
       "grid/base/Low.h:2: class THigh (grid/dbgrid/High.h) is not below grid/base/"},
      {"attribute between class and name", "grid/base/Low.h", "#pragma once\nclass [[maybe_unused]] THigh;\n",
       "grid/base/Low.h:2: class THigh (grid/dbgrid/High.h) is not below grid/base/"},
      {"name on the next line", "grid/base/Low.h", "#pragma once\nclass\n    THigh;\n",
       "grid/base/Low.h:2: class THigh (grid/dbgrid/High.h) is not below grid/base/"},
      // Registrations however they are written.
      {"registration indented in a namespace", "grid/print/Side.cpp",
       "#include \"grid/print/Side.h\"\nnamespace {\n  const bool SideRegistered = [] {\n    return true;\n  }();\n}  // namespace\n",
       "grid/print/Side.cpp:3: registers at start-up: list it under REGISTERS in grid/CMakeLists.txt"},
      {"registration with attributes and braces", "grid/print/Side.cpp",
       "#include \"grid/print/Side.h\"\n\n[[maybe_unused]] static bool const SideRegistered{[]() { return true; }()};\n",
       "grid/print/Side.cpp:3: registers at start-up: list it under REGISTERS in grid/CMakeLists.txt"},
      {"registration over lines", "grid/print/Side.cpp",
       "#include \"grid/print/Side.h\"\nconst bool\n  SideRegistered =  // at start-up\n  []\n  {\n    return true;\n  }();\n",
       "grid/print/Side.cpp:2: registers at start-up: list it under REGISTERS in grid/CMakeLists.txt"},
  };
  for (const TCase& C : Cases) {
    // Adds the row's name to failures inside the loop, including those recorded in Write and
    // WriteSoundTree; otherwise they would not tell which row was running.
    SCOPED_TRACE(C.Name);
    // Created anew in each pass and removed at its end, so files added by one row, such as
    // Low.inc, cannot affect the next.
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    QDir(Dir.path()).mkpath("scripts");
    WriteSoundTree(Dir.path());
    // Has to follow WriteSoundTree, which would otherwise put the sound text back over the fault.
    Write(Dir.path(), C.Path, C.Text);
    // Without the condition, a row with one file would call Write with an empty path.
    if (C.OtherPath) Write(Dir.path(), C.OtherPath, C.OtherText);
    const TLayersRun R = RunCheck(Dir.path());
    // Exactly 1, not merely a value other than 0, so a run that timed out and left -1 does not
    // count as a fault found. EXPECT lets the remaining rows run after a mismatch.
    EXPECT_EQ(R.ExitCode, 1);
    // Searches for the message and does not compare the whole output, since a fault can bring
    // further messages. For example, a Low.h reduced to "class THigh;" no longer declares TLow,
    // the base class that High.h needs.
    EXPECT_TRUE(R.Output.contains(QString::fromUtf8(C.Expected))) << R.Output.toStdString();
  }
}
