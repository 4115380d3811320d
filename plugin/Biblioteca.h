#pragma once

#include <libpq-fe.h>

#include <functional>

namespace ui {
class Form;
}

// Runs what the host asked for (an export, the library's load) so that no exception crosses into the
// host, whose calls know nothing of them: it goes to the application's OnException, as an event
// handler's does; what that handling raises in its turn goes to the log of ignored errors.
void ProtegeHost(const std::function<void()> &trabalho) noexcept;

// Creates the global objects in their order (the search dialogs take their place before the error
// dialog) and sets the short date format. Each global is declared by its own unit, below the screens
// that use it.
void CriaObjetosGlobais();

// Adopts the host's connection and its session parameters, installs the error dialog as the
// exception handler and applies the host's language.
void SincronizaBanco(PGconn *handle);

// Shows a screen modally after the clock check (and frees it), or modelessly.
void MostraTela(ui::Form *tela, bool modal);

// Frees the global objects, emptying their references, and takes the library's translations out of
// the application.
void LiberaObjetosGlobais();

// The clock check: false when the server's and the workstation's clocks differ by more than 3 hours.
bool RelogiosConferem(double servidor, double estacao);
