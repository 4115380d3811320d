#pragma once

#include "framework/C_Form5.h"

#include <functional>

namespace print {
class Report;
}

// The base of the report screens: "&Visualiza" and "&Imprime" run the descendant's handlers of the
// same names, guarded so that a second click while a report is being produced is ignored;
// "E&xportar" and "&Envia" are there for descendants; "&Sair" closes. Enter moves through the
// controls as on the plain screens.
class TF_Print_Form5 : public TF_Global_Form5
{
    Q_OBJECT
public:
    void retranslate() override;
    explicit TF_Print_Form5(QWidget *parent = nullptr);
    ~TF_Print_Form5() override;

    TToolButton *B_Visualiza;
    TToolButton *B_Imprime;
    TToolButton *B_Exportar;
    TToolButton *B_Envia;
    TToolButton *B_Sair;

    // A report action is running.
    bool BotaoClicado = false;

    // The descendant's handlers; empty here.
    virtual void B_VisualizaClick();
    virtual void B_ImprimeClick();
    virtual void B_SairClick();
    // The printer set-up (PrintDialog1), on the system's printer settings.
    virtual void B_ConfiguraClick();
    void FormShow() override;
    void FormKeyPress(QChar &key) override;
    // The report in the preview window, made for this showing and released after it.
    void Preview(QObject *Sender, print::Report &Report);
    // Writes the report to the PDF file named in the save dialog (SaveDialog1) and tells the file and
    // its page count; a cancelled dialog writes nothing. Descendants bind "E&xportar" to it. The dialog
    // opens in the user's documents folder, on the file `Nome` (".pdf" added) when given.
    void ExportaPDF(print::Report &Report, const QString &Nome = {});

private:
    // Completes a pending edit, then runs `acao` unless an action runs already.
    void Guarda(const std::function<void()> &acao);
};
