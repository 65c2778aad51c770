// Writes the project's sample pictures into the directory given as the only argument.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "sample_dumps.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_samples DIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  for (const auto& sample : zelv::samples::all_samples()) {
    std::ofstream out(dir / sample.name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(sample.bytes.data()),
              static_cast<std::streamsize>(sample.bytes.size()));
    if (!out) {
      std::fprintf(stderr, "make_samples: cannot write %s\n", (dir / sample.name).c_str());
      return 1;
    }
  }
  return 0;
}
