#pragma once

// The designer layer over a mnemo in adjust mode (selection, grid, group
// frame). Nothing here yet: the designer comes with its own piece of work.

namespace scopix::designer {
} // namespace scopix::designer
