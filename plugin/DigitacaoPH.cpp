// The library's main unit: its global objects are made when the host loads it and go when it
// unloads it; its three entry points (Exportacoes) are the only names it exports.
#include "Biblioteca.h"

#include "platform/ui/Application.h"

namespace {

__attribute__((constructor)) void carregaBiblioteca()
{
    // Inside the host's dlopen: an error is shown, never thrown at it.
    ProtegeHost([] { CriaObjetosGlobais(); });
}

__attribute__((destructor)) void descarregaBiblioteca()
{
    // The application object goes with the library, and with it a modeless screen still open.
    ui::TApplication::destroyInstance();
}

} // namespace
