/*
 * Compiles the two stages with the same defines, links them and hands back the program's name, or
 * 0 when linking fails. UniformLocations is separate: it remembers what GL answered for a program
 * and name until Forget drops that program.
 */
#include "host/desktop/ShaderProgram.h"

#include "host/desktop/Gl.h"

namespace Host::Desktop {
namespace {

unsigned Compile(GLenum kind, const char* source, std::string& log, const char* defines) {
    const unsigned shader = glCreateShader(kind);
    // Defines go after the #version line.
    const std::string text(source);
    // In a source that begins "#version 330 core" the newline is at 17, so the defines go in at
    // 18. GLSL wants #version ahead of them.
    const size_t line = text.find('\n') + 1;
    const std::string full = text.substr(0, line) + defines + text.substr(line);
    const char* pointer = full.c_str();
    glShaderSource(shader, 1, &pointer, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    // A failure here just adds to the log. The shader is returned all the same, and linking with
    // it fails, so the link status decides for both stages.
    if (!ok) {
        char text[1024] = {};
        glGetShaderInfoLog(shader, sizeof text, nullptr, text);
        log += text;
    }
    return shader;
}

} // namespace

unsigned LinkShaderProgram(const char* vertex, const char* fragment, std::string& log, const char* defines) {
    const unsigned vs = Compile(GL_VERTEX_SHADER, vertex, log, defines),
                   fs = Compile(GL_FRAGMENT_SHADER, fragment, log, defines);
    const unsigned program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char text[1024] = {};
        glGetProgramInfoLog(program, sizeof text, nullptr, text);
        log += text;
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

int UniformLocations::Get(unsigned program, const char* name) {
    auto& names = _locations[program];
    for (const auto& [known, location] : names)
        if (known == name) return location;
    // A -1 is remembered too, so a uniform the program lacks is asked for once.
    const int location = glGetUniformLocation(program, name);
    names.emplace_back(name, location);
    return location;
}

void UniformLocations::Forget(unsigned program) { _locations.erase(program); }

} // namespace Host::Desktop
