#pragma once

#include <locale.h>

#include <string>

// Entries' names as the archives store them, made into the listing's names. Part of the archive
// module.
namespace zelv::containers {

// libarchive turns names into the locale's characters: under UTF-8 they come out as the
// archive's own bytes, or as UTF-8 where the archive says what its names are. Per thread, so
// that the program's own locale is never changed.
class Utf8Names {
 public:
  Utf8Names();
  ~Utf8Names();
  Utf8Names(const Utf8Names&) = delete;
  Utf8Names& operator=(const Utf8Names&) = delete;

 private:
  static locale_t utf8();
  locale_t previous_;
};

bool sjis_lead(unsigned char c);

// The header's bytes again, from libarchive's wide name of an LHA entry read as Latin-1.
std::string lha_name(const wchar_t* wide);

// Without "./" before it or '/' after a directory's name.
std::string tidy(std::string name);

}  // namespace zelv::containers
