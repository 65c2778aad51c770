#include "qt/plugin.hpp"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <new>
#include <string>
#include <vector>

#include "format/kinds.hpp"
#include "format/names.hpp"
#include "pixbuf/export_picture.hpp"

namespace zelv::qt {
namespace {

// The file behind the device, beside which the palette file and page 1 lie; empty for a buffer.
std::string file_name(QIODevice* device) {
  const auto* file = qobject_cast<QFile*>(device);
  if (file == nullptr || file->fileName().isEmpty()) return {};
  return QFileInfo(file->fileName()).absoluteFilePath().toStdString();
}

// The kind: the file's name tells it, else the format the program asked for (an extension).
ScreenKind kind_of(QIODevice* device, const QByteArray& format) {
  const ScreenKind named = kind_of_name(file_name(device));
  if (named != ScreenKind::none) return named;
  const std::string extension = format.toLower().toStdString();
  return kind_from_extension(extension);
}

}  // namespace

bool PictureHandler::canRead() const {
  if (kind_of(device(), format()) == ScreenKind::none) return false;
  setFormat(format().isEmpty() ? QByteArray("sc5") : format());
  return true;
}

bool PictureHandler::read(QImage* image) {
  try {
    const ScreenKind kind = kind_of(device(), format());
    if (kind == ScreenKind::none) return false;
    const QByteArray bytes = device()->read(static_cast<qint64>(pixbuf::kReadLimit));
    const std::vector<std::uint8_t> file(bytes.begin(), bytes.end());
    const pixbuf::RgbPicture picture = pixbuf::export_picture(file, file_name(device()), kind);
    if (picture.width == 0) return false;
    // 32 bits a pixel, as Qt's own readers give an opaque picture: scaling or drawing one of 24
    // would have Qt convert it first.
    QImage out(picture.width, picture.height, QImage::Format_RGB32);
    if (out.isNull()) return false;
    const std::uint8_t* rgb = picture.rgb.data();
    for (int y = 0; y < picture.height; ++y) {
      auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
      for (int x = 0; x < picture.width; ++x, rgb += 3) line[x] = qRgb(rgb[0], rgb[1], rgb[2]);
    }
    *image = out;
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

QImageIOPlugin::Capabilities PicturePlugin::capabilities(QIODevice* device,
                                                         const QByteArray& format) const {
  // Content alone tells no kind: SCREEN 7, 8, 10, 11 and 12 dumps are laid out alike.
  if (!format.isEmpty()) {
    return kind_from_extension(format.toLower().toStdString()) != ScreenKind::none ? CanRead
                                                                                   : Capabilities();
  }
  if (device == nullptr || !device->isReadable()) return {};
  return kind_of(device, format) != ScreenKind::none ? CanRead : Capabilities();
}

QImageIOHandler* PicturePlugin::create(QIODevice* device, const QByteArray& format) const {
  auto* handler = new PictureHandler;
  handler->setDevice(device);
  handler->setFormat(format);
  return handler;
}

}  // namespace zelv::qt
