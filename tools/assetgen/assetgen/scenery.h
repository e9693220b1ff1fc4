#pragma once

#include "assetgen/scene.h"

// The pieces backgrounds are built from. Each draws into the scene's canvas and may
// leave lights behind for the glow pass.
namespace assetgen::scenery {

// Sky and air
void sky(Scene& s);
void stars(Scene& s, float count, float bottom);
void moon(Scene& s, Vec2 centre, float radius);
void sunLow(Scene& s, float x);
void clouds(Scene& s);
void fog(Scene& s, float top, float bottom, float density);
void beam(Scene& s, Vec2 origin, Vec2 towards, float spread, Color c, float strength);
void lightPass(Scene& s, float scale);
void grade(Scene& s, float vignette);

// Water and shore
void sea(Scene& s, float top, float bottom);
void reflection(Scene& s, float x, float yTop, float yBottom, float width, Color c, float strength);
void shore(Scene& s, float shoreY, bool foam);
void rock(Scene& s, Vec2 base, float width, float height, float far);
void pier(Scene& s, bool lanterns);
void boat(Scene& s, Vec2 at, float size);
void floatingLanterns(Scene& s, float top, float bottom, int count);
void mirrorWater(Scene& s, float waterY, float bottom, Color tint, float depth);

// Land
void farCape(Scene& s, float x0, float x1, float height, bool lighthouse, bool lit);
void lighthouse(Scene& s, Vec2 base, float height, bool lit);
void cape(Scene& s);
void tree(Scene& s, Vec2 base, float size, Color c);
void pine(Scene& s, Vec2 base, float size, Color c);
void treeLine(Scene& s, float y, float height, bool pines, float far);
void stoneWall(Scene& s, const Path& area, float top, float bottom, float blockHeight, Color c);
void lane(Scene& s);  // stone steps between houses
void road(Scene& s);  // the lamp road uphill
void graveyard(Scene& s);
void torii(Scene& s, Vec2 base, float height);

// Buildings
void house(Scene& s, float x0, float x1, float ground, float wallTop, float roofTop, bool lit,
           float far);
void temple(Scene& s);
void yagura(Scene& s);
void houseFront(Scene& s);

// Lanterns
void paperLantern(Scene& s, Vec2 centre, float size, Color paper, Color glowColor, bool hanging);
void lanternString(Scene& s, Vec2 a, Vec2 b, float sag, int lanterns, float size, Color paper);

// Rooms and hollows
void room(Scene& s);
void cave(Scene& s);
void lampRoom(Scene& s);

}  // namespace assetgen::scenery
