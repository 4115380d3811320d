#pragma once

#include "platform/ui/Form.h"

#include <functional>

class QComboBox;
class QLabel;
class QMenu;
class QPrinter;
class QPrintPreviewWidget;
class QToolButton;
class TNumEdit;

namespace print {
class Report;
}

// The preview of a report: its pages as the printer will receive them, paged with the buttons, the
// page box and the keys, zoomed with the zoom list, printed with "&Imprime". The report is whatever
// paints its pages on a printer: the same routine paints the preview, the printer and a PDF file.
class TF_Preview : public ui::Form
{
    Q_OBJECT
public:
    // Paints every page of the report on the printer (QPrinter::newPage between pages).
    using Relatorio = std::function<void(QPrinter &)>;

    void retranslate() override;
    explicit TF_Preview(QWidget *parent = nullptr);
    ~TF_Preview() override;

    QPrintPreviewWidget *ppViewer1;
    QLabel *L_Status;
    QToolButton *B_Sair;
    QToolButton *B_Imprime;
    QToolButton *SpeedButton3;  // first page
    QToolButton *SpeedButton4;  // previous page
    QToolButton *SpeedButton5;  // next page
    QToolButton *SpeedButton6;  // last page
    TNumEdit *NumEdit1;         // the page shown
    QComboBox *AdrockComboBox1; // zoom
    QMenu *PopupMenu1;
    bool Executed = false;

    // Shows the report modally.
    int Execute(const Relatorio &relatorio);
    // Shows a banded report modally; it is laid out for each device it is painted on.
    int Execute(print::Report &report);

    // Prints the report on the printer chosen in the system's print dialog (PrintDialog1), without a
    // preview; false when the dialog was cancelled.
    // Shows the print dialog "PrintDialog1" for the printer, over the parent, and gives its result. Its
    // file name field keeps a file system model, whose thread of Qt's own lives as long as the dialog.
    // With the report's page count its range boxes go from 1 to that page, and open on all of them.
    static int ExecutaDialogoImpressao(QPrinter &printer, QWidget *parent, int paginas = 0);
    // `paginas`: the report's page count, when known; the report paints the pages of the printer's range.
    static bool Imprime(QWidget *parent, const Relatorio &relatorio, int paginas = 0);
    static bool Imprime(QWidget *parent, print::Report &report);

    void FormShow() override;
    void NumEdit1Exit();
    void AdrockComboBox1Change();
    void ppViewer1PageChange();
    // Prints on the printer chosen in the system's print dialog.
    void B_ImprimeClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void irParaPagina(int pagina);
    // Scrolls the pages by `passos` steps.
    void rolar(int passos);
    Relatorio m_relatorio;
};
