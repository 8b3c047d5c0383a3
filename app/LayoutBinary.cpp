// kez-layout-binary TEXT BINARY: writes the text layout TEXT in the binary form, converted as the layout reader
// converts a text layout when it reads one. The build embeds the results beside the texts (app/CMakeLists.txt), so
// that the program reads its windows' layouts without converting them at every start.
#include <cstdio>

#include "framework/rtl/Classes.h"
#include "framework/rtl/Filer.h"
#include "framework/rtl/SysUtils.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: kez-layout-binary TEXT BINARY\n");
    return 2;
  }
  const String text = String::fromLocal8Bit(argv[1]), binary = String::fromLocal8Bit(argv[2]);
  try {
    TMemoryStream out;
    {
      TFileStream in(text, fmOpenRead);
      ObjectTextToBinary(&in, &out);
    }
    TFileStream file(binary, fmCreate);
    file.WriteBuffer(out.Memory(), out.Size());
  } catch (const Exception& E) {
    std::fprintf(stderr, "%s: %s\n", argv[1], E.Message().toLocal8Bit().constData());
    DeleteFile(binary);
    return 1;
  }
  return 0;
}
