#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "display/font.hpp"
#include "display/screen_model.hpp"

namespace zelv::display {

// Writes the screen as it stands, text layer included, to DIR/NNNN-NAME.png.
class SnapshotWriter {
 public:
  explicit SnapshotWriter(std::string directory) : directory_(std::move(directory)) {}

  // Creates the directory if missing; false with a reason when it cannot be used.
  bool prepare(std::string& error) const;
  // false with a reason when the file could not be written completely.
  bool write(int number, std::string_view name, const ScreenModel& screen, std::string& error);

  std::string path_for(int number, std::string_view name) const;

 private:
  const Font* font();

  std::string directory_;
  std::unique_ptr<Font> font_;
  bool font_looked_up_ = false;
};

}  // namespace zelv::display
