#pragma once

#include "framework/C_Form5.h"
#include "platform/db/Query.h"
#include "platform/print/Report.h"
#include "platform/ui/DBGrid.h"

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

    // The report's rows: the query's, with the whole description.
    print::QueryData Q_Relatorio;
    // The printed list: company and period in the header, one detail per inconsistency, as tall as its
    // whole description.
    print::Report Relatorio;

    QString sEmpresaContabil;
    QString sPeriodoContabil;

    void FormCreate() override;
    void FormShow() override;
    // Prints the report on the printer chosen in the print dialog.
    void B_ImprimeClick();
    void RelatorioBeforePrint();
    void retranslate() override;

    // The header's labels after "Empresa:" and "Período:".
    print::Element &pplbEmpresa() { return Relatorio.pageHeader.elements[m_pplbEmpresa]; }
    print::Element &pplbPeriodo() { return Relatorio.pageHeader.elements[m_pplbPeriodo]; }

private:
    void atualizaRodape();
    void montaRelatorio();
    size_t m_pplbEmpresa = 0;
    size_t m_pplbPeriodo = 0;
};
