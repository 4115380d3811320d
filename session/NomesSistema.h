#pragma once

// Tells the platform layer the system's own names: the database every query runs on ("Data_Base"),
// the server's package names that the translation of its SQL depends on, and the name the server shows
// for the connections the library makes. Run when the library is loaded and by every data module, so
// that tests that make one without the library get them too; running it again changes nothing.
void RegistraNomesSistema();
