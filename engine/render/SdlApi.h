#pragma once
// SDL2 is loaded when a window is opened, not by the dynamic loader at start: a headless run
// never maps it nor the X11, Wayland and sound libraries it pulls in (half the libraries of the
// process). The engine calls SDL through the table below; each SDL_ name it uses is a macro for
// the table's entry, so the code reads as plain SDL. Only Load() may be called before it succeeded,
// and SDL_WasInit, which is 0 then.
#include <SDL.h>

#include <string>

#define SC_SDL_FUNCTIONS(X)                                                                                    \
  X(SDL_InitSubSystem) X(SDL_QuitSubSystem) X(SDL_WasInit) X(SDL_GetError) X(SDL_PollEvent) X(SDL_AddEventWatch) \
  X(SDL_DelEventWatch) X(SDL_StartTextInput) X(SDL_StopTextInput) X(SDL_OpenURL) X(SDL_GetNumVideoDisplays)     \
  X(SDL_GetDisplayBounds) X(SDL_GetDisplayUsableBounds) X(SDL_CreateWindow) X(SDL_DestroyWindow)               \
  X(SDL_GetWindowFlags) X(SDL_GetWindowSize) X(SDL_GetWindowPosition) X(SDL_SetWindowFullscreen)               \
  X(SDL_GL_SetAttribute) X(SDL_GL_CreateContext) X(SDL_GL_DeleteContext) X(SDL_GL_SwapWindow)                  \
  X(SDL_GL_SetSwapInterval) X(SDL_GL_GetDrawableSize) X(SDL_GL_GetProcAddress) X(SDL_NumJoysticks)             \
  X(SDL_IsGameController) X(SDL_GameControllerOpen) X(SDL_GameControllerClose) X(SDL_GameControllerGetAttached) \
  X(SDL_GameControllerHasRumble) X(SDL_GameControllerRumble)

namespace sc::sdl {

struct Api {
#define SC_SDL_MEMBER(name) decltype(&::name) name = nullptr;
  SC_SDL_FUNCTIONS(SC_SDL_MEMBER)
#undef SC_SDL_MEMBER
};
extern Api g_api;

// Loads the library once; false (with the reason in `why`) when it or a function is missing.
bool Load(std::string& why);
bool Loaded();
inline Uint32 WasInit(Uint32 flags) { return Loaded() ? g_api.SDL_WasInit(flags) : 0; }

}  // namespace sc::sdl

#ifndef SC_SDL_NO_NAME_MACROS
#define SDL_InitSubSystem sc::sdl::g_api.SDL_InitSubSystem
#define SDL_QuitSubSystem sc::sdl::g_api.SDL_QuitSubSystem
#define SDL_WasInit sc::sdl::WasInit
#define SDL_GetError sc::sdl::g_api.SDL_GetError
#define SDL_PollEvent sc::sdl::g_api.SDL_PollEvent
#define SDL_AddEventWatch sc::sdl::g_api.SDL_AddEventWatch
#define SDL_DelEventWatch sc::sdl::g_api.SDL_DelEventWatch
#define SDL_StartTextInput sc::sdl::g_api.SDL_StartTextInput
#define SDL_StopTextInput sc::sdl::g_api.SDL_StopTextInput
#define SDL_OpenURL sc::sdl::g_api.SDL_OpenURL
#define SDL_GetNumVideoDisplays sc::sdl::g_api.SDL_GetNumVideoDisplays
#define SDL_GetDisplayBounds sc::sdl::g_api.SDL_GetDisplayBounds
#define SDL_GetDisplayUsableBounds sc::sdl::g_api.SDL_GetDisplayUsableBounds
#define SDL_CreateWindow sc::sdl::g_api.SDL_CreateWindow
#define SDL_DestroyWindow sc::sdl::g_api.SDL_DestroyWindow
#define SDL_GetWindowFlags sc::sdl::g_api.SDL_GetWindowFlags
#define SDL_GetWindowSize sc::sdl::g_api.SDL_GetWindowSize
#define SDL_GetWindowPosition sc::sdl::g_api.SDL_GetWindowPosition
#define SDL_SetWindowFullscreen sc::sdl::g_api.SDL_SetWindowFullscreen
#define SDL_GL_SetAttribute sc::sdl::g_api.SDL_GL_SetAttribute
#define SDL_GL_CreateContext sc::sdl::g_api.SDL_GL_CreateContext
#define SDL_GL_DeleteContext sc::sdl::g_api.SDL_GL_DeleteContext
#define SDL_GL_SwapWindow sc::sdl::g_api.SDL_GL_SwapWindow
#define SDL_GL_SetSwapInterval sc::sdl::g_api.SDL_GL_SetSwapInterval
#define SDL_GL_GetDrawableSize sc::sdl::g_api.SDL_GL_GetDrawableSize
#define SDL_GL_GetProcAddress sc::sdl::g_api.SDL_GL_GetProcAddress
#define SDL_NumJoysticks sc::sdl::g_api.SDL_NumJoysticks
#define SDL_IsGameController sc::sdl::g_api.SDL_IsGameController
#define SDL_GameControllerOpen sc::sdl::g_api.SDL_GameControllerOpen
#define SDL_GameControllerClose sc::sdl::g_api.SDL_GameControllerClose
#define SDL_GameControllerGetAttached sc::sdl::g_api.SDL_GameControllerGetAttached
#define SDL_GameControllerHasRumble sc::sdl::g_api.SDL_GameControllerHasRumble
#define SDL_GameControllerRumble sc::sdl::g_api.SDL_GameControllerRumble
#endif
