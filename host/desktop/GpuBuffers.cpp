/*
 * Owns one mesh's vertex array, vertex buffer and index buffer. Load creates and fills them, then
 * calls BindAttributes to record the vertex layout, and the destructor deletes them. Both need a
 * current OpenGL context.
 */
#include "host/desktop/GpuBuffers.h"

#include "host/desktop/Gl.h"

namespace Host::Desktop {

GpuBuffers::~GpuBuffers() {
    glDeleteVertexArrays(1, &vao);
    glDeleteBuffers(1, &vbo);
    glDeleteBuffers(1, &ebo);
}

// Places the streams one after another in a single buffer. With 12-byte positions and normals, 100
// vertices put normals at byte 1200 and colours at 2400. Call it once per object, as it generates
// new names.
void GpuBuffers::Load(const VertexStreams& streams, const std::vector<uint32_t>& indices) {
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ebo);
    // The position count sizes all streams, so normals and colours must be empty or just as long.
    vertexCount = streams.positions.size();
    hasColors = !streams.colors.empty();
    const size_t positionBytes = vertexCount * sizeof(Vector3);
    const size_t normalBytes = streams.normals.empty() ? 0 : vertexCount * sizeof(Vector3);
    const size_t colorBytes = hasColors ? vertexCount * sizeof(Color) : 0;
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(positionBytes + normalBytes + colorBytes), nullptr,
                 GL_STATIC_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(positionBytes), streams.positions.data());
    if (normalBytes)
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(positionBytes), static_cast<GLsizeiptr>(normalBytes),
                        streams.normals.data());
    if (colorBytes)
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(positionBytes + normalBytes),
                        static_cast<GLsizeiptr>(colorBytes), streams.colors.data());
    // The index buffer binding belongs to the vertex array, so that must be bound here.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    BindAttributes();
    glBindVertexArray(0);
}

// Writes into whichever vertex array is bound, not necessarily vao.
void GpuBuffers::BindAttributes() const {
    const size_t count = vertexCount;
    const size_t positionBytes = count * sizeof(Vector3);
    const size_t normalBytes = hasNormals ? count * sizeof(Vector3) : 0;
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    if (hasNormals) {
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 0, reinterpret_cast<void*>(positionBytes));
    } else {
        glDisableVertexAttribArray(1);
    }
    if (hasColors) {
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 0, reinterpret_cast<void*>(positionBytes + normalBytes));
    } else {
        // Without the array, the shader reads the context's constant value for this attribute.
        glDisableVertexAttribArray(2);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
}

} // namespace Host::Desktop
