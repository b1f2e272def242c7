/* The meshes scenario's scene, defined once for the title that draws it and for the tests that read
   the host's --dump frames: on a 640 x 480 target cleared to KW_MESH_BACKGROUND, each triangle
   primitive type (5 to 10) fills its own square once with its vertices in order and once through
   indices, a triangle strip of 70,000 vertices fills a band, two pre-transformed HUD quads overlap,
   quads lit by one directional light and fogged quads at three depths. Positions are in pixels; the
   title turns the transformed ones into clip space with identity matrices. Points and lines are
   drawn over a part of the picture that must stay the background. C, for the title and the tests. */
#ifndef KW_TITLE_MESH_SCENES_H
#define KW_TITLE_MESH_SCENES_H

#include <stdint.h>

#define KW_MESH_WIDTH 640
#define KW_MESH_HEIGHT 480
#define KW_MESH_FRAMES 3
#define KW_MESH_BACKGROUND 0xFF102030u

/* An axis-aligned area in pixels: left, top, right, bottom. */
typedef struct MeshBox {
  float x1, y1, x2, y2;
} MeshBox;

/* The six types' squares: type 5 + t at column t, in order (row 0) and indexed (row 1). */
#define KW_MESH_TYPES 6
#define KW_MESH_CELL_LEFT(t) (20.0f + 100.0f * (float)(t))
#define KW_MESH_CELL_TOP(row) (20.0f + 100.0f * (float)(row))
#define KW_MESH_CELL_SIZE 80.0f
static const uint32_t kMeshCellColours[2][KW_MESH_TYPES] = {
    {0xFFE04020u, 0xFF20C040u, 0xFF4060E0u, 0xFFE0C020u, 0xFFC020C0u, 0xFF20C0C0u},
    {0xFF803010u, 0xFF106020u, 0xFF203080u, 0xFF806010u, 0xFF601060u, 0xFF106060u},
};

/* Each type's vertices within its square, in units of the square (0 to 1), and the ones past the
   primitive's last whole triangle or quad, which lie in the gap right of the square and must not show. */
#define KW_MESH_MAX_CELL_VERTICES 11
typedef struct MeshCellShape {
  uint32_t count;
  float at[KW_MESH_MAX_CELL_VERTICES][2];
} MeshCellShape;
#define KW_MESH_GAP_X 1.125f /* the gap's middle, in units of the square */
static const MeshCellShape kMeshCellShapes[KW_MESH_TYPES] = {
    /* 5 triangle list: two triangles and two left over */
    {8, {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}, {1.05f, 0.1f}, {1.2f, 0.5f}}},
    /* 6 triangle strip: three columns */
    {8, {{0, 0}, {0, 1}, {0.33f, 0}, {0.33f, 1}, {0.66f, 0}, {0.66f, 1}, {1, 0}, {1, 1}}},
    /* 7 triangle fan: the centre, then around the edge */
    {6, {{0.5f, 0.5f}, {0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}},
    /* 8 quad list: two quads side by side and three left over */
    {11,
     {{0, 0},
      {0.5f, 0},
      {0.5f, 1},
      {0, 1},
      {0.5f, 0},
      {1, 0},
      {1, 1},
      {0.5f, 1},
      {1.05f, 0.1f},
      {1.2f, 0.1f},
      {1.125f, 0.9f}}},
    /* 9 quad strip: two quads and one left over */
    {7, {{0, 0}, {0, 1}, {0.5f, 0}, {0.5f, 1}, {1, 0}, {1, 1}, {1.2f, 0.5f}}},
    /* 10 polygon: six corners of the square's outline */
    {6, {{0, 0}, {0.5f, 0}, {1, 0}, {1, 1}, {0.5f, 1}, {0, 1}}},
};

/* The long strip: 70,000 vertices, alternately on the band's top and bottom edge. */
#define KW_MESH_STRIP_VERTICES 70000u
static const MeshBox kMeshStripBand = {20, 220, 620, 260};
#define KW_MESH_STRIP_COLOUR 0xFFF0F0F0u

/* Pre-transformed HUD quads (quad lists), the second over the first; 1/w 0.5 and 0 (taken as 1). */
typedef struct MeshHudQuad {
  MeshBox box;
  float rhw;
  uint32_t colour;
} MeshHudQuad;
static const MeshHudQuad kMeshHudQuads[2] = {
    {{400, 280, 580, 400}, 0.5f, 0xFF3050A0u},
    {{480, 340, 620, 460}, 0.0f, 0xFFA05030u},
};

/* Lit quads (position and normal): a directional light along +z, a material, the ambient colour.
   The quads' normals face the light straight, at an angle, and away from it. */
#define KW_MESH_LIT_QUADS 3
static const MeshBox kMeshLitBoxes[KW_MESH_LIT_QUADS] = {
    {20, 280, 120, 360}, {140, 280, 240, 360}, {260, 280, 360, 360}};
static const float kMeshLitNormals[KW_MESH_LIT_QUADS][3] = {{0, 0, -1}, {0.6f, 0, -0.8f}, {0, 0, 1}};
#define KW_MESH_LIT_DEPTH 0.5f
static const float kMeshLightDirection[3] = {0, 0, 1};
static const float kMeshLightDiffuse[4] = {0.9f, 0.7f, 0.5f, 1};
static const float kMeshLightAmbient[4] = {0.1f, 0.1f, 0.2f, 1};
static const float kMeshMaterialDiffuse[4] = {0.8f, 0.9f, 0.6f, 1};
static const float kMeshMaterialAmbient[4] = {0.5f, 0.4f, 0.3f, 1};
static const float kMeshMaterialEmissive[4] = {0.05f, 0.0f, 0.1f, 0};
#define KW_MESH_AMBIENT 0xFF304050u /* render state 105 */

/* Fogged quads (position and a colour) at three depths, linear fog from 0 to 1. */
#define KW_MESH_FOG_QUADS 3
static const MeshBox kMeshFogBoxes[KW_MESH_FOG_QUADS] = {
    {20, 380, 120, 460}, {140, 380, 240, 460}, {260, 380, 360, 460}};
static const float kMeshFogDepths[KW_MESH_FOG_QUADS] = {0.2f, 0.5f, 0.9f};
#define KW_MESH_FOG_COLOUR 0xFFC0C0C0u
#define KW_MESH_FOG_QUAD_COLOUR 0xFF2040E0u
#define KW_MESH_FOG_START 0.0f
#define KW_MESH_FOG_END 1.0f

/* Points and lines (types 1 to 4), two draws of each, over this box of the background. */
static const MeshBox kMeshLineBox = {368, 280, 392, 460};
#define KW_MESH_LINE_DRAWS 8

#endif
