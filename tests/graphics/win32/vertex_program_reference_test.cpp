// The vertex-program interpreter against an independent reference in the same run: each program,
// written once in Xbox microcode (the tests' assembler) and once as a Direct3D vs_1_1 shader, runs
// through the host's interpreter and through Wine's Direct3D 9 (its shader assembler from
// d3dx9_43, its renderer on Mesa). The shader's position goes to a texture coordinate and each
// vertex is drawn as a point on its own pixel of a float target; its colours are drawn as pixels of
// an 8-bit target, clamped there as the hardware clamps them. Only the behaviour both share is
// compared: the Xbox's own rules (the r1 pairing, RCC, ARL's rounding, the screen-space step)
// have no outside source.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "../vertex/vertex_microcode.h"
#include "graphics/host_address.h"
#include "graphics/vertex/vertex_fetch.h"
#include "graphics/vertex/vertex_program_interpreter.h"
#include "runtime/platform.h"

// After the host's headers: windows.h names a macro DrawState.
// clang-format off
#include <windows.h>
#include <d3d9.h>
#include <d3dx9.h>
// clang-format on

namespace {

using namespace microcode;

constexpr uint32_t kVertices = 16;

struct Vertex {
  float position[4];  // v0
  float normal[4];    // v2
  float colour[4];    // v3
  float index[4];     // v4: a matrix's first constant, a whole number
  float place[4];     // v15: the pixel the reference draws the vertex on
};

typedef HRESULT(WINAPI* AssembleShader)(const char*, UINT, const D3DXMACRO*, ID3DXInclude*, DWORD, ID3DXBuffer**,
                                        ID3DXBuffer**);

// Wine's Direct3D 9 device with a float and an 8-bit target one row of kVertices pixels high.
class Reference {
 public:
  bool Open(std::string* why) {
    HMODULE d3dx = LoadLibraryA("d3dx9_43.dll");
    if (!d3dx) return Fail(why, "no d3dx9_43.dll");
    assemble_ = (AssembleShader)(void*)GetProcAddress(d3dx, "D3DXAssembleShader");
    if (!assemble_) return Fail(why, "no D3DXAssembleShader");
    window_ = CreateWindowExA(
        0, "STATIC", "vertex program reference", WS_POPUP, 0, 0, kVertices, 1, nullptr, nullptr, nullptr, nullptr);
    if (!window_) return Fail(why, "no window");
    d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
    if (!d3d_) return Fail(why, "no Direct3D 9");
    D3DPRESENT_PARAMETERS pp = {};
    pp.Windowed = TRUE;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.BackBufferWidth = kVertices, pp.BackBufferHeight = 1;
    pp.BackBufferFormat = D3DFMT_A8R8G8B8;
    pp.hDeviceWindow = window_;
    HRESULT hr = d3d_->CreateDevice(
        D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window_, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device_);
    if (FAILED(hr)) return Fail(why, "CreateDevice failed");
    const D3DFORMAT formats[2] = {D3DFMT_A32B32G32R32F, D3DFMT_A8R8G8B8};
    for (int t = 0; t < 2; t++) {
      if (FAILED(device_->CreateRenderTarget(
              kVertices, 1, formats[t], D3DMULTISAMPLE_NONE, 0, FALSE, &targets_[t], nullptr)) ||
          FAILED(device_->CreateOffscreenPlainSurface(
              kVertices, 1, formats[t], D3DPOOL_SYSTEMMEM, &copies_[t], nullptr))) {
        return Fail(why, "no render target");
      }
    }
    const D3DVERTEXELEMENT9 elements[] = {
        {0, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
        {0, 16, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
        {0, 32, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
        {0, 48, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_BLENDINDICES, 0},
        {0, 64, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
        D3DDECL_END(),
    };
    if (FAILED(device_->CreateVertexDeclaration(elements, &declaration_))) return Fail(why, "no declaration");
    const char* pixels[3] = {
        "ps_2_0\ndcl t0\nmov oC0, t0\n", "ps_2_0\ndcl v0\nmov oC0, v0\n", "ps_2_0\ndcl v1\nmov oC0, v1\n"};
    for (int p = 0; p < 3; p++) {
      std::vector<DWORD> code;
      if (!Assemble(pixels[p], &code, why)) return false;
      if (FAILED(device_->CreatePixelShader(code.data(), &pixelShaders_[p]))) return Fail(why, "no pixel shader");
    }
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device_->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    device_->SetRenderState(D3DRS_CLIPPING, FALSE);
    return true;
  }
  ~Reference() {
    for (IDirect3DPixelShader9* p : pixelShaders_)
      if (p) p->Release();
    for (int t = 0; t < 2; t++) {
      if (targets_[t]) targets_[t]->Release();
      if (copies_[t]) copies_[t]->Release();
    }
    if (declaration_) declaration_->Release();
    if (device_) device_->Release();
    if (d3d_) d3d_->Release();
    if (window_) DestroyWindow(window_);
  }

  bool Assemble(const std::string& text, std::vector<DWORD>* code, std::string* why) {
    ID3DXBuffer* shader = nullptr;
    ID3DXBuffer* errors = nullptr;
    HRESULT hr = assemble_(text.c_str(), (UINT)text.size(), nullptr, nullptr, 0, &shader, &errors);
    if (FAILED(hr) || !shader) {
      *why = "the assembler refused:\n" + text;
      if (errors) *why += std::string((const char*)errors->GetBufferPointer(), errors->GetBufferSize());
      if (errors) errors->Release();
      return false;
    }
    if (errors) errors->Release();
    code->assign((const DWORD*)shader->GetBufferPointer(),
                 (const DWORD*)shader->GetBufferPointer() + shader->GetBufferSize() / 4);
    shader->Release();
    return true;
  }

  // The vertex shader's body writes oPos, oD0 and oD1; its position is taken apart into oT0 and
  // the point is put on the vertex's own pixel. Fills the four values of each vertex for the
  // position (pass 0, float target), the diffuse colour (1) and the specular colour (2).
  bool Run(const std::string& body, const float (*constants)[4], const Vertex* vertices, float out[3][kVertices][4],
           std::string* why) {
    std::string text = "vs_1_1\ndcl_position v0\ndcl_normal v2\ndcl_color v3\ndcl_blendindices v4\ndcl_texcoord v15\n";
    std::string rewritten = body;
    for (size_t at = rewritten.find("oPos"); at != std::string::npos; at = rewritten.find("oPos", at)) {
      rewritten.replace(at, 4, "r11");
    }
    text += rewritten + "mov oT0, r11\nmov oPos, v15\n";
    std::vector<DWORD> code;
    if (!Assemble(text, &code, why)) return false;
    IDirect3DVertexShader9* shader = nullptr;
    if (FAILED(device_->CreateVertexShader(code.data(), &shader))) return Fail(why, "CreateVertexShader failed");
    device_->SetVertexShaderConstantF(0, &constants[0][0], 96);
    bool ok = true;
    for (int pass = 0; pass < 3 && ok; pass++) {
      int t = pass == 0 ? 0 : 1;
      device_->SetRenderTarget(0, targets_[t]);
      device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
      device_->BeginScene();
      device_->SetVertexDeclaration(declaration_);
      device_->SetVertexShader(shader);
      device_->SetPixelShader(pixelShaders_[pass]);
      device_->DrawPrimitiveUP(D3DPT_POINTLIST, kVertices, vertices, sizeof(Vertex));
      device_->EndScene();
      D3DLOCKED_RECT locked;
      if (FAILED(device_->GetRenderTargetData(targets_[t], copies_[t])) ||
          FAILED(copies_[t]->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
        ok = Fail(why, "no read-back");
        break;
      }
      for (uint32_t v = 0; v < kVertices; v++) {
        if (t == 0) {
          memcpy(out[pass][v], (const float*)locked.pBits + 4 * v, 16);
        } else {
          const uint8_t* bgra = (const uint8_t*)locked.pBits + 4 * v;
          const uint8_t rgba[4] = {bgra[2], bgra[1], bgra[0], bgra[3]};
          for (int k = 0; k < 4; k++) out[pass][v][k] = rgba[k] / 255.0f;
        }
      }
      copies_[t]->UnlockRect();
    }
    device_->SetVertexShader(nullptr);
    shader->Release();
    return ok;
  }

 private:
  static bool Fail(std::string* why, const char* what) {
    *why = what;
    return false;
  }
  AssembleShader assemble_ = nullptr;
  HWND window_ = nullptr;
  IDirect3D9* d3d_ = nullptr;
  IDirect3DDevice9* device_ = nullptr;
  IDirect3DSurface9* targets_[2] = {};
  IDirect3DSurface9* copies_[2] = {};
  IDirect3DVertexDeclaration9* declaration_ = nullptr;
  IDirect3DPixelShader9* pixelShaders_[3] = {};
};

struct Program {
  const char* name;
  std::vector<Op> microcode;
  const char* shader;
  bool diffuse, specular;  // which colours it writes
  float tolerance;         // of the position, relative to max(1, |value|)
  float colourTolerance;   // the 8-bit target's half step, and the approximations' error where they count
};

// Runs the program through the host's interpreter: position, diffuse and specular of each vertex.
void Interpret(const Program& program, const float (*constants)[4], const Vertex* vertices,
               float out[3][kVertices][4]) {
  auto* record = (DrawRecord*)PageAlloc(sizeof(DrawRecord));
  auto* context = (VertexWorkerContext*)PageAlloc(sizeof(VertexWorkerContext));
  auto* ops = (DecodedVertexOp*)PageAlloc(kVertexProgramSlotLimit * sizeof(DecodedVertexOp));
  auto* stream = (Vertex*)PageAlloc(kVertices * sizeof(Vertex));
  auto* copy = (float(*)[4])PageAlloc(kDrawProgramRoom);
  ASSERT_TRUE(record && context && ops && stream && copy);
  memcpy(stream, vertices, kVertices * sizeof(Vertex));
  memcpy(copy, constants, kDrawProgramRoom);
  std::vector<uint8_t> slots = Slots(program.microcode);
  DecodeVertexProgram(slots.data(), (uint32_t)program.microcode.size(), ops);
  record->layout.hasProgram = 1;
  record->layout.decodedProgram = AddressOf(ops);
  record->programInstructions = (uint32_t)program.microcode.size();
  record->programConstants = AddressOf(copy);
  record->layout.inputCount = 4;
  const uint8_t registers[4] = {0, 2, 3, 4};
  for (uint32_t i = 0; i < 4; i++) record->layout.inputs[i] = {0, registers[i], 0x42, 16, (uint16_t)(16 * i)};
  record->streamData[0] = AddressOf(stream), record->streamStride[0] = sizeof(Vertex);
  record->streamBytes[0] = kVertices * sizeof(Vertex);
  record->vertexCount = kVertices;
  context->output = (ScreenVertex*)PageAlloc(kVertices * sizeof(ScreenVertex));
  context->outputCapacity = kVertices;
  RunVertexProgram(context, record);
  for (uint32_t v = 0; v < kVertices; v++) {
    for (uint32_t k = 0; k < 4; k++) {
      for (uint32_t part = 0; part < 3; part++) out[part][v][k] = context->output[v].values[4 * part + k];
    }
    // The specular's fourth float carries the fog factor only with fog on; here it is the register's.
  }
  PageFree(context->output, kVertices * sizeof(ScreenVertex));
  PageFree(context, sizeof(VertexWorkerContext));
  PageFree(record, sizeof(DrawRecord));
  PageFree(ops, kVertexProgramSlotLimit * sizeof(DecodedVertexOp));
  PageFree(stream, kVertices * sizeof(Vertex));
  PageFree(copy, kDrawProgramRoom);
}

TEST(VertexProgramReference, ProgramsMatchWinesDirect3DShaders) {
  // Vertices: positions in a box, normals of every direction, colours partly out of 0 to 1 (so that
  // both sides' clamping shows), matrix numbers 20, 24 and 28.
  Vertex vertices[kVertices];
  for (uint32_t v = 0; v < kVertices; v++) {
    float t = (float)v;
    Vertex& x = vertices[v];
    const float position[4] = {-1.5f + 0.2f * t, 1 - 0.13f * t, 0.25f + 0.05f * t, 1};
    const float normal[4] = {cosf(t), sinf(t), 0.5f - 0.07f * t, 0};
    const float colour[4] = {-0.3f + 0.11f * t, 1.4f - 0.09f * t, 0.5f, 0.2f + 0.08f * t};
    const float index[4] = {(float)(20 + 4 * (v % 3)), 0, 0, 0};
    const float place[4] = {(2 * t + 1) / kVertices - 1, 0, 0.5f, 1};
    memcpy(x.position, position, 16), memcpy(x.normal, normal, 16), memcpy(x.colour, colour, 16);
    memcpy(x.index, index, 16), memcpy(x.place, place, 16);
  }
  float constants[kProgramConstants][4] = {};
  const float transform[4][4] = {
      {1.1f, 0.2f, 0, 0.3f}, {-0.3f, 0.9f, 0.1f, -0.2f}, {0, 0, 0.5f, 1.2f}, {0.05f, -0.1f, 0.2f, 2}};
  memcpy(constants[0], transform, sizeof transform);
  const float light[4][4] = {{0.6f, 0.48f, 0.64f, 0}, {0.3f, 0.2f, 0.93f, 0}, {0, 0, 0, 4}, {0.9f, 0.7f, 0.4f, 1}};
  memcpy(constants[10], light, sizeof light);
  const float ambient[4] = {0.1f, 0.15f, 0.2f, 0.5f};
  memcpy(constants[14], ambient, 16);
  // Three matrices of a palette at 20, 24 and 28.
  for (uint32_t m = 0; m < 3; m++) {
    for (uint32_t r = 0; r < 4; r++) {
      for (uint32_t k = 0; k < 4; k++)
        constants[20 + 4 * m + r][k] = (r == k ? 1.0f + 0.5f * m : 0.0f) + 0.1f * (k + m);
    }
  }
  const float numbers[4] = {2.5f, -1.25f, 0.3f, 7};
  memcpy(constants[40], numbers, 16);

  const Program programs[] = {
      {"transform and diffuse",
       {Mac(DP4, OR(0, "x"), V(0), C(0)),
        Mac(DP4, OR(0, "y"), V(0), C(1)),
        Mac(DP4, OR(0, "z"), V(0), C(2)),
        Mac(DP4, OR(0, "w"), V(0), C(3)),
        Mac(MOV, OR(3), V(3))},
       "dp4 oPos.x, v0, c0\ndp4 oPos.y, v0, c1\ndp4 oPos.z, v0, c2\ndp4 oPos.w, v0, c3\nmov oD0, v3\n",
       true,
       false,
       1e-5f,
       0.6f / 255},
      // A light: the diffuse and specular terms through LIT, its power in c12.w.
      {"lit",
       {Mac(MOV, OR(0), V(0)),
        Mac(DP3, TR(0, "x"), V(2), C(10)),
        Mac(DP3, TR(0, "y"), V(2), C(11)),
        Mac(MOV, TR(0, "w"), C(12)),
        Ilu(LIT, TR(1), R(0)),
        Mac(MOV, TR(2), C(14)),
        Mac(MAD, OR(3), R(1).Swz("y"), C(13), R(2)),
        Mac(MUL, OR(4), R(1).Swz("z"), C(13))},
       "mov oPos, v0\ndp3 r0.x, v2, c10\ndp3 r0.y, v2, c11\nmov r0.w, c12\nlit r1, r0\nmov r2, c14\n"
       "mad oD0, r1.y, c13, r2\nmul oD1, r1.z, c13\n",
       // pow(y, 4) through the log and power approximations: about 2 percent.
       true,
       true,
       1e-5f,
       0.025f},
      // A matrix palette by relative addressing, and a colour from beside each matrix.
      {"matrix palette",
       {Mac(ARL, Dst(), V(4).Swz("x")),
        Mac(DP4, OR(0, "x"), V(0), CA(0)),
        Mac(DP4, OR(0, "y"), V(0), CA(1)),
        Mac(DP4, OR(0, "z"), V(0), CA(2)),
        Mac(DP4, OR(0, "w"), V(0), CA(3)),
        Mac(MUL, OR(3), V(3), CA(1))},
       "mov a0.x, v4.x\ndp4 oPos.x, v0, c[a0.x + 0]\ndp4 oPos.y, v0, c[a0.x + 1]\ndp4 oPos.z, v0, c[a0.x + 2]\n"
       "dp4 oPos.w, v0, c[a0.x + 3]\nmul oD0, v3, c[a0.x + 1]\n",
       true,
       false,
       1e-5f,
       0.6f / 255},
      {"the arithmetic",
       {Mac(MUL, TR(0), V(0), C(40).Swz("yxwz")),
        Mac(MAX, TR(1), R(0), -V(3)),
        Mac(MIN, TR(2), R(1), V(0).Swz("w")),
        Mac(SLT, TR(3), V(0), R(2)),
        Mac(SGE, TR(4), R(0), V(3)),
        Mac(DST, TR(5), R(3), R(4)),
        Mac(MAD, TR(6), R(5), V(2), R(2)),
        Mac(ADD, OR(0), R(6), {}, -C(40))},
       "mul r0, v0, c40.yxwz\nmax r1, r0, -v3\nmin r2, r1, v0.w\nslt r3, v0, r2\nsge r4, r0, v3\ndst r5, r3, r4\n"
       "mad r6, r5, v2, r2\nadd oPos, r6, -c40\n",
       false,
       false,
       1e-5f,
       0},
      {"reciprocals",
       {Mac(ADD, TR(0), V(0), {}, C(40).Swz("w")),
        Ilu(RCP, TR(1, "x"), R(0).Swz("x")),
        Ilu(RSQ, TR(1, "y"), R(0).Swz("y")),
        Mac(MOV, TR(1, "zw"), R(0)),
        Mac(MOV, OR(0), R(1))},
       "add r0, v0, c40.w\nrcp r1.x, r0.x\nrsq r1.y, r0.y\nmov r1.zw, r0\nmov oPos, r1\n",
       false,
       false,
       1e-5f,
       0},
      // The power and log approximations against the reference's own: within their error.
      {"powers",
       {Mac(MUL, TR(0), V(0), C(40).Swz("x")), Ilu(EXP, OR(0), R(0).Swz("x"))},
       "mul r0, v0, c40.x\nexpp oPos, r0.x\n",
       false,
       false,
       0.006f,
       0},
      {"logs",
       {Mac(MUL, TR(0), V(0), C(40).Swz("w")), Ilu(LOG, TR(1), R(0).Swz("x")), Mac(MOV, OR(0), R(1).Swz("z"))},
       "mul r0, v0, c40.w\nlogp r1, r0.x\nmov oPos, r1.z\n",
       false,
       false,
       0.006f,
       0},
  };

  Reference reference;
  std::string why;
  ASSERT_TRUE(reference.Open(&why)) << why;
  for (const Program& program : programs) {
    SCOPED_TRACE(program.name);
    static float ours[3][kVertices][4], theirs[3][kVertices][4];
    Interpret(program, constants, vertices, ours);
    ASSERT_TRUE(reference.Run(program.shader, constants, vertices, theirs, &why)) << why;
    for (uint32_t v = 0; v < kVertices; v++) {
      for (uint32_t k = 0; k < 4; k++) {
        float expected = theirs[0][v][k];
        EXPECT_NEAR(ours[0][v][k], expected, program.tolerance * fmaxf(1.0f, fabsf(expected)))
            << "position of vertex " << v << " component " << k;
        if (program.diffuse) {
          EXPECT_NEAR(ours[1][v][k], theirs[1][v][k], program.colourTolerance)
              << "diffuse of vertex " << v << " component " << k;
        }
        if (program.specular) {
          EXPECT_NEAR(ours[2][v][k], theirs[2][v][k], program.colourTolerance)
              << "specular of vertex " << v << " component " << k;
        }
      }
    }
  }
}

}  // namespace
