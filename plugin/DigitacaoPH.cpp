// The library's main unit: its global objects are made when the host loads it, and its three
// entry points are the only names it exports.
#include "Biblioteca.h"

#include "ph/U_DigitacaoPH.h"
#include "platform/ui/Application.h"

extern "C" {

// Adopts the host's open connection; the first and third arguments are not used.
__attribute__((visibility("default"))) void DBSync(void *, void *handle, void *)
{
    SincronizaBanco(static_cast<PGconn *>(handle));
}

// Shows the chamber-opening list, modally (true) or not; the first argument is not used.
__attribute__((visibility("default"))) void Ex_F_DigitacaoPH(void *, bool modal)
{
    F_DigitacaoPH = ui::TApplication::instance().CreateForm<TF_DigitacaoPH>();
    // A modeless list frees itself when it is closed.
    F_DigitacaoPH->FreeOnClose = !modal;
    MostraTela(F_DigitacaoPH, modal);
}

__attribute__((visibility("default"))) void LibExit()
{
    LiberaObjetosGlobais();
}

} // extern "C"

namespace {

__attribute__((constructor)) void carregaBiblioteca()
{
    CriaObjetosGlobais();
}

__attribute__((destructor)) void descarregaBiblioteca()
{
    // The application object goes with the library, and with it a modeless screen still open.
    ui::TApplication::destroyInstance();
}

} // namespace
