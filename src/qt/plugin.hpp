#pragma once

#include <QImageIOHandler>
#include <QImageIOPlugin>

// The Qt image plugin: Qt programs (KDE's viewers and thumbnails among them) read MSX pictures
// as --export draws them, by the entry's road.
namespace zelv::qt {

class PictureHandler final : public QImageIOHandler {
 public:
  bool canRead() const override;
  bool read(QImage* image) override;
};

class PicturePlugin final : public QImageIOPlugin {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "zelv-qt.json")

 public:
  Capabilities capabilities(QIODevice* device, const QByteArray& format) const override;
  QImageIOHandler* create(QIODevice* device, const QByteArray& format) const override;
};

}  // namespace zelv::qt
