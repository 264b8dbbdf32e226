/*
 * Renders strings with SDL_ttf into textures and caches them by text and style. Init finds the
 * font files and starts SDL_ttf; Measure and Get call it themselves, so no earlier call is needed.
 * Get stamps an entry with the current frame number on each use, and EndFrame advances that number
 * and erases entries left idle too long. A pointer from Get therefore holds until EndFrame drops
 * its entry or the cache is destroyed.
 */
#include "render/text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/log.h"

namespace sg::render {
namespace {

// Measure and Get clamp to the same range, so a request for 500 is both measured and drawn at 200.
// It also bounds how many font sizes can be opened.
constexpr int kMinSize = 6, kMaxSize = 200;
// Texts not drawn for this many frames give their textures back.
constexpr std::int64_t kKeepFrames = 180;

// The caller keeps ownership of surf. A failed conversion gives an empty vector.
std::vector<unsigned char> ToRgba(SDL_Surface* surf) {
  SDL_Surface* conv = SDL_ConvertSurfaceFormat(surf, SDL_PIXELFORMAT_ABGR8888, 0);  // bytes R, G, B, A
  std::vector<unsigned char> out;
  if (!conv) return out;
  out.resize(static_cast<std::size_t>(conv->w) * conv->h * 4);
  for (int y = 0; y < conv->h; ++y) {
    // Surface rows may be padded, so each is located by pitch instead of assuming w * 4 bytes.
    const auto* row = static_cast<const unsigned char*>(conv->pixels) + static_cast<std::ptrdiff_t>(y) * conv->pitch;
    // Rows go bottom-up so that v = 0 is the bottom of the text, as for every other quad.
    std::copy(row, row + conv->w * 4, out.begin() + static_cast<std::ptrdiff_t>((conv->h - 1 - y) * conv->w * 4));
  }
  SDL_FreeSurface(conv);
  return out;
}

}  // namespace

std::vector<std::string> FontSearchDirs() {
  std::vector<std::string> dirs;
  // Init takes the first match in list order, so the variable overrides the system folders; an
  // empty value is ignored.
  if (const char* env = std::getenv("SG_FONT_DIR"); env && *env) dirs.push_back(env);
  for (const char* d : {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/dejavu", "/usr/share/fonts/TTF",
                        "/usr/local/share/fonts", "/usr/share/fonts/truetype"})
    dirs.push_back(d);
  return dirs;
}

struct TextCache::Impl {
  std::string regularPath, boldPath;
  bool initDone = false, ok = false, ttfStarted = false;
  std::unordered_map<int, TTF_Font*> regular, bold;

  // Fonts have to be closed before TTF_Quit, which runs only if TTF_Init succeeded.
  ~Impl() {
    for (auto* m : {&regular, &bold})
      for (auto& [size, f] : *m) TTF_CloseFont(f);
    if (ttfStarted) TTF_Quit();
  }

  // Opens each size once per weight. Without a bold file, bold requests share the regular table.
  TTF_Font* Font(int size, bool isBold) {
    auto& table = isBold && !boldPath.empty() ? bold : regular;
    const std::string& path = isBold && !boldPath.empty() ? boldPath : regularPath;
    auto it = table.find(size);
    if (it != table.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(path.c_str(), size);
    if (!f) log::Error("cannot open the font {}: {}", path, TTF_GetError());
    else TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    // A failed open is stored as null, so it is neither retried nor logged again for that size.
    table[size] = f;
    return f;
  }
};

TextCache::TextCache() : impl_(std::make_unique<Impl>()) {}
// Defined here because unique_ptr needs the complete Impl to delete it.
TextCache::~TextCache() = default;

bool TextCache::Init() {
  Impl& s = *impl_;
  // The first outcome is final, failure included: the folders are not searched again.
  if (s.initDone) return s.ok;
  s.initDone = true;
  namespace fs = std::filesystem;
  std::error_code ec;
  std::string looked;
  for (const std::string& d : FontSearchDirs()) {
    looked += (looked.empty() ? "" : ", ") + d;
    // The error_code overload reports an unreadable folder as no match instead of throwing. The
    // two weights are looked up independently and may come from different folders.
    if (s.regularPath.empty() && fs::exists(fs::path(d) / "DejaVuSans.ttf", ec)) s.regularPath = (fs::path(d) / "DejaVuSans.ttf").string();
    if (s.boldPath.empty() && fs::exists(fs::path(d) / "DejaVuSans-Bold.ttf", ec)) s.boldPath = (fs::path(d) / "DejaVuSans-Bold.ttf").string();
  }
  // With only the bold file present, it serves regular text too.
  if (s.regularPath.empty()) s.regularPath = s.boldPath;
  if (s.regularPath.empty()) {
    log::Error("no DejaVu font found (looked in {}); texts are not drawn. Install fonts-dejavu-core or set SG_FONT_DIR",
               looked);
    return false;
  }
  if (TTF_Init() != 0) {
    log::Error("cannot start SDL_ttf: {}; texts are not drawn", TTF_GetError());
    return false;
  }
  s.ttfStarted = true;
  s.ok = true;
  return true;
}

bool TextCache::ready() const { return impl_->ok; }

const std::string& TextCache::fontPath(bool bold) const { return bold ? impl_->boldPath : impl_->regularPath; }

bool TextCache::Measure(const std::string& text, const TextStyle& style, int& w, int& h) {
  // Zeroed first, so a false return leaves both sizes at 0.
  w = h = 0;
  if (!Init() || text.empty()) return false;
  TTF_Font* f = impl_->Font(std::clamp(style.pixelSize, kMinSize, kMaxSize), style.bold);
  if (!f) return false;
  // Widest line, and one line height per line.
  int lines = 0, widest = 0;
  std::size_t start = 0;
  // The <= lets a trailing newline count as one more, empty line: "a\n" measures two lines.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    int lw = 0, lh = 0;
    if (!line.empty()) TTF_SizeUTF8(f, line.c_str(), &lw, &lh);
    widest = std::max(widest, lw);
    ++lines;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  w = widest + 2 * style.outline;
  h = lines * TTF_FontLineSkip(f) + 2 * style.outline;
  return true;
}

const TextCache::Entry* TextCache::Get(const std::string& text, const TextStyle& style) {
  if (text.empty() || !Init()) return nullptr;
  int size = std::clamp(style.pixelSize, kMinSize, kMaxSize);
  // Every style field that changes the picture must be part of the key. The text comes last, after
  // the bar, so its own digits cannot be confused with the numbers: "Hi" at size 32, bold, outline
  // 2, centred, unwrapped is "32b2a1w0|Hi".
  std::string key = std::to_string(size) + (style.bold ? "b" : "r") + std::to_string(style.outline) + "a" +
                    std::to_string(static_cast<int>(style.align)) + "w" + std::to_string(style.wrapWidth) + "|" + text;
  auto it = entries_.find(key);
  if (it != entries_.end()) {
    it->second.lastUsed = frame_;
    return &it->second;
  }
  TTF_Font* f = impl_->Font(size, style.bold);
  if (!f) return nullptr;
  // Alignment is state of the font object, which styles of the same size share, so it is set
  // before each rendering.
  TTF_SetFontWrappedAlign(f, style.align == TextStyle::Align::Left    ? TTF_WRAPPED_ALIGN_LEFT
                             : style.align == TextStyle::Align::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                      : TTF_WRAPPED_ALIGN_CENTER);
  const SDL_Color white{255, 255, 255, 255};
  // The outlined glyphs are wider by the outline on each side: give them that much more room,
  // so both passes break their lines at the same places.
  auto render = [&](int outline) {
    int wrap = style.wrapWidth > 0 ? style.wrapWidth + 2 * outline : 0;
    return TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), white, static_cast<Uint32>(wrap));
  };
  TTF_SetFontOutline(f, 0);
  SDL_Surface* fill = render(0);
  if (!fill) return nullptr;
  Entry e;
  e.lastUsed = frame_;
  const int o = std::max(0, style.outline);
  if (o > 0) {
    TTF_SetFontOutline(f, o);
    SDL_Surface* line = render(o);
    // Measure and later calls use this same font and expect no outline on it.
    TTF_SetFontOutline(f, 0);
    if (line) {
      // The outline surface is larger by o on every side; centre the fill in one of its size.
      SDL_Surface* padded = SDL_CreateRGBSurfaceWithFormat(0, line->w, line->h, 32, SDL_PIXELFORMAT_ARGB8888);
      // Copies the fill's pixels with their alpha as they are, rather than blending them into the
      // empty canvas.
      SDL_SetSurfaceBlendMode(fill, SDL_BLENDMODE_NONE);
      SDL_Rect at{(line->w - fill->w) / 2, (line->h - fill->h) / 2, fill->w, fill->h};
      SDL_BlitSurface(fill, nullptr, padded, &at);
      auto lp = ToRgba(line), fp = ToRgba(padded);
      e.outline.Upload(line->w, line->h, lp.data());
      e.fill.Upload(padded->w, padded->h, fp.data());
      e.width = line->w;
      e.height = line->h;
      SDL_FreeSurface(padded);
      SDL_FreeSurface(line);
      SDL_FreeSurface(fill);
      return &entries_.emplace(std::move(key), std::move(e)).first->second;
    }
  }
  // Reached without an outline, and also when the outline pass failed: the text is then kept with
  // its fill only.
  auto fp = ToRgba(fill);
  e.fill.Upload(fill->w, fill->h, fp.data());
  e.width = fill->w;
  e.height = fill->h;
  SDL_FreeSurface(fill);
  return &entries_.emplace(std::move(key), std::move(e)).first->second;
}

void TextCache::EndFrame() {
  ++frame_;
  // An entry last used in frame 100 is kept through frame 280 and erased at 281. erase returns the
  // next iterator, which keeps the loop valid.
  for (auto it = entries_.begin(); it != entries_.end();)
    it = frame_ - it->second.lastUsed > kKeepFrames ? entries_.erase(it) : std::next(it);
}

}  // namespace sg::render
