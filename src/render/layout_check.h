// The layout check: the screen rectangles of every visible image, text and button of the
// screen-space canvases, laid out at a given screen size, and what is wrong with them:
//  - overlap: two elements of different panels (a root canvas's direct child, or a canvas
//    that sorts on its own), neither a backdrop; two texts anywhere; an image drawn over a
//    text of its own panel; a text on a see-through backdrop over a text that shows through it;
//  - fit: a text larger than its rectangle at its size (after best fit), or one whose wrap
//    breaks inside a word ("LV 1000" drawn as "100 / 0");
//  - tap: a button whose centre another element takes;
//  - offscreen: an element (not a backdrop) reaching out of the screen.
// Texts are measured with the fonts the renderer draws with; no window is needed.
#pragma once

#include <string>
#include <vector>

#include "platform/ui.h"

namespace sg {
class World;
}

namespace sg::render {

class TextCache;

struct LayoutElement {
  std::string path;
  std::string panel;
  enum class Kind { Image, Text, Button } kind = Kind::Image;
  Rect rect;  // pixels, origin bottom-left (a text: its ink)
  bool backdrop = false;
  float alpha = 1;  // an image's: how much of what lies under it a backdrop hides
  int order = 0;    // drawing order
};

// Lays out the world's canvases at width × height, lists the elements and returns the
// findings, one line each. The canvases stay laid out at that size.
std::vector<std::string> CheckLayoutAt(World& world, TextCache& texts, int width, int height,
                                       std::vector<LayoutElement>* elements = nullptr);

}  // namespace sg::render
