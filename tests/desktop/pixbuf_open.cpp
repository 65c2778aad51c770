// A GdkPixbuf program as image viewers are: opens FILE one of the ways GdkPixbuf offers and saves
// what it got as OUT.png (`info` saves nothing). Prints the size, or the error and fails.
// Usage: pixbuf_open WAY FILE OUT.png, WAY one of
//   file               gdk_pixbuf_new_from_file
//   size:W:H scale:W:H gdk_pixbuf_new_from_file_at_size, _at_scale (aspect kept)
//   info               gdk_pixbuf_get_file_info: the format's name and the size
//   loader             a loader without a type, fed the bytes while the file is open
//   memory             the same, the file closed before: bytes without a name
//   mime:TYPE          a loader of the MIME type, fed while the file is open
//   mime-memory:TYPE   the same, the file closed before
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<char> bytes_of(std::ifstream& in) { return {std::istreambuf_iterator<char>(in), {}}; }

GdkPixbuf* streamed(const std::vector<char>& bytes, const char* mime, GError** error) {
  GdkPixbufLoader* loader =
      mime != nullptr ? gdk_pixbuf_loader_new_with_mime_type(mime, error) : gdk_pixbuf_loader_new();
  if (loader == nullptr) return nullptr;
  // In pieces, as a viewer reading a stream hands them over.
  bool ok = true;
  for (std::size_t at = 0; ok && at < bytes.size(); at += 1000) {
    const std::size_t size = std::min<std::size_t>(1000, bytes.size() - at);
    ok = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data() + at), size,
                                 error);
  }
  ok = gdk_pixbuf_loader_close(loader, ok ? error : nullptr) && ok;
  GdkPixbuf* pixbuf = ok ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  if (pixbuf != nullptr) g_object_ref(pixbuf);
  if (pixbuf == nullptr && ok && error != nullptr && *error == nullptr) {
    g_set_error_literal(error, GDK_PIXBUF_ERROR, GDK_PIXBUF_ERROR_FAILED, "no picture");
  }
  g_object_unref(loader);
  return pixbuf;
}

GdkPixbuf* opened(const std::string& way, const char* path, GError** error) {
  const std::size_t colon = way.find(':');
  const std::string how = way.substr(0, colon);
  const std::string rest = colon == std::string::npos ? "" : way.substr(colon + 1);
  if (how == "file") return gdk_pixbuf_new_from_file(path, error);
  if (how == "size" || how == "scale") {
    const int width = std::atoi(rest.c_str());
    const int height = std::atoi(rest.substr(rest.find(':') + 1).c_str());
    return how == "size" ? gdk_pixbuf_new_from_file_at_size(path, width, height, error)
                         : gdk_pixbuf_new_from_file_at_scale(path, width, height, TRUE, error);
  }
  const char* mime = how == "mime" || how == "mime-memory" ? rest.c_str() : nullptr;
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> bytes = bytes_of(in);
  if (how == "memory" || how == "mime-memory") in.close();
  return streamed(bytes, mime, error);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: pixbuf_open WAY FILE OUT.png\n");
    return 2;
  }
  const std::string way = argv[1];
  if (way == "info") {
    int width = 0;
    int height = 0;
    GdkPixbufFormat* format = gdk_pixbuf_get_file_info(argv[2], &width, &height);
    if (format == nullptr || width <= 0) {
      std::printf("error: no format\n");
      return 1;
    }
    gchar* name = gdk_pixbuf_format_get_name(format);
    std::printf("%s %dx%d\n", name, width, height);
    g_free(name);
    return 0;
  }
  GError* error = nullptr;
  GdkPixbuf* pixbuf = opened(way, argv[2], &error);
  if (pixbuf == nullptr) {
    std::printf("error: %s\n", error != nullptr ? error->message : "no picture");
    if (error != nullptr) g_error_free(error);
    return 1;
  }
  std::printf("%dx%d\n", gdk_pixbuf_get_width(pixbuf), gdk_pixbuf_get_height(pixbuf));
  const bool saved = gdk_pixbuf_save(pixbuf, argv[3], "png", &error, nullptr);
  g_object_unref(pixbuf);
  if (!saved) {
    std::printf("error: %s\n", error->message);
    g_error_free(error);
    return 1;
  }
  return 0;
}
