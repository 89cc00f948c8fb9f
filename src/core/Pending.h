#pragma once
// Marks a game operation whose real body lands with its own feature; it reports itself once.
#include "engine/core/Log.h"
#define SC_PENDING()                                                               \
  do {                                                                             \
    static bool sc_pending_logged = false;                                         \
    if (!sc_pending_logged) ::sc::Log::Error(::sc::Str("not built yet: ", __func__)); \
    sc_pending_logged = true;                                                      \
  } while (0)
