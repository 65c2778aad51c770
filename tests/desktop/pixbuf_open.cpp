// A GdkPixbuf program as image viewers are: opens FILE by name, or streams its bytes to a
// loader of MIME type, and saves what it got as OUT.png. Prints the error and fails otherwise.
// Usage: pixbuf_open FILE OUT.png [MIME]
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

GdkPixbuf* streamed(const char* path, const char* mime, GError** error) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_mime_type(mime, error);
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
  g_object_unref(loader);
  return pixbuf;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: pixbuf_open FILE OUT.png [MIME]\n");
    return 2;
  }
  GError* error = nullptr;
  GdkPixbuf* pixbuf =
      argc == 4 ? streamed(argv[1], argv[3], &error) : gdk_pixbuf_new_from_file(argv[1], &error);
  if (pixbuf == nullptr) {
    std::printf("error: %s\n", error != nullptr ? error->message : "no picture");
    if (error != nullptr) g_error_free(error);
    return 1;
  }
  std::printf("%dx%d\n", gdk_pixbuf_get_width(pixbuf), gdk_pixbuf_get_height(pixbuf));
  const bool saved = gdk_pixbuf_save(pixbuf, argv[2], "png", &error, nullptr);
  g_object_unref(pixbuf);
  if (!saved) {
    std::printf("error: %s\n", error->message);
    g_error_free(error);
    return 1;
  }
  return 0;
}
