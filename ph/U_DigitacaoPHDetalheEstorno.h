#pragma once

#include "framework/C_Filter5.h"
#include "platform/db/Query.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTableWidget;
class QToolButton;
class TF_DigitacaoPHDetalhe;
class TF_ImpressaoEtiquetasMensagem;

namespace serial {
class DataPacket;
class SerialPort;
}

// The reversal of a half weighed in error at chamber opening: the weighing is found as the user's
// last one in the opening shown, or from its label code (typed, or read by the station's serial
// reader); labels made elsewhere in the plant or already used further down the line are refused,
// and the server's procedure undoes the quartering. How the detail shows it:
//
//     auto *estorno = new TF_DigitacaoPHDetalheEstorno(*this, this);
//     estorno->ShowModal();   // always ends with OK
//     ui::TApplication::Release(estorno);
//
// It reads the detail's station parameters, its active rail order and the chamber list's current
// opening, and reloads the detail's items after a reversal.
class TF_DigitacaoPHDetalheEstorno : public TFilter5
{
    Q_OBJECT
public:
    explicit TF_DigitacaoPHDetalheEstorno(TF_DigitacaoPHDetalhe &detalhe, QWidget *parent = nullptr);
    ~TF_DigitacaoPHDetalheEstorno() override;
    void retranslate() override;

    TToolButton *btnConfigurar;  // "<F8> Con&figurar"
    QGroupBox *grbFormaEntrada;  // "Forma de Entrada"
    QRadioButton *rdbEntradaLeitor;
    QRadioButton *rdbEntradaManual;
    QFrame *pnlEtiqueta;
    QRadioButton *rdbUltimaPesagem;
    QRadioButton *rdbEtiqueta;
    QLineEdit *edtEtiqueta;
    QToolButton *btnPesquisar;
    QGroupBox *grbDetalhes;  // "Detalhes da Etiqueta"
    QLabel *txtProduto;
    QLabel *txtLote;
    QLabel *txtDataProducao;
    QLabel *txtQuantidade;
    QLabel *txtNumeroSerie;
    QLabel *txtPesoBruto;
    QLabel *txtTara;
    QLabel *txtPesoLiquido;
    QLabel *txtUsuario;
    // The scale's evidence of the loaded label's weighing, shown when the plant keeps it.
    QGroupBox *grbEvidencia;     // "Evidência da Pesagem"
    QLabel *txtEvidencia;        // the scale item, station, user and time of the confirm
    QTableWidget *grdEvidencia;  // the frames of its last second: arrival, frame, weight, stable
    serial::SerialPort *ComPortLeitor;
    serial::DataPacket *ComDataPacketLeitor;
    // The "not found" notice.
    TF_ImpressaoEtiquetasMensagem *F_ImpressaoEtiquetasMensagem;

    db::Query Q_Etiqueta;
    db::Query Q_UltimaPesagem;
    db::Query Q_EstornaPesagem;
    db::Query Q_EvidenciaPesagem;

    QString CodBarra;        // the last code from the reader, trimmed
    double idRegistroAbate = 0;  // the loaded label's slaughter record
    double banda = 0;            // and its band

    void FormShow() override;
    void FormClose() override;
    void rdbEntradaLeitorClick();
    void rdbEntradaManualClick();
    void rdbUltimaPesagemClick();
    void rdbEtiquetaClick();
    void edtEtiquetaExit();
    void btnPesquisarClick();
    void ComDataPacketLeitorPacket(const QString &texto);
    void CarregarEtiqueta(double banda, double idRegistroAbate);
    // OK: the reversal, after the confirmation and the refusals; the dialog closes with OK in every case.
    void SpeedButton2Click() override;
    void btnConfigurarClick();

protected:
    void done(int result) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void LimparDetalhes();
    void MostrarEvidenciaPesagem();
    // The label whose code is in the label box (slaughter record at positions 2 to 14, band at 15).
    void CarregarEtiquetaInformada();
    // The first refusal of the loaded label, told to the user; false when there is one.
    bool PodeEstornar();
    double idHistoricoAberturaCamara() const;

    TF_DigitacaoPHDetalhe &detalhe;
    bool m_lendoCodigo = false;  // a code from the reader is being handled: its own exit handling runs once
};
