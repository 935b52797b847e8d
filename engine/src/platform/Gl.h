#pragma once

// One GL header for every backend source: the browser's WebGL2 is GLES 3.0 with its entry points linked
// in directly; everywhere else libepoxy resolves desktop GL or GLES at run time.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif
