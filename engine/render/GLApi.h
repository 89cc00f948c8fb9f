/*
 * Builds a table of OpenGL entry points from a single list of names. The list macro takes another
 * macro as its argument and applies it to each name: here it declares the table's members, and in
 * the loader it fetches their addresses. The name macros at the end then redirect ordinary gl
 * calls to the shared table. Load must succeed before such a call is made, because the pointers
 * start out null.
 */
#pragma once
// The OpenGL 3.3 core functions the renderer calls, fetched from the context once it exists
// (SDL_GL_GetProcAddress): the process links no GL library, and a headless run loads none. Each
// gl name is a macro for its entry in the table, so the renderer reads as plain OpenGL.
#define GL_GLEXT_PROTOTYPES 1
#include <SDL_opengl.h>

#include <string>

// A newly used function needs an entry here and a matching #define at the end of the header.
// Without the entry the table has no such member; without the #define the call refers to the real
// GL symbol, which is not linked.
#define SC_GL_FUNCTIONS(X) \
  X(glActiveTexture) X(glAttachShader) X(glBindBuffer) X(glBindTexture) X(glBindVertexArray)                     \
  X(glBlendFuncSeparate) X(glBufferData) X(glClear) X(glClearColor) X(glCompileShader) X(glCreateProgram)        \
  X(glCreateShader) X(glCullFace) X(glDeleteBuffers) X(glDeleteProgram) X(glDeleteShader) X(glDeleteTextures)    \
  X(glDeleteVertexArrays) X(glDepthFunc) X(glDepthMask) X(glDisable) X(glDrawArrays) X(glDrawElements)           \
  X(glEnable) X(glEnableVertexAttribArray) X(glFrontFace) X(glGenBuffers) X(glGenTextures) X(glGenVertexArrays)  \
  X(glGetIntegerv) X(glGetProgramInfoLog) X(glGetProgramiv) X(glGetShaderInfoLog) X(glGetShaderiv)               \
  X(glGetString) X(glGetUniformLocation) X(glLinkProgram) X(glPixelStorei) X(glReadBuffer) X(glReadPixels)       \
  X(glScissor) X(glShaderSource) X(glTexImage2D) X(glTexParameteri) X(glUniform1i) X(glUniform2f)                \
  X(glUniform3f) X(glUniform4f) X(glUniformMatrix3fv) X(glUniformMatrix4fv) X(glUseProgram)                      \
  X(glVertexAttribPointer) X(glViewport)

namespace sc::gl {

// Declared ahead of the name macros, so the members keep their plain gl names.
struct Api {
// Takes each pointer's type from the prototype in the SDL header, so signatures are not repeated
// by hand. decltype does not evaluate its operand, so no reference to the GL symbol is emitted.
#define SC_GL_MEMBER(name) decltype(&::name) name = nullptr;
  SC_GL_FUNCTIONS(SC_GL_MEMBER)
#undef SC_GL_MEMBER
};
// One table for the process, belonging to the context that was current during Load.
extern Api g_api;

// Fetches every function from the current context; false (naming the first one missing) when
// the context lacks one. Needs SDL loaded and a current context.
bool Load(std::string& why);

}  // namespace sc::gl

#ifndef SC_GL_NO_NAME_MACROS
// These are object-like macros, so they replace the bare name wherever it appears, including after
// a dot. Code that names the table's members itself, such as the loader's api.name, must define
// SC_GL_NO_NAME_MACROS before including this header.
#define glActiveTexture sc::gl::g_api.glActiveTexture
#define glAttachShader sc::gl::g_api.glAttachShader
#define glBindBuffer sc::gl::g_api.glBindBuffer
#define glBindTexture sc::gl::g_api.glBindTexture
#define glBindVertexArray sc::gl::g_api.glBindVertexArray
#define glBlendFuncSeparate sc::gl::g_api.glBlendFuncSeparate
#define glBufferData sc::gl::g_api.glBufferData
#define glClear sc::gl::g_api.glClear
#define glClearColor sc::gl::g_api.glClearColor
#define glCompileShader sc::gl::g_api.glCompileShader
#define glCreateProgram sc::gl::g_api.glCreateProgram
#define glCreateShader sc::gl::g_api.glCreateShader
#define glCullFace sc::gl::g_api.glCullFace
#define glDeleteBuffers sc::gl::g_api.glDeleteBuffers
#define glDeleteProgram sc::gl::g_api.glDeleteProgram
#define glDeleteShader sc::gl::g_api.glDeleteShader
#define glDeleteTextures sc::gl::g_api.glDeleteTextures
#define glDeleteVertexArrays sc::gl::g_api.glDeleteVertexArrays
#define glDepthFunc sc::gl::g_api.glDepthFunc
#define glDepthMask sc::gl::g_api.glDepthMask
#define glDisable sc::gl::g_api.glDisable
#define glDrawArrays sc::gl::g_api.glDrawArrays
#define glDrawElements sc::gl::g_api.glDrawElements
#define glEnable sc::gl::g_api.glEnable
#define glEnableVertexAttribArray sc::gl::g_api.glEnableVertexAttribArray
#define glFrontFace sc::gl::g_api.glFrontFace
#define glGenBuffers sc::gl::g_api.glGenBuffers
#define glGenTextures sc::gl::g_api.glGenTextures
#define glGenVertexArrays sc::gl::g_api.glGenVertexArrays
#define glGetIntegerv sc::gl::g_api.glGetIntegerv
#define glGetProgramInfoLog sc::gl::g_api.glGetProgramInfoLog
#define glGetProgramiv sc::gl::g_api.glGetProgramiv
#define glGetShaderInfoLog sc::gl::g_api.glGetShaderInfoLog
#define glGetShaderiv sc::gl::g_api.glGetShaderiv
#define glGetString sc::gl::g_api.glGetString
#define glGetUniformLocation sc::gl::g_api.glGetUniformLocation
#define glLinkProgram sc::gl::g_api.glLinkProgram
#define glPixelStorei sc::gl::g_api.glPixelStorei
#define glReadBuffer sc::gl::g_api.glReadBuffer
#define glReadPixels sc::gl::g_api.glReadPixels
#define glScissor sc::gl::g_api.glScissor
#define glShaderSource sc::gl::g_api.glShaderSource
#define glTexImage2D sc::gl::g_api.glTexImage2D
#define glTexParameteri sc::gl::g_api.glTexParameteri
#define glUniform1i sc::gl::g_api.glUniform1i
#define glUniform2f sc::gl::g_api.glUniform2f
#define glUniform3f sc::gl::g_api.glUniform3f
#define glUniform4f sc::gl::g_api.glUniform4f
#define glUniformMatrix3fv sc::gl::g_api.glUniformMatrix3fv
#define glUniformMatrix4fv sc::gl::g_api.glUniformMatrix4fv
#define glUseProgram sc::gl::g_api.glUseProgram
#define glVertexAttribPointer sc::gl::g_api.glVertexAttribPointer
#define glViewport sc::gl::g_api.glViewport
#endif
