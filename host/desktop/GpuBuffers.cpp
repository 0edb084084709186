#include "host/desktop/GpuBuffers.h"

#include "host/desktop/Gl.h"

namespace Host::Desktop {

GpuBuffers::~GpuBuffers() {
    glDeleteVertexArrays(1, &vao);
    glDeleteBuffers(1, &vbo);
    glDeleteBuffers(1, &ebo);
}

void GpuBuffers::Load(const VertexStreams& streams, const std::vector<uint32_t>& indices) {
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ebo);
    const size_t count = streams.positions.size();
    const size_t positionBytes = count * sizeof(Vector3);
    const size_t normalBytes = streams.normals.empty() ? 0 : count * sizeof(Vector3);
    const size_t colorBytes = streams.colors.empty() ? 0 : count * sizeof(Color);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, positionBytes + normalBytes + colorBytes, nullptr, GL_STATIC_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, positionBytes, streams.positions.data());
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    if (normalBytes) {
        glBufferSubData(GL_ARRAY_BUFFER, positionBytes, normalBytes, streams.normals.data());
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 0, reinterpret_cast<void*>(positionBytes));
    } else {
        glDisableVertexAttribArray(1);
    }
    if (colorBytes) {
        glBufferSubData(GL_ARRAY_BUFFER, positionBytes + normalBytes, colorBytes, streams.colors.data());
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 0, reinterpret_cast<void*>(positionBytes + normalBytes));
    } else {
        glDisableVertexAttribArray(2);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, indices.size() * sizeof(uint32_t), indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
}

} // namespace Host::Desktop
