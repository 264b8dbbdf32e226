// Texts as textures, rasterised with SDL2_ttf from the DejaVu fonts (Debian's fonts-dejavu-core),
// found at run time. Each distinct text, size and style is rendered once and kept while it is
// drawn; a text unused for a few seconds is dropped.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "render/gl_util.h"

namespace sg::render {

struct TextStyle {
  int pixelSize = 32;
  bool bold = true;
  int outline = 0;  // pixels of outline around the glyphs (drawn as its own texture)
  enum class Align { Left, Center, Right } align = Align::Center;
  int wrapWidth = 0;  // pixels; 0: lines break only at '\n'
  bool operator==(const TextStyle&) const = default;
};

class TextCache {
 public:
  struct Entry {
    Texture fill;     // white glyphs, tinted when drawn
    Texture outline;  // white silhouette grown by the outline (empty without one)
    int width = 0, height = 0;  // pixels, outline included
    std::int64_t lastUsed = 0;
  };

  TextCache();
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  // Finds the fonts; false (with the reason logged once) when none is there: texts are then
  // not drawn, everything else is.
  bool Init();
  bool ready() const;
  // The texture of a text; null for an empty text or without fonts.
  const Entry* Get(const std::string& text, const TextStyle& style);
  // Size in pixels a text would take.
  bool Measure(const std::string& text, const TextStyle& style, int& w, int& h);
  // Call once per frame: drops texts not used lately.
  void EndFrame();
  std::size_t cached() const { return entries_.size(); }
  // Where the fonts were found (empty when not).
  const std::string& fontPath(bool bold) const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
  std::unordered_map<std::string, Entry> entries_;
  std::int64_t frame_ = 0;
};

// Folders searched for the DejaVu fonts: $SG_FONT_DIR first, then the usual system places.
std::vector<std::string> FontSearchDirs();

}  // namespace sg::render
