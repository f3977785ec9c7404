#pragma once
// The window icon at the sizes desktops ask for, drawn from its one 32 x 32
// picture: the window's own icon list (platform/sdl/sdl_icon.cpp) and the
// installed desktop icons (packaging/icon_png.cpp) both come from here, so a
// player sees the same key cap everywhere.

#include <cstdint>
#include <vector>

// Scales a square RGBA picture (rows top-down) of side `from` to side `to`.
// Each target pixel takes every source pixel it covers, weighted by the area
// covered, with colours weighted by their alpha: an enlargement by a whole
// factor copies each pixel into a block (the icon stays crisp pixel art), a
// reduction averages, and clear pixels never tint their neighbours. Empty for
// a side below 1 or a null picture.
std::vector<uint8_t> iconScale(const uint8_t* rgba, int32_t from, int32_t to);
