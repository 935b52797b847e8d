#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace testing_support {

/// Runs SQL on a database file with the sqlite3 shell and returns what it prints: for stores our own
/// code never writes (other programs' tables, values past 32 bits). Empty when the shell fails.
inline std::string sqliteShell(const std::filesystem::path& file, const std::string& sql) {
  auto script = file;
  script += ".sql";
  std::ofstream(script) << sql << "\n";
  std::string command = "sqlite3 -batch '" + file.string() + "' < '" + script.string() + "' 2>&1";
  std::string out;
  if (std::FILE* p = ::popen(command.c_str(), "r")) {
    char buf[256];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    if (::pclose(p) != 0) out.clear();
  }
  std::filesystem::remove(script);
  return out;
}

}  // namespace testing_support
