/*
 * Holds a compile-time table that ties each screen kind to the name, description, MIME type and
 * file extensions under which it is registered, and a lookup that finds a kind's entry by linear
 * search. The first entry doubles as the fallback, so its place in the table matters.
 */
#pragma once

#include <array>

#include "format/dump.hpp"

namespace zelv::pixbuf {

// What GdkPixbuf is told of each kind family: its MIME type and the extensions that the
// desktop's file types (data/zelv.xml) give it.
struct ModuleKind {
  ScreenKind kind;
  const char* module_name;
  const char* description;
  // Room for one type and its null; a second type would fill the array and leave readers no end
  // mark.
  std::array<const char*, 2> mime_types;   // null-ended
  // At most nine extensions fit before the null, and SCREEN 10/11 already uses all nine, so a
  // tenth needs a larger array.
  std::array<const char*, 10> extensions;  // null-ended
};

// The array's size follows from its entries. No extension stands under two kinds: s10 and s11
// belong to SCREEN 10/11, but s15 to SCREEN 5.
inline constexpr std::array kModuleKinds{
    // Any dump by its first bytes: only a file name, by its extension, tells the kind.
    ModuleKind{ScreenKind::none,
               "zelv-bsave",
               "MSX BSAVE video-memory dump",
               {"image/x-msx-bsave", nullptr},
               {nullptr}},
    ModuleKind{ScreenKind::screen2,
               "zelv-screen2",
               "MSX SCREEN 2/4 picture",
               {"image/x-msx-screen2", nullptr},
               {"sc2", "sc4", nullptr}},
    ModuleKind{ScreenKind::screen3,
               "zelv-screen3",
               "MSX SCREEN 3 picture",
               {"image/x-msx-screen3", nullptr},
               {"sc3", nullptr}},
    ModuleKind{ScreenKind::screen5,
               "zelv-screen5",
               "MSX SCREEN 5 picture",
               {"image/x-msx-screen5", nullptr},
               {"sc5", "sr5", "ge5", "s50", "s51", "gl5", "s15", nullptr}},
    ModuleKind{ScreenKind::screen6,
               "zelv-screen6",
               "MSX SCREEN 6 picture",
               {"image/x-msx-screen6", nullptr},
               {"sc6", "sr6", "ge6", "s60", "s61", "gl6", "s16", nullptr}},
    ModuleKind{ScreenKind::screen7,
               "zelv-screen7",
               "MSX SCREEN 7 picture",
               {"image/x-msx-screen7", nullptr},
               {"sc7", "sr7", "ge7", "s70", "s71", "gl7", "s17", nullptr}},
    ModuleKind{ScreenKind::screen8,
               "zelv-screen8",
               "MSX SCREEN 8 picture",
               {"image/x-msx-screen8", nullptr},
               {"sc8", "sr8", "ge8", "s80", "s81", "gl8", "s18", nullptr}},
    ModuleKind{ScreenKind::screen10,
               "zelv-screen10",
               "MSX SCREEN 10/11 picture",
               {"image/x-msx-screen10", nullptr},
               {"sca", "scb", "sra", "srb", "s10", "s11", "gla", "glb", "s1a", nullptr}},
    ModuleKind{ScreenKind::screen12,
               "zelv-screen12",
               "MSX SCREEN 12 picture",
               {"image/x-msx-screen12", nullptr},
               {"scc", "srs", "src", "s12", "glc", "gls", "s1c", nullptr}},
};

// The reference is to static storage, so it stays valid after the call.
constexpr const ModuleKind& module_kind(ScreenKind kind) {
  for (const ModuleKind& k : kModuleKinds) {
    if (k.kind == kind) return k;
  }
  // A kind without an entry gets the generic dump entry, which must therefore stay first.
  return kModuleKinds[0];
}

}  // namespace zelv::pixbuf
