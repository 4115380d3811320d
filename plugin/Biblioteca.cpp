#include "Biblioteca.h"

#include "framework/U_Erro.h"
#include "session/U_Datamodule_Library.h"
#include "session/NomesSistema.h"
#include "session/U_NORVA.h"
#include "framework/C_PesquisaGlobal.h"
#include "framework/C_PesquisaGlobal2.h"
#include "framework/C_PesquisaGlobal5.h"
#include "framework/C_PesquisaGlobal5Report.h"
#include "labels/ExecucaoEtiquetas.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/db/Statement.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Language.h"

#include <QScopeGuard>

#include <dlfcn.h>

// An exception leaving a noexcept function would end the host's process. guard takes what the work
// throws, and the catch takes what is thrown while that error is being handled.
void ProtegeHost(const std::function<void()> &trabalho) noexcept
{
    try {
        ui::guard(nullptr, trabalho);
    } catch (...) {
        core::logIgnoredError("Showing an error of a call of the host");
    }
}

void CriaObjetosGlobais()
{
    ui::TApplication &app = ui::TApplication::instance();
    // Before the first form: forms make their queries on the system's database, and the first one
    // may make the Qt application.
    RegistraNomesSistema();
    app.Title = QStringLiteral("norva");
    ui::LanguageDispatcher::instance().setTranslations(QStringLiteral(":/i18n/norva_es.qm"),
                                                       QStringLiteral(":/i18n/norva_en.qm"));
    F_PesquisaGlobal = app.CreateForm<TF_PesquisaGlobal>();
    F_PesquisaGlobal2 = app.CreateForm<TF_PesquisaGlobal2>();
    F_PesquisaGlobal5 = app.CreateForm<TF_PesquisaGlobal5>();
    F_PesquisaGlobal5Report = app.CreateForm<TF_PesquisaGlobal5Report>();
    F_Erro = app.CreateForm<TF_Erro>();
    DataModule_Library = app.CreateForm<TDataModule_Library>();
    core::formatSettings().shortDateFormat = QStringLiteral("dd/mm/yyyy");
    // Portuguese until DBSync reads the session's language.
    ui::LanguageDispatcher::instance().setLanguage(1);
}

void SincronizaBanco(PGconn *handle)
{
    ui::TApplication &app = ui::TApplication::instance();
    app.CreateHandle();
    // F_Erro is looked up when the error happens, not captured, so the plain message serves
    // whenever that form does not exist.
    app.OnException = [](QObject *sender, const std::exception &e) {
        if (F_Erro)
            F_Erro->Translate(sender, e);
        else
            ui::MessageDlg(MensagemDoErro(e), ui::MsgDlgType::Error, ui::mbOK);
    };
    db::Database &database = DataModule_Library->Database1;
    // Data sets close before the connection under them is exchanged; nothing here opens them
    // again.
    database.closeDataSets();
    database.close();
    database.adoptHandle(handle);
    const QString parametros = ParametrosSessaoBDE();
    // The handle is in place while ParametrosSessaoBDE runs, taken off while the parameters are
    // replaced, and then adopted again.
    database.adoptHandle(nullptr);
    database.params = parametros.split(u'\n', Qt::SkipEmptyParts);
    database.adoptHandle(handle);
    int idioma = 1;
    // A LANGUAGE that is not a number gives 1, whatever the failed conversion left in idioma.
    // Numbers other than 2 and 3 become Portuguese in setLanguage.
    if (!core::TryStrToInt(database.paramValue(QStringLiteral("LANGUAGE")), idioma))
        idioma = 1;
    ui::LanguageDispatcher::instance().setLanguage(idioma);
}

// The limits themselves still agree: for a server at 10.0, stations from 9.875 to 10.125 pass.
bool RelogiosConferem(double servidor, double estacao)
{
    return !(servidor - 0.125 > estacao || servidor + 0.125 < estacao);
}

void MostraTela(ui::Form *tela, bool modal)
{
    if (!modal) {
        tela->Show();
        return;
    }
    // A modal screen is owned here and deleted on every way out: after showing, on the clock
    // warning, or if reading the server's time throws. A modeless one has already returned above
    // and lives on.
    const auto libera = qScopeGuard([tela] { delete tela; });
    const double servidor = DataHoraServidor().value;
    const double estacao = core::TDateTime::now().value;
    if (!RelogiosConferem(servidor, estacao)) {
        ui::MessageBox(QStringLiteral("Data/hora do servidor é muito diferente do computador local."),
                       QStringLiteral("Aviso"), ui::MB_OK | ui::MB_ICONWARNING);
        return;
    }
    tela->ShowModal();
}

namespace {

// A label thread that could not be waited for still runs the library's code: the library stays loaded
// until the process ends, whatever the host unloads.
void MantemBibliotecaCarregada()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&MantemBibliotecaCarregada), &info) == 0 || !info.dli_fname)
        return;
    if (!dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE))
        core::logIgnoredError("Keeping the library loaded under a label thread");
}

} // namespace

void LiberaObjetosGlobais()
{
    // The label threads first, while the objects their steps use are still there.
    if (!EncerraEtiquetasAoSair())
        MantemBibliotecaCarregada();
    // The handler goes first: a modeless screen still open must not reach a freed dialog.
    ui::TApplication::instance().OnException = nullptr;
    auto libera = [](auto *&referencia) {
        auto *objeto = referencia;
        referencia = nullptr;
        delete objeto;
    };
    libera(F_PesquisaGlobal);
    libera(F_PesquisaGlobal2);
    libera(F_PesquisaGlobal5);
    libera(F_PesquisaGlobal5Report);
    libera(F_Erro);
    libera(DataModule_Library);
    db::releaseStatementCaches();
    // The host's application outlives the library: it must not keep translating with our texts.
    ui::LanguageDispatcher::instance().removeTranslations();
}
