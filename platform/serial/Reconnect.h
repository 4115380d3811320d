#pragma once

namespace serial {

// Milliseconds between attempts to reach a device that went away. The serial ports and the network
// client wait alike, so every device of a station comes back the same way and none is hammered.
inline constexpr int DefaultReconnectInterval = 2000;

} // namespace serial
