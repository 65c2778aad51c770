// Writes the whole-run fuzzer's seed corpus into DIR: the project's own samples, whole and cut
// short, under a few switch and key settings, with and without palette files. With --memory, the
// in-memory targets' corpus: the samples and broken packed files under a few settings.
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "format/dump.hpp"
#include "fuzz_input.hpp"
#include "memory_input.hpp"
#include "sample_dumps.hpp"

namespace {

std::uint8_t extension_of(const std::string& name) {
  const std::string ext = name.substr(name.rfind('.') + 1);
  for (std::size_t i = 0; i < zelv::fuzz::kExtensions.size(); ++i) {
    if (zelv::fuzz::kExtensions[i] == ext) return static_cast<std::uint8_t>(i);
  }
  const auto folded = [](std::string_view a) {
    std::string out(a);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
  };
  for (std::size_t i = 0; i < zelv::fuzz::kExtensions.size(); ++i) {
    if (folded(zelv::fuzz::kExtensions[i]) == folded(ext)) return static_cast<std::uint8_t>(i);
  }
  return ext.size() >= 3 && ext[2] == 'S' ? 5 : 3;  // "SRS" is SCREEN 12 like "ss"
}

std::uint8_t switch_bits(std::string_view letters) {
  std::uint8_t bits = 0;
  for (char c : letters)
    bits |= static_cast<std::uint8_t>(1u << zelv::fuzz::kSwitchLetters.find(c));
  return bits;
}

class SeedWriter {
 public:
  explicit SeedWriter(std::filesystem::path dir) : dir_(std::move(dir)) {
    std::filesystem::create_directories(dir_);
  }
  void put(const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(dir_ / ("seed-" + std::to_string(count_++)),
                      std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  int count() const { return count_; }

 private:
  std::filesystem::path dir_;
  int count_ = 0;
};

// Packed files that break the rules in each way: a stream ending inside a run, a count of 0
// last, more than the picture, an end address one off.
std::vector<std::vector<std::uint8_t>> broken_packed_files() {
  const auto packed = [](std::vector<std::uint8_t> stream, int end_delta) {
    std::vector<std::uint8_t> bytes{0xFD, 0, 0, 0, 0, 0, 0};
    const int end = static_cast<int>(stream.size()) + end_delta;
    bytes[3] = static_cast<std::uint8_t>(end & 0xFF);
    bytes[4] = static_cast<std::uint8_t>(end >> 8);
    bytes.insert(bytes.end(), stream.begin(), stream.end());
    return bytes;
  };
  std::vector<std::uint8_t> too_long;
  for (int i = 0; i < 220; ++i)
    too_long.insert(too_long.end(), {0, 0, static_cast<std::uint8_t>(i)});
  return {packed({0x20, 0x1C, 0, 9}, 0), packed({0x20, 0}, 0), packed(too_long, 0),
          packed({7, 0x30, 0x40}, 1), packed(too_long, -1)};
}

// Settings bits as render_fuzz.cpp reads them: both corrections and the curve; none; carried
// error; plain grey; dithered grey.
constexpr std::uint8_t kMemorySettings[] = {0x23, 0x00, 0x27, 0x0B, 0x13};

void put_memory_seeds(SeedWriter& seeds) {
  auto dumps = zelv::samples::all_samples();
  for (auto& sample : zelv::samples::fixture_samples()) dumps.push_back(std::move(sample));
  for (const auto& sample : dumps) {
    const std::string ext = sample.name.substr(sample.name.rfind('.') + 1);
    const zelv::ScreenKind kind = zelv::kind_from_extension(ext);
    if (kind == zelv::ScreenKind::none) continue;
    for (std::uint8_t settings : kMemorySettings) {
      seeds.put(zelv::fuzz::encode_memory(kind, settings, 0, sample.bytes));
    }
    seeds.put(zelv::fuzz::encode_memory(kind, 0x23, 4, sample.bytes));
    seeds.put(zelv::fuzz::encode_memory(kind, 0x23, 0, std::span(sample.bytes).first(7)));
  }
  for (const auto& bytes : broken_packed_files()) {
    seeds.put(zelv::fuzz::encode_memory(zelv::ScreenKind::screen8, 0x23, 0, bytes));
  }
  // Packed pictures of every kind, COPY pictures (settings bit 7) and pairs (bit 6).
  for (const auto& sample : zelv::samples::collection_samples()) {
    const std::string ext = sample.name.substr(sample.name.rfind('.') + 1);
    const zelv::ScreenKind kind = zelv::kind_from_extension(ext);
    const bool copy = sample.name.starts_with("COPY");
    seeds.put(zelv::fuzz::encode_memory(kind, copy ? 0xA3 : 0x23, 0, sample.bytes));
    if (copy) continue;
    auto pair = sample.bytes;
    pair.insert(pair.end(), sample.bytes.begin(), sample.bytes.end());
    for (std::uint8_t settings : {0x63, 0x67, 0x40}) {
      seeds.put(zelv::fuzz::encode_memory(kind, settings, 0, pair));
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const bool memory = argc == 3 && std::string_view(argv[1]) == "--memory";
  if (argc != 2 && !memory) {
    std::fprintf(stderr, "usage: make_seeds [--memory] DIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[argc - 1];
  SeedWriter seeds(dir);
  if (memory) {
    put_memory_seeds(seeds);
    std::printf("%d seeds in %s\n", seeds.count(), dir.c_str());
    return 0;
  }
  auto put = [&](const zelv::fuzz::FuzzCase& c) { seeds.put(zelv::fuzz::encode(c)); };

  const auto palette = zelv::samples::screen5_bars_palette_file();
  auto dumps = zelv::samples::all_samples();
  for (auto& sample : zelv::samples::fixture_samples()) dumps.push_back(std::move(sample));
  for (const auto& sample : dumps) {
    if (sample.name.ends_with(".PL5")) continue;
    zelv::fuzz::FuzzCase c;
    c.extension = extension_of(sample.name);
    c.stem = sample.name.substr(0, sample.name.find('.'));
    c.dump = sample.bytes;
    put(c);
    for (std::string_view letters : {"p", "d", "mr", "nf", "x", "y"}) {
      c.switches = switch_bits(letters);
      put(c);
    }
    c.switches = 0;
    // A space after line 3, and the wait with no key to come.
    c.space_at_poll = 4;
    c.wait_key = true;
    put(c);
    c.space_at_poll = 0;
    c.wait_key = false;
    // Cut short: a header alone and half a picture.
    const std::vector<std::uint8_t> header(sample.bytes.begin(), sample.bytes.begin() + 7);
    c.dump = header;
    put(c);
    const std::vector<std::uint8_t> half(sample.bytes.begin(),
                                         sample.bytes.begin() + sample.bytes.size() / 2);
    c.dump = half;
    put(c);
  }

  const auto broken = broken_packed_files();
  for (std::uint8_t extension : {std::uint8_t{2}, std::uint8_t{5}}) {
    for (const auto& bytes : broken) {
      zelv::fuzz::FuzzCase c;
      c.extension = extension;
      c.stem = "RUNS";
      c.dump = bytes;
      put(c);
    }
  }

  // SCREEN 5 and 7 with palette files, whole and cut short, and names that are not ASCII.
  const auto bars = zelv::samples::screen5_colour_bars();
  for (std::size_t length : {32u, 48u, 17u}) {
    zelv::fuzz::FuzzCase c;
    c.stem = "BARS";
    c.palette_file = true;
    c.palette.assign(palette.begin(), palette.begin() + std::min(length, palette.size()));
    c.palette.resize(length, 0x77);
    c.dump = bars;
    put(c);
  }
  // The forms real collections hold, and page 1 beside a page 0 in every form it may take.
  for (const auto& sample : zelv::samples::collection_samples()) {
    zelv::fuzz::FuzzCase c;
    c.extension = extension_of(sample.name);
    c.stem = sample.name.substr(0, sample.name.find('.'));
    c.dump = sample.bytes;
    put(c);
  }
  const auto card = zelv::samples::screen7_test_card();
  std::vector<std::uint8_t> short_page(200, 0x35);
  short_page[0] = 0xFE;
  short_page[1] = short_page[2] = 0;
  for (std::vector<std::uint8_t> page1 :
       {short_page, std::vector<std::uint8_t>(40, 0x41), std::vector<std::uint8_t>{},
        std::vector<std::uint8_t>{zelv::fuzz::companion_directory},
        std::vector<std::uint8_t>{zelv::fuzz::companion_fifo},
        std::vector<std::uint8_t>{zelv::fuzz::companion_device_link},
        std::vector<std::uint8_t>{zelv::fuzz::companion_dangling_link}}) {
    zelv::fuzz::FuzzCase c;
    c.extension = extension_of("PAIR.s70");
    c.stem = "PAIR";
    c.palette_file = true;
    c.palette = page1;
    c.dump = card;
    put(c);
  }
  zelv::fuzz::FuzzCase named;
  named.stem = "\x83\x5C\x83\x74\x83\x67";  // a Shift-JIS name with 0x5C in it
  named.shift_jis = true;
  named.snapshots = true;
  named.switches = switch_bits("r");
  named.existing_rgb = true;
  named.dump = bars;
  put(named);
  named.stem = "\xFF\xFE\x1B[2J";
  named.shift_jis = false;
  named.existing_rgb = false;
  named.rgb_directory = true;
  put(named);
  std::printf("%d seeds in %s\n", seeds.count(), dir.c_str());
  return 0;
}
