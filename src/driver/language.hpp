#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The user's language for the program's own texts, from our own message catalogues (gettext's
// files, read here). The source texts are the program's Japanese ones; a catalogue translates
// them (English), and every language but Japanese without one of its own reads English. The C
// and POSIX locales, and a catalogue of ours that is missing or broken, keep the Japanese texts
// byte for byte.
namespace zelv::driver {

// Takes the message locale from the environment; once, before any thread starts.
void take_message_locale();

// `source` (a NUL-terminated literal, UTF-8) in the chosen language, UTF-8.
std::string_view translated(std::string_view source);

// Whether `bytes` is a message catalogue whose tables and strings lie within it.
bool catalogue_is_sound(std::string_view bytes);

// Where the catalogues are for an executable in `exe_dir`: beside it in its build tree, else
// share/locale beside its bin/.
std::string catalogue_dir(const std::string& exe_dir);

}  // namespace zelv::driver
