// The library's main unit: its global objects are made when the host loads it, and its three
// entry points are the only names it exports.
#include "Biblioteca.h"

#include "platform/ui/Application.h"

extern "C" {

// Adopts the host's open connection; the first and third arguments are not used.
__attribute__((visibility("default"))) void DBSync(void *, void *handle, void *)
{
    SincronizaBanco(static_cast<PGconn *>(handle));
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
