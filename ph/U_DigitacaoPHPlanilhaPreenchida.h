#pragma once

#include "framework/C_Print_Form5.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class TF_DigitacaoPH;

namespace print {
class Report;
}

// "Imprimir Planilha Coleta/Preenchida": the collection sheet or the filled sheet of the openings
// ticked on the list (IN-list key 0), or their pH check record, previewed or printed.
class TF_DigitacaoPHPlanilhaPreenchida : public TF_Print_Form5
{
    Q_OBJECT
public:
    TF_DigitacaoPHPlanilhaPreenchida(TF_DigitacaoPH &lista, QWidget *parent = nullptr);
    ~TF_DigitacaoPHPlanilhaPreenchida() override;
    void retranslate() override;

    QCheckBox *CheckBox1;            // the check record
    QLabel *Label1;                  // "Destino"
    QLineEdit *Edit1;                // the destination of the approved carcasses
    QCheckBox *chkFrequenciaPadrao;  // the frequency and standard block of the check record
    QGroupBox *rdgOrdenar;           // "Lote/Seq./Banda" or "Status"
    QButtonGroup *rdgOrdenarItens;

    // The list's Q_RelatorioItem text as it was before any filter was put in, taken when shown.
    QString SQL;

    void FormShow() override;
    void CheckBox1Click();
    void B_VisualizaClick() override;
    void B_ImprimeClick() override;
    // The report chosen written to the PDF file named in the save dialog.
    void B_ExportarClick();
    // Prepares the queries and previews (the view button) or prints (the print button) the report.
    void Visualiza(QObject *Sender);

    // The queries of the ticked openings opened and the report chosen made in its bands, as
    // previewing, printing and exporting use it. Q_Total holds the counts of that report (the check
    // record's text) until RestauraTotal, which every caller runs when its action ends.
    print::Report &PreparaRelatorio();
    void RestauraTotal();
    // The report chosen written to a PDF file; returns its page count.
    int GravaPDF(const QString &arquivo);
    // The name an export suggests: the report, the chamber and the opening of the first opening printed
    // (Q_Relatorio open), and how many more there are.
    QString NomeExportacao() const;

private:
    TF_DigitacaoPH &m_lista;
    QStringList m_textoTotal;
};
