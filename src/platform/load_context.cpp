/*
 * Parses JSON text and turns a place inside it into a readable message prefix. Parsing keeps a
 * copy of the text, and a second pass over that copy maps JSON pointers to line numbers, run only
 * when a line is first asked for. While scene data is read, pushes and pops keep a pointer string
 * and a segment stack in step; an error or link request snapshots them. Both sides must build
 * pointers identically, or lookups miss.
 */
#include "platform/load_context.h"

#include <fmt/format.h>

#include "platform/world.h"

namespace sg {
namespace {

// The 200th nested level is accepted and the 201st refused. This also bounds the recursion of
// LineScanner::Value, which goes one call deeper per level.
constexpr int kMaxDepth = 200;

// JSON pointer escaping: the key "a/b~c" becomes "a~1b~0c". A slash in the result is therefore a
// separator, which LineOf relies on when it cuts a pointer back to its parent.
std::string EscapePointer(std::string_view key) {
  std::string out;
  for (char c : key) {
    if (c == '~') out += "~0";
    else if (c == '/') out += "~1";
    else out += c;
  }
  return out;
}

// Walks a JSON text that is known to be valid and records the line of every value.
class LineScanner {
 public:
  LineScanner(std::string_view t, std::unordered_map<std::string, int>& out) : t_(t), out_(out) {}
  void Run() {
    std::string ptr;
    Value(ptr);
  }

 private:
  // Line breaks are counted only here. That suffices because valid JSON has no raw line break
  // inside a string, and the scalar loop in Value stops before one.
  void Ws() {
    while (i_ < t_.size()) {
      char c = t_[i_];
      if (c == '\n') {
        ++line_;
        ++i_;
      } else if (c == ' ' || c == '\t' || c == '\r') {
        ++i_;
      } else {
        break;
      }
    }
  }
  std::string String() {
    std::size_t start = ++i_;
    bool escaped = false;
    while (i_ < t_.size() && t_[i_] != '"') {
      if (t_[i_] == '\\') {
        escaped = true;
        ++i_;
      }
      ++i_;
    }
    std::string_view raw = t_.substr(start, i_ - start);
    ++i_;
    if (!escaped) return std::string(raw);
    try {
      return Json::parse("\"" + std::string(raw) + "\"").get<std::string>();
    } catch (...) {
      return std::string(raw);
    }
  }
  // ptr is one buffer shared by the whole recursion: each child appends its segment and the caller
  // cuts it back to len afterwards. The line is recorded before descending, so a container gets
  // the line of its opening bracket.
  void Value(std::string& ptr) {
    Ws();
    if (i_ >= t_.size()) return;
    out_.emplace(ptr, line_);
    char c = t_[i_];
    if (c == '{') {
      ++i_;
      Ws();
      if (i_ < t_.size() && t_[i_] == '}') {
        ++i_;
        return;
      }
      while (i_ < t_.size()) {
        Ws();
        std::string key = String();
        Ws();
        ++i_;  // ':'
        std::size_t len = ptr.size();
        ptr += '/';
        ptr += EscapePointer(key);
        Value(ptr);
        ptr.resize(len);
        Ws();
        if (i_ < t_.size() && t_[i_] == ',') {
          ++i_;
          continue;
        }
        ++i_;  // '}'
        return;
      }
    } else if (c == '[') {
      ++i_;
      Ws();
      if (i_ < t_.size() && t_[i_] == ']') {
        ++i_;
        return;
      }
      std::size_t idx = 0;
      while (i_ < t_.size()) {
        std::size_t len = ptr.size();
        ptr += '/';
        ptr += std::to_string(idx++);
        Value(ptr);
        ptr.resize(len);
        Ws();
        if (i_ < t_.size() && t_[i_] == ',') {
          ++i_;
          continue;
        }
        ++i_;  // ']'
        return;
      }
    } else if (c == '"') {
      String();
    } else {
      while (i_ < t_.size() && t_[i_] != ',' && t_[i_] != '}' && t_[i_] != ']' && t_[i_] != '\n' && t_[i_] != ' ' &&
             t_[i_] != '\t' && t_[i_] != '\r')
        ++i_;
    }
  }

  std::string_view t_;
  std::size_t i_ = 0;
  int line_ = 1;
  std::unordered_map<std::string, int>& out_;
};

int LineAtByte(std::string_view text, std::size_t byte) {
  int line = 1;
  for (std::size_t i = 0; i < text.size() && i < byte; ++i)
    if (text[i] == '\n') ++line;
  return line;
}

// Nesting depth outside strings; deep documents are refused before any recursive work.
bool TooDeep(std::string_view text, std::size_t& where) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      // Skips the escaped character, so an escaped quote does not end the string and brackets
      // after it stay uncounted.
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') inString = true;
    else if (c == '{' || c == '[') {
      if (++depth > kMaxDepth) {
        where = i;
        return true;
      }
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return false;
}

}  // namespace

JsonLines::JsonLines(std::string_view text) : text_(text) {}

// A pointer without an entry loses its last segment until one matches: "/objects/0/speed" falls
// back to "/objects/0", then "/objects", then the root. With no text at all the answer is 1.
int JsonLines::LineOf(std::string_view pointer) const {
  if (!scanned_) {
    scanned_ = true;
    LineScanner(text_, lines_).Run();
    text_ = {};
  }
  std::string p(pointer);
  while (true) {
    auto it = lines_.find(p);
    if (it != lines_.end()) return it->second;
    if (p.empty()) return 1;
    auto slash = p.rfind('/');
    p.resize(slash == std::string::npos ? 0 : slash);
  }
}

// On failure out is left untouched and error is set; on success error is left as it was.
bool ParseJsonWithLines(std::string_view text, const std::string& file, ParsedJson& out, std::string& error) {
  std::size_t where = 0;
  if (TooDeep(text, where)) {
    error = fmt::format("{}:{}: nested deeper than {} levels", file, LineAtByte(text, where), kMaxDepth);
    return false;
  }
  try {
    out.doc = Json::parse(text.begin(), text.end());
  } catch (const Json::parse_error& e) {
    std::string what = e.what();
    // nlohmann prefixes "[json.exception.parse_error.101] parse error at line 3, column 5: ".
    auto colon = what.find(": ");
    std::string reason = colon == std::string::npos ? what : what.substr(colon + 2);
    // The parser's byte position counts from 1, hence the subtraction; the check keeps an unsigned
    // 0 from wrapping.
    error = fmt::format("{}:{}: syntax error: {}", file, LineAtByte(text, e.byte > 0 ? e.byte - 1 : 0), reason);
    return false;
  } catch (const Json::exception& e) {
    // A number beyond a double ("number overflow parsing '1e400'") comes without a position;
    // the line is that of the number's first appearance.
    std::string what = e.what();
    auto open = what.find('\''), close = what.rfind('\'');
    std::size_t at = 0;
    if (open != std::string::npos && close > open) {
      std::size_t found = text.find(what.substr(open + 1, close - open - 1));
      if (found != std::string_view::npos) at = found;
    }
    auto colon = what.find("] ");
    error = fmt::format("{}:{}: {}", file, LineAtByte(text, at), colon == std::string::npos ? what : what.substr(colon + 2));
    return false;
  }
  out.lines = JsonLines(text);
  return true;
}

LoadContext::LoadContext(World& world, std::string file, const JsonLines* lines)
    : world_(world), file_(std::move(file)), lines_(lines) {}

AssetStore& LoadContext::assets() const { return world_.assets(); }

void LoadContext::PushKey(std::string_view key, bool isField) {
  std::size_t len = pointer_.size();
  pointer_ += '/';
  pointer_ += EscapePointer(key);
  // The segment keeps the unescaped key for messages and the pointer's former length, so Pop can
  // restore it exactly.
  stack_.push_back({std::string(key), false, isField, len});
}

void LoadContext::PushIndex(std::size_t i) {
  std::size_t len = pointer_.size();
  pointer_ += '/';
  pointer_ += std::to_string(i);
  stack_.push_back({std::to_string(i), true, false, len});
}

void LoadContext::Pop() {
  if (stack_.empty()) return;
  pointer_.resize(stack_.back().pointerLen);
  stack_.pop_back();
}

void LoadContext::SetObject(GameObject* go, std::string path) {
  object_ = go;
  objectPath_ = std::move(path);
  // Until the next SetComponent, messages must not name the previous object's component.
  component_.clear();
}

// The field path starts at the first segment marked as a field. Non-field "objects", index 3,
// field "waves", index 2, field "delay" give "waves[2].delay", while the pointer is
// "/objects/3/waves/2/delay".
LoadContext::Place LoadContext::Here() const {
  Place p{pointer_, objectPath_, component_, {}};
  bool inField = false;
  for (const Segment& s : stack_) {
    if (s.isField) inField = true;
    if (!inField) continue;
    if (s.isIndex) p.field += "[" + s.text + "]";
    else p.field += (p.field.empty() ? "" : ".") + s.text;
  }
  return p;
}

std::string LoadContext::Describe(const Place& place) const {
  int line = lines_ ? lines_->LineOf(place.pointer) : 1;
  std::string out = fmt::format("{}:{}:", file_, line);
  if (!place.objectPath.empty()) out += " " + place.objectPath;
  if (!place.component.empty() || !place.field.empty()) {
    out += " ";
    out += place.component;
    if (!place.component.empty() && !place.field.empty()) out += ".";
    out += place.field;
  }
  return out;
}

void LoadContext::Error(std::string_view what) { errors_.push_back(Location() + ": " + std::string(what)); }

// Object and place are stored now, because the stack will have moved on by the time the link is
// resolved.
void LoadContext::RequestLink(std::string path, Assign assign) {
  links_.push_back({std::move(path), object_, Here(), std::move(assign)});
}

void Validator::Error(std::string_view field, std::string_view what) {
  std::string msg = location_;
  if (!field.empty()) msg += "." + std::string(field);
  msg += ": ";
  msg += what;
  errors_.push_back(std::move(msg));
}

}  // namespace sg
