/*
 * Turns text bytes into code points and back, through iconv and a hand-written UTF-8 decoder.
 * decode_next picks the path: straight to Shift-JIS when the flag asks for it, otherwise UTF-8
 * first with Shift-JIS as the fallback. Both paths move `pos` forward, so a loop over the bytes
 * ends. The iconv handles and the width cache are statics shared by the calls without a lock, so
 * calls must not run at the same time.
 */
#include "screen/encoding.hpp"

#include <iconv.h>
#include <langinfo.h>

#include <array>
#include <clocale>
#include <cstring>
#include <unordered_map>

namespace zelv::screen {
namespace {

// One converter per direction for the run, opened on first use.
class Converter {
 public:
  Converter(const char* to, const char* from) : handle_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(handle_);
  }
  bool ok() const { return handle_ != reinterpret_cast<iconv_t>(-1); }
  // Converts all of `in`; false when some byte could not be converted.
  bool convert(std::string_view in, std::string& out) {
    out.clear();
    if (!ok()) return false;
    // An earlier call may have stopped in the middle of its input; this puts the shared handle
    // back in its initial state.
    iconv(handle_, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    std::size_t left = in.size();
    std::array<char, 256> chunk;
    while (left > 0) {
      char* dst = chunk.data();
      std::size_t room = chunk.size();
      const std::size_t done = iconv(handle_, &src, &left, &dst, &room);
      out.append(chunk.data(), chunk.size() - room);
      // A full chunk is no failure: iconv has already moved `src` and `left`, so the next round
      // goes on from there. Invalid or cut-off input ends the call, with `out` holding what came
      // before it.
      if (done == static_cast<std::size_t>(-1) && errno != E2BIG) return false;
    }
    return true;
  }

 private:
  iconv_t handle_;
};

Converter& utf8_to_cp932() {
  static Converter converter("CP932", "UTF-8");
  return converter;
}
Converter& cp932_to_utf32() {
  // The byte order is named because plain UTF-32 may put a byte order mark first, and the check
  // for exactly four bytes would then fail.
  static Converter converter("UTF-32LE", "CP932");
  return converter;
}
Converter& utf32_to_cp932() {
  static Converter converter("CP932", "UTF-32LE");
  return converter;
}

bool is_shift_jis_lead(unsigned char c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// One Shift-JIS character at `pos`, or kUndecodable.
char32_t decode_shift_jis(std::string_view bytes, std::size_t& pos) {
  const auto lead = static_cast<unsigned char>(bytes[pos]);
  const std::size_t length = (is_shift_jis_lead(lead) && pos + 1 < bytes.size()) ? 2 : 1;
  std::string out;
  if (!cp932_to_utf32().convert(bytes.substr(pos, length), out) || out.size() != 4) {
    // Just the lead is skipped, so the byte after it is decoded on its own: 81 20 gives
    // kUndecodable, then a space.
    ++pos;
    return kUndecodable;
  }
  pos += length;
  char32_t code;
  std::memcpy(&code, out.data(), 4);
  return code;
}

}  // namespace

bool locale_is_shift_jis() {
  // Until this call the program runs in the "C" locale, and nl_langinfo would answer for that one
  // instead of the user's.
  if (std::setlocale(LC_CTYPE, "") == nullptr) return false;
  const char* codeset = nl_langinfo(CODESET);
  for (const char* name : {"SHIFT_JIS", "SHIFT-JIS", "SJIS", "CP932", "WINDOWS-31J", "MS_KANJI"}) {
    if (strcasecmp(codeset, name) == 0) return true;
  }
  return false;
}

std::string utf8_to_shift_jis(std::string_view utf8) {
  std::string out;
  if (!utf8_to_cp932().convert(utf8, out)) return std::string(utf8);
  return out;
}

char32_t decode_next(std::string_view bytes, std::size_t& pos, bool shift_jis) {
  if (shift_jis) return decode_shift_jis(bytes, pos);
  // By the position, not the value: a U+FFFD written in the text is a character like any other.
  if (const auto code = decode_utf8(bytes, pos)) return *code;
  return decode_shift_jis(bytes, pos);
}

std::optional<char32_t> decode_utf8(std::string_view bytes, std::size_t& pos) {
  const auto lead = static_cast<unsigned char>(bytes[pos]);
  int length = lead < 0x80         ? 1
               : (lead >> 5) == 6  ? 2
               : (lead >> 4) == 14 ? 3
               : (lead >> 3) == 30 ? 4
                                   : 0;
  if (length == 0 || pos + length > bytes.size()) return std::nullopt;
  // The shift keeps the lead's payload bits. For E3 81 82 the length is 3 and the mask 0x0F, so
  // the code goes 0x3, 0xC1, 0x3042.
  char32_t code = length == 1 ? lead : lead & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(bytes[pos + i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    code = code << 6 | (next & 0x3F);
  }
  static constexpr char32_t kMinimum[5] = {0, 0, 0x80, 0x800, 0x10000};
  // C0 80 would decode to 0, below the 0x80 a two-byte form must reach, so it is refused as
  // overlong.
  if (code < kMinimum[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    return std::nullopt;
  }
  pos += static_cast<std::size_t>(length);
  return code;
}

int shift_jis_length(char32_t code) {
  if (code < 0x80) return 1;
  static std::unordered_map<char32_t, int> known;
  if (auto it = known.find(code); it != known.end()) return it->second;
  std::string in(4, '\0'), out;
  std::memcpy(in.data(), &code, 4);
  const int length = utf32_to_cp932().convert(in, out) ? static_cast<int>(out.size()) : 0;
  // A 0 is kept as well, so a character CP932 lacks is converted once.
  known.emplace(code, length);
  return length;
}

}  // namespace zelv::screen
