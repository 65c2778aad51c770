#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The user's language for the program's own texts, through the C library's gettext. The source
// texts are the program's Japanese ones; a catalogue translates them (English). Where no
// catalogue fits, or one of ours is broken, the Japanese texts stay byte for byte.
namespace zelv::driver {

// Takes the message locale from the environment; once, before any thread starts.
void take_message_locale();

// `source` (a NUL-terminated literal, UTF-8) in the chosen language, UTF-8.
std::string_view translated(std::string_view source);

// Whether `bytes` is a message catalogue that the C library reads only within its bounds.
bool catalogue_is_sound(std::string_view bytes);

// Where the catalogues are for an executable in `exe_dir`: beside it in its build tree, else
// share/locale beside its bin/.
std::string catalogue_dir(const std::string& exe_dir);

}  // namespace zelv::driver
