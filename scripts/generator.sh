# Sourced by run.sh and test.sh. A new build folder is made for Ninja, which
# keeps parallel links within the memory (CMakeLists.txt); a folder made
# earlier keeps its own generator.
generator() { [ -f "$1/CMakeCache.txt" ] || echo "-G Ninja"; }
