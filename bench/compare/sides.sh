# Sourced by scripts/compare-core.sh and scripts/count-instructions.sh, from the project's root:
# the workloads bench/compare/side.cpp knows, and how a side is built.
compare_workloads=(fresh settled middle restless-6 restless-4-middle restless-8)

# build_side DIR NAME CORE [FLAG ...]: compiles the core whose sources are in CORE, and
# bench/compare/side.cpp with entry points NAME_make and NAME_block, into objects DIR/NAME-*.o.
build_side() {
  local dir=$1 name=$2 core=$3 source
  shift 3
  local flags=(-O3 -g -DNDEBUG -std=c++20 "-I$core" "$@")
  for source in "$core"/*.cpp; do
    g++ "${flags[@]}" -c "$source" -o "$dir/$name-$(basename "$source" .cpp).o"
  done
  g++ "${flags[@]}" "-DCOMPARE_MAKE=${name}_make" "-DCOMPARE_BLOCK=${name}_block" \
    -c bench/compare/side.cpp -o "$dir/$name-side.o"
}
