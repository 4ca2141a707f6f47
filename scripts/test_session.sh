# Sourced by scripts/test.sh and scripts/test_windows.sh: what makes a test
# run leave the machine as it found it, and say so.

# fresh_folder FOLDER MODE: FOLDER, empty, with MODE.
fresh_folder() {
  if [ -e "$1" ]; then
    chmod -R u+rwX "$1" 2>/dev/null || true
    rm -rf "$1"
  fi
  mkdir -p -m "$2" "$1"
}

# left_in FOLDER...: fails, naming what is in them, when any is not empty.
# What is left stays there to be looked at; the next run removes it.
left_in() {
  local folder left status=0
  for folder in "$@"; do
    [ -d "$folder" ] || continue
    left=$(find "$folder" -mindepth 1 -maxdepth 3 2>/dev/null | sort | head -20)
    if [ -n "$left" ]; then
      echo "FAIL: the tests left this in $folder:"
      sed 's/^/  /' <<<"$left"
      status=1
    fi
  done
  return "$status"
}

# run_suite PRESET BUILD_FOLDER [CTEST_ARGS...]: runs ctest with PRESET, the
# temporary folder (TMPDIR; Qt's QTemporaryDir uses it too) and the runtime
# folder (XDG_RUNTIME_DIR) private to the run, in BUILD_FOLDER; fails when a
# test fails or anything is left in those folders. TMPDIR is open to all
# (0755): the tests' unprivileged children reach their folders below it.
run_suite() {
  local preset=$1 build=$2 status=0
  shift 2
  fresh_folder "$build/test-tmp" 755
  fresh_folder "$build/test-run" 700
  TMPDIR=$build/test-tmp XDG_RUNTIME_DIR=$build/test-run \
    ctest --preset "$preset" "$@" || status=$?
  left_in "$build/test-tmp" "$build/test-run" || status=1
  return "$status"
}

# watch_home MARK: remembers the home folder's state at this moment in the
# file MARK (outside the home); check_home then fails, naming them, when
# entries in the home are new or changed since, at any depth (a removed
# entry shows as its changed folder). The source tree ($root), where the
# builds are, is left out when it lies in the home; so are other file
# systems mounted in it.
watch_home() {
  home_mark=$1
  home_existed=no
  [ -e "${HOME:-/}" ] && home_existed=yes
  mkdir -p "${home_mark%/*}"
  touch "$home_mark"
}
check_home() {
  local home=${HOME:-/} changed
  if [ "$home" = / ]; then
    echo "Home folder: none (HOME is ${HOME:-unset}), not checked."
    return 0
  fi
  if [ ! -e "$home" ]; then return 0; fi
  if [ "$home_existed" = no ]; then
    echo "FAIL: the run made the home folder $home"
    return 1
  fi
  changed=$(find "$home" -xdev -path "$root" -prune -o \
    \( -newer "$home_mark" -o -cnewer "$home_mark" \) -print 2>/dev/null)
  if [ -n "$changed" ]; then
    echo "FAIL: the run wrote into the home folder; new or changed since it began:"
    sed 's/^/  /' <<<"$changed" | head -40
    return 1
  fi
  echo "Home folder: $home as the run found it."
}

# list_skipped NAME=BUILD_FOLDER...: lists every test of the last CTest run
# of each build folder that skipped, with its reason: a GoogleTest case
# ("[  SKIPPED ]", with the message above it), a QtTest function ("SKIP   :",
# with its place), a whole CTest test that did not run. They come from
# CTest's logs in Testing/Temporary: LastTest.log (the tests' output) and
# console.log (CTest's own, as CMakePresets.json has it written).
list_skipped() {
  local arg name build list count
  echo "== Skipped tests"
  for arg in "$@"; do
    name=${arg%%=*}
    build=${arg#*=}
    if [ ! -f "$build/Testing/Temporary/LastTest.log" ]; then
      echo "$name ($build): no test log"
      continue
    fi
    list=$({
      tr -d '\r' <"$build/Testing/Temporary/LastTest.log" | awk '
        /^[0-9]+\/[0-9]+ Testing: / { sub(/^[^:]*: /, ""); test = $0; next }
        /^\[ RUN      \] / { skipping = 0; next }
        /: Skipped$/ { skipping = 1; reason = ""; place = $0
                       sub(/: Skipped$/, "", place); sub(/^.*\//, "", place)
                       next }
        /^\[  SKIPPED \] .* \([0-9]+ ms\)$/ {
          case_name = $0
          sub(/^\[  SKIPPED \] /, "", case_name)
          sub(/ \([0-9]+ ms\)$/, "", case_name)
          sub(/, where GetParam\(\) = .*/, "", case_name)
          printf "  %s: %s: %s (%s)\n", test, case_name,
                 reason == "" ? "no reason given" : reason, place
          skipping = 0; next }
        skipping && NF { reason = reason == "" ? $0 : reason " " $0; next }
        /^SKIP   : / { sub(/^SKIP   : /, ""); qt = $0
                       if ((getline loc) > 0 && loc ~ /Loc: \[/) {
                         sub(/^.*Loc: \[/, "", loc); sub(/\]$/, "", loc)
                         sub(/^.*\//, "", loc); qt = qt " (" loc ")" }
                       printf "  %s: %s\n", test, qt }'
      if [ -f "$build/Testing/Temporary/console.log" ]; then
        awk '/^The following tests did not run:/ { on = 1; next }
             on && /^\t/ { sub(/^\t *[0-9]+ - /, ""); print "  " $0; next }
             { on = 0 }' "$build/Testing/Temporary/console.log"
      fi
    })
    count=$(grep -c . <<<"$list" || true)
    echo "$name ($build): $count skipped"
    [ "$count" -eq 0 ] || echo "$list"
  done
}
