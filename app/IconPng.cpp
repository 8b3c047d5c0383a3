// kez-icon-png ICON PNG: writes the Windows icon ICON (the program's own, resources/icons) as a PNG image, the
// form a Linux desktop's menus and icon themes read. The package installs the result (cmake/Package.cmake).
#include <cstdio>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/PngImage.h"
#include "framework/rtl/SysUtils.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: kez-icon-png ICON PNG\n");
    return 2;
  }
  const String icon = String::fromLocal8Bit(argv[1]), png = String::fromLocal8Bit(argv[2]);
  try {
    TIcon in;
    in.LoadFromFile(icon);
    if (in.Empty()) throw EInvalidGraphic(QStringLiteral("no picture in the icon"));
    TPngImage out;
    out.FromImage(in.ToImage());
    out.SaveToFile(png);
  } catch (const Exception& E) {
    std::fprintf(stderr, "%s: %s\n", argv[1], E.Message().toLocal8Bit().constData());
    DeleteFile(png);
    return 1;
  }
  return 0;
}
