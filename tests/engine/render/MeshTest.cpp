/*
 * Checks mesh generation and OBJ text parsing by inspecting the vertex and index arrays that come
 * back. The built-in shapes run through one table: the first test checks each row's bounds,
 * winding and normals, the second joins positions into an edge map to look for gaps. A third test
 * covers name lookup and its warning, and the last two feed short OBJ strings to the parser, good
 * ones first and then broken ones with the error text they must give.
 */
#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "engine/core/Log.h"
#include "engine/render/Mesh.h"

namespace sc::test {

// One row per built-in shape. The bounds are the exact box the vertices must fill, and closed
// decides whether the row also goes through the edge matching test.
struct PrimitiveCase {
  const char* name;
  Vec3 min, max;
  bool closed;
};

const PrimitiveCase kPrimitives[] = {
    {"box", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
    {"sphere", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
    {"capsule", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, true},
    {"cylinder", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, true},
    {"cone", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
    {"torus", {-0.65f, -0.15f, -0.65f}, {0.65f, 0.15f, 0.65f}, true},
    {"plane", {-5, 0, -5}, {5, 0, 5}, false},
    {"quad", {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, false},
};

// Positions rounded so seam duplicates compare equal.
std::tuple<int, int, int> Key(const Vec3& p) { return {int(std::lround(p.x * 1e4)), int(std::lround(p.y * 1e4)), int(std::lround(p.z * 1e4))}; }

TEST(PrimitiveMesh, EveryPrimitiveHasBoundsOutwardWindingAndUnitNormals) {
  for (const auto& c : kPrimitives) {
    SCOPED_TRACE(c.name);
    Mesh* m = Mesh::Primitive(c.name);
    ASSERT_NE(m, nullptr);
    ASSERT_FALSE(m->indices.empty());
    // Indices are read three at a time below, so a leftover one or two would run past the end.
    ASSERT_EQ(m->indices.size() % 3, 0u);
    for (int a = 0; a < 3; ++a) {
      EXPECT_NEAR(m->boundsMin[a], c.min[a], 1e-3f);
      EXPECT_NEAR(m->boundsMax[a], c.max[a], 1e-3f);
    }
    for (auto& v : m->vertices) EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
    int inward = 0;
    for (size_t i = 0; i < m->indices.size(); i += 3) {
      uint32_t ia = m->indices[i], ib = m->indices[i + 1], ic = m->indices[i + 2];
      // An assertion that stops the test, because the next line indexes the vertices with these
      // values.
      ASSERT_LT(std::max({ia, ib, ic}), m->vertices.size());
      const auto &a = m->vertices[ia], &b = m->vertices[ib], &cc = m->vertices[ic];
      // The cross product's direction gives the winding, and its length is twice the triangle's
      // area, so zero means the corners lie on one line.
      Vec3 face = glm::cross(b.position - a.position, cc.position - a.position);
      ASSERT_GT(glm::length(face), 0.0f) << "degenerate triangle " << i / 3;
      // The sum of the three corner normals stands for the outward side. A triangle whose face
      // vector points away from it, or at right angles to it, counts as inward.
      if (glm::dot(face, a.normal + b.normal + cc.normal) <= 0) ++inward;
    }
    EXPECT_EQ(inward, 0) << "triangles wound against their normals (culled from outside)";
  }
}

TEST(PrimitiveMesh, SolidPrimitivesAreWatertight) {
  for (const auto& c : kPrimitives) {
    // An open sheet such as the plane has border edges with one triangle only, so it would fail by
    // design.
    if (!c.closed) continue;
    SCOPED_TRACE(c.name);
    Mesh* m = Mesh::Primitive(c.name);
    // Every directed edge must be matched by the reverse edge of a neighbour exactly once.
    std::map<std::pair<std::tuple<int, int, int>, std::tuple<int, int, int>>, int> edges;
    for (size_t i = 0; i < m->indices.size(); i += 3)
      for (int k = 0; k < 3; ++k) {
        // Edges are keyed by position, not by index, since vertices doubled along a seam have
        // different indices. A coordinate of 0.5 becomes 5000, so differences well below 0.0001
        // mostly vanish.
        auto a = Key(m->vertices[m->indices[i + size_t(k)]].position);
        auto b = Key(m->vertices[m->indices[i + size_t((k + 1) % 3)]].position);
        ++edges[{a, b}];
      }
    int open = 0;
    for (auto& [e, n] : edges) {
      auto rev = edges.find({e.second, e.first});
      // A directed edge seen twice means two neighbours wind in opposite ways or overlap, and a
      // missing reverse means a hole.
      if (n != 1 || rev == edges.end() || rev->second != 1) ++open;
    }
    EXPECT_EQ(open, 0);
  }
}

TEST(PrimitiveMesh, UnknownNamesWarnOnceAndResolveToNothing) {
  LogCapture log;
  EXPECT_EQ(Mesh::Primitive("dodecahedron"), nullptr);
  EXPECT_EQ(Mesh::Find("dodecahedron"), nullptr);
  EXPECT_EQ(Mesh::Find("dodecahedron"), nullptr);
  // Three lookups through two functions share one warning, so the count is 1 and not 3.
  EXPECT_EQ(log.Count("'dodecahedron'"), 1);
  EXPECT_EQ(Mesh::Find("sphere"), Mesh::Primitive("sphere"));
}

TEST(ObjMesh, ParsesPolygonsIndicesAndMissingNormals) {
  // A unit square as one quad (fanned into two triangles) using negative indices.
  auto m = Mesh::ParseObj(
      "# square\n"
      "v 0 0 0\nv 0 1 0\nv 1 1 0\nv 1 0 0\n"
      "vt 0 0\nvt 0 1\nvt 1 1\nvt 1 0\n"
      "f -4/-4 -3/-3 -2/-2 -1/-1\n");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->indices.size(), 6u);
  // The two triangles share the quad's corners: six indices, but still four vertices.
  EXPECT_EQ(m->vertices.size(), 4u);
  // No normals in the file: the face normal, cross(b - a, c - a) = -Z here.
  for (auto& v : m->vertices) EXPECT_NEAR(v.normal.z, -1.0f, 1e-5f);
  // OBJ v runs up; ours runs down from the top of the image.
  EXPECT_FLOAT_EQ(m->vertices[1].uv.y, 0.0f);
  EXPECT_EQ(m->boundsMax, Vec3(1, 1, 0));

  // The given normal has length 2, so a z of 1 shows that it was normalised.
  auto withNormals = Mesh::ParseObj("v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 2\nf 1//1 2//1 3//1\n");
  ASSERT_NE(withNormals, nullptr);
  EXPECT_NEAR(withNormals->vertices[0].normal.z, 1.0f, 1e-5f);
}

TEST(ObjMesh, BrokenFilesAreRefusedWithAReason) {
  struct Case {
    const char* text;
    const char* reason;
  } cases[] = {
      {"v 0 0 0\nv 1 0 0\nf 1 2 7\n", "missing vertex"},
      {"v 0 0 0\nv 1 0 0\nf 1 2\n", "fewer than three"},
      {"v 0 0\n", "bad vertex"},
      {"# nothing\n", "no triangles"},
  };
  for (auto& c : cases) {
    std::string err;
    EXPECT_EQ(Mesh::ParseObj(c.text, &err), nullptr) << c.text;
    EXPECT_NE(err.find(c.reason), std::string::npos) << err;
  }
}

}  // namespace sc::test
