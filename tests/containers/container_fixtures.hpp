#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "containers/container.hpp"

namespace zelv::containers::testing {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// A directory of its own for each test, where the archivers and mtools make their files.
class Workdir : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zelv_containers_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  void write(const std::string& name, const Bytes& bytes) const {
    fs::create_directories(fs::path(path(name)).parent_path());
    std::ofstream(path(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  Bytes read(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  // Runs in the test's directory; quiet unless it fails.
  void sh(const std::string& command) const {
    const std::string line = "cd '" + dir_.string() + "' && (" + command + ") >/dev/null 2>&1";
    ASSERT_EQ(std::system(line.c_str()), 0) << command;
  }

  fs::path dir_;
};

// Distinct contents for each name, so that a read of the wrong entry shows.
inline Bytes content(std::size_t size, std::uint8_t seed) {
  Bytes b(size);
  for (std::size_t i = 0; i < size; ++i) b[i] = static_cast<std::uint8_t>(seed + i * 7 + i / 251);
  return b;
}

// Bytes no packer can shrink: a packed stream of them tells nothing in its first blocks.
inline Bytes noise(std::size_t size, std::uint32_t seed) {
  std::mt19937 engine(seed);
  Bytes b(size);
  for (auto& byte : b) byte = static_cast<std::uint8_t>(engine());
  return b;
}

inline std::vector<std::string> names_of(const Container& c) {
  std::vector<std::string> names;
  for (const Entry& e : c.entries()) names.push_back(e.directory ? e.name + "/" : e.name);
  return names;
}

inline std::size_t index_of(const Container& c, const std::string& name) {
  for (std::size_t i = 0; i < c.entries().size(); ++i)
    if (c.entries()[i].name == name) return i;
  ADD_FAILURE() << "no entry " << name;
  return c.entries().size();
}

}  // namespace zelv::containers::testing
