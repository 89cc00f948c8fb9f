#pragma once
// OpenAL is loaded when a device is opened (Audio::Open), not by the dynamic loader at start: a
// headless run never maps it nor the sound-server libraries it pulls in. The audio code calls it
// through this table; each al and alc name it uses is a macro for the table's entry.
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <string>

#define SC_AL_FUNCTIONS(X) \
  X(alBufferData) X(alDeleteBuffers) X(alDeleteSources) X(alDistanceModel) X(alDopplerFactor)      \
  X(alGenBuffers) X(alGenSources) X(alGetError) X(alListenerf) X(alSource3f) X(alSourcePause)      \
  X(alSourcePlay) X(alSourceStop) X(alSourcef) X(alSourcei) X(alcCloseDevice) X(alcCreateContext)  \
  X(alcDestroyContext) X(alcGetProcAddress) X(alcIsExtensionPresent) X(alcMakeContextCurrent)      \
  X(alcOpenDevice)

namespace sc::al {

struct Api {
#define SC_AL_MEMBER(name) decltype(&::name) name = nullptr;
  SC_AL_FUNCTIONS(SC_AL_MEMBER)
#undef SC_AL_MEMBER
};
extern Api g_api;

// Loads the library once; false (with the reason in `why`) when it or a function is missing.
bool Load(std::string& why);

}  // namespace sc::al

#ifndef SC_AL_NO_NAME_MACROS
#define alBufferData sc::al::g_api.alBufferData
#define alDeleteBuffers sc::al::g_api.alDeleteBuffers
#define alDeleteSources sc::al::g_api.alDeleteSources
#define alDistanceModel sc::al::g_api.alDistanceModel
#define alDopplerFactor sc::al::g_api.alDopplerFactor
#define alGenBuffers sc::al::g_api.alGenBuffers
#define alGenSources sc::al::g_api.alGenSources
#define alGetError sc::al::g_api.alGetError
#define alListenerf sc::al::g_api.alListenerf
#define alSource3f sc::al::g_api.alSource3f
#define alSourcePause sc::al::g_api.alSourcePause
#define alSourcePlay sc::al::g_api.alSourcePlay
#define alSourceStop sc::al::g_api.alSourceStop
#define alSourcef sc::al::g_api.alSourcef
#define alSourcei sc::al::g_api.alSourcei
#define alcCloseDevice sc::al::g_api.alcCloseDevice
#define alcCreateContext sc::al::g_api.alcCreateContext
#define alcDestroyContext sc::al::g_api.alcDestroyContext
#define alcGetProcAddress sc::al::g_api.alcGetProcAddress
#define alcIsExtensionPresent sc::al::g_api.alcIsExtensionPresent
#define alcMakeContextCurrent sc::al::g_api.alcMakeContextCurrent
#define alcOpenDevice sc::al::g_api.alcOpenDevice
#endif
