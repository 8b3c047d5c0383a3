#!/usr/bin/env bash
# Checks every #include of the project's sources against the layer order; the default build runs it
# (target check_layers), so an include that goes upward fails the build. Prints each offending line.
#
#   framework/rtl < graphics < db < ado < printers < controls < office   (each may include its own layer
#                                                                          and the ones before it, and link
#                                                                          only the ones before it)
#   grid < report < app                                                  (above the whole framework)
#   inside grid/, one library per folder, each including its own folder and those it may use:
#     base; engine: base; editors: base engine; memtable: base;
#     axisgrid: base engine editors; dbgrid: base engine editors memtable axisgrid;
#     exchange, lookup: base engine editors memtable axisgrid dbgrid; print: base engine editors;
#     pivot: base engine editors memtable axisgrid dbgrid print
#   (grid/CMakeLists.txt links a folder's library only to libraries it may use; no source sits in grid/ itself)
#   inside report/, the same way:
#     core; preview, pdf, xlsx, web, editors: core; pagedoc: core pdf
#   (report/CMakeLists.txt links likewise; no source sits in report/ itself)
#   inside app/, one folder per thing the user does, each including its own folder and those it may use:
#     shared; refdata: shared; reports: shared; timesheet: shared reports; warehouse: shared refdata;
#     requests: shared refdata warehouse; production: shared refdata reports timesheet warehouse;
#     main: all of them   (app/ itself holds only the build tools of the program: the layout and icon converters)
#   tests/ may include anything; bench/, fuzz/ and tools/ anything but tests/ (bench/ may use tests/common/);
#   tools/ (the load harness) is built beside the program, outside its layers.
#
# Also:
#   - quoted includes name a file by its path from the repository root ("framework/db/DB.h");
#   - a layer's private headers (*Internal.h, *Impl.h) are included only from their own folder and tests/;
#   - Qt headers only inside framework/ (and in tests/, bench/, fuzz/, which drive the framework);
#   - every .cpp under framework/, grid/, report/ and app/ is listed in its folder's CMakeLists.txt; under
#     framework/, grid/ and report/ a unit that registers something at start-up (a registering initialiser
#     "const bool X = [] {...}();" or published properties, PUBLISHED_BEGIN) under REGISTERS, to be linked whole,
#     and no other unit there;
#   - no two files of grid/ include each other, directly or through others (no include cycle);
#   - a class is named only where its header may be included: a forward declaration (class X; struct X;
#     friend class X; several on one line) or an elaborated type (extern class X* p;) of a class that a header of
#     a higher layer or folder defines fails like an include of that header. A lower part that needs a higher one
#     declares an interface the higher registers at start-up;
#   - the members of a class are defined in its own layer or folder: a definition "T X::F(...)" or "T X::Y = ..."
#     in a unit of another folder than every header that defines X fails (the class's library would need the
#     higher one to link);
#   - an include names its file in the open: a project header in quotes, never in <> or through a macro (a
#     comment before the name does not hide it);
#   - grid/, report/ and app/ reach the platform (system and third-party libraries) through framework/ only: their
#     angle-bracket includes are the C++ standard library's, but for the exceptions listed below with their reason.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"


dirs=()
for d in framework grid report app tests bench fuzz tools; do [ -d "$d" ] && dirs+=("$d"); done
layered=()
for d in framework grid report app; do [ -d "$d" ] && layered+=("$d"); done

# Input to one awk run (a process per file is slow on a busy machine): the project's files, then the
# source lists, then every include line (file:line:text).
{
  find "${dirs[@]}" -type f -printf 'F %p\n'
  for l in framework/CMakeLists.txt grid/CMakeLists.txt report/CMakeLists.txt app/CMakeLists.txt; do
    [ -f "$l" ] && sed "s|^|L $l |" "$l"
  done
  grep -rnE --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.cc' --include='*.c' \
    '^[[:space:]]*#[[:space:]]*include([^A-Za-z0-9_]|$)' "${dirs[@]}" | sed 's/^/I /'
  # Class definitions in headers (C) and forward declarations anywhere (D), of the layered folders.
  grep -rnE --include='*.h' --include='*.hpp' \
    '^[[:space:]]*(template[[:space:]]*<[^>]*>[[:space:]]*)?(class|struct)[[:space:]]+[A-Za-z_][A-Za-z0-9_]*[[:space:]]*(final[[:space:]]*)?([:{]|$)' \
    "${layered[@]}" | sed 's/^/C /' || true
  grep -rnE --include='*.h' --include='*.hpp' --include='*.cpp' \
    '(class|struct)[[:space:]]+[A-Za-z_][A-Za-z0-9_]*[[:space:]]*([;*&)]|[A-Za-z_])' \
    "${layered[@]}" | sed 's/^/D /' || true
  # Start-up registrations (R): a registering initialiser or a class's published properties, at the first column.
  grep -rnE --include='*.cpp' '^(const bool [A-Za-z_][A-Za-z0-9_]* = \[|PUBLISHED_BEGIN\()' \
    "${layered[@]}" | sed 's/^/R /' || true
  # Definitions of members out of their class (M): a line of a unit that starts with one, at the first column.
  grep -rnE --include='*.cpp' \
    '^([A-Za-z_][^;(=]*[[:space:]*&])?([A-Za-z_][A-Za-z0-9_]*::)+(~?[A-Za-z_][A-Za-z0-9_]*|operator[^(]*)[[:space:]]*[(=;{[]' \
    "${layered[@]}" | sed 's/^/M /' || true
} | awk '
  BEGIN {
    # The grid library: each folder and the folders below it that it may include.
    n = split("base engine editors memtable axisgrid dbgrid exchange lookup print pivot", gparts, " ")
    for (i = 1; i <= n; i++) isgpart[gparts[i]] = 1
    guses["engine"] = "base"
    guses["editors"] = "base engine"
    guses["memtable"] = "base"
    guses["axisgrid"] = "base engine editors"
    guses["dbgrid"] = "base engine editors memtable axisgrid"
    guses["exchange"] = "base engine editors memtable axisgrid dbgrid"
    guses["lookup"] = "base engine editors memtable axisgrid dbgrid"
    guses["print"] = "base engine editors"
    guses["pivot"] = "base engine editors memtable axisgrid dbgrid print"
    for (a in guses) {
      m = split(guses[a], u, " ")
      for (i = 1; i <= m; i++) gmay[a " " u[i]] = 1
    }
    # The report engine, likewise.
    n = split("core preview pdf xlsx web pagedoc editors", rparts, " ")
    for (i = 1; i <= n; i++) isrpart[rparts[i]] = 1
    ruses["preview"] = "core"
    ruses["pdf"] = "core"
    ruses["xlsx"] = "core"
    ruses["web"] = "core"
    ruses["pagedoc"] = "core pdf"
    ruses["editors"] = "core"
    for (a in ruses) {
      m = split(ruses[a], u, " ")
      for (i = 1; i <= m; i++) rmay[a " " u[i]] = 1
    }
    # ---- The application: each folder and the folders below it that it may include. ----
    n = split("shared refdata reports timesheet warehouse requests production main", aparts, " ")
    for (i = 1; i <= n; i++) isapart[aparts[i]] = 1
    auses["refdata"] = "shared"
    auses["reports"] = "shared"
    auses["timesheet"] = "shared reports"
    auses["warehouse"] = "shared refdata"
    auses["requests"] = "shared refdata warehouse"
    auses["production"] = "shared refdata reports timesheet warehouse"
    auses["main"] = "shared refdata reports timesheet warehouse requests production"
    for (a in auses) {
      m = split(auses[a], u, " ")
      for (i = 1; i <= m; i++) amay[a " " u[i]] = 1
    }
    # ---- (end of the application order) ----
    # The C++ standard library: the only angle-bracket headers of grid/, report/ and app/.
    n = split("algorithm any array atomic barrier bit bitset charconv chrono compare complex concepts " \
              "condition_variable coroutine deque exception execution expected filesystem format forward_list " \
              "fstream functional future initializer_list iomanip ios iosfwd iostream istream iterator latch " \
              "limits list locale map memory memory_resource mutex new numbers numeric optional ostream print " \
              "queue random ranges ratio regex scoped_allocator semaphore set shared_mutex source_location span " \
              "sstream stack stdexcept stop_token streambuf string string_view syncstream system_error thread " \
              "tuple type_traits typeindex typeinfo unordered_map unordered_set utility valarray variant vector " \
              "version cassert cctype cerrno cfenv cfloat cinttypes climits clocale cmath csetjmp csignal " \
              "cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype", std, " ")
    for (i = 1; i <= n; i++) isstd[std[i]] = 1
    # Where grid/, report/ or app/ reach the platform themselves, and why (file, then its headers and macros):
    # - the PDF writer embeds the fonts it draws with: it finds their files (fontconfig) and reads their tables
    #   and advances (FreeType, whose headers are named through its own macros); the framework measures and draws
    #   text through its toolkit, which gives no font program to embed;
    platform["report/pdf/QRPDFFiltFonts.cpp"] = "fontconfig/fontconfig.h ft2build.h FT_FREETYPE_H FT_TRUETYPE_TABLES_H FT_ADVANCES_H"
    for (f in platform) {
      m = split(platform[f], u, " ")
      for (i = 1; i <= m; i++) mayplatform[f " " u[i]] = 1
    }
    # A comment inside a line, as a dynamic expression (no slash to escape).
    comment = "/[*]([^*]|[*]+[^*/])*[*]+/"
  }
  # The text of a source line without its comments and with its string literals emptied.
  function code(t) {
    gsub(comment, " ", t)
    sub(/\/\/.*/, "", t)
    gsub(/"([^"\\]|\\.)*"/, "\"\"", t)
    return t
  }
  function rpart(path,   p) {
    # The report folder of a path under report/; "" elsewhere.
    split(path, p, "/")
    return (p[1] == "report" && (p[2] in isrpart)) ? p[2] : ""
  }
  # Why file may not use what path holds (an include of path, a class its headers define); "" when it may.
  function upward(file, path,   gf, gi, rf, ri) {
    gf = gpart(file); gi = gpart(path)
    if (gf != "" && gi != "" && gf != gi && !((gf " " gi) in gmay)) return "is not below grid/" gf "/ in the grid library order"
    rf = rpart(file); ri = rpart(path)
    if (rf != "" && ri != "" && rf != ri && !((rf " " ri) in rmay)) return "is not below report/" rf "/ in the report engine order"
    af = apart(file); ai = apart(path)
    if (af != "" && ai != "" && af != ai && !((af " " ai) in amay)) return "is not below app/" af "/ in the application folder order"
    rf = rank(file); ri = rank(path)
    if (rf >= 0 && ri >= 0 && ri > rf) return "is above " folder(file) "/ in the layer order"
    return ""
  }
  function apart(path,   p) {
    # The application folder of a path under app/; "" elsewhere.
    split(path, p, "/")
    return (p[1] == "app" && (p[2] in isapart)) ? p[2] : ""
  }
  function gpart(path,   p) {
    # The grid folder of a path under grid/; "" elsewhere.
    split(path, p, "/")
    return (p[1] == "grid" && (p[2] in isgpart)) ? p[2] : ""
  }
  # Depth-first walk of the include graph of grid/; prints a cycle when it meets a file still on the path.
  function walk(f,   m, i, k, t, e) {
    state[f] = 1
    path[++depth] = f
    m = split(edges[f], e, " ")
    for (i = 1; i <= m; i++) {
      t = e[i]
      if (state[t] == 1) {
        for (k = depth; k > 1 && path[k] != t; k--) {}
        msg = ""
        for (; k <= depth; k++) msg = msg path[k] " -> "
        print t ": include cycle: " msg t; bad = 1
      } else if (state[t] == 0) walk(t)
    }
    depth--
    state[f] = 2
  }
  function rank(path,   p) {
    # Rank of a project path; -1 for paths outside the layers (tests, bench, fuzz).
    split(path, p, "/")
    if (p[1] == "framework") {
      if (p[2] == "rtl") return 10
      if (p[2] == "graphics") return 11
      if (p[2] == "db") return 12
      if (p[2] == "ado") return 13
      if (p[2] == "printers") return 14
      if (p[2] == "controls") return 15
      if (p[2] == "office") return 16
      return 19
    }
    if (p[1] == "grid") return 20
    if (p[1] == "report") return 30
    if (p[1] == "app") return 40
    return -1
  }
  function folder(path,   p) {
    split(path, p, "/")
    return (p[1] == "framework" || gpart(path) != "" || rpart(path) != "" || apart(path) != "") ? p[1] "/" p[2] : p[1]
  }
  function fail(msg) { print file ":" line ": " msg; bad = 1 }
  $1 == "F" {
    f = substr($0, 3)
    exists[f] = 1
    if (f ~ /^grid\/[^\/]+\.(h|cpp)$/) { print f ": the grid library keeps its sources in its folders (grid/<folder>/)"; bad = 1 }
    if (f ~ /^report\/[^\/]+\.(h|cpp)$/) { print f ": the report engine keeps its sources in its folders (report/<folder>/)"; bad = 1 }
    next
  }
  $1 == "L" {
    # Words of the source lists, by list file; the units a list names after REGISTERS (up to the next keyword or
    # the end of the call) are linked whole.
    # A word with a folder (as in the list of app/: "shared/ShopDay.cpp") lists the unit by its file name too.
    for (i = 3; i <= NF; i++) { w = $i; gsub(/[()"]/, "", w); listed[$2 " " w] = 1; sub(/.*\//, "", w); listed[$2 " " w] = 1 }
    if ($3 !~ /^#/) {
      if (match($0, /kez_[a-z_]+\(/)) kw[$2] = ""
      for (i = 3; i <= NF; i++) {
        w = $i; gsub(/[()"]/, "", w)
        if (w ~ /^(SOURCES|REGISTERS|USES|LIBS|PRIVATE_LIBS)$/) kw[$2] = w
        else if (kw[$2] == "REGISTERS" && w ~ /\.cpp$/) { n = split(w, q, "/"); registers[$2 " " q[n]] = 1 }
      }
      if ($0 ~ /\)[ \t]*$/) kw[$2] = ""
    }
    # The layers a framework layer links: kez_framework_layer(<layer> ... USES <layer>... (only lower ones).
    if ($2 == "framework/CMakeLists.txt") {
      if (match($0, /kez_framework_layer\([a-z]+/)) curlayer = substr($0, RSTART + 20, RLENGTH - 20)
      if ($3 == "USES" && curlayer != "")
        for (i = 4; i <= NF; i++)
          if (rank("framework/" $i "/x") >= rank("framework/" curlayer "/x")) {
            print "framework/CMakeLists.txt: framework/" curlayer "/ may not link framework/" $i "/ (the order in scripts/check-layers.sh)"
            bad = 1
          }
    }
    # The grid parts a grid part links: kez_grid_part(<folder> ... USES <folder>...
    if ($2 == "grid/CMakeLists.txt") {
      if (match($0, /kez_grid_part\([a-z]+/)) curpart = substr($0, RSTART + 14, RLENGTH - 14)
      if ($3 == "USES" && curpart != "")
        for (i = 4; i <= NF; i++)
          if (!((curpart " " $i) in gmay)) {
            print "grid/CMakeLists.txt: grid/" curpart "/ may not link grid/" $i "/ (the order in scripts/check-layers.sh)"
            bad = 1
          }
    }
    # The report parts a report part links: kez_report_part(<folder> ... USES <folder>...
    if ($2 == "report/CMakeLists.txt") {
      if (match($0, /kez_report_part\([a-z]+/)) currpart = substr($0, RSTART + 16, RLENGTH - 16)
      if ($3 == "USES" && currpart != "")
        for (i = 4; i <= NF; i++)
          if (!((currpart " " $i) in rmay)) {
            print "report/CMakeLists.txt: report/" currpart "/ may not link report/" $i "/ (the order in scripts/check-layers.sh)"
            bad = 1
          }
    }
    next
  }
  $1 == "R" {
    rest = substr($0, 3)
    file = rest; sub(/:.*/, "", file)
    rest = substr(rest, length(file) + 2)
    line = rest; sub(/:.*/, "", line)
    if (!(file in registering)) registering[file] = line
    next
  }
  $1 == "M" {
    rest = substr($0, 3)
    file = rest; sub(/:.*/, "", file)
    rest = substr(rest, length(file) + 2)
    line = rest; sub(/:.*/, "", line)
    text = substr(rest, length(line) + 2)
    # The class is the name before the member: "X::F(", "X::~X(", "X::operator==(", "X::Count =".
    if (match(text, /[A-Za-z_][A-Za-z0-9_]*::operator/)) {
      cls = substr(text, RSTART, RLENGTH); sub(/::operator$/, "", cls)
    } else {
      head = text; sub(/[ \t]*[(=;{[].*$/, "", head)
      if (!match(head, /[A-Za-z_][A-Za-z0-9_]*::~?[A-Za-z_][A-Za-z0-9_]*$/)) next
      cls = substr(head, RSTART, RLENGTH); sub(/::.*$/, "", cls)
    }
    nmem++; mfile[nmem] = file; mline[nmem] = line; mcls[nmem] = cls
    next
  }
  $1 == "C" || $1 == "D" {
    # file:line:text; the class name follows "class" or "struct".
    rest = substr($0, 3)
    file = rest; sub(/:.*/, "", file)
    rest = substr(rest, length(file) + 2)
    line = rest; sub(/:.*/, "", line)
    text = substr(rest, length(line) + 2)
    if ($1 == "C") {
      match(text, /(class|struct)[ \t]+[A-Za-z_][A-Za-z0-9_]*/)
      name = substr(text, RSTART, RLENGTH); sub(/^(class|struct)[ \t]+/, "", name)
      definedin[name] = definedin[name] " " file
      next
    }
    # Every class the line names without defining it: "class X;" (one or several), "friend class X;", an
    # elaborated type ("extern class X* p;", "struct X x;"). Not a definition ("class X {", "class X final :"),
    # an enum ("enum class X"), a parameter of a template ("template <class T>").
    text = code(text)
    while (match(text, /(class|struct)[ \t]+[A-Za-z_][A-Za-z0-9_]*[ \t]*/)) {
      before = substr(text, 1, RSTART - 1)
      name = substr(text, RSTART, RLENGTH)
      text = substr(text, RSTART + RLENGTH)
      if (before ~ /[A-Za-z0-9_]$/ || before ~ /enum[ \t]+$/) continue
      sub(/^(class|struct)[ \t]+/, "", name); sub(/[ \t]+$/, "", name)
      nx = substr(text, 1, 1)
      if (nx ~ /[;*&)]/ || (nx ~ /[A-Za-z_]/ && text !~ /^final([^A-Za-z0-9_]|$)/)) {
        ndecl++; dfile[ndecl] = file; dline[ndecl] = line; dname[ndecl] = name
      }
    }
    next
  }
  {
    rest = substr($0, 3)
    file = rest; sub(/:.*/, "", file)
    rest = substr(rest, length(file) + 2)
    line = rest; sub(/:.*/, "", line)
    text = substr(rest, length(line) + 2)
    top = file; sub(/\/.*/, "", top)
    # What follows "#include", comments left out ("#include /* why */ "x.h"" names x.h).
    spec = text
    gsub(comment, " ", spec)
    sub(/\/\/.*/, "", spec)
    sub(/^[ \t]*#[ \t]*include[ \t]*/, "", spec)
    sub(/[ \t]+$/, "", spec)
    lower = (top == "grid" || top == "report" || top == "app")
    if (substr(spec, 1, 1) == "<") {
      if (!match(spec, /<[^>]+>/)) { fail("#include " spec ": not a header name"); next }
      hdr = substr(spec, RSTART + 1, RLENGTH - 2)
      if ((hdr in exists) || hdr ~ /^(framework|grid|report|app|tests|bench|fuzz)\//)
        fail("<" hdr "> is a header of the project: include it as \"" hdr "\" (a path from the repository root)")
      else if (hdr ~ /^Q/ && lower)
        fail("Qt header <" hdr "> outside framework/: reach the platform through the framework")
      else if (lower && !(hdr in isstd) && !((file " " hdr) in mayplatform))
        fail("<" hdr "> is the platform: reach it through framework/ (or list the exception and its reason in scripts/check-layers.sh)")
      next
    }
    if (substr(spec, 1, 1) != "\"") {
      if (!(lower && (file " " spec) in mayplatform))
        fail("#include " spec ": an include through a macro hides its file from this check; name the file")
      next
    }
    if (!match(spec, /"[^"]+"/)) { fail("#include " spec ": not a header name"); next }
    inc = substr(spec, RSTART + 1, RLENGTH - 2)
    if (!(inc in exists)) {
      fail("\"" inc "\" is not a path from the repository root")
      next
    }
    if ((inc ~ /(Internal|Impl)\.h$/) && top != "tests" && folder(inc) != folder(file)) {
      fail("\"" inc "\" is private to " folder(inc) "/")
      next
    }
    if (inc ~ /^tests\//) {
      if (top == "tests") next
      if (top == "bench" && inc ~ /^tests\/common\//) next
      fail("\"" inc "\" is test code; only tests/ may include it")
      next
    }
    if (gpart(file) != "" && gpart(inc) != "") edges[file] = edges[file] " " inc
    why = upward(file, inc)
    if (why != "") fail("\"" inc "\" " why)
  }
  END {
    # A forward declaration of a class that only headers the file may not include define.
    for (i = 1; i <= ndecl; i++) {
      if (!(dname[i] in definedin)) continue
      m = split(definedin[dname[i]], h, " ")
      why = ""
      for (k = 1; k <= m; k++) {
        w = upward(dfile[i], h[k])
        if (w == "") { why = ""; break }
        if (why == "") { why = w; where = h[k] }
      }
      if (why != "") {
        print dfile[i] ":" dline[i] ": class " dname[i] " (" where ") " why; bad = 1
      }
    }
    # A member defined in a unit outside the folder of every header that defines its class.
    for (i = 1; i <= nmem; i++) {
      if (!(mcls[i] in definedin)) continue
      m = split(definedin[mcls[i]], h, " ")
      home = 0
      for (k = 1; k <= m; k++) if (folder(h[k]) == folder(mfile[i])) home = 1
      if (!home) {
        print mfile[i] ":" mline[i] ": a member of class " mcls[i] " (" h[1] ") is defined outside " folder(h[1]) "/: define it there, or register what the member needs from " folder(mfile[i]) "/"
        bad = 1
      }
    }
    for (f in edges) if (state[f] == 0) walk(f)
    # Explicit source lists: a unit nobody lists would silently drop out of the build.
    for (f in exists) {
      if (f !~ /^(framework|grid|report|app)\/.*\.cpp$/) continue
      split(f, p, "/")
      lists = p[1] "/CMakeLists.txt"
      n = split(f, q, "/")
      if (!((lists " " q[n]) in listed)) { print f ": not listed in " lists; bad = 1 }
      # A unit that registers something at start-up is linked whole (REGISTERS): called by nobody, a plain link
      # would leave it and its registrations out of a program. Any other unit is linked as it is called.
      if (f ~ /^app\//) continue
      if ((f in registering) && !((lists " " q[n]) in registers)) {
        print f ":" registering[f] ": registers at start-up: list it under REGISTERS in " lists " (linked whole)"; bad = 1
      }
      if (!(f in registering) && ((lists " " q[n]) in registers)) {
        print f ": listed under REGISTERS in " lists " but registers nothing at start-up: list it under SOURCES"; bad = 1
      }
    }
    exit bad
  }' >&2 || {
  echo "check-layers: the includes or source lists above break the layer rules (scripts/check-layers.sh)" >&2
  exit 1
}
