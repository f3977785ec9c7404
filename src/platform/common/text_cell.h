#pragma once
// Sizing by the ink, shared by the rasterisers: the largest size of a face
// whose ink fits the character cell, and the cell row its baseline goes on.
// Faces differ in how much leading their line height adds to the em; the ink
// is what must not be cut off or wasted. Each rasteriser measures its own
// glyphs; the rule is written once.

#include <cstdint>
#include <functional>

// Measures the ink of the cell's probe characters at `size`: the rows above
// and below the baseline. False when the face cannot be used at that size
// (for example when a full-width character is not exactly two half-widths).
using TextInkMeasure = std::function<bool(int32_t size, int32_t* above, int32_t* below)>;

// Tries sizes from the cell height up (to twice it) or down; the last call of
// `measure` is at the chosen size, so a face that keeps its size stays there.
// Spare rows go above and below the ink equally. False when no size fits.
bool textSizeToCell(int32_t cellHeight, const TextInkMeasure& measure, int32_t* size, int32_t* baseline);
