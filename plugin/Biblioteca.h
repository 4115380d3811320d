#pragma once

#include <libpq-fe.h>

class TDataModule_Library;
class TF_Erro;
class TF_PesquisaGlobal;
class TF_PesquisaGlobal2;
class TF_PesquisaGlobal5;
class TF_PesquisaGlobal5Report;
namespace ui {
class Form;
}

// The library's global objects, created at load and freed by LibExit.
extern TF_PesquisaGlobal *F_PesquisaGlobal;
extern TF_PesquisaGlobal2 *F_PesquisaGlobal2;
extern TF_PesquisaGlobal5 *F_PesquisaGlobal5;
extern TF_PesquisaGlobal5Report *F_PesquisaGlobal5Report;
extern TF_Erro *F_Erro;
extern TDataModule_Library *DataModule_Library;

// Creates the global objects in their order (the search dialogs take their place before the error
// dialog) and sets the short date format.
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
