// SPDX-License-Identifier: MIT
// FrameExtents in a build without libxcb (X3COS_XCB off): the window fits
// its frame from what Qt reports, on X11 as on Wayland.
#include "frameextents.h"

namespace x3cos {

std::unique_ptr<FrameExtents> FrameExtents::create(QWindow*, std::function<void()>)
{
    return nullptr;
}

} // namespace x3cos
