// The render system: draws the current camera's view with OpenGL 3.3 core — opaque meshes,
// then blended meshes back to front, then sprites, lines and particles, then full-screen
// sprites, then the Draw2D queue — and shows the frame. Without a window it only empties the
// 2D queue (the null renderer).
#include "engine/render/GLApi.h"
#include "engine/render/SdlApi.h"

#include <algorithm>
#include <cstring>

#include "engine/core/EngineSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Draw2D.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Registry.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Window.h"

namespace sc {

namespace {

// State shared by RenderSystem and the static Renderer functions at the end of the file.
RenderStats g_stats;
Image g_capture;
// One-shot: set by RequestCapture and cleared by the next Capture.
bool g_captureRequested = false;
// True from a successful Init until Shutdown. Code that can run without a context tests it before
// calling GL.
bool g_active = false;

// The attribute locations must match the ones set in Upload. World position is passed on for the
// facet normal and the fog distance.
const char* kMeshVS = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMat;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
void main() {
  vec4 w = uModel * vec4(aPos, 1.0);
  vWorld = w.xyz;
  vNormal = uNormalMat * aNormal;
  vUv = aUv;
  gl_Position = uViewProj * w;
}
)";

// Lambert with a soft sky/ground ambient; the normal leans halfway to the face normal so
// low-poly shapes read as facets without looking broken.
const char* kMeshFS = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform int uUnlit;
uniform sampler2D uTex;
uniform vec4 uUvTransform;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform vec2 uFog;
out vec4 oColor;
void main() {
  vec4 base = uColor * texture(uTex, vUv * uUvTransform.xy + uUvTransform.zw);
  vec3 c = base.rgb;
  if (uUnlit == 0) {
    vec3 n = normalize(vNormal);
    vec3 cr = cross(dFdx(vWorld), dFdy(vWorld));
    if (dot(cr, cr) > 1e-16) {
      vec3 fn = normalize(cr);
      if (dot(fn, n) < 0.0) fn = -fn;
      n = normalize(n + fn);
    }
    float diff = max(dot(n, uLightDir), 0.0);
    vec3 amb = uAmbient * (0.8 + 0.2 * n.y);
    c *= amb + uLightColor * diff;
  }
  c += uEmission;
  if (uFog.y > uFog.x) {
    float f = clamp((distance(vWorld, uCameraPos) - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
    c = mix(c, uFogColor, f);
  }
  oColor = vec4(c, base.a);
}
)";

// Has no model matrix: vertices arrive already in world space, or in pixels for the screen pass,
// so quads of different objects can share one buffer.
const char* kDynVS = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
out vec3 vWorld;
void main() {
  vUv = aUv;
  vColor = aColor;
  vWorld = aPos;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// Mode 0: texture × colour. Mode 1: a soft round spot (particles without a texture).
const char* kDynFS = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
in vec3 vWorld;
uniform sampler2D uTex;
uniform int uMode;
uniform int uAdditive;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform vec2 uFog;
out vec4 oColor;
void main() {
  vec4 c = vColor;
  if (uMode == 1) {
    float d = length(vUv * 2.0 - 1.0);
    c.a *= 1.0 - smoothstep(0.25, 1.0, d);
  } else {
    c *= texture(uTex, vUv);
  }
  if (uFog.y > uFog.x) {
    float f = clamp((distance(vWorld, uCameraPos) - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
    if (uAdditive == 1) c.rgb *= 1.0 - f;
    else c.rgb = mix(c.rgb, uFogColor, f);
  }
  oColor = c;
}
)";

// The layout is described to GL by offset in Init; a changed or added field needs the attribute
// setup and kDynVS changed with it.
struct DynVertex {
  Vec3 pos;
  Vec2 uv;
  Vec4 color;
};

// One draw call: a range of verts_ plus the state it needs. first and count are in vertices, six
// per quad.
struct DynCmd {
  int first = 0, count = 0;
  const Texture* texture = nullptr;
  bool additive = false;
  // Passed to uMode in kDynFS: 0 samples the texture, 1 draws the round spot.
  int mode = 0;
  Vec4 clip{0, 0, 0, 0};
  float distance = 0;  // for back-to-front sorting
};

// Logs a compile error but still returns the shader; linking a program with it then fails, and
// Link reports that as 0.
GLuint Compile(GLenum type, const char* src) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    Log::Error(Str("shader compile failed: ", log));
  }
  return s;
}

GLuint Link(const char* vs, const char* fs) {
  GLuint v = Compile(GL_VERTEX_SHADER, vs), f = Compile(GL_FRAGMENT_SHADER, fs);
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // A shader still attached to a program is only marked for deletion, so GL keeps it until the
  // program itself goes.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024];
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    Log::Error(Str("shader link failed: ", log));
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

// Called through Mesh::onDestroy and from Shutdown. Zeroing the handles makes a later Upload
// create new objects instead of using deleted names.
void FreeMeshGpu(Mesh& m) {
  if (!g_active) return;
  glDeleteVertexArrays(1, &m.gpuVao);
  glDeleteBuffers(1, &m.gpuVbo);
  glDeleteBuffers(1, &m.gpuEbo);
  m.gpuVao = m.gpuVbo = m.gpuEbo = m.gpuVersion = 0;
}

// The texture counterpart of FreeMeshGpu: a zero handle makes Bind generate and fill a new
// texture.
void FreeTextureGpu(Texture& t) {
  if (!g_active) return;
  GLuint h = t.gpuHandle;
  glDeleteTextures(1, &h);
  t.gpuHandle = t.gpuVersion = 0;
}

Vec4 V(const Color& c) { return {c.r, c.g, c.b, c.a}; }

class RenderSystem : public EngineSystem {
 public:
  const char* name() const override { return "Render"; }
  int order() const override { return SystemOrder::Render; }

  void Init(const EngineConfig& config) override {
    screenshot_ = config.screenshotPath;
    g_stats = {};
    // Without a window g_active stays false, and Render takes its headless path.
    if (!Window::open()) return;
    meshProg_ = Link(kMeshVS, kMeshFS);
    dynProg_ = Link(kDynVS, kDynFS);
    if (!meshProg_ || !dynProg_) {
      Log::Error("renderer disabled: its shaders did not build");
      return;
    }
    glGenVertexArrays(1, &dynVao_);
    glGenBuffers(1, &dynVbo_);
    // The vertex array records the attribute layout and the buffer behind each attribute, so
    // FlushDynamic needs only to bind it before drawing.
    glBindVertexArray(dynVao_);
    glBindBuffer(GL_ARRAY_BUFFER, dynVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(DynVertex), (void*)offsetof(DynVertex, pos));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(DynVertex), (void*)offsetof(DynVertex, uv));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(DynVertex), (void*)offsetof(DynVertex, color));
    glBindVertexArray(0);
    Lookup();
    // From here on, a mesh or texture destroyed during the run releases its GL objects too.
    Mesh::onDestroy = FreeMeshGpu;
    Texture::onDestroy = FreeTextureGpu;
    g_active = true;
  }

  void Shutdown() override {
    // The lists below must be freed while g_active is still true, because the free functions do
    // nothing once it is false.
    if (!g_active) return;
    // Shared primitives and textures outlive this context: forget their GPU copies.
    for (auto& r : meshes_)
      if (Mesh* m = r.get()) FreeMeshGpu(*m);
    for (auto& r : textures_)
      if (Texture* t = r.get()) FreeTextureGpu(*t);
    meshes_.clear();
    textures_.clear();
    glDeleteBuffers(1, &dynVbo_);
    glDeleteVertexArrays(1, &dynVao_);
    glDeleteProgram(meshProg_);
    glDeleteProgram(dynProg_);
    // Meshes and textures destroyed after this point must not call GL, as their handles are
    // already gone.
    Mesh::onDestroy = nullptr;
    Texture::onDestroy = nullptr;
    g_active = false;
  }

  void OnApplicationQuit() override {
    if (screenshot_.empty()) return;
    if (!g_active) {
      Log::Warning(Str("no screenshot written to '", screenshot_, "': nothing was drawn (headless or no window)"));
      return;
    }
    // Render captures each frame while a screenshot path is set, so this writes the last frame
    // drawn.
    if (Renderer::WritePng(screenshot_, g_capture)) Log::Info(Str("screenshot written to ", screenshot_));
  }

  void Render() override {
    // The frame count runs on; the other counters restart at zero each frame.
    int frames = g_stats.frames;
    g_stats = {};
    g_stats.frames = frames;
    if (!g_active) {
      g_stats.quads2D = int(Draw2D::Queued().size());
      Draw2D::Clear();
      return;
    }
    ++g_stats.frames;
    int w = Screen::width(), h = Screen::height();
    ox_ = Screen::originX(), oy_ = Screen::originY();
    // glClear obeys the scissor box and the depth mask but ignores the viewport, so both are reset
    // before clearing.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    if (ox_ || oy_) {
      // Bars around the game's view.
      const Vec2 d = Window::drawableSize();
      glViewport(0, 0, GLsizei(d.x), GLsizei(d.y));
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT);
    }
    glViewport(ox_, oy_, w, h);
    Camera* cam = Camera::current();
    Color bg = cam ? cam->backgroundColor : Color::Black();
    glClearColor(bg.r, bg.g, bg.b, 1);
    // The scissor limits this clear to the game's view. Without it the background colour would
    // also cover the black bars.
    glEnable(GL_SCISSOR_TEST);
    glScissor(ox_, oy_, w, h);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    if (cam) DrawScene(*cam);
    DrawScreen(w, h);
    // Must come before the swap, after which the back buffer's contents are undefined.
    if (g_captureRequested || !screenshot_.empty()) Capture(w, h);
    Window::Swap();
    Draw2D::Clear();
  }

 private:
  // Uniform locations are fixed once a program is linked, so they are looked up once. A name the
  // shader does not use yields -1, which the glUniform calls silently ignore.
  void Lookup() {
    auto m = [&](const char* n) { return glGetUniformLocation(meshProg_, n); };
    uModel_ = m("uModel");
    uViewProj_ = m("uViewProj");
    uNormalMat_ = m("uNormalMat");
    uColor_ = m("uColor");
    uEmission_ = m("uEmission");
    uUnlit_ = m("uUnlit");
    uUvTransform_ = m("uUvTransform");
    uLightDir_ = m("uLightDir");
    uLightColor_ = m("uLightColor");
    uAmbient_ = m("uAmbient");
    uCameraPos_ = m("uCameraPos");
    uFogColor_ = m("uFogColor");
    uFog_ = m("uFog");
    auto d = [&](const char* n) { return glGetUniformLocation(dynProg_, n); };
    dViewProj_ = d("uViewProj");
    dMode_ = d("uMode");
    dAdditive_ = d("uAdditive");
    dCameraPos_ = d("uCameraPos");
    dFogColor_ = d("uFogColor");
    dFog_ = d("uFog");
    // glUniform sets values on the program in use. Both samplers read texture unit 0, the unit
    // Bind relies on being active.
    glUseProgram(meshProg_);
    glUniform1i(m("uTex"), 0);
    glUseProgram(dynProg_);
    glUniform1i(d("uTex"), 0);
  }

  // Sends a mesh to the GPU on first use and again whenever its version differs from the uploaded
  // one: at gpuVersion 3 and version 4 the same buffers are refilled.
  void Upload(Mesh& mesh) {
    if (mesh.gpuVao && mesh.gpuVersion == mesh.version) return;
    if (!mesh.gpuVao) {
      glGenVertexArrays(1, &mesh.gpuVao);
      glGenBuffers(1, &mesh.gpuVbo);
      glGenBuffers(1, &mesh.gpuEbo);
      // Recorded only when the GL objects are created, so Shutdown can find them.
      meshes_.push_back(&mesh);
    }
    glBindVertexArray(mesh.gpuVao);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.gpuVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(mesh.vertices.size() * sizeof(MeshVertex)), mesh.vertices.data(), GL_STATIC_DRAW);
    // The index buffer binding is stored in the vertex array bound above, which is why DrawMesh
    // can draw after binding the array alone.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.gpuEbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh.indices.size() * sizeof(uint32_t)), mesh.indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), (void*)offsetof(MeshVertex, position));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), (void*)offsetof(MeshVertex, normal));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), (void*)offsetof(MeshVertex, uv));
    mesh.gpuVersion = mesh.version;
  }

  // Binds a texture to the active unit, uploading it if it is new or changed. The const is cast
  // away because the GL handle and uploaded version are kept in the texture itself.
  void Bind(const Texture* tex) {
    Texture* t = const_cast<Texture*>(tex);
    if (t) t->EnsurePixels();
    // A null, empty or incomplete texture is replaced by the white one, so the draw shows its
    // plain colour. The size check keeps GL from reading past the pixels: 64 x 64 needs 16384
    // bytes.
    if (!t || t->width <= 0 || t->height <= 0 || t->pixels.size() < size_t(t->width) * size_t(t->height) * 4) t = Texture::White();
    if (!t->gpuHandle || t->gpuVersion != t->version) {
      GLuint hnd = t->gpuHandle;
      if (!hnd) {
        glGenTextures(1, &hnd);
        t->gpuHandle = hnd;
        textures_.push_back(t);
      }
      glBindTexture(GL_TEXTURE_2D, hnd);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      // Rows are stored top first, so v = 0 is the top of the image, as in the UVs.
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width, t->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, t->pixels.data());
      // Only level 0 is uploaded, so the minifying filter must be one without mipmaps; with GL's
      // default filter the texture would be incomplete.
      GLint f = t->linearFilter ? GL_LINEAR : GL_NEAREST;
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      t->gpuVersion = t->version;
    }
    glBindTexture(GL_TEXTURE_2D, t->gpuHandle);
  }

  // Bit n of the mask stands for layer n: layer 5 is drawn when bit 5 (value 32) is set. The
  // default ~0 shows them all.
  static bool Visible(const Camera& cam, const Component* c) { return (cam.cullingMask >> c->gameObject()->layer()) & 1; }

  // Additive adds source times alpha to what is there; otherwise the two are mixed. White at alpha
  // 0.25 over 0.5 gives 0.75 additive and 0.625 mixed.
  static void Blend(bool additive) {
    glEnable(GL_BLEND);
    if (additive) glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  }

  // Draws one mesh with its material. The caller must have meshProg_ in use, with the camera,
  // light and fog uniforms and the depth and blend state already set.
  void DrawMesh(MeshRenderer* r, const Mat4& model) {
    Mesh* mesh = r->ResolvedMesh();
    // A renderer whose mesh cannot be found shows up as a box instead of vanishing.
    if (!mesh) mesh = Mesh::Primitive("box");
    if (mesh->indices.empty()) return;
    Upload(*mesh);
    const Material& m = r->material;
    // The inverse transpose keeps normals perpendicular to the surface under uneven scale: scaling
    // x by 2 turns the normal (1, 1, 0) into (0.5, 1, 0) before normalising.
    glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(model)));
    // A mirrored transform turns the triangles' winding over.
    glFrontFace(glm::determinant(glm::mat3(model)) < 0 ? GL_CCW : GL_CW);
    glUniformMatrix4fv(uModel_, 1, GL_FALSE, &model[0][0]);
    glUniformMatrix3fv(uNormalMat_, 1, GL_FALSE, &nm[0][0]);
    glUniform4f(uColor_, m.color.r, m.color.g, m.color.b, m.color.a);
    glUniform3f(uEmission_, m.emission.r, m.emission.g, m.emission.b);
    glUniform1i(uUnlit_, m.unlit ? 1 : 0);
    glUniform4f(uUvTransform_, m.textureScale.x, m.textureScale.y, m.textureOffset.x, m.textureOffset.y);
    Bind(m.texture.get());
    // Textures clamp by default (sprite atlases); a tiled material repeats for this draw only.
    const bool tiled = m.tiled();
    if (tiled) {
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    }
    glBindVertexArray(mesh->gpuVao);
    glDrawElements(GL_TRIANGLES, GLsizei(mesh->indices.size()), GL_UNSIGNED_INT, nullptr);
    // Wrap modes belong to the texture object, not the draw, so leaving repeat on would affect the
    // next user of the same texture.
    if (tiled) {
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    ++g_stats.drawCalls;
    ++g_stats.meshes;
  }

  // Opaque meshes go first and fill the depth buffer. Blended meshes and then the sprite, line and
  // particle batches are tested against that depth but do not write it, so they can overlap one
  // another.
  void DrawScene(const Camera& cam) {
    Mat4 vp = cam.projectionMatrix() * cam.viewMatrix();
    Vec3 camPos = cam.transform()->position(), camFwd = cam.transform()->forward();
    Quat camRot = cam.transform()->rotation();
    RenderSettingsValues rs = RenderSettings::Current();
    Light* light = Light::main();
    // The shader wants the direction towards the light, hence the minus. Without a light the
    // colour is zero and the up vector has no effect.
    Vec3 toLight = light ? -light->transform()->forward() : Vec3(0, 1, 0);
    Vec3 lightColor = light ? Vec3(light->color.r, light->color.g, light->color.b) * light->intensity : Vec3(0);
    // Equal start and end fail the uFog.y > uFog.x test in both shaders, which turns fog off.
    Vec2 fog = rs.fogEnabled() ? Vec2(rs.fogStart, rs.fogEnd) : Vec2(0, 0);

    glUseProgram(meshProg_);
    glUniformMatrix4fv(uViewProj_, 1, GL_FALSE, &vp[0][0]);
    glUniform3f(uLightDir_, toLight.x, toLight.y, toLight.z);
    glUniform3f(uLightColor_, lightColor.x, lightColor.y, lightColor.z);
    glUniform3f(uAmbient_, rs.ambient.r, rs.ambient.g, rs.ambient.b);
    glUniform3f(uCameraPos_, camPos.x, camPos.y, camPos.z);
    glUniform3f(uFogColor_, rs.fogColor.r, rs.fogColor.g, rs.fogColor.b);
    glUniform2f(uFog_, fog.x, fog.y);
    glActiveTexture(GL_TEXTURE0);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    blended_.clear();
    late_.clear();
    for (MeshRenderer* r : Enabled<MeshRenderer>::List()) {
      if (!Visible(cam, r)) continue;
      const Mat4& model = r->transform()->localToWorldMatrix();
      if (r->material.blended()) {
        // The sort key is the depth of the object's origin (the matrix's fourth column) along the
        // camera's forward axis.
        blended_.push_back({r, glm::dot(Vec3(model[3]) - camPos, camFwd)});
        continue;
      }
      // Opaque surfaces of a later queue wait for the ordinary ones.
      if (r->material.renderQueue > 2000) {
        late_.push_back(r);
        continue;
      }
      DrawMesh(r, model);
    }
    // Lower queues draw first, so 2100 comes before 2450; the stable sort keeps list order for
    // equal queues.
    std::stable_sort(late_.begin(), late_.end(),
                     [](MeshRenderer* a, MeshRenderer* b) { return a->material.renderQueue < b->material.renderQueue; });
    for (MeshRenderer* r : late_) DrawMesh(r, r->transform()->localToWorldMatrix());
    // Farthest first, since mixing colours gives the right result only when nearer surfaces are
    // laid over farther ones.
    std::stable_sort(blended_.begin(), blended_.end(), [](auto& a, auto& b) { return a.second > b.second; });
    glDepthMask(GL_FALSE);
    for (auto& [r, dist] : blended_) {
      Blend(r->material.additive);
      DrawMesh(r, r->transform()->localToWorldMatrix());
    }
    // The last mesh drawn may have been a mirrored one that left the winding reversed.
    glFrontFace(GL_CW);

    // Sprites, lines and particles.
    verts_.clear();
    cmds_.clear();
    // The camera's own axes in world space, used to turn particle quads to face the view.
    Vec3 right = camRot * Vec3(1, 0, 0), up = camRot * Vec3(0, 1, 0);
    for (SpriteRenderer* s : Enabled<SpriteRenderer>::List()) {
      // Full-screen sprites are left to DrawScreen.
      if (s->fullScreen || !Visible(cam, s)) continue;
      AddWorldSprite(*s, camPos, camFwd);
    }
    for (LineRenderer* l : Enabled<LineRenderer>::List()) {
      if (!Visible(cam, l)) continue;
      AddLine(*l, camPos, camFwd);
    }
    for (ParticleSystem* p : Enabled<ParticleSystem>::List()) {
      if (!Visible(cam, p) || p->particleCount() == 0) continue;
      AddParticles(*p, right, up, camPos, camFwd);
    }
    // Sprites, lines and particle systems are sorted together, so they interleave by depth. Each
    // command is one unit: quads inside it keep the order they were added.
    std::stable_sort(cmds_.begin(), cmds_.end(), [](const DynCmd& a, const DynCmd& b) { return a.distance > b.distance; });
    // Flat quads are to be seen from both sides, and no winding is kept for them.
    glDisable(GL_CULL_FACE);
    glUseProgram(dynProg_);
    glUniform3f(dCameraPos_, camPos.x, camPos.y, camPos.z);
    glUniform3f(dFogColor_, rs.fogColor.r, rs.fogColor.g, rs.fogColor.b);
    glUniform2f(dFog_, fog.x, fog.y);
    FlushDynamic(vp);
    // The mask has been off since the blended meshes.
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
  }

  void Quad(const Vec3 p[4], const Vec2 uv[4], const Vec4& c) {
    // Splits the quad into triangles 0-1-2 and 0-2-3. The batching in DrawScreen counts on exactly
    // six vertices per quad.
    static const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int i : order) verts_.push_back({p[i], uv[i], c});
  }

  // Records the vertices added since `first`, which the caller reads from verts_.size() before
  // adding them. If nothing was added, as when the particles are all fully transparent, no command
  // is made.
  void Push(int first, const Texture* tex, bool additive, int mode, float dist, const Vec4& clip = {0, 0, 0, 0}) {
    int count = int(verts_.size()) - first;
    if (count <= 0) return;
    cmds_.push_back({first, count, tex, additive, mode, clip, dist});
  }

  void AddWorldSprite(SpriteRenderer& s, const Vec3& camPos, const Vec3& camFwd) {
    // Without a sprite or texture the result is a plain-coloured square one unit wide, centred on
    // the object.
    Sprite* sp = s.sprite.get();
    Vec2 size(1, 1), pivot(0.5f, 0.5f);
    Vec2 uv0(0, 0), uv1(1, 1);  // top-left, bottom-right
    const Texture* tex = nullptr;
    if (sp && sp->texture) {
      tex = sp->texture;
      float ppu = sp->pixelsPerUnit > 0 ? sp->pixelsPerUnit : 100;
      // Pixels to world units: a 200 x 100 rect at 100 pixels per unit is 2 x 1 units.
      size = {sp->rect.z / ppu, sp->rect.w / ppu};
      pivot = sp->pivot;
      float tw = float(std::max(1, tex->width)), th = float(std::max(1, tex->height));
      // The rect is in texture pixels: x = 64 in a 256-wide texture gives u = 0.25.
      uv0 = {sp->rect.x / tw, sp->rect.y / th};
      uv1 = {(sp->rect.x + sp->rect.z) / tw, (sp->rect.y + sp->rect.w) / th};
    }
    const Mat4& m = s.transform()->localToWorldMatrix();
    // Places the pivot at the object's origin: at width 2, pivot 0.5 spans -1 to 1 and pivot 0
    // spans 0 to 2.
    float x0 = -pivot.x * size.x, x1 = x0 + size.x, y0 = -pivot.y * size.y, y1 = y0 + size.y;
    Vec3 p[4] = {Vec3(m * Vec4(x0, y0, 0, 1)), Vec3(m * Vec4(x1, y0, 0, 1)), Vec3(m * Vec4(x1, y1, 0, 1)), Vec3(m * Vec4(x0, y1, 0, 1))};
    // Corners run from the bottom left, while v grows downwards, so the bottom corners take uv1.y.
    Vec2 uv[4] = {{uv0.x, uv1.y}, {uv1.x, uv1.y}, {uv1.x, uv0.y}, {uv0.x, uv0.y}};
    int first = int(verts_.size());
    Quad(p, uv, V(s.color));
    Push(first, tex, s.additive, 0, glm::dot(Vec3(m[3]) - camPos, camFwd));
    ++g_stats.sprites;
  }

  // Builds a ribbon of quads turned towards the camera, one per segment. Fewer than two points or
  // no width draws nothing.
  void AddLine(LineRenderer& l, const Vec3& camPos, const Vec3& camFwd) {
    std::vector<Vec3> pts = l.WorldPositions();
    if (pts.size() < 2 || l.width <= 0) return;
    int first = int(verts_.size());
    Vec4 c = V(l.color);
    std::vector<Vec3> side(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) {
      // Inner points use the direction from the previous to the next point, so both segments
      // meeting there share one edge and leave no gap. End points have only their single
      // neighbour.
      Vec3 dir = pts[std::min(i + 1, pts.size() - 1)] - pts[i > 0 ? i - 1 : 0];
      Vec3 s = glm::cross(dir, camPos - pts[i]);
      float len = glm::length(s);
      // The cross product vanishes when the line points straight at the camera or points coincide;
      // the ribbon then narrows to nothing there instead of dividing by zero.
      side[i] = len > 1e-8f ? s / len * (l.width * 0.5f) : Vec3(0);
    }
    Vec3 centre(0);
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
      Vec3 p[4] = {pts[i] - side[i], pts[i + 1] - side[i + 1], pts[i + 1] + side[i + 1], pts[i] + side[i]};
      Vec2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
      Quad(p, uv, c);
      centre += pts[i];
    }
    // Averages the start of each segment. In a closed loop the repeated last point is left out, so
    // no corner counts twice.
    centre /= float(pts.size() - 1);
    Push(first, nullptr, l.additive, 0, glm::dot(centre - camPos, camFwd));
    ++g_stats.lines;
  }

  // Turns the live particles of one system into camera-facing quads under a single command. The
  // system is sorted by its object's origin, and its particles are not sorted among themselves.
  void AddParticles(ParticleSystem& ps, const Vec3& right, const Vec3& up, const Vec3& camPos, const Vec3& camFwd) {
    int first = int(verts_.size());
    const Mat4& m = ps.transform()->localToWorldMatrix();
    bool local = !ps.worldSpace();
    // Local particles scale with their object, like their positions do.
    float scale = local ? glm::length(Vec3(m[0])) : 1.0f;
    const Color& mc = ps.material.color;
    Vec2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (const Particle& p : ps.particles()) {
      // Fraction of the particle's life that has passed: age 1 of lifetime 4 gives 0.25, at which
      // the colour and size curves are read.
      float t = p.age / p.lifetime;
      Color c = ps.ColorAt(t);
      float half = 0.5f * p.size * ps.SizeAt(t) * scale;
      if (half <= 0 || c.a <= 0) continue;
      Vec3 centre = local ? Vec3(m * Vec4(p.position, 1)) : p.position;
      Vec3 r = right * half, u = up * half;
      Vec3 q[4] = {centre - r - u, centre + r - u, centre + r + u, centre - r + u};
      Quad(q, uv, {c.r * mc.r, c.g * mc.g, c.b * mc.b, c.a * mc.a});
      ++g_stats.particles;
    }
    const Texture* tex = ps.material.texture.get();
    // Without a texture, mode 1 makes the shader fade each quad into a round spot.
    Push(first, tex, ps.material.additive, tex ? 0 : 1, glm::dot(Vec3(m[3]) - camPos, camFwd));
  }

  // Uploads the collected vertices once, then issues one draw per command in order. The caller
  // must have dynProg_ in use and the fog, depth and culling state set.
  void FlushDynamic(const Mat4& vp) {
    if (cmds_.empty()) return;
    glUniformMatrix4fv(dViewProj_, 1, GL_FALSE, &vp[0][0]);
    glBindVertexArray(dynVao_);
    glBindBuffer(GL_ARRAY_BUFFER, dynVbo_);
    // Replaces the buffer's whole contents, so the scene and screen passes can share it within a
    // frame.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts_.size() * sizeof(DynVertex)), verts_.data(), GL_STREAM_DRAW);
    bool scissor = false;
    for (const DynCmd& c : cmds_) {
      // A clip width of 0 means no clipping. The rectangle is relative to the game's view, so the
      // view's origin is added: x = 10 beside a 100-pixel bar becomes 110.
      bool wantScissor = c.clip.z > 0;
      if (wantScissor)
        glScissor(GLint(c.clip.x) + ox_, GLint(c.clip.y) + oy_, GLsizei(c.clip.z), GLsizei(std::max(0.0f, c.clip.w)));
      if (wantScissor != scissor) {
        if (wantScissor) glEnable(GL_SCISSOR_TEST);
        else glDisable(GL_SCISSOR_TEST);
        scissor = wantScissor;
      }
      Blend(c.additive);
      glUniform1i(dMode_, c.mode);
      glUniform1i(dAdditive_, c.additive ? 1 : 0);
      Bind(c.texture);
      glDrawArrays(GL_TRIANGLES, c.first, c.count);
      ++g_stats.drawCalls;
    }
    // The last command may have left the scissor on, which would clip later draws.
    glDisable(GL_SCISSOR_TEST);
  }

  // Full-screen sprites, then the 2D queue, in screen pixels.
  void DrawScreen(int w, int h) {
    verts_.clear();
    cmds_.clear();
    std::vector<SpriteRenderer*> overlays;
    for (SpriteRenderer* s : Enabled<SpriteRenderer>::List())
      if (s->fullScreen && s->color.a > 0) overlays.push_back(s);
    // Higher sorting orders are drawn later and so end up on top; ties keep list order.
    std::stable_sort(overlays.begin(), overlays.end(), [](auto* a, auto* b) { return a->sortingOrder < b->sortingOrder; });
    for (SpriteRenderer* s : overlays) {
      Vec4 uvr{0, 0, 1, 1};
      const Texture* tex = nullptr;
      if (Sprite* sp = s->sprite.get(); sp && sp->texture) {
        tex = sp->texture;
        float tw = float(std::max(1, tex->width)), th = float(std::max(1, tex->height));
        uvr = {sp->rect.x / tw, sp->rect.y / th, (sp->rect.x + sp->rect.z) / tw, (sp->rect.y + sp->rect.w) / th};
      }
      Vec3 p[4] = {{0, 0, 0}, {float(w), 0, 0}, {float(w), float(h), 0}, {0, float(h), 0}};
      Vec2 uv[4] = {{uvr.x, uvr.w}, {uvr.z, uvr.w}, {uvr.z, uvr.y}, {uvr.x, uvr.y}};
      int first = int(verts_.size());
      Quad(p, uv, V(s->color));
      Push(first, tex, s->additive, 0, 0);
      ++g_stats.sprites;
    }
    // Consecutive quads with the same texture and clip share one draw.
    const auto& q2 = Draw2D::Queued();
    // Merging starts after the sprite commands, so a 2D quad never joins a full-screen sprite's
    // command and picks up its additive blending.
    const size_t firstQuadCmd = cmds_.size();
    for (size_t i = 0; i < q2.size(); ++i) {
      const Quad2D& q = q2[i];
      int first = int(verts_.size());
      Vec3 p[4];
      for (int k = 0; k < 4; ++k) p[k] = {q.corners[k], 0};
      Quad(p, q.uvs, V(q.color));
      const Texture* tex = q.texture;
      if (cmds_.size() > firstQuadCmd && cmds_.back().texture == tex && cmds_.back().clip == q.clip) {
        // The six new vertices directly follow the previous command's range, so extending the
        // count is enough: two matching quads make one draw of 12. Only neighbours merge, which
        // preserves the queued order.
        cmds_.back().count += 6;
      } else {
        Push(first, tex, false, 0, 0, q.clip);
      }
    }
    g_stats.quads2D = int(q2.size());
    if (cmds_.empty()) return;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glUseProgram(dynProg_);
    // Positions are pixels in this pass, so a fog distance would be meaningless; equal limits
    // switch fog off.
    glUniform2f(dFog_, 0, 0);
    // Maps pixels with a bottom-left origin straight to the view; the quads lie at z = 0, inside
    // the -1 to 1 range.
    FlushDynamic(glm::ortho(0.0f, float(w), 0.0f, float(h), -1.0f, 1.0f));
    glDepthMask(GL_TRUE);
  }

  // Copies the game's view, without the bars, from the back buffer into g_capture, replacing the
  // previous image.
  void Capture(int w, int h) {
    g_captureRequested = false;
    g_capture.width = w;
    g_capture.height = h;
    std::vector<uint8_t> raw(size_t(w) * size_t(h) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(ox_, oy_, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    g_capture.rgba.resize(raw.size());
    // Bytes per row. In a 1080-row frame, image row 0 is copied from GL row 1079.
    size_t row = size_t(w) * 4;
    // GL rows start at the bottom; images start at the top. The frame is opaque.
    for (int y = 0; y < h; ++y) std::memcpy(&g_capture.rgba[size_t(y) * row], &raw[size_t(h - 1 - y) * row], row);
    for (size_t i = 3; i < g_capture.rgba.size(); i += 4) g_capture.rgba[i] = 255;
  }

  std::string screenshot_;
  int ox_ = 0, oy_ = 0;  // the game's view in the drawable
  GLuint meshProg_ = 0, dynProg_ = 0, dynVao_ = 0, dynVbo_ = 0;
  // The u names belong to meshProg_ and the d names to dynProg_; they are not interchangeable even
  // where the uniform has the same name.
  GLint uModel_ = -1, uViewProj_ = -1, uNormalMat_ = -1, uColor_ = -1, uEmission_ = -1, uUnlit_ = -1, uUvTransform_ = -1, uLightDir_ = -1,
        uLightColor_ = -1, uAmbient_ = -1, uCameraPos_ = -1, uFogColor_ = -1, uFog_ = -1;
  GLint dViewProj_ = -1, dMode_ = -1, dAdditive_ = -1, dCameraPos_ = -1, dFogColor_ = -1, dFog_ = -1;
  // Working lists, cleared and refilled while drawing; verts_ and cmds_ are filled twice a frame,
  // for the scene and then for the screen.
  std::vector<std::pair<MeshRenderer*, float>> blended_;
  std::vector<MeshRenderer*> late_;
  std::vector<DynVertex> verts_;
  std::vector<DynCmd> cmds_;
  // What has been given GL objects in this context, kept so that Shutdown can release them.
  std::vector<Ref<Mesh>> meshes_;
  std::vector<Ref<Texture>> textures_;
};

}  // namespace
SC_REGISTER_SYSTEM(RenderSystem);

bool Renderer::active() { return g_active; }
// Holds the counts of the latest Render until the next one resets them.
const RenderStats& Renderer::stats() { return g_stats; }
// Takes effect at the next Render that draws; with no active renderer the request stays pending.
void Renderer::RequestCapture() { g_captureRequested = true; }
// Refers to the shared image, so the next capture changes what the caller sees.
const Image& Renderer::lastCapture() { return g_capture; }

}  // namespace sc
