#pragma once

// The editing commands of adjust mode. Each family gets a file of its own
// here and works on the mnemo document.

namespace scopix::edit {
} // namespace scopix::edit
