#pragma once

#include "platform/print/Report.h"

#include <QImage>

class TF_DigitacaoPH;

// The two reports of the chamber-opening list, over its queries: "Mapa de Registro de pH em Meia
// Carcaça" (ppReport1, the collection sheet and the filled sheet) and "Checagem do PH das Carcaças"
// (ppReportChecagem). Per opening the detail reopens Q_RelatorioItem; per chamber the group reopens
// Q_Total (and Q_Lotes for the check record), so that each chamber shows its own halves and counts.
class TRelatoriosPH
{
public:
    explicit TRelatoriosPH(TF_DigitacaoPH &lista);

    print::Report ppReport1;
    print::Report ppReportChecagem;

    // Each report made anew, its pages laid out when it is first painted or written: the blank or the filled totals (the list's
    // `preenchido`), the destination of the approved carcasses and the frequency and standard block.
    print::Report &MontaPpReport1();
    print::Report &MontaPpReportChecagem(const QString &destino, bool frequenciaPadrao);

    // Sets the parameters of a query of one opening from row `linha` of Q_Relatorio: its id and
    // chamber, `preenchido`, the list's line and date.
    void Parametros(db::Query &query, int linha) const;

private:
    // The master rows, and the queries reopened per opening and per chamber.
    void Eventos(print::Report &r, bool lotes);
    void ReabreItens(int linha);
    void ReabreTotal(int linha, bool lotes);
    // The company's logo, loaded the first time a report prints; a failure leaves it empty.
    const QImage &Logotipo(bool &carregado, QImage &logo);

    TF_DigitacaoPH &m_lista;
    print::QueryData m_relatorio;
    print::QueryData m_item;
    print::QueryData m_total;
    print::QueryData m_lotes;
    bool m_logo1Carregado = false;
    QImage m_logo1;
    bool m_logoChecagemCarregado = false;
    QImage m_logoChecagem;
};
