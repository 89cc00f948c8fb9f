/*
 * Builds the primitive meshes in code and parses OBJ text into meshes. The round shapes are
 * profiles swept around the Y axis by Revolve, with Cap closing flat ends, while box, plane and
 * quad place their vertices directly; all of them write through Builder. Triangles of the
 * primitives are wound so that cross(b - a, c - a) points to the visible side, and changes must
 * keep to that. Mesh::Find ties the sources together: it tries the primitives, built on first
 * request and then cached, and after them a mesh file through Resources, whose loader calls
 * ParseObj.
 */
#include "engine/render/Mesh.h"

#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/data/Resources.h"

namespace sc {

void (*Mesh::onDestroy)(Mesh&) = nullptr;

// The hook is called only when it is set and gpuVao is nonzero, so a mesh without a vertex array
// is destroyed without it.
Mesh::~Mesh() {
  if (onDestroy && gpuVao) onDestroy(*this);
}

// Has to run again after vertices change, as nothing here tracks edits. The box starts from the
// first vertex, not from zero, so a mesh far from the origin does not get a box stretched back to
// it. No vertices give a zero box.
void Mesh::RecalculateBounds() {
  if (vertices.empty()) {
    boundsMin = boundsMax = {0, 0, 0};
    return;
  }
  boundsMin = boundsMax = vertices[0].position;
  for (auto& v : vertices) {
    boundsMin = glm::min(boundsMin, v.position);
    boundsMax = glm::max(boundsMax, v.position);
  }
}

namespace {

constexpr float kTau = 2 * math::kPi;

// Appends to a mesh it only refers to, so the mesh must outlive it. Add returns the new vertex's
// index, which is what Tri expects.
struct Builder {
  Mesh& m;
  uint32_t Add(Vec3 p, Vec3 n, Vec2 uv) {
    m.vertices.push_back({p, n, uv});
    return uint32_t(m.vertices.size() - 1);
  }
  // Zero-area triangles (at the poles and tips) are left out.
  void Tri(uint32_t a, uint32_t b, uint32_t c) {
    const Vec3 &pa = m.vertices[a].position, &pb = m.vertices[b].position, &pc = m.vertices[c].position;
    // The cross product's length is twice the triangle's area. Only the indices are skipped; the
    // vertices stay, so index arithmetic based on full rows still holds.
    if (glm::length(glm::cross(pb - pa, pc - pa)) < 1e-9f) return;
    m.indices.insert(m.indices.end(), {a, b, c});
  }
};

// A point of a profile revolved around Y: radius, height and the outward normal in (radial, y).
struct ProfilePoint {
  float r, y, nr, ny;
};

// Revolves a profile listed from bottom to top; the surface faces away from the axis.
void Revolve(Builder& b, const std::vector<ProfilePoint>& profile, int segments) {
  // Indices are offset by what the mesh already holds, so several parts can be appended to one
  // mesh.
  uint32_t base = uint32_t(b.m.vertices.size());
  for (size_t i = 0; i < profile.size(); ++i) {
    ProfilePoint p = profile[i];
    // In floats the cosine of a quarter turn is tiny but not zero. Without the snap, the points of
    // a pole would differ slightly and leave slivers.
    if (std::abs(p.r) < 1e-5f) p.r = 0;  // poles and tips meet exactly on the axis
    // The loop includes j == segments, which repeats the first column's position with u = 1
    // instead of 0. Sharing one column would squeeze the whole texture backwards into the last
    // segment.
    for (int j = 0; j <= segments; ++j) {
      float t = kTau * float(j) / float(segments);
      float c = std::cos(t), s = std::sin(t);
      // v runs from 1 at the bottom row to 0 at the top. The division needs a profile of at least
      // two points.
      b.Add({p.r * c, p.y, p.r * s}, glm::normalize(Vec3(p.nr * c, p.ny, p.nr * s)),
            {float(j) / float(segments), 1.0f - float(i) / float(profile.size() - 1)});
    }
  }
  uint32_t row = uint32_t(segments + 1);
  for (size_t i = 0; i + 1 < profile.size(); ++i)
    for (int j = 0; j < segments; ++j) {
      // With base 0 and 16 segments a row has 17 vertices, so i = 1, j = 2 gives v00 = 19, v01 =
      // 20, v10 = 36 and v11 = 37.
      uint32_t v00 = base + uint32_t(i) * row + uint32_t(j), v01 = v00 + 1;
      uint32_t v10 = v00 + row, v11 = v10 + 1;
      b.Tri(v00, v10, v01);
      b.Tri(v01, v10, v11);
    }
}

// A flat disc at height y facing up (+Y) or down.
void Cap(Builder& b, float y, float r, int segments, bool up) {
  // The rim gets its own vertices instead of reusing those of the side, because the normals differ
  // and the edge should shade as a hard one.
  Vec3 n(0, up ? 1.0f : -1.0f, 0);
  uint32_t c = b.Add({0, y, 0}, n, {0.5f, 0.5f});
  uint32_t first = uint32_t(b.m.vertices.size());
  for (int j = 0; j <= segments; ++j) {
    float t = kTau * float(j) / float(segments);
    b.Add({r * std::cos(t), y, r * std::sin(t)}, n, {0.5f + 0.5f * std::cos(t), 0.5f - 0.5f * std::sin(t)});
  }
  for (int j = 0; j < segments; ++j) {
    uint32_t p0 = first + uint32_t(j), p1 = p0 + 1;
    // The angle runs from +X towards +Z, and cross(Z, X) is +Y, so the upward cap takes the later
    // rim point first and the downward cap the reverse.
    if (up) b.Tri(c, p1, p0);
    else b.Tri(c, p0, p1);
  }
}

std::unique_ptr<Mesh> MakeBox() {
  auto m = std::make_unique<Mesh>();
  Builder b{*m};
  // Face normal n with axes u, v such that cross(u, v) = n.
  const Vec3 faces[6][3] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                            {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
                            {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}};
  for (auto& f : faces) {
    // Halving the axes gives a cube of side 1 around the origin. Each face adds four vertices of
    // its own, 24 in all, since a corner needs a different normal for each of its three faces.
    Vec3 n = f[0], u = f[1] * 0.5f, v = f[2] * 0.5f, c = n * 0.5f;
    uint32_t i0 = b.Add(c - u - v, n, {0, 1});
    uint32_t i1 = b.Add(c + u - v, n, {1, 1});
    uint32_t i2 = b.Add(c + u + v, n, {1, 0});
    uint32_t i3 = b.Add(c - u + v, n, {0, 0});
    b.Tri(i0, i1, i2);
    b.Tri(i0, i2, i3);
  }
  return m;
}

std::unique_ptr<Mesh> MakeSphere() {
  auto m = std::make_unique<Mesh>();
  Builder b{*m};
  std::vector<ProfilePoint> prof;
  const int rings = 10;
  for (int i = 0; i <= rings; ++i) {
    // The angle climbs from the bottom pole to the top one, giving 11 rows. Revolve needs this
    // bottom-to-top order for the surface to face outwards.
    float phi = -math::kPi / 2 + math::kPi * float(i) / float(rings);
    prof.push_back({0.5f * std::cos(phi), 0.5f * std::sin(phi), std::cos(phi), std::sin(phi)});
  }
  Revolve(b, prof, 16);
  return m;
}

std::unique_ptr<Mesh> MakeCapsule() {
  auto m = std::make_unique<Mesh>();
  Builder b{*m};
  std::vector<ProfilePoint> prof;
  const int half = 5;
  // The lower hemisphere is centred at y = -0.5 and the upper at 0.5, for a total height of 2.
  // Both loops include the equator, and the strip Revolve draws between those two rows forms the
  // straight wall.
  for (int i = 0; i <= half; ++i) {
    float phi = -math::kPi / 2 + (math::kPi / 2) * float(i) / float(half);
    prof.push_back({0.5f * std::cos(phi), -0.5f + 0.5f * std::sin(phi), std::cos(phi), std::sin(phi)});
  }
  for (int i = 0; i <= half; ++i) {
    float phi = (math::kPi / 2) * float(i) / float(half);
    prof.push_back({0.5f * std::cos(phi), 0.5f + 0.5f * std::sin(phi), std::cos(phi), std::sin(phi)});
  }
  Revolve(b, prof, 16);
  return m;
}

std::unique_ptr<Mesh> MakeCylinder() {
  auto m = std::make_unique<Mesh>();
  Builder b{*m};
  Revolve(b, {{0.5f, -1, 1, 0}, {0.5f, 1, 1, 0}}, 16);
  Cap(b, 1, 0.5f, 16, true);
  Cap(b, -1, 0.5f, 16, false);
  return m;
}

std::unique_ptr<Mesh> MakeCone() {
  auto m = std::make_unique<Mesh>();
  Builder b{*m};
  // The side runs from (0.5, -0.5) to (0, 0.5), direction (-0.5, 1); (1, 0.5) is perpendicular to
  // it, as -0.5 + 0.5 = 0.
  Vec2 n = glm::normalize(Vec2(1.0f, 0.5f));
  Revolve(b, {{0.5f, -0.5f, n.x, n.y}, {0, 0.5f, n.x, n.y}}, 16);
  Cap(b, -0.5f, 0.5f, 16, false);
  return m;
}

std::unique_ptr<Mesh> MakeTorus() {
  auto m = std::make_unique<Mesh>();
  Builder b{*m};
  std::vector<ProfilePoint> prof;
  const int tube = 12;
  for (int i = 0; i <= tube; ++i) {
    // The profile is a full circle that starts and ends on the inner side, so the first and last
    // rows coincide and close the tube. Distances from the axis range from 0.35 to 0.65.
    float phi = -math::kPi + kTau * float(i) / float(tube);
    prof.push_back({0.5f + 0.15f * std::cos(phi), 0.15f * std::sin(phi), std::cos(phi), std::sin(phi)});
  }
  Revolve(b, prof, 24);
  return m;
}

std::unique_ptr<Mesh> MakePlane() {
  auto m = std::make_unique<Mesh>();
  Builder b{*m};
  const int n = 10;
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j) {
      // The grid spans -5 to 5 on both axes, with 11 × 11 vertices for 10 × 10 cells.
      float x = -5 + 10 * float(i) / n, z = -5 + 10 * float(j) / n;
      b.Add({x, 0, z}, {0, 1, 0}, {float(i) / n, 1 - float(j) / n});
    }
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      uint32_t v00 = uint32_t(i * (n + 1) + j), v01 = v00 + 1, v10 = v00 + uint32_t(n + 1), v11 = v10 + 1;
      // Here j steps along +Z and i along +X, so v01 comes before v10 to face up, the opposite of
      // the order in Revolve.
      b.Tri(v00, v01, v10);
      b.Tri(v10, v01, v11);
    }
  return m;
}

std::unique_ptr<Mesh> MakeQuad() {
  auto m = std::make_unique<Mesh>();
  Builder b{*m};
  // The quad faces -Z, and its corners are listed so that the winding agrees with this normal.
  Vec3 n(0, 0, -1);
  uint32_t a = b.Add({-0.5f, -0.5f, 0}, n, {0, 1});
  uint32_t tl = b.Add({-0.5f, 0.5f, 0}, n, {0, 0});
  uint32_t tr = b.Add({0.5f, 0.5f, 0}, n, {1, 0});
  uint32_t br = b.Add({0.5f, -0.5f, 0}, n, {1, 1});
  b.Tri(a, tl, tr);
  b.Tri(a, tr, br);
  return m;
}

using Maker = std::unique_ptr<Mesh> (*)();
// Both PrimitiveNames and Primitive read this table, so a new shape needs only an entry here,
// though the warning text in Find lists the names separately.
const std::vector<std::pair<std::string, Maker>>& Makers() {
  static const std::vector<std::pair<std::string, Maker>> v = {
      {"box", MakeBox},       {"sphere", MakeSphere}, {"capsule", MakeCapsule}, {"cylinder", MakeCylinder},
      {"cone", MakeCone},     {"plane", MakePlane},   {"torus", MakeTorus},     {"quad", MakeQuad}};
  return v;
}

const bool g_objLoader = [] {
  Resources::RegisterLoader(std::type_index(typeid(Mesh)), {".obj"},
                            [](const std::filesystem::path& file, const std::string& path) -> std::unique_ptr<Object> {
                              // A file that cannot be opened yields empty text, which ParseObj
                              // rejects with "no triangles", so it needs no check of its own.
                              std::ifstream in(file);
                              std::stringstream ss;
                              ss << in.rdbuf();
                              std::string err;
                              auto m = Mesh::ParseObj(ss.str(), &err);
                              if (!m) {
                                Log::Warning(Str("mesh '", path, "': ", err));
                                return nullptr;
                              }
                              m->SetName(path);
                              return m;
                            });
  return true;
}();

}  // namespace

const std::vector<std::string>& Mesh::PrimitiveNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (auto& [k, f] : Makers()) n.push_back(k);
    return n;
  }();
  return names;
}

// Callers asking for the same name share one mesh, which the cache owns: they must not delete it,
// and an edit shows wherever it is used. An unknown name gives null.
Mesh* Mesh::Primitive(const std::string& name) {
  static std::map<std::string, std::unique_ptr<Mesh>> cache;
  auto it = cache.find(name);
  if (it != cache.end()) return it->second.get();
  for (auto& [k, make] : Makers()) {
    if (k != name) continue;
    auto m = make();
    m->SetName(name);
    // The makers fill in only vertices and indices, so the bounds are computed here.
    m->RecalculateBounds();
    Mesh* p = m.get();
    // Shared primitives live for the whole program, like the white texture.
    cache[name] = std::move(m);
    return p;
  }
  return nullptr;
}

// Primitive names win over files of the same name. A file that exists but fails to load falls
// through to the warning, which is logged once per name even if the lookup is repeated.
Mesh* Mesh::Find(const std::string& nameOrPath) {
  if (Mesh* p = Primitive(nameOrPath)) return p;
  if (Resources::ValidPath(nameOrPath) && Resources::FindFile(nameOrPath, Resources::ExtensionsOf(std::type_index(typeid(Mesh)))))
    if (Mesh* m = Resources::Load<Mesh>(nameOrPath)) return m;
  static std::set<std::string> warned;
  if (warned.insert(nameOrPath).second)
    Log::Warning(Str("mesh '", nameOrPath, "' is neither a primitive (box, sphere, capsule, cylinder, cone, plane, torus, quad) nor a mesh file"));
  return nullptr;
}

std::unique_ptr<Mesh> Mesh::ParseObj(const std::string& text, std::string* error) {
  std::vector<Vec3> pos, nor;
  std::vector<Vec2> uvs;
  auto m = std::make_unique<Mesh>();
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  // Captures lineNo by reference, so the message carries the line being read when it is called.
  auto fail = [&](const std::string& why) {
    if (error) *error = Str("line ", lineNo, ": ", why);
    return nullptr;
  };
  // OBJ indices are 1-based; negative ones count back from the end.
  auto resolve = [](int i, size_t n) -> int { return i > 0 ? i - 1 : (i < 0 ? int(n) + i : -1); };
  while (std::getline(in, line)) {
    ++lineNo;
    std::istringstream ls(line);
    std::string tag;
    // Blank lines and comments are skipped here; tags without a branch below are ignored.
    if (!(ls >> tag) || tag[0] == '#') continue;
    if (tag == "v") {
      Vec3 p;
      if (!(ls >> p.x >> p.y >> p.z)) return fail("bad vertex");
      pos.push_back(p);
    } else if (tag == "vn") {
      Vec3 n;
      if (!(ls >> n.x >> n.y >> n.z)) return fail("bad normal");
      nor.push_back(math::Normalized(n));
    } else if (tag == "vt") {
      Vec2 t;
      if (!(ls >> t.x >> t.y)) return fail("bad texture coordinate");
      // v is flipped, 0.25 becoming 0.75, because OBJ measures it from the bottom while the
      // primitives above have 0 at the top.
      uvs.push_back({t.x, 1 - t.y});
    } else if (tag == "f") {
      std::vector<MeshVertex> corners;
      std::vector<bool> hasNormal;
      std::string tok;
      while (ls >> tok) {
        int vi = 0, ti = 0, ni = 0;
        char s1 = 0, s2 = 0;
        std::istringstream ts(tok);
        // Accepts 7, 7/2, 7//5 and 7/2/5. Parts left out stay 0, which resolve turns into -1,
        // meaning absent.
        ts >> vi;
        if (ts.peek() == '/') {
          ts >> s1;
          if (ts.peek() != '/') ts >> ti;
          if (ts.peek() == '/') ts >> s2 >> ni;
        }
        // With 8 positions read so far, 3 resolves to 2 and -1 to 7. The counts are those at this
        // line, so a face can refer only to data above it. A bad position index fails the parse,
        // whereas a bad uv or normal index counts as absent.
        int v = resolve(vi, pos.size()), t = resolve(ti, uvs.size()), n = resolve(ni, nor.size());
        if (v < 0 || v >= int(pos.size())) return fail("face refers to a missing vertex");
        MeshVertex mv{pos[size_t(v)], {0, 0, 0}, {0, 0}};
        if (t >= 0 && t < int(uvs.size())) mv.uv = uvs[size_t(t)];
        bool hn = n >= 0 && n < int(nor.size());
        if (hn) mv.normal = nor[size_t(n)];
        corners.push_back(mv);
        hasNormal.push_back(hn);
      }
      if (corners.size() < 3) return fail("face with fewer than three corners");
      // The flat normal comes from the first three corners and is given only to corners that have
      // none of their own.
      Vec3 fn = math::Normalized(glm::cross(corners[1].position - corners[0].position, corners[2].position - corners[0].position));
      uint32_t base = uint32_t(m->vertices.size());
      for (size_t i = 0; i < corners.size(); ++i) {
        if (!hasNormal[i]) corners[i].normal = fn;
        m->vertices.push_back(corners[i]);
      }
      // Splits the polygon into a fan around its first corner: four corners with base 4 give (4,
      // 5, 6) and (4, 6, 7). Corners are not shared between faces, so base is simply the vertex
      // count before this face.
      for (uint32_t i = 1; i + 1 < corners.size(); ++i) m->indices.insert(m->indices.end(), {base, base + i, base + i + 1});
    }
  }
  if (m->indices.empty()) {
    if (error) *error = "no triangles";
    return nullptr;
  }
  m->RecalculateBounds();
  return m;
}

}  // namespace sc
