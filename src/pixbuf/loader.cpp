// A GdkPixbuf loader for one kind family of MSX pictures: GdkPixbuf tells a module nothing of
// the file but its bytes, so each family is a module of its own, chosen by its MIME type. The
// kind and the files beside it come from the file's name wherever it can be found.
#define GDK_PIXBUF_ENABLE_BACKEND
#include <gdk-pixbuf/gdk-pixbuf-io.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "format/names.hpp"
#include "pixbuf/export_picture.hpp"
#include "pixbuf/module_kinds.hpp"
#include "pixbuf/stream_source.hpp"

namespace zelv::pixbuf {
namespace {

constexpr ModuleKind kKind = module_kind(ZELV_PIXBUF_KIND);
constexpr ModuleLists kLists = lists_of(kKind);

void set_error(GError** error, const char* message) {
  g_set_error_literal(error, GDK_PIXBUF_ERROR, GDK_PIXBUF_ERROR_CORRUPT_IMAGE, message);
}

// The pixbuf takes the picture's own rows: a copy would cost a thumbnail more than its drawing.
void free_pixels(guchar*, gpointer rows) { delete static_cast<std::vector<std::uint8_t>*>(rows); }

GdkPixbuf* pixbuf_of(const std::vector<std::uint8_t>& file, const std::string& path,
                     GError** error) {
  try {
    // The dumps of SCREEN 7, 8, 10, 11 and 12 are laid out alike: only a name tells them apart.
    if (kKind.kind == ScreenKind::none && kind_of_name(path) == ScreenKind::none) {
      set_error(error, path.empty() ? "an MSX picture without a file name: its kind is not known"
                                    : "the file name tells no kind of MSX picture");
      return nullptr;
    }
    RgbPicture picture = export_picture(file, path, kKind.kind);
    if (picture.width == 0) {
      set_error(error, "not an MSX picture of this kind (no BSAVE video-memory dump)");
      return nullptr;
    }
    auto* rows = new std::vector<std::uint8_t>(std::move(picture.rgb));
    return gdk_pixbuf_new_from_data(rows->data(), GDK_COLORSPACE_RGB, FALSE, 8, picture.width,
                                    picture.height, picture.width * 3, free_pixels, rows);
  } catch (const std::bad_alloc&) {
    g_set_error_literal(error, GDK_PIXBUF_ERROR, GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY,
                        "not enough memory for the MSX picture");
    return nullptr;
  }
}

// The name of the file behind a stream, for the files beside it; empty when it has none.
std::string name_of(FILE* f) {
  const std::string link = "/proc/self/fd/" + std::to_string(fileno(f));
  std::array<char, 4096> name{};
  // readlink() writes no terminating zero, so the string is built from the length it returns.
  const ssize_t length = readlink(link.c_str(), name.data(), name.size() - 1);
  // A pipe or socket reads as something like "pipe:[123]", which does not begin with a slash and
  // so counts as nameless.
  if (length <= 0 || name[0] != '/') return {};
  return std::string(name.data(), static_cast<std::size_t>(length));
}

GdkPixbuf* load(FILE* f, GError** error) {
  std::vector<std::uint8_t> file(kReadLimit);
  // fread() comes back short both at the end of the file and on an error, so ferror() has to tell
  // them apart. Bytes beyond kReadLimit are left unread.
  file.resize(fread(file.data(), 1, file.size(), f));
  if (ferror(f)) {
    g_set_error_literal(error, GDK_PIXBUF_ERROR, GDK_PIXBUF_ERROR_FAILED,
                        "cannot read the MSX picture");
    return nullptr;
  }
  return pixbuf_of(file, name_of(f), error);
}

struct Incremental {
  GdkPixbufModuleSizeFunc size_func;
  GdkPixbufModulePreparedFunc prepared_func;
  GdkPixbufModuleUpdatedFunc updated_func;
  gpointer user_data;
  std::vector<std::uint8_t> file;
  // The open files that began as the first bytes did; some programs close theirs before the end.
  std::vector<std::string> sources;
};

gpointer begin_load(GdkPixbufModuleSizeFunc size_func, GdkPixbufModulePreparedFunc prepared_func,
                    GdkPixbufModuleUpdatedFunc updated_func, gpointer user_data, GError** error) {
  try {
    return new Incremental{size_func, prepared_func, updated_func, user_data, {}, {}};
  } catch (const std::bad_alloc&) {
    g_set_error_literal(error, GDK_PIXBUF_ERROR, GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY,
                        "not enough memory for the MSX picture");
    return nullptr;
  }
}

gboolean load_increment(gpointer context, const guchar* buf, guint size, GError** error) {
  auto* state = static_cast<Incremental*>(context);
  const std::size_t room = kReadLimit - std::min(kReadLimit, state->file.size());
  try {
    const bool first = state->file.empty();
    state->file.insert(state->file.end(), buf, buf + std::min<std::size_t>(size, room));
    if (first) state->sources = open_files_starting_with(state->file);
  } catch (const std::bad_alloc&) {
    g_set_error_literal(error, GDK_PIXBUF_ERROR, GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY,
                        "not enough memory for the MSX picture");
    return FALSE;
  }
  return TRUE;
}

gboolean stop_load(gpointer context, GError** error) {
  auto* state = static_cast<Incremental*>(context);
  const std::string name =
      file_holding(state->sources, state->file, state->file.size() < kReadLimit);
  GdkPixbuf* pixbuf = pixbuf_of(state->file, name, error);
  const bool made = pixbuf != nullptr;
  if (made) {
    const int width = gdk_pixbuf_get_width(pixbuf);
    const int height = gdk_pixbuf_get_height(pixbuf);
    int asked_width = width;
    int asked_height = height;
    if (state->size_func) state->size_func(&asked_width, &asked_height, state->user_data);
    // Asked for no picture: only its size was wanted.
    if (asked_width != 0 && asked_height != 0) {
      if (state->prepared_func) state->prepared_func(pixbuf, nullptr, state->user_data);
      if (state->updated_func) state->updated_func(pixbuf, 0, 0, width, height, state->user_data);
    }
    g_object_unref(pixbuf);
  }
  delete state;
  return made;
}

}  // namespace
}  // namespace zelv::pixbuf

extern "C" {

// GdkPixbuf finds this function and fill_info() by their names in the loaded module, hence the C
// linkage and the export.
G_MODULE_EXPORT void fill_vtable(GdkPixbufModule* module) {
  module->load = zelv::pixbuf::load;
  module->begin_load = zelv::pixbuf::begin_load;
  module->stop_load = zelv::pixbuf::stop_load;
  module->load_increment = zelv::pixbuf::load_increment;
}

G_MODULE_EXPORT void fill_info(GdkPixbufFormat* info) {
  using zelv::pixbuf::kKind;
  using zelv::pixbuf::kLists;
  // A BSAVE dump from address 0, or a packed one: a weak sign, the MIME type decides.
  static GdkPixbufModulePattern signature[] = {
      {const_cast<gchar*>("\xfe\x01\x01"), const_cast<gchar*>(" zz"), 20},
      {const_cast<gchar*>("\xfd\x01\x01"), const_cast<gchar*>(" zz"), 10},
      {nullptr, nullptr, 0}};
  info->name = const_cast<gchar*>(kKind.module_name.c_str());
  info->signature = signature;
  info->description = const_cast<gchar*>(kKind.description.c_str());
  info->mime_types = const_cast<gchar**>(kLists.mime_types.data());
  info->extensions = const_cast<gchar**>(kLists.extensions.data());
  info->flags = GDK_PIXBUF_FORMAT_THREADSAFE;
  info->license = const_cast<gchar*>("MIT");
}
}
