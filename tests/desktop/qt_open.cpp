// A Qt program as image viewers are: reads FILE through QImageReader and saves what it got as
// OUT.png. Prints the size, or the error and fails.
// Usage: qt_open WAY FILE OUT.png, WAY one of
//   file           QImageReader on the file's name (the format from its suffix, else the plugins)
//   buffer:FORMAT  its bytes in a QBuffer, with no name, of the format (an extension) given
//   thumb:SIZE     by its name, scaled down to fit SIZE x SIZE as thumbnailers do
#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <cstdio>
#include <memory>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 4) {
    std::fprintf(stderr, "usage: qt_open WAY FILE OUT.png\n");
    return 2;
  }
  const QByteArray way = argv[1];
  std::unique_ptr<QImageReader> reader;
  QBuffer buffer;
  if (way == "file" || way.startsWith("thumb:")) {
    reader = std::make_unique<QImageReader>(QString::fromLocal8Bit(argv[2]));
  } else if (way.startsWith("buffer:")) {
    QFile file(QString::fromLocal8Bit(argv[2]));
    if (!file.open(QIODevice::ReadOnly)) return 2;
    buffer.setData(file.readAll());
    buffer.open(QIODevice::ReadOnly);
    reader = std::make_unique<QImageReader>(&buffer, way.mid(7));
  } else {
    return 2;
  }
  QImage image = reader->read();
  if (way.startsWith("thumb:") && !image.isNull()) {
    const int size = way.mid(6).toInt();
    image = image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }
  if (image.isNull()) {
    std::printf("error: %s\n", reader->errorString().toLocal8Bit().constData());
    return 1;
  }
  std::printf("%dx%d\n", image.width(), image.height());
  if (!image.save(QString::fromLocal8Bit(argv[3]), "PNG")) {
    std::printf("error: cannot save\n");
    return 1;
  }
  return 0;
}
