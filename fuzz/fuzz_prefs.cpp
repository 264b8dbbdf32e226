// The save file is untrusted: whatever bytes lie in place of prefs.db, the store opens (or
// sets the file aside), reads every key of the catalogue and takes a write.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "fuzz_common.h"

#include "platform/prefs.h"
#include "session/prefs_keys.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace fs = std::filesystem;
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("sg_fuzz_prefs_" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
  }();
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string path = (dir / "prefs.db").string();
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

  auto prefs = sg::Prefs::Open(path);
  namespace keys = game::keys;
  for (const keys::IntKey& k : {keys::levelNoPref, keys::cashPref, keys::levelprogressNo, keys::rocketNoPref,
                                keys::currentCountPref, keys::HighscoreBoardNoPref, keys::hostageVariantPref})
    prefs->GetIntClamped(k.name, k.def, 0, 100);
  prefs->GetFloat(keys::rewardLoadFillerPref.name, keys::rewardLoadFillerPref.def);
  prefs->GetString(keys::LastTimeClicked);
  prefs->HasKey(keys::LastTimeClicked);
  prefs->SetInt(keys::levelNoPref.name, 1);
  return 0;
}
