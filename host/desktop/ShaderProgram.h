// Building a GL program from a vertex and a fragment source with defines,
// and the uniform locations of the programs, looked up once.
#pragma once

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Host::Desktop {

// The program, or 0 with the compiler's and linker's messages added to `log`.
// `defines` go right after the #version line.
unsigned LinkShaderProgram(const char* vertex, const char* fragment, std::string& log, const char* defines = "");

class UniformLocations {
public:
    // Needs the program's context current; -1 for a uniform the program lacks.
    // Looked up per draw: a name seen before costs no allocation.
    int Get(unsigned program, const char* name);
    // Forgets a program's locations (before it is deleted: its name may come back).
    void Forget(unsigned program);

private:
    // By program, then a short list by name, searched without allocating.
    std::unordered_map<unsigned, std::vector<std::pair<std::string, int>>> _locations;
};

} // namespace Host::Desktop
