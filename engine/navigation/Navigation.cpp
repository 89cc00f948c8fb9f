// The navigation mesh (Recast bake, Detour queries) and the agents' crowd (DetourCrowd), moved
// once per frame by the navigation system after the behaviours' Update.
#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

#include "engine/core/EngineSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/Resources.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace sc {

// Registers the authored members alone. Runtime state such as destination_, arrived_ and
// crowdIndex_ is left out, since it has meaning only against the crowd that is live now.
SC_REGISTER(NavMeshAgent, Behaviour) {
  t.Field("speed", &NavMeshAgent::speed);
  t.Field("acceleration", &NavMeshAgent::acceleration);
  t.Field("angularSpeed", &NavMeshAgent::angularSpeed);
  t.Field("stoppingDistance", &NavMeshAgent::stoppingDistance);
  t.Field("radius", &NavMeshAgent::radius);
  t.Field("height", &NavMeshAgent::height);
  t.Field("updatePosition", &NavMeshAgent::updatePosition);
  t.Field("updateRotation", &NavMeshAgent::updateRotation);
}

// The voxel height is not among the authored values: a surface has no such member, so its bakes
// use the default cellHeight of NavMeshBuildSettings.
SC_REGISTER(NavMeshSurface, Behaviour) {
  t.Field("layerMask", &NavMeshSurface::layerMask);
  t.Field("agentRadius", &NavMeshSurface::agentRadius);
  t.Field("agentHeight", &NavMeshSurface::agentHeight);
  t.Field("maxSlope", &NavMeshSurface::maxSlope);
  t.Field("stepHeight", &NavMeshSurface::stepHeight);
  t.Field("cellSize", &NavMeshSurface::cellSize);
  t.Field("bakeOnStart", &NavMeshSurface::bakeOnStart);
  t.Field("useBaked", &NavMeshSurface::useBaked);
}

namespace {

// A large finite number, so std::isinf is false for it. Callers should compare against a distance,
// as Update does with stoppingDistance.
constexpr float kInfinity = 1e30f;
// BuildTile sets this bit on walkable polygons and InstallTile makes the filter require it. A
// polygon whose flags are 0 fails the filter and is not found by any query here.
constexpr unsigned short kWalkFlag = 1;

// The one mesh with everything that points into it. The crowd and the query hold pointers to the
// mesh, so the three are replaced together. The agents are borrowed pointers: OnEnable adds one
// and OnDisable takes it out.
struct NavState {
  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  dtCrowd* crowd = nullptr;
  // Number of agents the crowd was made for. Detour fixes it at init, so Update makes a new crowd
  // when the list outgrows it.
  int crowdCapacity = 0;
  // Used by NearestPoly and findPath. The crowd steers with filters of its own, which this one
  // does not affect.
  dtQueryFilter filter;
  NavMeshBuildSettings settings;
  // Goes up on each install and on each Clear, so an id kept by a surface matches only while the
  // mesh it made is still current. After a successful bake it is at least 1, which leaves 0 free
  // to mean none.
  int bakeId = 0;
  // Unordered. For each listed agent, agents[a->slot_] == a, which lets OnDisable remove it
  // without a search.
  std::vector<NavMeshAgent*> agents;
  // Counts crowd updates to choose whose turn it is in FillParams. Wrapping is harmless, as the
  // range of unsigned is a multiple of kVisibilityEvery.
  unsigned frame = 0;

  ~NavState() { Free(); }
  // Separate from Free so that RebuildCrowd can change the crowd and keep the mesh. It leaves the
  // agents' crowdIndex_ alone; callers reset those with Forget first.
  void FreeCrowd() {
    if (crowd) dtFreeCrowd(crowd);
    crowd = nullptr;
  }
  // Users go before what they use: crowd, then query, then mesh. Pointers are set to null, so a
  // second call does nothing.
  void Free() {
    FreeCrowd();
    if (query) dtFreeNavMeshQuery(query);
    if (mesh) dtFreeNavMesh(mesh);
    query = nullptr;
    mesh = nullptr;
  }
};

// Made on first use, so an agent or surface can reach it whatever the order in which static
// objects are set up.
NavState& S() {
  static NavState s;
  return s;
}

void ToDt(const Vec3& v, float* o) {
  o[0] = v.x;
  o[1] = v.y;
  o[2] = v.z;
}
Vec3 FromDt(const float* f) { return Vec3(f[0], f[1], f[2]); }

// Searches a box around p; the extents are half sizes, so Vec3(1, 2, 1) covers 2 x 4 x 2 metres.
// `nearest` is written only on success.
bool NearestPoly(const Vec3& p, const Vec3& extents, dtPolyRef& ref, Vec3& nearest) {
  NavState& s = S();
  ref = 0;
  if (!s.query) return false;
  float c[3], e[3], n[3];
  ToDt(p, c);
  ToDt(extents, e);
  // Detour reports success even when the box holds no polygon and leaves the reference 0, so both
  // have to be tested.
  if (dtStatusFailed(s.query->findNearestPoly(c, e, &s.filter, &ref, n)) || !ref) return false;
  nearest = FromDt(n);
  return true;
}

// Half sizes of the search box for placing an agent. With radius 0.5 and height 2 it reaches 1 m
// sideways and 2 m up and down. The lower limits keep the box from collapsing when an authored
// size is zero or negative.
Vec3 AgentExtents(const NavMeshAgent* a) {
  float r = std::max(a->radius, 0.1f);
  return Vec3(r * 2, std::max(a->height, 0.5f), r * 2);
}

// A disabled or kinematic body counts as none, and the agent then sets the height too.
bool HasDynamicBody(const NavMeshAgent* a) {
  auto* rb = a->GetComponent<Rigidbody>();
  return rb && rb->isActiveAndEnabled() && !rb->isKinematic;
}

// The crowd looks for a straighter path along the corridor (a ray cast over the next corners)
// each update; an agent does it every kVisibilityEvery-th frame, the agents taking turns, which
// keeps the paths as straight at a quarter of the cost.
constexpr unsigned kVisibilityEvery = 4;

// Turns the authored values into crowd parameters. Update calls it each frame, so changes to
// speed, radius or isStopped take effect at the next crowd update. Negative values are raised to
// zero or to a small minimum.
void FillParams(const NavMeshAgent* a, dtCrowdAgentParams& p, bool optimizeVisibility = true) {
  std::memset(&p, 0, sizeof(p));
  p.radius = std::max(a->radius, 0.05f);
  p.height = std::max(a->height, 0.1f);
  p.maxAcceleration = std::max(a->acceleration, 0.0f);
  // Stopping only takes the speed away. The target and the corridor stay in the crowd, so the
  // agent walks on along the same path when it is released.
  p.maxSpeed = a->isStopped() ? 0.0f : std::max(a->speed, 0.0f);
  // Both ranges grow with the agent: a radius of 0.5 looks for neighbours within 6 m and
  // straightens its path over up to 15 m.
  p.collisionQueryRange = p.radius * 12;
  p.pathOptimizationRange = p.radius * 30;
  p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_OBSTACLE_AVOIDANCE |
                  DT_CROWD_SEPARATION | (optimizeVisibility ? DT_CROWD_OPTIMIZE_VIS : 0);
  // Index of the avoidance settings that RebuildCrowd tunes; the two must name the same entry.
  p.obstacleAvoidanceType = 0;
  p.separationWeight = 2;
}

}  // namespace

// Agent bookkeeping shared by the mesh, the agents and the system.
struct NavAgentAccess {
  static bool RequestTarget(NavMeshAgent* a);

// Adds the agent to the crowd at the mesh point nearest its object, and returns true at once if it
// is already there. Failure is not final: Update tries again each frame, so an agent enabled
// before the mesh exists or away from it joins later.
static bool PlaceAgent(NavMeshAgent* a) {
  NavState& s = S();
  if (!s.crowd || a->crowdIndex_ >= 0) return a->crowdIndex_ >= 0;
  dtPolyRef ref;
  Vec3 at;
  if (!NearestPoly(a->transform()->position(), AgentExtents(a), ref, at)) return false;
  dtCrowdAgentParams p;
  FillParams(a, p);
  float pos[3];
  ToDt(at, pos);
  int idx = s.crowd->addAgent(pos, &p);
  // More agents can be enabled between two updates than the crowd has room for. They stay in the
  // list without an index, and the next Update sees the list exceed the capacity and rebuilds.
  if (idx < 0) {
    Log::Warning(Str("NavMeshAgent on '", a->gameObject()->name(), "': the crowd is full"));
    return false;
  }
  a->crowdIndex_ = idx;
  a->arrived_ = false;
  // A destination set before the agent had a place, or kept across a rebuild, is asked for now.
  // This needs crowdIndex_, so it comes after the assignment.
  if (a->hasDestination_) RequestTarget(a);
  return true;
}

// Takes the agent out of a crowd that lives on. When the whole crowd is about to be freed, Forget
// is enough.
static void UnplaceAgent(NavMeshAgent* a) {
  NavState& s = S();
  if (s.crowd && a->crowdIndex_ >= 0) s.crowd->removeAgent(a->crowdIndex_);
  a->crowdIndex_ = -1;
}

static bool RequestTargetImpl(NavMeshAgent* a) {
  NavState& s = S();
  if (!s.crowd || a->crowdIndex_ < 0) return false;
  dtPolyRef ref;
  Vec3 at;
  // The destination gets a box twice as large in each direction as the one used for placing, 2 m
  // sideways and 4 m up and down for the default agent, so a target somewhat off the mesh still
  // works.
  if (!NearestPoly(a->destination_, AgentExtents(a) * 2.0f, ref, at)) return false;
  float pos[3];
  ToDt(at, pos);
  // Cleared only once a target point is found. hasPath and Update then treat the agent as
  // travelling again.
  a->arrived_ = false;
  return s.crowd->requestMoveTarget(a->crowdIndex_, ref, pos);
}

// Puts a placed agent at the mesh point nearest `p`; false when the point is off the mesh.
static bool Relocate(NavMeshAgent* a, const Vec3& p, float reach) {
  NavState& s = S();
  dtPolyRef ref;
  Vec3 at;
  Vec3 ext = AgentExtents(a);
  // `reach` widens the box sideways only. The height stays that of the agent, which makes it less
  // likely to land on another floor.
  ext.x = ext.z = std::max(ext.x, reach);
  if (!NearestPoly(p, ext, ref, at)) return false;
  dtCrowdAgent* ag = s.crowd->getEditableAgent(a->crowdIndex_);
  ToDt(at, ag->npos);
  // The corridor is the list of polygons the agent walks through. It has to begin at the polygon
  // under the new position, or the next update would steer from the old place.
  ag->corridor.reset(ref, ag->npos);
  ag->boundary.reset();
  ag->partial = false;
  ag->topologyOptTime = 0;
  ag->targetReplanTime = 0;
  // Neighbours and corners were found around the old position and would push or steer the agent
  // wrongly until they are found again. With the velocities below also zero, the agent sets off
  // from rest.
  ag->nneis = 0;
  ag->ncorners = 0;
  dtVset(ag->dvel, 0, 0, 0);
  dtVset(ag->nvel, 0, 0, 0);
  dtVset(ag->vel, 0, 0, 0);
  ag->state = DT_CROWDAGENT_STATE_WALKING;
  // Resetting the corridor dropped the route, so the target is asked for again. An agent that had
  // arrived is left standing; Update decides whether it was moved far enough to walk back.
  if (a->hasDestination_ && !a->arrived_) RequestTarget(a);
  return true;
}

// Makes a crowd for the current mesh and list of agents. It runs after a mesh is installed and
// when the list outgrows the crowd. Agents come back at their objects' positions with their
// destinations, but lose their velocity.
static void RebuildCrowd() {
  NavState& s = S();
  for (NavMeshAgent* a : s.agents) Forget(a);
  s.FreeCrowd();
  if (!s.mesh) return;
  float maxR = s.settings.agentRadius;
  for (NavMeshAgent* a : s.agents) maxR = std::max(maxR, a->radius);
  // Room for twice the present agents and at least 256, so that growth seldom forces a rebuild:
  // the 257th agent leads to a crowd of 514.
  s.crowdCapacity = std::max<int>(256, int(s.agents.size()) * 2);
  s.crowd = dtAllocCrowd();
  // The crowd's neighbour grid has cells of three times the radius given here. Twice the
  // largest radius gives 3 m cells for the usual agents: a neighbour query (6 m around an agent)
  // visits a quarter of the cells, and a dense wave finds each agent in one or two cells instead
  // of up to four, which the query has to weed out. The neighbours found are the same while
  // fewer than 32 agents stand around one (the query's cap); a recovering agent searches the
  // mesh twice as far around it.
  if (!s.crowd->init(s.crowdCapacity, 2 * std::max(maxR, 0.1f), s.mesh)) {
    Log::Error("NavMesh: the agent crowd could not be made");
    s.FreeCrowd();
    return;
  }
  // Starts from the values that init filled in and changes a few. It has to follow init, which
  // sets them anew. Few directions and a single refinement pass keep the velocity sampling cheap
  // for each agent.
  dtObstacleAvoidanceParams oa;
  std::memcpy(&oa, s.crowd->getObstacleAvoidanceParams(0), sizeof(oa));
  oa.velBias = 0.5f;
  oa.adaptiveDivs = 5;
  oa.adaptiveRings = 2;
  oa.adaptiveDepth = 1;
  s.crowd->setObstacleAvoidanceParams(0, &oa);
  for (NavMeshAgent* a : s.agents)
    if (a->isActiveAndEnabled()) PlaceAgent(a);
}

// Length of the way left. The crowd knows just the next few corners, so the rest is taken as a
// straight line to the target and the result can be too short on a winding path. Corners 3 m and
// then 4 m apart with the target 10 m past the last give 17.
static float CornerPathLength(const NavMeshAgent* a) {
  NavState& s = S();
  const dtCrowdAgent* ag = s.crowd->getAgent(a->crowdIndex_);
  if (!ag || !ag->active) return kInfinity;
  if (ag->targetState == DT_CROWDAGENT_TARGET_NONE) return 0;
  Vec3 p = FromDt(ag->npos);
  float d = 0;
  for (int i = 0; i < ag->ncorners; ++i) {
    Vec3 c = FromDt(&ag->cornerVerts[i * 3]);
    d += glm::length(c - p);
    p = c;
  }
  // The end flag on the last corner means the corners already lead to the end of the path, and
  // nothing is added for the rest.
  bool reachesEnd = ag->ncorners > 0 && (ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END);
  if (!reachesEnd) d += glm::length(FromDt(ag->targetPos) - p);
  return d;
}

  // Drops the index without touching the crowd. Call it before the crowd is freed, so that no
  // agent keeps an index into the next one.
  static void Forget(NavMeshAgent* a) { a->crowdIndex_ = -1; }
};
bool NavAgentAccess::RequestTarget(NavMeshAgent* a) { return RequestTargetImpl(a); }
using NA = NavAgentAccess;

// ---- NavMesh ---------------------------------------------------------------------------------

namespace {

// Triangles of the static solid colliders of `layerMask` in the current world, in Detour's
// float layout.
struct NavSource {
  std::vector<float> verts;
  std::vector<int> tris;
};

// SourceKey, WriteBaked and Bake all gather through here, so a key describes exactly the triangles
// a bake would use. Without a world the result is empty.
NavSource CollectSource(int layerMask) {
  NavSource src;
  World* w = World::CurrentOrNull();
  if (!w) return src;
  std::vector<Vec3> verts;
  for (Collider* c : w->FindObjectsOfType<Collider>()) {
    // A collider attached to any Rigidbody is left out, kinematic ones too, since it may move
    // after the bake.
    if (!c->isActiveAndEnabled() || c->isTrigger || c->attachedRigidbody()) continue;
    // The unsigned cast keeps the shift well defined for the mask ~0, which is negative as an int.
    if (!((uint32_t(layerMask) >> (c->gameObject()->layer() & 31)) & 1u)) continue;
    c->AppendWorldTriangles(verts, src.tris);
  }
  src.verts.resize(verts.size() * 3);
  for (size_t i = 0; i < verts.size(); ++i) ToDt(verts[i], &src.verts[i * 3]);
  return src;
}

// Bumped whenever the bake or the file layout changes, so older files read as stale.
constexpr uint64_t kBakeFormat = 1;

// Running hash over raw bytes, in order. Changing either constant changes the keys, and files
// baked earlier would no longer match.
struct Fnv {
  uint64_t h = 1469598103934665603ull;
  void Add(const void* p, size_t n) {
    auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  // Hashes the object's memory, so use it only with types that have no padding, such as the
  // numbers in KeyOf.
  template <class T>
  void Add(const T& v) {
    Add(&v, sizeof(v));
  }
};

// Hashes what the bake reads. A new build setting has to be added here as well, or a file baked
// with another value of it would pass as current. The order of the triangles counts too.
uint64_t KeyOf(const NavSource& src, const NavMeshBuildSettings& st) {
  if (src.tris.empty()) return 0;
  Fnv f;
  f.Add(kBakeFormat);
  f.Add(st.agentRadius);
  f.Add(st.agentHeight);
  f.Add(st.maxSlope);
  f.Add(st.stepHeight);
  f.Add(st.cellSize);
  f.Add(st.cellHeight);
  f.Add(src.verts.data(), src.verts.size() * sizeof(float));
  f.Add(src.tris.data(), src.tris.size() * sizeof(int));
  // 0 means that there is no source, so a hash that happens to be 0 is moved to 1.
  return f.h ? f.h : 1;
}

// Recast bake of `src` into Detour tile data (allocated with dtAlloc). False with a log line
// when it fails or nothing is walkable.
bool BuildTile(const NavSource& src, const NavMeshBuildSettings& st, unsigned char*& data, int& dataSize, int& polyCount) {
  const float* fv = src.verts.data();
  int nv = int(src.verts.size() / 3), nt = int(src.tris.size() / 3);
  rcConfig cfg;
  std::memset(&cfg, 0, sizeof(cfg));
  cfg.cs = std::max(st.cellSize, 0.02f);
  cfg.ch = std::max(st.cellHeight, 0.02f);
  rcCalcBounds(fv, nv, cfg.bmin, cfg.bmax);
  // Very large worlds (a stray scale in a map, say) get coarser cells rather than a bake of
  // seconds: a level is a few hundred cells across, a million cells is far beyond any.
  for (;;) {
    // At 0.2 m a world of 300 x 300 m has 1500 x 1500 cells, which is over the limit. One step
    // raises the cells to 0.3 m and gives 1000 x 1000, which fits.
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    if (long(cfg.width) * long(cfg.height) <= 1024L * 1024L) break;
    cfg.cs *= 1.5f;
  }
  if (cfg.cs > st.cellSize * 1.01f) Log::Warning(Str("NavMesh.Bake: the world is large; cell size raised to ", cfg.cs));
  cfg.walkableSlopeAngle = st.maxSlope;
  // Recast counts in voxels. Height and radius round up and the climb rounds down, so the mesh
  // does not promise more room than there is. The defaults give 20 voxels of height, 4 of climb
  // and a radius of 3 cells, which is 0.6 m for an agent of 0.5. They come after the loop because
  // it may raise cs.
  cfg.walkableHeight = int(std::ceil(st.agentHeight / cfg.ch));
  cfg.walkableClimb = int(std::floor(st.stepHeight / cfg.ch));
  cfg.walkableRadius = int(std::ceil(st.agentRadius / cfg.cs));
  cfg.maxEdgeLen = int(12 / cfg.cs);
  cfg.maxSimplificationError = 1.3f;
  // Region areas are counted in cells. With 0.2 m cells, separate patches under 64 cells (2.56
  // square metres) are dropped, and regions under 400 cells (16 square metres) are merged into
  // neighbours where possible.
  cfg.minRegionArea = 8 * 8;
  cfg.mergeRegionArea = 20 * 20;
  cfg.maxVertsPerPoly = 6;
  cfg.detailSampleDist = cfg.cs * 6;
  cfg.detailSampleMaxError = cfg.ch;

  rcContext ctx(false);
  // Holds the intermediate Recast results and frees them on each return below, early or not.
  struct Owned {
    rcHeightfield* hf = rcAllocHeightfield();
    rcCompactHeightfield* chf = rcAllocCompactHeightfield();
    rcContourSet* cset = rcAllocContourSet();
    rcPolyMesh* pmesh = rcAllocPolyMesh();
    rcPolyMeshDetail* dmesh = rcAllocPolyMeshDetail();
    ~Owned() {
      rcFreeHeightField(hf);
      rcFreeCompactHeightfield(chf);
      rcFreeContourSet(cset);
      rcFreePolyMesh(pmesh);
      rcFreePolyMeshDetail(dmesh);
    }
  } o;
  // Starts as 0, Recast's unwalkable area. The marking step writes only the triangles that are
  // flat enough, so the steep ones keep this value.
  std::vector<unsigned char> areas(size_t(nt), 0);
  auto fail = [](const char* step) {
    Log::Error(Str("NavMesh.Bake: ", step, " failed; no navigation mesh"));
    return false;
  };
  if (!rcCreateHeightfield(&ctx, *o.hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) return fail("heightfield");
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, fv, nv, src.tris.data(), nt, areas.data());
  if (!rcRasterizeTriangles(&ctx, fv, nv, src.tris.data(), areas.data(), nt, *o.hf, cfg.walkableClimb))
    return fail("rasterising");
  // The filters run in this order: low steps are made walkable first, then ledges and places with
  // too little headroom are taken out. Ledges come second so that they can undo what the first
  // filter allowed.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *o.hf);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *o.hf);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *o.hf);
  if (!rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *o.hf, *o.chf)) return fail("compaction");
  // Pulls the walkable area back from walls and edges by the agent's radius, so its centre can
  // follow the border of the mesh. It must come before the distance field and the regions, which
  // are built from what is left.
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *o.chf)) return fail("erosion");
  if (!rcBuildDistanceField(&ctx, *o.chf)) return fail("distance field");
  // The border size is 0 because the world is one tile with no neighbours to join.
  if (!rcBuildRegions(&ctx, *o.chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) return fail("regions");
  if (!rcBuildContours(&ctx, *o.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *o.cset)) return fail("contours");
  if (!rcBuildPolyMesh(&ctx, *o.cset, cfg.maxVertsPerPoly, *o.pmesh)) return fail("polygons");
  if (!rcBuildPolyMeshDetail(&ctx, *o.pmesh, *o.chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *o.dmesh))
    return fail("detail mesh");
  if (o.pmesh->npolys == 0) {
    Log::Warning("NavMesh.Bake: nothing is walkable; no navigation mesh");
    return false;
  }
  // Recast leaves the flags to the caller. Without this step the polygons would fail the filter
  // and no query would find them.
  for (int i = 0; i < o.pmesh->npolys; ++i) o.pmesh->flags[i] = o.pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;

  dtNavMeshCreateParams params;
  std::memset(&params, 0, sizeof(params));
  params.verts = o.pmesh->verts;
  params.vertCount = o.pmesh->nverts;
  params.polys = o.pmesh->polys;
  params.polyAreas = o.pmesh->areas;
  params.polyFlags = o.pmesh->flags;
  params.polyCount = o.pmesh->npolys;
  params.nvp = o.pmesh->nvp;
  params.detailMeshes = o.dmesh->meshes;
  params.detailVerts = o.dmesh->verts;
  params.detailVertsCount = o.dmesh->nverts;
  params.detailTris = o.dmesh->tris;
  params.detailTriCount = o.dmesh->ntris;
  // World units here, unlike the voxel counts in cfg.
  params.walkableHeight = st.agentHeight;
  params.walkableRadius = st.agentRadius;
  params.walkableClimb = st.stepHeight;
  rcVcopy(params.bmin, o.pmesh->bmin);
  rcVcopy(params.bmax, o.pmesh->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  data = nullptr;
  dataSize = 0;
  if (!dtCreateNavMeshData(&params, &data, &dataSize)) return fail("mesh data");
  polyCount = o.pmesh->npolys;
  return true;
}

// Makes Detour tile data (owned from now on) the world's mesh and puts every agent on it.
bool InstallTile(unsigned char* data, int dataSize, const NavMeshBuildSettings& st) {
  NavState& s = S();
  dtNavMesh* mesh = dtAllocNavMesh();
  // With this flag the mesh frees the data when it is destroyed, so the failure branch of the
  // query below frees only the mesh.
  if (!mesh || dtStatusFailed(mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
    dtFree(data);
    dtFreeNavMesh(mesh);
    Log::Error("NavMesh: the mesh data is not valid; no navigation mesh");
    return false;
  }
  dtNavMeshQuery* query = dtAllocNavMeshQuery();
  if (dtStatusFailed(query->init(mesh, 4096))) {
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
    Log::Error("NavMesh: query init failed; no navigation mesh");
    return false;
  }
  // Swap in the new mesh; agents are put back on it.
  for (NavMeshAgent* a : s.agents) NA::Forget(a);
  s.Free();
  s.mesh = mesh;
  s.query = query;
  // Set before RebuildCrowd, which reads the agent radius from it.
  s.settings = st;
  s.filter.setIncludeFlags(kWalkFlag);
  s.filter.setExcludeFlags(0);
  ++s.bakeId;
  NA::RebuildCrowd();
  return true;
}

// Baked file: magic, format, source key, data size, then the Detour tile data.
constexpr char kBakedMagic[8] = {'S', 'C', 'N', 'A', 'V', 'M', 'S', 'H'};
// Written and read as raw memory: four fields of 8 bytes, 32 in all, without padding. A change to
// it needs a new kBakeFormat.
struct BakedHeader {
  char magic[8];
  uint64_t format;
  uint64_t key;
  uint64_t size;
};

// Accepts a header only with the right magic and format. The size limit keeps the later casts to
// int in range.
bool ReadBakedHeader(std::ifstream& in, BakedHeader& h) {
  if (!in.read(reinterpret_cast<char*>(&h), sizeof(h))) return false;
  return std::memcmp(h.magic, kBakedMagic, sizeof(kBakedMagic)) == 0 && h.format == kBakeFormat && h.size > 0 &&
         h.size < (uint64_t(1) << 31);
}

}  // namespace

bool NavMesh::Bake(const NavMeshBuildSettings& st, int layerMask) {
  NavSource src = CollectSource(layerMask);
  if (src.tris.empty()) {
    Log::Warning("NavMesh.Bake: no static solid colliders on the chosen layers; no navigation mesh");
    // With nothing to walk on, the old mesh goes too, so agents do not keep walking on geometry
    // that is no longer there.
    Clear();
    return false;
  }
  unsigned char* data = nullptr;
  int size = 0, polys = 0;
  if (!BuildTile(src, st, data, size, polys)) {
    Clear();
    return false;
  }
  if (!InstallTile(data, size, st)) return false;
  Log::Info(Str("NavMesh: baked ", polys, " polygons from ", src.tris.size() / 3, " triangles"));
  return true;
}

uint64_t NavMesh::SourceKey(const NavMeshBuildSettings& settings, int layerMask) {
  return KeyOf(CollectSource(layerMask), settings);
}

// Bakes into a file and leaves the current mesh and the agents as they are.
bool NavMesh::WriteBaked(const std::filesystem::path& file, const NavMeshBuildSettings& st, int layerMask) {
  NavSource src = CollectSource(layerMask);
  const uint64_t key = KeyOf(src, st);
  if (!key) {
    Log::Warning(Str("NavMesh: nothing to bake for ", file.string()));
    return false;
  }
  unsigned char* data = nullptr;
  int size = 0, polys = 0;
  if (!BuildTile(src, st, data, size, polys)) return false;
  std::error_code ec;
  // The error is not looked at here: if the folder is missing, the stream fails to open and `ok`
  // stays false.
  std::filesystem::create_directories(file.parent_path(), ec);
  // Written aside, then renamed, so a reader never sees half a file.
  const std::filesystem::path tmp = file.string() + ".part";
  bool ok = false;
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    BakedHeader h{};
    std::memcpy(h.magic, kBakedMagic, sizeof(kBakedMagic));
    h.format = kBakeFormat;
    h.key = key;
    h.size = uint64_t(size);
    out.write(reinterpret_cast<const char*>(&h), sizeof(h));
    out.write(reinterpret_cast<const char*>(data), size);
    ok = bool(out);
  }
  dtFree(data);
  if (ok) std::filesystem::rename(tmp, file, ec);
  if (!ok || ec) {
    std::filesystem::remove(tmp, ec);
    Log::Error(Str("NavMesh: cannot write ", file.string()));
    return false;
  }
  return true;
}

// Reads just the header, so a surface can look through many files without loading their meshes.
uint64_t NavMesh::BakedKey(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  BakedHeader h{};
  return in && ReadBakedHeader(in, h) ? h.key : 0;
}

bool NavMesh::LoadBaked(const std::filesystem::path& file, const NavMeshBuildSettings& st, uint64_t expectedKey) {
  std::ifstream in(file, std::ios::binary);
  BakedHeader h{};
  if (!in || !ReadBakedHeader(in, h)) {
    Log::Warning(Str("NavMesh: ", file.string(), " is not a baked navigation mesh"));
    return false;
  }
  // A different key is an ordinary miss, not damage, and is not logged.
  if (expectedKey && h.key != expectedKey) return false;
  // Allocated with dtAlloc because the mesh later releases it with dtFree.
  auto* data = static_cast<unsigned char*>(dtAlloc(int(h.size), DT_ALLOC_PERM));
  if (!data) return false;
  if (!in.read(reinterpret_cast<char*>(data), std::streamsize(h.size))) {
    dtFree(data);
    Log::Warning(Str("NavMesh: ", file.string(), " is cut short"));
    return false;
  }
  return InstallTile(data, int(h.size), st);
}

// Also moves bakeId on, so the surface that made the mesh does not clear again when it is
// destroyed.
void NavMesh::Clear() {
  NavState& s = S();
  for (NavMeshAgent* a : s.agents) NA::Forget(a);
  s.Free();
  ++s.bakeId;
}

bool NavMesh::IsBuilt() { return S().mesh != nullptr; }

bool NavMesh::SamplePosition(const Vec3& source, NavMeshHit& hit, float maxDistance) {
  hit = NavMeshHit{};
  // Written this way round so that NaN is refused as well as zero and negative distances.
  if (!(maxDistance > 0)) return false;
  dtPolyRef ref;
  Vec3 at;
  float e = std::min(maxDistance, 1e4f);
  if (!NearestPoly(source, Vec3(e), ref, at)) return false;
  float d = glm::length(at - source);
  // The search covers a box, whose corners lie further away than its sides: for a distance of 1
  // they are about 1.73 off. This keeps the result within the true distance.
  if (d > maxDistance) return false;
  hit.position = at;
  hit.distance = d;
  hit.hit = true;
  return true;
}

bool NavMesh::CalculatePath(const Vec3& from, const Vec3& to, NavMeshPath& path) {
  path = NavMeshPath{};
  NavState& s = S();
  if (!s.query) return false;
  dtPolyRef a, b;
  Vec3 pa, pb;
  // Either end may be up to 2 m sideways and 4 m in height from the mesh.
  Vec3 ext(2, 4, 2);
  if (!NearestPoly(from, ext, a, pa) || !NearestPoly(to, ext, b, pb)) return false;
  float fa[3], fb[3];
  ToDt(pa, fa);
  ToDt(pb, fb);
  std::vector<dtPolyRef> polys(512);
  int n = 0;
  dtStatus st = s.query->findPath(a, b, fa, fb, &s.filter, polys.data(), &n, int(polys.size()));
  if (dtStatusFailed(st) || n == 0) return false;
  float end[3];
  dtVcopy(end, fb);
  // When the goal cannot be reached, findPath ends at the polygon closest to it. The end is then
  // moved onto that polygon, so the corners stop on the mesh.
  if (polys[size_t(n - 1)] != b) s.query->closestPointOnPoly(polys[size_t(n - 1)], fb, end, nullptr);
  std::vector<float> corners(256 * 3);
  int nc = 0;
  s.query->findStraightPath(fa, end, polys.data(), n, corners.data(), nullptr, nullptr, &nc, 256);
  for (int i = 0; i < nc; ++i) path.corners.push_back(FromDt(&corners[size_t(i) * 3]));
  // Both tests are needed: the polygon list may be cut at 512 entries before it reaches b, and
  // Detour flags a search that ended short of the goal.
  path.complete = polys[size_t(n - 1)] == b && !dtStatusDetail(st, DT_PARTIAL_RESULT);
  return !path.corners.empty();
}

// Gives the flat polygons without the finer heights of the detail mesh. Vertices are repeated for
// each polygon, not shared.
void NavMesh::GetTriangulation(std::vector<Vec3>& vertices, std::vector<int>& indices) {
  vertices.clear();
  indices.clear();
  const dtNavMesh* m = S().mesh;
  if (!m) return;
  for (int t = 0; t < m->getMaxTiles(); ++t) {
    const dtMeshTile* tile = m->getTile(t);
    if (!tile || !tile->header) continue;
    for (int i = 0; i < tile->header->polyCount; ++i) {
      const dtPoly& p = tile->polys[i];
      if (p.getType() == DT_POLYTYPE_OFFMESH_CONNECTION) continue;
      int base = int(vertices.size());
      for (int k = 0; k < p.vertCount; ++k) vertices.push_back(FromDt(&tile->verts[p.verts[k] * 3]));
      // Splits each convex polygon into a fan around its first vertex: five corners give (0,1,2),
      // (0,2,3) and (0,3,4).
      for (int k = 2; k < p.vertCount; ++k) indices.insert(indices.end(), {base, base + k - 1, base + k});
    }
  }
}

// ---- NavMeshSurface --------------------------------------------------------------------------

NavMeshBuildSettings NavMeshSurface::settings() const {
  NavMeshBuildSettings st;
  st.agentRadius = agentRadius;
  st.agentHeight = agentHeight;
  st.maxSlope = maxSlope;
  st.stepHeight = stepHeight;
  st.cellSize = cellSize;
  return st;
}

// Tries the baked files by key and bakes at once when none fits.
bool NavMeshSurface::Bake() {
  const NavMeshBuildSettings st = settings();
  bool ok = false;
  if (useBaked) {
    const uint64_t key = NavMesh::SourceKey(st, layerMask);
    const std::string own = std::string(kBakedFolder) + "/" + gameObject()->name();
    bool ownFound = false;
    // The build writes one file per map; any file made from this very geometry will do.
    for (const std::string& path : Resources::List(kBakedFolder, {kBakedExtension})) {
      auto file = Resources::FindFile(path, {kBakedExtension});
      if (!file) continue;
      if (path == own) ownFound = true;
      // The test of `key` matters: BakedKey gives 0 for a file that is no baked mesh, which would
      // otherwise equal the key of an empty world. With key 0 nothing is loaded, and NavMesh::Bake
      // below reports the empty world.
      if (key && NavMesh::BakedKey(*file) == key && NavMesh::LoadBaked(*file, st, key)) {
        Log::Info(Str("NavMesh: '", gameObject()->name(), "' loaded the baked mesh ", path));
        ok = true;
        break;
      }
    }
    if (!ok && key)
      Log::Warning(Str("NavMesh: no baked mesh matches '", gameObject()->name(), "' (",
                       ownFound ? own + " is stale: the map changed since the build" : "none was baked for it",
                       "); baking it now"));
  }
  if (!ok) ok = NavMesh::Bake(st, layerMask);
  // Read straight after the install, before anything else can change the mesh.
  bakeId_ = ok ? S().bakeId : 0;
  return ok;
}

void NavMeshSurface::Start() {
  if (bakeOnStart) Bake();
}

void NavMeshSurface::OnDestroy() {
  // If the surface of a new scene has baked (id 2) before the one of the old scene (id 1) is
  // destroyed, the ids differ and the new mesh stays.
  if (bakeId_ != 0 && bakeId_ == S().bakeId) NavMesh::Clear();
}

// ---- NavMeshAgent ----------------------------------------------------------------------------

NavMeshAgent::NavMeshAgent() = default;

NavMeshAgent::~NavMeshAgent() {
  // An agent destroyed while enabled must still leave the list, or the system would follow a dead
  // pointer.
  if (slot_ >= 0) OnDisable();
}

void NavMeshAgent::OnEnable() {
  NavState& s = S();
  // Guards against a second entry when the agent is already listed.
  if (slot_ < 0) {
    slot_ = int(s.agents.size());
    s.agents.push_back(this);
  }
  // The object may have been moved while the agent was disabled. Without an earlier position to
  // compare with, Update does not take that for a push.
  wroteOnce_ = false;
  NA::PlaceAgent(this);
}

void NavMeshAgent::OnDisable() {
  NavState& s = S();
  NA::UnplaceAgent(this);
  if (slot_ >= 0) {
    // The last agent takes the freed slot: removing A from A, B, C gives C, B, with C now at 0.
    // slot_ is cleared last, because when the agent is itself the last one the line before writes
    // to its own slot_.
    s.agents[size_t(slot_)] = s.agents.back();
    s.agents[size_t(slot_)]->slot_ = slot_;
    s.agents.pop_back();
    slot_ = -1;
  }
}

bool NavMeshAgent::SetDestination(const Vec3& target) {
  destination_ = target;
  hasDestination_ = true;
  arrived_ = false;
  return NA::RequestTarget(this);
}

// Answers from the agent's own flags and does not ask the crowd whether a route was found.
bool NavMeshAgent::hasPath() const { return hasDestination_ && crowdIndex_ >= 0 && !arrived_; }

void NavMeshAgent::ResetPath() {
  hasDestination_ = false;
  arrived_ = false;
  if (S().crowd && crowdIndex_ >= 0) S().crowd->resetMoveTarget(crowdIndex_);
}

bool NavMeshAgent::Warp(const Vec3& position) {
  NavMeshHit hit;
  if (!NavMesh::SamplePosition(position, hit, std::max(2 * height, 4.0f))) return false;
  // The object is moved first because PlaceAgent starts from its position. Noting it in written_
  // keeps the next Update from taking the warp for a push.
  transform()->SetPosition(hit.position);
  written_ = hit.position;
  wroteOnce_ = true;
  if (crowdIndex_ < 0) return NA::PlaceAgent(this);
  return NA::Relocate(this, hit.position, 0.1f);
}

float NavMeshAgent::remainingDistance() const {
  if (!hasDestination_) return 0;
  if (crowdIndex_ < 0 || !S().crowd) return kInfinity;
  // Reaching the stopping distance removed the crowd's target, so the straight distance to the
  // destination is used instead of the path.
  if (arrived_) {
    const dtCrowdAgent* ag = S().crowd->getAgent(crowdIndex_);
    return glm::length(FromDt(ag->npos) - destination_);
  }
  return NA::CornerPathLength(this);
}

Vec3 NavMeshAgent::velocity() const {
  if (crowdIndex_ < 0 || !S().crowd) return Vec3(0);
  return FromDt(S().crowd->getAgent(crowdIndex_)->vel);
}

// ---- system ----------------------------------------------------------------------------------

class NavigationSystem : public EngineSystem {
 public:
  const char* name() const override { return "Navigation"; }
  int order() const override { return SystemOrder::Navigation; }
  void Shutdown() override { NavMesh::Clear(); }
  // Runs in three steps: take in outside moves and settings, move the crowd, write the results
  // back to the objects. A frame without time is skipped whole.
  void Update(float dt, float) override {
    NavState& s = S();
    if (!s.crowd || dt <= 0) return;
    if (int(s.agents.size()) > s.crowdCapacity) NA::RebuildCrowd();
    // Agents with index 0, 4, 8 and so on straighten their paths in one frame, those with 1, 5, 9
    // in the next.
    const unsigned turn = s.frame++ % kVisibilityEvery;
    // Take in what moved the objects since last frame, and the current settings.
    for (NavMeshAgent* a : s.agents) {
      if (!a->isActiveAndEnabled()) continue;
      if (a->crowdIndex_ < 0 && !NA::PlaceAgent(a)) continue;
      a->dynamicBody_ = HasDynamicBody(a);
      if (a->wroteOnce_) {
        const Vec3 p = a->transform()->position();
        Vec3 d = p - a->written_;
        // Under a dynamic body physics changes the height each frame, so only sideways movement
        // counts as a push. The threshold lets rounding pass.
        float moved = a->dynamicBody_ ? std::sqrt(d.x * d.x + d.z * d.z) : glm::length(d);
        if (moved > 1e-3f) NA::Relocate(a, p, std::max(a->radius * 4, 2.0f));
      }
      dtCrowdAgentParams prm;
      FillParams(a, prm, unsigned(a->crowdIndex_) % kVisibilityEvery == turn);
      s.crowd->updateAgentParameters(a->crowdIndex_, &prm);
      if (a->hasDestination_) {
        float rem = NA::CornerPathLength(a);
        // The sole place where arrived_ becomes true, and it needs a stoppingDistance above 0. At
        // 0 the crowd itself brings the agent to the target.
        if (!a->arrived_ && a->stoppingDistance > 0 && rem <= a->stoppingDistance) {
          s.crowd->resetMoveTarget(a->crowdIndex_);
          a->arrived_ = true;
        } else if (a->arrived_) {
          const dtCrowdAgent* ag = s.crowd->getAgent(a->crowdIndex_);
          // The added radius keeps an agent nudged by others from starting and stopping again and
          // again: with a stopping distance of 2 and a radius of 0.5 it walks back only beyond 2.5
          // m.
          if (glm::length(FromDt(ag->npos) - a->destination_) > a->stoppingDistance + a->radius) NA::RequestTarget(a);
        }
      }
    }
    s.crowd->update(dt, nullptr);
    for (NavMeshAgent* a : s.agents) {
      if (!a->isActiveAndEnabled() || a->crowdIndex_ < 0) continue;
      const dtCrowdAgent* ag = s.crowd->getAgent(a->crowdIndex_);
      Transform* t = a->transform();
      if (a->updatePosition) {
        Vec3 np = FromDt(ag->npos);
        // Keeps the height that physics gave the object. written_ holds this mixed position, so
        // the next comparison is against what was really set.
        if (a->dynamicBody_) np.y = t->position().y;
        t->SetPosition(np);
        a->written_ = np;
        a->wroteOnce_ = true;
      }
      Vec3 v = FromDt(ag->vel);
      v.y = 0;
      // A nearly still agent keeps its heading. The limit also keeps a zero vector away from
      // Normalized. At 120 degrees per second and 60 frames a second, it turns at most 2 degrees a
      // frame.
      if (a->updateRotation && glm::length(v) > 0.05f && a->angularSpeed > 0) {
        Quat want = math::LookRotation(math::Normalized(v));
        t->SetRotation(math::RotateTowards(t->rotation(), want, a->angularSpeed * dt));
      }
    }
  }
};
SC_REGISTER_SYSTEM(NavigationSystem);

}  // namespace sc
