# Sourced by the fuzz scripts: every fuzz target with its folder, one
# "NAME AREA_DIR" line each, read from the areas' CMakeLists.txt files.
fuzz_targets() {
  local root=$1 list dir name
  for list in "$root"/fuzz/*/CMakeLists.txt; do
    dir=$(dirname "$list")
    for name in $(grep -oE '(add_executable|orvane_fuzz_target)\(\s*[A-Za-z0-9_]+' "$list" |
                  sed -E 's/.*\(\s*//'); do
      echo "$name $dir"
    done
  done
}

# fuzz_configure ROOT BUILD_DIR [extra cmake args...]: a clang build with the
# fuzz targets switched on. Line tables are all a crash report needs, and -O1
# is what sanitizers run well at; both keep a cold build short.
fuzz_configure() {
  local root=$1 build=$2
  shift 2
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" \
    -DORVANE_FUZZ=ON "$@" >/dev/null
}
