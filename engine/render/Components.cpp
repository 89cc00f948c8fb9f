// Registration and bookkeeping of the render components other than cameras and particles.
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Registry.h"
#include "engine/render/SpriteRenderer.h"

namespace sc {

SC_REGISTER(MeshRenderer, Behaviour) {
  t.Field("mesh", &MeshRenderer::mesh);
  t.Field("material", &MeshRenderer::material);
}

// An assigned sharedMesh wins over the name. The lookup by name is cached, so a name that finds
// nothing is not searched again until it changes, and null is returned meanwhile.
Mesh* MeshRenderer::ResolvedMesh() {
  if (Mesh* m = sharedMesh.get()) return m;
  // The flag forces the first lookup even when the name equals resolvedName_'s initial value.
  if (!resolvedOnce_ || resolvedName_ != mesh) {
    resolvedOnce_ = true;
    resolvedName_ = mesh;
    resolved_ = Mesh::Find(mesh);
  }
  return resolved_.get();
}

// The renderer walks this list, so leaving it is what stops a disabled mesh from being drawn.
void MeshRenderer::OnEnable() { Enabled<MeshRenderer>::Add(this); }
void MeshRenderer::OnDisable() { Enabled<MeshRenderer>::Remove(this); }

SC_REGISTER(Light, Behaviour) {
  t.Field("color", &Light::color);
  t.Field("intensity", &Light::intensity);
}
void Light::OnEnable() { Enabled<Light>::Add(this); }
void Light::OnDisable() { Enabled<Light>::Remove(this); }
// The first enabled light in the list is the one used; null when there is none.
Light* Light::main() {
  auto& v = Enabled<Light>::List();
  return v.empty() ? nullptr : v.front();
}

SC_REGISTER(RenderSettings, Behaviour) {
  t.Field("ambient", &RenderSettings::ambient);
  t.Field("fogColor", &RenderSettings::fogColor);
  t.Field("fogStart", &RenderSettings::fogStart);
  t.Field("fogEnd", &RenderSettings::fogEnd);
}
void RenderSettings::OnEnable() { Enabled<RenderSettings>::Add(this); }
void RenderSettings::OnDisable() { Enabled<RenderSettings>::Remove(this); }
// Copies the first enabled component's values. With none enabled, the defaults of
// RenderSettingsValues apply.
RenderSettingsValues RenderSettings::Current() {
  RenderSettingsValues v;
  auto& l = Enabled<RenderSettings>::List();
  if (!l.empty()) {
    const RenderSettings* s = l.front();
    v.ambient = s->ambient;
    v.fogColor = s->fogColor;
    v.fogStart = s->fogStart;
    v.fogEnd = s->fogEnd;
  }
  return v;
}

SC_REGISTER(LineRenderer, Behaviour) {
  t.Field("positions", &LineRenderer::positions);
  t.Field("width", &LineRenderer::width);
  t.Field("color", &LineRenderer::color);
  t.Field("useWorldSpace", &LineRenderer::useWorldSpace);
  t.Field("loop", &LineRenderer::loop);
  t.Field("additive", &LineRenderer::additive);
}
// Writing past the end grows the line and fills the gap with p: setting index 4 of a 2-point line
// makes points 2, 3 and 4 equal p. Negative indices are ignored.
void LineRenderer::SetPosition(int i, const Vec3& p) {
  if (i < 0) return;
  if (size_t(i) >= positions.size()) positions.resize(size_t(i) + 1, p);
  positions[size_t(i)] = p;
}
std::vector<Vec3> LineRenderer::WorldPositions() const {
  std::vector<Vec3> out = positions;
  if (!useWorldSpace)
    for (auto& p : out) p = transform()->TransformPoint(p);
  // Repeating the first point closes the loop: 3 points become 4, giving 3 segments. Two points
  // are left alone, as closing them would only retrace the same segment.
  if (loop && out.size() > 2) out.push_back(out.front());
  return out;
}
void LineRenderer::OnEnable() { Enabled<LineRenderer>::Add(this); }
void LineRenderer::OnDisable() { Enabled<LineRenderer>::Remove(this); }

SC_REGISTER(SpriteRenderer, Behaviour) {
  t.Field("sprite", &SpriteRenderer::sprite);
  t.Field("color", &SpriteRenderer::color);
  t.Field("fullScreen", &SpriteRenderer::fullScreen);
  t.Field("sortingOrder", &SpriteRenderer::sortingOrder);
  t.Field("additive", &SpriteRenderer::additive);
}
void SpriteRenderer::OnEnable() { Enabled<SpriteRenderer>::Add(this); }
void SpriteRenderer::OnDisable() { Enabled<SpriteRenderer>::Remove(this); }

}  // namespace sc
