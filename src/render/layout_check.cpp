/*
 * Lays out a world's screen-space canvases at a chosen size and reports what a player would see as
 * broken. A depth-first walk from the root canvases turns active objects into a flat list of
 * rectangles in drawing order, noting texts that do not fit on the way. The list is then checked
 * for texts showing through see-through backdrops, stripped of what backdrops cover, and checked
 * for blocked buttons, elements off the screen and overlaps. The drawing order ties the stages
 * together: covering, hiding and image-over-text are decided by it, so the walk has to visit
 * objects as they are drawn.
 */
#include "render/layout_check.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

#include "platform/camera.h"
#include "platform/event_system.h"
#include "platform/game_object.h"
#include "platform/ui_widgets.h"
#include "platform/world.h"
#include "render/text.h"

namespace sg::render {
namespace {

// Pixels two rectangles must share on both axes to count as overlapping (anti-aliased edges
// and outlines touch without covering anything).
constexpr float kOverlapSlack = 2;
// Pixels an element may reach past the screen's edge.
constexpr float kScreenSlack = 1;
// Images and texts whose drawn alpha is at or below this are not listed, so an element faded out
// causes no findings.
constexpr float kMinAlpha = 0.02f;
// A backdrop at least this opaque hides what it covers; a lighter one (a greyed cover) lets it
// show through, faintly but readably.
constexpr float kOpaqueVeil = 0.95f;

// The sizes are clamped at zero, so rectangles that do not meet give an empty result instead of a
// negative one. Spans 0..10 and 8..18 share 2 pixels, which is still within kOverlapSlack.
Rect Intersect(const Rect& a, const Rect& b) {
  float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// Runs of separators yield no empty words, and a blank string yields an empty list.
std::vector<std::string> Words(const std::string& s) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (c == ' ' || c == '\n' || c == '\t') {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

struct Collector {
  World& world;
  TextCache& texts;
  std::vector<LayoutElement> elements;
  std::vector<std::string> findings;
  int order = 0;

  int Width(const std::string& s, const TextStyle& st) {
    int w = 0, h = 0;
    texts.Measure(s, st, w, h);
    return w;
  }

  // Size of a text as the renderer lays it out: lines broken at '\n' and, with a wrap width,
  // between words; sets brokenWord when a single word is wider than the wrap.
  void MeasureWrapped(const std::string& s, const TextStyle& st, int& w, int& h, bool& brokenWord) {
    // The outline is taken off the line height here and added back once at the end, since it
    // surrounds the block and not each line: 3 lines of 20 px with an outline of 2 come to 64 px.
    brokenWord = false;
    int lineH = 0, dummy = 0;
    texts.Measure("Ag", st, dummy, lineH);
    lineH -= 2 * st.outline;
    if (st.wrapWidth <= 0) {
      texts.Measure(s, st, w, h);
      return;
    }
    int lines = 0, widest = 0;
    std::size_t start = 0;
    // The <= lets an empty string, or the end after a final newline, count as one more empty line:
    // "A\n" is two lines high.
    while (start <= s.size()) {
      std::size_t end = s.find('\n', start);
      std::string para = s.substr(start, end == std::string::npos ? std::string::npos : end - start);
      std::string line;
      int paraLines = 0;
      for (const std::string& word : Words(para)) {
        TextStyle plain = st;
        plain.outline = 0;
        if (Width(word, plain) > st.wrapWidth) brokenWord = true;
        std::string tryLine = line.empty() ? word : line + " " + word;
        // The first word of a line is accepted even when it is too wide, otherwise an empty line
        // would be counted before it.
        if (!line.empty() && Width(tryLine, plain) > st.wrapWidth) {
          widest = std::max(widest, Width(line, plain));
          ++paraLines;
          line = word;
        } else {
          line = tryLine;
        }
      }
      TextStyle plain = st;
      plain.outline = 0;
      widest = std::max(widest, std::min(st.wrapWidth, line.empty() ? 0 : Width(line, plain)));
      // The extra one is the line still being filled when the words run out; an empty paragraph
      // counts as that one line.
      lines += paraLines + 1;
      if (end == std::string::npos) break;
      start = end + 1;
    }
    w = widest + 2 * st.outline;
    h = lines * lineH + 2 * st.outline;
  }

  // The ppu argument is screen pixels per unit of the object's own rectangle; font sizes are
  // scaled by it before measuring, so size 14 at 1.5 is measured at 21 pixels.
  void AddText(GameObject& go, const Text& t, const std::string& panel, const Rect& box, float ppu) {
    if (t.text.empty() || t.DrawColor().a <= kMinAlpha) return;
    auto pixels = [&](int size) { return std::max(1, static_cast<int>(std::lround(static_cast<float>(size) * ppu))); };
    TextStyle st;
    st.bold = t.bold;
    // The alignment's value counts columns within rows, three to a row: 5 gives column 2 and row
    // 1, which the factors below turn into the right edge at mid height.
    int a = static_cast<int>(t.alignment), col = a % 3, row = a / 3;
    bool wrap = t.horizontalOverflow == HorizontalWrapMode::Wrap;
    int wrapW = wrap ? std::max(1, static_cast<int>(std::floor(box.width))) : 0;
    int size = t.fontSize;
    // Binary search for the largest size that fits, relying on larger sizes needing more room.
    // With 10 to 40 it tries 25, then 33 if that fits or 17 if not. When nothing fits, the minimum
    // stays and the fit check below judges it.
    if (t.bestFit) {
      int lo = std::max(1, t.minSize), hi = std::max(lo, t.maxSize), best = lo;
      while (lo <= hi) {
        int mid = (lo + hi) / 2;
        TextStyle s = st;
        s.pixelSize = pixels(mid);
        s.wrapWidth = wrapW;
        int w = 0, h = 0;
        texts.Measure(t.text, s, w, h);
        if (w <= box.width + 1 && h <= box.height + 1) best = mid, lo = mid + 1;
        else hi = mid - 1;
      }
      size = best;
    }
    st.pixelSize = pixels(size);
    st.wrapWidth = wrapW;
    auto* ol = go.GetComponent<Outline>();
    // Set after the size is settled because it depends on it: 40 px gives 2.8, rounded to 3, and
    // small texts get at least 1.
    if (t.outline || (ol && ol->enabled())) st.outline = std::max(1, static_cast<int>(std::lround(st.pixelSize * 0.07f)));
    int w = 0, h = 0;
    bool broken = false;
    MeasureWrapped(t.text, st, w, h, broken);
    std::string path = go.path();
    if (broken)
      findings.push_back(fmt::format("fit: {} \"{}\" breaks inside a word (box {:.0f} px wide)", path, t.text, box.width));
    // A wrapped text is not tested for width here; a word too wide for the box has its own finding
    // above.
    bool wide = !wrap && static_cast<float>(w) > box.width + 2;
    // A line's leading and descent are mostly blank: a single line may reach into them.
    int lineH = 0, lineW = 0;
    texts.Measure("Ag", st, lineW, lineH);
    // With a 40 px line and a 30 px box the limit is 30 + 2 + 10 = 42, so a single line still
    // passes.
    bool tall = static_cast<float>(h) > box.height + 2 + 0.25f * static_cast<float>(lineH);
    if (wide || tall)
      findings.push_back(fmt::format("fit: {} \"{}\" needs {}x{} px, its box is {:.0f}x{:.0f}", path, t.text, w, h,
                                     box.width, box.height));
    // The ink, placed in the box as the renderer places it.
    float tw = static_cast<float>(w), th = static_cast<float>(h);
    float ax = col * 0.5f, ay = 1.0f - row * 0.5f;
    // The alignment factor shares out the spare room. When the text is larger than its box that
    // room is negative and the ink sticks out: 120 px centred in 100 starts 10 px left of the box.
    Rect ink{box.x + ax * (box.width - tw), box.y + ay * (box.height - th), tw, th};
    LayoutElement e;
    e.path = path;
    e.panel = panel;
    e.kind = LayoutElement::Kind::Text;
    e.rect = ink;
    e.backdrop = t.backdrop;
    e.order = order++;
    elements.push_back(e);
  }

  void AddImage(GameObject& go, const Image& img, const std::string& panel, const Rect& box) {
    if (img.DrawColor().a <= kMinAlpha) return;
    if (img.type == ImageType::Filled && img.fillAmount() <= 0.001f) return;
    Rect r = box;
    // The picture is taken as a square on the shorter side, centred: a 200x100 box gives 100x100,
    // moved in by 50.
    if (img.preserveAspect && !img.sprite.empty()) {
      float side = std::min(r.width, r.height);
      r = {r.x + (r.width - side) / 2, r.y + (r.height - side) / 2, side, side};
    }
    LayoutElement e;
    e.path = go.path();
    e.panel = panel;
    e.kind = LayoutElement::Kind::Image;
    e.rect = r;
    e.backdrop = img.backdrop;
    e.alpha = img.DrawColor().a;
    e.order = order++;
    elements.push_back(e);
  }

  // Parents are recorded before their children, which makes the order counter follow the drawing.
  // An inactive object ends the walk for its whole subtree.
  void Visit(GameObject& go, const std::string& panel, int depth) {
    if (!go.activeSelf()) return;
    std::string mine = panel;
    if (depth == 1) mine = go.path();
    if (auto* c = go.GetComponent<Canvas>(); c && c->enabled() && depth > 0 && c->overrideSorting) mine = go.path();
    // The root canvas itself (depth 0) adds no element. A box under half a pixel adds none either,
    // but its children are still visited.
    if (auto* rt = go.GetComponent<RectTransform>(); rt && depth > 0) {
      Rect box = rt->screenRect();
      Rect local = rt->rect();
      float ppu = local.width > 0 ? box.width / local.width : 1;
      if (box.width > 0.5f && box.height > 0.5f) {
        for (auto& comp : go.components()) {
          if (!comp->enabled()) continue;
          if (auto* img = dynamic_cast<Image*>(comp.get())) AddImage(go, *img, mine, box);
          else if (auto* txt = dynamic_cast<Text*>(comp.get())) AddText(go, *txt, mine, box, ppu);
        }
        // A button draws nothing itself, so it reads the order counter without advancing it.
        if (auto* b = go.GetComponent<Button>(); b && b->enabled() && b->IsInteractable()) {
          LayoutElement e;
          e.path = go.path();
          e.panel = mine;
          e.kind = LayoutElement::Kind::Button;
          e.rect = box;
          e.order = order;
          elements.push_back(e);
        }
      }
    }
    Transform& t = go.transform();
    for (int i = 0; i < t.childCount(); ++i) Visit(t.GetChild(i)->gameObject(), mine, depth + 1);
  }
};

// The slash test keeps "Menu/Bar" from counting as inside "Menu/B". A path is not inside itself,
// so callers that need equality test it separately.
bool Inside(const std::string& path, const std::string& ancestor) {
  return path.size() > ancestor.size() && path.compare(0, ancestor.size(), ancestor) == 0 && path[ancestor.size()] == '/';
}

}  // namespace

std::vector<std::string> CheckLayoutAt(World& world, TextCache& texts, int width, int height,
                                       std::vector<LayoutElement>* out) {
  // The size must be set before the canvases are refreshed, and both must come before the walk,
  // which reads the resulting screen rectangles.
  Screen& screen = Screen::Of(world);
  screen.width = width;
  screen.height = height;
  RefreshAllCanvases(world);
  Collector c{world, texts, {}, {}};
  std::vector<Canvas*> roots;
  for (Canvas* cv : EventSystem::Of(world).canvases())
    if (cv->isActiveAndEnabled() && cv->isRootCanvas() && cv->isScreenSpace()) roots.push_back(cv);
  // Lower sorting orders are visited first, with creation order breaking ties, so later elements
  // lie on top.
  std::stable_sort(roots.begin(), roots.end(), [](Canvas* a, Canvas* b) {
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    return a->creationOrder() < b->creationOrder();
  });
  for (Canvas* cv : roots) c.Visit(cv->gameObject(), cv->gameObject().path(), 0);

  const Rect screenRect{0, 0, static_cast<float>(width), static_cast<float>(height)};
  // This refers to the live list, which is thinned out below; the copy named all keeps the full
  // one, so a backdrop that is itself covered still covers others.
  auto& els = c.elements;
  using Kind = LayoutElement::Kind;
  // What a backdrop drawn later covers lies under a veil (a modal panel's dimmer): dimmed and
  // out of reach by design, so it takes part in no check.
  const std::vector<LayoutElement> all = els;
  // A backdrop does not veil itself or its descendants, and must cover nine tenths of an element's
  // area: 4500 of the 5000 square pixels of a 100x50 one.
  auto veils = [&](const LayoutElement& v, const LayoutElement& e) {
    if (!v.backdrop || v.order <= e.order || Inside(e.path, v.path) || e.path == v.path) return false;
    Rect in = Intersect(v.rect, e.rect);
    return in.width * in.height >= 0.9f * e.rect.width * e.rect.height;
  };
  // Except that a text shows through a see-through backdrop: another text drawn on that
  // backdrop over it reads as two texts on top of each other, unless an opaque image drawn
  // between them (a modal card's face) hides it there.
  auto hiddenBetween = [&](const Rect& r, int after, int before) {
    return std::any_of(all.begin(), all.end(), [&](const LayoutElement& u) {
      if (u.kind != Kind::Image || u.alpha < kOpaqueVeil || u.order <= after || u.order >= before) return false;
      Rect in = Intersect(u.rect, r);
      return in.width * in.height >= 0.9f * r.width * r.height;
    });
  };
  for (const LayoutElement& e : all) {
    if (e.kind != Kind::Text) continue;
    bool hidden = false;
    std::vector<const LayoutElement*> through;
    // One opaque veil settles that the text is unseen; see-through ones are gathered, and texts
    // inside them are then compared with this one.
    for (const LayoutElement& v : all)
      if (veils(v, e)) {
        if (v.alpha >= kOpaqueVeil) hidden = true;
        else through.push_back(&v);
      }
    if (hidden) continue;
    for (const LayoutElement* v : through)
      for (const LayoutElement& t : all) {
        if (t.kind != Kind::Text || !Inside(t.path, v->path)) continue;
        Rect in = Intersect(t.rect, e.rect);
        if (in.width <= kOverlapSlack || in.height <= kOverlapSlack || hiddenBetween(in, e.order, t.order)) continue;
        c.findings.push_back(fmt::format("overlap: {} and {} (shows through {}) ({:.0f}x{:.0f} px)", e.path, t.path,
                                         v->path, in.width, in.height));
      }
  }
  // This has to follow the show-through check, which needs the veiled texts.
  std::erase_if(els, [&](const LayoutElement& e) {
    return std::any_of(all.begin(), all.end(), [&](const LayoutElement& v) { return veils(v, e); });
  });
  for (std::size_t i = 0; i < els.size(); ++i) {
    const LayoutElement& a = els[i];
    // Buttons get the tap check alone. Their images and texts are elements of their own and pass
    // through the checks below.
    if (a.kind == Kind::Button) {
      Vector2 centre = a.rect.center();
      if (!screenRect.Contains(centre)) continue;  // reported as off screen below
      UiHit hit = EventSystem::Of(world).Raycast(centre);
      if (hit.button && hit.button->gameObject().path() == a.path) continue;
      std::string taker = hit.object ? hit.object->path() : std::string("nothing");
      // A hit on the button's own object or a child, with no other button answering, is not a
      // theft of the tap.
      if (hit.object && (hit.object->path() == a.path || Inside(hit.object->path(), a.path)) && !hit.button) continue;
      c.findings.push_back(fmt::format("tap: {} is taken by {}", a.path, taker));
      continue;
    }
    if (!a.backdrop) {
      // A 50 px wide element at x = -3 keeps 47 px, and 47 + 1 < 50 reports it; at x = -1 it
      // passes.
      Rect in = Intersect(a.rect, screenRect);
      if (in.width + kScreenSlack < a.rect.width || in.height + kScreenSlack < a.rect.height)
        c.findings.push_back(fmt::format("offscreen: {} at {:.0f},{:.0f} {:.0f}x{:.0f}", a.path, a.rect.x, a.rect.y,
                                         a.rect.width, a.rect.height));
    }
    // The erase kept the order, so b was recorded after a; that is why only b is tested as the
    // image on top.
    for (std::size_t j = i + 1; j < els.size(); ++j) {
      const LayoutElement& b = els[j];
      if (b.kind == Kind::Button || a.backdrop || b.backdrop) continue;
      Rect in = Intersect(a.rect, b.rect);
      if (in.width <= kOverlapSlack || in.height <= kOverlapSlack) continue;
      bool bothTexts = a.kind == Kind::Text && b.kind == Kind::Text;
      bool samePanel = a.panel == b.panel;
      // Within a panel: texts on texts, and an image drawn over a text (a badge on a price).
      bool imageOverText = a.kind == Kind::Text && b.kind == Kind::Image && !Inside(b.path, a.path) && b.path != a.path;
      if (samePanel && !bothTexts && !imageOverText) continue;
      // A canvas that sorts on its own is a different panel from its ancestors, yet lying over
      // them is normal, so such pairs count only in the text cases.
      if (Inside(b.path, a.path) || Inside(a.path, b.path)) {
        if (!bothTexts && !imageOverText) continue;
      }
      c.findings.push_back(fmt::format("overlap: {} and {} ({:.0f}x{:.0f} px)", a.path, b.path, in.width, in.height));
    }
  }
  // The caller receives the list without the veiled elements.
  if (out) *out = std::move(els);
  return std::move(c.findings);
}

}  // namespace sg::render
