#pragma once

#include "framework/C_Form5.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"

#include <functional>
#include <memory>

class QLabel;

// The accounting inconsistencies that the server recorded when on-line accounting refused an
// operation: read in a grid, printed, and cleared on the server when the screen closes.
class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5
{
    Q_OBJECT
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget *parent = nullptr);
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    TToolButton *B_Imprime;
    std::unique_ptr<db::Query> Q_Inconsistencia;
    ui::DBGrid *cxGrid1;
    QLabel *cxGrid1Footer;

    QString sEmpresaContabil;
    QString sPeriodoContabil;

    void FormCreate() override;
    void FormShow() override;
    void B_ImprimeClick();
    void retranslate() override;

    // Prints the report of the screen; set by the printing framework.
    // It stays a hook until the printing framework joins the library, which will then call it directly.
    static std::function<void(TF_ProcessarContabilizacaoInconsistencia &)> Relatorio;

private:
    void atualizaRodape();
};
