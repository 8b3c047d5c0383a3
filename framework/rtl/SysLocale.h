// What the user's system locale implies for text input: Far East locales compose text through an input
// method, Middle East locales write right to left. Read once at start-up; a program may override it.
#pragma once

struct TSysLocale {
  bool FarEast = false;
  bool MiddleEast = false;
};

extern TSysLocale SysLocale;
