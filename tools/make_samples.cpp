// Writes the project's sample pictures into DIR, with --more also those of a collection (SCREEN 3,
// pages, packed and COPY pictures), or with --collection N a generated collection of N pictures
// of the four kinds (for the whole-run benchmark).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "sample_dumps.hpp"

namespace {

bool write_sample(const std::filesystem::path& dir, const zelv::samples::SampleFile& sample) {
  std::ofstream out(dir / sample.name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(sample.bytes.data()),
            static_cast<std::streamsize>(sample.bytes.size()));
  if (out) return true;
  std::fprintf(stderr, "make_samples: cannot write %s\n", (dir / sample.name).c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const bool collection = argc == 4 && std::strcmp(argv[1], "--collection") == 0;
  const bool more = argc == 3 && std::strcmp(argv[1], "--more") == 0;
  // A DIR that begins with "-" is an option mistyped (--help): no folder of that name is made.
  if ((argc != 2 && !collection && !more) || argv[argc - 1][0] == '-') {
    std::fprintf(stderr, "usage: make_samples [--more] DIR | make_samples --collection N DIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[argc - 1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (collection) {
    const int count = std::atoi(argv[2]);
    for (int i = 0; i < count; ++i) {
      if (!write_sample(dir, zelv::samples::collection_picture(i))) return 1;
    }
    return 0;
  }
  for (const auto& sample : zelv::samples::all_samples()) {
    if (!write_sample(dir, sample)) return 1;
  }
  if (!more) return 0;
  for (const auto& sample : zelv::samples::collection_samples()) {
    if (!write_sample(dir, sample)) return 1;
  }
  return 0;
}
