// Building a GL program from a vertex and a fragment source with defines,
// and the uniform locations of the programs, looked up once.
#pragma once

#include <string>
#include <unordered_map>

namespace Host::Desktop {

// The program, or 0 with the compiler's and linker's messages added to `log`.
// `defines` go right after the #version line.
unsigned LinkShaderProgram(const char* vertex, const char* fragment, std::string& log, const char* defines = "");

class UniformLocations {
public:
    // Needs the program's context current; -1 for a uniform the program lacks.
    int Get(unsigned program, const char* name);

private:
    std::unordered_map<std::string, int> _locations; // by "program:name"
};

} // namespace Host::Desktop
