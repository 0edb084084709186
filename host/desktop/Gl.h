// OpenGL 3.3 core entry points, resolved by libOpenGL's dispatch for whichever
// context is current (EGL offscreen or the SDL window). Private to host/desktop.
#pragma once

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
