#!/usr/bin/env bash
# Fails when an include breaks the layers, with one line per include that
# names the file and the include:
#   - core/ includes only core/ ("core/...") and the C++ standard library;
#   - platform/ never includes ui/;
#   - code in ui/ that ships never includes test_support/;
#   - the programs in app/ (the window programs and the console program)
#     include only core/, platform/, ui/ and system headers: never
#     test_support/, so that no test double ships in a program;
#   - each library and test program links, itself or through what it
#     links, the library of every folder its files include. The libraries
#     and what they link come from the CMake files' qv_library(NAME FOLDER
#     LINKS...), qv_gtest(NAME FOLDER LINKS...) and target_link_libraries
#     calls; the front ends' libraries, which take their folders' files by
#     glob, are named below. A header with no .cc of its own beside it has
#     nothing to link, and is left out of this rule.
# Tests (*_test.cc) and the headers only tests include (*_test_support.h,
# *_test_util.h) are not code that ships.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

std_headers=" algorithm any array atomic bit bitset cassert cctype cerrno
  cfloat charconv chrono cinttypes climits clocale cmath codecvt complex
  condition_variable csetjmp csignal cstdarg cstddef cstdint cstdio cstdlib
  cstring ctime cuchar cwchar cwctype deque exception execution filesystem
  forward_list fstream functional future initializer_list iomanip ios
  iosfwd iostream istream iterator limits list locale map memory
  memory_resource mutex new numeric optional ostream queue random ratio
  regex scoped_allocator set shared_mutex sstream stack stdexcept streambuf
  string string_view system_error thread tuple type_traits typeindex
  typeinfo unordered_map unordered_set utility valarray variant vector "
declare -A owner=([ui/qt]=qv_ui [ui/qt/dialogs]=qv_ui_dialogs
                  [ui/win32]=qv_ui_win32)
declare -A links=()
tests=()

failures=0
bad() {
  echo "check_layers: $1: #include $2: $3"
  failures=$((failures + 1))
}
is_test() { [[ $1 =~ (_test\.cc|_test_support\.h|_test_util\.h)$ ]]; }
includes() {
  sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*\([<"][^>"]*[>"]\).*/\1/p' "$1"
}

# What each target links, and which folder is whose.
while read -r kind name folder rest; do
  folders=("$folder")
  if [ "$folder" = '${QV_PLATFORM_DIR}' ]; then
    folders=(platform/posix platform/win32)
  fi
  case $kind in
    qv_library)
      for f in "${folders[@]}"; do owner[$f]=$name; done
      links[$name]+=" $rest" ;;
    qv_gtest)
      for f in "${folders[@]}"; do tests+=("$name $f"); done
      links[$name]+=" $rest" ;;
    target_link_libraries) links[$name]+=" $folder $rest" ;;
  esac
done < <(git ls-files '*CMakeLists.txt' | xargs awk '
  { sub(/#.*/, "") }
  !open && /^[ \t]*(qv_library|qv_gtest|target_link_libraries)\(/ {
    open = 1; statement = "" }
  open { statement = statement " " $0
         if (index($0, ")")) { gsub(/[()]/, " ", statement); print statement
                               open = 0 } }')

# Whether target $1 links target $2, itself or through what it links.
declare -A seen
links_to() {
  local dep
  for dep in ${links[$1]:-}; do
    [ "$dep" = "$2" ] && return 0
    [ -n "${seen[$dep]:-}" ] && continue
    seen[$dep]=1
    links_to "$dep" "$2" && return 0
  done
  return 1
}
# check_links TARGET FILE: every folder FILE includes is TARGET's or linked.
check_links() {
  local include header folder
  while read -r include; do
    [[ $include == '"'* ]] || continue
    header=${include//\"/}
    folder=${header%/*}
    [ -n "${owner[$folder]:-}" ] || continue
    [[ $header != *.h || -f ${header%.h}.cc ]] || continue
    [ "${owner[$folder]}" = "$1" ] && continue
    seen=()
    if ! links_to "$1" "${owner[$folder]}"; then
      bad "$2" "$include" "$1 does not link ${owner[$folder]}"
    fi
  done < <(includes "$2")
}

mapfile -t files < <(git ls-files '*.cc' '*.h')
for file in "${files[@]}"; do
  while read -r include; do
    case $file in
      core/*)
        is_test "$file" && continue
        case $include in
          '"core/'*) ;;
          '<'*)
            header=${include#<}
            if [[ $std_headers != *" ${header%>}"[[:space:]]* ]]; then
              bad "$file" "$include" "core/ includes only C++ standard headers"
            fi ;;
          *) bad "$file" "$include" "core/ includes only core/" ;;
        esac ;;
      platform/*)
        if [[ $include == '"ui/'* ]]; then
          bad "$file" "$include" "platform/ never includes ui/"
        fi ;;
      ui/*)
        if ! is_test "$file" && [[ $include == '"test_support/'* ]]; then
          bad "$file" "$include" "ui/ code that ships never includes test_support/"
        fi ;;
      app/*)
        case $include in
          '"core/'* | '"platform/'* | '"ui/'* | '<'*) ;;
          *) bad "$file" "$include" "app/ includes only core/, platform/ and ui/" ;;
        esac ;;
    esac
  done < <(includes "$file")
  folder=${file%/*}
  if [ -n "${owner[$folder]:-}" ] && ! is_test "$file"; then
    check_links "${owner[$folder]}" "$file"
  fi
done
for test in "${tests[@]}"; do
  read -r name folder <<<"$test"
  for file in $(git ls-files "$folder/*_test.cc"); do
    if [ "${file%/*}" = "$folder" ]; then check_links "$name" "$file"; fi
  done
done

if [ "$failures" -gt 0 ]; then
  echo "check_layers: $failures include(s) break the layers"
  exit 1
fi
echo "Layers: ${#files[@]} files include only what their layer and target allow."
