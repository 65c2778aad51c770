#pragma once

namespace zelv::hosts {

// A leak checker names a leak by the library it came from; once that library is unloaded, as
// SDL and the GL driver do when the window goes, the leak has no name and no suppression can
// reach it. In a sanitizer build this keeps every library loaded now loaded to the end; in any
// other it does nothing.
void keep_libraries_loaded();

}  // namespace zelv::hosts
