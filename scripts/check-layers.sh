#!/usr/bin/env bash
# Checks the project's sources against the order of its folders (scripts/layers.txt): what each unit includes, the
# classes it names, the members it defines and the libraries each folder links. Prints each offence.
#
#   scripts/check-layers.sh                 the rules read from the text (every build runs it first: check_layers)
#   scripts/check-layers.sh --deps BUILD    and the rules read from the compiler's records of a Ninja build folder
#                                           (every build runs it last: check_includes)
#   scripts/check-layers.sh --compile       and the same records from a compile of the tree made here (small trees)
#
# From the compiler (--deps, --compile):
#   - every file an object reached, however its include was spelled (a continued line, a digraph, a comment inside
#     the directive, #include_next, an include in an included .inc), lies in the folder of the object's units or
#     below it; a header that no unit of its own folder reaches is preprocessed alone for the same check;
#   - a member of a class that an object defines (a strong symbol "X::F", however the definition was written) belongs
#     to the folder of a header that defines X: the class's library would need the higher one to link.
# From the text (what the compiler does not record):
#   - includes as written keep the same order (with the line); quoted includes name a file by its path from the
#     repository root ("framework/db/DB.h"); a project header in quotes, never in <> or through a macro;
#   - a layer's private headers (*Internal.h, *Impl.h) are included only from their own folder and tests/;
#   - Qt headers only inside framework/ (and in tests/, bench/, fuzz/, which drive the framework); grid/, report/ and
#     app/ reach the platform (system and third-party libraries) through framework/ only: their angle-bracket
#     includes are the C++ standard library's, but for the exceptions listed below with their reason;
#   - tests/ may include anything; bench/, fuzz/ and tools/ anything but tests/ (bench/ may use tests/common/);
#     tools/ (the load harness) is built beside the program, outside its layers;
#   - every .cpp under framework/, grid/, report/ and app/ is listed in its folder's CMakeLists.txt; under
#     framework/, grid/ and report/ a unit that registers something at start-up (a variable at namespace scope
#     initialised by a lambda called at once, or published properties, PUBLISHED_BEGIN) under REGISTERS, to be
#     linked whole, and no other unit there;
#   - no two files of grid/ include each other, directly or through others (no include cycle);
#   - a class is named only where its header may be included: a forward declaration (class X; struct X;
#     friend class X; several on one line, attributes or comments between, the name on the next line) or an
#     elaborated type (extern class X* p;) of a class that a header of a higher folder or of one beside defines
#     fails like an include of that header. A lower part that needs a higher one declares an interface the higher
#     registers at start-up;
#   - the USES of framework/, grid/ and report/ CMakeLists.txt name folders below (the libraries link as they say).
#
# The order itself is the table scripts/layers.txt: giving a folder floors (app/ in app/<area>/ folders, say) is
# adding their lines there.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

mode=text
build=
case "${1:-}" in
  --deps) mode=deps; build=$(cd "${2:?check-layers: --deps needs a build folder}" && pwd) ;;
  --compile) mode=compile ;;
  "") ;;
  *) echo "check-layers: unknown argument $1 (--deps BUILD, --compile)" >&2; exit 2 ;;
esac

dirs=()
for d in framework grid report app tests bench fuzz tools; do [ -d "$d" ] && dirs+=("$d"); done
layered=()
for d in framework grid report app; do [ -d "$d" ] && layered+=("$d"); done
tmp=$(mktemp -d)
trap '[ -n "${KEZ_CHECK_KEEP:-}" ] || rm -rf "$tmp"' EXIT
cxx=${CXX:-c++}
broken=0

# The compiler's records: for every object, the files it reached ("O object", then "P path" each), the units it
# was compiled from, and the members it defines ("S object symbol").
if [ "$mode" = compile ]; then
  # A throwaway Ninja build of every unit of the layered folders, so that the records come the way a real
  # build's do.
  {
    printf 'rule cc\n  command = %s -std=c++20 -w -I%s -MD -MT $out -MF $out.d -c $in -o $out\n' "$cxx" "$top"
    printf '  deps = gcc\n  depfile = $out.d\n'
    find "${layered[@]}" -type f \( -name '*.cpp' -o -name '*.cc' \) | sort | awk -v top="$top" '{ print "build o" NR ".o: cc " top "/" $0 }'
  } > "$tmp/build.ninja"
  # A unit that does not compile fails the check; the others are checked all the same.
  if ! ninja -C "$tmp" -j 2 -k 0 > "$tmp/compile.log" 2>&1; then
    grep -E 'error' "$tmp/compile.log" | sed "s|$top/||" >&2 || true
    echo "check-layers: the tree does not compile" >&2
    broken=1
  fi
  build=$tmp
fi
: > "$tmp/deps"
: > "$tmp/syms"
if [ -n "$build" ]; then
  # Headers outside the project say nothing of its order.
  ninja -C "$build" -t deps | grep -v -E '^    /(usr|opt)/' > "$tmp/deps" || true
  # The objects of the layered folders' units, and the members they define (strong symbols only: an inline member
  # is emitted weak into every object that uses it).
  awk -v top="$top" -v build="$build" '
    /^[^ ]/ { o = $1; sub(/:$/, "", o); next }
    /^    / && o != "" {
      p = $1; if (p !~ /^\//) p = build "/" p
      if (index(p, top "/") == 1) p = substr(p, length(top) + 2)
      while (sub(/[^\/]+\/\.\.\//, "", p)) {}
      if (p ~ /^(tests|bench|fuzz|tools)\/.*\.(cpp|cc|c)$/) skip[o] = 1
      if (p ~ /^(framework|grid|report|app)\/.*\.(cpp|cc|c)$/) ours[o] = 1
    }
    END { for (o in ours) if (!(o in skip)) print o }' "$tmp/deps" | sort > "$tmp/objects"
  if [ -s "$tmp/objects" ]; then
    (cd "$build" && xargs -r nm -A -C --defined-only < "$tmp/objects" 2>/dev/null) |
      awk '$2 ~ /^[TDBR]$/ || ($3 ~ /^[TDBR]$/) {
        # "object: address T name" (nm -A) or "object:address T name".
        i = index($0, ":"); obj = substr($0, 1, i - 1); rest = substr($0, i + 1)
        sub(/^ *[0-9a-fA-F]* +[TDBR] +/, "", rest)
        if (rest ~ /::/ && rest !~ /^(vtable|typeinfo|VTT|construction vtable|guard variable) for /) print "S " obj " " rest
      }' > "$tmp/syms" || true
  fi
fi

# Files the text rules read: every source file of the project's folders.
find "${dirs[@]}" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.hxx' -o -name '*.hh' -o -name '*.cpp' -o -name '*.cc' \
  -o -name '*.cxx' -o -name '*.c' -o -name '*.inc' -o -name '*.ipp' -o -name '*.tcc' \) | sort > "$tmp/sources"

# Headers of the layered folders that no unit of their own folder reached: preprocessed alone, each its own object.
if [ -n "$build" ]; then
  awk -v top="$top" -v build="$build" '
    function norm(p) {
      if (p !~ /^\//) p = build "/" p
      if (index(p, top "/") == 1) p = substr(p, length(top) + 2)
      while (sub(/[^\/]+\/\.\.\//, "", p)) {}
      return p
    }
    function dir(p) { sub(/\/[^\/]*$/, "", p); return p }
    function flush(   h) {
      for (h in hdrs) if (dir(h) in udirs) seen[h] = 1
      split("", hdrs); split("", udirs)
    }
    FILENAME == ARGV[1] {
      if (/^[^ ]/) { flush(); next }
      if (!/^    /) next
      p = norm($1)
      if (p ~ /\.(cpp|cc|c)$/) udirs[dir(p)] = 1
      else hdrs[p] = 1
      next
    }
    !flushed { flush(); flushed = 1 }
    /^(framework|grid|report|app)\/.*\.(h|hpp|hxx|hh|inc|ipp|tcc)$/ && !($0 in seen)' "$tmp/deps" "$tmp/sources" > "$tmp/alone"
  while IFS= read -r h; do
    {
      echo "$h: #alone"
      "$cxx" -std=c++20 -w -I"$top" -MM -MG -x c++ "$h" 2>/dev/null | tr ' \\' '\n\n' | grep -v -E '^$|:$' |
        sed "s|^|    |"
    } >> "$tmp/deps"
  done < "$tmp/alone"
fi

{
  echo "B $build"
  find "${dirs[@]}" -type f -printf 'F %p\n'
  for l in framework/CMakeLists.txt grid/CMakeLists.txt report/CMakeLists.txt app/CMakeLists.txt; do
    [ -f "$l" ] && sed "s|^|L $l |" "$l"
  done
  sed 's/^/T /' scripts/layers.txt
} > "$tmp/meta"

awk -v top="$top" -v metaf="$tmp/meta" -v depsf="$tmp/deps" -v symsf="$tmp/syms" \
    -v srcf="$tmp/sources" -v sq="'" '
  BEGIN {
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
    #   text through its toolkit, which gives no font program to embed.
    platform["report/pdf/QRPDFFiltFonts.cpp"] = "fontconfig/fontconfig.h ft2build.h FT_FREETYPE_H FT_TRUETYPE_TABLES_H FT_ADVANCES_H"
    for (f in platform) {
      m = split(platform[f], u, " ")
      for (i = 1; i <= m; i++) mayplatform[f " " u[i]] = 1
    }
    readmeta()
    readdeps()
    readsyms()
    # Literals and comments, as dynamic expressions (sq is the single quote).
    tokrx = "R\"[^ ()\\\\]*[(]|\"|" sq "|/[*]|//"
    strrx = "^([^\"\\\\]|\\\\.)*\""
    chrrx = "^([^" sq "\\\\]|\\\\.)*" sq
    # Then the sources, one after the other.
    while ((getline f < srcf) > 0) ARGV[ARGC++] = f
    close(srcf)
  }

  # ---- The order of the folders (scripts/layers.txt) ----
  function closeorder(   changed, k, a, b, p, c) {
    # may[a " " b]: folder a may use folder b. A folder named with floors of its own (app naming grid) names
    # them all; then what those may use, until nothing is added.
    for (k in may) {
      split(k, p, " ")
      for (c in isfolder) if (index(c, p[2] "/") == 1) may[p[1] " " c] = 1
    }
    do {
      changed = 0
      for (k in may) {
        split(k, p, " "); a = p[1]; b = p[2]
        for (c in isfolder) if (((b " " c) in may) && !((a " " c) in may)) { may[a " " c] = 1; changed = 1 }
      }
    } while (changed)
  }
  # The folder of the table that holds path (the longest that starts it); "" outside the order.
  function folderof(path,   f, best) {
    if (path in fcache) return fcache[path]
    best = ""
    for (f in isfolder)
      if ((path == f || index(path, f "/") == 1) && length(f) > length(best)) best = f
    fcache[path] = best
    return best
  }
  # Why file may not use what path holds (an include of path, a class its headers define); "" when it may.
  function upward(file, path,   a, b) {
    a = folderof(file); b = folderof(path)
    if (a == "" || b == "" || a == b || ((a " " b) in may)) return ""
    return "is not below " a "/ in the order of scripts/layers.txt"
  }
  function folder(path,   f) {
    f = folderof(path)
    if (f != "") return f
    sub(/\/.*/, "", path)
    return path
  }
  function gpart(path,   p) {
    split(path, p, "/")
    return (p[1] == "grid" && folderof(path) == "grid/" p[2]) ? p[2] : ""
  }

  # ---- Input: files, source lists, the order ----
  function readmeta(   line, f, i, w, q, n, lists, cur, ok) {
    while ((getline line < metaf) > 0) {
      kind = substr(line, 1, 1)
      if (kind == "B") buildd = substr(line, 3)
      else if (kind == "F") {
        f = substr(line, 3)
        exists[f] = 1
        if (f ~ /^grid\/[^\/]+\.(h|cpp)$/) { print f ": the grid library keeps its sources in its folders (grid/<folder>/)"; bad = 1 }
        if (f ~ /^report\/[^\/]+\.(h|cpp)$/) { print f ": the report engine keeps its sources in its folders (report/<folder>/)"; bad = 1 }
      } else if (kind == "T") {
        sub(/^T /, "", line); sub(/#.*/, "", line)
        n = split(line, w, " ")
        if (n == 0) continue
        isfolder[w[1]] = 1
        for (i = 2; i <= n; i++) { isfolder[w[i]] = 1; may[w[1] " " w[i]] = 1 }
      } else if (kind == "L") {
        n = split(line, w, " ")
        lists[++nl] = line
      }
    }
    close(metaf)
    closeorder()
    for (i = 1; i <= nl; i++) readlist(lists[i])
  }
  function readlist(line,   w, n, i, x, q, lst) {
    n = split(line, w, " ")
    lst = w[2]
    # Words of the source lists, by list file; the units a list names after REGISTERS (up to the next keyword or
    # the end of the call) are linked whole.
    # A word with a folder (as in the list of app/: "shared/ShopDay.cpp") lists the unit by its file name too.
    for (i = 3; i <= n; i++) { x = w[i]; gsub(/[()"]/, "", x); listed[lst " " x] = 1; sub(/.*\//, "", x); listed[lst " " x] = 1 }
    if (w[3] !~ /^#/) {
      if (match(line, /kez_[a-z_]+\(/)) kw[lst] = ""
      for (i = 3; i <= n; i++) {
        x = w[i]; gsub(/[()"]/, "", x)
        if (x ~ /^(SOURCES|REGISTERS|USES|LIBS|PRIVATE_LIBS)$/) kw[lst] = x
        else if (kw[lst] == "REGISTERS" && x ~ /\.cpp$/) { m = split(x, q, "/"); registers[lst " " q[m]] = 1 }
      }
      if (line ~ /\)[ \t]*$/) kw[lst] = ""
    }
    # The folders a folder of framework/, grid/ or report/ links: kez_<what>(<folder> ... USES <folder>...
    top1 = lst; sub(/\/CMakeLists.txt$/, "", top1)
    if (top1 == "framework" || top1 == "grid" || top1 == "report") {
      if (match(line, /kez_(framework_layer|grid_part|report_part)\([a-z]+/)) {
        x = substr(line, RSTART, RLENGTH); sub(/.*\(/, "", x); curpart[lst] = top1 "/" x
      }
      if (w[3] == "USES" && curpart[lst] != "")
        for (i = 4; i <= n; i++) {
          if (top1 == "framework" || top1 == "grid" || top1 == "report") x = top1 "/" w[i]
          if (w[i] == "framework" && top1 != "framework") continue
          if (upward(curpart[lst] "/x", x "/x") != "") {
            print lst ": " curpart[lst] "/ may not link " x "/ (the order in scripts/layers.txt)"
            bad = 1
          }
        }
    }
  }

  # ---- Input: the compiler`s records ----
  function norm(p) {
    if (p !~ /^\//) p = buildd "/" p
    if (index(p, top "/") == 1) p = substr(p, length(top) + 2)
    while (sub(/[^\/]+\/\.\.\//, "", p)) {}
    return p
  }
  function readdeps(   line, o, p, alone) {
    while ((getline line < depsf) > 0) {
      if (line ~ /^[^ ]/) {
        o = line; sub(/:.*/, "", o); alone = (line ~ /#alone/)
        nobj++; oname[nobj] = o; objindex[o] = nobj
        continue
      }
      if (line !~ /^    /) continue
      p = line; sub(/^ +/, "", p); sub(/ .*/, "", p)
      # A header preprocessed alone names its files from the top of the tree.
      if (!alone || p ~ /^\//) p = norm(p)
      if (p !~ /^(framework|grid|report|app|tests|bench|fuzz|tools)\//) continue
      if ((alone && oreach[nobj] == "") || (!alone && p ~ /\.(cpp|cc|c)$/)) ounits[nobj] = ounits[nobj] " " p
      oreach[nobj] = oreach[nobj] " " p
    }
    close(depsf)
  }
  function readsyms(   line, w, o, s) {
    while ((getline line < symsf) > 0) {
      o = line; sub(/^S /, "", o); sub(/ .*/, "", o)
      s = substr(line, length(o) + 4)
      nsym++; sobj[nsym] = o; sname[nsym] = s
    }
    close(symsf)
  }
  # The class of a member symbol ("ns::TLow::F(int) const", "TLow::Count", "TLow::operator<(TLow const&) const").
  function symclass(s,   p, n) {
    if (match(s, /::operator[^A-Za-z0-9_]/) || match(s, /::operator [A-Za-z]/)) s = substr(s, 1, RSTART - 1) "::operator"
    else { sub(/\(.*/, "", s) }
    while (gsub(/<[^<>]*>/, "", s)) {}
    n = split(s, p, "::")
    if (n < 2 || p[n - 1] !~ /^[A-Za-z_][A-Za-z0-9_]*$/) return ""
    return p[n - 1]
  }

  # ---- The text of the sources ----
  # Comments out (a block comment may span lines), string and character literals kept in "code" and emptied in
  # "bare" (which the class and registration rules read). Raw strings may span lines too.
  function clean(t,   out, bout, c, i, j, d) {
    out = ""; bout = ""
    if (inraw != "") {
      i = index(t, inraw)
      if (!i) { cleaned = ""; bare = ""; return }
      t = substr(t, i + length(inraw)); inraw = ""
      out = "\"\""; bout = "\"\""
    }
    if (inblock) {
      i = index(t, "*/")
      if (!i) { cleaned = ""; bare = ""; return }
      t = substr(t, i + 2); inblock = 0
      out = " "; bout = " "
    }
    while (match(t, tokrx)) {
      c = substr(t, RSTART, RLENGTH)
      out = out substr(t, 1, RSTART - 1); bout = bout substr(t, 1, RSTART - 1)
      t = substr(t, RSTART + RLENGTH)
      if (c == "//") { t = ""; break }
      if (c == "/*") {
        i = index(t, "*/")
        if (!i) { inblock = 1; t = ""; break }
        t = substr(t, i + 2); out = out " "; bout = bout " "
        continue
      }
      if (substr(c, 1, 1) == "R" && length(c) > 1) {
        d = ")" substr(c, 3, length(c) - 3) "\""
        i = index(t, d)
        if (!i) { inraw = d; t = ""; out = out "\"\""; bout = bout "\"\""; break }
        out = out "\"" substr(t, 1, i - 1) "\""; bout = bout "\"\""
        t = substr(t, i + length(d))
        continue
      }
      # A string or a character literal, to its closing quote.
      if (match(t, c == "\"" ? strrx : chrrx)) {
        out = out c substr(t, 1, RLENGTH); bout = bout c c
        t = substr(t, RLENGTH + 1)
      } else { out = out c t; bout = bout c c; t = ""; break }
    }
    cleaned = out t; bare = bout t
  }
  function fail(msg) { print file ":" line ": " msg; bad = 1 }

  FNR == 1 {
    endfile()
    file = FILENAME; sub(/^\.\//, "", file)
    inblock = 0; inraw = ""; pend = ""; pendbare = ""; pendline = 0
    topdir = file; sub(/\/.*/, "", topdir)
    layeredfile = (topdir == "framework" || topdir == "grid" || topdir == "report" || topdir == "app")
    isheader = (file ~ /\.(h|hpp|hxx|hh)$/)
    isunit = (file ~ /\.(cpp|cc|cxx|c)$/)
    buf = ""; bufline = 0; scope = ""; prevv = ""; prevterm = ""
  }
  {
    clean($0)
    if (pend != "") { cleaned = pend cleaned; bare = pendbare bare } else pendline = FNR
    # A line that ends with a backslash goes on in the next.
    if (bare ~ /\\$/) { sub(/\\$/, "", cleaned); sub(/\\$/, "", bare); pend = cleaned; pendbare = bare; next }
    pend = ""; pendbare = ""
    line = pendline
    if (bare ~ /^[ \t]*(#|%:)/) { directive(cleaned); next }
    if (layeredfile) pieces(bare, line)
  }

  # ---- Includes as written ----
  function directive(t,   spec, hdr, inc, lower, why) {
    if (t !~ /^[ \t]*(#|%:)[ \t]*include(_next)?([^A-Za-z0-9_]|$)/) return
    spec = t
    sub(/^[ \t]*(#|%:)[ \t]*include(_next)?[ \t]*/, "", spec)
    sub(/[ \t]+$/, "", spec)
    lower = (topdir == "grid" || topdir == "report" || topdir == "app")
    if (substr(spec, 1, 1) == "<") {
      if (!match(spec, /<[^>]+>/)) { fail("#include " spec ": not a header name"); return }
      hdr = substr(spec, RSTART + 1, RLENGTH - 2)
      if ((hdr in exists) || hdr ~ /^(framework|grid|report|app|tests|bench|fuzz|tools)\//)
        fail("<" hdr "> is a header of the project: include it as \"" hdr "\" (a path from the repository root)")
      else if (hdr ~ /^Q/ && lower)
        fail("Qt header <" hdr "> outside framework/: reach the platform through the framework")
      else if (lower && !(hdr in isstd) && !((file " " hdr) in mayplatform))
        fail("<" hdr "> is the platform: reach it through framework/ (or list the exception and its reason in scripts/check-layers.sh)")
      return
    }
    if (substr(spec, 1, 1) != "\"") {
      if (!(lower && (file " " spec) in mayplatform))
        fail("#include " spec ": an include through a macro hides its file from this check; name the file")
      return
    }
    if (!match(spec, /"[^"]+"/)) { fail("#include " spec ": not a header name"); return }
    inc = substr(spec, RSTART + 1, RLENGTH - 2)
    if (!(inc in exists)) { fail("\"" inc "\" is not a path from the repository root"); return }
    if ((inc ~ /(Internal|Impl)\.h$/) && topdir != "tests" && folder(inc) != folder(file)) {
      fail("\"" inc "\" is private to " folder(inc) "/"); return
    }
    if (inc ~ /^tests\//) {
      if (topdir == "tests") return
      if (topdir == "bench" && inc ~ /^tests\/common\//) return
      fail("\"" inc "\" is test code; only tests/ may include it"); return
    }
    if (gpart(file) != "" && gpart(inc) != "") edges[file] = edges[file] " " inc
    why = upward(file, inc)
    if (why != "") fail("\"" inc "\" " why)
  }

  # ---- Classes and registrations as written: the code cut into pieces at ; { } ----
  function pieces(t, ln,   i, c, piece) {
    if (buf == "") bufline = ln
    else buf = buf "\n"
    buf = buf t
    while (match(buf, /[;{}]/)) {
      c = substr(buf, RSTART, 1)
      piece = substr(buf, 1, RSTART - 1)
      rest = substr(buf, RSTART + 1)
      onpiece(piece, c, bufline)
      bufline += gsub(/\n/, "\n", piece)
      buf = rest
    }
  }
  function atnamespace() { return scope !~ /o/ }
  function onpiece(p, term, ln,   t, before, name, nx, k, head, at, ns, v) {
    # Registrations: a variable at namespace scope initialised by a lambda called at once ("const bool X = [] {",
    # "[[maybe_unused]] static bool const X{[]() {"), or a class`s published properties.
    ns = atnamespace()
    if (p ~ /(^|[^A-Za-z0-9_])PUBLISHED_BEGIN[ \t\n]*\(/) registering(ln + lineof(p, "PUBLISHED_BEGIN"))
    v = p
    if (term == "{" && ns && v ~ /(^|[^A-Za-z0-9_])(bool|int|char|unsigned|long|short|size_t)[ \t\n]+(const[ \t\n]+)?[A-Za-z_][A-Za-z0-9_]*[ \t\n]*(=[ \t\n]*)?[(]?[ \t\n]*\[[^]]*\][ \t\n]*(\([^)]*\))?[ \t\n]*(mutable[ \t\n]*)?(->[^{]*)?$/)
      registering(ln)
    else if (term == "{" && prevns && prevterm == "{" && v ~ /^[ \t\n(]*\[[^]]*\][ \t\n]*(\([^)]*\))?[ \t\n]*$/ &&
             prevv ~ /(^|[^A-Za-z0-9_])(bool|int|char|unsigned|long|short|size_t)[ \t\n]+(const[ \t\n]+)?[A-Za-z_][A-Za-z0-9_]*[ \t\n]*$/)
      registering(prevline)
    prevv = v; prevns = ns
    # Scope: what a brace opens (a namespace or an extern block keeps the namespace scope).
    if (term == "{") scope = scope ((p ~ /(^|[^A-Za-z0-9_])namespace([^A-Za-z0-9_][^()=]*)?$/ || p ~ /extern[ \t\n]*""[ \t\n]*$/) ? "n" : "o")
    else if (term == "}") scope = substr(scope, 1, length(scope) - 1)
    prevterm = term; prevline = ln

    # Class names: "class X" / "struct X" with attributes and comments between, the name maybe on the next line.
    t = p
    at = ln
    while (match(t, /(class|struct)[ \t\n]+((\[\[[^]]*\]\]|alignas[ \t\n]*\([^)]*\)|__attribute__[ \t\n]*\(\([^)]*\)\))[ \t\n]*)*[A-Za-z_][A-Za-z0-9_]*[ \t\n]*/)) {
      before = substr(t, 1, RSTART - 1)
      name = substr(t, RSTART, RLENGTH)
      k = at + gsub(/\n/, "\n", before)
      t = substr(t, RSTART + RLENGTH)
      at = k + gsub(/\n/, "\n", name)
      if (before ~ /[A-Za-z0-9_]$/ || before ~ /enum[ \t\n]+$/) continue
      sub(/^(class|struct)[ \t\n]+/, "", name)
      while (sub(/^(\[\[[^]]*\]\]|alignas[ \t\n]*\([^)]*\)|__attribute__[ \t\n]*\(\([^)]*\)\))[ \t\n]*/, "", name)) {}
      gsub(/[ \t\n]+$/, "", name)
      if (name == "final") continue
      nx = t; sub(/^[ \t\n]+/, "", nx)
      head = nx; sub(/^final([^A-Za-z0-9_]|$)[ \t\n]*/, "", head)
      # A definition: "class X {", "class X final : public Y {".
      if ((head == "" && term == "{") || (head ~ /^:[^:]/ && term == "{")) {
        if (isheader) definedin[name] = definedin[name] " " file
        continue
      }
      # A declaration ("class X;") or an elaborated type ("class X* p", "struct X x", "(class X&)").
      nx = substr(nx, 1, 1)
      if ((nx == "" && term == ";") || nx ~ /[*&)A-Za-z_]/) {
        ndecl++; dfile[ndecl] = file; dline[ndecl] = k; dname[ndecl] = name
      }
    }
  }
  # Lines from the start of p to the first word w (0 when w is "" or absent).
  function lineof(p, w,   i) {
    if (w == "") return 0
    i = index(p, w)
    if (!i) return 0
    p = substr(p, 1, i - 1)
    return gsub(/\n/, "\n", p)
  }
  function registering(ln) { if (!(file in registeringat)) registeringat[file] = ln }
  function endfile() {
    if (file != "" && layeredfile && buf != "") onpiece(buf, "", bufline)
    buf = ""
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
  # Whether a class that headers h (a list) define may be named from file: "" or the reason.
  function classwhy(file, hs,   m, h, k, w, why) {
    m = split(hs, h, " ")
    why = ""
    for (k = 1; k <= m; k++) {
      w = upward(file, h[k])
      if (w == "") return ""
      if (why == "") { why = w; where = h[k] }
    }
    return why
  }

  END {
    endfile()
    # A forward declaration or an elaborated type of a class that only headers the file may not include define.
    for (i = 1; i <= ndecl; i++) {
      if (!(dname[i] in definedin)) continue
      why = classwhy(dfile[i], definedin[dname[i]])
      if (why != "") { print dfile[i] ":" dline[i] ": class " dname[i] " (" where ") " why; bad = 1 }
    }
    # What each object reached, however its units spelled their includes.
    for (o = 1; o <= nobj; o++) {
      nu = split(ounits[o], us, " ")
      if (nu == 0 || ounits[o] ~ / (tests|bench|fuzz|tools)\//) continue
      nr = split(oreach[o], rs, " ")
      for (uu = 1; uu <= nu; uu++)
        for (r = 1; r <= nr; r++) {
          why = upward(us[uu], rs[r])
          if (why != "" && !((us[uu] " " rs[r]) in told)) {
            told[us[uu] " " rs[r]] = 1
            print us[uu] ": reaches \"" rs[r] "\" as compiled, which " why; bad = 1
          }
        }
    }
    # A member defined in an object of a folder other than that of every header that defines its class.
    for (i = 1; i <= nsym; i++) {
      cls = symclass(sname[i])
      if (cls == "" || !(cls in definedin) || !(sobj[i] in objindex)) continue
      o = objindex[sobj[i]]
      nu = split(ounits[o], us, " ")
      m = split(definedin[cls], h, " ")
      for (uu = 1; uu <= nu; uu++) {
        home = 0
        for (k = 1; k <= m; k++) if (folder(h[k]) == folder(us[uu])) home = 1
        if (!home && !((us[uu] " " sname[i]) in told)) {
          told[us[uu] " " sname[i]] = 1
          print us[uu] ": defines " sname[i] ", a member of class " cls " (" h[1] "), outside " folder(h[1]) "/: define it there, or register what the member needs from " folder(us[uu]) "/"
          bad = 1
        }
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
      if ((f in registeringat) && !((lists " " q[n]) in registers)) {
        print f ":" registeringat[f] ": registers at start-up: list it under REGISTERS in " lists " (linked whole)"; bad = 1
      }
      if (!(f in registeringat) && ((lists " " q[n]) in registers)) {
        print f ": listed under REGISTERS in " lists " but registers nothing at start-up: list it under SOURCES"; bad = 1
      }
    }
    exit bad
  }' >&2 || {
  echo "check-layers: the sources above break the order of the folders (scripts/layers.txt, scripts/check-layers.sh)" >&2
  exit 1
}
exit "$broken"
