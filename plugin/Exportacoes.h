#pragma once

// The library's three entry points, the only names it exports. The host calls them as plain C
// routines: nothing they raise reaches it (see ProtegeHost).
extern "C" {

// Adopts the host's open connection; the first and third arguments are not used.
__attribute__((visibility("default"))) void DBSync(void *, void *handle, void *) noexcept;

// Shows the chamber-opening list, modally (true) or not; the first argument is not used.
__attribute__((visibility("default"))) void Ex_F_DigitacaoPH(void *, bool modal) noexcept;

__attribute__((visibility("default"))) void LibExit() noexcept;

} // extern "C"
