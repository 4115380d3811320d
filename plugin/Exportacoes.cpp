/*
 * Puts the host's three plain calls to work in the library: DBSync hands over the connection,
 * Ex_F_DigitacaoPH shows the list, LibExit frees the globals.
 */
#include "Exportacoes.h"

#include "Biblioteca.h"

#include "ph/U_DigitacaoPH.h"
#include "platform/ui/Application.h"

extern "C" {

void DBSync(void *, void *handle, void *) noexcept
{
    ProtegeHost([handle] { SincronizaBanco(static_cast<PGconn *>(handle)); });
}

void Ex_F_DigitacaoPH(void *, bool modal) noexcept
{
    ProtegeHost([modal] {
        F_DigitacaoPH = ui::TApplication::instance().CreateForm<TF_DigitacaoPH>();
        // A modeless list frees itself when it is closed.
        F_DigitacaoPH->FreeOnClose = !modal;
        // FreeOnClose is set first because MostraTela itself frees a modal screen.
        MostraTela(F_DigitacaoPH, modal);
    });
}

void LibExit() noexcept
{
    ProtegeHost([] { LiberaObjetosGlobais(); });
}

} // extern "C"
