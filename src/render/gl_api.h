// The OpenGL entry points: WebGL 2 (OpenGL ES 3.0) in the browser, libepoxy's loader elsewhere.
#pragma once

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif
