/*
 * Turns each report into an ordered JSON object, dumps it as one line and passes it to Write,
 * which sends it to the open file and to a bounded queue in memory. A failed write closes the file
 * and keeps the reason, while the queue goes on collecting.
 */
#include "platform/analytics_sink.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <nlohmann/json.hpp>

namespace sg {
namespace {

using OrderedJson = nlohmann::ordered_json;

// A float as the game meant it: 0.1f is written 0.1, not 0.10000000149011612.
OrderedJson FloatJson(float f) {
  // JSON has no NaN or infinity, so these become null.
  if (!std::isfinite(f)) return nullptr;
  char buf[32];
  double d = f;
#if defined(_LIBCPP_VERSION)
  // This C++ library cannot write floats with to_chars: the fewest digits that read back as f.
  for (int digits = 1; digits <= 9; ++digits) {
    // Nine significant digits are enough to tell every float apart, so the loop ends with a text
    // that reads back as f.
    std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(f));
    if (std::strtof(buf, nullptr) == f) break;
  }
  d = std::strtod(buf, nullptr);
#else
  // to_chars gives the shortest text that reads back as the same float; parsing that as a double
  // makes the dump print 0.1. If it fails, d keeps the plainly widened value.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
  if (ec == std::errc()) std::from_chars(buf, end, d);
#endif
  return d;
}

OrderedJson ValueJson(const AnalyticsValue& v) {
  return std::visit(
      [](const auto& x) -> OrderedJson {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, float>) return FloatJson(x);
        else return x;
      },
      v);
}

// For example, 12.34567 is scaled to 12345.67, rounded to 12346 and returned as 12.346.
double Seconds(double t) {
  // Whole milliseconds keep the lines short and stable between runs.
  return std::round(t * 1000.0) / 1000.0;
}

}  // namespace

AnalyticsSink::~AnalyticsSink() { Close(); }

Result<void> AnalyticsSink::Open(const std::string& path) {
  // Closing the previous file can set writeError_, so the clear has to follow it.
  Close();
  writeError_.clear();
  file_ = std::fopen(path.c_str(), "w");
  if (!file_) return MakeError(path + ": cannot write the events file (" + std::strerror(errno) + ")");
  path_ = path;
  return {};
}

void AnalyticsSink::Close() {
  // fclose flushes what is still buffered and can fail too; an earlier error is kept over this
  // one.
  if (file_ && std::fclose(file_) != 0 && writeError_.empty())
    writeError_ = path_ + ": cannot write the events file (" + std::strerror(errno) + ")";
  file_ = nullptr;
}

void AnalyticsSink::Failed() {
  // The message is built before fclose, which could overwrite errno.
  writeError_ = path_ + ": cannot write the events file (" + std::strerror(errno) + "); it ends before this run did";
  std::fclose(file_);
  file_ = nullptr;
}

void AnalyticsSink::Write(std::string line) {
  if (file_ && (std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fputc('\n', file_) == EOF ||
                std::fflush(file_) != 0))
    Failed();
  if (lines_.size() == kLineLimit) lines_.pop_front();
  lines_.push_back(std::move(line));
}

void AnalyticsSink::Event(double t, std::string_view name, const AnalyticsParams& params) {
  OrderedJson ps = OrderedJson::array();
  // Pairs in an array keep their order and let a repeated key appear twice.
  for (const auto& [key, value] : params) ps.push_back(OrderedJson::array({key, ValueJson(value)}));
  OrderedJson j;
  j["t"] = Seconds(t);
  j["name"] = name;
  j["params"] = std::move(ps);
  // An indent of -1 keeps the object on one line, and the replace handler substitutes invalid
  // UTF-8, on which dump would otherwise throw.
  Write(j.dump(-1, ' ', false, OrderedJson::error_handler_t::replace));
}

void AnalyticsSink::AdRequest(double t, std::string_view kind, std::string_view placement, std::string_view result) {
  OrderedJson j;
  j["t"] = Seconds(t);
  j["ad"] = kind;
  j["placement"] = placement;
  j["result"] = result;
  Write(j.dump(-1, ' ', false, OrderedJson::error_handler_t::replace));
}

void AnalyticsSink::Call(double t, std::string_view call) {
  OrderedJson j;
  j["t"] = Seconds(t);
  j["call"] = call;
  Write(j.dump(-1, ' ', false, OrderedJson::error_handler_t::replace));
}

}  // namespace sg
