/*
 * Turns game time into a texture offset each frame, and gives display models a fixed render queue
 * when they start.
 */
#include "effects/ScrollTexture.h"

#include "engine/core/Time.h"
#include "engine/render/MeshRenderer.h"

namespace Oxvale {

SC_REGISTER(ScrollTexture, KXBehaviour) {
  t.Field("ScrollX", &ScrollTexture::ScrollX);
  t.Field("ScrollY", &ScrollTexture::ScrollY);
}

SC_REGISTER(Invisible, sc::Behaviour) {
  t.Method("InvokeImpactPunch", &Invisible::InvokeImpactPunch);
  t.Method("EndSkill", &Invisible::EndSkill);
}

void ScrollTexture::Update() {
  auto* r = GetComponent<sc::MeshRenderer>();
  if (!r) return;
  // The offset comes from total time, not a running sum: at 10 s with speed 0.8 it is 8.
  const float t = float(sc::Time::time());
  r->material.textureOffset = sc::Vec2(t * ScrollX, t * ScrollY);
}

void Invisible::Start() {
  for (sc::MeshRenderer* r : GetComponentsInChildren<sc::MeshRenderer>(true)) r->material.renderQueue = kRenderQueue;
}

}  // namespace Oxvale
