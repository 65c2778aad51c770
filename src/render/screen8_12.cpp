#include "render/render.hpp"

namespace zelv::render {

void render_screen8(const ImageBuffer&, const ViewSettings&, CarryState&, display::Display&) {}
void render_screen12(const ImageBuffer&, const ViewSettings&, CarryState&, display::Display&) {}

}  // namespace zelv::render
