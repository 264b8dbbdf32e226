// Where the local ads-and-analytics service writes what the game reported: one JSON object
// per line, flushed as soon as it is written so that a crash loses nothing before it.
//
//   {"t": 12.5, "name": "missionStarted", "params": [["missionType", "levels"], ["missionID", 3]]}
//   {"t": 40.0, "ad": "rewarded", "placement": "RVExtraCount", "result": "watched"}
//   {"t": 41.2, "call": "ShowRateUs"}
//
// "t" is game time in seconds (scaled). Parameters keep the order the game gave them, with
// their types: strings, integers, floats, booleans. Ad results: "watched", "declined", "none"
// for rewarded ads, "shown" or "none" for interstitials. "call" lines record the service's other
// requests (Init, the privacy and terms screens, the rate-us pop-up and its button).
// Every line is also kept in memory for tests.
#pragma once

#include <cstdio>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/result.h"

namespace sg {

// A parameter value as the game sends it.
using AnalyticsValue = std::variant<std::string, int, float, bool>;
// Parameters in the order they were added: {{"missionType", "levels"}, {"missionID", 3}}.
using AnalyticsParams = std::vector<std::pair<std::string, AnalyticsValue>>;

class AnalyticsSink {
 public:
  AnalyticsSink() = default;  // in memory only until Open
  ~AnalyticsSink();
  AnalyticsSink(const AnalyticsSink&) = delete;
  AnalyticsSink& operator=(const AnalyticsSink&) = delete;

  // Starts writing to path, replacing what the file held (one file per run).
  Result<void> Open(const std::string& path);
  void Close();
  bool isOpen() const { return file_ != nullptr; }
  // The first write to the file that failed (a full disk), empty while every line went in;
  // the file is not written after it.
  const std::string& writeError() const { return writeError_; }
  const std::string& path() const { return path_; }

  void Event(double t, std::string_view name, const AnalyticsParams& params);
  void AdRequest(double t, std::string_view kind, std::string_view placement, std::string_view result);
  void Call(double t, std::string_view call);

  // The latest lines written (also those before Open), without the newline: at most
  // kLineLimit, so a long session does not keep its whole events file in memory.
  static constexpr std::size_t kLineLimit = 512;
  const std::deque<std::string>& lines() const { return lines_; }

 private:
  void Write(std::string line);

  void Failed();

  std::FILE* file_ = nullptr;
  std::string path_;
  std::string writeError_;
  std::deque<std::string> lines_;
};

}  // namespace sg
