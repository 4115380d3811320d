#pragma once

#include <libpq-fe.h>

namespace ui {
class Form;
}

// Creates the global objects in their order (the search dialogs take their place before the error
// dialog) and sets the short date format. Each global is declared by its own unit, below the screens
// that use it.
void CriaObjetosGlobais();

// Adopts the host's connection and its session parameters, installs the error dialog as the
// exception handler and applies the host's language.
void SincronizaBanco(PGconn *handle);

// Shows a screen modally after the clock check (and frees it), or modelessly.
void MostraTela(ui::Form *tela, bool modal);

// Frees the global objects, emptying their references.
void LiberaObjetosGlobais();

// The clock check: false when the server's and the workstation's clocks differ by more than 3 hours.
bool RelogiosConferem(double servidor, double estacao);
