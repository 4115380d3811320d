#pragma once

#include "framework/C_Form5.h"

class QCloseEvent;
class QGroupBox;

namespace ui {
class DataSource;
class DBLookupComboBox;
}

// The station's file of its chosen scale, in its working folder: the detail's section holds the
// chosen scale item under BALANCA.
extern const QString ArquivoBalancaEstacao;  // "NORVA_BALANCA_ANTENA.INI"
extern const QString SecaoBalancaEstacao;    // the detail's component name, "F_DigitacaoPHDetalhe"
extern const QString ChaveBalancaEstacao;    // "BALANCA"

// The choice of the scale the pH entry detail weighs with, among the station's scale items; the
// choice is remembered in the station's file when the dialog closes. How the detail shows it:
//
//     TF_DigitacaoPHDetalheBalanca(ds_ParametroBalanca, balanca, this).ShowModal();
//
// ds_ParametroBalanca is the detail's list of scale items (Q_Parametro_Balanca, open) and balanca
// the ID_PARAMETRO_BALANCA_ITEM in use, as text; the dialog moves the list and changes balanca.
class TF_DigitacaoPHDetalheBalanca : public TF_Single_Form5
{
    Q_OBJECT
public:
    void retranslate() override;
    TF_DigitacaoPHDetalheBalanca(ui::DataSource *ds_ParametroBalanca, QString &balanca, QWidget *parent = nullptr);
    ~TF_DigitacaoPHDetalheBalanca() override;

    QGroupBox *GroupBox1;
    ui::DBLookupComboBox *cmbBalancas;

    void FormShow() override;
    void cmbBalancasCloseUp();
    void FormClose() override;

protected:
    void done(int result) override;
    void closeEvent(QCloseEvent *event) override;

private:
    ui::DataSource *ds_ParametroBalanca;
    QString &balanca;
};
