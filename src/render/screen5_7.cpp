#include "render/render.hpp"

namespace zelv::render {

void render_screen5(const ImageBuffer&, const ViewSettings&, display::Display&) {}
void render_screen7(const ImageBuffer&, const ViewSettings&, display::Display&) {}

}  // namespace zelv::render
